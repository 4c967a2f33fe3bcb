#include "core/errors/exception.h"
#include "core/lexer/lexer.h"
#include "core/log/console.h"
#include "engine/script/compiler/script_compiler.h"

void CScriptCompiler::ReportParseError(const CHAR *strMessage) {
  sc_bNoErrors = FALSE;
  // The exception carries the printed text, so whoever catches it to
  // resynchronise does not print it again.
  CString strText;
  if (sc_plxLexer != nullptr) {
    strText = strPrintF("%1(%2) : error : %3\n", sc_plxLexer->GetFileName(), sc_plxLexer->GetLine(), strMessage);
  } else {
    strText = strPrintF("Parsing - line number unknown, error : %1\n", strMessage);
  }
  conError("%1", strText);
  excThrowF("%1", strText);
}
