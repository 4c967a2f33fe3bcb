#pragma once
// What GUI nodes, controls and decorators paint with: frames, lines, filled
// boxes and gradients, icons, texture rectangles, plain text and text with
// accelerator marks. Each primitive begins the given port with the pixel
// projection, applies the GUI clip rectangle, looks its colours, icons and
// fonts up by identifier and ends the port again, also when drawing throws.
// Coordinates are pixels from the port's origin; lines run from pixel centre
// to one pixel centre past the last pixel covered. GUI thread only.

#include "core/color/color.h"
#include "core/ident/ident.h"
#include "core/math/box.h"
#include "core/types.h"

class CDrawPort;
struct GuiIcon;

void guiDrawFrame(CDrawPort *pdp, IDENT idColor);
void guiDrawLine(CDrawPort *pdp, SLONG slX0, SLONG slY0, SLONG slX1, SLONG slY1, IDENT idColor);
// The colour, alpha included, replaces the pixels of the box, or of the
// whole port without one.
void guiFillBox(CDrawPort *pdp, IDENT idColor, const Box2l *pbox);
// The first colour at the left, the second at the right. With bReserved set
// nothing is drawn.
void guiFillGradient(CDrawPort *pdp, IDENT idColorLeft, IDENT idColorRight, BOOL bReserved);
// The icon 1:1 with its top-left at (x, y).
void guiDrawIcon(CDrawPort *pdp, SLONG slX, SLONG slY, IDENT idIcon);
// The icon's whole texture from the port's top-left at one texel per pixel;
// beyond the texture its wrap mode decides.
void guiDrawIconTiled(CDrawPort *pdp, IDENT idIcon);
// A source rectangle (texels) of the icon's texture onto a destination box.
void guiDrawTextureRect(CDrawPort *pdp, const GuiIcon &gi, const Box2l &boxDestination, const Box2l &boxSource,
                        COLOR col);
void guiDrawIconTexture(CDrawPort *pdp, IDENT idIcon);
// UTF-8 text with its top-left at (x, y); disabled text takes
// "Color.Text_Disabled". An unknown font draws nothing (reported once).
void guiDrawText(CDrawPort *pdp, SLONG slX, SLONG slY, IDENT idFont, const char *strText, IDENT idColor, BOOL bEnabled);
// Text in which "&" marks the next character as the accelerator, drawn in
// the accent colour and underlined as the font preferences say; "&&" draws
// one plain "&". Later lines start at the port's left edge. Rotated text
// reads bottom to top from the port's bottom-left.
void guiDrawAcceleratedText(CDrawPort *pdp, SLONG slX, SLONG slY, IDENT idFont, const char *strText, IDENT idColor,
                            IDENT idAccentColor, BOOL bAccelerators, BOOL bEnabled, BOOL bRotated);
// The clip rectangle, in the coordinates of the port current when a
// primitive runs; only the top one counts. Both apply at once to the
// current port.
void guiPushClipRect(const Box2l &box);
// Nothing to pop only resets the scissor to the whole port.
void guiPopClipRect(void);
