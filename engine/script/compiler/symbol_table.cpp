#include "engine/script/compiler/symbol_table.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/data_type.h"
#include "core/meta/script/script_stack.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/script_lookup.h"
#include "engine/script/script_module.h"

#include <bit>
#include <cstdint>

namespace {
// Names and symbols of a large module fit without reallocating.
constexpr INDEX ST_FIRST_ROOM = 4096;
constexpr INDEX ST_GROWTH = 2048;
constexpr INDEX ST_SCOPE_GROWTH = 128;
// The engine's globals and enumeration values and a large module's names
// come to thousands, each looked up at every use: about one name a bucket
// keeps the chains short. Interned texts are aligned, so the hash's low bit
// hardly varies and an even count would leave half the buckets empty.
constexpr INDEX ST_BUCKETS = 4093;
constexpr INDEX ST_INDEX_FIRST_ROOM = 2;
constexpr INDEX ST_INDEX_GROWTH = 1;

SLONG SizeOf(const CDataType *pdt) { return pdt != nullptr ? pdt->dt_slSize : 0; }

// Takes the next frame cell for a value of the type. Numbers are packed (the
// machine reads them byte-wise); strings, identifiers, pointers and objects
// hold pointers that are constructed in place, so their cells start on a
// machine slot.
SLONG TakeFrameCell(const CDataType *pdt) {
  const SLONG slSize = SizeOf(pdt);
  const SLONG slKind = pdt != nullptr ? pdt->dt_slKind : DTT_NONE;
  const INDEX iBasic = sccGetBasicTypeIndex(pdt);
  const BOOL bPacked = slKind == DTT_VALUEFIELD || slKind == DTT_HANDLE || (iBasic >= 0 && iBasic < BTY_CSTRING) ||
                       slKind == DTT_NONE || slSize == 0;
  if (!bPacked) _vm_slSP = (_vm_slSP + VM_SLOT_SIZE - 1) & ~(VM_SLOT_SIZE - 1);
  const SLONG slCell = _vm_slSP;
  _vm_slSP += slSize;
  return slCell;
}

BOOL IsNumberedEngineKind(const CDataType *pdt) {
  if (pdt == nullptr || (pdt->dt_ulFlags & DTF_SCRIPTDEFINED) != 0) return FALSE;
  const SLONG slKind = pdt->dt_slKind;
  return slKind == DTT_SIMPLE || slKind == DTT_VALUEFIELD || slKind == DTT_STRUCT || slKind == DTT_TYPEDEF;
}
}  // namespace

ULONG sccHashName(IDENT idName) {
  const uint64_t uqAddress = uint64_t(reinterpret_cast<uintptr_t>(idName.GetText()));
  return std::rotr(ULONG(uqAddress) ^ ULONG(uqAddress >> 32), 3);
}

CSymbolTable::CSymbolTable(void) {
  st_asnNames.SetGrowStep(ST_GROWTH);
  st_asbBindings.SetGrowStep(ST_GROWTH);
  st_asymSymbols.SetGrowStep(ST_GROWTH);
  st_asnNames.Reserve(ST_FIRST_ROOM);
  st_asbBindings.Reserve(ST_FIRST_ROOM);
  st_asymSymbols.Reserve(ST_FIRST_ROOM);
  st_assScopes.SetGrowStep(ST_SCOPE_GROWTH);
  st_ihtNames.Init(ST_BUCKETS, ST_INDEX_FIRST_ROOM, ST_INDEX_GROWTH);
}

