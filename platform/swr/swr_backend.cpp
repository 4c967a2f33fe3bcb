/*
 * Implements the graphics API table in software: gfxStartupAPI fills the slots, and later engine
 * calls reach the functions here through them. Most state setters write each value twice, to the
 * shared status record and to the rasterizer's state, so the two must stay in step. Vertex arrays
 * and indices are only remembered when set; a draw call first runs BeginDraw, which brings the
 * rasterizer up to date, and then passes on the primitives. Pixels land in the current canvas's
 * own memory, and Present copies them into the window. Initialize must run before drawing, because
 * it sets the default state and builds the index tables that DrawArrays needs.
 */
#include "platform/swr/swr_backend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/dynamic_module.h"
#include "core/modules/dynamic_module_symbols.h"
#include "core/modules/module_loader.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/texture_objects.h"
#include "platform/swr/pixel_functions.h"
#include "platform/window/display_modes.h"
#include "platform/swr/rasterizer.h"
#include "platform/window/window.h"

// Both switches are read only when alpha testing or blending is enabled. Setting one while the
// state is already on changes nothing until the next enable call.
BOOL gfx_bNoAlphaTesting = FALSE;
BOOL gfx_bNoAlphaBlending = FALSE;
UWORD *swr_puwSequence = nullptr;
UWORD *swr_puwQuads = nullptr;

