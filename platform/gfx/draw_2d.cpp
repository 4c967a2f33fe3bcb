/*
 * Draws points, lines, rectangles, filled areas and textured quads at once through gfx_ftAPI. Each
 * primitive first disables all arrays, then sets the ones it needs, picks the simple shader that
 * reads exactly those, and issues the draw; disabling later would switch off what was just set.
 * Lines and outlines share SetLineStyle, which takes stipple patterns from one small texture that
 * is uploaded again only when the pattern changes. The draw port fill and the checkerboard are
 * built from gfuFillRectGradient.
 */
#include "platform/gfx/draw_2d.h"

#include <cmath>

#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/simple_shaders.h"
#include "platform/textures/texture_upload.h"

namespace {
// The pattern last uploaded into the stipple texture, while it holds one.
ULONG gfu_ulStipple = 0;
// A separate flag, because no value of the pattern itself can mean that nothing was uploaded.
BOOL gfu_bStippleUploaded = FALSE;

// The stride of 12 bytes is three packed floats.
void SetPositions(const Vector3f *av, INDEX ct) { gfx_ftAPI.SetArray(GFU_SSI_POS, av, GFX_FLOAT3, ct, 12); }

// The shader and texture coordinates of a line drawing: solid or stippled
// with the coordinates given (two FLOAT per vertex).
void SetLineStyle(COLOR col, ULONG ulStipple, const FLOAT *pfTexCoords, INDEX ctVertices) {
  if (ulStipple == GFU_SOLID) {
    gfuSetSimpleShader(GFU_SHD_POS);
  } else {
    gfuSetLineStipple(ulStipple);
    gfx_ftAPI.SetArray(GFU_SSI_TEX, pfTexCoords, GFX_FLOAT2, ctVertices, 8);
    gfuSetSimpleShader(GFU_SHD_POS_TEX);
  }
  gfuSetColor(col);
}
}  // namespace

void gfxClearColor(COLOR col) { gfx_ftAPI.Clear(GFX_COLOR_BUFFER, col, 0.0f, 0); }

void gfxClearRect(PIX pixX, PIX pixY, PIX pixWidth, PIX pixHeight, COLOR col) {
  gfx_ftAPI.ClearRect(GFX_COLOR_BUFFER, pixX, pixY, pixWidth, pixHeight, col, 0.0f, 0);
}

void gfuDrawPoint(const Vector3f &v, COLOR col, FLOAT fSize) {
  if (fSize <= 0.0001f) return;
  gfx_ftAPI.PointSize(fSize);
  gfx_ftAPI.DisableAllArrays();
  gfuSetSimpleShader(GFU_SHD_POS);
  gfuSetColor(col);
  SetPositions(&v, 1);
  gfx_ftAPI.DrawArrays(GFX_POINTS, 1, 0);
}

void gfuSetLineStipple(ULONG ulPattern) {
  gfx_ftAPI.BindTexture(0, gfx_ulStippleTexture);
  gfx_ftAPI.SetTextureWrap(0, GFX_REPEAT, GFX_REPEAT, GFX_REPEAT);
  gfx_ftAPI.SetTextureFilter(0, GFX_NEAREST, 1, 0.0f);
  // Only the upload is skipped for an unchanged pattern; the binding, wrap and filter above are
  // set on each call, since other drawing may have changed them.
  if (gfu_bStippleUploaded && ulPattern == gfu_ulStipple) return;
  ULONG aulTexels[32];
  // The highest bit becomes the first texel, so 0xF0000000 lights texels 0 to 3 and leaves the
  // other 28 transparent.
  for (INDEX i = 0; i < 32; i++) aulTexels[i] = (ulPattern >> (31 - i)) & 1 ? 0xFFFFFFFF : 0;
  gfx_ftAPI.UploadTexture(gfx_ulStippleTexture, aulTexels, GFX_RGBA8, 0, 15, 0, 0);
  gfu_ulStipple = ulPattern;
  gfu_bStippleUploaded = TRUE;
}

