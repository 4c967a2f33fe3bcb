/*
 * Turns a caption and its modifiers into positioned lines of text and paints them. The setters
 * store a value, drop the cached results that depend on it and return whether anything changed;
 * the work waits until a size or a paint is asked for. Layout then joins source text and
 * modifiers, feeds the characters to a line breaker that emits lines, and finally places the whole
 * block vertically. Painting first takes the port's size as the client box, so a changed port size
 * lays the text out again. The breaker's scratch vectors are shared by all adapters, so layouts
 * must not overlap.
 */
#include "gui/core/drawing/text_adapter.h"

#include <cstring>
#include <vector>

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/text/utf8.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/drawing/gui_fonts.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/font.h"

namespace {
// Inverted on purpose, with its near edges beyond its far ones. While the client box equals it,
// Layout produces no lines for multi-line or ellipsis text, which need a real width.
constexpr Box2l UNDEFINED_BOX = {0x7FFFFFFF, 0x7FFFFFFF, SLONG(0x80000000u), SLONG(0x80000000u)};
// Takes the place of a line feed when the text is not multi-line, so that the text stays on one
// line.
constexpr WCHAR WC_BELL = 7;

// One character of the line being built. A hidden entry stays in the
// line's text for the drawing (an accelerator mark, the second '&' of a
// pair) but takes no room.
struct LineEntry {
  WCHAR le_wc;
  // Zero for a hidden entry, whatever advance was passed to Add.
  SLONG le_slAdvance;
  BOOL le_bHidden;
};

// Scratch storage that keeps its room between layouts.
struct BreakerScratch {
  std::vector<LineEntry> bs_ale;      // the current line
  std::vector<LineEntry> bs_aleWord;  // the word a word break moves on
  std::vector<CHAR> bs_achText;       // a line's text as UTF-8
};

BreakerScratch &Scratch(void) {
  static BreakerScratch bs;
  return bs;
}

// Builds the lines of one layout.
class CLineBreaker {
public:
  // The font instance must have a font, since its cell height is read here; Layout checks that
  // before. The shared vector may hold entries of an earlier layout and is cleared.
  CLineBreaker(CTextAdapterImp &tai, CFontInstance *pfi, SQUAD sqAvailable)
      : lb_tai(tai), lb_pfi(pfi), lb_sqAvailable(sqAvailable), lb_ale(Scratch().bs_ale) {
    lb_ale.clear();
    lb_slTracking = pfi->fi_slTracking;
    lb_slLineHeight = pfi->GetFont()->fnt_pixScrCellHeight;
  }

