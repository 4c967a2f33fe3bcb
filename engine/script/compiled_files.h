#pragma once
// The registry of compiled source files: which script module each source
// file was compiled into.

#include "core/strings/string.h"

class CScriptModule;

class CCompiledFileInfo {
public:
  CString cfi_strFileName;
  CScriptModule *cfi_pscmModule = nullptr;
  INDEX cfi_iIndex = -1;
};

// Adds a record unless one with that name (ignoring ASCII case) exists.
void scrRegisterCompiledFile(const CString &strFileName, CScriptModule *pscm, INDEX iIndex);
CCompiledFileInfo *scrFindCompiledFile(const CString &strFileName);
// Removes every record of the module; the last record fills each gap.
void scrRemoveCompiledFiles(CScriptModule *pscm);
INDEX scrGetCompiledFileCount(void);
