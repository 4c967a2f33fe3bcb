// Writing a compiled script module: the chunks of its file, in order.

#include "core/errors/exception.h"
#include "core/files/chunk_id.h"
#include "core/files/memory_stream.h"
#include "core/files/stream.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_hash.h"
#include "core/meta/types/type_names.h"
#include "engine/script/script_module.h"
#include "engine/script/script_module_chunks.h"
#include "engine/script/short_string.h"

namespace {
// The bytes are split off by shifts, lowest first, so the file does not depend on the processor's
// byte order: 0x01020304 goes out as 04 03 02 01, and -1 as four bytes of FF.
void WriteLong(CStream &strm, SLONG sl) {
  const UBYTE aub[4] = {UBYTE(sl), UBYTE(sl >> 8), UBYTE(sl >> 16), UBYTE(sl >> 24)};
  strm.Write(aub, 4);
}
void WriteByte(CStream &strm, UBYTE ub) { strm.Write(&ub, 1); }
void WriteChunk(CStream &strm, const CHAR *strID) { strm.WriteChunkID(CChunkID(strID)); }
void WriteText(CStream &strm, const CHAR *str) { strWriteShortString(strm, str); }
void WriteIdent(CStream &strm, IDENT id) { strWriteShortString(strm, id.GetText()); }

// The module number of a type; every type a written record names has one.
SLONG TypeNumber(const CDataType *pdt) {
  if (pdt == nullptr) return -1;
  // Type numbers are positions in scm_apdtNumberedTypes, so a negative one means the numbering did
  // not reach this type. Written out, it would look the same as the -1 of a null type, so writing
  // stops instead; WriteBinary has not touched the caller's stream by then.
  if (pdt->dt_slModuleIndex < 0)
    excThrowF("The compiled module names type %1, which has no number.", pdt->GetName().GetText());
  return pdt->dt_slModuleIndex;
}
// An empty reference is caught before Resolve; one that resolves to null also ends as -1, through
// the overload above.
SLONG TypeNumber(const CDataTypeRef &dtr) { return dtr.IsEmpty() ? -1 : TypeNumber(dtr.Resolve()); }
// Unlike a type, an object without a number raises no exception: it goes out with the -1 that
// mg_slSecondIndex is reset to, the same as null.
SLONG InstanceNumber(const CMetaGlobal *pmg) { return pmg != nullptr ? pmg->mg_slSecondIndex : -1; }

void WriteHints(CStream &strm, const CStaticArray<CDataType_Hint> &ahnt) {
  WriteLong(strm, ahnt.Count());
  for (INDEX i = 0; i < ahnt.Count(); i++) {
    WriteText(strm, ahnt[i].hnt_strKey.Text());
    WriteText(strm, ahnt[i].hnt_strValue.Text());
  }
}
void WriteTypeList(CStream &strm, const CStaticArray<CDataTypeRef> &adtr) {
  WriteLong(strm, adtr.Count());
  for (INDEX i = 0; i < adtr.Count(); i++) WriteLong(strm, TypeNumber(adtr[i]));
}
// A null entry is written as -1 and not skipped, so each object keeps its index in the table.
void WriteInstanceList(CStream &strm, const CStaticArray<CMetaGlobal *> &apmg) {
  WriteLong(strm, apmg.Count());
  for (INDEX i = 0; i < apmg.Count(); i++) WriteLong(strm, InstanceNumber(apmg[i]));
}
// Arguments go out in stored order, which for functions is last first; only the numbering walks
// those the other way.
void WriteArguments(CStream &strm, const CStaticArray<CDataType_FunctionArgument> &aarg) {
  WriteLong(strm, aarg.Count());
  for (INDEX i = 0; i < aarg.Count(); i++) {
    WriteText(strm, aarg[i].arg_strName.Text());
    WriteLong(strm, TypeNumber(aarg[i].arg_dtrType));
    WriteLong(strm, SLONG(aarg[i].arg_ubFlag));
  }
}
}  // namespace

void CScriptModule::WriteSourceFileList(CStream &strm) {
  WriteChunk(strm, SCB_FNMS);
  WriteLong(strm, scm_astrSourceFiles.Count());
  for (INDEX i = 0; i < scm_astrSourceFiles.Count(); i++) WriteText(strm, scm_astrSourceFiles[i].Text());
}

void CScriptModule::WriteDebugInfo(CStream &strm) {
  WriteChunk(strm, SCB_DBGI);
  WriteLong(strm, scm_alrLines.Count());
  for (INDEX i = 0; i < scm_alrLines.Count(); i++) {
    WriteLong(strm, scm_alrLines[i].slr_slFile);
    WriteLong(strm, scm_alrLines[i].slr_slLine);
    WriteLong(strm, scm_alrLines[i].slr_slCodePos);
  }
}

