/*
 * Keeps the lexer and the program of the running macro parse, and gives the parsing code a token
 * stream over the one and a way into the other's source. macNextToken moves the stream on and
 * records the offsets from which macTokenStart, macTokenEnd and macCurrentTokenText answer.
 * Markers and variable hints go to the program's source, while questions about variables go to the
 * edit interface attached to that source. A lexer has to be installed before tokens are read,
 * otherwise a CSimpleException is thrown; without a program, markers and hints go nowhere.
 */
#include "engine/macro/macro_parser.h"

#include "core/errors/code_guard.h"
#include "core/lexer/lexer.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/type_registry.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_program.h"
#include "engine/macro/macro_tokens.h"

using QuorvelEngine::CException;
using QuorvelEngine::CSimpleException;

namespace {
CLexer *_plxCurrent = nullptr;
CMacroProgram *_pmpSource = nullptr;
INDEX _iTokenStart = 0;
INDEX _iTokenEnd = 0;

CLexer &CurrentLexer(void) {
  if (CODEGUARD_FAILS(_plxCurrent != nullptr)) throw CSimpleException("No macro text is open.");
  return *_plxCurrent;
}

// The offset just after a token; the end of text has no character of its
// own.
INDEX OffsetAfter(const CLexToken *plt) { return plt->lt_slID == TID_EOF ? plt->lt_slEnd : plt->lt_slEnd + 1; }

CMacroSource *CurrentSource(void) { return _pmpSource != nullptr ? &_pmpSource->mp_msProgramSource : nullptr; }

CMacroProgramEditInterface *EditInterface(void) {
  CMacroSource *pmsrc = CurrentSource();
  return pmsrc != nullptr ? pmsrc->GetEditInterface() : nullptr;
}
}  // namespace

void macLogLexerError(const CException &ex) {
  CString strMessage = ex.GetMessage();
  strRemoveSuffix(strMessage, "\n");
  conError("%1\n", strMessage);
}

void macSetCurrentLexer(CLexer *plx) { _plxCurrent = plx; }
CLexer *macGetCurrentLexer(void) { return _plxCurrent; }
void macSetCurrentSourceProgram(CMacroProgram *pmp) { _pmpSource = pmp; }
CMacroProgram *macGetCurrentSourceProgram(void) { return _pmpSource; }

// The offsets come from the tokens themselves, so that tokens read again
// after a step back have their own offsets, not the lexer's furthest one.
CLexToken *macNextToken(void) {
  CLexer &lx = CurrentLexer();
  CLexToken *pltBefore = nullptr;
  try {
    // Before the first read there may be no current token and the lexer throws; the start then
    // comes from the lexer's own offset.
    pltBefore = lx.GetCurrentToken();
  } catch (const CException &) {
    pltBefore = nullptr;
  }
  // lt_slEnd is the offset of a token's last character. After "Wait" at offsets 0 to 3 the next
  // token starts at 4, so the blank before it counts as part of its text.
  const INDEX iStart = pltBefore != nullptr ? OffsetAfter(pltBefore) : lx.GetCurrentOffset();
  CLexToken *plt = nullptr;
  try {
    plt = lx.GetNextToken();
  } catch (const CSimpleException &) {
    // Start and end now meet behind the last token that was read, so no text is claimed for the
    // one that failed.
    _iTokenStart = _iTokenEnd;
    throw;
  }
  _iTokenStart = iStart;
  _iTokenEnd = OffsetAfter(plt);
  return plt;
}

CLexToken *macCurrentToken(void) { return CurrentLexer().GetCurrentToken(); }

void macUngetTokens(INDEX ctTokens) { CurrentLexer().UngetTokens(ctTokens); }

BOOL macExpectToken(SLONG slID) {
  try {
    // The token is consumed even when the id differs. It is then the current one, so
    // macCurrentLine in the caller's error gives the line of the unexpected token.
    return macNextToken()->lt_slID == slID;
  } catch (const CException &ex) {
    macLogLexerError(ex);
    return FALSE;
  }
}

void macSkipLineEnd(void) {
  if (macCurrentToken()->lt_slID == TID_NEWLINE) macNextToken();
}

INDEX macCurrentLine(void) {
  try {
    return macCurrentToken()->lt_slLine;
  } catch (const CException &ex) {
    macLogLexerError(ex);
    return 0;
  }
}

INDEX macTokenStart(void) { return _iTokenStart; }
INDEX macTokenEnd(void) { return _iTokenEnd; }

CString macCurrentTokenText(void) { return macSourceText(_iTokenStart, _iTokenEnd); }

CString macSourceText(INDEX iStart, INDEX iEnd) {
  if (_plxCurrent == nullptr) return CString();
  return _plxCurrent->GetSubstring(iStart, iEnd);
}

