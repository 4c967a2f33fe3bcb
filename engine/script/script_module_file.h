#pragma once
// Script module files: a definition ("*.scm") lists a module's sources; the
// handler turns it into a CScriptModule, either by reading the compiled
// module (".scb" in the executable's folder) or by compiling the sources,
// and reports in the log what it did.

#include "core/containers/static_stack_array.h"
#include "core/resources/resource_file.h"
#include "core/resources/resource_file_type.h"
#include "core/strings/string.h"

class CScriptModule;
class CStream;

// A loaded definition and the module it gave. The module is no resource of
// the stock, so the file holds it in a field of its own and deletes it.
class CScriptModuleFile : public CResourceFile {
public:
  CScriptModule *smf_pscmModule = nullptr;  // owned

  CScriptModuleFile(void) = default;
  ~CScriptModuleFile() override;
  CDataType *mdGetDataType(void) const override;
};

class CScriptModuleFileType : public CResourceFileType {
public:
  CScriptModuleFileType(void) { Register(); }
  INDEX GetLoadPriority(void) override { return 0; }
  INDEX GetSavePriority(void) override { return 0; }
  // TRUE for a file of the "CScriptModuleFile" type.
  BOOL CanSave(CResourceFile *prf) override;
  // Writes the file's compiled module through a temporary file; throws what
  // writing throws.
  void Save(CResourceFile *prf) override;
  BOOL MatchesName(const CString &strFileName) override;
  BOOL Recognise(CStream &) override { return TRUE; }
  // The definition's module, read or compiled; the file is returned also
  // when neither worked (the log says why).
  CResourceFile *Load(CStream &strm) override;
  void FinalizeFile(CResourceFile *prf, INDEX iPlatform, const CString &strTargetName) override;
};

// Whether compiling is allowed, forced even for a current compiled module,
// and whether a compiled module is saved.
extern BOOL scc_bAllowCompile;
extern BOOL scc_bForceCompile;
extern BOOL scc_bSaveBinary;

// The sources a definition lists, in the order found: lines trimmed; lines of
// at most two characters and "//" lines ignored; a folder adds its own
// ".ssc" files (not those of sub-folders); other lines count when they end in
// ".ssc".
CStaticStackArray<CString> scrReadModuleDefinition(CStream &strm);
// The executable's folder, the definition's name without folder and
// extension, and ".scb".
CString scrGetCompiledModuleName(const CString &strDefinition);
// The definition's name with its extension replaced by "_dep.lst".
CString scrGetDependencyListName(const CString &strDefinition);

// Registers the "CScriptModuleFile" data type and creates its file handler,
// once. Engine start-up calls it first among the engine's file types.
void scrRegisterScriptModuleFile(void);
