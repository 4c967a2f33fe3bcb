/*
 * Shows a text as rows in a control and maps between text positions and pixels. LayoutHardLine
 * breaks one hard line into soft lines and is the source of geometry for measuring, painting, hit
 * testing and cursor movement; results are recomputed on request, not kept. Four markers carry the
 * shared state: anchor and cursor bound the selection, first and last visible bound the view.
 * After one end of the view moves, UpdateLastVisible or UpdateFirstVisible must derive the other.
 * Mouse events move the markers, and WriteValue copies the text out to the bound data path.
 */
#include "gui/controls/text/text_control.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/text/compare.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/text/text_editing.h"
#include "gui/core/input/captures.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/gui_registries.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/type_registry.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/font.h"
#include "platform/gfx/gfx_state.h"
#include "platform/window/keyboard_state.h"

namespace {
// Larger than any real line width yet still finite in a float, so the wrap test in LayoutHardLine
// stays false and its clamp on the measured width changes nothing.
constexpr FLOAT NO_WRAP = 3e38f;

// Yields 0 when there is no font, so a caller that divides by the height has to test it first, as
// VisibleRows does.
PIX CellHeight(CFontInstance *pfi) {
  const CFont *pfnt = pfi != nullptr ? pfi->GetFont() : nullptr;
  return pfnt != nullptr ? pfnt->fnt_pixScrCellHeight : 0;
}

FLOAT Advance(CFontInstance *pfi, CHAR ch) {
  if (pfi == nullptr) return 0.0f;
  FLOAT fCell = 0.0f;
  if (pfi->HasFlag(FNT_FIXED_WIDTH)) {
    fCell = FLOAT(pfi->GetFixedWidth());
  } else {
    // The cast to UBYTE keeps bytes above 127 from turning into negative character codes where
    // CHAR is signed.
    const CFontCharacter *pfc = pfi->GetCharacter(UBYTE(ch));
    fCell = pfc != nullptr ? FLOAT(pfc->fc_ulScrCellWidth) : 0.0f;
  }
  return fCell * pfi->fi_fScale * pfi->fi_fAspect;
}

void NoPostCreate(IDENT, CGuiNode *) {}

void BeginTextControlCreation(IDENT, IGuiObject *pgoi) {
  CTextControl *ptc = guiGetTypedImpl<CTextControl>(pgoi);
  if (CODEGUARD_FAILS(ptc != nullptr)) return;
  ptc->BuildStyle(IDENT());
}

void StartTextControl(void) {
  // The same ident text is repeated in guiNewTextControl and GetStyleIdent; a change here has to
  // be made there too, or creation and style lookup stop matching the registration.
  const IDENT idType = IDENT::FromText("Control.Text");
  const IDENT idBase = IDENT::FromText("Control.Base");
  guiRegisterControlType(idType, idBase, &guiNewTextControl, &guiSetupTextControl, &NoPostCreate);
  guiRegisterObjectType(idType, idBase, &guiNewControlImplementation<CTextControl>,
                        &guiNewControlHandle<ITextControl>, &BeginTextControlCreation, nullptr, &guiNoClassSetUp);
}

// Takes the pointer by reference and nulls it, so a second call does nothing. The marker is
// unregistered while it still exists, because afterwards its address is no longer valid.
void DeleteMarker(CTextMarker *&ptm) {
  if (ptm == nullptr) return;
  txtUnregisterMarker(ptm);
  delete ptm;
  ptm = nullptr;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcTextControl, "TextControl", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartTextControl,
            nullptr)

CTextLineLayout::CTextLineLayout(void) {
  tll_avCharPositions.SetGrowStep(16);
  tll_avRunPositions.SetGrowStep(16);
  tll_aiRunStarts.SetGrowStep(16);
}

CTextControl::CTextControl(void) {
  tc_aiTypedKeys.SetGrowStep(16);
  // The preference is read once per control, at construction; from then on the layout code looks
  // only at the flag.
  if (guiGetTextControlPreferences().tcp_bWordWrap) tc_ulFlags |= TCF_WORD_WRAP;
}

CTextControl::~CTextControl(void) {
  DeleteMarker(tc_ptmAnchor);
  DeleteMarker(tc_ptmCursor);
  DeleteMarker(tc_ptmFirstVisible);
  DeleteMarker(tc_ptmLastVisible);
}

CTextControl *guiAsTextControl(CGuiNode *pgn) {
  return guiIsObjectOfType(pgn, mdGetType<CTextControl>()) ? static_cast<CTextControl *>(pgn) : nullptr;
}

CGuiNode *guiNewTextControl(void) {
  return guiNewControlPair<CTextControl, ITextControl>(IDENT::FromText("Control.Text"));
}

void CTextControl::GetStyleIdent(IDENT &idOut) { idOut = IDENT::FromText("Control.Text"); }

// With a client box 200 wide and a left margin of 4, lines wrap at 196. In a very narrow control
// the result can be zero or negative; LayoutHardLine still ends, since it keeps at least one byte
// on each soft line.
FLOAT CTextControl::GetWrapWidth(void) {
  if (!(tc_ulFlags & TCF_WORD_WRAP)) return NO_WRAP;
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, this);
  return FLOAT(boxClient.x1 - boxClient.x0 - tc_pixLeftMargin);
}