  // A character the font does not have advances by 0, so it stays in the line's text without
  // widening it.
  SLONG Advance(WCHAR wc) const {
    const CFontCharacter *pfc = lb_pfi->GetCharacter(INDEX(wc));
    return pfc != nullptr ? SLONG(pfc->fc_ulScrCellWidth) : 0;
  }
  // The line's width with one more character of the advance.
  SQUAD WidthWith(SLONG slAdvance) const { return lb_sqWidth + SQUAD(lb_ctVisible) * lb_slTracking + slAdvance; }
  BOOL IsEmpty(void) const { return lb_ale.empty(); }
  void Add(WCHAR wc, SLONG slAdvance, BOOL bHidden) {
    lb_ale.push_back({wc, bHidden ? 0 : slAdvance, bHidden});
    if (bHidden) return;
    lb_sqWidth += slAdvance;
    lb_ctVisible++;
  }
  // The exact reverse of Add, so that width and visible count keep matching the entries. The line
  // must not be empty.
  void RemoveLast(void) {
    const LineEntry &le = lb_ale.back();
    if (!le.le_bHidden) {
      lb_sqWidth -= le.le_slAdvance;
      lb_ctVisible--;
    }
    lb_ale.pop_back();
  }
  void Emit(void);
  void BreakAtLastSpace(void);
  void CutWithEllipsis(void);
  void PlaceVertically(void);

private:
  CTextAdapterImp &lb_tai;
  CFontInstance *lb_pfi;
  SQUAD lb_sqAvailable;
  std::vector<LineEntry> &lb_ale;
  // The sum of the visible advances without tracking, which is added from the visible count when a
  // width is needed. With two characters of 8 and tracking 1, WidthWith(8) gives 16 + 2 + 8 = 26.
  SQUAD lb_sqWidth = 0;
  INDEX lb_ctVisible = 0;
  SLONG lb_slTracking = 0;
  SLONG lb_slLineHeight = 0;
};

void CLineBreaker::Emit(void) {
  CTextAdapterImp &tai = lb_tai;
  // Tracking lies between characters, so there is one gap fewer than visible characters: three of
  // 8 with tracking 1 make 24 + 2 = 26.
  const SLONG slWidth = SLONG(lb_sqWidth + SQUAD(lb_slTracking) * (lb_ctVisible - 1));
  CTextLine &tl = tai.tai_atlLines.Push();
  const INDEX ctLines = tai.tai_atlLines.Count();
  tl.tl_vSize = {slWidth, lb_slLineHeight};
  if (ctLines > 1) {
    const CTextLine &tlPrevious = tai.tai_atlLines[ctLines - 2];
    tl.tl_vOffset.y = tlPrevious.tl_vOffset.y + tlPrevious.tl_vSize.y;
  } else {
    tl.tl_vOffset.y = 0;
  }
  const Box2l &boxClient = tai.tai_boxClient, &boxMargin = tai.tai_boxMargin;
  const SQUAD sqClient = SQUAD(boxClient.x1) - boxClient.x0;
  const SQUAD sqLeft = boxMargin.x0, sqRight = boxMargin.x1;
  SQUAD sqX = sqLeft;
  // Alignment counts only when the line and both margins fit; otherwise the line starts at the
  // left margin. With a client width of 100, margins of 5 and a line of 40, x is 5 for left, 30
  // for centre and 55 for right.
  if (sqClient >= sqLeft + sqRight + slWidth) {
    switch (tai.tai_gnaAlign.gna_gnah) {
      case GNAH_LEFT: break;
      case GNAH_CENTER: sqX = (sqClient - slWidth) / 2; break;
      // The left margin is what stays free on the right.
      case GNAH_RIGHT: sqX = sqClient - sqLeft - slWidth; break;
    }
  }
  tl.tl_vOffset.x = SLONG(sqX);
  if (slWidth > tai.tai_vLinesSize.x) tai.tai_vLinesSize.x = slWidth;
  tai.tai_vLinesSize.y += lb_slLineHeight;
  std::vector<CHAR> &ach = Scratch().bs_achText;
  // Reserves three UTF-8 bytes per entry and one for the terminating zero; hidden entries are
  // written too, so they count.
  ach.resize(lb_ale.size() * 3 + 1);
  INDEX iWrite = 0;
  for (const LineEntry &le : lb_ale) strEncodeUTF8Char(le.le_wc, ach.data(), iWrite);
  ach[iWrite] = 0;
  tl.tl_strText = ach.data();
  lb_ale.clear();
  lb_sqWidth = 0;
  lb_ctVisible = 0;
}

void CLineBreaker::BreakAtLastSpace(void) {
  INDEX iSpace = -1;
  // Stops at 1, because breaking at a space in first place would emit an empty line. Without a
  // usable space the whole line is emitted as it is.
  for (INDEX i = INDEX(lb_ale.size()) - 1; i >= 1; i--) {
    if (lb_ale[i].le_wc == ' ') {
      iSpace = i;
      break;
    }
  }
  if (iSpace < 0) {
    Emit();
    return;
  }
  std::vector<LineEntry> &aleWord = Scratch().bs_aleWord;
  // Copied first, since the entries are about to be removed and Emit clears the line. For "ab cd"
  // the copy is "cd", the line goes out as "ab", the space is dropped and "cd" begins the next
  // line.
  aleWord.assign(lb_ale.begin() + iSpace + 1, lb_ale.end());
  while (INDEX(lb_ale.size()) > iSpace) RemoveLast();
  Emit();
  for (const LineEntry &le : aleWord) Add(le.le_wc, le.le_slAdvance, le.le_bHidden);
}

void CLineBreaker::CutWithEllipsis(void) {
  if (lb_ale.empty()) return;
  const SLONG slDot = Advance('.');
  // Three dots add three characters and so make visible count + 2 gaps. With 50 available, dots of
  // 4 and tracking 1, five characters of 8 need 40 + 7 + 12 = 59; after one is removed, 32 + 6 +
  // 12 = 50 fits.
  auto Fits = [&] { return lb_sqWidth + SQUAD(lb_ctVisible + 2) * lb_slTracking + 3 * SQUAD(slDot) <= lb_sqAvailable; };
  while (!lb_ale.empty() && !Fits()) RemoveLast();
  // A mark left at the end would mark the first dot.
  while (!lb_ale.empty() && lb_ale.back().le_bHidden) RemoveLast();
  // Where not even the dots fit, the line stays empty.
  if (lb_ale.empty() && !Fits()) return;
  for (INDEX i = 0; i < 3; i++) Add('.', slDot, FALSE);
}

// Until now the first line lies at y 0; this shifts all lines by one amount. With a client height
// of 100, margins of 10 and 30 of text, that is 10 for top, 35 for centre and 60 for bottom.
void CLineBreaker::PlaceVertically(void) {
  CTextAdapterImp &tai = lb_tai;
  const Box2l &boxClient = tai.tai_boxClient, &boxMargin = tai.tai_boxMargin;
  const SQUAD sqClient = SQUAD(boxClient.y1) - boxClient.y0;
  const SQUAD sqTop = boxMargin.y0, sqBottom = boxMargin.y1, sqText = tai.tai_vLinesSize.y;
  SQUAD sqY = sqTop;
  if (sqTop + sqBottom + sqText <= sqClient) {
    switch (tai.tai_gnaAlign.gna_gnav) {
      case GNAV_TOP: break;
      case GNAV_CENTER: sqY = (sqClient - sqText) / 2; break;
      case GNAV_BOTTOM: sqY = sqClient - sqTop - sqText; break;
    }
  }
  for (INDEX i = 0; i < tai.tai_atlLines.Count(); i++) tai.tai_atlLines[i].tl_vOffset.y += SLONG(sqY);
  // Comes after the placement, which needs the bare text height; from here on the size includes
  // the margins.
  tai.tai_vLinesSize.x += boxMargin.x0 + boxMargin.x1;
  tai.tai_vLinesSize.y += boxMargin.y0 + boxMargin.y1;
}

void EmptyLines(CStaticStackArray<CTextLine> &atl) {
  while (atl.Count() > 0) atl.RemoveAt(atl.Count() - 1);
}
}  // namespace