INDEX CSymbolTable::LookUpName(IDENT idName) {
  return st_ihtNames.Find(sccHashName(idName), [&](INDEX iName) { return st_asnNames[iName].sn_idName == idName; });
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

INDEX CSymbolTable::FindName(IDENT idName) {
  const INDEX iName = LookUpName(idName);
  return iName >= 0 ? st_asnNames[iName].sn_iBinding : -1;
}

INDEX CSymbolTable::FindNameSymbol(IDENT idName) {
  const INDEX iBinding = FindName(idName);
  return iBinding >= 0 ? st_asbBindings[iBinding].sb_iSymbol : -1;
}

BOOL CSymbolTable::IsDeclaredInCurrentScope(IDENT idName) {
  const INDEX iBinding = FindName(idName);
  if (iBinding < 0) return FALSE;
  if (st_assScopes.Count() == 0) return TRUE;
  return iBinding >= st_assScopes[st_assScopes.Count() - 1].ss_ctBindings;
}

INDEX CSymbolTable::RegisterName(IDENT idName) {
  const INDEX iKnown = LookUpName(idName);
  if (iKnown >= 0) return iKnown;
  const INDEX iName = st_asnNames.Count();
  CSymbolName &sn = st_asnNames.Push();
  sn.sn_idName = idName;
  sn.sn_iBinding = -1;
  st_ihtNames.Insert(iName, sccHashName(idName));
  return iName;
}

INDEX CSymbolTable::AppendSymbol(const CSymbol &sym) {
  st_asymSymbols.Push(sym);
  return st_asymSymbols.Count() - 1;
}

INDEX CSymbolTable::Bind(INDEX iName, const CSymbol &sym) { return BindSymbol(iName, AppendSymbol(sym)); }

INDEX CSymbolTable::BindSymbol(INDEX iName, INDEX iSymbol) {
  CSymbolBinding &sb = st_asbBindings.Push();
  sb.sb_iName = iName;
  sb.sb_iPrevious = iName >= 0 ? st_asnNames[iName].sn_iBinding : -1;
  sb.sb_iSymbol = iSymbol;
  if (iName >= 0) st_asnNames[iName].sn_iBinding = st_asbBindings.Count() - 1;
  return iSymbol;
}

INDEX CSymbolTable::DeclareSymbol(const CHAR *strName, INDEX iKind, CDataType *pdtType) {
  const INDEX iName = LookUpName(IDENT::FromText(strName));
  if (CODEGUARD_FAILS(iName >= 0)) return -1;
  return BindNew(iName, iKind, pdtType);
}

INDEX CSymbolTable::DeclareName(IDENT idName, INDEX iKind, CDataType *pdtType) {
  return BindNew(RegisterName(idName), iKind, pdtType);
}

INDEX CSymbolTable::BindNew(INDEX iName, INDEX iKind, CDataType *pdtType) {
  CSymbol sym;
  sym.sym_iKind = iKind;
  sym.sym_pdtType = pdtType;
  switch (iKind) {
    case SYK_LOCAL:
    case SYK_TEMPORARY:
    case SYK_REFERENCE: sym.sym_slValue = TakeFrameCell(pdtType); break;
    case SYK_CODE: sym.sym_slValue = _vm_slIP; break;
    default: break;
  }
  return Bind(iName, sym);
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
  CSymbol sym;
  sym.sym_iKind = SYK_TEMPORARY;
  sym.sym_slValue = TakeFrameCell(pdtType);
  sym.sym_pdtType = pdtType;
  const INDEX iSymbol = Bind(-1, sym);

  CScriptModule *pscm = _vm_pscmCurrent;
  if (pscm != nullptr && IsNumberedEngineKind(pdtType)) {
    pscm->NumberDataType(pdtType);
    CDataType *pdtInner = CDataType::GetInnerType(pdtType);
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

void CSymbolTable::PushScope(void) { st_assScopes.Push(Mark()); }

void CSymbolTable::PopScope(void) {
  if (CODEGUARD_FAILS(st_assScopes.Count() > 0)) return;
  const CSymbolScope ss = st_assScopes[st_assScopes.Count() - 1];
  st_assScopes.RemoveAt(st_assScopes.Count() - 1);
  ReleaseTo(ss);
}

void CSymbolTable::ReleaseTo(const CSymbolScope &ss) {
  for (INDEX iBinding = st_asbBindings.Count() - 1; iBinding >= ss.ss_ctBindings; iBinding--) {
    const CSymbolBinding &sb = st_asbBindings[iBinding];
    if (sb.sb_iName >= 0) st_asnNames[sb.sb_iName].sn_iBinding = sb.sb_iPrevious;
    st_asbBindings.RemoveAt(iBinding);
  }
  while (st_asymSymbols.Count() > ss.ss_ctSymbols) st_asymSymbols.RemoveAt(st_asymSymbols.Count() - 1);
}