// Greedy layout that steps back to the last space when a byte does not fit. With cells 10 wide and
// a wrap width of 50, "ab cdef" places e at x 50, where it would end at 60. The loop returns to c,
// puts it at x 0 one row down, and lays out d, e and f again at 10, 20 and 30. Every soft line
// thus begins with a position whose x is exactly 0, which GetSoftLine and CountSoftLines rely on.
void CTextControl::LayoutHardLine(INDEX iLine, const CStaticStackArray<CAttributes> &aat,
                                  CStaticStackArray<Vector2f> &avPositions, Vector2f &vSize,
                                  CStaticStackArray<Vector2f> &avRunPositions, CStaticStackArray<INDEX> &aiRunStarts,
                                  FLOAT fWrapWidth) {
  avPositions.ssa_ctUsed = 0;
  avRunPositions.ssa_ctUsed = 0;
  aiRunStarts.ssa_ctUsed = 0;
  vSize = {0.0f, 0.0f};
  CText *ptxt = GetText();
  if (ptxt == nullptr || iLine < 0 || iLine >= ptxt->txt_chlHardLines.Count()) return;
  const CHardLine &hl = *ptxt->txt_chlHardLines[iLine];
  const CHAR *pch = hl.hl_strLine.Text();
  const INDEX ctBytes = hl.hl_strLine.Length();
  // An empty hard line has no positions and zero size, so callers must check the count before they
  // index.
  if (ctBytes == 0) return;
  (void)aat;
  // One position per byte, made room for at once: grown by its step, a long
  // line would be copied over and over while it is laid out.
  avPositions.Reserve(ctBytes);
  auto AttributeOf = [&](INDEX i) -> INDEX { return i < hl.hl_aubAttributes.Count() ? hl.hl_aubAttributes[i] : 0; };
  // Forces a new run at the anchor and at the cursor, so that a selection edge falls between runs
  // and never inside one.
  auto IsRunMark = [&](INDEX i) {
    return (tc_ptmAnchor != nullptr && tc_ptmAnchor->tm_iHardLine == iLine && tc_ptmAnchor->tm_iCharacter == i) ||
           (tc_ptmCursor != nullptr && tc_ptmCursor->tm_iHardLine == iLine && tc_ptmCursor->tm_iCharacter == i);
  };
  FLOAT fX = 0.0f, fY = 0.0f;
  INDEX iAttribute = -1;  // no byte has it
  INDEX iLastSpace = -1;
  CFontInstance *pfi = GetAttributeFont(0);
  for (INDEX i = 0; i < ctBytes; i++) {
    if (AttributeOf(i) != iAttribute || IsRunMark(i)) {
      iAttribute = AttributeOf(i);
      avRunPositions.PushGrowing({fX, fY});
      aiRunStarts.PushGrowing(i);
      pfi = GetAttributeFont(iAttribute);
    }
    CHAR ch = pch[i];
    // A tab is laid out as a space: it gets the same advance and also counts as a place to break.
    if (ch == 9) ch = 32;
    FLOAT fAdvance = Advance(pfi, ch);
    // Plain Push is enough because of the Reserve above: stepping back trims the array first, so
    // it never holds more than one position per byte.
    avPositions.Push({fX, fY});
    if (ch == ' ') iLastSpace = i;
    // A byte that already starts a soft line stays there: wrapping it would
    // leave a soft line without bytes.
    if (fX + fAdvance > fWrapWidth && iLastSpace != i && fX > 0.0f) {
      fX = 0.0f;
      fY += FLOAT(CellHeight(pfi));
      // No space on this soft line, so the word is cut at the current byte. A run may have been
      // started at this very byte with its old position; it is dropped and pushed again at the new
      // one.
      if (iLastSpace < 0) {
        avPositions[i] = {0.0f, fY};
        while (aiRunStarts.Count() > 0 && aiRunStarts[aiRunStarts.Count() - 1] >= i) {
          aiRunStarts.ssa_ctUsed--;
          avRunPositions.ssa_ctUsed--;
        }
        avRunPositions.PushGrowing({0.0f, fY});
        aiRunStarts.PushGrowing(i);
      } else {
        const INDEX s = iLastSpace;
        // The advance in hand belongs to byte i, but layout resumes behind byte s + 1. The width
        // of that byte is recovered from the distance between its old position and the next,
        // before both are overwritten or cut off.
        if (s + 1 < i) fAdvance = avPositions[s + 2].x - avPositions[s + 1].x;
        avPositions.ssa_ctUsed = s + 2;
        avPositions[s + 1] = {0.0f, fY};
        // Runs that began after the space were recorded at positions that no longer hold. The loop
        // finds them again as it passes those bytes a second time.
        while (aiRunStarts.Count() > 0 && aiRunStarts[aiRunStarts.Count() - 1] > s) {
          aiRunStarts.ssa_ctUsed--;
          avRunPositions.ssa_ctUsed--;
        }
        avRunPositions.PushGrowing({0.0f, fY});
        aiRunStarts.PushGrowing(s + 1);
        // Forgetting the space guarantees progress: the same space cannot send the loop back
        // twice.
        iLastSpace = -1;
        i = s + 1;
        iAttribute = AttributeOf(i);
        pfi = GetAttributeFont(iAttribute);
      }
    }
    fX += fAdvance;
    // Clamped so that a space hanging over the edge does not make the line wider than the wrap
    // width.
    vSize.x = std::max(vSize.x, std::min(fX, fWrapWidth));
  }
  // fY is the top of the last soft line, so its own height is added: three rows of 16 give 32 + 16
  // = 48.
  vSize.y = fY + FLOAT(CellHeight(pfi));
}

