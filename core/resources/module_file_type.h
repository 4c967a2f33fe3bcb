#pragma once
// The handler of dynamic module files ("*.module"): any file of that name is
// a module, whatever its content. Module files are loaded by the module
// loader and never saved.

#include "core/resources/resource_file_type.h"

class CModuleFileType : public CResourceFileType {
public:
  CModuleFileType(void) { Register(); }
  INDEX GetLoadPriority(void) override { return 0; }
  INDEX GetSavePriority(void) override { return 0; }
  // TRUE for a file of the CDynamicModuleFile type.
  BOOL CanSave(CResourceFile *prf) override;
  void Save(CResourceFile *prf) override;
  BOOL MatchesName(const CString &strFileName) override;
  BOOL Recognise(CStream &) override { return TRUE; }
  CResourceFile *Load(CStream &strm) override;
  void FinalizeFile(CResourceFile *prf, INDEX iPlatform, const CString &strTargetName) override;
};

// Registers the "CDynamicModuleFile" type (a class based on "CResourceFile")
// and creates the handler, once.
CModuleFileType *resCreateModuleFileType(void);