CTextAdapterImp::CTextAdapterImp(void) {
  tai_atlLines.SetGrowStep(16);
  tai_ctmModifiers.SetGrowStep(16);
}

// The array holds plain pointers made by AddModifier, so the objects are deleted here.
CTextAdapterImp::~CTextAdapterImp(void) {
  for (INDEX i = 0; i < tai_ctmModifiers.Count(); i++) delete tai_ctmModifiers[i];
}

CTextAdapter::CTextAdapter(void) : ta_tai(new CTextAdapterImp) {}

CTextAdapter::~CTextAdapter(void) { delete ta_tai; }

// Clears before it sets, so a bit in both masks ends up set. A real change drops the layout, while
// an unchanged value keeps it and returns FALSE.
BOOL CTextAdapter::SetFlag(ULONG ulSet, ULONG ulClear) {
  const ULONG ulOld = ta_tai->tai_ulFlags;
  const ULONG ulNew = (ulOld & ~ulClear) | ulSet;
  if (ulNew == ulOld) return FALSE;
  ta_tai->tai_ulFlags = ulNew & ~ULONG(TAF_LAYOUT_VALID);
  return TRUE;
}

BOOL CTextAdapter::SetText(const char *strText) {
  CTextAdapterImp &tai = *ta_tai;
  if (strText == nullptr) strText = "";
  // Case matters: "x" and "X" are different captions.
  if (std::strcmp(tai.tai_strSourceText.Text(), strText) == 0) return FALSE;
  tai.tai_strSourceText = strText;
  // The joined text is built from the source text and the lines from the joined text, so both
  // become invalid.
  tai.tai_ulFlags &= ~ULONG(TAF_LAYOUT_VALID | TAF_MODIFIED_VALID);
  tai.tai_strModifiedText = "";
  return TRUE;
}

BOOL CTextAdapter::SetFont(IDENT idFont) {
  if (ta_tai->tai_idFont == idFont) return FALSE;
  ta_tai->tai_idFont = idFont;
  ta_tai->tai_ulFlags &= ~ULONG(TAF_LAYOUT_VALID);
  return TRUE;
}

BOOL CTextAdapter::SetColor(IDENT idColor) {
  if (ta_tai->tai_idColor == idColor) return FALSE;
  // The layout stays valid, because colours are used at painting and do not affect positions.
  ta_tai->tai_idColor = idColor;
  return TRUE;
}