void CTextControl::GetLineLayout(INDEX iLine, CTextLineLayout &tll) {
  CText *ptxt = GetText();
  if (ptxt == nullptr) {
    // Callers reuse one layout for many lines, so the counts are reset here to keep an earlier
    // line's result from showing through.
    tll.tll_avCharPositions.ssa_ctUsed = 0;
    tll.tll_avRunPositions.ssa_ctUsed = 0;
    tll.tll_aiRunStarts.ssa_ctUsed = 0;
    tll.tll_vSize = {0.0f, 0.0f};
    return;
  }
  LayoutHardLine(iLine, ptxt->txt_aatAttributes, tll.tll_avCharPositions, tll.tll_vSize, tll.tll_avRunPositions,
                 tll.tll_aiRunStarts, GetWrapWidth());
}

// The width is that of the widest hard line and the height is the sum of all. Each call lays out
// the whole text, so the cost grows with its length.
Vector2f CTextControl::GetTextSize(void) {
  CText *ptxt = GetText();
  if (CODEGUARD_FAILS(ptxt != nullptr)) return {0.0f, 0.0f};
  Vector2f v = {0.0f, 0.0f};
  CTextLineLayout tll;
  for (INDEX i = 0; i < ptxt->txt_chlHardLines.Count(); i++) {
    GetLineLayout(i, tll);
    v.x = std::max(v.x, tll.tll_vSize.x);
    v.y += tll.tll_vSize.y;
  }
  return v;
}

// With word wrap on, the width follows from the client box, so asking the text for a width would
// be circular and zero is reported. The height is reported as 0 in either case.
void CTextControl::ComputeLogicalSize(Vector2l &vOut, const Box2l &) {
  vOut = {0, 0};
  // Layout passes before a document is bound are no fault.
  if (GetText() == nullptr || (tc_ulFlags & TCF_WORD_WRAP)) return;
  vOut = {PIX(GetTextSize().x), 0};
}

PIX CTextControl::GetDesiredWidth(void) {
  if (GetText() == nullptr) return tc_pixLeftMargin;
  return tc_pixLeftMargin + PIX(GetTextSize().x);
}

PIX CTextControl::GetDesiredHeight(void) {
  if (GetText() == nullptr) return 0;
  return PIX(GetTextSize().y);
}

// Finds the soft line that holds a character, by looking for positions with x equal to 0. For x
// values 0, 10, 20, 0, 10, 20, 30 and character 5 it returns index 1 with iStart 3 and iEnd 6.
// iEnd is inclusive. A character past the end counts as the last byte, and an empty line gives 0
// for all three.
INDEX CTextControl::GetSoftLine(INDEX iLine, INDEX iCharacter, INDEX &iStart, INDEX &iEnd) {
  CTextLineLayout tll;
  GetLineLayout(iLine, tll);
  const CStaticStackArray<Vector2f> &av = tll.tll_avCharPositions;
  const INDEX ct = av.Count();
  iStart = 0;
  iEnd = 0;
  if (ct == 0 || iCharacter < 0) return 0;
  iCharacter = std::min(iCharacter, ct - 1);
  INDEX ctStarts = 0;
  for (INDEX i = 0; i <= iCharacter; i++) {
    if (av[i].x != 0.0f) continue;
    iStart = i;
    ctStarts++;
  }
  iEnd = ct - 1;
  for (INDEX i = iCharacter + 1; i < ct; i++) {
    if (av[i].x == 0.0f) {
      iEnd = i - 1;
      break;
    }
  }
  return ctStarts - 1;
}

// Returns 0 for an empty hard line, not 1; SoftLineDown still moves on from such a line because
// its comparison is with the count minus one.
INDEX CTextControl::CountSoftLines(INDEX iLine) {
  CTextLineLayout tll;
  GetLineLayout(iLine, tll);
  INDEX ct = 0;
  for (INDEX i = 0; i < tll.tll_avCharPositions.Count(); i++) ct += tll.tll_avCharPositions[i].x == 0.0f ? 1 : 0;
  return ct;
}

