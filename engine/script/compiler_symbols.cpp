/*
 * Forwards symbol declarations, lookups and scope changes to the symbol table of whichever
 * compiler is current at the time of the call. Without a compiler, the calls that change the table
 * trip a code guard and return -1 or nothing, while the lookups quietly answer -1, FALSE or null.
 * The two command flags are defined here as well, but none of these functions reads or sets them.
 */
#include "engine/script/compiler_symbols.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/data_type.h"

BOOL _scc_bCompilingCommand = FALSE;
BOOL _scc_bExecutingCommand = FALSE;

namespace {
// The table is a member of the compiler, so the pointer is good only as long as that compiler;
// each function fetches it anew instead of keeping it.
CSymbolTable *CurrentTable(void) {
  CScriptCompiler *psc = sccGetCompiler();
  return psc != nullptr ? &psc->sc_stSymbols : nullptr;
}
}  // namespace

INDEX sccDeclareSymbol(const CHAR *strName, INDEX iKind, CDataType *pdtType) {
  CSymbolTable *pst = CurrentTable();
  // CODEGUARD_FAILS is true when its condition does not hold, so this returns before the null
  // table is used.
  if (CODEGUARD_FAILS(pst != nullptr)) return -1;
  return pst->DeclareSymbol(strName, iKind, pdtType);
}

INDEX sccDeclareMember(const CHAR *strName, CDataType *pdtType, SLONG slOffset) {
  CSymbolTable *pst = CurrentTable();
  if (CODEGUARD_FAILS(pst != nullptr)) return -1;
  return pst->DeclareMember(strName, pdtType, slOffset);
}

INDEX sccDeclareIntConstant(const CHAR *strName, SLONG slValue) {
  CSymbolTable *pst = CurrentTable();
  if (CODEGUARD_FAILS(pst != nullptr)) return -1;
  return pst->DeclareIntConstant(strName, slValue);
}

INDEX sccDeclareName(IDENT idName, INDEX iKind, CDataType *pdtType) {
  CSymbolTable *pst = CurrentTable();
  if (CODEGUARD_FAILS(pst != nullptr)) return -1;
  return pst->DeclareName(idName, iKind, pdtType);
}

INDEX sccAddConstant(INDEX iConstantKind, const void *pvValue) {
  CSymbolTable *pst = CurrentTable();
  if (CODEGUARD_FAILS(pst != nullptr)) return -1;
  return pst->AddConstant(iConstantKind, pvValue);
}

INDEX sccAddTemporary(CDataType *pdtType) {
  CSymbolTable *pst = CurrentTable();
  if (CODEGUARD_FAILS(pst != nullptr)) return -1;
  return pst->AddTemporary(pdtType);
}

// No guard here: -1 stands both for an unknown name and for no compiler, and a caller cannot tell
// the two apart.
INDEX sccFindName(const CHAR *strName) {
  CSymbolTable *pst = CurrentTable();
  return pst != nullptr ? pst->FindName(strName) : -1;
}

INDEX sccFindNameSymbol(const CHAR *strName) {
  CSymbolTable *pst = CurrentTable();
  return pst != nullptr ? pst->FindNameSymbol(strName) : -1;
}

INDEX sccFindNameSymbol(IDENT idName) {
  CSymbolTable *pst = CurrentTable();
  return pst != nullptr ? pst->FindNameSymbol(idName) : -1;
}

BOOL sccIsDeclaredInCurrentScope(IDENT idName) {
  CSymbolTable *pst = CurrentTable();
  return pst != nullptr && pst->IsDeclaredInCurrentScope(idName);
}

CSymbolBinding *sccGetBinding(INDEX iBinding) {
  CSymbolTable *pst = CurrentTable();
  return pst != nullptr ? pst->GetBinding(iBinding) : nullptr;
}

// The same record as sccGetBinding, under a second name.
CSymbolBinding *sccGetSymbolExtra(INDEX iBinding) { return sccGetBinding(iBinding); }

void sccRegisterName(const CHAR *strName) {
  CSymbolTable *pst = CurrentTable();
  if (CODEGUARD_FAILS(pst != nullptr)) return;
  // The table takes identifiers, so the text is interned first.
  pst->RegisterName(IDENT::FromText(strName));
}

void sccPushScope(void) {
  CSymbolTable *pst = CurrentTable();
  if (CODEGUARD_FAILS(pst != nullptr)) return;
  pst->PushScope();
}

void sccPopScope(void) {
  CSymbolTable *pst = CurrentTable();
  if (CODEGUARD_FAILS(pst != nullptr)) return;
  pst->PopScope();
}

INDEX sccGetScopeDepth(void) {
  CSymbolTable *pst = CurrentTable();
  return pst != nullptr ? pst->GetScopeDepth() : -1;
}
