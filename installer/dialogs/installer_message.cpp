#include "installer/dialogs/installer_message.h"

#include "gui/augments/work_panel.h"
#include "gui/controls/control_interface.h"
#include "gui/controls/message_box.h"
#include "gui/core/gui_startup.h"
#include "gui/core/text_measure.h"

#include <cstring>

namespace {
// What a message box adds around its text: the icon column, the label's
// margins, the box's own padding and its frame; and below the text the
// button row and the title bar.
constexpr PIX MESSAGE_BOX_SIDES = 120;
constexpr PIX MESSAGE_BOX_ROWS = 110;

// The longest head of the word that fits, at least one character.
INDEX FittingChars(const CString &strWord, IDENT idFont, PIX pixWidth) {
  INDEX ct = strWord.Length();
  while (ct > 1 && guiGetTextWidth(strLeft(strWord, ct), idFont) > pixWidth) ct--;
  return ct;
}

// One paragraph (no line feed) broken into lines appended to astrLines.
void BreakParagraph(const CString &strParagraph, IDENT idFont, PIX pixWidth, CStaticStackArray<CString> &astrLines) {
  CString strLine;
  const CHAR *pch = strParagraph.Text();
  for (;;) {
    while (*pch == ' ') pch++;
    if (*pch == 0) break;
    const CHAR *pchEnd = pch;
    while (*pchEnd != 0 && *pchEnd != ' ') pchEnd++;
    CString strWord(pch, INDEX(pchEnd - pch));
    pch = pchEnd;
    for (;;) {
      const CString strJoined = strLine.IsEmpty() ? strWord : strLine + " " + strWord;
      if (guiGetTextWidth(strJoined, idFont) <= pixWidth) {
        strLine = strJoined;
        break;
      }
      if (!strLine.IsEmpty()) {
        astrLines.Push() = strLine;
        strLine.Clear();
        continue;
      }
      // A word wider than a whole line is cut where it stops fitting.
      const INDEX ctFit = FittingChars(strWord, idFont, pixWidth);
      astrLines.Push() = strLeft(strWord, ctFit);
      strWord = strMid(strWord, ctFit, strWord.Length() - ctFit);
      if (strWord.IsEmpty()) break;
    }
  }
  astrLines.Push() = strLine;
}
}  // namespace

CString insFitMessageText(const CHAR *strText, IDENT idFont, PIX pixWidth, PIX pixHeight) {
  CStaticStackArray<CString> astrLines;
  CString strRest = strText;
  for (;;) {
    const BOOL bLast = strchr(strRest.Text(), '\n') == nullptr;
    const CString strParagraph = strCutLine(strRest);
    BreakParagraph(strParagraph, idFont, pixWidth, astrLines);
    if (bLast) break;
  }
  const PIX pixLine = guiGetTextHeight("Ay", idFont);
  INDEX ctFit = pixLine > 0 ? INDEX(pixHeight / pixLine) : astrLines.Count();
  if (ctFit < 1) ctFit = 1;
  const BOOL bCut = astrLines.Count() > ctFit;
  const INDEX ctLines = bCut ? ctFit - 1 : astrLines.Count();
  CString strResult;
  for (INDEX i = 0; i < ctLines; i++) {
    if (i > 0) strResult += "\n";
    strResult += astrLines[i];
  }
  if (bCut) strResult += ctLines > 0 ? "\n..." : "...";
  return strResult;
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
