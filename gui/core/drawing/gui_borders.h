#pragma once
// Borders: named frames of one-pixel lines. Each edge lists its line colours
// from the outside in; the count is the edge's width. A bevel is different
// colours on the left/top and right/bottom edges. GUI thread only.

#include "core/color/color.h"
#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/math/box.h"
#include "core/meta/types/type_variable.h"

class CDrawPort;

class CGuiBorder {
public:
  CStaticStackArray<COLOR> gb_acolX0;  // left
  CStaticStackArray<COLOR> gb_acolY0;  // top
  CStaticStackArray<COLOR> gb_acolX1;  // right
  CStaticStackArray<COLOR> gb_acolY1;  // bottom

  CGuiBorder(void);
};

enum GuiBorderEdge : INDEX {
  GBE_LEFT = 0,
  GBE_TOP = 1,
  GBE_RIGHT = 2,
  GBE_BOTTOM = 3,
};

// A new, empty border to fill; null (reported) for an identifier registered
// already.
CGuiBorder *guiRegisterBorder(IDENT idBorder);
// Appends a colour to one edge (0 left, 1 top, 2 right, 3 bottom; others add
// nothing).
void guiAddBorderEdgeLine(CGuiBorder *pgb, INDEX iEdge, COLOR col);
// Appends one colour to each edge.
void guiAddBorderLine(CGuiBorder *pgb, COLOR colLeft, COLOR colTop, COLOR colRight, COLOR colBottom);
CGuiBorder *guiFindBorder(IDENT idBorder);
// The line counts (left, top, right, bottom); (1, 1, 1, 1) for none.
Box2l guiGetBorderWidths(const CGuiBorder *pgb);
// Draws the registered border around the port; an unknown one as a red
// frame.
void guiDrawBorder(CDrawPort *pdp, IDENT idBorder);
void guiDrawBorderLines(CDrawPort *pdp, const CGuiBorder *pgb);