// Makes the next stippled drawing upload its pattern even if it is the same one, for when the
// texture no longer holds it.
void gfuForgetLineStipple(void) { gfu_bStippleUploaded = FALSE; }

void gfuDrawLine(const Vector3f &vFrom, const Vector3f &vTo, COLOR col, ULONG ulStipple) {
  gfx_ftAPI.DisableAllArrays();
  // The 32-texel pattern repeats every 32 units along the longer axis.
  const FLOAT s = std::max(std::fabs(vTo.y - vFrom.y), std::fabs(vTo.x - vFrom.x)) / 32.0f;
  // A line spanning 64 by 10 units gets s = 2, and the repeat wrap set in gfuSetLineStipple shows
  // the pattern twice.
  const FLOAT afTexCoords[4] = {0.0f, 0.0f, s, 0.0f};
  SetLineStyle(col, ulStipple, afTexCoords, 2);
  const Vector3f av[2] = {vFrom, vTo};
  SetPositions(av, 2);
  // The count is in primitives, not vertices: one line from two points.
  gfx_ftAPI.DrawArrays(GFX_LINES, 1, 0);
}

void gfuDrawRect(const Box3f &box, COLOR col, ULONG ulStipple) {
  gfx_ftAPI.DisableAllArrays();
  // Back and forth along the edges.
  const FLOAT s = FLOAT(std::max(std::trunc(box.x1 - box.x0), std::trunc(box.y1 - box.y0))) / 32.0f;
  // The coordinate runs up to s on one edge and back to 0 on the next, so it never jumps at a
  // corner. All edges share the longer side's s: a 64 by 32 box shows two repeats on each edge,
  // squeezed to half length on the short ones.
  const FLOAT afTexCoords[10] = {0, 0, s, 0, 0, 0, s, 0, 0, 0};
  SetLineStyle(col, ulStipple, afTexCoords, 5);
  const Vector3f av[5] = {
      {box.x0, box.y0, box.z0}, {box.x1, box.y0, box.z0}, {box.x1, box.y1, box.z1},
      {box.x0, box.y1, box.z1}, {box.x0, box.y0, box.z0},
  };
  SetPositions(av, 5);
  // Four segments from five points; the last point repeats the first to close the outline.
  gfx_ftAPI.DrawArrays(GFX_LINESTRIP, 4, 0);
}

void gfuFillRectGradient(const Box3f &box, COLOR colTopLeft, COLOR colTopRight, COLOR colBottomLeft,
                         COLOR colBottomRight) {
  gfx_ftAPI.DisableAllArrays();
  const Vector3f av[4] = {
      {box.x0, box.y0, box.z0}, {box.x0, box.y1, box.z0}, {box.x1, box.y1, box.z1}, {box.x1, box.y0, box.z1}};
  // Colours follow the vertices around the quad, so bottom left comes second, unlike in the
  // parameter order.
  const COLOR acol[4] = {colTopLeft, colBottomLeft, colBottomRight, colTopRight};
  SetPositions(av, 4);
  gfx_ftAPI.SetArray(GFU_SSI_COL, acol, GFX_COLOR, 4, 4);
  gfuSetSimpleShader(GFU_SHD_POS_COL);
  gfx_ftAPI.DrawArrays(GFX_QUADS, 1, 0);
}

void gfuFillDrawPort(COLOR col) {
  const CDrawPort *pdp = gfxGetCurrentDrawPort();
  if (pdp == nullptr) return;
  gfuFillRectGradient({0, 0, 0, FLOAT(pdp->GetWidth()), FLOAT(pdp->GetHeight()), 0}, col, col, col, col);
}

