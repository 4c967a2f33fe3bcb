#include "engine/macro/macro_parse_errors.h"

#include "core/lexer/lexer.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_parser.h"
#include "engine/macro/macro_tokens.h"

using QuorvelEngine::CSimpleException;

// Never destroyed: the list is emptied at shut-down, and a destructor run
// after the engine heap's would free into it.
CStaticStackArray<CMacroError> &mac_aParseErrors = *new CStaticStackArray<CMacroError>;

CMacroException::CMacroException(const CString &strSkipped, INDEX iErrorIndex)
    : mex_strSkipped(strSkipped), mex_iErrorIndex(iErrorIndex) {}

void macThrowParseError(const CString &strMessage, INDEX iLine) {
  const INDEX iTextStart = macTokenStart();
  INDEX iTextEnd = iTextStart;
  CStatementErrorMarker *pmsm = macNewMarker<CStatementErrorMarker>();
  try {
    macMarkerStartAt(pmsm, macCurrentToken());
    // The rest of the line: a line end stays current; a brace, a comment or
    // the end of text is read past.
    for (;;) {
      CLexToken *plt = macCurrentToken();
      if (plt->lt_slID == TID_NEWLINE) {
        macMarkerEndAt(pmsm, plt);
        break;
      }
      if (plt->lt_slID == TID_MOP_BR_CURLY_OPEN || plt->lt_slID == TID_COMMENT || plt->lt_slID == TID_EOF) {
        macMarkerEndAt(pmsm, plt);
        if (plt->lt_slID == TID_EOF) pmsm->msm_iEndPos--;
        macNextToken();
        break;
      }
      iTextEnd = plt->lt_slEnd + 1;
      macNextToken();
    }
  } catch (const CSimpleException &ex) {
    memDeleteObject(pmsm);
    pmsm = nullptr;
    macLogLexerError(ex);
  }
  const CString strText = iTextEnd > iTextStart ? macSourceText(iTextStart, iTextEnd) : CString();
  if (pmsm != nullptr) macAddSourceMarker(pmsm);

  CMacroError &mer = mac_aParseErrors.Push();
  mer.mer_strErrorDescription = strMessage;
  mer.mer_strSourceCode.Clear();
  mer.mer_iLineNumber = iLine;
  throw CMacroException(strText, mac_aParseErrors.Count() - 1);
}

void macClearParseErrors(void) { mac_aParseErrors.Clear(); }
