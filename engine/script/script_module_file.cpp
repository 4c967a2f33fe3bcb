/*
 * Turns a module definition into a script module owned by a resource file object, and writes
 * compiled modules back to disk. Loading reads the source list, compares file times where the
 * switches call for it, then reads the ".scb" or compiles the sources; a failed read falls through
 * to compiling when a switch permits it. A successful compile is saved through the handler's own
 * Save. scrRegisterScriptModuleFile must run first, because loading and saving both depend on the
 * data type it sets up.
 */
#include "engine/script/script_module_file.h"

#include "core/errors/exception.h"
#include "core/files/file_listing.h"
#include "core/files/file_queries.h"
#include "core/files/replacing_file.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/generic_operations.h"
#include "core/meta/files/meta_loader.h"
#include "core/meta/types/type_registry.h"
#include "core/paths/paths.h"
#include "core/text/compare.h"
#include "core/text/wildcard.h"
#include "engine/script/compiler_symbols.h"
#include "engine/script/script_module.h"

using QuorvelEngine::CException;

// With this and scc_bForceCompile both FALSE, Load can only read an existing ".scb".
BOOL scc_bAllowCompile = FALSE;
BOOL scc_bForceCompile = FALSE;
BOOL scc_bSaveBinary = TRUE;

MD_DECLARATIONS(Engine) {
  MD_VARIABLE(BOOL, scc_bAllowCompile, MGF_COMPLETION)
  MD_VARIABLE(BOOL, scc_bForceCompile, MGF_COMPLETION)
  MD_VARIABLE(BOOL, scc_bSaveBinary, MGF_COMPLETION)
}

namespace {
constexpr const CHAR *SCR_SOURCE_EXT = ".ssc";

BOOL IsSourceName(const CString &strName) { return strHasSuffix(strName.Text(), SCR_SOURCE_EXT); }

// Decides whether a current compiled module must be compiled again because
// the definition or a source is newer. A time that cannot be read keeps the
// compiled module.
BOOL IsCompiledModuleOutdated(const CString &strDefinition, const CStaticStackArray<CString> &astrSources,
                              const CString &strCompiled) {
  try {
    const SQUAD sqCompiled = filGetFileTime_t(strCompiled.Text()).value;
    // The comparison is strict, so equal times count as current: with the binary at 100, a source
    // at 100 keeps it and one at 101 compiles. An unreadable time ends the whole check, so sources
    // after it are not compared.
    if (filGetFileTime_t(strDefinition.Text()).value > sqCompiled) {
      conLog("Compiling script module because the module definition file has been modified.\n");
      return TRUE;
    }
    for (INDEX i = 0; i < astrSources.Count(); i++) {
      if (filGetFileTime_t(astrSources[i].Text()).value > sqCompiled) {
        conLog("Compiling script module because a source file has been modified (%1).\n", "\"" + astrSources[i] + "\"");
        return TRUE;
      }
    }
  } catch (const CException &) {}
  return FALSE;
}

// Reads the compiled module into the module; a refusal or an error (logged)
// gives FALSE.
BOOL ReadCompiledModule(CScriptModule &scm, const CString &strCompiled) {
  try {
    const CMetaLoadStatistics mls = mdStartLoadStatistics();
    CStream strm;
    strm.LoadFileToMemory(strCompiled.Text());
    const BOOL bRead = scm.ReadBinary(strm);
    strm.Close();
    if (md_bReportReadStats) conInfo("%1: %2\n", strCompiled, mdDescribeReadStatistics(mls));
    return bRead;
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
    return FALSE;
  }
}

CScriptModule *NewModule(const CString &strDefinition, const CStaticStackArray<CString> &astrSources) {
  CScriptModule *pscm = new (nullptr) CScriptModule(IDENT::FromText(strGetFileName(strDefinition.Text()).Text()));
  pscm->SetDefinitionFile(strDefinition);
  pscm->AddSourceFiles(astrSources);
  return pscm;
}

// While a module compiles it is marked so; afterwards, whichever way the
// compilation ends, its numbering is cleared and the mark taken off.
class CCompilingMark {
public:
  explicit CCompilingMark(CScriptModule &scm) : cm_scm(scm) { cm_scm.scm_bCompiling = TRUE; }
  // Also runs while an exception unwinds, before the handler in Load deletes the module, so cm_scm
  // is still alive here.
  ~CCompilingMark(void) {
    cm_scm.ResetNumbering();
    cm_scm.scm_bCompiling = FALSE;
  }
  // A copy's destructor would clear the numbering and the mark too, possibly while the compilation
  // still runs.
  CCompilingMark(const CCompilingMark &) = delete;
  CCompilingMark &operator=(const CCompilingMark &) = delete;

private:
  CScriptModule &cm_scm;
};
}  // namespace

