#include "platform/swr/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/color/color.h"
#include "core/containers/static_stack_array.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/simple_shaders.h"
#include "platform/swr/pixel_default.h"
#include "platform/swr/pixel_functions.h"

CRasterizerState ras_rs;

namespace {
// A transformed vertex: clip-space position (later screen x, screen y,
// depth and q), attributes 1 to 3 and the clip flag.
struct RasVertex {
  FLOAT x, y, z, w;
  Vector4f av[3];
  FLOAT fClip;
};

constexpr INDEX MAX_POLYGON = 16;
CStaticStackArray<RasVertex> &VertexCache(void) {
  static CStaticStackArray<RasVertex> s_arv = [] {
    CStaticStackArray<RasVertex> a;
    a.SetGrowStep(16);
    return a;
  }();
  return s_arv;
}
RasVertex ras_arvPolygonA[MAX_POLYGON];
RasVertex ras_arvPolygonB[MAX_POLYGON];

// The full transformation of the current draw call.
Matrix44f ras_mPVM;

Vector4f ColorToVector(COLOR col) {
  return {colRed(col) / 255.0f, colGreen(col) / 255.0f, colBlue(col) / 255.0f, colAlpha(col) / 255.0f};
}

// Whether element i of the stream lies in its data.
BOOL StreamHolds(const RasStream &st, INDEX i, SLONG slElement) {
  if (st.st_pvData == nullptr || i < 0) return FALSE;
  const SQUAD sqEnd = SQUAD(i) * st.st_slStride + slElement;
  return st.st_slSize <= 0 || sqEnd <= st.st_slSize;
}

const UBYTE *Element(const RasStream &st, INDEX i) {
  return static_cast<const UBYTE *>(st.st_pvData) + SQUAD(i) * st.st_slStride;
}

SLONG ElementSize(GfxUsageType eType) {
  switch (eType) {
    case GFX_COLOR: return 4;
    case GFX_FLOAT: return 4;
    case GFX_FLOAT2: return 8;
    case GFX_FLOAT3: return 12;
    case GFX_FLOAT4: return 16;
    case GFX_SWORD2:
    case GFX_SWORD4:
    case GFX_UWORD:
    case GFX_ULONG:
    case GFX_UBYTE4N:
    case GFX_UBYTE4: break;
  }
  return 0;
}

// The position of vertex i, or FALSE when the stream does not hold it.
BOOL ReadPosition(INDEX i, FLOAT af[4]) {
  const RasStream &st = ras_rs.rs_astStreams[0];
  const BOOL b2D = st.st_eType == GFX_FLOAT2;
  if (!StreamHolds(st, i, b2D ? 8 : 12)) return FALSE;
  std::memcpy(af, Element(st, i), b2D ? 8 : 12);
  if (b2D) af[2] = 0.0f;
  af[3] = 1.0f;
  return TRUE;
}

Vector4f ReadAttribute(INDEX iStream, INDEX i) {
  const RasStream &st = ras_rs.rs_astStreams[iStream];
  Vector4f v = {0.0f, 0.0f, 0.0f, 1.0f};
  const SLONG slSize = ElementSize(st.st_eType);
  if (slSize == 0 || !StreamHolds(st, i, slSize)) return v;
  const UBYTE *pub = Element(st, i);
  if (st.st_eType == GFX_COLOR) {
    ULONG ul;
    std::memcpy(&ul, pub, 4);
    return ColorToVector(ul);
  }
  std::memcpy(&v, pub, size_t(slSize));
  return v;
}

void Transform(const FLOAT afIn[4], FLOAT afOut[4]) {
  for (INDEX r = 0; r < 4; r++) {
    afOut[r] = ras_mPVM(r, 0) * afIn[0] + ras_mPVM(r, 1) * afIn[1] + ras_mPVM(r, 2) * afIn[2] + ras_mPVM(r, 3);
  }
}

// The start of every draw call; FALSE when nothing can be drawn.
BOOL BeginDraw(void) {
  CRasterizerState &rs = ras_rs;
  if (rs.rs_astStreams[0].st_pvData == nullptr || rs.rs_iViewWidth < 1 || rs.rs_iViewHeight < 1) return FALSE;
  SLONG aslScissor[4] = {-1000000, -1000000, 1000000, 1000000};
  const Box2l &box = gfx_boxScissor;
  if (box.x1 >= box.x0 && box.y1 >= box.y0) {
    aslScissor[0] = box.x0 - rs.rs_iViewLeft;
    aslScissor[1] = box.y0 - rs.rs_iViewTop;
    aslScissor[2] = box.x1 - rs.rs_iViewLeft;
    aslScissor[3] = box.y1 - rs.rs_iViewTop;
  }
  // Never past the buffers, whatever viewport and scissor were given.
  rs.rs_rcScissor[0] = std::max(aslScissor[0], -rs.rs_iViewLeft);
  rs.rs_rcScissor[1] = std::max(aslScissor[1], -rs.rs_iViewTop);
  rs.rs_rcScissor[2] = std::min(aslScissor[2], rs.rs_iPitch - rs.rs_iViewLeft);
  rs.rs_rcScissor[3] = std::min(aslScissor[3], rs.rs_iHeight - rs.rs_iViewTop);
  ras_mPVM = gfxMultiplyProjective(rs.rs_mProjection, rs.rs_mView * rs.rs_mModel);
  rs.rs_pulColorView = rs.rs_pulColor != nullptr ? rs.rs_pulColor + rs.rs_iViewOffset : nullptr;
  rs.rs_pulDepthView = rs.rs_pulDepth != nullptr ? rs.rs_pulDepth + rs.rs_iViewOffset : nullptr;
  rs.rs_fDepthRange = rs.rs_fDepthFar - rs.rs_fDepthNear;
  return TRUE;
}

BOOL InScissor(SLONG x, SLONG y) {
  const SLONG *psl = ras_rs.rs_rcScissor;
  return x >= psl[0] && x < psl[2] && y >= psl[1] && y < psl[3];
}

// Screen x, y, depth and q from a clip-space vertex.
void MapToViewport(RasVertex &v) {
  const CRasterizerState &rs = ras_rs;
  const FLOAT h = 0.5f / v.w;
  const FLOAT fX = FLOAT(rs.rs_iViewWidth) * (v.x * h + 0.5f);
  const FLOAT fY = FLOAT(rs.rs_iViewHeight) * (1.0f - (v.y * h + 0.5f));
  const FLOAT fDepth = (v.z * h + 0.5f) * rs.rs_fDepthRange + rs.rs_fDepthNear;
  v.x = fX;
  v.y = fY;
  v.z = fDepth;
  v.w = 1.0f / v.w;
}

// ---- lines ----

struct LineEnd {
  FLOAT af[4];  // clip space
  Vector4f vColor;
};

FLOAT Lerp(FLOAT a, FLOAT b, FLOAT t) { return a + (b - a) * t; }

Vector4f LerpVector(const Vector4f &a, const Vector4f &b, FLOAT t) {
  return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t), Lerp(a.w, b.w, t)};
}