BOOL macIsFunctionCallAhead(void) {
  CLexer &lx = CurrentLexer();
  INDEX ctRead = 0;
  SLONG slStop = TID_EOF;
  try {
    for (;;) {
      // Reads from the lexer directly, not through macNextToken, so the recorded offsets stay
      // those of the last token really read. With "name (" ahead, two tokens are read, the bracket
      // stops the search, both are given back and the answer is TRUE.
      CLexToken *plt = lx.GetNextToken();
      ctRead++;
      if (plt->lt_plteOperator != nullptr || plt->lt_slID == TID_NEWLINE || plt->lt_slID == TID_EOF) {
        slStop = plt->lt_slID;
        break;
      }
    }
  } catch (const CSimpleException &) {
    slStop = TID_EOF;
  }
  if (ctRead > 0) lx.UngetTokens(ctRead);
  return slStop == TID_MOP_BR_ROUND_OPEN;
}

BOOL macIsLineEnd(const CLexToken *plt) { return plt->lt_slID == TID_NEWLINE || plt->lt_slID == TID_COMMENT; }

void macMarkerStartAt(CMacroSourceMarker *pmsm, const CLexToken *plt) {
  SLONG slLine = 0, slColumn = 0;
  CurrentLexer().GetLineAndColumn(plt->lt_slStart, slLine, slColumn);
  pmsm->msm_iStartLine = slLine;
  pmsm->msm_iStartPos = slColumn;
}

void macMarkerEndAt(CMacroSourceMarker *pmsm, const CLexToken *plt) {
  SLONG slLine = 0, slColumn = 0;
  CurrentLexer().GetLineAndColumn(plt->lt_slEnd, slLine, slColumn);
  pmsm->msm_iEndLine = slLine;
  pmsm->msm_iEndPos = slColumn;
}

void macMarkerAt(CMacroSourceMarker *pmsm, const CLexToken *plt) {
  macMarkerStartAt(pmsm, plt);
  macMarkerEndAt(pmsm, plt);
}

// Place and fill the marker before this call: without a program it is deleted here and the pointer
// is dead.
void macAddSourceMarker(CMacroSourceMarker *pmsm) {
  CMacroSource *pmsrc = CurrentSource();
  if (CODEGUARD_FAILS(pmsrc != nullptr)) {
    memDeleteObject(pmsm);
    return;
  }
  pmsrc->AddMarker(pmsm);
}

CMacroSourceMarker *macNewVariableMarker(IDENT idName) {
  CVarSourceMarker *pvsm = nullptr;
  // Without an edit interface both questions answer FALSE, so every name then gets the error
  // marker.
  if (macEditIsVariableKnown(idName) && macEditIsVariableValid(idName)) {
    pvsm = macNewMarker<CVarSourceMarker>();
  } else {
    pvsm = macNewMarker<CErrorVarSourceMarker>();
  }
  pvsm->vsm_idVar = idName;
  return pvsm;
}

void macClearVariableHints(void) {
  CMacroSource *pmsrc = CurrentSource();
  if (CODEGUARD_FAILS(pmsrc != nullptr)) return;
  pmsrc->ClearHintedVars();
}

void macNoteVariable(IDENT idName) {
  CMacroSource *pmsrc = CurrentSource();
  if (CODEGUARD_FAILS(pmsrc != nullptr)) return;
  pmsrc->AddHintedVar(idName.GetText());
}

void macSetVariableHint(IDENT idName, IDENT idType) {
  CMacroSource *pmsrc = CurrentSource();
  if (CODEGUARD_FAILS(pmsrc != nullptr)) return;
  pmsrc->SetHintedVarType(idName.GetText(), idType);
}

BOOL macHasVariableHint(IDENT idName) {
  CMacroSource *pmsrc = CurrentSource();
  return pmsrc != nullptr && pmsrc->HasHintedVarType(idName.GetText());
}

BOOL macEditIsVariableKnown(IDENT idName) {
  CMacroProgramEditInterface *pmpei = EditInterface();
  return pmpei != nullptr && pmpei->IsVariableKnown(idName);
}

BOOL macEditIsVariableValid(IDENT idName) {
  CMacroProgramEditInterface *pmpei = EditInterface();
  return pmpei != nullptr && pmpei->IsVariableValid(idName);
}

CDataType *macEditGetVariableType(IDENT idName) {
  CMacroProgramEditInterface *pmpei = EditInterface();
  if (pmpei == nullptr) return nullptr;
  // The interface's own type wins over a hint from the text. Without an interface the hints are
  // not asked at all, even if the source has one for the name.
  CDataType *pdt = pmpei->GetVariableType(idName);
  if (pdt != nullptr) return pdt;
  CMacroSource *pmsrc = CurrentSource();
  return pmsrc != nullptr ? pmsrc->GetHintedVarType(idName.GetText()) : nullptr;
}

void macEditSetVariableType(IDENT idName, CDataType *pdtType) {
  CMacroProgramEditInterface *pmpei = EditInterface();
  if (pmpei != nullptr) pmpei->SetVariableType(idName, pdtType);
}

void macEditSetVariableValue(IDENT idName, const CVariant &vntValue) {
  CMacroProgramEditInterface *pmpei = EditInterface();
  if (pmpei != nullptr) pmpei->SetVariableValue(idName, vntValue);
}
