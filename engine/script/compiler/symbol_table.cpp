#include "engine/script/compiler/symbol_table.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/script/script_stack.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/script_lookup.h"
#include "engine/script/script_module.h"

namespace {
// Names and symbols of a large module fit without reallocating.
constexpr INDEX ST_FIRST_ROOM = 4096;
constexpr INDEX ST_GROWTH = 2048;
constexpr INDEX ST_SCOPE_GROWTH = 128;
// The engine's globals and enumeration values and a large module's names
// come to thousands, each looked up at every use: the index starts with room
// for four thousand names at half load.
constexpr INDEX ST_INDEX_FIRST_SLOTS = 8192;

SLONG SizeOf(const CDataType *pdt) { return pdt != nullptr ? pdt->dt_slSize : 0; }

// Whether a value of the type is packed in the frame: numbers are (the
// machine reads them byte-wise); strings, identifiers, pointers and objects
// hold pointers that are constructed in place, so their cells start on a
// machine slot. Nearly every temporary has one of a few types, so the basic
// type's index is remembered per type with the registry's generation, which
// changes with every registration and removal.
inline BOOL IsPacked(const CDataType *pdt) {
  if (pdt == nullptr) return TRUE;
  const SLONG slKind = pdt->dt_slKind;
  if (slKind == DTT_VALUEFIELD || slKind == DTT_HANDLE || slKind == DTT_NONE || pdt->dt_slSize == 0) return TRUE;
  struct CKnownBasic {
    const CDataType *kb_pdt = nullptr;
    ULONG kb_ulGeneration = 0;
    INDEX kb_iBasic = -1;
  };
  static CKnownBasic _akb[16];
  CKnownBasic &kb = _akb[(reinterpret_cast<uintptr_t>(pdt) >> 4) & 15];
  const ULONG ulGeneration = mdGetTypeRegistryGeneration();
  if (kb.kb_pdt != pdt || kb.kb_ulGeneration != ulGeneration) {
    kb.kb_pdt = pdt;
    kb.kb_ulGeneration = ulGeneration;
    kb.kb_iBasic = sccGetBasicTypeIndex(pdt);
  }
  return kb.kb_iBasic >= 0 && kb.kb_iBasic < BTY_CSTRING;
}

// Takes the next frame cell for a value of the type.
inline SLONG TakeFrameCell(const CDataType *pdt) {
  if (!IsPacked(pdt)) _vm_slSP = (_vm_slSP + VM_SLOT_SIZE - 1) & ~(VM_SLOT_SIZE - 1);
  const SLONG slCell = _vm_slSP;
  _vm_slSP += SizeOf(pdt);
  return slCell;
}

BOOL IsNumberedEngineKind(const CDataType *pdt) {
  if (pdt == nullptr || (pdt->dt_ulFlags & DTF_SCRIPTDEFINED) != 0) return FALSE;
  const SLONG slKind = pdt->dt_slKind;
  return slKind == DTT_SIMPLE || slKind == DTT_VALUEFIELD || slKind == DTT_STRUCT || slKind == DTT_TYPEDEF;
}
}  // namespace

CSymbolTable::CSymbolTable(void) {
  st_asnNames.SetGrowStep(ST_GROWTH);
  st_asbBindings.SetGrowStep(ST_GROWTH);
  st_asymSymbols.SetGrowStep(ST_GROWTH);
  st_asnNames.Reserve(ST_FIRST_ROOM);
  st_asbBindings.Reserve(ST_FIRST_ROOM);
  st_asymSymbols.Reserve(ST_FIRST_ROOM);
  st_assScopes.SetGrowStep(ST_SCOPE_GROWTH);
  st_anslIndex.New(ST_INDEX_FIRST_SLOTS);
  st_iIndexShift = 32 - std::countr_zero(ULONG(ST_INDEX_FIRST_SLOTS));
}

void CSymbolTable::IndexName(IDENT idName, INDEX iName) {
  const INDEX iMask = st_anslIndex.Count() - 1;
  INDEX iSlot = FirstSlotOf(idName);
  while (st_anslIndex[iSlot].nsl_iName >= 0) iSlot = (iSlot + 1) & iMask;
  st_anslIndex[iSlot].nsl_idName = idName;
  st_anslIndex[iSlot].nsl_iName = iName;
}

void CSymbolTable::GrowIndex(void) {
  CStaticArray<CSymbolNameSlot> anslOld = std::move(st_anslIndex);
  st_anslIndex.New(anslOld.Count() * 2);
  st_iIndexShift--;
  for (INDEX i = 0; i < anslOld.Count(); i++) {
    if (anslOld[i].nsl_iName >= 0) IndexName(anslOld[i].nsl_idName, anslOld[i].nsl_iName);
  }
}

INDEX CSymbolTable::FindName(const CHAR *strName) {
  IDENT idName;
  return IDENT::FindText(strName, idName) ? FindName(idName) : -1;
}

INDEX CSymbolTable::FindNameSymbol(const CHAR *strName) {
  IDENT idName;
  return IDENT::FindText(strName, idName) ? FindNameSymbol(idName) : -1;
}

BOOL CSymbolTable::IsDeclaredInCurrentScope(const CHAR *strName) {
  IDENT idName;
  return IDENT::FindText(strName, idName) && IsDeclaredInCurrentScope(idName);
}

BOOL CSymbolTable::IsDeclaredInCurrentScope(IDENT idName) {
  const INDEX iBinding = FindName(idName);
  if (iBinding < 0) return FALSE;
  if (st_assScopes.Count() == 0) return TRUE;
  return iBinding >= st_assScopes[st_assScopes.Count() - 1].ss_ctBindings;
}

