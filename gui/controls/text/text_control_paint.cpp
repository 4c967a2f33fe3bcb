// The text control's picture of one laid-out line, the fonts of its
// attributes, the nearest character to a point, and the replace and go-to-
// line dialogs.

#include <algorithm>
#include <cmath>
#include <string>

#include "core/format/print.h"
#include "core/objects/ptr.h"
#include "gui/controls/text/replace_dialog.h"
#include "gui/controls/text/text_control.h"
#include "gui/controls/text/text_editing.h"
#include "gui/core/drawing/gui_fonts.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/dialogs/common/input_dialogs.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/font.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/text.h"

namespace {
// Draws a flat box: the same colour goes to all four corners of the gradient fill. The extent is a
// size added to the corner, not a second corner.
void FillBox(FLOAT fX, FLOAT fY, const Vector2f &vExtent, COLOR col) {
  const Box3f box = {fX, fY, 0.0f, fX + vExtent.x, fY + vExtent.y, 0.0f};
  gfuFillRectGradient(box, col, col, col, col);
}

// Blending is switched on just for the glyphs and is off on return, whatever it was before, so a
// caller that needs it must enable it again.
void Print(const std::string &str, FLOAT fX, FLOAT fY, COLOR col) {
  // The glyphs are shapes in the font texture's alpha.
  gfx_ftAPI.EnableBlend();
  gfuPrintText(str.c_str(), {fX, fY, 0.0f}, col);
  gfx_ftAPI.DisableBlend();
}
}  // namespace

// An index outside the attribute table falls back to attribute 0: with 3 attributes, both -1 and 3
// give the font of the first. A missing text or an empty table gives the default fixed font.
CFontInstance *CTextControl::GetAttributeFont(INDEX iAttribute) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || ptxt->txt_aatAttributes.Count() == 0) {
    return guiGetFont(IDENT::FromText("Font.Default_Fixed"));
  }
  if (iAttribute < 0 || iAttribute >= ptxt->txt_aatAttributes.Count()) iAttribute = 0;
  return guiGetFont(ptxt->txt_aatAttributes[iAttribute].at_idFont);
}

// The bar is two pixels wide and starts one pixel to the left, so it straddles the boundary
// between characters: at x = 40 it covers columns 39 and 40. Its height comes from the font;
// without one the height is 0.
void CTextControl::DrawCaret(FLOAT fX, FLOAT fY, CFontInstance *pfi) {
  const CFont *pfnt = pfi != nullptr ? pfi->GetFont() : nullptr;
  const PIX pixHeight = pfnt != nullptr ? pfnt->fnt_pixScrCellHeight : 0;
  gfxClearRect(PIX(fX) - 1, PIX(fY), 2, pixHeight, 0);
}

// Draws the line run by run at positions relative to fX, fY. Font, colours, selection and caret
// are tested at a run's first byte only, so the layout has to start a new run wherever one of them
// changes.
void CTextControl::PaintLine(INDEX iLine, FLOAT fX, FLOAT fY, const CTextLineLayout &tll) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || iLine < 0 || iLine >= ptxt->txt_chlHardLines.Count()) return;
  const CTextControlPreferences &tcp = guiGetTextControlPreferences();
  const CHardLine &hl = *ptxt->txt_chlHardLines[iLine];
  const CHAR *pch = hl.hl_strLine.Text();
  // The smaller of the two counts keeps every index below inside both the text and the layout,
  // should their lengths differ.
  const INDEX ctBytes = std::min(hl.hl_strLine.Length(), tll.tll_avCharPositions.Count());
  const BOOL bCursorHere = tc_ptmCursor != nullptr && tc_ptmCursor->tm_iHardLine == iLine;
  const BOOL bCursorAtEnd = tc_ptmCursor != nullptr && txtIsAtEnd(ptxt, *tc_ptmCursor);
  // An empty line has no run to carry the caret, so it is drawn here at the line's origin.
  if (ctBytes == 0) {
    if (tc_bCursorShown && bCursorAtEnd && bCursorHere) DrawCaret(fX, fY, GetAttributeFont(0));
    return;
  }
  const INDEX ctRuns = tll.tll_aiRunStarts.Count();
  for (INDEX r = 0; r < ctRuns; r++) {
    const INDEX iStart = tll.tll_aiRunStarts[r];
    // A run ends where the next begins, the last one at ctBytes: starts 0 and 5 with 9 bytes give
    // 0..4 and 5..8.
    const INDEX iEnd = r + 1 < ctRuns ? tll.tll_aiRunStarts[r + 1] : ctBytes;
    if (iStart < 0 || iStart >= iEnd || iEnd > ctBytes) continue;
    std::string str(pch + iStart, size_t(iEnd - iStart));
    const Vector2f &vRun = tll.tll_avCharPositions[iStart];
    const FLOAT fRunX = fX + vRun.x, fRunY = fY + vRun.y;
    const INDEX iAttribute = iStart < hl.hl_aubAttributes.Count() ? hl.hl_aubAttributes[iStart] : 0;
    CAttributes at;
    if (ptxt->txt_aatAttributes.Count() > 0) {
      at = ptxt->txt_aatAttributes[iAttribute < ptxt->txt_aatAttributes.Count() ? iAttribute : 0];
    }
    CFontInstance *pfi = GetAttributeFont(iAttribute);
    if (pfi != nullptr) {
      gfuSetFont(pfi);
      if (IsInSelection(iLine, iStart)) {
        // The line break shows as a space, so the highlight reaches past
        // the last visible character.
        std::replace(str.begin(), str.end(), '\n', ' ');
        // The box goes first, since the text is painted over it.
        FillBox(fRunX, fRunY, gfuGetTextExtent(str.c_str(), pfi), tcp.tcp_colSelectedTextBackColor);
        Print(str, fRunX, fRunY, tcp.tcp_colSelectedTextColor);
      } else {
        if (at.at_colPaper != tcp.tcp_colNormalBackColor) {
          FillBox(fRunX, fRunY, gfuGetTextExtent(str.c_str(), pfi), at.at_colPaper);
        }
        Print(str, fRunX, fRunY, at.at_colInk);
      }
    }
    // Drawn after the run's box and text, which would otherwise cover it.
    if (tc_bCursorShown && bCursorHere && tc_ptmCursor->tm_iCharacter == iStart) DrawCaret(fRunX, fRunY, pfi);
  }
  // At the end of the text the cursor stands past the last byte, where no run starts, so the loop
  // has not drawn it. The place is the last byte's position plus its cell width: 70 and a width of
  // 8 give 78.
  if (tc_bCursorShown && bCursorAtEnd && bCursorHere) {
    const Vector2f &vLast = tll.tll_avCharPositions[ctBytes - 1];
    const INDEX iAttribute = ctBytes - 1 < hl.hl_aubAttributes.Count() ? hl.hl_aubAttributes[ctBytes - 1] : 0;
    CFontInstance *pfi = GetAttributeFont(iAttribute);
    const CFontCharacter *pfc = pfi != nullptr ? pfi->GetCharacter(UBYTE(pch[ctBytes - 1])) : nullptr;
    DrawCaret(fX + vLast.x + (pfc != nullptr ? FLOAT(pfc->fc_ulScrCellWidth) : 0.0f), fY + vLast.y, pfi);
  }
}