void CTextControl::SoftLineStart(CTextMarker &tm) {
  ClampMarker(tm);
  INDEX iStart, iEnd;
  const INDEX iSoft = GetSoftLine(tm.tm_iHardLine, tm.tm_iCharacter, iStart, iEnd);
  tm.tm_iCharacter = iSoft == -1 ? 0 : iStart;
}

void CTextControl::SoftLineEnd(CTextMarker &tm) {
  ClampMarker(tm);
  CText *ptxt = GetText();
  if (ptxt == nullptr) return;
  INDEX iStart, iEnd;
  GetSoftLine(tm.tm_iHardLine, tm.tm_iCharacter, iStart, iEnd);
  const INDEX ctLength = ptxt->txt_chlHardLines[tm.tm_iHardLine]->hl_strLine.Length();
  // Only the last hard line has a position behind its last byte. For "abc" there the end is 3; on
  // an earlier hard line it is 2, the last byte itself.
  if (tm.tm_iHardLine == ptxt->txt_chlHardLines.Count() - 1 && iEnd >= ctLength - 1) {
    tm.tm_iCharacter = ctLength;
  } else {
    tm.tm_iCharacter = iEnd;
  }
}

// Moves one soft line down, aiming for tc_iDesiredColumn, counted in bytes from the start of the
// soft line. With a desired column of 10 and a target ending at byte 3 the marker lands on 3; the
// desired column is left alone, so a longer line further down gets column 10 again.
BOOL CTextControl::SoftLineDown(CTextMarker &tm) {
  CText *ptxt = GetText();
  if (ptxt == nullptr) return FALSE;
  ClampMarker(tm);
  if (txtIsAtEnd(ptxt, tm)) return FALSE;
  INDEX iStart, iEnd;
  const INDEX iSoft = GetSoftLine(tm.tm_iHardLine, tm.tm_iCharacter, iStart, iEnd);
  if (iSoft >= CountSoftLines(tm.tm_iHardLine) - 1) {
    if (tm.tm_iHardLine >= ptxt->txt_chlHardLines.Count() - 1) {
      // FALSE does not mean that the marker stayed put: on the last soft line it is moved to the
      // end of the text.
      txtMoveToEnd(ptxt, tm);
      return FALSE;
    }
    tm.tm_iHardLine++;
    GetSoftLine(tm.tm_iHardLine, 0, iStart, iEnd);
    tm.tm_iCharacter = std::min(tc_iDesiredColumn, iEnd);
    return TRUE;
  }
  GetSoftLine(tm.tm_iHardLine, iEnd + 1, iStart, iEnd);
  tm.tm_iCharacter = std::min(iStart + tc_iDesiredColumn, iEnd);
  return TRUE;
}

BOOL CTextControl::SoftLineUp(CTextMarker &tm) {
  CText *ptxt = GetText();
  if (ptxt == nullptr) return FALSE;
  ClampMarker(tm);
  INDEX iStart, iEnd;
  const INDEX iSoft = GetSoftLine(tm.tm_iHardLine, tm.tm_iCharacter, iStart, iEnd);
  INDEX iLine = tm.tm_iHardLine, iTarget = 0;
  if (iSoft > 0) {
    // The byte before this soft line belongs to the one above, which is enough for GetSoftLine to
    // find its bounds. When crossing to the previous hard line, its last byte plays the same part
    // and selects its last soft line.
    iTarget = iStart - 1;
  } else {
    if (iLine == 0) return FALSE;
    iLine--;
    iTarget = std::max(ptxt->txt_chlHardLines[iLine]->hl_strLine.Length() - 1, INDEX(0));
  }
  GetSoftLine(iLine, iTarget, iStart, iEnd);
  tm.tm_iHardLine = iLine;
  tm.tm_iCharacter = std::min(iStart + tc_iDesiredColumn, iEnd);
  return TRUE;
}

// Places the marker at a column of its current soft line, cut off at the end of that line. If
// "abcd" is the last hard line, column 9 gives 4, behind the last byte; on an earlier hard line it
// gives 3.
void CTextControl::SetColumn(CTextMarker &tm, INDEX iColumn) {
  CText *ptxt = GetText();
  if (ptxt == nullptr) return;
  ClampMarker(tm);
  INDEX iStart, iEnd;
  GetSoftLine(tm.tm_iHardLine, tm.tm_iCharacter, iStart, iEnd);
  const INDEX ctLength = ptxt->txt_chlHardLines[tm.tm_iHardLine]->hl_strLine.Length();
  if (tm.tm_iHardLine == ptxt->txt_chlHardLines.Count() - 1) {
    if (ctLength == 0) {
      tm.tm_iCharacter = 0;
      return;
    }
    if (iEnd == ctLength - 1) iEnd = ctLength;
  }
  tm.tm_iCharacter = std::min(iStart + iColumn, iEnd);
}