// The cast relies on the kind that WriteDataType switches on. The types named here must already
// have numbers, and NumberClassContents gives them out by walking the same base, members,
// functions, states, latents and components. A new type reference written here needs a matching
// step there, or TypeNumber can throw.
void CScriptModule::WriteClassType(CStream &strm, CDataType *pdt) {
  const CDataType_Struct &dts = *static_cast<CDataType_Struct *>(pdt);
  WriteChunk(strm, SCB_CLAS);
  WriteLong(strm, TypeNumber(dts.dts_dtrBase));
  WriteIdent(strm, dts.dts_idFormerName);
  WriteIdent(strm, dts.dts_idCaption);
  WriteLong(strm, SLONG(dts.dts_ulFunctionFlags));
  WriteChunk(strm, SCB_CHNT);
  WriteHints(strm, dts.dts_ahntHints);
  WriteChunk(strm, SCB_MBRS);
  WriteLong(strm, dts.dts_asmMembers.Count());
  // This marker stands once before all the member records, also when there are none, whereas each
  // component below gets a marker of its own.
  WriteChunk(strm, SCB_MMBR);
  for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) {
    const CDataType_StructMember &sm = dts.dts_asmMembers[i];
    WriteLong(strm, TypeNumber(sm.sm_dtrType));
    WriteIdent(strm, sm.sm_idCaption);
    WriteIdent(strm, sm.sm_idName);
    WriteIdent(strm, sm.sm_idID);
    WriteIdent(strm, sm.sm_idFourth);
    WriteLong(strm, sm.sm_slOffset);
    WriteLong(strm, SLONG(sm.sm_ulFlags));
    WriteByte(strm, sm.sm_ubFirst);
    WriteByte(strm, sm.sm_ubSecond);
    WriteChunk(strm, SCB_MHNT);
    WriteHints(strm, sm.sm_ahntHints);
  }
  WriteChunk(strm, SCB_FNCS);
  WriteTypeList(strm, dts.dts_adtrMemberFunctions);
  WriteChunk(strm, SCB_STTS);
  WriteTypeList(strm, dts.dts_adtrStates);
  WriteChunk(strm, SCB_LTTS);
  WriteTypeList(strm, dts.dts_adtrLatents);
  WriteChunk(strm, SCB_CMPS);
  WriteLong(strm, dts.dts_acmpComponents.Count());
  for (INDEX i = 0; i < dts.dts_acmpComponents.Count(); i++) {
    const CDataType_Component &cmp = dts.dts_acmpComponents[i];
    WriteChunk(strm, SCB_COMP);
    WriteLong(strm, TypeNumber(cmp.cmp_dtrType));
    WriteText(strm, cmp.cmp_strName.Text());
    WriteText(strm, cmp.cmp_strFile.Text());
  }
  // The three tables hold objects, not types: their numbers are positions in
  // scm_apmgNumberedObjects, a separate count, so type 3 and object 3 are unrelated.
  WriteChunk(strm, SCB_VFT_);
  WriteInstanceList(strm, dts.dts_apmgFunctionTable);
  WriteChunk(strm, SCB_VST_);
  WriteInstanceList(strm, dts.dts_apmgStateTable);
  WriteChunk(strm, SCB_VLT_);
  WriteInstanceList(strm, dts.dts_apmgLatentTable);
}

void CScriptModule::WriteFunctionType(CStream &strm, CDataType *pdt) {
  const CDataType_Function &dtf = *static_cast<CDataType_Function *>(pdt);
  WriteChunk(strm, SCB_FUNC);
  WriteLong(strm, TypeNumber(dtf.dtfn_dtrOwner));
  WriteChunk(strm, SCB_FRET);
  WriteLong(strm, TypeNumber(dtf.dtfn_dtrReturn));
  WriteChunk(strm, SCB_FARG);
  WriteArguments(strm, dtf.dtfn_aargArguments);
}