// Compares the sums of horizontal and vertical distance. For the point (25, 14), a character at
// (24, 0) scores 15 and one at (24, 12) scores 3, so the lower row wins. A tie keeps the earlier
// character; an empty layout, or a point above the first character, gives 0.
INDEX CTextControl::FindNearestCharacter(const CTextLineLayout &tll, FLOAT fX, FLOAT fY) {
  FLOAT fBest = 3e38f;
  INDEX iBest = 0;
  for (INDEX i = 0; i < tll.tll_avCharPositions.Count(); i++) {
    const Vector2f &v = tll.tll_avCharPositions[i];
    // Stopping here relies on positions being stored from top to bottom.
    if (v.y > fY) break;
    const FLOAT fDistance = std::fabs(fY - v.y) + std::fabs(fX - v.x);
    if (fDistance < fBest) {
      fBest = fDistance;
      iBest = i;
    }
  }
  return iBest;
}

// A dialog that already exists is reused: it is activated and pointed at this control, and the
// search text gathered here goes only into a new one.
void CTextControl::OpenReplaceDialog(void) {
  CString strFind = GetSearchText();
  if (strFind.Length() == 0) strFind = guiGetTextControlPreferences().tcp_strFind;
  CReplaceDialog *prd = guiFindReplaceDialog();
  if (prd == nullptr) {
    Ptr<CReplaceDialog> pNew = new (mdGetType<CReplaceDialog>()) CReplaceDialog(strFind, TRUE);
    const IDENT idHost = IDENT::FromText("Replace dialog");
    pNew->CreateHost(guiCenterRect(400, 140, nullptr), "Replace", idHost,
                     DHS_PANEL_BORDER | DHS_TITLE_BAR | DHS_SCROLL | DHS_MODAL | DHS_PERSISTENT_PLACEMENT |
                         DHS_FULL_SCREEN,
                     IDENT::FromText("Panel.Base"), nullptr);
    pNew->SetHostIdentifier(idHost);
    prd = pNew.Get();
    // The host holds the dialog from here on.
  }
  if (prd == nullptr || prd->GetHostNode() == nullptr) return;
  prd->ActivateHost();
  prd->SetTarget(this);
}

void CTextControl::GoToLine(void) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || tc_ptmCursor == nullptr) return;
  const CString strPrompt = strPrintF("Line number (1 - %1):", ptxt->txt_chlHardLines.Count());
  // Lines count from 0 inside and from 1 for the user, so the cursor on line index 4 is offered as
  // 5.
  FLOAT fNumber = FLOAT(tc_ptmCursor->tm_iHardLine + 1);
  if (!guiInputNumber("Go to line", strPrompt, fNumber)) return;
  GoToLineNumber(fNumber);
}

void CTextControl::GoToLineNumber(FLOAT fNumber) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || tc_ptmCursor == nullptr) return;
  // Typed by the user: clamped while still a FLOAT, so the conversion never
  // overflows.
  if (!std::isfinite(fNumber)) return;
  // At least 1, because std::clamp needs a lower bound that is not above the upper one, even for a
  // text without lines.
  const FLOAT fLast = FLOAT(std::max(ptxt->txt_chlHardLines.Count(), INDEX(1)));
  fNumber = std::clamp(fNumber, 1.0f, fLast);
  INDEX iLine = INDEX(fNumber) - 1;
  INDEX iCharacter = 0;
  SetCursorPos(iLine, iCharacter);
  OnCursorMoved();
}