// Counts whole rows only, by the height of the font of attribute 0: a client height of 100 with
// cells of 16 gives 6. Without a usable font it returns 1, which avoids a division by zero.
INDEX CTextControl::VisibleRows(void) {
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, this);
  const PIX pixCell = CellHeight(GetAttributeFont(0));
  if (pixCell <= 0) return 1;
  return (boxClient.y1 - boxClient.y0) / pixCell;
}

// Keeps the top of the view and derives the bottom. With 6 rows the last marker starts at the
// first and takes 5 steps down, fewer if the text ends. Snapping to the row's end and start comes
// last, since the steps place the marker by the desired column. Only the first marker is tested
// for null, so both must exist together.
void CTextControl::UpdateLastVisible(void) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || ptxt->txt_chlHardLines.Count() == 0 || tc_ptmFirstVisible == nullptr) return;
  const INDEX ctRows = VisibleRows();
  ClampMarker(*tc_ptmFirstVisible);
  ClampMarker(*tc_ptmLastVisible);
  *tc_ptmLastVisible = *tc_ptmFirstVisible;
  for (INDEX i = 0; i < ctRows - 1; i++) {
    if (!SoftLineDown(*tc_ptmLastVisible)) break;
  }
  SoftLineEnd(*tc_ptmLastVisible);
  SoftLineStart(*tc_ptmFirstVisible);
  Invalidate();
}

// The mirror of UpdateLastVisible: keeps the bottom and walks up to find the top, stopping early
// at the start of the text.
void CTextControl::UpdateFirstVisible(void) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || ptxt->txt_chlHardLines.Count() == 0 || tc_ptmFirstVisible == nullptr) return;
  const INDEX ctRows = VisibleRows();
  ClampMarker(*tc_ptmFirstVisible);
  ClampMarker(*tc_ptmLastVisible);
  *tc_ptmFirstVisible = *tc_ptmLastVisible;
  for (INDEX i = 0; i < ctRows - 1; i++) {
    if (!SoftLineUp(*tc_ptmFirstVisible)) break;
  }
  SoftLineStart(*tc_ptmFirstVisible);
  SoftLineEnd(*tc_ptmLastVisible);
  Invalidate();
}

// Gives the cursor position relative to the first visible soft line, with the left margin included
// and the node's horizontal offset not subtracted. A cursor above the view gets a negative y.
Vector2f CTextControl::GetCursorPixel(void) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || ptxt->IsEmpty() || tc_ptmCursor == nullptr) return {0.0f, 0.0f};
  ClampMarkers();
  CTextLineLayout tll;
  const INDEX iFirst = tc_ptmFirstVisible->tm_iHardLine;
  GetLineLayout(iFirst, tll);
  if (tll.tll_avCharPositions.Count() == 0) return {0.0f, 0.0f};
  const INDEX iFirstChar = std::min(tc_ptmFirstVisible->tm_iCharacter, tll.tll_avCharPositions.Count() - 1);
  // Starts above zero by the part of the first hard line that is scrolled out: if the view begins
  // at its second soft line and rows are 16 high, fY starts at -16.
  FLOAT fY = -tll.tll_avCharPositions[iFirstChar].y;
  const INDEX iCursorLine = tc_ptmCursor->tm_iHardLine;
  // Lines between the top and the cursor, in whichever direction it lies.
  for (INDEX i = iFirst; i < iCursorLine; i++) {
    GetLineLayout(i, tll);
    fY += tll.tll_vSize.y;
  }
  for (INDEX i = iCursorLine; i < iFirst; i++) {
    GetLineLayout(i, tll);
    fY -= tll.tll_vSize.y;
  }
  GetLineLayout(iCursorLine, tll);
  const FLOAT fX0 = FLOAT(tc_pixLeftMargin);
  const INDEX ct = tll.tll_avCharPositions.Count();
  if (ct == 0) return {fX0, fY};
  // Behind the last byte there is no stored position, so the place is derived from the last byte.
  if (txtIsAtEnd(ptxt, *tc_ptmCursor)) {
    const Vector2f &v = tll.tll_avCharPositions[ct - 1];
    const CHardLine &hl = *ptxt->txt_chlHardLines[iCursorLine];
    const INDEX iAttribute = ct - 1 < hl.hl_aubAttributes.Count() ? hl.hl_aubAttributes[ct - 1] : 0;
    CFontInstance *pfi = GetAttributeFont(iAttribute);
    const CFontCharacter *pfc = pfi != nullptr ? pfi->GetCharacter(UBYTE(hl.hl_strLine.Text()[ct - 1])) : nullptr;
    return {fX0 + v.x + (pfc != nullptr ? FLOAT(pfc->fc_ulScrCellWidth) : 0.0f), fY + v.y};
  }
  const Vector2f &v = tll.tll_avCharPositions[std::min(tc_ptmCursor->tm_iCharacter, ct - 1)];
  return {fX0 + v.x, fY + v.y};
}

