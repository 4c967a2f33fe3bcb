#pragma once
// Each UTF-16 unit's cell in a font, found with one look-up: the width of its
// glyph, or, for a character the font has no glyph for, the width of the box
// drawn in its place. Text boxes walk every unit of a line on each cursor
// move, so the question is answered from a table made once per font.

#include "core/color/color.h"
#include "core/text/char_class.h"
#include "core/types.h"

class CFontInstance;

class CGlyphCells {
public:
  // Width in the low bits; the top bit marks a unit drawn as a box.
  static constexpr UWORD GC_BOX = 0x8000;
  const UWORD *gc_puwCells = nullptr;  // 65536 entries

  PIX Width(WCHAR wc) const { return PIX(gc_puwCells[wc] & ~GC_BOX); }
  BOOL IsBox(WCHAR wc) const { return (gc_puwCells[wc] & GC_BOX) != 0; }
};

// The cells of the instance's font; the table stays valid until the font's
// glyphs change. A character beyond U+FFFF is one box: its high surrogate
// holds the box's width, its low surrogate none. Units below 32 take the
// cell the font gives them and are never boxes, but for the unit that stands
// for a sequence that could not be read.
CGlyphCells guiGetGlyphCells(CFontInstance *pfi);

// The outline of a box inside a character's cell.
void guiDrawGlyphBox(PIX pixX, PIX pixY, PIX pixWidth, PIX pixHeight, COLOR col);