namespace {
using QuorvelEngine::CSimpleException;

// Limits points and lines alike, and is also the maximum reported in the capabilities.
constexpr FLOAT SWR_MAX_POINT_SIZE = 63.0f;
// Capability bits this back end never has: gamma ramp, 0x4, non-power-of-two
// textures, compression, 0x400, occlusion queries.
constexpr ULONG SWR_CLEARED_CAPABILITIES = 0x2 | 0x4 | 0x8 | 0x10 | 0x400 | 0x800;

// Whether Initialize switched the display into a full-screen mode.
BOOL _bDisplayModeSet = FALSE;

// Array slots: the usage type less 129 in four bits per slot; 0 = off.
UQUAD swr_ullArrayMask = 0;
// The array mask as it stood at the last draw. BeginDraw compares it with the current mask to find
// the streams that were switched off in between.
UQUAD swr_ullArrayMaskHanded = 0;
// Start of the indices for DrawElements, with any first-index offset already added. It points into
// memory owned elsewhere, which must stay valid until the draw; null makes DrawElements do
// nothing.
const void *swr_pvIndices = nullptr;
BOOL swr_b16BitIndices = TRUE;

GfxStatusRecord &Status(void) { return gfx_gsStatus; }
CRasterizerState &Ras(void) { return ras_rs; }

// Bytes in one tightly packed element, used as the stride when a caller passes 0. A type not
// listed gives 0.
SLONG DefaultElementSize(GfxUsageType eType) {
  switch (eType) {
    case GFX_COLOR: return 4;
    case GFX_SWORD2: return 4;
    case GFX_SWORD4: return 8;
    case GFX_FLOAT: return 4;
    case GFX_FLOAT2: return 8;
    case GFX_FLOAT3: return 12;
    case GFX_FLOAT4: return 16;
    case GFX_UWORD: return 2;
    case GFX_ULONG: return 4;
    case GFX_UBYTE4N: return 4;
    case GFX_UBYTE4: return 4;
  }
  return 0;
}

// Replaces one slot's four bits and leaves the other slots alone. For slot 2 and value 5 it clears
// 0xF00 and puts in 0x500. Slots outside 0 to 15 are ignored, as their shift would leave the
// 64-bit mask.
void SetArrayField(INDEX iSlot, UQUAD ullValue) {
  if (iSlot < 0 || iSlot > 15) return;
  swr_ullArrayMask = (swr_ullArrayMask & ~(UQUAD(0xF) << (4 * iSlot))) | (ullValue & 0xF) << (4 * iSlot);
}

// ---- render state ----

// The canvas the rasterizer was last given to draw into.
CCanvas *_pcvDrawn = nullptr;

// A canvas gets its depth buffer, all 0 as a new one always was, when depth
// is first tested or cleared in it: flat pages, which never do, then make
// and clear one frame at their start instead of two. Nothing is made while
// the rasterizer draws into another target than the canvas's pixels.
void EnsureDepth(void) {
  CCanvasBuffer *pcb = _pcvDrawn != nullptr ? _pcvDrawn->cv_pcbBuffer : nullptr;
  if (pcb == nullptr || pcb->cb_pulPixels == nullptr || pcb->cb_pulDepth != nullptr) return;
  // The size below comes from the rasterizer's current target, so it fits this canvas only while
  // that target is the canvas's own pixels.
  if (Ras().rs_pulColor != pcb->cb_pulPixels) return;
  const size_t ct = size_t(std::max<SLONG>(Ras().rs_iPitch, 1)) * size_t(std::max<SLONG>(Ras().rs_iHeight, 1));
  pcb->cb_pulDepth = static_cast<ULONG *>(memAllocate(ct * 4, nullptr));
  std::memset(pcb->cb_pulDepth, 0, ct * 4);
  // The rasterizer was given a null depth pointer when the canvas became current, so the new
  // buffer is put in directly.
  Ras().rs_pulDepth = pcb->cb_pulDepth;
}

void EnableDepthWrite(void) { Status().gs_bDepthWrite = Ras().rs_bDepthWrite = TRUE; }
void DisableDepthWrite(void) { Status().gs_bDepthWrite = Ras().rs_bDepthWrite = FALSE; }
// May be called with no canvas current: EnsureDepth then does nothing, and MakeCanvasCurrent makes
// up for it when a canvas arrives.
void EnableDepthTest(void) {
  Status().gs_bDepthTest = Ras().rs_bDepthTest = TRUE;
  EnsureDepth();
}
void DisableDepthTest(void) { Status().gs_bDepthTest = Ras().rs_bDepthTest = FALSE; }
// With the switch set this turns the state off instead of on, in the status record too, so callers
// that read the record see what is really in force.
void EnableAlphaTest(void) { Status().gs_bAlphaTest = Ras().rs_bAlphaTest = !gfx_bNoAlphaTesting; }
void DisableAlphaTest(void) { Status().gs_bAlphaTest = Ras().rs_bAlphaTest = FALSE; }
void EnableBlend(void) { Status().gs_bAlphaBlend = Ras().rs_bBlend = !gfx_bNoAlphaBlending; }
void DisableBlend(void) { Status().gs_bAlphaBlend = Ras().rs_bBlend = FALSE; }
void EnableClipPlane(void) { Status().gs_bClipPlaneTest = Ras().rs_bClipPlane = TRUE; }
void DisableClipPlane(void) { Status().gs_bClipPlaneTest = Ras().rs_bClipPlane = FALSE; }

void BlendFunc(GfxBlend eSource, GfxBlend eDestination) {
  Status().gs_eBlendSource = Ras().rs_eBlendSrc = eSource;
  Status().gs_eBlendDestination = Ras().rs_eBlendDst = eDestination;
}

void AlphaFunc(GfxComp eFunction, FLOAT fReference) {
  // A negative reference becomes 0, and so does a NaN, because its comparison is false.
  fReference = fReference >= 0.0f ? std::min(fReference, 1.0f) : 0.0f;
  Status().gs_eAlphaFunc = Ras().rs_eAlphaFunc = eFunction;
  Status().gs_fAlphaRef = fReference;
  // The rasterizer compares in byte steps: a reference of 0.5 is 127.5 and rounds to 128. The
  // status record keeps the fraction.
  Ras().rs_iAlphaRef = SLONG(std::lround(fReference * 255.0f));
}

void DepthFunc(GfxComp eFunction) { Status().gs_eDepthFunc = Ras().rs_eDepthFunc = eFunction; }

void DepthRange(FLOAT fNear, FLOAT fFar) {
  fNear = std::clamp(fNear, 0.0f, 0.999f);
  fFar = std::clamp(fFar, 0.001f, 1.0f);
  // Keeps far at least 0.001 beyond near, so the range is never empty or reversed: 0.5 and 0.2
  // become 0.5 and 0.501. Near stops at 0.999, which leaves room for that step below 1.
  if (fFar - fNear < 0.001f) fFar = fNear + 0.001f;
  Status().gs_fDepthNear = Ras().rs_fDepthNear = fNear;
  Status().gs_fDepthFar = Ras().rs_fDepthFar = fFar;
}

void CullFace(GfxPolyFace eFace) { Status().gs_eCullFace = Ras().rs_eCullFace = eFace; }

void FrontFace(GfxPolyFace eFace) {
  // A flip is worked out from the status record, so it turns round whichever order was set last.
  if (eFace == GFX_FLIP) eFace = Status().gs_bFrontFaceCCW ? GFX_CW : GFX_CCW;
  Status().gs_bFrontFaceCCW = Ras().rs_bFrontCCW = eFace == GFX_CCW;
}

void Reserved(void) {}
SLONG ReservedZero(void) { return 0; }

// Builds a mask in the pixel layout 0xAARRGGBB with a full byte for each channel that may be
// written: red and blue alone give 0x00FF00FF.
void ColorMask(BOOL bAlpha, BOOL bRed, BOOL bGreen, BOOL bBlue) {
  const ULONG ulMask =
      (bAlpha ? 0xFF000000 : 0) | (bRed ? 0x00FF0000 : 0) | (bGreen ? 0x0000FF00 : 0) | (bBlue ? 0x000000FF : 0);
  Status().gs_ulColorMask = Ras().rs_ulColorMask = ulMask;
}

// Fog lives in the status record only; no fog setter here passes anything to the rasterizer. The
// previous state is returned so that a caller can put it back.
BOOL EnableFog(void) {
  const BOOL bPrevious = Status().gs_bFog;
  Status().gs_bFog = TRUE;
  return bPrevious;
}
BOOL DisableFog(void) {
  const BOOL bPrevious = Status().gs_bFog;
  Status().gs_bFog = FALSE;
  return bPrevious;
}
void FogColor(COLOR col) { Status().gs_colFog = col; }
void FogRange(FLOAT fStart, FLOAT fEnd) {
  Status().gs_fFogStart = fStart;
  Status().gs_fFogEnd = fEnd;
}

// Rows 0 and 1 recombined so that normalized x and y that covered the
// port's rectangle cover its clip rectangle (the rasterizer's viewport).
void SetProjection(const Matrix44f *pm) {
  if (pm == nullptr) return;
  Matrix44f m = *pm;
  const CDrawPort *pdp = gfx_pdpCurrent;
  if (pdp != nullptr) {
    const FLOAT bx0 = FLOAT(pdp->dp_pixLeft), by0 = FLOAT(pdp->dp_pixTop);
    const FLOAT bx1 = FLOAT(pdp->dp_pixRight), by1 = FLOAT(pdp->dp_pixBottom);
    const FLOAT cx0 = FLOAT(pdp->dp_pixScissorLeft), cy0 = FLOAT(pdp->dp_pixScissorTop);
    const FLOAT cx1 = FLOAT(pdp->dp_pixScissorRight), cy1 = FLOAT(pdp->dp_pixScissorBottom);
    // An empty clip rectangle draws nothing anyway; keep the matrix finite.
    if (cx1 > cx0 && cy1 > cy0) {
      // A and C scale by port size over clip size, B and D shift between the two centres. For a
      // port 640 wide clipped to its left 320 pixels, A = 2 and B = 1: x = -1 stays -1, and x = 0,
      // the port's middle, becomes 1, the clip's right edge. D has its terms the other way round
      // because pixel rows count downwards while normalized y points up.
      const FLOAT A = (bx1 - bx0) / (cx1 - cx0), B = ((bx0 + bx1) - (cx0 + cx1)) / (cx1 - cx0);
      const FLOAT C = (by1 - by0) / (cy1 - cy0), D = ((cy0 + cy1) - (by0 + by1)) / (cy1 - cy0);
      for (INDEX c = 0; c < 4; c++) {
        // The shift is multiplied by row 3, which yields w, so it is still a plain offset after
        // the division by w.
        m(0, c) = A * pm->m[c] + B * pm->m[12 + c];
        m(1, c) = C * pm->m[4 + c] + D * pm->m[12 + c];
      }
    }
  }
  // The shared state gets both the caller's matrix and the recombined one, while the rasterizer
  // gets only the latter. The result depends on the port current at this moment, so a projection
  // set for one port does not suit another with different rectangles.
  gfxSetProjectionMatrices(*pm, m);
  Ras().rs_mProjection = m;
}

void Finish(BOOL) {}

void PointSize(FLOAT f) { Status().gs_fPointSize = Ras().rs_fPointSize = std::clamp(f, 0.01f, SWR_MAX_POINT_SIZE); }
void LineWidth(FLOAT f) { Status().gs_fLineWidth = Ras().rs_fLineWidth = std::clamp(f, 0.01f, SWR_MAX_POINT_SIZE); }
void PolygonMode(GfxPolyMode eMode) { Status().gs_ePolygonMode = Ras().rs_ePolygonMode = eMode; }

void PolygonOffset(FLOAT fFactor, FLOAT fUnits) {
  Status().gs_afPolygonOffset[0] = fFactor;
  Status().gs_afPolygonOffset[1] = fUnits;
  Ras().rs_fOffsetFactor = fFactor;
  // The rasterizer takes a single whole-number offset, with the fraction cut off towards zero:
  // factor -1 and units -2 give -6.
  Ras().rs_iOffsetUnits = SLONG(std::trunc(fFactor * 4.0f + fUnits));
}

// ---- clears and scissor ----

void ClearRect(ULONG ulTargets, PIX pixX, PIX pixY, PIX pixWidth, PIX pixHeight, COLOR col, FLOAT fDepth, SLONG) {
  const CDrawPort *pdp = gfx_pdpCurrent;
  // The rectangle is relative to the port until here. Without a port, or when the scissor leaves
  // nothing of it, there is nothing to clear.
  if (pdp == nullptr || !gfxClipToScissor(pdp, pixX, pixY, pixWidth, pixHeight)) return;
  const CCanvas *pcv = pdp->dp_pcvCanvas;
  // From port to canvas coordinates: a 200 by 100 clear at 0, 0 in a port placed at 100, 50
  // becomes the corners 100, 50 and 300, 150.
  const SLONG x0 = pixX + pdp->dp_pixLeft, y0 = pixY + pdp->dp_pixTop;
  const SLONG aslRect[4] = {x0, y0, x0 + pixWidth, y0 + pixHeight};
  const BOOL bWhole =
      pcv != nullptr && x0 == 0 && y0 == 0 && pixWidth == pcv->cv_pixWidth && pixHeight == pcv->cv_pixHeight;
  // Passed in place of the real corners when the clear covers the canvas exactly.
  static const SLONG aslWhole[4] = {0, 0, -1, -1};
  ULONG ulDepth;
  // The depth goes on as the float's own bit pattern, not scaled to an integer: 1.0 becomes
  // 0x3F800000.
  std::memcpy(&ulDepth, &fDepth, sizeof(ulDepth));
  // Must come before the clear, or a canvas that has not used depth yet would have no buffer to
  // take the value.
  if (ulTargets & GFX_DEPTH_BUFFER) EnsureDepth();
  rasClearBuffers(ulTargets, bWhole ? aslWhole : aslRect, col, ulDepth);
}

void Clear(ULONG ulTargets, COLOR col, FLOAT fDepth, SLONG slStencil) {
  const CDrawPort *pdp = gfx_pdpCurrent;
  if (pdp == nullptr) return;
  ClearRect(ulTargets, 0, 0, pdp->GetWidth(), pdp->GetHeight(), col, fDepth, slStencil);
}

void SetScissor(PIX pixX, PIX pixY, PIX pixWidth, PIX pixHeight) {
  // Reset first, so each early return below leaves the scissor empty; a negative width or height
  // is therefore a way to drop it.
  gfx_boxScissor = GFX_EMPTY_SCISSOR;
  const CDrawPort *pdp = gfx_pdpCurrent;
  if (pixWidth < 0 || pixHeight < 0 || pdp == nullptr) return;
  auto ClampX = [pdp](SQUAD x) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires, even when the port's clip rectangle is inverted.
    return PIX(std::clamp<SQUAD>(x, pdp->dp_pixScissorLeft, std::max(pdp->dp_pixScissorLeft, pdp->dp_pixScissorRight)));
  };
  auto ClampY = [pdp](SQUAD y) {
    return PIX(std::clamp<SQUAD>(y, pdp->dp_pixScissorTop, std::max(pdp->dp_pixScissorTop, pdp->dp_pixScissorBottom)));
  };
  // Sums are done in 64 bits so that huge sizes cannot overflow before the clamp. With a port and
  // clip starting at 100, x = -20 and width 50 give 80 to 130, clamped to 100 to 130. A rectangle
  // wholly outside the clip collapses to zero size.
  const SQUAD x = SQUAD(pdp->dp_pixLeft) + pixX, y = SQUAD(pdp->dp_pixTop) + pixY;
  gfx_boxScissor = {ClampX(x), ClampY(y), ClampX(x + pixWidth), ClampY(y + pixHeight)};
}