void CTextControl::EnsureCursorVisible(void) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || ptxt->txt_chlHardLines.Count() == 0 || tc_ptmCursor == nullptr) return;
  ClampMarkers();
  // The view moves just far enough: a cursor above becomes the new top row, a cursor below the new
  // bottom row. The second test runs on the markers as the first branch left them.
  if (tc_ptmCursor->IsBefore(*tc_ptmFirstVisible)) {
    *tc_ptmFirstVisible = *tc_ptmCursor;
    SoftLineStart(*tc_ptmFirstVisible);
    UpdateLastVisible();
  }
  if (tc_ptmCursor->IsAfter(*tc_ptmLastVisible)) {
    *tc_ptmLastVisible = *tc_ptmCursor;
    SoftLineEnd(*tc_ptmLastVisible);
    UpdateFirstVisible();
  }
  UpdateFirstVisible();
  if (!(tc_ulFlags & TCF_WORD_WRAP)) {
    const PIX pixX = PIX(GetCursorPixel().x);
    Box2l boxClient;
    guiGetNodeClientBox(boxClient, this);
    const PIX pixW = boxClient.x1 - boxClient.x0;
    Vector2l vOffset;
    guiGetNodePhysicalOffset(vOffset, this);
    Vector2l vNew = vOffset;
    // Keeps 50 pixels between the cursor and either side. With a width of 300 and offset 0, a
    // cursor at 280 is past 250, so the offset becomes 30. With offset 200, a cursor at 220 is
    // within 50 of the left edge and the offset becomes 170. It never goes below 0.
    if (pixX >= pixW + vOffset.x - 50) {
      vNew.x = pixX - pixW + 50;
    } else if (pixX <= vOffset.x + 50) {
      vNew.x = std::max(PIX(0), pixX - 50);
    }
    if (vNew.x != vOffset.x) {
      guiSetNodePhysicalOffset(this, vNew);
      tc_bCursorShown = TRUE;
    }
  }
  Invalidate();
}

// Not a pure query: a point above the control calls MoveControlUp before the lookup, and one below
// the visible hard lines calls MoveControlDown after taking the last visible position. Both
// outputs are 0 when there is nothing to hit.
void CTextControl::PositionFromPoint(FLOAT fX, FLOAT fY, INDEX &iLine, INDEX &iCharacter) {
  iLine = 0;
  iCharacter = 0;
  CText *ptxt = GetText();
  if (CODEGUARD_FAILS(ptxt != nullptr)) return;
  if (ptxt->IsEmpty() || tc_ptmFirstVisible == nullptr) return;
  if (fY < 0.0f) MoveControlUp();
  // Comes after MoveControlUp, so that the markers read below are within the text whatever that
  // call did to them.
  ClampMarkers();
  CTextLineLayout tll;
  const INDEX iFirst = tc_ptmFirstVisible->tm_iHardLine;
  GetLineLayout(iFirst, tll);
  FLOAT fTop = 0.0f;
  if (tll.tll_avCharPositions.Count() > 0) {
    fTop = -tll.tll_avCharPositions[std::min(tc_ptmFirstVisible->tm_iCharacter,
                                             tll.tll_avCharPositions.Count() - 1)].y;
  }
  const INDEX iLast = std::min(tc_ptmLastVisible->tm_iHardLine, ptxt->txt_chlHardLines.Count() - 1);
  for (INDEX i = iFirst; i <= iLast; i++) {
    GetLineLayout(i, tll);
    const FLOAT fBottom = fTop + tll.tll_vSize.y;
    // A point exactly on the border between two hard lines belongs to the upper one.
    if (fBottom >= fY) {
      iLine = i;
      iCharacter = FindNearestCharacter(tll, fX - FLOAT(tc_pixLeftMargin), fY - fTop);
      return;
    }
    fTop = fBottom;
  }
  iLine = tc_ptmLastVisible->tm_iHardLine;
  iCharacter = tc_ptmLastVisible->tm_iCharacter;
  MoveControlDown();
}

void CTextControl::OnCursorMoved(void) {
  // The search is ended before the view and the caret are updated, and only while
  // tc_bEndSearchOnMove is set, so a cursor move made with it cleared leaves the search running.
  if (tc_bEndSearchOnMove && tc_bIncrementalSearch) EndIncrementalSearch();
  EnsureCursorVisible();
  RestartCaret();
  Invalidate();
}

void CTextControl::OnTextChanged(void) {
  guiInvalidateNodeLayout(this);
  // The order matters when the text has shrunk. The first call keeps the top and finds the new
  // bottom; the second walks up from that bottom, so the rows above fill the view again. The
  // cursor is checked against the settled view.
  UpdateLastVisible();
  UpdateFirstVisible();
  EnsureCursorVisible();
}

BOOL CTextControl::OnResized(void) {
  if (CODEGUARD_FAILS(GetText() != nullptr)) return CBaseControl::OnResized();
  // A resize leaves the top row in place and only the bottom is derived again.
  UpdateLastVisible();
  return CBaseControl::OnResized();
}