SLONG RoundByte(FLOAT f) { return SLONG(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }

void DrawLine(LineEnd le0, LineEnd le1) {
  CRasterizerState &rs = ras_rs;
  // Planes x >= -w, y >= -w, x <= w, y <= w, z >= -w, z <= w.
  static const INDEX aiAxis[6] = {0, 1, 0, 1, 2, 2};
  static const FLOAT afSign[6] = {-1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
  BOOL abCut[2] = {FALSE, FALSE};
  for (INDEX iPlane = 0; iPlane < 6; iPlane++) {
    const INDEX a = aiAxis[iPlane];
    const FLOAT s = afSign[iPlane];
    const FLOAT d0 = le0.af[3] - s * le0.af[a];
    const FLOAT d1 = le1.af[3] - s * le1.af[a];
    const BOOL bIn0 = d0 > -0.0001f, bIn1 = d1 > -0.0001f;
    if (!bIn0 && !bIn1) return;
    if (bIn0 && bIn1) continue;
    const FLOAT t = d0 / (d0 - d1);
    LineEnd leCut;
    for (INDEX i = 0; i < 4; i++) leCut.af[i] = Lerp(le0.af[i], le1.af[i], t);
    leCut.vColor = LerpVector(le0.vColor, le1.vColor, t);
    (bIn0 ? le1 : le0) = leCut;
    abCut[bIn0 ? 1 : 0] = TRUE;
  }
  RasVertex av[2];
  const LineEnd *aple[2] = {&le0, &le1};
  for (INDEX i = 0; i < 2; i++) {
    av[i].x = aple[i]->af[0];
    av[i].y = aple[i]->af[1];
    av[i].z = aple[i]->af[2];
    av[i].w = aple[i]->af[3];
    MapToViewport(av[i]);
    av[i].x = std::clamp(av[i].x, 0.0f, FLOAT(rs.rs_iViewWidth));
    av[i].y = std::clamp(av[i].y, 0.0f, FLOAT(rs.rs_iViewHeight));
  }
  const FLOAT dx = av[1].x - av[0].x, dy = av[1].y - av[0].y;
  INDEX iStart;
  FLOAT fSteps, fStepX, fStepY;
  if (std::fabs(dx) < std::fabs(dy)) {
    iStart = av[0].y <= av[1].y ? 0 : 1;
    fSteps = std::fabs(dy);
    fStepY = 1.0f;
    fStepX = (iStart == 0 ? dx : -dx) / fSteps;
  } else {
    iStart = av[0].x <= av[1].x ? 0 : 1;
    fSteps = std::fabs(dx);
    fStepX = 1.0f;
    fStepY = fSteps > 0.0f ? (iStart == 0 ? dy : -dy) / fSteps : 0.0f;
  }
  const RasVertex &vS = av[iStart], &vE = av[1 - iStart];
  const Vector4f &cS = aple[iStart]->vColor, &cE = aple[1 - iStart]->vColor;
  // The last point is not drawn, but an end cut off at the view's edge is
  // no last point: the walk goes on to the edge, so that a line leaving the
  // view covers its last row or column.
  const INDEX ctSteps = abCut[1 - iStart] ? INDEX(std::ceil(fSteps)) : INDEX(fSteps);
  const FLOAT fInv = fSteps > 0.0f ? 1.0f / fSteps : 0.0f;
  FLOAT x = vS.x, y = vS.y, z = vS.z;
  Vector4f c = cS;
  const FLOAT fStepZ = (vE.z - vS.z) * fInv;
  const Vector4f vStepC = {(cE.x - cS.x) * fInv, (cE.y - cS.y) * fInv, (cE.z - cS.z) * fInv, (cE.w - cS.w) * fInv};
  for (INDEX i = 0; i < ctSteps; i++) {
    const SLONG px = SLONG(x), py = SLONG(y);
    if (InScissor(px, py) && rs.rs_pulColorView != nullptr) {
      const SLONG iIndex = px + py * rs.rs_iPitch;
      const ULONG ulDepth = rasFloatBits(std::clamp(z, 0.0f, 1.0f));
      const BOOL bDepth = rs.rs_bDepthTest && rs.rs_pulDepthView != nullptr;
      if (!bDepth || rs.rs_pulDepthView[iIndex] >= ulDepth) {
        COLOR col = colPack(RoundByte(c.x), RoundByte(c.y), RoundByte(c.z), RoundByte(c.w));
        if (rs.rs_bBlend) col = colLerp(rs.rs_pulColorView[iIndex], col, colAlpha(col));
        rs.rs_pulColorView[iIndex] = col;
        if (bDepth && rs.rs_bDepthWrite) rs.rs_pulDepthView[iIndex] = ulDepth;
      }
    }
    x += fStepX;
    y += fStepY;
    z += fStepZ;
    c = {c.x + vStepC.x, c.y + vStepC.y, c.z + vStepC.z, c.w + vStepC.w};
  }
}

// ---- triangles ----

// A value interpolated along an edge: start and step per row.
struct EdgeValue {
  FLOAT fStart, fStep;
};

constexpr INDEX MAX_VALUES = 2 + 3 * 4;  // depth, q, attributes x q

struct Edge {
  FLOAT fX, fStepX;
  SLONG slY0, ctRows;
  EdgeValue aev[MAX_VALUES];
};

struct Gradients {
  FLOAT afDX[MAX_VALUES];
  FLOAT afDY[MAX_VALUES];
  INDEX ctValues;
};

// The values a triangle interpolates: depth, q and attributes times q.
void VertexValues(const RasVertex &v, FLOAT af[MAX_VALUES], INDEX ctAttributes) {
  af[0] = v.z;
  af[1] = v.w;
  for (INDEX k = 0; k < ctAttributes; k++) {
    af[2 + 4 * k + 0] = v.av[k].x * v.w;
    af[2 + 4 * k + 1] = v.av[k].y * v.w;
    af[2 + 4 * k + 2] = v.av[k].z * v.w;
    af[2 + 4 * k + 3] = v.av[k].w * v.w;
  }
}

void SetUpEdge(Edge &e, const RasVertex &vU, const FLOAT *afU, const RasVertex &vL, const Gradients &g, FLOAT fOffset,
               SLONG slUnits) {
  e.slY0 = SLONG(std::ceil(vU.y - 0.5f));
  e.ctRows = SLONG(std::ceil(vL.y - 0.5f)) - e.slY0;
  const FLOAT fDY = vL.y - vU.y;
  e.fStepX = fDY != 0.0f ? (vL.x - vU.x) / fDY : 0.0f;
  const FLOAT fPrestep = FLOAT(e.slY0) + 0.5f - vU.y;
  e.fX = vU.x + e.fStepX * fPrestep;
  const FLOAT u = e.fX - vU.x;
  for (INDEX i = 0; i < g.ctValues; i++) {
    e.aev[i].fStart = afU[i] + g.afDX[i] * u + g.afDY[i] * fPrestep;
    e.aev[i].fStep = e.fStepX * g.afDX[i] + g.afDY[i];
  }
  e.aev[0].fStart = rasBitsFloat(rasFloatBits(e.aev[0].fStart) + ULONG(slUnits)) + fOffset;
}

void Step(Edge &e, INDEX ctValues) {
  e.fX += e.fStepX;
  for (INDEX i = 0; i < ctValues; i++) e.aev[i].fStart += e.aev[i].fStep;
}

// What a span shaded inline steps along its row, one add a pixel as the loop
// in DrawSpan steps it: depth and q, the attributes' products with q, and the
// attributes the pixel context holds (starting from what it held).
template <INDEX ctAttributes> struct SpanValues {
  __m128 sv_vDepthQ, sv_vDepthQStep;
  __m128 sv_avProduct[3], sv_avStep[3], sv_avAttribute[3];

  SpanValues(const FLOAT *afValue, const Gradients &g, const CRasterizerState &rs) {
    sv_vDepthQ = _mm_setr_ps(afValue[0], afValue[1], 0.0f, 0.0f);
    sv_vDepthQStep = _mm_setr_ps(g.afDX[0], g.afDX[1], 0.0f, 0.0f);
    for (INDEX k = 0; k < 3; k++) sv_avAttribute[k] = _mm_loadu_ps(&rs.rs_avAttribute[k].x);
    for (INDEX k = 0; k < ctAttributes; k++) {
      sv_avProduct[k] = _mm_loadu_ps(afValue + 2 + 4 * k);
      sv_avStep[k] = _mm_loadu_ps(g.afDX + 2 + 4 * k);
    }
  }
  __attribute__((always_inline)) void Step(void) {
    sv_vDepthQ = _mm_add_ps(sv_vDepthQ, sv_vDepthQStep);
    for (INDEX k = 0; k < ctAttributes; k++) sv_avProduct[k] = _mm_add_ps(sv_avProduct[k], sv_avStep[k]);
  }
};

// A span shaded by the default pixel function, inline, as the calls of the
// loop in DrawSpan would shade it: the same values stepped in the same order,
// the same attributes at each pixel (one left alone by the mask keeps what
// it held), and the pixel context afterwards as the last shaded pixel left
// it. The attributes (the span's first already set) and the values start at
// xs.
template <INDEX ctAttributes>
void ShadeSpanDefault(SLONG xs, SLONG xe, SLONG iIndex, BOOL bRowInside, const FLOAT *afValue, const Gradients &g) {
  CRasterizerState &rs = ras_rs;
  const RasDefaultShading ds = rasDefaultShading();
  const ULONG ulMask = rs.rs_ulAttributeMask;
  SpanValues<ctAttributes> sv(afValue, g, rs);
  __m128 &vDepthQ = sv.sv_vDepthQ;
  __m128 *avProduct = sv.sv_avProduct, *avAttribute = sv.sv_avAttribute;
  const auto StepValues = [&](void) { sv.Step(); };
  const auto Attributes = [&](void) {
    const __m128 vInvQ = _mm_set1_ps(1.0f / _mm_cvtss_f32(_mm_shuffle_ps(vDepthQ, vDepthQ, 1)));
    for (INDEX k = 0; k < ctAttributes; k++) {
      if (ulMask & (2u << k)) avAttribute[k] = _mm_mul_ps(avProduct[k], vInvQ);
    }
  };
  // The pixels inside the scissor are one run: the ones before it only step.
  const SLONG *pslScissor = rs.rs_rcScissor;
  const SLONG xFirst = bRowInside ? std::clamp(pslScissor[0], xs, xe) : xe;
  const SLONG xEnd = bRowInside ? std::clamp(pslScissor[2], xFirst, xe) : xe;
  SLONG x = xs;
  if (xFirst > x) {
    for (; x < xFirst; x++) StepValues();
    Attributes();
  }
  FLOAT fDepth = 0.0f;
  __m128 vLastDepthQ = vDepthQ, avLastProduct[3] = {};
  for (; x < xEnd; x++) {
    fDepth = std::clamp(_mm_cvtss_f32(vDepthQ), 0.0f, 1.0f);
    vLastDepthQ = vDepthQ;
    for (INDEX k = 0; k < ctAttributes; k++) avLastProduct[k] = avProduct[k];
    rasShadeDefault(ds, iIndex + (x - xs), rasFloatBits(fDepth), avAttribute[1], avAttribute[2]);
    StepValues();
    Attributes();
  }
  if (xEnd > xFirst) {
    rs.rs_fPixelDepth = fDepth;
    rs.rs_fPixelQ = _mm_cvtss_f32(_mm_shuffle_ps(vLastDepthQ, vLastDepthQ, 1));
    rs.rs_iPixelX = xEnd - 1;
    rs.rs_iPixelIndex = iIndex + (xEnd - 1 - xs);
    for (INDEX k = 0; k < ctAttributes; k++) _mm_storeu_ps(&rs.rs_avAttributeQ[k].x, avLastProduct[k]);
  }
  if (x < xe) {
    for (; x < xe; x++) StepValues();
    Attributes();
  }
  for (INDEX k = 0; k < ctAttributes; k++) _mm_storeu_ps(&rs.rs_avAttribute[k].x, avAttribute[k]);
}

// Index of the value v of attribute 1 (the texture coordinates) and of the
// first value of attribute 2 (the vertex colour) among a triangle's values.
constexpr INDEX VALUE_V = 2 + 4 * 1 + 1;
constexpr INDEX VALUE_COLOR = 2 + 4 * 2;

// Whether ShadeSpanAffine may shade the triangle's spans (each with a q
// other than zero): the default pixel function, textured, no depth test,
// and along the rows a constant q (so no divide per pixel), a constant v (so
// one or two texel rows for a whole span) and a constant vertex colour.
// Adding a zero step leaves a value as it was (but for the sign of a zero,
// which neither the divide by a non-zero q nor the sampling nor the colour
// can tell), so these values are the same at every pixel of a span, as the
// general loop would step them.
BOOL AffineRowsFit(const Gradients &g, INDEX ctAttributes) {
  const CRasterizerState &rs = ras_rs;
  if (rs.rs_pfnPixel != &rasPixelDefault || ctAttributes < 2 || !(rs.rs_ulAttributeMask & 4u)) return FALSE;
  const RasDefaultShading ds = rasDefaultShading();
  if (ds.ds_pulTexels == nullptr || ds.ds_bDepthTest) return FALSE;
  if (g.afDX[1] != 0.0f || g.afDX[VALUE_V] != 0.0f) return FALSE;
  if (!ds.ds_bVertexColor || !(rs.rs_ulAttributeMask & 8u)) return TRUE;
  for (INDEX i = VALUE_COLOR; i < VALUE_COLOR + 4; i++) {
    if (g.afDX[i] != 0.0f) return FALSE;
  }
  return TRUE;
}

// colLerp with the factor already 0..256, as rasLerpColors applies it.
[[gnu::always_inline]] inline COLOR LerpColorsBy(COLOR a, COLOR b, ULONG f) {
  const ULONG g = 256 - f;
  const ULONG ulRB = (((a & 0x00FF00FF) * g + (b & 0x00FF00FF) * f) >> 8) & 0x00FF00FF;
  const ULONG ulAG = (((a >> 8) & 0x00FF00FF) * g + ((b >> 8) & 0x00FF00FF) * f) & 0xFF00FF00;
  return ulRB | ulAG;
}

// Four texels side by side put on four pixels side by side, blended or not,
// each as rasShadeDefault puts a white-lit texel without alpha test: a pixel
// takes (pixel x (256 - f) + texel x f) >> 8 in each channel, f being the
// texel's alpha as colLerp applies it.
[[gnu::always_inline]] inline void PutFourTexels(ULONG *pulPixels, const ULONG *pulTexels, BOOL bBlend) {
  const __m128i viTexels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pulTexels));
  __m128i *pviPixels = reinterpret_cast<__m128i *>(pulPixels);
  const __m128i viAlpha = _mm_srli_epi32(viTexels, 24);
  if (!bBlend || _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(viAlpha, _mm_set1_epi32(255)))) == 15) {
    _mm_storeu_si128(pviPixels, viTexels);
    return;
  }
  const __m128i viZero = _mm_setzero_si128();
  if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(viAlpha, viZero))) == 15) return;
  const __m128i viFactor =
      _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(viAlpha, 8), viAlpha), _mm_set1_epi32(1)), 8);
  // Each pixel's factor in the four words of its channels.
  const __m128i viWords = _mm_packs_epi32(viFactor, viFactor);
  const __m128i viPairs = _mm_unpacklo_epi16(viWords, viWords);
  const __m128i viPixels = _mm_loadu_si128(pviPixels);
  const __m128i viLow = rasLerpWords(_mm_unpacklo_epi8(viPixels, viZero), _mm_unpacklo_epi8(viTexels, viZero),
                                     _mm_unpacklo_epi32(viPairs, viPairs));
  const __m128i viHigh = rasLerpWords(_mm_unpackhi_epi8(viPixels, viZero), _mm_unpackhi_epi8(viTexels, viZero),
                                      _mm_unpackhi_epi32(viPairs, viPairs));
  _mm_storeu_si128(pviPixels, _mm_packus_epi16(viLow, viHigh));
}

