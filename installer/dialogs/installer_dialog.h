#pragma once
// The base of every installer page: a dialog hosted in the main work panel,
// run modally until a page sets its result, and reading its texts, choices,
// images, fonts and colours from the settings under its own name (a page
// named X finds its key K in X.K).

#include "core/ident/ident.h"
#include "core/strings/string.h"
#include "gui/dialogs/common/dialog.h"

class CInstallerInstance;

// What a page tells the dialog loop when its run ends.
enum InstallerDialogResult : INDEX {
  IDR_NONE = 0,    // no result yet
  IDR_NEXT = 1,    // go to dlg_strTarget
  IDR_BACK = 2,    // go to dlg_strTarget
  IDR_FINISH = 3,  // run the exit actions and end the wizard
  IDR_ERROR = 4,   // an aborted or failed installation
  IDR_CANCEL = 5,  // Escape, a close request, Cancel
};

class CInstallerDialog : public CDialog {
public:
  MD_DECLARE_TYPE()
  CString dlg_strName;  // also the prefix of the page's settings
  INDEX dlg_iResult = IDR_NONE;
  CString dlg_strTarget;                           // the next page for IDR_NEXT and IDR_BACK
  CInstallerInstance *dlg_pinsInstance = nullptr;  // not owned

  // The host in the main work panel and the contents; called once by the
  // dialog loop after the name and the instance are set.
  void Create(void);
  // Runs the page modally until a result is set.
  virtual void Run(void);
  // Destroys the host when there still is one.
  void Close(void);
  virtual void OnHostCreated(void);
  virtual void OnHostDestroying(void);

  CInstallerInstance *GetSettings(void);
  CString GetSetting(const CHAR *strKey);
  void SetSetting(const CHAR *strKey, const CHAR *strValue);
  // The page's own setting when it is not empty, else the global one; both
  // outputs stay empty when neither has a value.
  void ResolveSetting(const CHAR *strKey, CString &strFullName, CString &strValue);
  // Identifiers named after the resolved setting; the icon, font or colour
  // is registered the first time from the setting's value.
  IDENT GetIcon(const CHAR *strKey);
  IDENT GetFont(const CHAR *strKey);
  IDENT GetColor(const CHAR *strKey);

  BOOL BuildContents(void) override;
  // Enter executes a focused button and nothing else.
  BOOL OnAccept(void) override;
  // Escape ends the page with IDR_CANCEL.
  BOOL OnReject(void) override;
  // The window's close request rejects instead: a page ends only through
  // its result.
  BOOL OnAllowClose(void) override;
};