// From here to UnlockBuffer the slots do no work: setters ignore their arguments, creators and
// locks return null, and a query never has a result. They exist so that the table has a callable
// function in each of these places.
void SetGammaTable(const UWORD *) {}
void QueryNothing(INDEX) {}
BOOL QueryResult(INDEX, SLONG *, ULONG *) { return FALSE; }
void CompressNothing(const ULONG *, void *, PIX, PIX, PIX, GfxColorFormat) {}
void DeleteProgram(GfxProgramRecord *, BOOL) {}
void *CreateProgram(const char *, BOOL, ULONG) { return nullptr; }
void SetProgram(void *) {}
void SetConstants(INDEX, INDEX, const FLOAT *) {}
void *CreateBuffer(SLONG, INDEX, const void *) { return nullptr; }
void DeleteBuffer(void *, BOOL) {}
void WriteBuffer(void *, BOOL, const void *, SLONG, SLONG) {}
void *LockBuffer(void *, BOOL, GfxAccessType, SLONG, SLONG) { return nullptr; }
void UnlockBuffer(void *, BOOL, INDEX) {}

// ---- arrays and drawing ----

void DisableAllArrays(void) { swr_ullArrayMask = 0; }
void DisableArray(INDEX iSlot) { SetArrayField(iSlot, 0); }

