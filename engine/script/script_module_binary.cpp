// Reading a compiled script module. A compiled module is code, trusted as the
// executable is: no check of its code can prove it safe, since the language
// has pointers. So the file is taken only when it is exactly what its writer
// wrote: its check value is verified before anything else is read. Behind
// that, nothing in it is believed blindly either: every count is weighed
// against the bytes left, every number against its table, every kind, size,
// offset and code position against what it must be, before the module takes
// anything. The types and records read stay the reader's until the whole
// file has passed; a refused or broken read frees them and leaves nothing
// registered.

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/errors/exception.h"
#include "core/files/chunk_id.h"
#include "core/files/stream.h"
#include "core/log/console.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_hash.h"
#include "core/meta/types/type_names.h"
#include "core/meta/types/type_registry.h"
#include "core/text/compare.h"
#include "engine/script/class_functions.h"
#include "engine/script/code_check.h"
#include "engine/script/module_bytes.h"
#include "engine/script/script_module.h"
#include "engine/script/script_module_chunks.h"
#include "engine/script/script_module_file.h"
#include "engine/script/script_objects.h"

namespace {
// A refusal: the file must not be used. The text is logged as it is.
struct CRefusal {
  CString rf_strLine;
};

class CModuleReader {
public:
  CModuleReader(CScriptModule &scm, CStream &strm) : mr_scm(scm), mr_mb(strm) { mr_strFile = strm.GetDescription(); }
  ~CModuleReader(void) {
    // Whatever the module did not take is freed here.
    for (CMetaGlobal *pmg : mr_apmgCreated) delete pmg;
    for (CDataType *pdt : mr_apdtCreated) delete pdt;
  }
  CModuleReader(const CModuleReader &) = delete;
  CModuleReader &operator=(const CModuleReader &) = delete;

  BOOL Read(void);

private:
  CScriptModule &mr_scm;
  CModuleBytes mr_mb;  // the file's bytes from where the stream stood
  CString mr_strFile;
  std::vector<CDataType *> mr_apdtNumbered;    // by module number
  std::vector<CMetaGlobal *> mr_apmgNumbered;  // by module number
  std::vector<CDataType *> mr_apdtCreated;     // owned until taken
  std::vector<CMetaGlobal *> mr_apmgCreated;   // owned until taken
  std::vector<CDataType *> mr_apdtEngine;      // the engine's, by slot
  // A number of the file to resolve once every type and instance is known:
  // plain records, where a closure each would be an allocation each.
  struct CLink {
    CDataTypeRef *lk_pdtr;       // a type's reference, or
    CMetaGlobal **lk_ppmg;       // an instance's pointer
    SLONG lk_slNumber;
    SLONG lk_slKind;             // DTT_NONE: a type of any kind
    const CHAR *lk_strWhat;
  };
  std::vector<CLink> mr_alkLinks;
  std::vector<SLONG> mr_aslCodePositions;  // to check once the code is known
  std::vector<CDataType *> mr_apdtReferenced;
  // What each numbered type is to the file, by its number: made from its
  // record, referenced by the module.
  enum ESlot : UBYTE { SL_CREATED = 1, SL_REFERENCED = 2 };
  std::vector<UBYTE> mr_aubSlots;
  std::vector<CDataType *> mr_apdtListed;
  std::vector<CMetaGlobal *> mr_apmgListed;
  std::vector<CMetaGlobal *> mr_apmgOwn;

  [[noreturn]] void Damaged(const CString &strCheck) {
    throw CRefusal{strPrintF("%1: damaged compiled script module (%2).\n", mr_strFile, strCheck)};
  }
  [[noreturn]] void Refuse(const CString &strLine) { throw CRefusal{strLine}; }

