#pragma once
// Measuring and printing UTF-8 text with a font instance, in pixels of the
// current draw port.

#include "core/color/color.h"
#include "core/math/vector.h"
#include "core/types.h"

class CFontInstance;

// The font instance printing uses; none at first.
void gfuSetFont(CFontInstance *pfi);
CFontInstance *gfuGetFont(void);
// Width and height of the text; with no font instance given, the current
// one. (0, 0) without text or font.
Vector2f gfuGetTextExtent(const char *strText, CFontInstance *pfi);
FLOAT gfuGetTextWidth(const char *strText, CFontInstance *pfi);
FLOAT gfuGetTextHeight(const char *strText, CFontInstance *pfi);
// The bytes of the text's longest head of whole characters, before any line
// feed, whose width in whole pixels (as gfuGetTextWidth gives it, cut to an
// integer) is at most slMaxWidth; the text is read only up to the first
// character that does not fit.
INDEX gfuGetFittingLength(const char *strText, CFontInstance *pfi, SLONG slMaxWidth);
// Draws the text with the current font instance, its top-left at the
// position; line feeds start new lines.
void gfuPrintText(const char *strText, const Vector3f &vPos, COLOR col);

// Quads drawn per batch.
constexpr INDEX GFU_TEXT_BATCH_QUADS = 160;
