/*
 * Builds a script module's tables, looks things up in them and takes them down again. Each type or
 * function goes both into an array, which owns it and fixes its position, and into a hash table
 * that serves lookup by name. The two static lookups by code position ignore any particular module
 * and search the tables of the one the machine currently runs. Teardown follows a fixed order:
 * machine references, numbering, types, functions, and last the storage itself.
 */
#include "engine/script/script_module.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/files/replacing_file.h"
#include "core/log/console.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/type_registry.h"
#include "engine/script/bytecode.h"

using QuorvelEngine::CException;

CScriptModule::CScriptModule(IDENT idName) : CModule(idName) {
  scm_alrLines.SetGrowStep(128);
  scm_aubCode.SetGrowStep(1024);
  scm_aubCode.Reserve(1024);
  // The used count can run past the last instruction, and what lies there is
  // written to the compiled file: it reads as zeros, as room grown later
  // does, never as what the block's last owner left in it.
  memset(scm_aubCode.ssa_saStorage.sa_pArray, 0, size_t(scm_aubCode.ssa_saStorage.Count()));
  scm_aubConstants.SetGrowStep(4096);
  scm_astrStrings.SetGrowStep(128);
  scm_aidIdents.SetGrowStep(128);
  scm_apdtUsedTypes.SetGrowStep(128);
  scm_apmgFunctions.SetGrowStep(128);
  StartRoom();
  scm_apdtExternalTypes.SetGrowStep(1024);
  scm_apmgDataInstances.SetGrowStep(1024);
  scm_ascrCompilerRecords.SetGrowStep(16);
  scm_apdtNumberedTypes.SetGrowStep(128);
  scm_apmgNumberedObjects.SetGrowStep(128);
}

CScriptModule::~CScriptModule(void) {
  // A run that still names the module would read freed tables.
  if (_vm_pscmCurrent == this) _vm_pscmCurrent = nullptr;
  // The fetched state holds its own module pointer, so it is tested apart from the current module.
  if (_vm_vfFetched.vf_pscm == this) _vm_vfFetched = CVMFetched();
  // Must come before the deletions: it writes to the numbered types and functions, which can be
  // this module's own.
  ResetNumbering();
  for (INDEX i = scm_apdtUsedTypes.Count() - 1; i >= 0; i--) {
    mdUnregisterDataType(scm_apdtUsedTypes[i]);
    delete scm_apdtUsedTypes[i];
  }
  for (INDEX i = scm_apmgFunctions.Count() - 1; i >= 0; i--) {
    mdUnregisterMetaGlobal(scm_apmgFunctions[i]);
    delete scm_apmgFunctions[i];
  }
  // Last, because the loops above still read the arrays whose storage is handed on here.
  KeepRoom();
}

void CScriptModule::AddSourceFile(const CString &strFile) {
  for (INDEX i = 0; i < scm_astrSourceFiles.Count(); i++) {
    if (scm_astrSourceFiles[i] == strFile) return;
  }
  scm_astrSourceFiles.Push(strFile);
}

void CScriptModule::AddSourceFiles(const CStaticStackArray<CString> &astrFiles) {
  for (INDEX i = 0; i < astrFiles.Count(); i++) AddSourceFile(astrFiles[i]);
}

// Nothing here checks for duplicates, and the destructor deletes each entry, so a type may be
// added only once.
void CScriptModule::AddUsedDataType(CDataType *pdt) {
  scm_apdtUsedTypes.PushGrowing(pdt);
  scm_ihtUsedTypes.Add(pdt);
}

void CScriptModule::AddFunction(CMetaGlobal *pmg) {
  scm_apmgFunctions.PushGrowing(pmg);
  scm_ihtFunctions.Add(pmg);
}

CDataType *CScriptModule::FindDataType(IDENT idName) { return static_cast<CDataType *>(scm_ihtUsedTypes.Find(idName)); }

CMetaGlobal *CScriptModule::FindFunction(IDENT idName) {
  return static_cast<CMetaGlobal *>(scm_ihtFunctions.Find(idName));
}

BOOL CScriptModule::FindSourceLine(SLONG slCodePos, CString &strFile, SLONG &slLine) {
  CScriptModule *pscm = _vm_pscmCurrent;
  if (pscm == nullptr) return FALSE;
  const CScriptLineRecord *plrBest = nullptr;
  // The records are not assumed to be sorted, so the scan runs to the end. With positions 0, 10,
  // 10 and 25, code position 12 picks the first 10.
  for (INDEX i = 0; i < pscm->scm_alrLines.Count(); i++) {
    const CScriptLineRecord &lr = pscm->scm_alrLines[i];
    if (lr.slr_slCodePos < 0 || lr.slr_slCodePos > slCodePos) continue;
    // The earlier record wins a tie.
    if (plrBest == nullptr || lr.slr_slCodePos > plrBest->slr_slCodePos) plrBest = &lr;
  }
  if (plrBest == nullptr) return FALSE;
  const SLONG slFile = plrBest->slr_slFile;
  // A file index outside the list gives an empty name, but the line is still set and the answer is
  // TRUE.
  strFile = slFile >= 0 && slFile < pscm->scm_astrSourceFiles.Count() ? pscm->scm_astrSourceFiles[slFile] : CString();
  slLine = plrBest->slr_slLine;
  return TRUE;
}

CMetaGlobal *CScriptModule::FindFunctionAt(SLONG slCodePos) {
  CScriptModule *pscm = _vm_pscmCurrent;
  if (pscm == nullptr) return nullptr;
  CMetaGlobal *pmgBest = nullptr;
  for (INDEX i = 0; i < pscm->scm_apmgFunctions.Count(); i++) {
    CMetaGlobal *pmg = pscm->scm_apmgFunctions[i];
    const SLONG slStart = pmg->mg_slScriptCodePos;
    // A negative start is no code position. With starts 0, 40 and 90, position 60 gives the
    // function at 40; ends are not checked, so 5000 gives the one at 90.
    if (slStart < 0 || slStart > slCodePos) continue;
    if (pmgBest == nullptr || slStart > pmgBest->mg_slScriptCodePos) pmgBest = pmg;
  }
  return pmgBest;
}

void CScriptModule::WriteDependencyList(const CString &strFile) {
  try {
    CReplacingFile rf;
    rf.Open(strFile.Text());
    for (INDEX iType = 0; iType < scm_apdtUsedTypes.Count(); iType++) {
      CDataType *pdt = scm_apdtUsedTypes[iType];
      if (pdt == nullptr || pdt->dt_slKind != DTT_STRUCT) continue;
      // Components: {type, name, file, cached resource}.
      const CStaticArray<CDataType_Component> &ase = static_cast<CDataType_Struct *>(pdt)->dts_acmpComponents;
      for (INDEX i = 0; i < ase.Count(); i++) {
        CString strName = ase[i].cmp_strFile;
        // Trims a local copy; the component keeps its text, and a name of spaces alone is skipped.
        strTrimSpaces(strName);
        if (strName.IsEmpty()) continue;
        rf.rf_strm.PutString(strName.Text());  // ends the line with CR LF
      }
    }
    // Reached only when every line was written; an exception before it skips the replacement.
    rf.Commit();
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
  }
}