BOOL CTextAdapter::SetAcceleratorColor(IDENT idColor) {
  if (ta_tai->tai_idAcclrColor == idColor) return FALSE;
  ta_tai->tai_idAcclrColor = idColor;
  return TRUE;
}

BOOL CTextAdapter::SetAlign(const CGNodeAlign &gna) {
  if (ta_tai->tai_gnaAlign == gna) return FALSE;
  ta_tai->tai_gnaAlign = gna;
  ta_tai->tai_ulFlags &= ~ULONG(TAF_LAYOUT_VALID);
  return TRUE;
}

BOOL CTextAdapter::SetClientBox(const Box2l &box) {
  if (ta_tai->tai_boxClient == box) return FALSE;
  ta_tai->tai_boxClient = box;
  ta_tai->tai_ulFlags &= ~ULONG(TAF_LAYOUT_VALID);
  return TRUE;
}

BOOL CTextAdapter::SetMargin(const Box2l &box) {
  if (ta_tai->tai_boxMargin == box) return FALSE;
  ta_tai->tai_boxMargin = box;
  ta_tai->tai_ulFlags &= ~ULONG(TAF_LAYOUT_VALID);
  return TRUE;
}

BOOL CTextAdapter::SetMultiLine(BOOL bMultiLine) {
  return bMultiLine ? SetFlag(TAF_MULTI_LINE, 0) : SetFlag(0, TAF_MULTI_LINE);
}

BOOL CTextAdapter::SetWordWrap(BOOL bWordWrap) {
  // Word wrap, character wrap and ellipsis exclude each other, so turning one on clears the other
  // two. Turning it off does not bring them back.
  return bWordWrap ? SetFlag(TAF_WORD_WRAP, TAF_CHAR_WRAP | TAF_ELLIPSIS) : SetFlag(0, TAF_WORD_WRAP);
}

BOOL CTextAdapter::SetEllipsis(BOOL bEllipsis) {
  return bEllipsis ? SetFlag(TAF_ELLIPSIS, TAF_WORD_WRAP | TAF_CHAR_WRAP) : SetFlag(0, TAF_ELLIPSIS);
}

BOOL CTextAdapter::SetAcceleratorMode(BOOL bMarks, BOOL bShow) {
  const ULONG ulSet = (bMarks ? ULONG(TAF_ACCELERATORS) : 0) | (bShow ? ULONG(TAF_SHOW_ACCELERATORS) : 0);
  // Whatever is not set is cleared in the same call: marks on and show off sets the first bit and
  // clears the second.
  return SetFlag(ulSet, (TAF_ACCELERATORS | TAF_SHOW_ACCELERATORS) & ~ulSet);
}

IDENT CTextAdapter::GetFont(void) const { return ta_tai->tai_idFont; }

CGNodeAlign CTextAdapter::GetAlign(void) const { return ta_tai->tai_gnaAlign; }

BOOL CTextAdapter::AddModifier(const char *strText, IDENT idModifier, INDEX iPriority, BOOL bPrefix) {
  CTextAdapterImp &tai = *ta_tai;
  for (INDEX i = 0; i < tai.tai_ctmModifiers.Count(); i++) {
    // An identifier names one modifier, which RemoveModifier relies on when it stops at the first
    // match.
    if (CODEGUARD_FAILS(tai.tai_ctmModifiers[i]->tm_idModifier != idModifier)) return FALSE;
  }
  TextModifier *ptm = new TextModifier;
  ptm->tm_idModifier = idModifier;
  ptm->tm_strText = strText != nullptr ? strText : "";
  ptm->tm_iPriority = iPriority;
  ptm->tm_bPrefix = bPrefix;
  tai.tai_ctmModifiers.Push(ptm);
  tai.tai_ulFlags &= ~ULONG(TAF_MODIFIED_VALID | TAF_LAYOUT_VALID);
  tai.tai_strModifiedText = "";
  return TRUE;
}

BOOL CTextAdapter::AddPrefixModifier(const char *strText, IDENT idModifier, INDEX iPriority) {
  return AddModifier(strText, idModifier, iPriority, TRUE);
}

BOOL CTextAdapter::AddSuffixModifier(const char *strText, IDENT idModifier, INDEX iPriority) {
  return AddModifier(strText, idModifier, iPriority, FALSE);
}

