#pragma once
// The installer's one instance: the settings that drive everything it does,
// the current dialog, the installation record and the main panel. Install
// actions reach it through insGetInstance.

#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/objects/ptr.h"
#include "installer/dialogs/installer_dialog.h"
#include "installer/settings_store.h"

class CInstallationData;
class IGuiNode;

class CInstallerInstance : public CObject {
public:
  MD_DECLARE_TYPE()
  Ptr<CInstallerDialog> ins_pdlgDialog;  // the current dialog; null when none
  CInstallationData *ins_pidData;        // owned; null until the first dialog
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
  // The same for a text a page shows: a setting holding a virtual path (the
  // destination folder, ...) comes as the native path the user typed.
  CString ExpandShownText(const CHAR *strText) const;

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

  // Parses one ini file into the settings; with bRetranslateOnly only the
  // translatable keys are assigned. Throws on a syntax error or when the
  // file cannot be read.
  void LoadIniFile(const CHAR *strPath, BOOL bRetranslateOnly);
  // The root folder's "*.ini" files in name order, then "CustomIniFile";
  // nothing at all when the root folder holds none.
  void LoadIniFiles(BOOL bRetranslateOnly);

  // The window: the GUI, the software renderer, the main panel and the
  // installer's fonts, borders and folder icon; and their end.
  void SetupWindow(void);
  void Shutdown(void);

  // The whole run: settings, window, pre-actions, the check for running
  // applications, then one page after another until the wizard ends.
  void Run(void);
  // Closes and drops the current page and makes the named one; a name whose
  // class is not a page is fatal.
  void CreateDialog(const CHAR *strName);
  CInstallerDialog *GetDialog(void);
  // The first page of the install or the uninstall mode.
  void CreateFirstDialog(void);
  // Shows only the page the mode's way from strFirst ends on, with the
  // title and the text; without such a page, a message box says it.
  void ShowOnlyTheLastPage(const CHAR *strFirst, const CHAR *strTitle, const CHAR *strText);
  // 1 true, 0 false, -1 when the action has no (valid) condition.
  INDEX EvaluateCondition(const CHAR *strAction);
  // Runs the action's parts whose keys are set; with bMustHaveCondition an
  // action without a condition is reported and not run.
  void RunAction(const CHAR *strAction, BOOL bMustHaveCondition);
  // "ExitAction00" to "ExitAction99".
  void RunExitActions(void);
  // TRUE when no application of the patterns ("executable:title" wildcards,
  // one a line) runs; asks the user to close them and retry.
  BOOL CheckApplicationsClosed(const CHAR *strPatterns);
  // TRUE once the disk's marker file reads right; FALSE when the user
  // cancelled (the current page is then rejected).
  BOOL AskForDisk(INDEX iDisk);
};

// The current instance, or null.
CInstallerInstance *insGetInstance(void);
