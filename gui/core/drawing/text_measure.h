#pragma once
// Measuring for layouts: texts in a registered GUI font (plain, or with the
// '&' marks of accelerators that take no room), draw ports and icons.

#include "core/ident/ident.h"
#include "core/math/vector.h"
#include "core/types.h"

class CDrawPort;

// An unregistered font is a code-guard report and (0, 0) or 0.
Vector2l guiGetTextExtent(const char *strText, IDENT idFont);
SLONG guiGetTextWidth(const char *strText, IDENT idFont);
SLONG guiGetTextHeight(const char *strText, IDENT idFont);
// The bytes of the text's longest head of whole characters, before any line
// feed, that is at most slWidth wide; read in one pass up to where it stops
// fitting.
INDEX guiGetFittingTextLength(const char *strText, IDENT idFont, SLONG slWidth);
// A '&' before another character marks it and is not measured; "&&" and a
// '&' before a line break or at the end are measured as '&'.
Vector2l guiGetAcceleratedTextExtent(const char *strText, IDENT idFont);
SLONG guiGetAcceleratedTextWidth(const char *strText, IDENT idFont);

SLONG guiGetDrawPortWidth(const CDrawPort &dp);
SLONG guiGetDrawPortHeight(const CDrawPort &dp);
Vector2l guiGetDrawPortSize(const CDrawPort &dp);

// The size of the registered icon's rectangle.
SLONG guiGetIconWidth(IDENT idIcon);
SLONG guiGetIconHeight(IDENT idIcon);
Vector2l guiGetIconSize(IDENT idIcon);