BOOL CTextAdapter::RemoveModifier(IDENT idModifier) {
  CTextAdapterImp &tai = *ta_tai;
  CStaticStackArray<TextModifier *> &aptm = tai.tai_ctmModifiers;
  for (INDEX i = 0; i < aptm.Count(); i++) {
    if (aptm[i]->tm_idModifier != idModifier) continue;
    delete aptm[i];
    // The last entry fills the gap, which also works when the removed entry is the last one
    // itself.
    aptm[i] = aptm[aptm.Count() - 1];
    aptm.RemoveAt(aptm.Count() - 1);
    tai.tai_ulFlags &= ~ULONG(TAF_MODIFIED_VALID | TAF_LAYOUT_VALID);
    tai.tai_strModifiedText = "";
    return TRUE;
  }
  return FALSE;
}

// Applies the modifiers in array order, each to the result so far: "Map" with the prefix "New" and
// then the suffix "Beta" becomes "New - Map - Beta". When the text is still empty the modifier
// stands alone, without a separator.
void CTextAdapter::BuildModifiedText(void) {
  CTextAdapterImp &tai = *ta_tai;
  if (tai.tai_ulFlags & TAF_MODIFIED_VALID) return;
  CString strText = tai.tai_strSourceText;
  for (INDEX i = 0; i < tai.tai_ctmModifiers.Count(); i++) {
    const TextModifier &tm = *tai.tai_ctmModifiers[i];
    if (strText.IsEmpty()) {
      strText = tm.tm_strText;
    } else if (tm.tm_bPrefix) {
      strText = strPrintF("%1 - %2", tm.tm_strText, strText);
    } else {
      strText = strPrintF("%1 - %2", strText, tm.tm_strText);
    }
  }
  tai.tai_strModifiedText = strText;
  tai.tai_ulFlags |= TAF_MODIFIED_VALID;
}

CString CTextAdapter::GetModifiedText(void) {
  BuildModifiedText();
  return ta_tai->tai_strModifiedText;
}

void CTextAdapter::Layout(void) {
  CTextAdapterImp &tai = *ta_tai;
  if (tai.tai_ulFlags & TAF_LAYOUT_VALID) return;
  EmptyLines(tai.tai_atlLines);
  tai.tai_vLinesSize = {0, 0};
  BuildModifiedText();
  // Set before the early returns below, so a layout that ends without lines also counts as done
  // and is not tried again until a setter drops it.
  tai.tai_ulFlags |= TAF_LAYOUT_VALID;

  const ULONG ulFlags = tai.tai_ulFlags;
  if (tai.tai_idFont == IDENT() || tai.tai_strModifiedText.IsEmpty()) return;
  CFontInstance *pfi = guiGetFont(tai.tai_idFont);
  if (CODEGUARD_FAILS(pfi != nullptr)) return;
  CFont *pfnt = pfi->GetFont();
  if (pfnt == nullptr) return;
  // A reloaded font: the instance follows to the current resource.
  if (pfnt != pfi->fi_pfFont.Get()) pfi->fi_pfFont = pfnt;
  const BOOL bMultiLine = (ulFlags & TAF_MULTI_LINE) != 0;
  const BOOL bEllipsis = (ulFlags & TAF_ELLIPSIS) != 0;
  const BOOL bWrap = bMultiLine && (ulFlags & (TAF_WORD_WRAP | TAF_CHAR_WRAP)) != 0;
  const BOOL bMarks = (ulFlags & TAF_ACCELERATORS) != 0;
  if ((bMultiLine || bEllipsis) && tai.tai_boxClient == UNDEFINED_BOX) return;
  const Box2l &boxClient = tai.tai_boxClient, &boxMargin = tai.tai_boxMargin;
  // Computed in the wider type because the subtraction for UNDEFINED_BOX does not fit into an
  // SLONG. Single-line text without ellipsis gets here with such a box and does not use the
  // result.
  const SQUAD sqAvailable = SQUAD(boxClient.x1) - boxClient.x0 - boxMargin.x1 - boxMargin.x0;
  if ((bMultiLine || bEllipsis) && sqAvailable < 1) return;

  CLineBreaker lb(tai, pfi, sqAvailable);
  const CHAR *str = tai.tai_strModifiedText.Text();
  INDEX iRead = 0;
  for (;;) {
    WCHAR wc = strDecodeUTF8Char(str, iRead);
    if (wc == 0) {
      // Only pending text makes a last line: "a\n" gives one line in multi-line mode, while
      // "a\n\nb" gives three, the middle one empty.
      if (!lb.IsEmpty()) lb.Emit();
      break;
    }
    if (wc == '\n') {
      if (bMultiLine) {
        lb.Emit();
        continue;
      }
      wc = WC_BELL;
    }
    // '&' before another character marks it and takes no room; a pair is
    // one plain '&' (its second half kept for the drawing, which reads the
    // pair alike).
    BOOL bPair = FALSE;
    if (wc == '&' && bMarks) {
      // The read position is already past the '&', so this is the following byte. An '&' before a
      // line feed or at the end of the text marks nothing and is laid out as a plain character.
      const CHAR chNext = str[iRead];
      if (chNext == '&') {
        bPair = TRUE;
      } else if (chNext != '\n' && chNext != 0) {
        lb.Add('&', 0, TRUE);
        continue;
      }
    }
    const SLONG slAdvance = lb.Advance(wc);
    const BOOL bTooWide = lb.WidthWith(slAdvance) > sqAvailable;
    if (bWrap && bTooWide) {
      // A space that does not fit ends the line and is dropped, so the next line does not start
      // with it.
      if (wc == ' ') {
        lb.Emit();
        continue;
      }
      // After either kind of break the character itself is still to be placed; the Add below puts
      // it on the new line.
      if (ulFlags & TAF_CHAR_WRAP) {
        lb.Emit();
      } else {
        lb.BreakAtLastSpace();
      }
    } else if (bEllipsis && bTooWide) {
      lb.CutWithEllipsis();
      // The rest of the line is dropped; a line feed still ends it.
      while (str[iRead] != 0 && !(bMultiLine && str[iRead] == '\n')) iRead++;
      continue;
    }
    lb.Add(wc, slAdvance, FALSE);
    if (bPair) {
      // The hidden half follows the visible one, so the line's text keeps "&&" while its width
      // counts one '&'. The read position moves on so that the second half is not read as a mark.
      lb.Add('&', 0, TRUE);
      iRead++;
    }
  }
  lb.PlaceVertically();
}