// The span of ShadeSpanDefault where AffineRowsFit: the same pixels and the
// same pixel context afterwards, with what stays the same along the row (q,
// the texel rows and their factor, the colour) worked out once. The values
// are stepped as there, one add a pixel, so that u and the context match it
// bit for bit; the texel columns of four pixels are worked out together.
// The shortcuts are exact: a lerp by 0 or 256 gives one of its ends, the
// bilinear mix of one row is that row's lerp, white times a colour is that
// colour, and blending by alpha 255 or 0 gives the source or leaves the
// pixel.
template <INDEX ctAttributes>
void ShadeSpanAffine(SLONG xs, SLONG xe, SLONG iIndex, BOOL bRowInside, const FLOAT *afValue, const Gradients &g) {
  CRasterizerState &rs = ras_rs;
  const RasDefaultShading ds = rasDefaultShading();
  const ULONG ulMask = rs.rs_ulAttributeMask;
  SpanValues<ctAttributes> sv(afValue, g, rs);
  __m128 &vDepthQ = sv.sv_vDepthQ;
  __m128 *avProduct = sv.sv_avProduct, *avAttribute = sv.sv_avAttribute;
  const auto StepValues = [&](void) __attribute__((always_inline)) { sv.Step(); };
  const __m128 vInvQ = _mm_set1_ps(1.0f / afValue[1]);
  const __m128 vSize = _mm_setr_ps(FLOAT(ds.ds_slWidth), FLOAT(ds.ds_slHeight), 0.0f, 0.0f);

  // What the row holds for every pixel: the colour, the texel rows and the
  // factor between them (from v, the second lane).
  COLOR colVertex = ds.ds_colCurrent;
  if (ds.ds_bVertexColor) {
    __m128 vColor = avAttribute[2];
    if constexpr (ctAttributes == 3) {
      if (ulMask & 8u) vColor = _mm_mul_ps(avProduct[2], vInvQ);
    }
    colVertex = rasColorOfValues(vColor);
  }
  const BOOL bWhite = colVertex == 0xFFFFFFFF;
  const __m128i viVertex = rasColorWords(colVertex);
  __m128i viFloor, viFactor;
  rasTexelPosition(_mm_mul_ps(avProduct[1], vInvQ), vSize, viFloor, viFactor);
  const SLONG iv = _mm_cvtsi128_si32(_mm_srli_si128(viFloor, 4));
  const ULONG fv = ULONG(_mm_cvtsi128_si32(_mm_srli_si128(viFactor, 4)) * 257 + 1) >> 8;
  const SLONG h = ds.ds_slHeight, w = ds.ds_slWidth;
  const ULONG *pulRow0 = ds.ds_pulTexels + (iv & (h - 1)) * w;
  const ULONG *pulRow1 = ds.ds_pulTexels + ((iv + 1) & (h - 1)) * w;
  // A factor of 256 takes the lower row alone, 0 the upper.
  const BOOL bTwoRows = fv != 0 && fv != 256;
  const ULONG *pulRow = fv == 256 ? pulRow1 : pulRow0;
  ULONG *pulColor = ds.ds_pulColor + iIndex - xs;
  // One texel row, white and no alpha test: a texel is shaded as it is.
  const BOOL bTexelsAsTheyAre = !bTwoRows && bWhite && !ds.ds_bAlphaTest;

  // The texel columns and factors of the u in each lane, four pixels at a
  // time; each lane as rasSampleBilinear works out its u.
  const __m128 vWidth = _mm_set1_ps(FLOAT(w));
  const __m128i viMaskU = _mm_set1_epi32(w - 1);
  alignas(16) SLONG aslX0[4], aslX1[4], aslFactor[4];
  const auto Columns = [&](__m128 vU) __attribute__((always_inline)) {
    rasTexelPosition(_mm_mul_ps(vU, vInvQ), vWidth, viFloor, viFactor);
    _mm_store_si128(reinterpret_cast<__m128i *>(aslX0), _mm_and_si128(viFloor, viMaskU));
    _mm_store_si128(reinterpret_cast<__m128i *>(aslX1),
                    _mm_and_si128(_mm_add_epi32(viFloor, _mm_set1_epi32(1)), viMaskU));
    // The factor f as colLerp applies it: (f x 257 + 1) >> 8.
    const __m128i viTimes257 = _mm_add_epi32(_mm_slli_epi32(viFactor, 8), viFactor);
    _mm_store_si128(reinterpret_cast<__m128i *>(aslFactor),
                    _mm_srli_epi32(_mm_add_epi32(viTimes257, _mm_set1_epi32(1)), 8));
  };
  const auto ShadePixel = [&](SLONG x, INDEX iLane) __attribute__((always_inline)) {
    const SLONG x0 = aslX0[iLane], x1 = aslX1[iLane];
    const ULONG fu = ULONG(aslFactor[iLane]);
    COLOR col;
    if (bTwoRows) {
      col = LerpColorsBy(LerpColorsBy(pulRow0[x0], pulRow0[x1], fu), LerpColorsBy(pulRow1[x0], pulRow1[x1], fu), fv);
    } else {
      col = fu == 0 ? pulRow[x0] : fu == 256 ? pulRow[x1] : LerpColorsBy(pulRow[x0], pulRow[x1], fu);
    }
    if (!bWhite) col = rasMultiplyColors(col, viVertex);
    const ULONG ulAlpha = colAlpha(col);
    if (ds.ds_bAlphaTest && SLONG(ulAlpha) < ds.ds_iAlphaRef) return;
    ULONG &ulPixel = pulColor[x];
    if (!ds.ds_bBlend || ulAlpha == 255) {
      ulPixel = col;
    } else if (ulAlpha != 0) {
      ulPixel = rasLerpColors(ulPixel, col, SLONG(ulAlpha));
    }
  };

  const SLONG *pslScissor = rs.rs_rcScissor;
  const SLONG xFirst = bRowInside ? std::clamp(pslScissor[0], xs, xe) : xe;
  const SLONG xEnd = bRowInside ? std::clamp(pslScissor[2], xFirst, xe) : xe;
  SLONG x = xs;
  for (; x < xFirst; x++) StepValues();
  // Four pixels at a time while one is left after them, for the context.
  for (; x + 4 < xEnd; x += 4) {
    const __m128 vU0 = avProduct[1];
    StepValues();
    const __m128 vU1 = avProduct[1];
    StepValues();
    const __m128 vU2 = avProduct[1];
    StepValues();
    const __m128 vU3 = avProduct[1];
    StepValues();
    Columns(_mm_movelh_ps(_mm_unpacklo_ps(vU0, vU1), _mm_unpacklo_ps(vU2, vU3)));
    if (bTexelsAsTheyAre) {
      // The four take whole texels (factors all 0 or all 256) that lie side
      // by side: a picture put on the screen one texel a pixel.
      const __m128i viLerp = _mm_load_si128(reinterpret_cast<const __m128i *>(aslFactor));
      const BOOL bLeft = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(viLerp, _mm_setzero_si128()))) == 15;
      const BOOL bRight = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(viLerp, _mm_set1_epi32(256)))) == 15;
      if (bLeft || bRight) {
        const SLONG *pslColumns = bLeft ? aslX0 : aslX1;
        const __m128i viColumns = _mm_load_si128(reinterpret_cast<const __m128i *>(pslColumns));
        const __m128i viInARow = _mm_add_epi32(_mm_set1_epi32(pslColumns[0]), _mm_setr_epi32(0, 1, 2, 3));
        if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(viColumns, viInARow))) == 15) {
          PutFourTexels(pulColor + x, pulRow + pslColumns[0], ds.ds_bBlend);
          continue;
        }
      }
    }
    for (INDEX i = 0; i < 4; i++) ShadePixel(x + i, i);
  }
  for (; x + 1 < xEnd; x++) {
    Columns(avProduct[1]);
    ShadePixel(x, 0);
    StepValues();
  }
  if (x < xEnd) {
    // The last shaded pixel leaves its context.
    rs.rs_fPixelDepth = std::clamp(_mm_cvtss_f32(vDepthQ), 0.0f, 1.0f);
    rs.rs_fPixelQ = _mm_cvtss_f32(_mm_shuffle_ps(vDepthQ, vDepthQ, 1));
    rs.rs_iPixelX = x;
    rs.rs_iPixelIndex = iIndex + (x - xs);
    for (INDEX k = 0; k < ctAttributes; k++) _mm_storeu_ps(&rs.rs_avAttributeQ[k].x, avProduct[k]);
    Columns(avProduct[1]);
    ShadePixel(x, 0);
    StepValues();
    x++;
  }
  for (; x < xe; x++) StepValues();
  for (INDEX k = 0; k < ctAttributes; k++) {
    if (ulMask & (2u << k)) avAttribute[k] = _mm_mul_ps(avProduct[k], vInvQ);
  }
  for (INDEX k = 0; k < 3; k++) _mm_storeu_ps(&rs.rs_avAttribute[k].x, avAttribute[k]);
}

