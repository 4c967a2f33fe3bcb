#include "installer/dialogs/installer_message.h"

#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/log/console_hold.h"
#include "core/log/fatal.h"
#include "core/text/utf8.h"
#include "gui/augments/panels/work_panel.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/dialogs/common/message_box.h"
#include "gui/core/gui_startup.h"
#include "gui/core/drawing/text_measure.h"

#include <cstring>
#include <string>

namespace {
// What a message box adds around its text: the icon column, the label's
// margins, the box's own padding and its frame; and below the text the
// button row and the title bar.
constexpr PIX MESSAGE_BOX_SIDES = 120;
constexpr PIX MESSAGE_BOX_ROWS = 110;

// One paragraph (no line feed) broken into lines appended to astrLines, up
// to ctMax lines: as many whole words as fit on a line, and a word wider than
// a whole line cut after its last separator ("/") that fits, or, without one,
// where it stops fitting (at least one character a line).
// Every line is measured once from its start up to where it stops fitting,
// so even a long path without spaces costs one pass.
void BreakParagraph(const CHAR *pchParagraph, INDEX ctParagraph, IDENT idFont, PIX pixWidth, INDEX ctMax,
                    CStaticStackArray<CString> &astrLines) {
  // The words joined by single spaces, as the lines show them.
  std::string strWords;
  for (INDEX i = 0; i < ctParagraph; i++) {
    const CHAR ch = pchParagraph[i];
    if (ch != ' ') {
      strWords += ch;
    } else if (!strWords.empty() && strWords.back() != ' ') {
      strWords += ' ';
    }
  }
  if (!strWords.empty() && strWords.back() == ' ') strWords.pop_back();
  if (strWords.empty()) {
    astrLines.Push() = CString();
    return;
  }
  const CHAR *pchText = strWords.c_str();
  const INDEX ctText = INDEX(strWords.size());
  INDEX iStart = 0;
  while (iStart < ctText && astrLines.Count() < ctMax) {
    if (pchText[iStart] == ' ') iStart++;
    const INDEX iFitEnd = iStart + guiGetFittingTextLength(pchText + iStart, idFont, pixWidth);
    INDEX iEnd = iFitEnd, iNext = iFitEnd;
    if (iFitEnd < ctText && pchText[iFitEnd] != ' ') {
      // The head ends inside a word: the line ends before that word, unless
      // the word is the line's first and has to be cut.
      INDEX iSpace = iFitEnd - 1;
      while (iSpace > iStart && pchText[iSpace] != ' ') iSpace--;
      // A word as long as a line is mostly a path: it is cut after the last
      // of its separators that fits, where a reader expects a break.
      INDEX iSeparator = iFitEnd - 1;
      while (iSeparator > iStart && pchText[iSeparator] != '/' && pchText[iSeparator] != '\\') iSeparator--;
      if (iSpace > iStart) {
        iEnd = iSpace;
        iNext = iSpace + 1;
      } else if (iSeparator > iStart) {
        iEnd = iNext = iSeparator + 1;
      } else if (iFitEnd == iStart) {
        INDEX iChar = iStart;
        strDecodeUTF8Char(pchText, iChar);
        iEnd = iNext = iChar;
      }
    }
    astrLines.Push() = CString(pchText + iStart, iEnd - iStart);
    iStart = iNext;
  }
}
}  // namespace

CString insFitMessageText(const CHAR *strText, IDENT idFont, PIX pixWidth, PIX pixHeight) {
  const PIX pixLine = guiGetTextHeight("Ay", idFont);
  const CHAR *pch = strText != nullptr ? strText : "";
  // One line more than fit is enough to know that the text is cut.
  INDEX ctFit = pixLine > 0 ? INDEX(pixHeight / pixLine) : INDEX(strlen(pch)) + 1;
  if (ctFit < 1) ctFit = 1;
  CStaticStackArray<CString> astrLines;
  for (;;) {
    const CHAR *pchEnd = strchr(pch, '\n');
    const INDEX ctParagraph = pchEnd != nullptr ? INDEX(pchEnd - pch) : INDEX(strlen(pch));
    BreakParagraph(pch, ctParagraph, idFont, pixWidth, ctFit + 1, astrLines);
    if (pchEnd == nullptr || astrLines.Count() > ctFit) break;
    pch = pchEnd + 1;
  }
  const BOOL bCut = astrLines.Count() > ctFit;
  const INDEX ctLines = bCut ? ctFit - 1 : astrLines.Count();
  std::string strResult;
  for (INDEX i = 0; i < ctLines; i++) {
    if (i > 0) strResult += '\n';
    strResult += astrLines[i].Text();
  }
  if (bCut) strResult += ctLines > 0 ? "\n..." : "...";
  return CString(strResult.c_str());
}

INDEX insMessageBox(const CHAR *strTitle, const CHAR *strText, IDENT idIcon, std::initializer_list<CString> astrButtons,
                    INDEX iDefault, INDEX iEscape) {
  // Without the GUI no box can be shown, and no button chosen: a question
  // asked again and again would never end.
  if (guiGetRootNode() == nullptr) return -1;
  CGuiNode *pgnWindow = guiGetMainWorkPanel();
  if (pgnWindow == nullptr) pgnWindow = guiGetRootNode();
  const Box2l box = pgnWindow != nullptr ? guiGetClientBox(pgnWindow) : Box2l(0, 0, 0, 0);
  const PIX pixWidth = box.x1 - box.x0 - MESSAGE_BOX_SIDES;
  const PIX pixHeight = box.y1 - box.y0 - MESSAGE_BOX_ROWS;
  const CString strFitted = insFitMessageText(strText, IDENT::FromText("Font.Default_Normal"), pixWidth, pixHeight);
  CStaticStackArray<CString> astr;
  for (const CString &str : astrButtons) astr.Push() = str;
  return guiMessageBox(strTitle, strFitted, idIcon, astr, iDefault, iEscape);
}

void insFatalError(const CHAR *strText) {
  if (guiGetRootNode() == nullptr) conFatalError("%1\n", strText);
  conReleaseHeld();
  conPrint(CMT_FATAL, "%1\n", strText);
  insMessageBox(guiGetApplicationTitle(), strText, IDENT::FromText("Icon.Stop"),
                {strTranslate("ZODUInstaller.ButtonOk=&Ok")}, 0, 0);
  conExitProcess(1);
}
