/*
 * Answers how wide each UTF-16 unit is in a font and whether it shows as a box, from a table of
 * 65536 entries kept per font. A request stamps the font's current glyph data, finds the table by
 * font pointer and refills it when the stamp differs. The caller gets a bare pointer into a table
 * that stays owned here.
 */
#include "gui/core/drawing/glyph_cells.h"

#include <memory>
#include <vector>

#include "core/text/char_class.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/font.h"

namespace {
// The character whose cell a box takes: wide enough to be seen as one.
constexpr WCHAR BOX_CELL = u'M';
constexpr INDEX CT_UNITS = 0x10000;

struct GlyphTable {
  const CFont *gt_pfnt = nullptr;
  // What the table was made from: a font whose glyphs or look-up were
  // replaced or resized gets a new one.
  ULONG gt_ulStamp = 0;
  std::vector<UWORD> gt_auwCells;
};

ULONG Mix(ULONG ul, ULONG ulValue) { return (ul ^ ulValue) * 16777619u; }

// The array addresses reveal replaced arrays even when the counts are equal, and the cell widths
// go in by value because they can change in place.
ULONG StampOf(const CFont *pfnt) {
  const CStaticStackArray<INDEX> &aiLUT = pfnt->fnt_aiCharacterLUT;
  const CStaticStackArray<CFontCharacter> &afc = pfnt->fnt_afcFontCharacters;
  ULONG ul = 2166136261u;
  ul = Mix(ul, ULONG(aiLUT.Count()));
  ul = Mix(ul, ULONG(uintptr_t(aiLUT.Count() > 0 ? &aiLUT[0] : nullptr)));
  ul = Mix(ul, ULONG(afc.Count()));
  ul = Mix(ul, ULONG(uintptr_t(afc.Count() > 0 ? &afc[0] : nullptr)));
  for (INDEX i = 0; i < afc.Count(); i++) ul = Mix(ul, afc[i].fc_ulScrCellWidth);
  return ul;
}

// Only fifteen bits are kept, so a width cannot set the box flag; a missing glyph has width 0.
UWORD CellOf(const CFontCharacter *pfc) { return pfc != nullptr ? UWORD(pfc->fc_ulScrCellWidth & 0x7FFF) : 0; }

void Fill(GlyphTable &gt, CFontInstance *pfi, const CFont *pfnt) {
  const CStaticStackArray<INDEX> &aiLUT = pfnt->fnt_aiCharacterLUT;
  const INDEX ctGlyphs = pfnt->fnt_afcFontCharacters.Count();
  gt.gt_auwCells.assign(CT_UNITS, 0);
  const UWORD uwBox = UWORD(CellOf(pfi->GetCharacter(BOX_CELL)) | CGlyphCells::GC_BOX);
  for (INDEX i = 0; i < CT_UNITS; i++) {
    const BOOL bGlyph = i < aiLUT.Count() && aiLUT[i] >= 0 && aiLUT[i] < ctGlyphs;
    if (i < 32 && i != STR_REPLACEMENT_CHAR) {
      gt.gt_auwCells[i] = CellOf(pfi->GetCharacter(i));
    } else if (i >= 0xDC00 && i <= 0xDFFF) {
      // The pair's box is the high surrogate's cell.
      gt.gt_auwCells[i] = CGlyphCells::GC_BOX;
    } else if (bGlyph && !(i >= 0xD800 && i <= 0xDBFF)) {
      gt.gt_auwCells[i] = CellOf(pfi->GetCharacter(i));
    } else {
      // High surrogates land here even when the look-up has an entry for them, so with an M cell
      // of 9 a pair measures 9 + 0.
      gt.gt_auwCells[i] = uwBox;
    }
  }
}

std::vector<std::unique_ptr<GlyphTable>> &Tables(void) {
  // Each table is its own allocation, so growing the list does not move a table already found.
  static std::vector<std::unique_ptr<GlyphTable>> agt;
  return agt;
}

// Without a font every unit has width 0 and no box, and callers can index the result without a
// null test.
const UWORD *NoCells(void) {
  static const std::vector<UWORD> auw(CT_UNITS, 0);
  return auw.data();
}
}  // namespace

CGlyphCells guiGetGlyphCells(CFontInstance *pfi) {
  CGlyphCells gc;
  gc.gc_puwCells = NoCells();
  const CFont *pfnt = pfi != nullptr ? pfi->GetFont() : nullptr;
  if (pfnt == nullptr) return gc;
  const ULONG ulStamp = StampOf(pfnt);
  GlyphTable *pgt = nullptr;
  for (std::unique_ptr<GlyphTable> &p : Tables()) {
    if (p->gt_pfnt == pfnt) pgt = p.get();
  }
  if (pgt == nullptr) {
    Tables().push_back(std::make_unique<GlyphTable>());
    pgt = Tables().back().get();
    pgt->gt_pfnt = pfnt;
  }
  // A new table has stamp 0, which a computed stamp could equal, so emptiness is tested as well.
  if (pgt->gt_auwCells.empty() || pgt->gt_ulStamp != ulStamp) {
    Fill(*pgt, pfi, pfnt);
    pgt->gt_ulStamp = ulStamp;
  }
  gc.gc_puwCells = pgt->gt_auwCells.data();
  return gc;
}

void guiDrawGlyphBox(PIX pixX, PIX pixY, PIX pixWidth, PIX pixHeight, COLOR col) {
  // For a 10 by 20 cell at the origin the outline spans columns 1 to 8 and rows 4 to 15; a cell
  // under four pixels wide draws nothing.
  const PIX pixX0 = pixX + 1, pixX1 = pixX + pixWidth - 2;
  const PIX pixY0 = pixY + pixHeight / 5, pixY1 = pixY + pixHeight - pixHeight / 5 - 1;
  if (pixX1 <= pixX0 || pixY1 <= pixY0) return;
  gfxClearRect(pixX0, pixY0, pixX1 - pixX0 + 1, 1, col);
  gfxClearRect(pixX0, pixY1, pixX1 - pixX0 + 1, 1, col);
  gfxClearRect(pixX0, pixY0, 1, pixY1 - pixY0 + 1, col);
  gfxClearRect(pixX1, pixY0, 1, pixY1 - pixY0 + 1, col);
}
