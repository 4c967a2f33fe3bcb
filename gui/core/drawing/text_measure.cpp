/*
 * Measures text, draw ports and icons in whole pixels for layout code. Each text function looks
 * its font up first and reports and returns zero when there is none. Plain texts go to the gfu
 * functions, whose results are cut to whole pixels, while accelerated texts are walked byte by
 * byte here, with widths summed per character and heights per line.
 */
#include "gui/core/drawing/text_measure.h"

#include <algorithm>

#include "core/errors/code_guard.h"
#include "gui/core/drawing/gui_fonts.h"
#include "gui/core/drawing/gui_icons.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/font.h"
#include "platform/gfx/text.h"

namespace {
// The font's line height at the instance's scale, whole pixels.
SLONG LineHeight(const CFontInstance *pfi) {
  const CFont *pfnt = pfi->GetFont();
  if (pfnt == nullptr) return 0;
  // The product is cut, not rounded: a cell height of 15 at scale 1.5 gives 22.
  return SLONG(FLOAT(pfnt->fnt_pixScrCellHeight) * pfi->fi_fScale);
}

// The byte is unsigned so that characters above 127 give no negative index; a character the font
// lacks adds no width.
SLONG Advance(const CFontInstance *pfi, UBYTE ub) {
  const CFontCharacter *pfc = pfi->GetCharacter(INDEX(ub));
  return pfc != nullptr ? SLONG(pfc->fc_ulScrCellWidth) : 0;
}
}  // namespace

Vector2l guiGetTextExtent(const char *strText, IDENT idFont) {
  CFontInstance *pfi = guiGetFont(idFont);
  if (CODEGUARD_FAILS(pfi != nullptr)) return {0, 0};
  const Vector2f v = gfuGetTextExtent(strText, pfi);
  return {SLONG(v.x), SLONG(v.y)};
}

SLONG guiGetTextWidth(const char *strText, IDENT idFont) {
  CFontInstance *pfi = guiGetFont(idFont);
  if (CODEGUARD_FAILS(pfi != nullptr)) return 0;
  return SLONG(gfuGetTextWidth(strText, pfi));
}

INDEX guiGetFittingTextLength(const char *strText, IDENT idFont, SLONG slWidth) {
  CFontInstance *pfi = guiGetFont(idFont);
  if (CODEGUARD_FAILS(pfi != nullptr)) return 0;
  return gfuGetFittingLength(strText, pfi, slWidth);
}

SLONG guiGetTextHeight(const char *strText, IDENT idFont) {
  CFontInstance *pfi = guiGetFont(idFont);
  if (CODEGUARD_FAILS(pfi != nullptr)) return 0;
  return SLONG(gfuGetTextHeight(strText, pfi));
}

Vector2l guiGetAcceleratedTextExtent(const char *strText, IDENT idFont) {
  CFontInstance *pfi = guiGetFont(idFont);
  if (CODEGUARD_FAILS(pfi != nullptr)) return {0, 0};
  if (strText == nullptr) strText = "";
  SLONG slLine = 0, slWidest = 0, slHeight = 0;
  // For "A&&&B" the first '&' is counted and the second skipped with it, the third marks B, so the
  // width is that of "A&B". A single '&' at the end adds nothing, but one before a line feed is
  // counted.
  for (const char *pch = strText; *pch != 0; pch++) {
    const CHAR ch = *pch;
    if (ch == '\n') {
      slWidest = std::max(slWidest, slLine);
      slLine = 0;
      slHeight += LineHeight(pfi);
      continue;
    }
    // A mark takes no room, also with nothing after it to mark.
    if (ch == '&' && pch[1] != '&' && pch[1] != '\n') continue;
    slLine += Advance(pfi, UBYTE(ch));
    // A pair shows one '&', as the drawing shows it; a third '&' marks again.
    if (ch == '&' && pch[1] == '&') pch++;
  }
  slWidest = std::max(slWidest, slLine);
  // The last line has no line feed to count it, so it is added here; empty or null text is
  // therefore one line high.
  return {slWidest, slHeight + LineHeight(pfi)};
}

SLONG guiGetAcceleratedTextWidth(const char *strText, IDENT idFont) {
  return guiGetAcceleratedTextExtent(strText, idFont).x;
}

SLONG guiGetDrawPortWidth(const CDrawPort &dp) { return dp.dp_pixRight - dp.dp_pixLeft; }

SLONG guiGetDrawPortHeight(const CDrawPort &dp) { return dp.dp_pixBottom - dp.dp_pixTop; }

Vector2l guiGetDrawPortSize(const CDrawPort &dp) { return {guiGetDrawPortWidth(dp), guiGetDrawPortHeight(dp)}; }

SLONG guiGetIconWidth(IDENT idIcon) { return guiGetIconSize(idIcon).x; }

SLONG guiGetIconHeight(IDENT idIcon) { return guiGetIconSize(idIcon).y; }

Vector2l guiGetIconSize(IDENT idIcon) {
  const GuiIcon gi = guiGetIcon(idIcon);
  return {gi.gi_boxRect.x1 - gi.gi_boxRect.x0, gi.gi_boxRect.y1 - gi.gi_boxRect.y0};
}
