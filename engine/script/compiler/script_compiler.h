#pragma once
// The compiler object of the "Compiler" service: the lexer, the syntax trees
// of the sources parsed since the last clean-up, and the symbol table that
// every compilation shares.

#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/symbol_table.h"
#include "engine/script/compiler/token_copies.h"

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
  CString sc_strClassName;      // structure whose members are being read
  CString sc_strStateName;      // state whose members are being read
  INDEX sc_iTemplateDepth = 0;  // inside "Handle<...>" or "Ptr<...>"
  INDEX sc_iNestingDepth = 0;   // open statements, expressions and types
  CTokenCopies sc_tcCopies;     // tokens the parser made, valid as long as the trees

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
  // The same, going on with what was parsed so far.
  void ReportRecoverableError(const CHAR *strMessage);

  // Declarations: entered on their first token, they return on their last
  // (types, versions, hints and dimensions on the token after them).
  CParseNode *ParseTopLevelItem(void);
  CParseNode *ParseVariable(void);
  CParseNode *ParseType(void);
  CParseNode *ParseFunction(void);
  CParseNode *ParseArgumentList(void);
  CParseNode *ParseEnum(void);
  CParseNode *ParseEntityClass(void);
  CParseNode *ParseStruct(void);
  CParseNode *ParseVersion(void);
  CParseNode *ParseBase(void);
  CParseNode *ParseMemberVariable(void);
  CParseNode *ParseMetaID(void);
  CParseNode *ParseState(void);
  CParseNode *ParseLatent(void);
  CParseNode *ParseComponents(void);
  CParseNode *ParseGroup(void);
  CParseNode *ParseMetaFlags(void);
  CParseNode *ParseAlias(void);
  CParseNode *ParseContext(void);
  void ParseEditorHints(CParseNode *ppnTarget);
  void ParseArrayDimensions(CParseNode *ppnDeclarator);

  // Statements: entered on their first token, they return on the token after
  // them; null at a "}". A block returns on its "}".
  CParseNode *ParseStatement(void);
  CParseNode *ParseBlock(void);
  CParseNode *ParseIf(void);
  CParseNode *ParseFor(void);
  CParseNode *ParseWhile(void);
  CParseNode *ParseDo(void);
  CParseNode *ParseSwitch(void);
  CParseNode *ParseBreak(void);
  CParseNode *ParseContinue(void);
  CParseNode *ParseReturn(void);
  CParseNode *ParseMemDelete(void);
  CParseNode *ParseCopy(void);
  CParseNode *ParseGotoState(void);
  CParseNode *ParseSleep(void);
  CParseNode *ParseYield(void);
  CParseNode *ParsePrint(void);
  CParseNode *ParseProfile(void);
  CParseNode *ParseVmTrace(void);
  CParseNode *ParseVmBreak(void);

  // Expressions: entered on their first token, they return on the token
  // after them.
  CParseNode *ParseExpression(SLONG slMinPrecedence);
  CParseNode *ParseOperand(void);
  CParseNode *ParseCallArguments(void);
  CParseNode *ParseCast(void);
  CParseNode *ParseIdentConstant(void);
  // Deletes every unit's tree and the lexer's tokens.
  void CleanUpParser(void);

  static void *operator new(size_t size);
  static void operator delete(void *pv);
};

// The service's compiler; null while the service is stopped.
inline CScriptCompiler *sccGetCompiler(void) { return sccGetState().cs_pscCompiler; }
void sccStartCompilerService(void);
void sccStopCompilerService(void);
