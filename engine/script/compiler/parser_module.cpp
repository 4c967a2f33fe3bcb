#include "core/errors/exception.h"
#include "core/lexer/lexer.h"
#include "core/memory/memory.h"
#include "engine/script/compiler/parse_node.h"
#include "engine/script/compiler/script_compiler.h"

using QuorvelEngine::CException;

// Neutral until the script parser exists.
BOOL CScriptCompiler::ParseUnit(void) {
  sc_bNoErrors = TRUE;
  CParseNode *ppnUnit = new CParseNode(PNK_NONE, nullptr);
  sc_apnUnits.Push(ppnUnit);
  const CLexToken *ptok = sc_plxLexer->GetNextToken();
  if (ptok->lt_slID == TID_EOF) return TRUE;
  try {
    const CString strToken = sc_plxLexer->GetSubstring(ptok->lt_slStart, ptok->lt_slEnd + 1);
    ReportParseError(strPrintF("'%1': script source cannot be parsed yet.", strToken).Text());
  } catch (CException &) {
    // Reported; the unit stays empty and the source counts as failed.
  }
  return sc_bNoErrors;
}