  SQUAD Left(void) { return mr_mb.Left(); }
  SLONG Long(void) { return mr_mb.Long(); }
  UBYTE Byte(void) { return mr_mb.Byte(); }
  // ct bytes read whole onto the end of the array: code runs to megabytes,
  // and the module's own array is where they end up. The count has been
  // weighed against the bytes left.
  void AppendBytes(CStaticStackArray<UBYTE> &aub, INDEX ct) {
    if (ct <= 0) return;
    const INDEX iFirst = aub.Count();
    aub.Reserve(iFirst + ct);
    mr_mb.Read(aub.ssa_saStorage.sa_pArray + iFirst, ct);
    aub.ssa_ctUsed = iFirst + ct;
  }
  CString Text(void) { return mr_mb.Text(); }
  IDENT Ident(void) { return mr_mb.Ident(); }
  void Expect(const CHAR *strID) { mr_mb.Expect(CChunkID(strID)); }
  // A count of entries each taking at least the bytes.
  INDEX Count(SLONG slMinBytes, const CHAR *strWhat) {
    const SLONG ct = Long();
    if (ct < 0 || SQUAD(ct) * slMinBytes > Left()) Damaged(strPrintF("count of %1", strWhat));
    return ct;
  }
  // A type number: -1 (none, where allowed) or a slot of the numbered types.
  SLONG TypeNumber(BOOL bNoneAllowed) {
    const SLONG sl = Long();
    if ((sl == -1 && bNoneAllowed) || (sl >= 0 && sl < SLONG(mr_apdtNumbered.size()))) return sl;
    Damaged("type number");
  }
  // Type records name instances before the instances' table is read: the
  // range is checked when the number is linked.
  SLONG InstanceNumber(void) {
    const SLONG sl = Long();
    if (sl < -1) Damaged("data instance number");
    return sl;
  }
  CDataType *TypeAt(SLONG sl) {
    if (sl < 0) return nullptr;
    CDataType *pdt = mr_apdtNumbered[size_t(sl)];
    if (pdt == nullptr) Damaged("type number");
    return pdt;
  }
  CDataType *TypeOfKind(SLONG sl, SLONG slKind, const CHAR *strWhat) {
    CDataType *pdt = TypeAt(sl);
    if (pdt != nullptr && pdt->dt_slKind != slKind) Damaged(strWhat);
    return pdt;
  }
  CMetaGlobal *InstanceOfKind(SLONG sl, SLONG slKind, const CHAR *strWhat) {
    if (sl < 0) return nullptr;
    if (sl >= SLONG(mr_apmgNumbered.size())) Damaged("data instance number");
    CMetaGlobal *pmg = mr_apmgNumbered[size_t(sl)];
    CDataType *pdt = pmg->mg_dtrType.Resolve();
    if (pdt == nullptr || pdt->dt_slKind != slKind) Damaged(strWhat);
    return pmg;
  }
  // The reference is set once every type is known.
  void LinkType(CDataTypeRef &dtr, SLONG sl, SLONG slKind = DTT_NONE, const CHAR *strWhat = "type") {
    mr_alkLinks.push_back({&dtr, nullptr, sl, slKind, strWhat});
  }
  void LinkInstance(CMetaGlobal *&pmg, SLONG sl, SLONG slKind, const CHAR *strWhat) {
    mr_alkLinks.push_back({nullptr, &pmg, sl, slKind, strWhat});
  }
  void ResolveLinks(void) {
    for (const CLink &lk : mr_alkLinks) {
      if (lk.lk_ppmg != nullptr) {
        *lk.lk_ppmg = InstanceOfKind(lk.lk_slNumber, lk.lk_slKind, lk.lk_strWhat);
        continue;
      }
      CDataType *pdt =
          lk.lk_slKind == DTT_NONE ? TypeAt(lk.lk_slNumber) : TypeOfKind(lk.lk_slNumber, lk.lk_slKind, lk.lk_strWhat);
      *lk.lk_pdtr = pdt != nullptr ? CDataTypeRef(pdt) : CDataTypeRef();
    }
  }