// Fills the background, then paints hard lines from the first visible one down. Painting starts at
// a negative y when the view begins inside a wrapped hard line. The draw port is begun and ended
// here, so there must be no early return in between.
BOOL CTextControl::PaintContent(CDrawPort *pdp) {
  gfxBeginDrawPort(pdp, TRUE);
  gfuSetBlendType(GFU_BT_TRANSLUCENT);
  const CTextControlPreferences &tcp = guiGetTextControlPreferences();
  gfuFillDrawPort(tcp.tcp_colNormalBackColor);
  CText *ptxt = GetText();
  if (ptxt != nullptr && ptxt->IsEmpty()) {
    // An empty text has no line positions, so the caret is drawn directly at the left margin.
    if (tc_bCursorShown) DrawCaret(FLOAT(tc_pixLeftMargin), 0.0f, GetAttributeFont(0));
  } else if (ptxt != nullptr && tc_ptmFirstVisible != nullptr) {
    ClampMarkers();
    CTextLineLayout tll;
    const INDEX iFirst = tc_ptmFirstVisible->tm_iHardLine;
    GetLineLayout(iFirst, tll);
    FLOAT fY = 0.0f;
    if (tll.tll_avCharPositions.Count() > 0) {
      fY = -tll.tll_avCharPositions[std::min(tc_ptmFirstVisible->tm_iCharacter,
                                             tll.tll_avCharPositions.Count() - 1)].y;
    }
    const FLOAT fX = FLOAT(tc_pixLeftMargin);
    const INDEX ctLines = ptxt->txt_chlHardLines.Count();
    const INDEX iLast = std::min(tc_ptmLastVisible->tm_iHardLine, ctLines - 1);
    // One line more than the view holds fills a partly visible row.
    for (INDEX i = iFirst; i <= iLast + 1 && i < ctLines; i++) {
      GetLineLayout(i, tll);
      PaintLine(i, fX, fY, tll);
      fY += tll.tll_vSize.y;
    }
  }
  gfxEndDrawPort();
  return TRUE;
}

// The first switch ends an incremental search on a left or right press, even when there is no
// text; the second does the work. A drag runs from button down, which sets one of two selecting
// flags, through moves that extend the selection, to button up, which clears both.
BOOL CTextControl::OnMouse(MouseEventType met, const Vector2l &vClientPoint) {
  const FLOAT fX = FLOAT(vClientPoint.x), fY = FLOAT(vClientPoint.y);
  switch (met) {
    case MET_LMOUSE_DOWN:
    case MET_LMOUSE_DOWN2X:
    case MET_RMOUSE_DOWN:
    case MET_RMOUSE_DOWN2X: EndIncrementalSearch(); break;
    case MET_MOUSE_MOVE:
    case MET_MOUSE_PROBE:
    case MET_LMOUSE_UP:
    case MET_RMOUSE_UP:
    case MET_MMOUSE_UP:
    case MET_MMOUSE_DOWN:
    case MET_MMOUSE_DOWN2X:
    case MET_MOUSEWHEELUP:
    case MET_MOUSEWHEELDOWN: break;
  }
  CText *ptxt = GetText();
  if (ptxt == nullptr || tc_ptmCursor == nullptr) return TRUE;
  switch (met) {
    case MET_LMOUSE_DOWN: {
      INDEX iLine, iChar;
      PositionFromPoint(fX, fY, iLine, iChar);
      // The anchor is set to the same place as the cursor, so a plain press collapses the
      // selection and a following drag grows it from there.
      tc_ptmCursor->tm_iHardLine = iLine;
      tc_ptmCursor->tm_iCharacter = iChar;
      *tc_ptmAnchor = *tc_ptmCursor;
      OnCursorMoved();
      // Both selecting flags depend on the capture. Without it the button release could go to
      // another node, and later moves would go on selecting.
      const BOOL bCaptured = guiSetMouseCapture(this, FALSE);
      if (!(guiGetModifierKeys() & WND_MOD_CONTROL)) {
        tc_bMouseSelecting = bCaptured;
      } else if (bCaptured) {
        SelectWord();
        tc_bWordSelecting = TRUE;
        // The range of the first word is kept apart from the live markers, because the anchor and
        // cursor change as the selection is extended.
        tc_tmWordStart = *tc_ptmAnchor;
        tc_tmWordEnd = *tc_ptmCursor;
      }
      break;
    }
    case MET_MOUSE_MOVE: {
      if (!tc_bMouseSelecting && !tc_bWordSelecting) break;
      INDEX iLine, iChar;
      PositionFromPoint(fX, fY, iLine, iChar);
      if (tc_bMouseSelecting) {
        tc_ptmCursor->tm_iHardLine = iLine;
        tc_ptmCursor->tm_iCharacter = iChar;
        OnCursorMoved();
      } else {
        // The point goes into a copy, so the cursor keeps its place until ExtendSelectionByWords
        // has been given both.
        CTextMarker tmPoint = *tc_ptmCursor;
        tmPoint.tm_iHardLine = iLine;
        tmPoint.tm_iCharacter = iChar;
        ExtendSelectionByWords(tmPoint);
      }
      break;
    }
    case MET_LMOUSE_UP:
      // Takes the column where the drag ended, so that the next move up or down aims for it and
      // not for an older one.
      if (tc_bMouseSelecting || tc_bWordSelecting) StoreDesiredColumn();
      tc_bMouseSelecting = FALSE;
      tc_bWordSelecting = FALSE;
      // Another node may hold the capture by now, so it is released only if it is still this
      // control's.
      if (guiGetMouseCaptureNode() == this) guiReleaseMouseCapture();
      break;
    case MET_LMOUSE_DOWN2X: {
      INDEX iLine, iChar;
      PositionFromPoint(fX, fY, iLine, iChar);
      tc_ptmCursor->tm_iHardLine = iLine;
      tc_ptmCursor->tm_iCharacter = iChar;
      SelectWord();
      break;
    }
    case MET_MOUSEWHEELDOWN: {
      const CTextControlPreferences &tcp = guiGetTextControlPreferences();
      // The count comes from a preference file: the first soft line that
      // cannot move ends it.
      for (INDEX i = 0; i < tcp.tcp_iWheelLines; i++) {
        // The bottom leads: the top moves only if the bottom could. With 3 wheel lines and one row
        // left below, the view scrolls by one row and stops with the end of the text in sight.
        if (!SoftLineDown(*tc_ptmLastVisible)) break;
        SoftLineDown(*tc_ptmFirstVisible);
      }
      UpdateLastVisible();
      break;
    }
    case MET_MOUSEWHEELUP: {
      const CTextControlPreferences &tcp = guiGetTextControlPreferences();
      for (INDEX i = 0; i < tcp.tcp_iWheelLines; i++) {
        // Only the top is moved here; UpdateLastVisible then brings the bottom along.
        if (!SoftLineUp(*tc_ptmFirstVisible)) break;
      }
      UpdateLastVisible();
      break;
    }
    case MET_MOUSE_PROBE:
    case MET_RMOUSE_UP:
    case MET_RMOUSE_DOWN:
    case MET_RMOUSE_DOWN2X:
    case MET_MMOUSE_UP:
    case MET_MMOUSE_DOWN:
    case MET_MMOUSE_DOWN2X: break;
  }
  return TRUE;
}

