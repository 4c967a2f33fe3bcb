#pragma once
// The compiler object of the "Compiler" service: the lexer, the syntax trees
// of the sources parsed since the last clean-up, and the symbol table that
// every compilation shares.

#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"
#include "engine/script/compiler/symbol_table.h"

#include <cstddef>

class CLexer;
class CLexToken;
class CParseNode;
class CStream;

class CScriptCompiler {
public:
  BOOL sc_bNoErrors = TRUE;  // the parse of the current source found no error
  BOOL sc_bInState = FALSE;  // reading a state's code block, where labels are legal
  CLexer *sc_plxLexer = nullptr;
  CStaticStackArray<CParseNode *> sc_apnUnits;  // one root per source, in parse order
  CSymbolTable sc_stSymbols;
  CString sc_strClassName;  // structure whose members are being read
  CString sc_strStateName;  // state whose members are being read

  CScriptCompiler(void);
  ~CScriptCompiler(void);
  CScriptCompiler(const CScriptCompiler &) = delete;
  CScriptCompiler &operator=(const CScriptCompiler &) = delete;

  // Hands a source to the lexer, which reads it whole.
  void OpenSourceStream(CStream &strm);
  // Gives the lexer the language's operators and keywords.
  void SetTokenTables(void);
  // Parses the lexer's source into a new unit; FALSE when it had errors,
  // which were reported.
  BOOL ParseUnit(void);
  // Clears the success flag, prints the error with the source's name and
  // line and throws the same text.
  [[noreturn]] void ReportParseError(const CHAR *strMessage);
  // Deletes every unit's tree and the lexer's tokens.
  void CleanUpParser(void);

  static void *operator new(size_t size);
  static void operator delete(void *pv);
};

// The service's compiler; null while the service is stopped.
CScriptCompiler *sccGetCompiler(void);
void sccStartCompilerService(void);
void sccStopCompilerService(void);

// The parser's copy of a token it keeps: everything but the lexer's link.
void sccCopyToken(CLexToken &tokDestination, const CLexToken &tokSource);