Vector2l CTextAdapter::GetTextSize(void) {
  Layout();
  return ta_tai->tai_vLinesSize;
}

Vector2l CTextAdapter::GetUnboundedTextSize(void) {
  // So large a box keeps wrapping and ellipsis from setting in, though line feeds still break
  // multi-line text. The box stays in place until the next SetClientBox, which painting calls with
  // the port's size.
  SetClientBox({0, 0, 0x7FFFFFFF, 0x7FFFFFFF});
  Layout();
  return ta_tai->tai_vLinesSize;
}

void CTextAdapter::Paint(CDrawPort *pdp, BOOL bDisabled) {
  PaintWithColors(pdp, ta_tai->tai_idColor, ta_tai->tai_idAcclrColor, bDisabled);
}

void CTextAdapter::PaintWithColors(CDrawPort *pdp, IDENT idColor, IDENT idAcclrColor, BOOL bDisabled) {
  CTextAdapterImp &tai = *ta_tai;
  // Must come before Layout, which wraps and aligns within this box. With an unchanged port size
  // it changes nothing, and the cached lines are used again.
  SetClientBox({0, 0, pdp->GetWidth(), pdp->GetHeight()});
  Layout();
  if (tai.tai_idFont == IDENT() || idColor == IDENT()) return;
  const BOOL bMarks = (tai.tai_ulFlags & TAF_ACCELERATORS) != 0;
  const BOOL bShow = (tai.tai_ulFlags & TAF_SHOW_ACCELERATORS) != 0;
  for (INDEX i = 0; i < tai.tai_atlLines.Count(); i++) {
    const CTextLine &tl = tai.tai_atlLines[i];
    // Lines laid out with marks still contain their '&' characters, which the accelerated drawing
    // interprets. bShow decides whether it shows the accelerators.
    if (bMarks) {
      guiDrawAcceleratedText(pdp, tl.tl_vOffset.x, tl.tl_vOffset.y, tai.tai_idFont, tl.tl_strText.Text(), idColor,
                             idAcclrColor, bShow, !bDisabled, FALSE);
    } else {
      guiDrawText(pdp, tl.tl_vOffset.x, tl.tl_vOffset.y, tai.tai_idFont, tl.tl_strText.Text(), idColor, !bDisabled);
    }
  }
}