void CScriptModule::WriteStateType(CStream &strm, CDataType *pdt) {
  const CDataType_ScriptState &dtst = *static_cast<CDataType_ScriptState *>(pdt);
  WriteChunk(strm, SCB_STTE);
  WriteLong(strm, TypeNumber(dtst.dtst_dtrOwner));
  WriteLong(strm, TypeNumber(dtst.dtst_dtrBase));
  WriteChunk(strm, SCB_FNCS);
  WriteTypeList(strm, dtst.dtst_adtrFunctions);
  WriteChunk(strm, SCB_LABS);
  WriteLong(strm, dtst.dtst_alblLabels.Count());
  for (INDEX i = 0; i < dtst.dtst_alblLabels.Count(); i++) {
    WriteText(strm, dtst.dtst_alblLabels[i].lbl_strName.Text());
    WriteLong(strm, dtst.dtst_alblLabels[i].lbl_slCodePos);
    WriteLong(strm, dtst.dtst_alblLabels[i].lbl_slByteCount);
  }
  WriteChunk(strm, SCB_VFT_);
  WriteInstanceList(strm, dtst.dtst_apmgFunctionTable);
}

void CScriptModule::WriteLatentType(CStream &strm, CDataType *pdt) {
  const CDataType_ScriptLatent &dtsl = *static_cast<CDataType_ScriptLatent *>(pdt);
  WriteChunk(strm, SCB_LTNT);
  WriteLong(strm, TypeNumber(dtsl.dtsl_dtrOwner));
  // These are object numbers, while the owner above is a type number; a latent that lacks one of
  // the functions writes -1 in its place.
  WriteLong(strm, InstanceNumber(dtsl.dtsl_pmgBegin));
  WriteLong(strm, InstanceNumber(dtsl.dtsl_pmgRun));
  WriteLong(strm, InstanceNumber(dtsl.dtsl_pmgAbort));
  WriteChunk(strm, SCB_LARG);
  WriteArguments(strm, dtsl.dtsl_aargArguments);
}

// The header is the same for each kind, and the kind in it decides what follows. The index needs
// no check here because WriteScriptTypes passes only types from the numbered list. A record may
// name a number whose own record comes later: a class is numbered before its base, so class 0 can
// name base 1.
void CScriptModule::WriteDataType(CStream &strm, CDataType *pdt) {
  WriteChunk(strm, SCB_DTTY);
  WriteLong(strm, pdt->dt_slModuleIndex);
  WriteIdent(strm, pdt->GetName());
  WriteLong(strm, pdt->dt_slVersion);
  WriteLong(strm, pdt->dt_slKind);
  WriteLong(strm, SLONG(pdt->dt_ulFlags));
  WriteLong(strm, pdt->dt_slSize);
  switch (pdt->dt_slKind) {
    case DTT_VALUEFIELD: {
      const CDataType_ValueField &dtvf = *static_cast<CDataType_ValueField *>(pdt);
      WriteChunk(strm, SCB_VFLD);
      WriteLong(strm, SLONG(dtvf.dtvf_ulFlagSet));
      WriteChunk(strm, SCB_VFEN);
      WriteLong(strm, dtvf.dtvf_avfeEntries.Count());
      for (INDEX i = 0; i < dtvf.dtvf_avfeEntries.Count(); i++) {
        WriteLong(strm, dtvf.dtvf_avfeEntries[i].vfe_slValue);
        WriteText(strm, dtvf.dtvf_avfeEntries[i].vfe_strName.Text());
        WriteText(strm, dtvf.dtvf_avfeEntries[i].vfe_strDescription.Text());
      }
      return;
    }
    // These kinds differ only in their marker, which scrIndirectChunk picks; beyond the header
    // they have one element type to name.
    case DTT_POINTER:
    case DTT_REFERENCE:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE:
      WriteChunk(strm, scrIndirectChunk(pdt->dt_slKind));
      WriteLong(strm, TypeNumber(static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement));
      return;
    case DTT_ARRAY: {
      const CDataType_Array &dta = *static_cast<CDataType_Array *>(pdt);
      WriteChunk(strm, SCB_ARRY);
      WriteLong(strm, TypeNumber(dta.dti_dtrElement));
      WriteChunk(strm, SCB_ARDI);
      // The count goes first, then the sizes in stored order: two dimensions of 4 and 8 write 2,
      // 4, 8.
      WriteLong(strm, dta.dta_ctDimensions);
      for (INDEX i = 0; i < dta.dta_ctDimensions; i++) WriteLong(strm, dta.dta_aslDimensions[i]);
      return;
    }
    case DTT_STRUCT: return WriteClassType(strm, pdt);
    case DTT_FUNCTION: return WriteFunctionType(strm, pdt);
    case DTT_SCRIPTSTATE: return WriteStateType(strm, pdt);
    case DTT_SCRIPTLATENT: return WriteLatentType(strm, pdt);
    // For these kinds the header is the whole record; a kind that matches no case ends there too.
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VOID:
    case DTT_TYPEDEF:
    case DTT_UNKNOWN: return;
  }
}

