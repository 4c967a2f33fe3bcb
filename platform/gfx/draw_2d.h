#pragma once
// Immediate-mode drawing into the current draw port: clearing, points,
// solid and stippled lines, rectangle outlines, gradient fills,
// checkerboards, textured rectangles and the bone gizmo. Each sets a simple shader, hands its
// vertices to the back end as memory arrays and draws one batch. With the
// pixel projection, coordinates are pixels of the port, y downward, pixel
// centres at (x + 0.5, y + 0.5).

#include "core/math/box.h"
#include "core/math/matrix.h"
#include "platform/gfx/gfx_types.h"

class CTexture;

// A solid line's stipple.
constexpr ULONG GFU_SOLID = 0xFFFFFFFF;

void gfxClearColor(COLOR col);
void gfxClearRect(PIX pixX, PIX pixY, PIX pixWidth, PIX pixHeight, COLOR col);
void gfuDrawPoint(const Vector3f &v, COLOR col, FLOAT fSize);
void gfuDrawLine(const Vector3f &vFrom, const Vector3f &vTo, COLOR col, ULONG ulStipple);
void gfuDrawRect(const Box3f &box, COLOR col, ULONG ulStipple);
// Corner colours top-left, top-right, bottom-left, bottom-right.
void gfuFillRectGradient(const Box3f &box, COLOR colTopLeft, COLOR colTopRight, COLOR colBottomLeft,
                         COLOR colBottomRight);
void gfuFillDrawPort(COLOR col);
// Cells of the size in two colours, the top-left one in the first.
void gfuDrawCheckerboard(PIX pixCell, COLOR colA, COLOR colB);
void gfuDrawBone(const Matrix34f &m, FLOAT fLength, COLOR col);
// Binds the stipple texture to unit 0 with the pattern (bit 31 first).
void gfuSetLineStipple(ULONG ulPattern);
// The stipple texture was made anew and holds no pattern yet.
void gfuForgetLineStipple(void);
// A textured rectangle, texel times vertex colour; texture coordinates have
// three components. Corner colours top-left, top-right, bottom-left,
// bottom-right.
void gfuPutTexture(CTexture *ptex, const Box3f &boxScreen, const Box3f &boxTexture, COLOR colTopLeft, COLOR colTopRight,
                   COLOR colBottomLeft, COLOR colBottomRight);
