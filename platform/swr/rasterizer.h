#pragma once
// The software rasterizer: indexed triangles and lines into a 32-bit colour
// buffer and a depth buffer. Vertices are transformed by the model, view and
// projection matrices, triangles clipped against the view volume, mapped to
// the viewport and walked in spans with perspective-correct attributes; one
// replaceable pixel function shades every covered pixel inside the scissor.

#include <cstring>

#include "core/math/matrix.h"
#include "platform/gfx/gfx_types.h"

// Depths are compared, and constant registers may hold colours, as the
// 32-bit patterns of FLOATs.
inline ULONG rasFloatBits(FLOAT f) {
  ULONG ul;
  std::memcpy(&ul, &f, sizeof(ul));
  return ul;
}
inline FLOAT rasBitsFloat(ULONG ul) {
  FLOAT f;
  std::memcpy(&f, &ul, sizeof(f));
  return f;
}

typedef void (*RasPixelFunction)(void);

struct RasStream {
  const void *st_pvData = nullptr;  // null: the stream is off
  SLONG st_slSize = 0;              // bytes
  SLONG st_slStride = 0;            // bytes
  GfxUsageType st_eType = GfxUsageType(0);
};

struct RasTextureUnit {
  const ULONG *tu_pulTexels = nullptr;
  SLONG tu_slWidth = 1;
  SLONG tu_slHeight = 1;
};

// The one state record of the rasterizer, shared by the set-up functions,
// the draw functions and the pixel functions.
struct CRasterizerState {
  ULONG *rs_pulColor = nullptr;
  ULONG *rs_pulDepth = nullptr;  // bit patterns of non-negative FLOAT depths
  SLONG rs_iPitch = 0;           // buffer width, also the row pitch in values
  SLONG rs_iHeight = 0;
  SLONG rs_iViewOffset = 0;  // viewport left + top x pitch
  SLONG rs_iViewWidth = 0;
  SLONG rs_iViewHeight = 0;
  SLONG rs_iViewLeft = 0;
  SLONG rs_iViewTop = 0;
  ULONG *rs_pulColorView = nullptr;  // the buffers at the viewport origin
  ULONG *rs_pulDepthView = nullptr;
  RasPixelFunction rs_pfnPixel = nullptr;
  RasStream rs_astStreams[4];  // positions, then attributes 1 to 3
  SLONG rs_ctAttributes = 0;
  ULONG rs_ulAttributeMask = 0;  // bit 0 position, bit k attribute k
  RasTextureUnit rs_atuUnits[2];
  ULONG rs_ulWhiteTexel = 0xFFFFFFFF;
  Matrix34f rs_mModel = {};
  Matrix34f rs_mView = {};
  Matrix44f rs_mProjection = {};
  FLOAT rs_fDepthNear = 0.0f;
  FLOAT rs_fDepthFar = 1.0f;
  FLOAT rs_fDepthRange = 0.0f;
  SLONG rs_rcScissor[4] = {};  // left, top, right, bottom, viewport-relative
  BOOL rs_bDepthTest = FALSE;
  BOOL rs_bDepthWrite = FALSE;
  BOOL rs_bAlphaTest = FALSE;
  BOOL rs_bBlend = TRUE;
  BOOL rs_bClipPlane = FALSE;
  BOOL rs_bFrontCCW = TRUE;
  GfxPolyFace rs_eCullFace = GFX_NONE;
  GfxPolyMode rs_ePolygonMode = GFX_FILL;
  SLONG rs_iAlphaRef = 128;
  // Stored copies; no drawing reads them.
  GfxBlend rs_eBlendSrc = GFX_ONE;
  GfxBlend rs_eBlendDst = GFX_ZERO;
  GfxComp rs_eDepthFunc = GFX_LESS_EQUAL;
  GfxComp rs_eAlphaFunc = GFX_GREATER;
  ULONG rs_ulColorMask = 0xFFFFFFFF;
  FLOAT rs_fPointSize = 1.0f;
  FLOAT rs_fLineWidth = 1.0f;
  FLOAT rs_fOffsetFactor = 0.0f;
  SLONG rs_iOffsetUnits = 0;
  FLOAT rs_fFrontOffsetFactor = 0.0f;
  SLONG rs_iFrontOffsetUnits = 0;
  Vector4f rs_avConstants[256] = {};
  // The pixel being shaded.
  SLONG rs_iPixelX = 0;  // viewport-relative
  SLONG rs_iPixelY = 0;
  FLOAT rs_fPixelDepth = 0.0f;       // clamped to 0..1
  FLOAT rs_fPixelQ = 0.0f;           // 1 / w
  Vector4f rs_avAttribute[3] = {};   // attributes 1 to 3, perspective-corrected
  Vector4f rs_avAttributeQ[3] = {};  // the same times q
  SLONG rs_iPixelIndex = 0;          // x + y x pitch
};

extern CRasterizerState ras_rs;

// Colour or depth may be null when the pixel function does not touch it.
void rasSetColorBuffer(ULONG *pulColor, ULONG *pulDepth, SLONG slWidth, SLONG slHeight);
// After rasSetColorBuffer: the offset uses the pitch.
void rasSetViewport(SLONG slLeft, SLONG slTop, SLONG slRight, SLONG slBottom);
// Data null switches the stream off.
void rasSetStream(INDEX iStream, SLONG slSize, GfxUsageType eType, SLONG slStride, const void *pvData);
void rasClearStream(INDEX iStream);
void rasSetConstants(INDEX iFirst, INDEX ctRegisters, const FLOAT *pfValues);
void rasSetPixelFunction(RasPixelFunction pfn);
// Null texels select the white texel, 1 x 1.
void rasSetTexture(INDEX iUnit, const ULONG *pulTexels, SLONG slWidth, SLONG slHeight);
// A rectangle with right >= left and bottom >= top (buffer coordinates)
// clears only that part; any other the whole buffers.
void rasClearBuffers(ULONG ulTargets, const SLONG aslRect[4], COLOR col, ULONG ulDepthBits);
// Indices address vertices 0 .. vertex count - 1 read from the streams; a
// triangle with an index outside them is skipped.
void rasDrawTriangles(INDEX ctTriangles, const void *pvIndices, BOOL b16BitIndices, INDEX ctVertices,
                      INDEX iBaseVertex);
// 16-bit indices; step 2 for a line list, 1 for a strip.
void rasDrawLines(INDEX ctLines, const UWORD *puwIndices, INDEX iStep, INDEX ctVertices, INDEX iBaseVertex);