void DrawSpan(SLONG y, const Edge &eLeft, FLOAT fRightX, const Gradients &g, INDEX ctAttributes, BOOL bAffineRows) {
  CRasterizerState &rs = ras_rs;
  SLONG xs = SLONG(std::ceil(eLeft.fX - 0.5f));
  SLONG xe = SLONG(std::ceil(fRightX - 0.5f));
  if (xe - xs < 1) return;
  const FLOAT fPrestep = FLOAT(xs) + 0.5f - eLeft.fX;
  FLOAT afValue[MAX_VALUES];
  for (INDEX i = 0; i < g.ctValues; i++) afValue[i] = eLeft.aev[i].fStart + g.afDX[i] * fPrestep;
  const SLONG *pslScissor = rs.rs_rcScissor;
  const BOOL bRowInside = y >= pslScissor[1] && y < pslScissor[3];
  const ULONG ulMask = rs.rs_ulAttributeMask;
  FLOAT fInvQ = 1.0f / afValue[1];
  for (INDEX k = 0; k < ctAttributes; k++) {
    if (!(ulMask & (2u << k))) continue;
    const FLOAT *pf = afValue + 2 + 4 * k;
    rs.rs_avAttribute[k] = {pf[0] * fInvQ, pf[1] * fInvQ, pf[2] * fInvQ, pf[3] * fInvQ};
  }
  rs.rs_iPixelY = y;
  SLONG iIndex = xs + y * rs.rs_iPitch;
  if (rs.rs_pfnPixel == &rasPixelDefault) {
    if (bAffineRows && afValue[1] != 0.0f) {
      if (ctAttributes == 2) return ShadeSpanAffine<2>(xs, xe, iIndex, bRowInside, afValue, g);
      return ShadeSpanAffine<3>(xs, xe, iIndex, bRowInside, afValue, g);
    }
    switch (ctAttributes) {
      case 0: return ShadeSpanDefault<0>(xs, xe, iIndex, bRowInside, afValue, g);
      case 1: return ShadeSpanDefault<1>(xs, xe, iIndex, bRowInside, afValue, g);
      case 2: return ShadeSpanDefault<2>(xs, xe, iIndex, bRowInside, afValue, g);
      default: return ShadeSpanDefault<3>(xs, xe, iIndex, bRowInside, afValue, g);
    }
  }
  for (SLONG x = xs; x < xe; x++, iIndex++) {
    if (bRowInside && x >= pslScissor[0] && x < pslScissor[2]) {
      rs.rs_fPixelDepth = std::clamp(afValue[0], 0.0f, 1.0f);
      rs.rs_fPixelQ = afValue[1];
      rs.rs_iPixelX = x;
      rs.rs_iPixelIndex = iIndex;
      for (INDEX k = 0; k < ctAttributes; k++) {
        const FLOAT *pf = afValue + 2 + 4 * k;
        rs.rs_avAttributeQ[k] = {pf[0], pf[1], pf[2], pf[3]};
      }
      rs.rs_pfnPixel();
    }
    for (INDEX i = 0; i < g.ctValues; i++) afValue[i] += g.afDX[i];
    fInvQ = 1.0f / afValue[1];
    for (INDEX k = 0; k < ctAttributes; k++) {
      if (!(ulMask & (2u << k))) continue;
      const FLOAT *pf = afValue + 2 + 4 * k;
      rs.rs_avAttribute[k] = {pf[0] * fInvQ, pf[1] * fInvQ, pf[2] * fInvQ, pf[3] * fInvQ};
    }
  }
}