void gfuDrawCheckerboard(PIX pixCell, COLOR colA, COLOR colB) {
  const CDrawPort *pdp = gfxGetCurrentDrawPort();
  // A cell below 1 would also break the divisions that follow.
  if (pdp == nullptr || pixCell < 1) return;
  // Rounded up so that a partial cell still covers the edge: width 100 with cells of 32 gives 4
  // columns, the last one reaching to 128.
  const PIX ctColumns = (pdp->GetWidth() + pixCell - 1) / pixCell;
  const PIX ctRows = (pdp->GetHeight() + pixCell - 1) / pixCell;
  for (PIX r = 0; r < ctRows; r++) {
    for (PIX c = 0; c < ctColumns; c++) {
      const COLOR col = (c + r) % 2 == 0 ? colA : colB;
      const FLOAT x = FLOAT(c * pixCell), y = FLOAT(r * pixCell);
      gfuFillRectGradient({x, y, 0, x + FLOAT(pixCell), y + FLOAT(pixCell), 0}, col, col, col, col);
    }
  }
}

void gfuDrawBone(const Matrix34f &m, FLOAT fLength, COLOR col) {
  const Vector3f X = m.Column(0), Y = m.Column(1), Z = m.Column(2), T = m.Column(3);
  const FLOAT d = 0.05f * fLength;
  // Takes a point from the bone's own axes to the matrix's space: the columns X, Y and Z scaled
  // and added to the origin T.
  auto Point = [&](FLOAT fx, FLOAT fy, FLOAT fz) {
    return Vector3f{T.x + fx * X.x + fy * Y.x + fz * Z.x, T.y + fx * X.y + fy * Y.y + fz * Z.y,
                    T.z + fx * X.z + fy * Y.z + fz * Z.z};
  };
  const Vector3f A = T, B = Point(0, 0, -fLength);
  // The bone runs from T along negative Z, with a square collar a tenth of the way down: for
  // length 10, corners 0.5 to each side at depth 1. Twelve lines join both ends to the collar and
  // the collar to itself.
  const Vector3f aC[4] = {Point(-d, -d, -2 * d), Point(d, -d, -2 * d), Point(d, d, -2 * d), Point(-d, d, -2 * d)};
  for (INDEX i = 0; i < 4; i++) gfuDrawLine(A, aC[i], col, GFU_SOLID);
  for (INDEX i = 0; i < 4; i++) gfuDrawLine(B, aC[i], col, GFU_SOLID);
  for (INDEX i = 0; i < 4; i++) gfuDrawLine(aC[i], aC[(i + 1) % 4], col, GFU_SOLID);
}

void gfuPutTexture(CTexture *ptex, const Box3f &boxScreen, const Box3f &boxTexture, COLOR colTopLeft, COLOR colTopRight,
                   COLOR colBottomLeft, COLOR colBottomRight) {
  gfxSetTexture(0, ptex, 0);
  gfx_ftAPI.DisableAllArrays();
  const Box3f &s = boxScreen, &t = boxTexture;
  const Vector3f av[4] = {{s.x0, s.y0, s.z0}, {s.x0, s.y1, s.z1}, {s.x1, s.y1, s.z0}, {s.x1, s.y0, s.z1}};
  // Same corner order as av, so each texture corner lands on its screen corner; swapping x0 and x1
  // in boxTexture mirrors the picture.
  const Vector3f avTex[4] = {{t.x0, t.y0, t.z0}, {t.x0, t.y1, t.z1}, {t.x1, t.y1, t.z0}, {t.x1, t.y0, t.z1}};
  const COLOR acol[4] = {colTopLeft, colBottomLeft, colBottomRight, colTopRight};
  SetPositions(av, 4);
  gfx_ftAPI.SetArray(GFU_SSI_TEX, avTex, GFX_FLOAT3, 4, 12);
  gfx_ftAPI.SetArray(GFU_SSI_COL, acol, GFX_COLOR, 4, 4);
  gfuSetSimpleShader(GFU_SHD_POS_TEX_COL);
  gfx_ftAPI.DrawArrays(GFX_QUADS, 1, 0);
}
