#pragma once
// Creates a folder with its missing parents, and on undo removes exactly the
// folders it created.

#include "installer/actions/install_action.h"

class CInstallActionCreateDirectory : public CInstallAction {
public:
  MD_DECLARE_TYPE()
  CString ia_strPath;       // the folder to create (virtual path)
  CString ia_strPathFound;  // the deepest folder of the path that was there
  // Not stored: where this run first made folders of the path, so that a
  // retry of the step, which finds them, still counts them as made.
  BOOL ia_bMadeInThisRun = FALSE;
  CString ia_strFoundInThisRun;

  CString GetDescription(void) override;
  FLOAT GetApproximatedLength(void) override;
  void Do(void) override;
  void Undo(void) override;

  void SetPath(const CHAR *strPath);
  void CreatePath(const CHAR *strPath);
};