// Line-mode colours and the outline of the triangle being drawn.
Vector4f ras_avLineColors[3];
FLOAT ras_aafOutline[3][4];

void DrawTriangle(RasVertex vA, RasVertex vB, RasVertex vC) {
  CRasterizerState &rs = ras_rs;
  const FLOAT fArea = (vC.x - vA.x) * (vB.y - vA.y) - (vB.x - vA.x) * (vC.y - vA.y);
  if (std::fabs(fArea) <= 0.1f) return;
  const BOOL bFront = (fArea > 0.0f) == (rs.rs_bFrontCCW != FALSE);
  if (rs.rs_eCullFace == GFX_BACK && !bFront) return;
  if (rs.rs_eCullFace == GFX_FRONT && bFront) return;
  if (rs.rs_ePolygonMode == GFX_LINE) {
    for (INDEX i = 0; i < 3; i++) {
      LineEnd le0, le1;
      std::memcpy(le0.af, ras_aafOutline[i], sizeof(le0.af));
      std::memcpy(le1.af, ras_aafOutline[(i + 1) % 3], sizeof(le1.af));
      le0.vColor = ras_avLineColors[i];
      le1.vColor = ras_avLineColors[(i + 1) % 3];
      DrawLine(le0, le1);
    }
    return;
  }
  if (rs.rs_pfnPixel == nullptr) return;
  RasVertex *apv[3] = {&vA, &vB, &vC};
  for (RasVertex *pv : apv) {
    pv->x = std::clamp(pv->x, 0.0f, FLOAT(rs.rs_iViewWidth));
    pv->y = std::clamp(pv->y, 0.0f, FLOAT(rs.rs_iViewHeight));
  }
  SLONG slUnits = rs.rs_iOffsetUnits;
  FLOAT fFactor = rs.rs_fOffsetFactor;
  if (bFront) {
    slUnits += rs.rs_iFrontOffsetUnits;
    fFactor += rs.rs_fFrontOffsetFactor;
  }
  const INDEX ctAttributes = rs.rs_ctAttributes;
  Gradients g;
  g.ctValues = 2 + 4 * ctAttributes;
  FLOAT aafValues[3][MAX_VALUES];
  VertexValues(vA, aafValues[0], ctAttributes);
  VertexValues(vB, aafValues[1], ctAttributes);
  VertexValues(vC, aafValues[2], ctAttributes);
  // Gradients over the screen plane, after the clamping.
  const FLOAT dxB = vB.x - vA.x, dyB = vB.y - vA.y, dxC = vC.x - vA.x, dyC = vC.y - vA.y;
  for (INDEX i = 0; i < g.ctValues; i++) {
    const FLOAT dvB = aafValues[1][i] - aafValues[0][i], dvC = aafValues[2][i] - aafValues[0][i];
    g.afDX[i] = (dyB * dvC - dvB * dyC) / fArea;
    g.afDY[i] = (dvB * dxC - dvC * dxB) / fArea;
  }
  const BOOL bAffineRows = AffineRowsFit(g, ctAttributes);
  const FLOAT fSlope =
      std::min(fFactor * std::max(std::fabs(g.afDX[0]), std::fabs(g.afDY[0])), 0.1f * rs.rs_fDepthRange);

  // Sorted by screen y, top first.
  INDEX ai[3] = {0, 1, 2};
  std::sort(ai, ai + 3, [&](INDEX a, INDEX b) { return apv[a]->y < apv[b]->y; });
  const RasVertex &vTop = *apv[ai[0]], &vMid = *apv[ai[1]], &vBot = *apv[ai[2]];
  Edge eLong, eUpper, eLower;
  SetUpEdge(eLong, vTop, aafValues[ai[0]], vBot, g, fSlope, slUnits);
  SetUpEdge(eUpper, vTop, aafValues[ai[0]], vMid, g, fSlope, slUnits);
  SetUpEdge(eLower, vMid, aafValues[ai[1]], vBot, g, fSlope, slUnits);
  const FLOAT fLongDY = vBot.y - vTop.y;
  const FLOAT fLongXAtMid = vTop.x + (fLongDY != 0.0f ? (vMid.y - vTop.y) * (vBot.x - vTop.x) / fLongDY : 0.0f);
  const BOOL bShortLeft = vMid.x < fLongXAtMid;

  SLONG y = eLong.slY0;
  Edge *apeShort[2] = {&eUpper, &eLower};
  for (Edge *peShort : apeShort) {
    for (SLONG iRow = 0; iRow < peShort->ctRows; iRow++, y++) {
      if (y >= 0 && y < rs.rs_iViewHeight) {
        if (bShortLeft) {
          DrawSpan(y, *peShort, eLong.fX, g, ctAttributes, bAffineRows);
        } else {
          DrawSpan(y, eLong, peShort->fX, g, ctAttributes, bAffineRows);
        }
      }
      Step(*peShort, g.ctValues);
      Step(eLong, g.ctValues);
    }
  }
}

