// Searching a text control for the shared search text, the find commands
// and replace-all.

#include <string>
#include <vector>

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/text/search.h"
#include "gui/dialogs/common/message_box.h"
#include "gui/controls/text/text_control.h"
#include "gui/controls/text/text_editing.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/journal.h"
#include "gui/dialogs/common/input_dialogs.h"

namespace {
constexpr ULONG INFORMATION_OK = 0x21;

const CString &Line(const CText *ptxt, INDEX iLine) { return ptxt->txt_chlHardLines[iLine]->hl_strLine; }

// The match's index in a copy of the line's bytes from iFrom (up to iTo for
// a reverse search), -1 when none.
INDEX SearchForward(const CText *ptxt, INDEX iLine, INDEX iFrom, const CString &strFind) {
  const std::string strCopy = Line(ptxt, iLine).Text();
  if (iFrom > INDEX(strCopy.size())) return -1;
  const INDEX i = strFindSubstring(strCopy.c_str() + iFrom, strFind.Text());
  return i < 0 ? -1 : iFrom + i;
}

INDEX SearchBackward(const CText *ptxt, INDEX iLine, INDEX ctBytes, const CString &strFind) {
  std::string strCopy = Line(ptxt, iLine).Text();
  if (ctBytes >= 0 && ctBytes < INDEX(strCopy.size())) strCopy.resize(size_t(ctBytes));
  return strFindSubstringReverse(strCopy.c_str(), strFind.Text());
}

CTextControl *TextControlOf(CBaseControl *pbc) {
  CTextControl *ptc = guiAsTextControl(pbc);
  CODEGUARD_FAILS(ptc != nullptr);
  return ptc;
}
}  // namespace

BOOL CTextControl::Find(BOOL bForward, BOOL bReport) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || tc_ptmCursor == nullptr || ptxt->txt_chlHardLines.Count() == 0) return FALSE;
  ClampMarkers();
  const CString strFind = guiGetTextControlPreferences().tcp_strFind;
  const INDEX ctLines = ptxt->txt_chlHardLines.Count();
  INDEX iFoundLine = -1, iFoundChar = -1;
  // An empty search text matches nothing.
  if (strFind.Length() > 0) {
    if (!bForward && !IsSelectionEmpty()) {
      txtOrderMarkers(*tc_ptmCursor, *tc_ptmAnchor);
    }
    tc_tmSearchStart = *tc_ptmCursor;
    const INDEX iStart = tc_ptmCursor->tm_iHardLine;
    const INDEX iChar = tc_ptmCursor->tm_iCharacter;
    auto Try = [&](INDEX iLine, INDEX iIndex) {
      if (iIndex < 0) return FALSE;
      iFoundLine = iLine;
      iFoundChar = iIndex;
      return TRUE;
    };
    if (bForward) {
      BOOL bFound = Try(iStart, SearchForward(ptxt, iStart, iChar, strFind));
      for (INDEX i = iStart + 1; !bFound && i < ctLines; i++) bFound = Try(i, SearchForward(ptxt, i, 0, strFind));
      for (INDEX i = 0; !bFound && i < iStart; i++) bFound = Try(i, SearchForward(ptxt, i, 0, strFind));
      if (!bFound) Try(iStart, SearchForward(ptxt, iStart, 0, strFind));
    } else {
      BOOL bFound = Try(iStart, SearchBackward(ptxt, iStart, iChar, strFind));
      for (INDEX i = iStart - 1; !bFound && i >= 0; i--) bFound = Try(i, SearchBackward(ptxt, i, -1, strFind));
      for (INDEX i = ctLines - 1; !bFound && i > iStart; i--) bFound = Try(i, SearchBackward(ptxt, i, -1, strFind));
      if (!bFound) Try(iStart, SearchBackward(ptxt, iStart, -1, strFind));
    }
  }
  if (iFoundLine < 0) {
    if (bReport) {
      guiMessageBoxF("Find", "The specified text was not found", INFORMATION_OK, 0);
      guiSetFocusedControl(this);
    }
    return FALSE;
  }
  tc_ptmAnchor->tm_iHardLine = iFoundLine;
  tc_ptmAnchor->tm_iCharacter = iFoundChar;
  *tc_ptmCursor = *tc_ptmAnchor;
  tc_ptmCursor->tm_iCharacter += strFind.Length();
  // A match that takes the line feed ends at the start of the next line.
  if (tc_ptmCursor->tm_iCharacter > txtLastCharacter(ptxt, iFoundLine) && iFoundLine + 1 < ctLines) {
    tc_ptmCursor->tm_iCharacter -= Line(ptxt, iFoundLine).Length();
    tc_ptmCursor->tm_iHardLine++;
  }
  OnCursorMoved();
  return TRUE;
}

BOOL CTextControl::FindText(const CString &strText, BOOL bForward, BOOL bReport) {
  guiGetTextControlPreferences().tcp_strFind = strText;
  return Find(bForward, bReport);
}