// Only slots 0 to 3 reach the rasterizer, while the mask records slots up to 15. The data is not
// copied here, so the caller's memory must last until the draws that use it are done.
void SetArray(INDEX iSlot, const void *pvData, GfxUsageType eType, INDEX ctElements, SLONG slStride) {
  if (slStride == 0) slStride = DefaultElementSize(eType);
  if (iSlot >= 0 && iSlot <= 3) {
    // The byte length is computed in 64 bits and capped at the largest 32-bit signed value, since
    // count times stride can exceed it.
    rasSetStream(iSlot, SLONG(std::min<SQUAD>(SQUAD(ctElements) * slStride, 0x7FFFFFFF)), eType, slStride, pvData);
  }
  SetArrayField(iSlot, UQUAD(SLONG(eType) - 129));
}

// The elements must lie inside the buffer: offsets and counts come from
// files (and 0xFFFFFFFF is the offset of an element that is not there), so
// a range that does not fit binds no data instead of pointing past the
// bytes.
BOOL ElementsFit(ULONG ulBuffer, GfxUsageType eType, size_t sizeOffset, INDEX ctElements, SLONG slStride) {
  const SQUAD sqLength = gfxGetBufferLength(ulBuffer);
  const SLONG slElement = DefaultElementSize(eType);
  if (slStride == 0) slStride = slElement;
  // The offset is checked against the length before it is converted to a signed number below, so a
  // huge offset cannot wrap round to a negative one.
  if (ctElements < 0 || slStride < 0 || sizeOffset > size_t(sqLength)) return FALSE;
  if (ctElements == 0) return TRUE;
  // The last element needs only its own size, not a whole stride. Three GFX_FLOAT3 elements with
  // stride 16 end at 2 * 16 + 12 = 44, so they fit a 44-byte buffer although 3 * 16 is 48.
  const SQUAD sqEnd = SQUAD(sizeOffset) + SQUAD(ctElements - 1) * slStride + slElement;
  return sqEnd <= sqLength;
}

void SetArrayFromBuffer(INDEX iSlot, ULONG ulBuffer, GfxUsageType eType, size_t sizeOffset, INDEX ctElements,
                        SLONG slStride) {
  const UBYTE *pubBase = static_cast<const UBYTE *>(gfxGetBufferMemory(ulBuffer));
  const void *pvData = nullptr;
  if (ulBuffer == 0) {
    // Without a buffer the offset is itself the address of the data in memory.
    pvData = reinterpret_cast<const void *>(sizeOffset);
  } else if (pubBase != nullptr && ElementsFit(ulBuffer, eType, sizeOffset, ctElements, slStride)) {
    pvData = pubBase + sizeOffset;
  }
  // Called even when no data could be bound, so that the slot takes a null pointer and does not
  // keep the data of an earlier call.
  SetArray(iSlot, pvData, eType, ctElements, slStride);
}

void SetIndexBuffer(ULONG ulBuffer, INDEX iFirstIndex) {
  const UBYTE *pub = static_cast<const UBYTE *>(gfxGetBufferMemory(ulBuffer));
  if (ulBuffer == 0 || pub == nullptr) {
    swr_pvIndices = nullptr;
    return;
  }
  swr_b16BitIndices = (gfxGetBufferType(ulBuffer) & GFX_BT_INDEX16) != 0;
  // The first index is turned into bytes by the index width, so the width must be read from the
  // buffer first: index 10 lies 20 bytes in with 16-bit indices and 40 with 32-bit ones.
  swr_pvIndices = pub + SQUAD(iFirstIndex) * (swr_b16BitIndices ? 2 : 4);
}

