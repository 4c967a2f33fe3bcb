#include "engine/script/compiler_symbols.h"

#include "core/errors/code_guard.h"
#include "core/meta/data_type.h"

BOOL _scc_bCompilingCommand = FALSE;
BOOL _scc_bExecutingCommand = FALSE;

// Neutral until the script compiler exists.
CScriptSymbol *CSymbolTable::GetSymbol(INDEX) { return nullptr; }

// Neutral until the script compiler exists.
INDEX CSymbolTable::GetSymbolCount(void) const { return 0; }

// Neutral until the script compiler exists.
CScriptCompiler *sccGetCompiler(void) { return nullptr; }

CScriptSymbol *sccGetSymbol(INDEX iSymbol) {
  CScriptCompiler *psc = sccGetCompiler();
  return psc != nullptr ? psc->sc_stSymbols.GetSymbol(iSymbol) : nullptr;
}

SLONG sccGetSymbolValue(INDEX iSymbol) {
  const CScriptSymbol *psym = sccGetSymbol(iSymbol);
  return psym != nullptr ? psym->sym_slValue : 0;
}

CDataType *sccGetSymbolType(INDEX iSymbol) {
  const CScriptSymbol *psym = sccGetSymbol(iSymbol);
  return psym != nullptr ? CDataType::SkipTypedefs(psym->sym_pdtType) : nullptr;
}

// Neutral until the script compiler exists.
INDEX sccDeclareSymbol(const CHAR *, INDEX, CDataType *) {
  CODEGUARD_FAILS(sccGetCompiler() != nullptr);
  return -1;
}

// Neutral until the script compiler exists.
INDEX sccDeclareMember(const CHAR *, CDataType *, SLONG) {
  CODEGUARD_FAILS(sccGetCompiler() != nullptr);
  return -1;
}

// Neutral until the script compiler exists.
INDEX sccDeclareIntConstant(const CHAR *, SLONG) {
  CODEGUARD_FAILS(sccGetCompiler() != nullptr);
  return -1;
}

// Neutral until the script compiler exists.
INDEX sccAddConstant(INDEX, const void *) {
  CODEGUARD_FAILS(sccGetCompiler() != nullptr);
  return -1;
}

// Neutral until the script compiler exists.
INDEX sccAddTemporary(CDataType *) {
  CODEGUARD_FAILS(sccGetCompiler() != nullptr);
  return -1;
}

// Neutral until the script compiler exists.
INDEX sccFindName(const CHAR *) { return -1; }

// Neutral until the script compiler exists.
INDEX sccFindNameSymbol(const CHAR *) { return -1; }

// Neutral until the script compiler exists.
CSymbolBinding *sccGetBinding(INDEX) { return nullptr; }

CSymbolBinding *sccGetSymbolExtra(INDEX iBinding) { return sccGetBinding(iBinding); }

// Neutral until the script compiler exists.
void sccRegisterName(const CHAR *) { CODEGUARD_FAILS(sccGetCompiler() != nullptr); }

// Neutral until the script compiler exists.
void sccPushScope(void) { CODEGUARD_FAILS(sccGetCompiler() != nullptr); }

// Neutral until the script compiler exists.
void sccPopScope(void) { CODEGUARD_FAILS(sccGetCompiler() != nullptr); }

// Neutral until the script compiler exists.
INDEX sccGetScopeDepth(void) { return -1; }

// Neutral until the script compiler exists.
void sccCompileModule(CScriptModule *) {}

// Neutral until the script compiler exists.
BOOL sccCompileCommand(CScriptModule *, const CString &) { return FALSE; }