// Sutherland-Hodgman against one plane; returns the new vertex count.
INDEX ClipPolygon(const RasVertex *arvIn, INDEX ctIn, RasVertex *arvOut, INDEX iAxis, FLOAT fSign, INDEX ctAttributes) {
  INDEX ctOut = 0;
  for (INDEX i = 0; i < ctIn; i++) {
    const RasVertex &vPrev = arvIn[(i + ctIn - 1) % ctIn];
    const RasVertex &vCur = arvIn[i];
    const FLOAT *pfPrev = &vPrev.x, *pfCur = &vCur.x;
    const FLOAT dPrev = vPrev.w - fSign * pfPrev[iAxis];
    const FLOAT dCur = vCur.w - fSign * pfCur[iAxis];
    const BOOL bPrevIn = dPrev >= 0.0f, bCurIn = dCur >= 0.0f;
    if (bPrevIn && ctOut < MAX_POLYGON) arvOut[ctOut++] = vPrev;
    if (bPrevIn != bCurIn && ctOut < MAX_POLYGON) {
      const RasVertex &vIn = bPrevIn ? vPrev : vCur;
      const RasVertex &vOut = bPrevIn ? vCur : vPrev;
      const FLOAT dIn = bPrevIn ? dPrev : dCur, dOut = bPrevIn ? dCur : dPrev;
      const FLOAT t = dIn / (dIn - dOut);
      RasVertex v = vIn;
      v.x = Lerp(vIn.x, vOut.x, t);
      v.y = Lerp(vIn.y, vOut.y, t);
      v.z = Lerp(vIn.z, vOut.z, t);
      v.w = Lerp(vIn.w, vOut.w, t);
      for (INDEX k = 0; k < ctAttributes; k++) v.av[k] = LerpVector(vIn.av[k], vOut.av[k], t);
      (&v.x)[iAxis] = fSign * v.w;
      arvOut[ctOut++] = v;
    }
  }
  return ctOut;
}