  void VerifyCheckValue(void);
  void ReadSourceFileList(void);
  void ReadDebugInfo(void);
  void ReadExternalTypes(void);
  void ReadScriptTypes(void);
  void ReadDataType(INDEX iSlot);
  CDataType *NewTypeOfKind(SLONG slKind);
  void ReadHints(CStaticArray<CDataType_Hint> &ahnt);
  void ReadTypeList(CStaticArray<CDataTypeRef> &adtr, SLONG slKind);
  void ReadInstanceList(CStaticArray<CMetaGlobal *> &apmg, SLONG slKind);
  void ReadArguments(CStaticArray<CDataType_FunctionArgument> &aarg);
  void ReadClassType(CDataType_Struct &dts);
  void ReadDataInstances(void);
  void ReadTables(void);
  void CheckTypes(void);
  void CheckClass(CDataType_Struct &dts);
  void CheckCode(void);
  void Commit(void);
};

// Before anything of the file is believed: its last chunks are the check
// value and "END_", and the value is that of every byte before them.
void CModuleReader::VerifyCheckValue(void) {
  const SLONG slTail = mr_mb.Size() - SCB_CHECK_TAIL;
  if (slTail < 4) Refuse(strPrintF("%1: compiled script module refused: it has no check value.\n", mr_strFile));
  const UBYTE *pubTail = mr_mb.Begin() + slTail;
  if (memcmp(pubTail, SCB_CRC_, 4) != 0 || memcmp(pubTail + 8, SCB_END_, 4) != 0) {
    Refuse(strPrintF("%1: compiled script module refused: it has no check value.\n", mr_strFile));
  }
  const ULONG ulStored =
      ULONG(pubTail[4]) | (ULONG(pubTail[5]) << 8) | (ULONG(pubTail[6]) << 16) | (ULONG(pubTail[7]) << 24);
  if (scrCompiledModuleCheckValue(mr_mb.Begin(), size_t(slTail)) != ulStored) {
    Refuse(strPrintF("%1: compiled script module refused: its check value does not match its bytes.\n", mr_strFile));
  }
}

void CModuleReader::ReadSourceFileList(void) {
  Expect(SCB_FNMS);
  const INDEX ct = Count(2, "source files");
  std::vector<CString> astr;
  for (INDEX i = 0; i < ct; i++) astr.push_back(Text());
  CStaticStackArray<CString> &astrModule = mr_scm.scm_astrSourceFiles;
  if (scc_bAllowCompile) {
    if (ct != astrModule.Count()) Refuse("Compiling scripts because source file lists are of different size.\n");
    for (INDEX i = 0; i < ct; i++) {
      if (strCompareNoCase(astr[size_t(i)].Text(), astrModule[i].Text()) != 0) {
        astrModule.Clear();
        Refuse("Compiling scripts because source file lists don't match.\n");
      }
    }
    return;
  }
  astrModule.Clear();
  for (const CString &str : astr) mr_scm.AddSourceFile(str);
}

void CModuleReader::ReadDebugInfo(void) {
  Expect(SCB_DBGI);
  const INDEX ct = Count(12, "line table");
  // Counts are checked against the bytes left before anything is reserved.
  mr_scm.scm_alrLines.Reserve(mr_scm.scm_alrLines.Count() + ct);
  mr_aslCodePositions.reserve(mr_aslCodePositions.size() + size_t(ct));
  const SLONG slFiles = mr_scm.scm_astrSourceFiles.Count();
  for (INDEX i = 0; i < ct; i++) {
    CScriptLineRecord lr;
    lr.slr_slFile = Long();
    lr.slr_slLine = Long();
    lr.slr_slCodePos = Long();
    if (lr.slr_slFile < 0 || lr.slr_slFile >= slFiles) Damaged("line table file");
    mr_aslCodePositions.push_back(lr.slr_slCodePos);
    mr_scm.scm_alrLines.Push() = lr;
  }
}

void CModuleReader::ReadExternalTypes(void) {
  Expect(SCB_USDT);
  // Each numbered type takes at least four bytes of the file.
  const INDEX ctNumbered = Count(4, "numbered types");
  mr_apdtNumbered.assign(size_t(ctNumbered), nullptr);
  mr_aubSlots.assign(size_t(ctNumbered), 0);
  mr_apdtCreated.reserve(size_t(ctNumbered));
  // A type's record links a few numbers (a function's: owner, result, each
  // argument), each read from four bytes at least: room for them at once
  // rather than the list moved as it grows.
  mr_alkLinks.reserve(size_t(std::min(SQUAD(ctNumbered) * 4, Left() / 4)));
  Expect(SCB_EXDT);
  const INDEX ctEngine = Count(10, "engine types");
  for (INDEX i = 0; i < ctEngine; i++) {
    const CString strName = Text();
    const SLONG slNumber = Long();
    const ULONG ulCRC = ULONG(Long());
    if (slNumber < 0 || slNumber >= ctNumbered || mr_apdtNumbered[size_t(slNumber)] != nullptr) {
      Damaged("engine type number");
    }
    CDataType *pdt = mdFindDataTypeByName(strName.Text());
    if (pdt == nullptr || (pdt->dt_ulFlags & DTF_SCRIPTDEFINED) != 0) {
      Refuse(strPrintF("Compiling scripts because type %1 is now unknown.\n", strName));
    }
    if (mdGetTypeHash(pdt) != ulCRC) {
      Refuse(strPrintF("Compiling scripts because the type %1 has changed (CRC different).\n", strName));
    }
    mr_apdtNumbered[size_t(slNumber)] = pdt;
  }
}

CDataType *CModuleReader::NewTypeOfKind(SLONG slKind) {
  switch (slKind) {
    case DTT_VALUEFIELD: return new (mdGetType<CDataType_ValueField>()) CDataType_ValueField();
    case DTT_POINTER: return new (mdGetType<CDataType_Pointer>()) CDataType_Pointer("", 1, nullptr, 0, CDataTypeRef());
    case DTT_REFERENCE:
      return new (mdGetType<CDataType_Reference>()) CDataType_Reference("", 1, nullptr, 0, CDataTypeRef());
    case DTT_ARRAY: return new (mdGetType<CDataType_Array>()) CDataType_Array();
    case DTT_STRUCT: return new (mdGetType<CDataType_Struct>()) CDataType_Struct();
    case DTT_STATICARRAY:
      return new (mdGetType<CDataType_CStaticArray>()) CDataType_CStaticArray("", 1, nullptr, 0, CDataTypeRef());
    case DTT_STATICSTACKARRAY:
      return new (mdGetType<CDataType_CStaticStackArray>())
          CDataType_CStaticStackArray("", 1, nullptr, 0, CDataTypeRef());
    case DTT_DYNAMICCONTAINER:
      return new (mdGetType<CDataType_CDynamicContainer>())
          CDataType_CDynamicContainer("", 1, nullptr, 0, CDataTypeRef());
    case DTT_FUNCTION: return new (mdGetType<CDataType_Function>()) CDataType_Function();
    case DTT_SMARTPOINTER:
      return new (mdGetType<CDataType_SmartPointer>()) CDataType_SmartPointer("", 1, nullptr, 0, CDataTypeRef());
    case DTT_HANDLE: return new (mdGetType<CDataType_Handle>()) CDataType_Handle("", 1, nullptr, 0, CDataTypeRef());
    case DTT_TYPEDEF: return new (mdGetType<CDataType_Typedef>()) CDataType_Typedef("", 1, nullptr, 0, CDataTypeRef());
    case DTT_SCRIPTSTATE: return new (mdGetType<CDataType_ScriptState>()) CDataType_ScriptState();
    case DTT_SCRIPTLATENT: return new (mdGetType<CDataType_ScriptLatent>()) CDataType_ScriptLatent();
    default: Damaged("kind of type");
  }
}

void CModuleReader::ReadHints(CStaticArray<CDataType_Hint> &ahnt) {
  const INDEX ct = Count(4, "hints");
  if (ct > 0) ahnt.New(ct);
  for (INDEX i = 0; i < ct; i++) {
    ahnt[i].hnt_strKey = Text();
    ahnt[i].hnt_strValue = Text();
  }
}

void CModuleReader::ReadTypeList(CStaticArray<CDataTypeRef> &adtr, SLONG slKind) {
  const INDEX ct = Count(4, "type list");
  if (ct > 0) adtr.New(ct);
  for (INDEX i = 0; i < ct; i++) LinkType(adtr[i], TypeNumber(FALSE), slKind, "kind of a listed type");
}

void CModuleReader::ReadInstanceList(CStaticArray<CMetaGlobal *> &apmg, SLONG slKind) {
  const INDEX ct = Count(4, "virtual table");
  if (ct > 0) apmg.New(ct);
  for (INDEX i = 0; i < ct; i++) {
    apmg[i] = nullptr;
    LinkInstance(apmg[i], InstanceNumber(), slKind, "virtual table entry");
  }
}

void CModuleReader::ReadArguments(CStaticArray<CDataType_FunctionArgument> &aarg) {
  const INDEX ct = Count(10, "arguments");
  if (ct > 0) aarg.New(ct);
  for (INDEX i = 0; i < ct; i++) {
    aarg[i].arg_strName = Text();
    LinkType(aarg[i].arg_dtrType, TypeNumber(FALSE));
    aarg[i].arg_ubFlag = UBYTE(Long() & 0xFF);
  }
}

void CModuleReader::ReadClassType(CDataType_Struct &dts) {
  Expect(SCB_CLAS);
  LinkType(dts.dts_dtrBase, TypeNumber(TRUE), DTT_STRUCT, "base class");
  dts.dts_idFormerName = Ident();
  dts.dts_idCaption = Ident();
  dts.dts_ulFunctionFlags = ULONG(Long());
  Expect(SCB_CHNT);
  ReadHints(dts.dts_ahntHints);
  Expect(SCB_MBRS);
  const INDEX ctMembers = Count(32, "members");
  Expect(SCB_MMBR);
  if (ctMembers > 0) dts.dts_asmMembers.New(ctMembers);
  for (INDEX i = 0; i < ctMembers; i++) {
    CDataType_StructMember &sm = dts.dts_asmMembers[i];
    LinkType(sm.sm_dtrType, TypeNumber(FALSE));
    sm.sm_idCaption = Ident();
    sm.sm_idName = Ident();
    sm.sm_idID = Ident();
    sm.sm_idFourth = Ident();
    sm.sm_slOffset = Long();
    sm.sm_ulFlags = ULONG(Long());
    sm.sm_ubFirst = Byte();
    sm.sm_ubSecond = Byte();
    Expect(SCB_MHNT);
    ReadHints(sm.sm_ahntHints);
  }
  Expect(SCB_FNCS);
  ReadTypeList(dts.dts_adtrMemberFunctions, DTT_FUNCTION);
  Expect(SCB_STTS);
  ReadTypeList(dts.dts_adtrStates, DTT_SCRIPTSTATE);
  Expect(SCB_LTTS);
  ReadTypeList(dts.dts_adtrLatents, DTT_SCRIPTLATENT);
  Expect(SCB_CMPS);
  const INDEX ctComponents = Count(12, "components");
  if (ctComponents > 0) dts.dts_acmpComponents.New(ctComponents);
  for (INDEX i = 0; i < ctComponents; i++) {
    Expect(SCB_COMP);
    LinkType(dts.dts_acmpComponents[i].cmp_dtrType, TypeNumber(FALSE));
    dts.dts_acmpComponents[i].cmp_strName = Text();
    dts.dts_acmpComponents[i].cmp_strFile = Text();
  }
  Expect(SCB_VFT_);
  ReadInstanceList(dts.dts_apmgFunctionTable, DTT_FUNCTION);
  Expect(SCB_VST_);
  ReadInstanceList(dts.dts_apmgStateTable, DTT_SCRIPTSTATE);
  Expect(SCB_VLT_);
  ReadInstanceList(dts.dts_apmgLatentTable, DTT_SCRIPTLATENT);
}

void CModuleReader::ReadDataType(INDEX iSlot) {
  Expect(SCB_DTTY);
  const SLONG slNumber = Long();
  if (slNumber != iSlot) Damaged("type record number");
  const CString strName = Text();
  const SLONG slVersion = Long();
  const SLONG slKind = Long();
  const ULONG ulFlags = ULONG(Long());
  const SLONG slSize = Long();
  if ((ulFlags & DTF_SCRIPTDEFINED) == 0) Damaged("script type flag");
  CDataType *pdt = NewTypeOfKind(slKind);
  mr_apdtCreated.push_back(pdt);
  mr_aubSlots[size_t(iSlot)] |= SL_CREATED;
  mr_apdtNumbered[size_t(iSlot)] = pdt;
  const SLONG slDefaultSize = pdt->dt_slSize;
  pdt->dt_idName = IDENT::FromText(strName.Text());
  pdt->dt_slVersion = slVersion;
  // What linking decides (plain bytes, linked, read from a metadata file) is
  // never taken from the file.
  pdt->dt_ulFlags = ulFlags & ~ULONG(DTF_PLAIN | DTF_LINKED | DTF_STORED);
  pdt->dt_slSize = slSize;
  if (slSize < 0) Damaged("type size");
  switch (slKind) {
    case DTT_VALUEFIELD: {
      if (slSize != 1 && slSize != 2 && slSize != 4 && slSize != 8) Damaged("enumeration size");
      if (mdFindDataTypeByName(strName.Text()) != nullptr) Damaged("type name already registered");
      CDataType_ValueField &dtvf = *static_cast<CDataType_ValueField *>(pdt);
      Expect(SCB_VFLD);
      dtvf.dtvf_ulFlagSet = ULONG(Long());
      Expect(SCB_VFEN);
      const INDEX ct = Count(8, "enumeration entries");
      if (ct > 0) dtvf.dtvf_avfeEntries.New(ct);
      for (INDEX i = 0; i < ct; i++) {
        dtvf.dtvf_avfeEntries[i].vfe_slValue = Long();
        dtvf.dtvf_avfeEntries[i].vfe_strName = Text();
        dtvf.dtvf_avfeEntries[i].vfe_strDescription = Text();
      }
      return;
    }
    case DTT_POINTER:
    case DTT_REFERENCE:
    case DTT_STATICARRAY:
    case DTT_STATICSTACKARRAY:
    case DTT_DYNAMICCONTAINER:
    case DTT_SMARTPOINTER:
    case DTT_HANDLE:
      if (slSize != slDefaultSize) Damaged("type size");
      Expect(scrIndirectChunk(slKind));
      LinkType(static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement, TypeNumber(FALSE));
      return;
    case DTT_ARRAY: {
      CDataType_Array &dta = *static_cast<CDataType_Array *>(pdt);
      Expect(SCB_ARRY);
      LinkType(dta.dti_dtrElement, TypeNumber(FALSE));
      Expect(SCB_ARDI);
      const INDEX ct = Count(4, "array dimensions");
      std::vector<SLONG> aslDimensions;
      for (INDEX i = 0; i < ct; i++) {
        aslDimensions.push_back(Long());
        if (aslDimensions.back() < 0) Damaged("array dimension");
      }
      dta.SetDimensions(ct, ct > 0 ? aslDimensions.data() : nullptr);
      return;
    }
    case DTT_STRUCT:
      if (mdFindDataTypeByName(strName.Text()) != nullptr) Damaged("type name already registered");
      return ReadClassType(*static_cast<CDataType_Struct *>(pdt));
    case DTT_FUNCTION: {
      if (slSize != slDefaultSize) Damaged("type size");
      CDataType_Function &dtf = *static_cast<CDataType_Function *>(pdt);
      Expect(SCB_FUNC);
      LinkType(dtf.dtfn_dtrOwner, TypeNumber(TRUE));
      Expect(SCB_FRET);
      LinkType(dtf.dtfn_dtrReturn, TypeNumber(FALSE));
      Expect(SCB_FARG);
      return ReadArguments(dtf.dtfn_aargArguments);
    }
    case DTT_SCRIPTSTATE: {
      if (slSize != slDefaultSize) Damaged("type size");
      CDataType_ScriptState &dtst = *static_cast<CDataType_ScriptState *>(pdt);
      Expect(SCB_STTE);
      LinkType(dtst.dtst_dtrOwner, TypeNumber(FALSE), DTT_STRUCT, "state owner");
      LinkType(dtst.dtst_dtrBase, TypeNumber(TRUE), DTT_SCRIPTSTATE, "base state");
      Expect(SCB_FNCS);
      ReadTypeList(dtst.dtst_adtrFunctions, DTT_FUNCTION);
      Expect(SCB_LABS);
      const INDEX ct = Count(10, "labels");
      if (ct > 0) dtst.dtst_alblLabels.New(ct);
      for (INDEX i = 0; i < ct; i++) {
        dtst.dtst_alblLabels[i].lbl_strName = Text();
        dtst.dtst_alblLabels[i].lbl_slCodePos = Long();
        dtst.dtst_alblLabels[i].lbl_slByteCount = Long();
        mr_aslCodePositions.push_back(dtst.dtst_alblLabels[i].lbl_slCodePos);
        if (dtst.dtst_alblLabels[i].lbl_slByteCount < 0) Damaged("label byte count");
      }
      Expect(SCB_VFT_);
      return ReadInstanceList(dtst.dtst_apmgFunctionTable, DTT_FUNCTION);
    }
    case DTT_SCRIPTLATENT: {
      if (slSize != slDefaultSize) Damaged("type size");
      CDataType_ScriptLatent &dtsl = *static_cast<CDataType_ScriptLatent *>(pdt);
      Expect(SCB_LTNT);
      LinkType(dtsl.dtsl_dtrOwner, TypeNumber(FALSE), DTT_STRUCT, "latent owner");
      LinkInstance(dtsl.dtsl_pmgBegin, InstanceNumber(), DTT_FUNCTION, "latent part");
      LinkInstance(dtsl.dtsl_pmgRun, InstanceNumber(), DTT_FUNCTION, "latent part");
      LinkInstance(dtsl.dtsl_pmgAbort, InstanceNumber(), DTT_FUNCTION, "latent part");
      Expect(SCB_LARG);
      return ReadArguments(dtsl.dtsl_aargArguments);
    }
    case DTT_TYPEDEF:
      if (slSize != slDefaultSize) Damaged("type size");
      return;
    case DTT_NONE:
    case DTT_SIMPLE:
    case DTT_VOID:
    case DTT_UNKNOWN: Damaged("kind of type");
  }
}

void CModuleReader::ReadScriptTypes(void) {
  for (size_t i = 0; i < mr_apdtNumbered.size(); i++) {
    if (mr_apdtNumbered[i] == nullptr) ReadDataType(INDEX(i));
  }
}

void CModuleReader::ReadDataInstances(void) {
  Expect(SCB_DINT);
  const INDEX ct = Count(20, "data instances");
  mr_apmgNumbered.assign(size_t(ct), nullptr);
  mr_apmgCreated.reserve(size_t(ct));
  mr_apmgOwn.reserve(size_t(ct));
  mr_aslCodePositions.reserve(mr_aslCodePositions.size() + size_t(ct));
  for (INDEX i = 0; i < ct; i++) {
    Expect(SCB_DIN_);
    const CString strName = Text();
    const CString strAlias = Text();
    const SLONG slPosition = Long();
    const ULONG ulFlags = ULONG(Long());
    const CChunkID cid = mr_mb.ChunkID();
    // The type's name is compared only for the engine's own instances.
    CString strTypeName;
    CDataType *pdtType = nullptr;
    if (cid == CChunkID(SCB_DTIX)) {
      pdtType = TypeAt(TypeNumber(FALSE));
    } else if (cid == CChunkID(SCB_DTNM)) {
      strTypeName = Text();
    } else {
      Damaged("data instance type");
    }
    // A script's own record keeps its flag even without code.
    if (slPosition == -1 && (ulFlags & MGF_SCRIPT) == 0) {
      CMetaGlobal *pmg = mdFindMetaGlobal(strName.Text());
      if (pmg == nullptr) Refuse(strPrintF("Compiling because %1 data instance no longer exists.\n", strName));
      CDataType *pdtNow = pmg->mg_dtrType.Resolve();
      if (pdtType != nullptr) strTypeName = mdGetDataTypeName(pdtType);
      if (strCompareNoCase(mdGetDataTypeName(pdtNow).Text(), strTypeName.Text()) != 0) {
        Refuse(strPrintF("Compiling because type of %1 data instance has changed.\n", strName));
      }
      mr_apmgNumbered[size_t(i)] = pmg;
      continue;
    }
    if (pdtType == nullptr) Damaged("data instance type");
    CMetaGlobal *pmg =
        new CMetaGlobal(strName.Text(), nullptr, slPosition, CDataTypeRef(pdtType), &mr_scm, ulFlags, strAlias.Text());
    mr_apmgCreated.push_back(pmg);
    mr_apmgNumbered[size_t(i)] = pmg;
    mr_apmgOwn.push_back(pmg);
    mr_aslCodePositions.push_back(slPosition);
  }
}

void CModuleReader::ReadTables(void) {
  CScriptModule &scm = mr_scm;
  Expect(SCB_CODE);
  const INDEX ctCode = Count(1, "code bytes");
  AppendBytes(scm.scm_aubCode, ctCode);
  for (SLONG slPos : mr_aslCodePositions) {
    if (slPos != -1 && (slPos < 0 || slPos > ctCode)) Damaged("code position");
  }
  Expect(SCB_CNST);
  const INDEX ctConstants = Count(1, "constant bytes");
  AppendBytes(scm.scm_aubConstants, ctConstants);
  Expect(SCB_CSTR);
  const INDEX ctStrings = Count(2, "strings");
  scm.scm_astrStrings.Reserve(scm.scm_astrStrings.Count() + ctStrings);
  for (INDEX i = 0; i < ctStrings; i++) scm.scm_astrStrings.Push() = Text();
  Expect(SCB_CIDS);
  const INDEX ctIdents = Count(2, "identifiers");
  scm.scm_aidIdents.Reserve(scm.scm_aidIdents.Count() + ctIdents);
  for (INDEX i = 0; i < ctIdents; i++) scm.scm_aidIdents.Push() = Ident();
  Expect(SCB_DTTY);
  const INDEX ctReferenced = Count(4, "referenced types");
  mr_apdtReferenced.reserve(size_t(ctReferenced));
  for (INDEX i = 0; i < ctReferenced; i++) {
    const SLONG sl = TypeNumber(FALSE);
    CDataType *pdt = TypeAt(sl);
    // The module frees what it references: only types of this file.
    if ((pdt->dt_ulFlags & DTF_SCRIPTDEFINED) == 0) Damaged("referenced type");
    if ((mr_aubSlots[size_t(sl)] & SL_REFERENCED) != 0) Damaged("referenced type listed twice");
    mr_aubSlots[size_t(sl)] |= SL_REFERENCED;
    mr_apdtReferenced.push_back(pdt);
  }
  Expect(SCB_DTLT);
  const INDEX ctListed = Count(4, "data-type list");
  mr_apdtListed.reserve(size_t(ctListed));
  for (INDEX i = 0; i < ctListed; i++) mr_apdtListed.push_back(TypeAt(TypeNumber(TRUE)));
  Expect(SCB_DILT);
  const INDEX ctInstances = Count(4, "data-instance list");
  mr_apmgListed.reserve(size_t(ctInstances));
  for (INDEX i = 0; i < ctInstances; i++) {
    const SLONG sl = InstanceNumber();
    if (sl >= SLONG(mr_apmgNumbered.size())) Damaged("data instance number");
    mr_apmgListed.push_back(sl >= 0 ? mr_apmgNumbered[size_t(sl)] : nullptr);
  }
  Expect(SCB_ENCL);
  const INDEX ctEntities = Count(8, "entity classes");
  for (INDEX i = 0; i < ctEntities; i++) {
    CScriptCompilerRecord &scr = scm.scm_ascrCompilerRecords.Push();
    scr.scr_slValue = Long();
    scr.scr_strSecond = Text();
    scr.scr_strFirst = Text();
  }
  // The check value was verified first.
  Expect(SCB_CRC_);
  Long();
  Expect(SCB_END_);
  if (Left() != 0) Damaged("bytes after the end");
}

void CModuleReader::CheckClass(CDataType_Struct &dts) {
  // The base chain ends.
  INDEX ctDepth = 0;
  for (CDataType *pdt = dts.dts_dtrBase.Resolve(); pdt != nullptr && pdt->dt_slKind == DTT_STRUCT;
       pdt = static_cast<CDataType_Struct *>(pdt)->dts_dtrBase.Resolve()) {
    if (++ctDepth > SLONG(mr_apdtNumbered.size())) Damaged("base classes loop");
  }
  // The members lie where the class's layout puts them.
  std::vector<SLONG> aslOffsets;
  if (scrLayOutClassMembers(dts, aslOffsets) != dts.dt_slSize) Damaged("class size");
  for (INDEX i = 0; i < dts.dts_asmMembers.Count(); i++) {
    if (dts.dts_asmMembers[i].sm_slOffset != aslOffsets[size_t(i)]) Damaged("member offset");
  }
}

// Whether the type's chain of wrapped types (targets, elements, aliases, base
// states) ends: a type that wraps itself would never finish printing.
BOOL ChainEnds(CDataType *pdt, size_t ctTypes) {
  for (size_t i = 0; i <= ctTypes; i++) {
    if (pdt == nullptr) return TRUE;
    switch (pdt->dt_slKind) {
      case DTT_POINTER:
      case DTT_REFERENCE:
      case DTT_ARRAY:
      case DTT_STATICARRAY:
      case DTT_STATICSTACKARRAY:
      case DTT_DYNAMICCONTAINER:
      case DTT_SMARTPOINTER:
      case DTT_HANDLE:
      case DTT_TYPEDEF: pdt = static_cast<CDataType_Indirect *>(pdt)->dti_dtrElement.Resolve(); break;
      case DTT_SCRIPTSTATE: pdt = static_cast<CDataType_ScriptState *>(pdt)->dtst_dtrBase.Resolve(); break;
      case DTT_NONE:
      case DTT_SIMPLE:
      case DTT_VALUEFIELD:
      case DTT_STRUCT:
      case DTT_FUNCTION:
      case DTT_VOID:
      case DTT_SCRIPTLATENT:
      case DTT_UNKNOWN: return TRUE;
    }
  }
  return FALSE;
}

void CModuleReader::CheckTypes(void) {
  for (CDataType *pdt : mr_apdtCreated) {
    if (!ChainEnds(pdt, mr_apdtNumbered.size())) Damaged("a type wraps itself");
  }
  for (CDataType *pdt : mr_apdtCreated) {
    if (pdt->dt_slKind == DTT_ARRAY) {
      const CDataType_Array &dta = *static_cast<CDataType_Array *>(pdt);
      SQUAD sqSize = dta.dti_dtrElement.Resolve()->dt_slSize;
      for (INDEX i = 0; i < dta.dta_ctDimensions && sqSize <= 0x7FFFFFFF; i++) sqSize *= dta.dta_aslDimensions[i];
      if (sqSize != dta.dt_slSize) Damaged("array size");
    } else if (pdt->dt_slKind == DTT_STRUCT) {
      CheckClass(*static_cast<CDataType_Struct *>(pdt));
    } else if (pdt->dt_slKind == DTT_FUNCTION) {
      const SLONG slOwner = static_cast<CDataType_Function *>(pdt)->dtfn_dtrOwner.Resolve() != nullptr
                                ? static_cast<CDataType_Function *>(pdt)->dtfn_dtrOwner.Resolve()->dt_slKind
                                : DTT_STRUCT;
      if (slOwner != DTT_STRUCT && slOwner != DTT_SCRIPTSTATE && slOwner != DTT_SCRIPTLATENT) Damaged("function owner");
    }
  }
}

void CModuleReader::CheckCode(void) {
  // The data instances and external types as the code will index them once
  // committed.
  CModuleCodeTables mct = scrModuleCodeTables(mr_scm);
  mct.mct_ctDataInstances += INDEX(mr_apmgListed.size());
  for (const CDataType *pdt : mr_apdtListed) mct.mct_aslExternalTypeSizes.push_back(pdt != nullptr ? pdt->dt_slSize : -1);
  scrAddCodeEntries(mct, mr_apmgOwn, mr_apdtCreated);
  const CString strFault = scrCheckModuleCode(mct, mr_aslCodePositions);
  if (strFault != "") Damaged(strPrintF("code: %1", strFault));
}

void CModuleReader::Commit(void) {
  CScriptModule &scm = mr_scm;
  // The referenced types keep the positions the code names; the module owns
  // every other type of the file after them.
  for (CDataType *pdt : mr_apdtReferenced) scm.AddUsedDataType(pdt);
  for (size_t i = 0; i < mr_aubSlots.size(); i++) {
    if (mr_aubSlots[i] == SL_CREATED) scm.AddUsedDataType(mr_apdtNumbered[i]);
  }
  mr_apdtCreated.clear();
  scm.scm_apdtExternalTypes.Reserve(scm.scm_apdtExternalTypes.Count() + INDEX(mr_apdtListed.size()));
  scm.scm_apmgDataInstances.Reserve(scm.scm_apmgDataInstances.Count() + INDEX(mr_apmgListed.size()));
  for (CDataType *pdt : mr_apdtListed) scm.scm_apdtExternalTypes.Push() = pdt;
  for (CMetaGlobal *pmg : mr_apmgListed) scm.scm_apmgDataInstances.Push() = pmg;
  for (CMetaGlobal *pmg : mr_apmgOwn) {
    scm.AddFunction(pmg);
    mdRegisterMetaGlobal(pmg);
  }
  mr_apmgCreated.clear();
  // Classes and enumerations are found by name; a class's operations build
  // on its base's, so bases come first.
  std::vector<CDataType *> apdtDone;
  for (size_t iPass = 0; iPass <= mr_apdtNumbered.size(); iPass++) {
    BOOL bAll = TRUE;
    for (INDEX i = 0; i < scm.scm_apdtUsedTypes.Count(); i++) {
      CDataType *pdt = scm.scm_apdtUsedTypes[i];
      if (pdt->dt_slKind != DTT_STRUCT && pdt->dt_slKind != DTT_VALUEFIELD) continue;
      if (std::find(apdtDone.begin(), apdtDone.end(), pdt) != apdtDone.end()) continue;
      if (pdt->dt_slKind == DTT_STRUCT) {
        CDataType_Struct &dts = *static_cast<CDataType_Struct *>(pdt);
        CDataType *pdtBase = dts.dts_dtrBase.Resolve();
        const BOOL bBaseWaits = pdtBase != nullptr && (pdtBase->dt_ulFlags & DTF_SCRIPTDEFINED) &&
                                std::find(apdtDone.begin(), apdtDone.end(), pdtBase) == apdtDone.end();
        if (bBaseWaits) {
          bAll = FALSE;
          continue;
        }
        const ULONG ulMask = dts.dts_ulFunctionFlags;
        dts.SetFunctions(scrMakeScriptClassFunctions(pdtBase));
        dts.dts_ulFunctionFlags = ulMask;
      }
      mdRegisterDataType(pdt);
      apdtDone.push_back(pdt);
    }
    if (bAll) break;
  }
  CMetaGlobal *pmgMain = scm.FindFunction(IDENT::FromText("Main"));
  if (pmgMain != nullptr) scm.scm_slEntryPos = pmgMain->mg_slScriptCodePos;
  scm.scm_bCompiled = TRUE;
}

BOOL CModuleReader::Read(void) {
  VerifyCheckValue();
  Expect(SCB_SCB_);
  Expect(SCB_HASH);
  UBYTE aubHash[16];
  mr_mb.Read(aubHash, 16);
  ReadSourceFileList();
  ReadDebugInfo();
  ReadExternalTypes();
  ReadScriptTypes();
  ReadDataInstances();
  ReadTables();
  // Every number of the file names something now.
  ResolveLinks();
  CheckTypes();
  CheckCode();
  mr_mb.Finish();
  memcpy(mr_scm.scm_aubHash, aubHash, 16);
  Commit();
  return TRUE;
}
}  // namespace

BOOL CScriptModule::ReadBinary(CStream &strm) {
  // The types and records of a read that does not finish are the reader's
  // and go with it; the module itself is discarded by its caller.
  try {
    CModuleReader mr(*this, strm);
    const BOOL bRead = mr.Read();
    ResetNumbering();
    return bRead;
  } catch (const CRefusal &rf) {
    ResetNumbering();
    conLog("%1", rf.rf_strLine);
    return FALSE;
  } catch (...) {
    ResetNumbering();
    throw;
  }
}