INDEX CSymbolTable::AddName(IDENT idName) {
  const INDEX iName = st_asnNames.Count();
  CSymbolName &sn = st_asnNames.Push();
  sn.sn_idName = idName;
  sn.sn_iBinding = -1;
  if (2 * (iName + 1) > st_anslIndex.Count()) GrowIndex();
  IndexName(idName, iName);
  return iName;
}

INDEX CSymbolTable::DeclareSymbol(const CHAR *strName, INDEX iKind, CDataType *pdtType) {
  const INDEX iName = LookUpName(IDENT::FromText(strName));
  if (CODEGUARD_FAILS(iName >= 0)) return -1;
  return BindNew(iName, iKind, pdtType);
}

INDEX CSymbolTable::BindNew(INDEX iName, INDEX iKind, CDataType *pdtType) {
  SLONG slValue = 0;
  switch (iKind) {
    case SYK_LOCAL:
    case SYK_TEMPORARY:
    case SYK_REFERENCE: slValue = TakeFrameCell(pdtType); break;
    case SYK_CODE: slValue = _vm_slIP; break;
    default: break;
  }
  const INDEX iSymbol = st_asymSymbols.Count();
  CSymbol &sym = sccNextRecord(st_asymSymbols);
  sym.sym_iKind = iKind;
  sym.sym_slValue = slValue;
  sym.sym_pdtType = pdtType;
  return BindSymbol(iName, iSymbol);
}

INDEX CSymbolTable::DeclareMember(const CHAR *strName, CDataType *pdtType, SLONG slOffset) {
  const INDEX iSymbol = DeclareSymbol(strName, SYK_MEMBER, pdtType);
  if (iSymbol >= 0) st_asymSymbols[iSymbol].sym_slValue = slOffset;
  return iSymbol;
}

INDEX CSymbolTable::DeclareIntConstant(const CHAR *strName, SLONG slValue) {
  const INDEX iName = LookUpName(IDENT::FromText(strName));
  if (CODEGUARD_FAILS(iName >= 0)) return -1;
  const INDEX iConstant = AddConstant(CNK_SLONG, &slValue);
  if (iConstant < 0) return -1;
  st_asymSymbols[iConstant].sym_iKind = SYK_NAMEDINT;
  return BindSymbol(iName, iConstant);
}

INDEX CSymbolTable::AddTemporary(CDataType *pdtType) {
  // Written in place: a temporary is the commonest record.
  const INDEX iSymbol = st_asymSymbols.Count();
  CSymbol &sym = sccNextRecord(st_asymSymbols);
  sym.sym_iKind = SYK_TEMPORARY;
  sym.sym_slValue = TakeFrameCell(pdtType);
  sym.sym_pdtType = pdtType;
  CSymbolBinding &sb = sccNextRecord(st_asbBindings);
  sb.sb_iName = -1;
  sb.sb_iPrevious = -1;
  sb.sb_iSymbol = iSymbol;

  CScriptModule *pscm = _vm_pscmCurrent;
  if (pscm != nullptr && pscm->scm_bNumberingAllowed && IsNumberedEngineKind(pdtType)) {
    // A numbered type without an inner type has nothing left to number: the
    // common case of a number is decided here without the call (numbers and
    // value fields have none).
    const SLONG slKind = pdtType->dt_slKind;
    CDataType *pdtInner = slKind == DTT_SIMPLE || slKind == DTT_VALUEFIELD ? nullptr : CDataType::GetInnerType(pdtType);
    if (pdtType->dt_slModuleIndex == -1 || pdtInner != nullptr) pscm->NumberDataType(pdtType);
    if (IsNumberedEngineKind(pdtInner)) pscm->NumberDataType(pdtInner);
  }
  if (sccGetState().cs_bNative && pdtType != nullptr && pdtType->dt_slKind == DTT_VALUEFIELD &&
      (pdtType->dt_ulFlags & DTF_SCRIPTDEFINED) != 0) {
    sccRecordNativeValueField(pdtType);
  }
  return iSymbol;
}

CSymbolScope CSymbolTable::Mark(void) const {
  CSymbolScope ss;
  ss.ss_ctBindings = st_asbBindings.Count();
  ss.ss_ctSymbols = st_asymSymbols.Count();
  return ss;
}

void CSymbolTable::PopScope(void) {
  if (CODEGUARD_FAILS(st_assScopes.Count() > 0)) return;
  // The innermost scope is the last record: taking it off is a count.
  st_assScopes.ssa_ctUsed--;
  ReleaseTo(st_assScopes.ssa_saStorage.sa_pArray[st_assScopes.ssa_ctUsed]);
}

void CSymbolTable::ReleaseTo(const CSymbolScope &ss) {
  // Newest first, so that a name shadowed twice gets its first binding back.
  for (INDEX iBinding = st_asbBindings.Count() - 1; iBinding >= ss.ss_ctBindings; iBinding--) {
    const CSymbolBinding &sb = st_asbBindings[iBinding];
    if (sb.sb_iName >= 0) st_asnNames[sb.sb_iName].sn_iBinding = sb.sb_iPrevious;
  }
  // Both are plain records taken off the top: only the counts go back.
  if (st_asbBindings.ssa_ctUsed > ss.ss_ctBindings) st_asbBindings.ssa_ctUsed = ss.ss_ctBindings;
  if (st_asymSymbols.ssa_ctUsed > ss.ss_ctSymbols) st_asymSymbols.ssa_ctUsed = ss.ss_ctSymbols;
}
