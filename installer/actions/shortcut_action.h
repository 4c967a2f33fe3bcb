#pragma once
// Creates a start-menu or desktop shortcut: an internet shortcut (".url"), a
// desktop entry (".desktop") or a shell link (any other extension).

#include "installer/actions/directory_action.h"

class CInstallActionCreateShortcut : public CInstallAction {
public:
  MD_DECLARE_TYPE()
  CString ia_strTargetFile;  // a virtual path, or an internet shortcut's address
  CString ia_strCmdOptions;
  BOOL ia_bLocalizedTarget;
  CString ia_strLinkFile;  // the shortcut file; its extension chooses the kind
  CString ia_strIconFile;
  INDEX ia_iIcon;
  CString ia_strDescription;
  CInstallActionCreateDirectory ia_iaCreateDir;  // the link's folder
  CString ia_strBackupFile;                      // the link file this one replaced, kept for undo
  INDEX ia_iPlaced;                              // as the copy action's
  CString ia_strPartFile;                        // as the copy action's (not stored)

  CInstallActionCreateShortcut(void);

  CString GetDescription(void) override;
  FLOAT GetApproximatedLength(void) override;
  void Do(void) override;
  void Undo(void) override;

  void SetTargetFile(const CHAR *str) { ia_strTargetFile = str; }
  void SetCmdOptions(const CHAR *str) { ia_strCmdOptions = str; }
  void SetLocalizedTarget(BOOL b) { ia_bLocalizedTarget = b; }
  void SetDescription(const CHAR *str) { ia_strDescription = str; }
  void SetLinkFile(const CHAR *strPath);
  void SetIcon(const CHAR *strIconFile, INDEX iIcon);
};

// The name a shortcut file is written under: desktops here open desktop
// entries only, and know them by their name, so a shell link or an internet
// shortcut is written as one.
CString insShortcutFileAsWritten(const CHAR *strLinkFile);

// Writes one registry string value, keeping the value it replaces.
class CInstallActionSetRegKey : public CInstallAction {
public:
  MD_DECLARE_TYPE()
  CString ia_strKey;  // root key, key path and value name, separated by backslashes
  CString ia_strValue;
  CString ia_strOldValue;  // what the value held before
  // -1: a record from before this was kept (undo deletes the value); 0: the
  // value was new (undo deletes it); 1: undo writes ia_strOldValue back; 2:
  // nothing was written.
  INDEX ia_iReplaced;

  CInstallActionSetRegKey(void);

  CString GetDescription(void) override;
  FLOAT GetApproximatedLength(void) override;
  void Do(void) override;
  void Undo(void) override;

  void Set(const CHAR *strKey, const CHAR *strValue);
  // Sets what undoing the write brings back, as Do would find it: the
  // journal notes the value as written before it is.
  void ReadOldValue(void);
};