// The polygon's vertex count after clipping against the view volume; the
// polygon ends up in ras_arvPolygonA.
INDEX ClipToViewVolume(INDEX ctAttributes) {
  // z <= w, z >= -w, y <= w, y >= -w, x <= w, x >= -w.
  static const INDEX aiAxis[6] = {2, 2, 1, 1, 0, 0};
  static const FLOAT afSign[6] = {1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f};
  INDEX ct = 3;
  RasVertex *parvIn = ras_arvPolygonA, *parvOut = ras_arvPolygonB;
  for (INDEX iPlane = 0; iPlane < 6 && ct > 0; iPlane++) {
    ct = ClipPolygon(parvIn, ct, parvOut, aiAxis[iPlane], afSign[iPlane], ctAttributes);
    std::swap(parvIn, parvOut);
  }
  if (parvIn != ras_arvPolygonA) std::copy(parvIn, parvIn + ct, ras_arvPolygonA);
  return ct;
}

INDEX IndexAt(const void *pvIndices, BOOL b16, INDEX i) {
  return b16 ? INDEX(static_cast<const UWORD *>(pvIndices)[i]) : INDEX(static_cast<const ULONG *>(pvIndices)[i]);
}
}  // namespace

void rasSetColorBuffer(ULONG *pulColor, ULONG *pulDepth, SLONG slWidth, SLONG slHeight) {
  ras_rs.rs_pulColor = pulColor;
  ras_rs.rs_pulDepth = pulDepth;
  ras_rs.rs_iPitch = slWidth;
  ras_rs.rs_iHeight = slHeight;
}

void rasSetViewport(SLONG slLeft, SLONG slTop, SLONG slRight, SLONG slBottom) {
  CRasterizerState &rs = ras_rs;
  rs.rs_iViewLeft = slLeft;
  rs.rs_iViewTop = slTop;
  rs.rs_iViewWidth = slRight - slLeft;
  rs.rs_iViewHeight = slBottom - slTop;
  rs.rs_iViewOffset = slLeft + slTop * rs.rs_iPitch;
}

void rasSetStream(INDEX iStream, SLONG slSize, GfxUsageType eType, SLONG slStride, const void *pvData) {
  if (iStream < 0 || iStream > 3) return;
  ras_rs.rs_astStreams[iStream] = {pvData, slSize, slStride, eType};
}

void rasClearStream(INDEX iStream) {
  if (iStream < 0 || iStream > 3) return;
  ras_rs.rs_astStreams[iStream] = RasStream();
}

void rasSetConstants(INDEX iFirst, INDEX ctRegisters, const FLOAT *pfValues) {
  for (INDEX i = 0; i < ctRegisters; i++) {
    const INDEX iRegister = iFirst + i;
    if (iRegister < 0 || iRegister >= 256) continue;
    std::memcpy(&ras_rs.rs_avConstants[iRegister], pfValues + 4 * i, sizeof(Vector4f));
  }
}

void rasSetPixelFunction(RasPixelFunction pfn) { ras_rs.rs_pfnPixel = pfn; }