void SetIndexArray(const void *pvIndices, INDEX, GfxUsageType eType) {
  swr_pvIndices = pvIndices;
  swr_b16BitIndices = eType == GFX_UWORD;
}

// Streams switched off since the last draw leave the rasterizer; the
// default pixel function and the current matrices go to it.
void BeginDraw(void) {
  for (INDEX iSlot = 0; iSlot < 16; iSlot++) {
    const UQUAD ullMask = UQUAD(0xF) << (4 * iSlot);
    if (!(swr_ullArrayMask & ullMask) && (swr_ullArrayMaskHanded & ullMask) && iSlot <= 3) rasClearStream(iSlot);
  }
  swr_ullArrayMaskHanded = swr_ullArrayMask;
  rasSetPixelFunction(&rasPixelDefault);
  Ras().rs_mModel = gfx_mModel;
  Ras().rs_mView = gfx_mView;
}

// Draws the primitives in batches of at most the index tables' reach, so
// that no primitive is lost however many there are.
void DrawArrays(GfxPrimitive ePrimitive, INDEX ctPrimitives, INDEX iFirstVertex) {
  // The tables exist only between BuildIndexTables and FreeIndexTables; without them there is no
  // index source for this call.
  if (ctPrimitives <= 0 || swr_puwSequence == nullptr) return;
  BeginDraw();
  constexpr INDEX ctTable = SWR_INDEX_TABLE_SIZE;
  switch (ePrimitive) {
    case GFX_LINES:
      // 32766 lines use 2 * 32766 = 65532 entries, the whole table. 70000 lines go out as 32766,
      // 32766 and 4468, starting 0, 65532 and 131064 vertices after the first; the base vertex
      // carries what a 16-bit index cannot.
      for (INDEX iDone = 0; iDone < ctPrimitives; iDone += 32766) {
        const INDEX ct = std::min(ctPrimitives - iDone, 32766);
        rasDrawLines(ct, swr_puwSequence, 2, std::min(2 * ct, ctTable), iFirstVertex + 2 * iDone);
      }
      return;
    case GFX_LINESTRIP:
      // A strip of n lines needs n + 1 vertices, so a full batch is one line short of the table
      // size. The next batch starts at vertex 65531, the last one of the batch before, and the
      // strip stays joined.
      for (INDEX iDone = 0; iDone < ctPrimitives; iDone += 65531) {
        const INDEX ct = std::min(ctPrimitives - iDone, 65531);
        rasDrawLines(ct, swr_puwSequence, 1, std::min(ct + 1, ctTable), iFirstVertex + iDone);
      }
      return;
    case GFX_TRIANGLES:
      // 21844 triangles of 3 vertices fill the 65532 entries exactly.
      for (INDEX iDone = 0; iDone < ctPrimitives; iDone += 21844) {
        const INDEX ct = std::min(ctPrimitives - iDone, 21844);
        rasDrawTriangles(ct, swr_puwSequence, TRUE, std::min(3 * ct, ctTable), iFirstVertex + 3 * iDone);
      }
      return;
    case GFX_QUADS:
      // The table spends 6 entries on each quad, so 10922 quads fill it, yet they span only 4
      // vertices each. The base vertex therefore moves on by 4 per quad, not 6.
      for (INDEX iDone = 0; iDone < ctPrimitives; iDone += 10922) {
        const INDEX ct = std::min(ctPrimitives - iDone, 10922);
        rasDrawTriangles(2 * ct, swr_puwQuads, TRUE, std::min(4 * ct, ctTable), iFirstVertex + 4 * iDone);
      }
      return;
    case GFX_POINTS:
    case GFX_TRISTRIP:
    case GFX_TRIFAN: return;
  }
}

// Unlike DrawArrays this does not split the work: the caller's indices go to the rasterizer in one
// call. Points, strips and fans of triangles, and quads draw nothing here.
void DrawElements(GfxPrimitive ePrimitive, INDEX ctPrimitives, INDEX ctVertices, INDEX iFirstVertex) {
  if (ctPrimitives <= 0 || swr_pvIndices == nullptr) return;
  BeginDraw();
  switch (ePrimitive) {
    case GFX_LINES:
      rasDrawLines(ctPrimitives, static_cast<const UWORD *>(swr_pvIndices), 2, ctVertices, iFirstVertex);
      return;
    case GFX_LINESTRIP:
      rasDrawLines(ctPrimitives, static_cast<const UWORD *>(swr_pvIndices), 1, ctVertices, iFirstVertex);
      return;
    case GFX_TRIANGLES:
      rasDrawTriangles(ctPrimitives, swr_pvIndices, swr_b16BitIndices, ctVertices, iFirstVertex);
      return;
    case GFX_POINTS:
    case GFX_TRISTRIP:
    case GFX_TRIFAN:
    case GFX_QUADS: return;
  }
}

// ---- canvases ----

CCanvasBuffer *CreateCanvasBuffer(COSWindow *pwnd, GfxColorFormat) {
  const Box2l box = pwnd != nullptr ? wndGetRect(pwnd) : Box2l{0, 0, 0, 0};
  // At least one pixel each way, so a missing or empty window still gets a valid 1 by 1 buffer.
  const PIX pixW = std::max<PIX>(box.x1 - box.x0, 1), pixH = std::max<PIX>(box.y1 - box.y0, 1);
  const size_t ct = size_t(pixW) * size_t(pixH);
  CCanvasBuffer *pcb = gfxNewCanvasBuffer();
  pcb->cb_pulPixels = static_cast<ULONG *>(memAllocate(ct * 4, nullptr));
  // Starts the canvas as all zero pixels instead of whatever the memory held.
  std::memset(pcb->cb_pulPixels, 0, ct * 4);
  // The depth buffer comes with the first use of depth.
  pcb->cb_eColorFormat = GFX_RGBA8;
  pcb->cb_eDepthFormat = GFX_D32;
  return pcb;
}

