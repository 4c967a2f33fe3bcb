/*
 * Assembles the metadata of script classes by hand: a struct type, its function, state and latent
 * tables, and the global records those tables point to. Types are kept by Keep and records by
 * Record, so both live as long as the builder. A derived builder takes over the base's tables in
 * its constructor, so whatever the base is to pass on has to be added before the derived builder
 * is made. Functions and states find their slot by the short name of the record's type, while the
 * record itself carries the name qualified with the class.
 */
#include "tests/support/script_class_builder.h"

#include <string>

#include "core/memory/memory.h"

namespace {
// Appends to a counted table.
template <class T> void Append(CStaticArray<T> &a, const T &t) {
  // Grows by one element a call and relies on Resize keeping the earlier ones: with two entries,
  // the new one goes to index 2.
  a.Resize(a.Count() + 1);
  a[a.Count() - 1] = t;
}

// The short name by which slots are compared, not the record's qualified one. A null record or an
// unresolved type gives an empty string, so callers can compare without a check.
const char *TypeName(const CMetaGlobal *pmg) {
  const CDataType *pdt = pmg != nullptr ? pmg->mg_dtrType.Resolve() : nullptr;
  return pdt != nullptr ? pdt->GetName().GetText() : "";
}
}  // namespace

CScriptClassBuilder::CScriptClassBuilder(const char *strName, SLONG slSize, SLONG slAdapterOffset, CModule *pmod,
                                         CScriptClassBuilder *pscbBase)
    : scb_pmod(pmod) {
  CDataTypeRef dtrBase = pscbBase != nullptr ? CDataTypeRef(pscbBase->Class()) : CDataTypeRef();
  scb_pdts = Keep(new (nullptr) CDataType_Struct(strName, 1, nullptr, ULONG(DTF_SCRIPTDEFINED), slSize, dtrBase));
  if (pscbBase == nullptr) {
    // Only a root class declares the adapter members. With 8-byte pointers and an adapter offset
    // of 8 they lie at 8 and 16.
    scb_pdts->AddMember(CDataTypeRef("ULONG"), "ena_ulDataType", "16777216", slAdapterOffset, 0);
    scb_pdts->AddMember(CDataTypeRef("SLONG"), "ena_iCurrentState", "16777217", slAdapterOffset + SLONG(sizeof(void *)),
                        0);
    return;
  }
  const CDataType_Struct &dtsBase = *pscbBase->Class();
  // The entries taken over still point to records the base's builder owns, so that builder has to
  // outlive any use of this class.
  scb_pdts->dts_apmgFunctionTable = dtsBase.dts_apmgFunctionTable;
  scb_pdts->dts_apmgStateTable = dtsBase.dts_apmgStateTable;
  scb_pdts->dts_apmgLatentTable = dtsBase.dts_apmgLatentTable;
}

CScriptClassBuilder::~CScriptClassBuilder() {
  // Newest first, since functions, states and latents refer to an owner type made before them.
  for (size_t i = scb_apdtKept.size(); i-- > 0;) memDeleteObject(scb_apdtKept[i]);
}

CMetaGlobal *CScriptClassBuilder::Record(const char *strName, void *pvAddress, SLONG slCodePos, CDataType *pdtType,
                                         ULONG ulFlags) {
  // Each record is allocated on its own, so the raw pointers in the tables stay valid when this
  // vector grows.
  scb_apmgKept.emplace_back(
      new CMetaGlobal(strName, pvAddress, slCodePos, CDataTypeRef(pdtType), scb_pmod, ulFlags, nullptr));
  return scb_apmgKept.back().get();
}

CDataType_Function *CScriptClassBuilder::Signature(const char *strName, CDataType *pdtOwner) {
  return Keep(new (nullptr) CDataType_Function(strName, 1, nullptr, ULONG(DTF_SCRIPTDEFINED), CDataTypeRef(pdtOwner),
                                               CDataTypeRef("void")));
}

// Overriding keeps the slot number: if the inherited table holds A and B, placing B replaces slot
// 1 and returns 1, while placing C appends slot 2. A replaced record stays with the builder that
// made it.
INDEX CScriptClassBuilder::Place(const char *strName, CMetaGlobal *pmg) {
  CStaticArray<CMetaGlobal *> &apmg = scb_pdts->dts_apmgFunctionTable;
  for (INDEX i = 0; i < apmg.Count(); i++) {
    if (std::string(TypeName(apmg[i])) == strName) {
      apmg[i] = pmg;
      return i;
    }
  }
  Append(apmg, pmg);
  return apmg.Count() - 1;
}

INDEX CScriptClassBuilder::Function(const char *strName, SLONG slCodePos) {
  const std::string strFull = std::string(scb_pdts->GetName().GetText()) + "::" + strName;
  CDataType_Function *pdtf = Signature(strName, scb_pdts);
  // Script functions are also listed as members of the class; host functions only get a slot in
  // the table.
  Append(scb_pdts->dts_adtrMemberFunctions, CDataTypeRef(pdtf));
  return Place(strName, Record(strFull.c_str(), nullptr, slCodePos, pdtf, MGF_SCRIPT));
}

INDEX CScriptClassBuilder::HostFunction(const char *strName, void (*pfEntry)(void)) {
  const std::string strFull = std::string(scb_pdts->GetName().GetText()) + "::" + strName;
  CDataType_Function *pdtf = Signature(strName, scb_pdts);
  // A host function is reached through its address, so its code position is -1 and it lacks the
  // script flag.
  return Place(strName, Record(strFull.c_str(), reinterpret_cast<void *>(pfEntry), -1, pdtf, 0));
}