// Copies the edited text into the CText that the data path resolves to, line by line, between a
// notification before the change and a write after it. It does nothing without a path, without a
// resolved object or if the type has another name.
void CTextControl::WriteValue(void) {
  CText *ptxt = GetText();
  if (ptxt == nullptr || bc_pdpDataPath == nullptr) return;
  const CMetaPointer mp = bc_pdpDataPath->ResolveFrom(0, 0);
  if (mp.mp_pdtType == nullptr || mp.mp_pvObject == nullptr) return;
  if (strCompareNoCase(mp.mp_pdtType->dt_idName.GetText(), "CText") != 0) return;
  CText *ptxtTarget = static_cast<CText *>(mp.mp_pvObject);
  // When the path leads to the control's own text there is nothing to copy, and going on would
  // delete the very lines that are the source.
  if (ptxtTarget == ptxt) return;
  guiDataPathNotify(*bc_pdpDataPath, 0);
  for (INDEX i = 0; i < ptxtTarget->txt_chlHardLines.Count(); i++) txtDeleteHardLine(ptxtTarget->txt_chlHardLines[i]);
  // The old lines are already deleted, so the count is reset before anything else can reach their
  // pointers.
  ptxtTarget->txt_chlHardLines.ssa_ctUsed = 0;
  for (INDEX i = 0; i < ptxt->txt_chlHardLines.Count(); i++) {
    const CHardLine &hl = *ptxt->txt_chlHardLines[i];
    // Each line is created anew, so the two texts share no line objects and either can delete its
    // own.
    CHardLine *phl = txtNewHardLine(hl.hl_strLine);
    phl->hl_aubAttributes = hl.hl_aubAttributes;
    ptxtTarget->txt_chlHardLines.Add(phl);
  }
  ptxtTarget->txt_aatAttributes = ptxt->txt_aatAttributes;
  // Taking over the change count leaves both texts with the same value after the copy.
  ptxtTarget->rs_sqChangeCount = ptxt->rs_sqChangeCount;
  guiDataPathWrite(*bc_pdpDataPath, 0);
}

MD_DECLARATIONS(DovuvaDuz) {
  // These are the bits held in tc_ulFlags; word wrap is the one that the layout and scrolling code
  // tests.
  MD_ENUM(TextControlFlags, 1)
    MD_VALUE(TCF_WORD_WRAP, "Word wrap")
    MD_VALUE(TCF_READ_ONLY, "Read only")
  MD_END_ENUM()
  MD_CLASS(ITextControl, IBaseControl, 1)
  MD_END_CLASS()
  MD_CLASS(CTextControl, CBaseControl, 1)
  MD_END_CLASS()
}
