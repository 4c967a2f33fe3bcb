#include "installer/actions/directory_action.h"

#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/virtual_paths.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"

// clang-format off
MD_DECLARATIONS(Installer) {
  MD_CLASS(CInstallActionCreateDirectory, CInstallAction, 1)
    MD_MEMBER(CString, ia_strPath, 1, 0)
    MD_MEMBER(CString, ia_strPathFound, 2, 0)
  MD_END_CLASS()
}  // clang-format on

CString CInstallActionCreateDirectory::GetDescription(void) {
  return CString();
}

FLOAT CInstallActionCreateDirectory::GetApproximatedLength(void) { return 0.00001f; }

void CInstallActionCreateDirectory::SetPath(const CHAR *strPath) { ia_strPath = strPath; }

void CInstallActionCreateDirectory::Do(void) { CreatePath(ia_strPath); }

void CInstallActionCreateDirectory::CreatePath(const CHAR *strPath) {
  if (strPath[0] == 0 || filFileExists(strPath)) {
    ia_strPathFound = strPath;
    return;
  }
  const CString strParent = filGetParentDirectory(strPath);
  // The native root always exists; a parent that does not shorten the path
  // would recurse for ever.
  if (strParent != strPath) CreatePath(strParent);
  conLog("Creating directory %1.\n", strFmt(strPath, "q"));
  if (!filCreateDirectoryPath(strPath)) {
    throw QuorvelEngine::CFileException("Cannot create directory.", filVirtualToNativePath(strPath));
  }
}

void CInstallActionCreateDirectory::Undo(void) {
  CString strPath = ia_strPath;
  for (INDEX i = 0; i < 100 && !strPath.IsEmpty() && strPath != ia_strPathFound; i++) {
    insRequireUndoPath(strPath);
    conLog("Removing directory %1.\n", strFmt(strPath.Text(), "q"));
    filDeleteDirectory(strPath);
    strPath = filGetParentDirectory(strPath);
  }
}