// Off-screen buffers are refused: the caller gets FALSE and a null pointer, never a stale one.
BOOL CreateOffscreenBuffer(PIX, PIX, SLONG, GfxColorFormat, SLONG, void **ppvBuffer) {
  if (ppvBuffer != nullptr) *ppvBuffer = nullptr;
  return FALSE;
}

void DestroyCanvasBuffer(CCanvas *pcv) {
  if (pcv == nullptr || pcv->cv_pcbBuffer == nullptr) return;
  CCanvasBuffer *pcb = pcv->cv_pcbBuffer;
  // The rasterizer and _pcvDrawn must let go of the canvas before its memory is freed, or later
  // draws would write into freed memory.
  if (pcb->cb_pulPixels == Ras().rs_pulColor) rasSetColorBuffer(nullptr, nullptr, 0, 0);
  if (pcv == _pcvDrawn) _pcvDrawn = nullptr;
  memFree(pcb->cb_pulPixels);
  memFree(pcb->cb_pulDepth);
  // The record itself stays with the canvas. Null pixels mark it as having no surface, which
  // Present, MakeCanvasCurrent and EnsureDepth each test for.
  pcb->cb_pulPixels = nullptr;
  pcb->cb_pulDepth = nullptr;
  pcb->cb_pvBitmap = nullptr;
}

// Nothing of the old picture is kept: the buffers are freed and a zeroed one is made at the
// window's present size. If this canvas was being drawn into, the rasterizer is left without a
// target, so MakeCanvasCurrent has to be called again before drawing. The canvas's own width and
// height are not changed here, and they must match the new buffer.
BOOL ResizeCanvasBuffer(CCanvas *pcv) {
  if (pcv == nullptr) return FALSE;
  const GfxColorFormat eDepth = pcv->cv_pcbBuffer != nullptr ? pcv->cv_pcbBuffer->cb_eDepthFormat : GFX_DMAIN;
  DestroyCanvasBuffer(pcv);
  gfxFreeCanvasBuffer(pcv->cv_pcbBuffer);
  pcv->cv_pcbBuffer = nullptr;
  CCanvasBuffer *pcb = CreateCanvasBuffer(pcv->GetWindow(), eDepth);
  if (pcb == nullptr) return FALSE;
  pcv->cv_pcbBuffer = pcb;
  return TRUE;
}

// Reports success even when there is no window, no pixels or no area; such a frame is simply not
// shown.
BOOL Present(CCanvas *pcv, ULONG) {
  COSWindow *pwnd = pcv != nullptr ? pcv->GetWindow() : nullptr;
  if (pwnd == nullptr || pcv->cv_pcbBuffer == nullptr || pcv->cv_pcbBuffer->cb_pulPixels == nullptr) return TRUE;
  if (pcv->cv_pixWidth < 1 || pcv->cv_pixHeight < 1) return TRUE;
  wndGetDC(pwnd);
  wndCopyFrame(pwnd, pcv->cv_pcbBuffer->cb_pulPixels, pcv->cv_pixWidth, pcv->cv_pixHeight);
  wndReleaseDC(pwnd);
  return TRUE;
}

// The viewport is the port's clip rectangle, not the port itself; SetProjection recombines its
// matrix to match, so the two belong together.
void SetDrawPort(const CDrawPort *pdp) {
  if (pdp == nullptr) return;
  rasSetViewport(pdp->dp_pixScissorLeft, pdp->dp_pixScissorTop, pdp->dp_pixScissorRight, pdp->dp_pixScissorBottom);
}

void MakeCanvasCurrent(CCanvas *pcv, INDEX) {
  const CCanvasBuffer *pcb = pcv != nullptr ? pcv->cv_pcbBuffer : nullptr;
  if (pcb == nullptr || pcb->cb_pulPixels == nullptr) {
    rasSetColorBuffer(nullptr, nullptr, 0, 0);
    _pcvDrawn = nullptr;
    return;
  }
  // The depth pointer may still be null here, if the canvas has not used depth so far.
  rasSetColorBuffer(pcb->cb_pulPixels, pcb->cb_pulDepth, pcv->cv_pixWidth, pcv->cv_pixHeight);
  _pcvDrawn = pcv;
  // Depth testing may have been enabled before this canvas was current. This needs the two steps
  // above, since EnsureDepth looks at both _pcvDrawn and the rasterizer's colour target.
  if (Ras().rs_bDepthTest) EnsureDepth();
}

// ---- context ----

void BuildIndexTables(void) {
  // The tables are allocated and freed together, so testing one is enough; a second context set-up
  // reuses them.
  if (swr_puwSequence == nullptr) {
    swr_puwSequence = static_cast<UWORD *>(memAllocate(SWR_INDEX_TABLE_SIZE * 2, nullptr));
    swr_puwQuads = static_cast<UWORD *>(memAllocate(SWR_INDEX_TABLE_SIZE * 2, nullptr));
  }
  for (INDEX k = 0; k < SWR_INDEX_TABLE_SIZE; k++) swr_puwSequence[k] = UWORD(k);
  for (INDEX q = 0; q < SWR_INDEX_TABLE_SIZE / 6; q++) {
    const UWORD uw = UWORD(4 * q);
    // Two triangles that share the diagonal from corner 0 to corner 2. Quad 1 starts at vertex 4
    // and gives 5, 6, 4 and 4, 6, 7. The highest vertex, 4 * 10921 + 3 = 43687, fits 16 bits.
    const UWORD auw[6] = {UWORD(uw + 1), UWORD(uw + 2), uw, uw, UWORD(uw + 2), UWORD(uw + 3)};
    std::memcpy(swr_puwQuads + 6 * q, auw, sizeof(auw));
  }
}

