#pragma once
// Creates a folder with its missing parents, and on undo removes exactly the
// folders it created: each is known by its identity on disk (device and
// inode) noted when it was made, so that a folder that was there before, or
// one made later under the same name, is never taken for one of them.

#include "installer/actions/install_action.h"

class CInstallActionCreateDirectory : public CInstallAction {
public:
  MD_DECLARE_TYPE()
  CString ia_strPath;       // the folder to create (virtual path)
  CString ia_strPathFound;  // the deepest folder of the path that was there
  // The folders made, "device:inode" each, separated by spaces; a record
  // written before these were noted has none, and its folders then stay.
  CString ia_strMadeFolders;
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
  // Notes the folders between the path and the one found that this process
  // made (as when another step made them for this one).
  void StampMadeFolders(void);
  // Takes over the folders another step noted as made.
  void AddStamps(const CString &strStamps);

private:
  void AddStamp(const CHAR *strStamp);
  BOOL RemoveMadeFolder(const CString &strPath, BOOL bInside);
};

// The folders a killed run of this user noted as made count as made by this
// run, which takes them over.
void insAdoptMadeFolders(const CString &strStamps);