// Defined here because the delete needs the complete CScriptModule, which the header only
// declares.
CScriptModuleFile::~CScriptModuleFile() { delete smf_pscmModule; }

CDataType *CScriptModuleFile::mdGetDataType(void) const { return md_pdtTypeOf<CScriptModuleFile>; }

CStaticStackArray<CString> scrReadModuleDefinition(CStream &strm) {
  CStaticStackArray<CString> astrSources;
  while (!strm.IsAtEOF()) {
    CString strLine = strm.ReadLine();
    strTrimSpaces(strLine);
    if (strLine.Length() <= 2 || strHasPrefix(strLine.Text(), "//")) continue;
    // Folders are tested before the extension, so a folder whose own name ends in ".ssc" is still
    // expanded. A source listed both directly and through its folder is pushed twice.
    if (filDirectoryExists(strLine.Text())) {
      CString strFolder = strLine;
      if (!strHasSuffix(strFolder.Text(), "/")) strFolder += "/";
      const CStaticStackArray<CString> astrFiles = filFindFiles(strFolder.Text(), "*.*");
      for (INDEX i = 0; i < astrFiles.Count(); i++) {
        if (IsSourceName(astrFiles[i])) astrSources.Push(astrFiles[i]);
      }
    } else if (IsSourceName(strLine)) {
      astrSources.Push(strLine);
    }
  }
  return astrSources;
}

CString scrGetCompiledModuleName(const CString &strDefinition) {
  // "Scripts/Main.scm" gives "Main.scb" in the binary folder. The definition's folder is dropped,
  // so definitions need distinct names even across folders.
  return filGetBinarySoftPath() + strGetFileName(strDefinition.Text()) + ".scb";
}

CString scrGetDependencyListName(const CString &strDefinition) {
  // The folder stays: "Scripts/Main.scm" gives "Scripts/Main_dep.lst".
  return strRemoveExt(strDefinition.Text()) + "_dep.lst";
}

BOOL CScriptModuleFileType::CanSave(CResourceFile *prf) {
  CDataType *pdtFile = md_pdtTypeOf<CScriptModuleFile>;
  // Without the first test, an unregistered type would match a file whose own type is null. The
  // match is exact, and the static_cast in Save relies on it.
  return pdtFile != nullptr && prf != nullptr && prf->mdGetDataType() == pdtFile;
}

void CScriptModuleFileType::Save(CResourceFile *prf) {
  if (!CanSave(prf)) excThrowF("%1: Not a script module file.", CResourceFile::GetFileNameText(prf));
  CScriptModule *pscm = static_cast<CScriptModuleFile *>(prf)->smf_pscmModule;
  if (pscm == nullptr) excThrowF("%1: The script module file holds no module.", prf->rf_strFileName);
  CReplacingFile rf;
  rf.Open(scrGetCompiledModuleName(prf->rf_strFileName).Text());
  pscm->WriteBinary(rf.rf_strm);
  // Reached only if WriteBinary did not throw, so a partly written module is not committed.
  rf.Commit();
}

BOOL CScriptModuleFileType::MatchesName(const CString &strFileName) {
  return strMatchWildcards(strFileName.Text(), "*.scm");
}