void FreeIndexTables(void) {
  memFree(swr_puwSequence);
  memFree(swr_puwQuads);
  // Null makes DrawArrays return at once and lets BuildIndexTables allocate afresh for the next
  // context.
  swr_puwSequence = swr_puwQuads = nullptr;
}

// Uses the ordinary setters, so that the status record and the rasterizer start out equal. The
// polygon mode goes through the API table, which must therefore be filled before this runs.
void SetContextDefaults(void) {
  swrResetTextureUnits();
  DisableBlend();
  DisableDepthTest();
  DisableDepthWrite();
  DisableAlphaTest();
  DisableClipPlane();
  CullFace(GFX_BACK);
  FrontFace(GFX_CCW);
  DepthFunc(GFX_LESS_EQUAL);
  BlendFunc(GFX_ONE, GFX_ZERO);
  AlphaFunc(GFX_GREATER, 0.5f);
  DepthRange(0.0f, 1.0f);
  ColorMask(TRUE, TRUE, TRUE, TRUE);
  gfx_ftAPI.PolygonMode(GFX_FILL);

  GfxAdapter &ad = gfx_aaaAdapters[GFX_API_SWR].aa_aadAdapters[0];
  ad.ad_strVendor = "Dalmoru";
  ad.ad_strRenderer = "Software";
  ad.ad_strVersion = "0.21";

  GfxCapabilities &gc = gfx_gcCapabilities;
  // Starts from a blank record, so no limit from an earlier context survives in a field not set
  // below.
  gc = GfxCapabilities();
  gc.gc_iVertexProgramVersion = 11;
  gc.gc_iPixelProgramVersion = 11;
  gc.gc_fMaxPointSize = SWR_MAX_POINT_SIZE;
  gc.gc_fMaxLineWidth = SWR_MAX_POINT_SIZE;
  gc.gc_ctTextureUnits = 4;
  gc.gc_ctVertexConstants = 256;
  gc.gc_iReserved = 256;
  gc.gc_iMaxTextureSize = 4096;
  gc.gc_iMaxVolumeSize = 1;
  gc.gc_fLODBiasRange = 0.0f;
  gc.gc_iMaxAnisotropy = 1;
  gfx_ulCapabilities &= ~SWR_CLEARED_CAPABILITIES;

  BuildIndexTables();
  conLog(strTranslate("ZODUGfxSoftware.Created=\n* Software Renderer context created.\n"));
}

BOOL Initialize(INDEX *piWidth, INDEX *piHeight, INDEX iBits, INDEX, INDEX iRefreshRate) {
  // Full screen is asked for by a positive width and height; null pointers or a zero size mean
  // windowed, and the display mode is left alone.
  const BOOL bFullScreen = piWidth != nullptr && piHeight != nullptr && *piWidth > 0 && *piHeight > 0;
  _pcvDrawn = nullptr;
  COSWindow *pwndMain = wndGetMainWindow();
  if (pwndMain != nullptr) wndHideWindow(pwndMain);
  if (bFullScreen) {
    GfxDisplayMode dm;
    dm.dm_pixWidth = *piWidth;
    dm.dm_pixHeight = *piHeight;
    dm.dm_iBitsPerPixel = iBits;
    dm.dm_iRefreshRate = iRefreshRate;
    if (!gfxSetDisplayMode(dm)) {
      // Thrown before the context defaults, the index tables and the current API are set.
      throw CSimpleException(
          strTranslate("ZODUGfxWrapperSw.CannotSetupFullScreen=Cannot setup full-screen mode for software renderer."));
    }
    // Set only once the switch has worked, so Shutdown does not reset a mode that was never
    // changed.
    _bDisplayModeSet = TRUE;
    if (pwndMain != nullptr) wndSetWindowRect(pwndMain, {0, 0, *piWidth, *piHeight}, TRUE);
  }
  if (pwndMain != nullptr) wndShowWindow(pwndMain);
  gfx_aaaAdapters[GFX_API_SWR].aa_iCurrentAdapter = 0;
  SetContextDefaults();
  gfx_pcbMainBuffer = gfxNewCanvasBuffer();
  gfx_eCurrentAPI = GFX_API_SWR;
  gfx_slDevice = 0;
  return TRUE;
}

void Shutdown(void) {
  // Does nothing while another back end is current, whose display mode and capabilities must not
  // be touched.
  if (gfx_eCurrentAPI != GFX_API_SWR) return;
  gfx_ulCapabilities &= ~GFX_CAP_FULLSCREEN;
  // The full-screen capability stays clear on this back end (every canvas
  // has its own buffer), so the mode switch is remembered on its own: a
  // shut-down must not leave the desktop in the graphics' mode.
  if (_bDisplayModeSet) {
    // Cleared before the reset, so a repeated shut-down does not reset the display again.
    _bDisplayModeSet = FALSE;
    gfxResetDisplayMode();
  }
  FreeIndexTables();
  _pcvDrawn = nullptr;
}
}  // namespace

