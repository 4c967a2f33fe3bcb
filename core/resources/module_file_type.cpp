/*
 * Handles dynamic module files: loading goes to the module loader, finalising copies the file, and
 * saving is refused. resCreateModuleFileType sets the type that CanSave compares with, so CanSave
 * answers FALSE until it has run.
 */
#include "core/resources/module_file_type.h"

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_registry.h"
#include "core/modules/dynamic_module.h"
#include "core/resources/resource_file.h"
#include "core/text/wildcard.h"

using QuorvelEngine::CFileException;

namespace {
CDataType *res_pdtModuleFile = nullptr;
}  // namespace

BOOL CModuleFileType::CanSave(CResourceFile *prf) {
  return res_pdtModuleFile != nullptr && prf != nullptr &&
         CDataType::IsDerivedFrom(prf->mdGetDataType(), res_pdtModuleFile);
}

void CModuleFileType::Save(CResourceFile *prf) {
  // CanSave accepts module files at priority 0, ahead of the metadata handler's lowest one, so
  // saving a module ends here with an error.
  excThrowF("%1: Dynamic module files cannot be saved.", prf->rf_strFileName);
}

BOOL CModuleFileType::MatchesName(const CString &strFileName) {
  return strMatchWildcards(strFileName.Text(), "*.module");
}

CResourceFile *CModuleFileType::Load(CStream &strm) { return modLoadModuleFile(strm); }

void CModuleFileType::FinalizeFile(CResourceFile *prf, INDEX, const CString &strTargetName) {
  resCopyFileForFinalization(prf->rf_strFileName, strTargetName);
}

CModuleFileType *resCreateModuleFileType(void) {
  static CModuleFileType *pmft = nullptr;
  if (pmft != nullptr) return pmft;
  res_pdtModuleFile = mdFindDataTypeByName("CDynamicModuleFile");
  // A type already registered under this name is reused; otherwise one is made, as large as its
  // base CResourceFile.
  if (res_pdtModuleFile == nullptr) {
    res_pdtModuleFile = new (mdGetType<CDataType_Struct>()) CDataType_Struct(
        "CDynamicModuleFile", 1, nullptr, 0UL, SLONG(sizeof(CResourceFile)), CDataTypeRef("CResourceFile"));
    mdRegisterDataType(res_pdtModuleFile);
  }
  pmft = new (mdGetType<CModuleFileType>()) CModuleFileType;
  return pmft;
}