CResourceFile *CScriptModuleFileType::Load(CStream &strm) {
  const CString strDefinition = strm.GetDescription();
  CScriptModuleFile *psmf = new (mdGetType<CScriptModuleFile>()) CScriptModuleFile;
  CScriptModule *pscm = nullptr;
  try {
    psmf->SetFileName(strDefinition.Text());
    const CStaticStackArray<CString> astrSources = scrReadModuleDefinition(strm);
    pscm = NewModule(strDefinition, CStaticStackArray<CString>());

    const CString strCompiled = scrGetCompiledModuleName(strDefinition);
    BOOL bCompile = scc_bForceCompile;
    if (!filFileExists(strCompiled.Text())) {
      conLog("Script module binary does not exist.\n");
      // A missing binary replaces the force flag with the allow flag: allow TRUE and force FALSE
      // give TRUE, so the read below is skipped.
      bCompile = scc_bAllowCompile;
    } else if (scc_bAllowCompile && !bCompile) {
      bCompile = IsCompiledModuleOutdated(strDefinition, astrSources, strCompiled);
    }
    pscm->AddSourceFiles(astrSources);

    BOOL bRead = FALSE;
    // Force without allow still tries the binary first and compiles only if that read fails.
    if (!(scc_bAllowCompile && bCompile)) bRead = ReadCompiledModule(*pscm, strCompiled);
    if (bRead) {
      psmf->smf_pscmModule = pscm;
      // psmf owns the module now; clearing pscm keeps the handler below from deleting it a second
      // time.
      pscm = nullptr;
      conLog("Script module successfully loaded.\n");
    } else if (scc_bAllowCompile || scc_bForceCompile) {
      // A failed read may leave the module partly filled, so compiling starts with a new one. psmf
      // owns that one at once, and a throw from the compiler frees it along with psmf.
      delete pscm;
      pscm = nullptr;
      psmf->smf_pscmModule = NewModule(strDefinition, astrSources);
      CScriptModule &scmCompiled = *psmf->smf_pscmModule;
      CCompilingMark cm(scmCompiled);
      sccCompileModule(&scmCompiled);
      // The mark is still in scope, so both files are written before the numbering is cleared. A
      // compile that leaves scm_bCompiled FALSE writes nothing, yet the file keeps its module. An
      // exception while saving fails the whole load.
      if (scmCompiled.scm_bCompiled && scc_bSaveBinary) {
        Save(psmf);
        scmCompiled.WriteDependencyList(scrGetDependencyListName(strDefinition));
      }
    } else {
      delete pscm;
      pscm = nullptr;
      conError("Script module failed to load.\n");
    }
  } catch (const CException &) {
    delete pscm;
    memDeleteObject(psmf);
    throw;
  }
  return psmf;
}

void CScriptModuleFileType::FinalizeFile(CResourceFile *prf, INDEX, const CString &strTargetName) {
  resCopyFileForFinalization(prf->rf_strFileName, strTargetName);
}

void scrRegisterScriptModuleFile(void) {
  static CScriptModuleFileType *psmft = nullptr;
  if (psmft != nullptr) return;
  // The type has to exist before the handler can be used, since Load allocates with it and CanSave
  // compares against it.
  if (md_pdtTypeOf<CScriptModuleFile> == nullptr) {
    static const MetaFunctionEntry amfe[] = {
        mdOperation<MDF_DELETE>(&mdDeleteObjectGeneric),
        mdOperation<MDF_DYNAMICPOINTER>(&mdGetObjectDynamicPointer),
        {0, nullptr},
    };
    CDataType_Struct *pdts = new (mdGetType<CDataType_Struct>())
        CDataType_Struct("CScriptModuleFile", 1, mdMakeFunctions(amfe), 0UL, SLONG(sizeof(CScriptModuleFile)),
                         CDataTypeRef("CResourceFile"));
    // These flags name the same two operations as amfe; change both together.
    pdts->dts_ulFunctionFlags = MDF_DELETE | MDF_DYNAMICPOINTER;
    md_pdtTypeOf<CScriptModuleFile> = pdts;
    mdRegisterDataType(pdts);
  }
  // The constructor calls Register, so creating the handler is what makes it known.
  psmft = new (nullptr) CScriptModuleFileType;
}