void gfxStartupAPI(void) {
  GfxFunctionTable &ft = gfx_ftAPI;
  // Gives the table its null entries first; the slots assigned below then replace them. Only the
  // table is changed here: no context exists until the Initialize slot is called.
  gfxFillNullTable(ft);
  ft.Initialize = &Initialize;
  ft.Shutdown = &Shutdown;
  ft.EnableDepthWrite = &EnableDepthWrite;
  ft.EnableDepthTest = &EnableDepthTest;
  ft.EnableAlphaTest = &EnableAlphaTest;
  ft.EnableBlend = &EnableBlend;
  ft.EnableClipPlane = &EnableClipPlane;
  ft.DisableDepthWrite = &DisableDepthWrite;
  ft.DisableDepthTest = &DisableDepthTest;
  ft.DisableAlphaTest = &DisableAlphaTest;
  ft.DisableBlend = &DisableBlend;
  ft.DisableClipPlane = &DisableClipPlane;
  ft.BlendFunc = &BlendFunc;
  ft.AlphaFunc = &AlphaFunc;
  ft.DepthFunc = &DepthFunc;
  ft.DepthRange = &DepthRange;
  ft.CullFace = &CullFace;
  ft.FrontFace = &FrontFace;
  ft.Reserved0 = &Reserved;
  ft.ColorMask = &ColorMask;
  ft.EnableFog = &EnableFog;
  ft.DisableFog = &DisableFog;
  ft.FogColor = &FogColor;
  ft.FogRange = &FogRange;
  ft.SetProjection = &SetProjection;
  ft.Finish = &Finish;
  ft.PointSize = &PointSize;
  ft.LineWidth = &LineWidth;
  ft.PolygonMode = &PolygonMode;
  ft.PolygonOffset = &PolygonOffset;
  ft.Clear = &Clear;
  ft.ClearRect = &ClearRect;
  ft.SetScissor = &SetScissor;
  ft.SetGammaTable = &SetGammaTable;
  ft.BeginOcclusionQuery = &QueryNothing;
  ft.EndOcclusionQuery = &QueryNothing;
  ft.GetOcclusionQueryResult = &QueryResult;
  ft.DeleteOcclusionQuery = &QueryNothing;
  ft.CreateTexture = &swrCreateTexture;
  ft.DeleteTexture = &swrDeleteTexture;
  ft.BindTexture = &swrBindTexture;
  ft.SetTextureWrap = &swrSetTextureWrap;
  ft.SetTextureFilter = &swrSetTextureFilter;
  ft.SetTextureBorderColor = &swrSetTextureBorderColor;
  ft.SetTextureBaseMip = &swrSetTextureBaseMip;
  ft.UploadTexture = &swrUploadTexture;
  ft.CompressTexture = &CompressNothing;
  ft.DeleteProgram = &DeleteProgram;
  ft.CreateProgram = &CreateProgram;
  ft.SetVertexProgram = &SetProgram;
  ft.SetPixelProgram = &SetProgram;
  ft.SetVertexConstants = &SetConstants;
  ft.Reserved1 = &Reserved;
  ft.Reserved2 = &Reserved;
  ft.SetPixelConstants = &SetConstants;
  ft.Reserved3 = &Reserved;
  ft.Reserved4 = &Reserved;
  ft.Reserved5 = &Reserved;
  ft.CreateBuffer = &CreateBuffer;
  ft.DeleteBuffer = &DeleteBuffer;
  ft.WriteBuffer = &WriteBuffer;
  ft.LockBuffer = &LockBuffer;
  ft.UnlockBuffer = &UnlockBuffer;
  ft.DisableAllArrays = &DisableAllArrays;
  ft.DisableArray = &DisableArray;
  ft.SetArrayFromBuffer = &SetArrayFromBuffer;
  ft.SetArray = &SetArray;
  ft.SetIndexBuffer = &SetIndexBuffer;
  ft.SetIndexArray = &SetIndexArray;
  ft.DrawArrays = &DrawArrays;
  ft.DrawElements = &DrawElements;
  ft.Present = &Present;
  ft.Reserved6 = &ReservedZero;
  ft.CreateCanvasBuffer = &CreateCanvasBuffer;
  ft.CreateOffscreenBuffer = &CreateOffscreenBuffer;
  ft.DestroyCanvasBuffer = &DestroyCanvasBuffer;
  ft.ResizeCanvasBuffer = &ResizeCanvasBuffer;
  ft.SetDrawPort = &SetDrawPort;
  ft.MakeCanvasCurrent = &MakeCanvasCurrent;
  ft.Reserved7 = &Reserved;
  ft.Reserved8 = &ReservedZero;
}

void GfxSWR_Startup_t(CDynamicModuleFile *pdmf) {
  if (pdmf != nullptr) pdmf->AddNamedResource(MOD_BEACON_ID, MOD_BEACON_NAME, modCreateModuleBeacon());
}

// Has nothing to undo; the context's own memory is released through the Shutdown slot.
void GfxSWR_Cleanup(CDynamicModuleFile *) {}

namespace {
// Binds each function to the text name it is looked up by, so the strings must stay as they are
// even if a function is renamed.
CStaticSymbol swr_ssStartupAPI("gfxStartupAPI", &gfxStartupAPI);
CStaticSymbol swr_ssModuleStartup("GfxSWR_Startup_t", &GfxSWR_Startup_t);
CStaticSymbol swr_ssModuleCleanup("GfxSWR_Cleanup", &GfxSWR_Cleanup);
}  // namespace

MD_DECLARATIONS(Engine) {
  MD_VARIABLE(BOOL, gfx_bNoAlphaTesting, 0)
  MD_VARIABLE(BOOL, gfx_bNoAlphaBlending, 0)
}