void CTextControl::FindCommand(void) {
  CString strFind = GetSearchText();
  if (strFind.Length() == 0) strFind = guiGetTextControlPreferences().tcp_strFind;
  if (!guiInputText("Find", "Find what:", strFind, FALSE, 1)) return;
  FindText(strFind, TRUE, TRUE);
}

void CTextControl::FindSelected(BOOL bForward) {
  if (tc_ptmCursor == nullptr) return;
  if (IsSelectionEmpty()) SelectWordMarkers();
  guiGetTextControlPreferences().tcp_strFind = GetSelectedText();
  if (!bForward) {
    txtOrderMarkers(*tc_ptmCursor, *tc_ptmAnchor);
  }
  Find(bForward, TRUE);
}

BOOL CTextControl::ReplaceAll(const CString &strFind, const CString &strReplacement) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || tc_ptmCursor == nullptr) return FALSE;
  for (CTextMarker *ptm : {tc_ptmAnchor, tc_ptmCursor}) {
    ptm->tm_iHardLine = 0;
    ptm->tm_iCharacter = 0;
  }
  tc_iDesiredColumn = 0;
  OnCursorMoved();
  guiGetTextControlPreferences().tcp_strFind = strFind;
  // The matches of the text as it stands now, in order and without overlap.
  // Searching again after each replacement would find the replacement's own
  // copies of the text (endless for "a" by "ba") or lose matches that a
  // shorter replacement pulls back under the last match's end.
  struct Match {
    INDEX iLine, iChar, iEndLine, iEndChar;
  };
  std::vector<Match> amMatches;
  const INDEX ctFind = strFind.Length();
  const INDEX ctLines = ptxt->txt_chlHardLines.Count();
  for (INDEX iLine = 0; ctFind > 0 && iLine < ctLines; iLine++) {
    for (INDEX iFrom = 0;;) {
      const INDEX iChar = SearchForward(ptxt, iLine, iFrom, strFind);
      if (iChar < 0) break;
      Match m = {iLine, iChar, iLine, iChar + ctFind};
      // As a found selection: a match that takes the line feed ends at the
      // start of the next line.
      if (m.iEndChar > txtLastCharacter(ptxt, iLine) && iLine + 1 < ctLines) {
        m.iEndChar -= Line(ptxt, iLine).Length();
        m.iEndLine++;
      }
      amMatches.push_back(m);
      iFrom = iChar + ctFind;
    }
  }
  // Replaced front to back. The text after the last replaced match is as it
  // was, so an old position there moves by where that match's end went.
  INDEX iOldEndLine = 0, iOldEndChar = 0, iNewEndLine = 0, iNewEndChar = 0;
  auto Moved = [&](INDEX iLine, INDEX iChar, CTextMarker &tm) {
    tm.tm_iHardLine = iLine + (iNewEndLine - iOldEndLine);
    tm.tm_iCharacter = iLine == iOldEndLine ? iNewEndChar + (iChar - iOldEndChar) : iChar;
  };
  BOOL bResult = TRUE;
  INDEX ctReplaced = 0;
  {
    // One undo step takes back the whole command.
    CJournalBatchScope jbs;
    for (const Match &m : amMatches) {
      Moved(m.iLine, m.iChar, *tc_ptmAnchor);
      Moved(m.iEndLine, m.iEndChar, *tc_ptmCursor);
      OnCursorMoved();
      bResult = InsertText(strReplacement) && bResult;
      ctReplaced++;
      iOldEndLine = m.iEndLine;
      iOldEndChar = m.iEndChar;
      iNewEndLine = tc_ptmCursor->tm_iHardLine;
      iNewEndChar = tc_ptmCursor->tm_iCharacter;
    }
    jbs.Commit("Text replaced", TRUE);
  }
  guiMessageBoxF("Replace results", strPrintF("%1 replacement(s) were made.", ctReplaced).Text(), INFORMATION_OK, 0);
  return bResult;
}

BOOL guiTextControlFind(CBaseControl *pbc, const CString &strText, BOOL bForward, BOOL bReport) {
  CTextControl *ptc = TextControlOf(pbc);
  return ptc != nullptr ? ptc->FindText(strText, bForward, bReport) : FALSE;
}

BOOL guiTextControlInsertText(CBaseControl *pbc, const CString &strText) {
  CTextControl *ptc = TextControlOf(pbc);
  return ptc != nullptr ? ptc->InsertText(strText) : FALSE;
}

CString guiTextControlGetSelectedText(CBaseControl *pbc) {
  CTextControl *ptc = TextControlOf(pbc);
  return ptc != nullptr ? ptc->GetSelectedText() : CString();
}

BOOL guiTextControlReplaceAll(CBaseControl *pbc, const CString &strFind, const CString &strReplacement) {
  CTextControl *ptc = TextControlOf(pbc);
  return ptc != nullptr ? ptc->ReplaceAll(strFind, strReplacement) : FALSE;
}