void rasSetTexture(INDEX iUnit, const ULONG *pulTexels, SLONG slWidth, SLONG slHeight) {
  if (iUnit < 0 || iUnit > 1) return;
  RasTextureUnit &tu = ras_rs.rs_atuUnits[iUnit];
  if (pulTexels == nullptr || slWidth < 1 || slHeight < 1) {
    tu = {&ras_rs.rs_ulWhiteTexel, 1, 1};
    return;
  }
  tu = {pulTexels, slWidth, slHeight};
}

void rasClearBuffers(ULONG ulTargets, const SLONG aslRect[4], COLOR col, ULONG ulDepthBits) {
  CRasterizerState &rs = ras_rs;
  SLONG x0 = 0, y0 = 0, x1 = rs.rs_iPitch, y1 = rs.rs_iHeight;
  if (aslRect != nullptr && aslRect[2] >= aslRect[0] && aslRect[3] >= aslRect[1]) {
    x0 = std::max<SLONG>(aslRect[0], 0);
    y0 = std::max<SLONG>(aslRect[1], 0);
    x1 = std::min<SLONG>(aslRect[2], rs.rs_iPitch);
    y1 = std::min<SLONG>(aslRect[3], rs.rs_iHeight);
  }
  for (SLONG y = y0; y < y1; y++) {
    const SQUAD sqRow = SQUAD(y) * rs.rs_iPitch;
    if ((ulTargets & GFX_COLOR_BUFFER) && rs.rs_pulColor != nullptr) {
      std::fill(rs.rs_pulColor + sqRow + x0, rs.rs_pulColor + sqRow + std::max(x0, x1), col);
    }
    if ((ulTargets & GFX_DEPTH_BUFFER) && rs.rs_pulDepth != nullptr) {
      std::fill(rs.rs_pulDepth + sqRow + x0, rs.rs_pulDepth + sqRow + std::max(x0, x1), ulDepthBits);
    }
  }
}

void rasDrawTriangles(INDEX ctTriangles, const void *pvIndices, BOOL b16BitIndices, INDEX ctVertices,
                      INDEX iBaseVertex) {
  CRasterizerState &rs = ras_rs;
  if (pvIndices == nullptr || ctTriangles < 1 || ctVertices < 1 || !BeginDraw()) return;
  const Vector4f vCurrent = ColorToVector(gfx_colCurrent);
  rs.rs_ulAttributeMask = 1;
  rs.rs_ctAttributes = 0;
  for (INDEX k = 1; k <= 3; k++) {
    if (rs.rs_astStreams[k].st_pvData == nullptr) continue;
    rs.rs_ulAttributeMask |= 1u << k;
    rs.rs_ctAttributes = k;
  }
  const INDEX ctAttributes = rs.rs_ctAttributes;

  CStaticStackArray<RasVertex> &arv = VertexCache();
  // Growing by the cache's step alone would copy a large batch's vertices
  // once per sixteen of them.
  arv.Reserve(ctVertices);
  while (arv.Count() < ctVertices) arv.Push();
  for (INDEX i = 0; i < ctVertices; i++) {
    RasVertex &v = arv[i];
    FLOAT afIn[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ReadPosition(iBaseVertex + i, afIn);
    Transform(afIn, &v.x);
    const FLOAT fW = std::fabs(v.w + 0.0001f);
    v.fClip = (std::fabs(v.x) > fW || std::fabs(v.y) > fW || std::fabs(v.z) > fW) ? 1.0f : 0.0f;
    for (INDEX k = 1; k <= ctAttributes; k++) v.av[k - 1] = ReadAttribute(k, iBaseVertex + i);
  }

  const BOOL bLineMode = rs.rs_ePolygonMode == GFX_LINE;
  const BOOL bLineColors = rs.rs_astStreams[3].st_pvData != nullptr;
  for (INDEX t = 0; t < ctTriangles; t++) {
    const INDEX ai[3] = {IndexAt(pvIndices, b16BitIndices, 3 * t), IndexAt(pvIndices, b16BitIndices, 3 * t + 1),
                         IndexAt(pvIndices, b16BitIndices, 3 * t + 2)};
    if (ai[0] >= ctVertices || ai[1] >= ctVertices || ai[2] >= ctVertices) continue;
    for (INDEX i = 0; i < 3; i++) {
      const RasVertex &v = arv[ai[i]];
      ras_arvPolygonA[i] = v;
      if (bLineMode) {
        std::memcpy(ras_aafOutline[i], &v.x, sizeof(ras_aafOutline[i]));
        ras_avLineColors[i] = bLineColors && ctAttributes >= 3 ? v.av[2] : vCurrent;
      }
    }
    INDEX ct = 3;
    if (ras_arvPolygonA[0].fClip != 0.0f || ras_arvPolygonA[1].fClip != 0.0f || ras_arvPolygonA[2].fClip != 0.0f) {
      ct = ClipToViewVolume(ctAttributes);
    }
    if (ct < 3) continue;
    for (INDEX i = 0; i < ct; i++) MapToViewport(ras_arvPolygonA[i]);
    for (INDEX k = 1; k + 1 < ct; k++) DrawTriangle(ras_arvPolygonA[k + 1], ras_arvPolygonA[0], ras_arvPolygonA[k]);
  }
}

void rasDrawLines(INDEX ctLines, const UWORD *puwIndices, INDEX iStep, INDEX ctVertices, INDEX iBaseVertex) {
  CRasterizerState &rs = ras_rs;
  if (puwIndices == nullptr || ctLines < 1 || !BeginDraw()) return;
  const Vector4f vCurrent = ColorToVector(gfx_colCurrent);
  const BOOL bStreamColors = rs.rs_astStreams[3].st_pvData != nullptr && rs.rs_astStreams[3].st_eType == GFX_COLOR;
  INDEX j = 0;
  for (INDEX iLine = 0; iLine < ctLines; iLine++, j += iStep) {
    const INDEX ai[2] = {puwIndices[j], puwIndices[j + 1]};
    if (ai[0] >= ctVertices || ai[1] >= ctVertices) continue;
    LineEnd ale[2];
    BOOL bRead = TRUE;
    for (INDEX i = 0; i < 2; i++) {
      FLOAT afIn[4];
      bRead = bRead && ReadPosition(iBaseVertex + ai[i], afIn);
      if (!bRead) break;
      Transform(afIn, ale[i].af);
      ale[i].vColor = bStreamColors ? ReadAttribute(3, iBaseVertex + ai[i]) : vCurrent;
    }
    if (bRead) DrawLine(ale[0], ale[1]);
  }
}
