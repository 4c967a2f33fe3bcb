#pragma once
// The script compiler's objects as the runtime reaches them: the current
// compiler and its symbol table, the command flags, and compiling a module
// or a command.

#include "core/meta/types/data_type.h"
#include "core/strings/string.h"
#include "engine/script/compiler/compile_driver.h"
#include "engine/script/compiler/script_compiler.h"
#include "engine/script/emit.h"

// CDataType::SkipTypedefs without a call for the type that is no alias, as
// nearly every type the compiler asks about.
inline CDataType *sccSkipTypedefs(CDataType *pdt) {
  return pdt == nullptr || pdt->dt_slKind != DTT_TYPEDEF ? pdt : CDataType::SkipTypedefs(pdt);
}

// Entry points into the current compiler's table: a symbol, its value, its
// type with aliases skipped; null, 0 or null without a compiler.
// Inline: code generation asks for a record several times per operand.
inline CScriptSymbol *sccGetSymbol(INDEX iSymbol) {
  CScriptCompiler *psc = sccGetCompiler();
  return psc != nullptr ? psc->sc_stSymbols.GetSymbol(iSymbol) : nullptr;
}
inline SLONG sccGetSymbolValue(INDEX iSymbol) {
  const CScriptSymbol *psym = sccGetSymbol(iSymbol);
  return psym != nullptr ? psym->sym_slValue : 0;
}
inline CDataType *sccGetSymbolType(INDEX iSymbol) {
  const CScriptSymbol *psym = sccGetSymbol(iSymbol);
  return psym != nullptr ? sccSkipTypedefs(psym->sym_pdtType) : nullptr;
}
// Declarations give the new symbol's index; without a compiler a code guard
// and -1.
INDEX sccDeclareSymbol(const CHAR *strName, INDEX iKind, CDataType *pdtType);
INDEX sccDeclareMember(const CHAR *strName, CDataType *pdtType, SLONG slOffset);
INDEX sccDeclareIntConstant(const CHAR *strName, SLONG slValue);
// Registers the name when it is new and declares it, in one lookup.
INDEX sccDeclareName(IDENT idName, INDEX iKind, CDataType *pdtType);
INDEX sccAddConstant(INDEX iConstantKind, const void *pvValue);
INDEX sccAddTemporary(CDataType *pdtType);
// Lookups: -1 when absent or without a compiler.
INDEX sccFindName(const CHAR *strName);
INDEX sccFindNameSymbol(const CHAR *strName);
INDEX sccFindNameSymbol(IDENT idName);
// Whether the name was bound inside the innermost open scope; FALSE without
// a compiler.
BOOL sccIsDeclaredInCurrentScope(IDENT idName);
// The binding record at the index; null without a compiler.
CSymbolBinding *sccGetBinding(INDEX iBinding);
CSymbolBinding *sccGetSymbolExtra(INDEX iBinding);
// Enters the name into the table's name list unless it is there.
void sccRegisterName(const CHAR *strName);
// Scopes of the current compiler's table; without one the code guard, and
// a depth of -1.
void sccPushScope(void);
void sccPopScope(void);
INDEX sccGetScopeDepth(void);

extern BOOL _scc_bCompilingCommand;
extern BOOL _scc_bExecutingCommand;
