#pragma once
// The script compiler's objects as the runtime reaches them: the current
// compiler and its symbol table, the command flags, and compiling a module
// or a command.

#include "core/strings/string.h"
#include "engine/script/emit.h"

class CScriptModule;
class CDataType;

// A binding of the compiler's table: a name bound to a symbol, shadowing the
// name's earlier binding.
struct CSymbolBinding {
  INDEX sb_iName = -1;      // -1 for an anonymous temporary
  INDEX sb_iPrevious = -1;  // the binding shadowed
  INDEX sb_iSymbol = -1;
};

class CSymbolTable {
public:
  // The symbol at the index, or null outside the table.
  CScriptSymbol *GetSymbol(INDEX iSymbol);
  INDEX GetSymbolCount(void) const;
};

class CScriptCompiler {
public:
  CSymbolTable sc_stSymbols;
};

// The compiler of the "Compiler" service; null while none runs.
CScriptCompiler *sccGetCompiler(void);

// Entry points into the current compiler's table: a symbol, its value, its
// type with aliases skipped; null, 0 or null without a compiler.
CScriptSymbol *sccGetSymbol(INDEX iSymbol);
SLONG sccGetSymbolValue(INDEX iSymbol);
CDataType *sccGetSymbolType(INDEX iSymbol);
// Declarations give the new symbol's index; without a compiler a code guard
// and -1.
INDEX sccDeclareSymbol(const CHAR *strName, INDEX iKind, CDataType *pdtType);
INDEX sccDeclareMember(const CHAR *strName, CDataType *pdtType, SLONG slOffset);
INDEX sccDeclareIntConstant(const CHAR *strName, SLONG slValue);
INDEX sccAddConstant(INDEX iConstantKind, const void *pvValue);
INDEX sccAddTemporary(CDataType *pdtType);
// Lookups: -1 when absent or without a compiler.
INDEX sccFindName(const CHAR *strName);
INDEX sccFindNameSymbol(const CHAR *strName);
// The binding record at the index; null without a compiler.
CSymbolBinding *sccGetBinding(INDEX iBinding);
CSymbolBinding *sccGetSymbolExtra(INDEX iBinding);
// Enters the name into the table's name list unless it is there.
void sccRegisterName(const CHAR *strName);
// Scopes of bindings: closing one removes the bindings made since it opened,
// newest first; the depth is the number of open scopes minus one.
void sccPushScope(void);
void sccPopScope(void);
INDEX sccGetScopeDepth(void);

// Compiles the module's sources into it, setting its compiled flag.
void sccCompileModule(CScriptModule *pscm);
// Compiles a console command into the module; FALSE on failure.
BOOL sccCompileCommand(CScriptModule *pscm, const CString &strCommand);
extern BOOL _scc_bCompilingCommand;
extern BOOL _scc_bExecutingCommand;