INDEX CScriptClassBuilder::State(const char *strName, std::initializer_list<SLONG> aslLabels) {
  CDataType_ScriptState *pdtst = Keep(new (nullptr) CDataType_ScriptState);
  pdtst->dt_idName = IDENT::FromText(strName);
  pdtst->dt_ulFlags = DTF_SCRIPTDEFINED;
  pdtst->dtst_dtrOwner = CDataTypeRef(scb_pdts);
  pdtst->dtst_alblLabels.New(INDEX(aslLabels.size()));
  INDEX iLabel = 0;
  for (SLONG slPos : aslLabels) {
    CDataType_StateLabel &lbl = pdtst->dtst_alblLabels[iLabel];
    // The first label has the fixed start name, the later ones their index as text: three
    // positions give "#LabelStateStart", "1" and "2".
    lbl.lbl_strName = iLabel == 0 ? CString("#LabelStateStart") : CString(std::to_string(iLabel).c_str());
    lbl.lbl_slCodePos = slPos;
    iLabel++;
  }
  const INDEX ctFunctions = scb_pdts->dts_apmgFunctionTable.Count();
  // The state's table gets as many slots as the class has functions now, and null marks a function
  // the state does not override. Add the class's functions before the state, so that the slots
  // line up.
  if (ctFunctions > 0) {
    pdtst->dtst_apmgFunctionTable.New(ctFunctions);
    for (INDEX i = 0; i < ctFunctions; i++) pdtst->dtst_apmgFunctionTable[i] = nullptr;
  }
  Append(scb_pdts->dts_adtrStates, CDataTypeRef(pdtst));
  const std::string strFull = std::string(scb_pdts->GetName().GetText()) + "::" + strName;
  // A state without labels has no start, which is recorded as -1.
  const SLONG slStart = aslLabels.size() > 0 ? *aslLabels.begin() : -1;
  CMetaGlobal *pmg = Record(strFull.c_str(), nullptr, slStart, pdtst, MGF_SCRIPT);
  // A state of a base's name takes its slot.
  CStaticArray<CMetaGlobal *> &apmg = scb_pdts->dts_apmgStateTable;
  for (INDEX i = 0; i < apmg.Count(); i++) {
    if (std::string(TypeName(apmg[i])) == strName) {
      apmg[i] = pmg;
      return i;
    }
  }
  Append(apmg, pmg);
  return apmg.Count() - 1;
}

CDataType_ScriptState *CScriptClassBuilder::StateType(INDEX iState) const {
  return static_cast<CDataType_ScriptState *>(scb_pdts->dts_apmgStateTable[iState]->mg_dtrType.Resolve());
}

void CScriptClassBuilder::StateFunction(INDEX iState, const char *strName, SLONG slCodePos) {
  CDataType_ScriptState *pdtst = StateType(iState);
  const std::string strFull =
      std::string(scb_pdts->GetName().GetText()) + "::" + pdtst->GetName().GetText() + "::" + strName;
  CDataType_Function *pdtf = Signature(strName, pdtst);
  Append(pdtst->dtst_adtrFunctions, CDataTypeRef(pdtf));
  CMetaGlobal *pmg = Record(strFull.c_str(), nullptr, slCodePos, pdtf, MGF_SCRIPT);
  const CStaticArray<CMetaGlobal *> &apmgClass = scb_pdts->dts_apmgFunctionTable;
  // Bounded by both tables, because either may have grown since the state was made.
  for (INDEX i = 0; i < apmgClass.Count() && i < pdtst->dtst_apmgFunctionTable.Count(); i++) {
    if (std::string(TypeName(apmgClass[i])) == strName) {
      pdtst->dtst_apmgFunctionTable[i] = pmg;
      return;
    }
  }
  // No class function of that name: with two class slots, the first such function lands in slot 2
  // of the state's table alone.
  Append(pdtst->dtst_apmgFunctionTable, pmg);
}

INDEX CScriptClassBuilder::Latent(const char *strName, SLONG slBegin, SLONG slRun, SLONG slAbort) {
  CDataType_ScriptLatent *pdtsl = Keep(new (nullptr) CDataType_ScriptLatent);
  pdtsl->dt_idName = IDENT::FromText(strName);
  pdtsl->dt_ulFlags = DTF_SCRIPTDEFINED;
  pdtsl->dtsl_dtrOwner = CDataTypeRef(scb_pdts);
  const std::string strFull = std::string(scb_pdts->GetName().GetText()) + "::" + strName;
  auto Part = [&](const char *strPart, SLONG slPos) -> CMetaGlobal * {
    // A missing part stays null and gets neither a signature nor a record.
    if (slPos < 0) return nullptr;
    CDataType_Function *pdtf = Signature(strPart, pdtsl);
    return Record((strFull + "::" + strPart).c_str(), nullptr, slPos, pdtf, MGF_SCRIPT);
  };
  pdtsl->dtsl_pmgBegin = Part("Begin", slBegin);
  pdtsl->dtsl_pmgRun = Part("Run", slRun);
  pdtsl->dtsl_pmgAbort = Part("Abort", slAbort);
  Append(scb_pdts->dts_adtrLatents, CDataTypeRef(pdtsl));
  // Appended without looking for an inherited latent of the same name, unlike functions and
  // states. The record has position -1 because the code belongs to the parts.
  Append(scb_pdts->dts_apmgLatentTable, Record(strFull.c_str(), nullptr, -1, pdtsl, MGF_SCRIPT));
  return scb_pdts->dts_apmgLatentTable.Count() - 1;
}