// The records have no count of their own. It follows from the two counts WriteBinary puts before
// them: with 10 numbered types, 6 of them the engine's, 4 records come here, in rising order of
// their numbers.
void CScriptModule::WriteScriptTypes(CStream &strm) {
  for (INDEX i = 0; i < scm_apdtNumberedTypes.Count(); i++) {
    CDataType *pdt = scm_apdtNumberedTypes[i];
    if (pdt->dt_ulFlags & DTF_SCRIPTDEFINED) WriteDataType(strm, pdt);
  }
}

void CScriptModule::WriteDataInstances(CStream &strm) {
  WriteChunk(strm, SCB_DINT);
  WriteLong(strm, scm_apmgNumberedObjects.Count());
  // An object's number is not written, since it equals its place in this list: the numbering takes
  // the list's count as the number just before it pushes the object.
  for (INDEX i = 0; i < scm_apmgNumberedObjects.Count(); i++) {
    const CMetaGlobal *pmg = scm_apmgNumberedObjects[i];
    const BOOL bScript = (pmg->mg_ulFlags & MGF_SCRIPT) != 0;
    WriteChunk(strm, SCB_DIN_);
    WriteIdent(strm, pmg->mg_idName);
    WriteIdent(strm, pmg->mg_idAlias);
    WriteLong(strm, bScript ? pmg->mg_slScriptCodePos : -1);
    WriteLong(strm, SLONG(pmg->mg_ulFlags));
    CDataType *pdt = pmg->mg_dtrType.Resolve();
    // Numbering an object numbers its type only if that is an engine type of certain kinds, so a
    // type may have no number here, such as an engine pointer type that nothing else refers to. It
    // then goes out by name under a different marker; a type that does not resolve becomes an
    // empty name.
    if (pdt != nullptr && pdt->dt_slModuleIndex >= 0) {
      WriteChunk(strm, SCB_DTIX);
      WriteLong(strm, pdt->dt_slModuleIndex);
    } else {
      WriteChunk(strm, SCB_DTNM);
      WriteText(strm, pdt != nullptr ? mdGetDataTypeName(pdt).Text() : "");
    }
  }
}

namespace {
// Every number is put back however writing ends.
class CNumberingReset {
public:
  // NumberDataType and NumberObject do nothing while the flag is off, so it is switched on before
  // the first of them runs.
  explicit CNumberingReset(CScriptModule &scm) : nr_scm(scm), nr_bWasAllowed(scm.scm_bNumberingAllowed) {
    nr_scm.scm_bNumberingAllowed = TRUE;
  }
  // This also runs when TypeNumber throws. The numbers live in the types and objects themselves,
  // so one left behind would make a later NumberDataType pass over the type, and the old number
  // would index a list that does not hold it.
  ~CNumberingReset(void) {
    nr_scm.ResetNumbering();
    nr_scm.scm_bNumberingAllowed = nr_bWasAllowed;
  }
  // A copy would reset the numbers at its own end, while the original still needs them.
  CNumberingReset(const CNumberingReset &) = delete;
  CNumberingReset &operator=(const CNumberingReset &) = delete;

private:
  CScriptModule &nr_scm;
  BOOL nr_bWasAllowed;
};
}  // namespace

