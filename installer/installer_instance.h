#pragma once
// The installer's one instance: the settings that drive everything it does,
// the current dialog, the installation record and the main panel. Install
// actions reach it through insGetInstance.

#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "installer/settings_store.h"

class CInstallerDialog;
class CInstallationData;
class IGuiNode;

class CInstallerInstance : public CObject {
public:
  MD_DECLARE_TYPE()
  CInstallerDialog *ins_pdlgDialog;  // the current dialog; null when none
  CInstallationData *ins_pidData;    // owned; null until the first dialog
  CSettingsStore ins_stsSettings;
  IGuiNode *ins_pgnMainPanel;  // the main work panel

  // Becomes the current instance.
  CInstallerInstance(void);
  // Clears the current instance.
  ~CInstallerInstance(void) override;
  CInstallerInstance(const CInstallerInstance &) = delete;
  CInstallerInstance &operator=(const CInstallerInstance &) = delete;

  // Logs "setting name = value" and assigns: a name already set moves to the
  // end with its new spelling and value.
  void SetSetting(const CHAR *strName, const CHAR *strValue);
  // "" when the name is not set.
  CString GetSetting(const CHAR *strName) const;
  // References <Name> replaced by the settings' values (see CSettingsStore).
  CString ExpandText(const CHAR *strText) const;

  // System folders, the user's name and the DirectX version.
  void SetPresets(void);
  // Presets, then the ini files (a failure ends the process), then the
  // registry values the ini files ask for ("RegRead00" to "RegRead99": the
  // value named by ".Name" into the setting named by ".Var" when it can be
  // read).
  void InitializeSettings(void);

  // --- Install actions and the installation record ---
  // The folder of the record an uninstallation loaded: its undo may touch it.
  CString ins_strRecordFolder;
  // Appends the actions of an installation to the record's pending actions:
  // the log, the uninstaller, the media list's copies, the shortcuts, the
  // registry values and the record itself.
  void BuildActionList(void);
  // Loads the record an installation wrote (for uninstalling); a record that
  // cannot be read is a fatal error.
  void LoadInstallationData(const CHAR *strPath);

  // --- Dialog loop: conditions and disk prompts ---
  // 1 true, 0 false, -1 no condition.
  INDEX EvaluateCondition(const CHAR *strAction);
  // TRUE once the disk is there; FALSE when the user cancelled.
  BOOL AskForDisk(INDEX iDisk);

  // Parses one ini file into the settings; with bRetranslateOnly only the
  // translatable keys are assigned. Throws on a syntax error or when the
  // file cannot be read.
  void LoadIniFile(const CHAR *strPath, BOOL bRetranslateOnly);
  // The root folder's "*.ini" files in name order, then "CustomIniFile";
  // nothing at all when the root folder holds none.
  void LoadIniFiles(BOOL bRetranslateOnly);
};

// The current instance, or null.
CInstallerInstance *insGetInstance(void);
