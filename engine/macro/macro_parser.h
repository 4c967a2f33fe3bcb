#pragma once
// The state of a macro text parse and the token stream over it. One parse
// runs at a time: whoever starts it installs the lexer and the program whose
// source receives the markers and variable hints, and removes both after.

#include "core/ident/ident.h"
#include "core/strings/string.h"
#include "engine/macro/macro_parse_errors.h"

class CDataType;
class CLexer;
class CLexToken;
class CMacroProgram;
class CMacroSourceMarker;
class CVariant;

// The lexer all tokens are read from; null removes it.
void macSetCurrentLexer(CLexer *plx);
CLexer *macGetCurrentLexer(void);
// The program whose source takes markers and hints; null removes it.
void macSetCurrentSourceProgram(CMacroProgram *pmp);
CMacroProgram *macGetCurrentSourceProgram(void);

// Token stream.
CLexToken *macNextToken(void);
CLexToken *macCurrentToken(void);
void macUngetTokens(INDEX ctTokens);
// Reads the next token and answers whether it has the id; never tests the
// current one. A lexer failure is logged and answers FALSE.
BOOL macExpectToken(SLONG slID);
void macSkipLineEnd(void);
// The current token's line; 0 when there is none (logged).
INDEX macCurrentLine(void);
// The offsets before and after the token last read.
INDEX macTokenStart(void);
INDEX macTokenEnd(void);
// The last token read with the blanks in front of it.
CString macCurrentTokenText(void);
CString macSourceText(INDEX iStart, INDEX iEnd);
// Whether a "(" comes before the next symbol or line end; reads nothing in
// the end.
BOOL macIsFunctionCallAhead(void);
// Whether the token is a line end or a comment.
BOOL macIsLineEnd(const CLexToken *plt);

// Markers placed on tokens and added to the current program's source.
void macMarkerStartAt(CMacroSourceMarker *pmsm, const CLexToken *plt);
void macMarkerEndAt(CMacroSourceMarker *pmsm, const CLexToken *plt);
void macMarkerAt(CMacroSourceMarker *pmsm, const CLexToken *plt);
// The source owns the marker; without a current program it is deleted.
void macAddSourceMarker(CMacroSourceMarker *pmsm);
// A variable marker for the name: known when the edit interface knows and
// accepts it, otherwise unknown.
CMacroSourceMarker *macNewVariableMarker(IDENT idName);

// Variable hints of the current program's source.
void macClearVariableHints(void);
void macNoteVariable(IDENT idName);
void macSetVariableHint(IDENT idName, IDENT idType);
BOOL macHasVariableHint(IDENT idName);

// The attached edit interface's answers; 0 or null without one.
BOOL macEditIsVariableKnown(IDENT idName);
BOOL macEditIsVariableValid(IDENT idName);
CDataType *macEditGetVariableType(IDENT idName);
void macEditSetVariableType(IDENT idName, CDataType *pdtType);
void macEditSetVariableValue(IDENT idName, const CVariant &vntValue);

// Logs a lexer's failure as an error line; a message that ends its own line
// gets no second line end.
void macLogLexerError(const QuorvelEngine::CException &ex);

// Runs a statement's or expression's parse: a failure of the text below it
// (a lexer's CSimpleException) becomes the node's parse error.
template <class Parse> void macParseGuarded(const Parse &parse) {
  try {
    parse();
  } catch (const QuorvelEngine::CSimpleException &ex) {
    macThrowParseError(ex.GetMessage(), 0);
  }
}

// Blocks nested deeper stop with a parse error.
constexpr INDEX MAC_MAX_BLOCK_NESTING = 256;
// Expression trees deeper than this stop with a parse error, and a program
// read from a file that holds one is refused: printing, numbering and
// deleting a tree descend it level by level.
constexpr INDEX MAC_MAX_EXPRESSION_DEPTH = 1024;