void CScriptModule::WriteBinary(CStream &strmFile) {
  // The chunks go to memory first: the check value covers every byte of
  // them, and the file is written whole once it is known.
  CStream strm;
  CMemoryStreamImp *pmsi = strm.OpenMemory();
  WriteChunk(strm, SCB_SCB_);
  WriteChunk(strm, SCB_HASH);
  strm.Write(scm_aubHash, sizeof(scm_aubHash));
  WriteSourceFileList(strm);
  WriteDebugInfo(strm);

  // The two lists above contain no type or object numbers and so can come before this. The numbers
  // last until the function is left, after the final chunk that looks them up.
  CNumberingReset nr(*this);
  NumberUsedDataTypes();
  // Whatever the code names by list position is numbered, so that every
  // position the code uses reads back.
  for (INDEX i = 0; i < scm_apdtExternalTypes.Count(); i++) NumberScriptType(scm_apdtExternalTypes[i]);
  // Functions go before the data instances because NumberFunctions does not check for an existing
  // number, while NumberObject does. An object in both lists thus keeps its function number; in
  // the reverse order it would be pushed twice.
  NumberFunctions();
  for (INDEX i = 0; i < scm_apmgDataInstances.Count(); i++) NumberObject(scm_apmgDataInstances[i]);

  // The numbered lists must be complete by now: their counts are written from here on, and later
  // chunks only look numbers up.
  WriteChunk(strm, SCB_USDT);
  WriteLong(strm, scm_apdtNumberedTypes.Count());
  WriteChunk(strm, SCB_EXDT);
  INDEX ctEngine = 0;
  for (INDEX i = 0; i < scm_apdtNumberedTypes.Count(); i++) {
    ctEngine += (scm_apdtNumberedTypes[i]->dt_ulFlags & DTF_SCRIPTDEFINED) == 0;
  }
  WriteLong(strm, ctEngine);
  for (INDEX i = 0; i < scm_apdtNumberedTypes.Count(); i++) {
    CDataType *pdt = scm_apdtNumberedTypes[i];
    if (pdt->dt_ulFlags & DTF_SCRIPTDEFINED) continue;
    // An engine type is written as name, number and hash, without its contents. The number is
    // needed because script types share the count: if 0 and 2 are engine types and 1 is a script
    // type, only 0 and 2 appear here.
    WriteIdent(strm, pdt->GetName());
    WriteLong(strm, pdt->dt_slModuleIndex);
    WriteLong(strm, SLONG(mdGetTypeHash(pdt)));
  }
  WriteScriptTypes(strm);
  WriteDataInstances(strm);

  WriteChunk(strm, SCB_CODE);
  WriteLong(strm, scm_aubCode.Count());
  if (scm_aubCode.Count() > 0) strm.Write(scm_aubCode.ssa_saStorage.sa_pArray, scm_aubCode.Count());
  WriteChunk(strm, SCB_CNST);
  WriteLong(strm, scm_aubConstants.Count());
  if (scm_aubConstants.Count() > 0) strm.Write(scm_aubConstants.ssa_saStorage.sa_pArray, scm_aubConstants.Count());
  WriteChunk(strm, SCB_CSTR);
  WriteLong(strm, scm_astrStrings.Count());
  for (INDEX i = 0; i < scm_astrStrings.Count(); i++) WriteText(strm, scm_astrStrings[i].Text());
  WriteChunk(strm, SCB_CIDS);
  WriteLong(strm, scm_aidIdents.Count());
  for (INDEX i = 0; i < scm_aidIdents.Count(); i++) WriteIdent(strm, scm_aidIdents[i]);
  // The same marker also opens each type record in WriteDataType; here it opens a plain list of
  // type numbers, so its meaning depends on its place in the file.
  WriteChunk(strm, SCB_DTTY);
  WriteLong(strm, scm_apdtUsedTypes.Count());
  for (INDEX i = 0; i < scm_apdtUsedTypes.Count(); i++) WriteLong(strm, TypeNumber(scm_apdtUsedTypes[i]));
  WriteChunk(strm, SCB_DTLT);
  WriteLong(strm, scm_apdtExternalTypes.Count());
  for (INDEX i = 0; i < scm_apdtExternalTypes.Count(); i++) {
    const CDataType *pdt = scm_apdtExternalTypes[i];
    // A null entry keeps its place as -1, since the code refers to these types by list position.
    WriteLong(strm, pdt != nullptr ? pdt->dt_slModuleIndex : -1);
  }
  WriteChunk(strm, SCB_DILT);
  WriteLong(strm, scm_apmgDataInstances.Count());
  for (INDEX i = 0; i < scm_apmgDataInstances.Count(); i++) WriteLong(strm, InstanceNumber(scm_apmgDataInstances[i]));
  WriteChunk(strm, SCB_ENCL);
  WriteLong(strm, scm_ascrCompilerRecords.Count());
  for (INDEX i = 0; i < scm_ascrCompilerRecords.Count(); i++) {
    const CScriptCompilerRecord &scr = scm_ascrCompilerRecords[i];
    WriteLong(strm, scr.scr_slValue);
    WriteText(strm, scr.scr_strSecond.Text());
    WriteText(strm, scr.scr_strFirst.Text());
  }
  // The size is taken before the next chunk is added, so the value covers the bytes from the first
  // marker to the last compiler record, but not itself or the end marker.
  const ULONG ulCheck = scrCompiledModuleCheckValue(pmsi->msi_pubData, size_t(pmsi->msi_slSize));
  WriteChunk(strm, SCB_CRC_);
  WriteLong(strm, SLONG(ulCheck));
  WriteChunk(strm, SCB_END_);
  // This is the only write to the caller's stream: an exception before it leaves that stream as it
  // was.
  strmFile.Write(pmsi->msi_pubData, pmsi->msi_slSize);
}
