/*
 * Feeds the shader streams currently set to the software rasterizer, through one shader that draws
 * in light-map space and one that draws depth from a light. Both lock the streams for the length
 * of a draw, derive triangle and vertex counts from byte sizes and write to global rasterizer
 * state. The light matrices have to be set before drawing. The inverse shader leaves the choice of
 * pixel function to its caller, while the depth path picks its own and resets offsets, mask
 * texture and culling afterwards. The start and stop functions of two services create and release
 * the shared shader objects.
 */
#include "platform/gfx/software_shaders.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/errors/code_guard.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "engine/render/default_shader_args.h"
#include "engine/render/renderable.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/shader_execution.h"
#include "platform/gfx/shader_streams.h"
#include "platform/swr/pixel_functions.h"
#include "platform/swr/rasterizer.h"
#include "platform/textures/texture.h"

Matrix34f swr_mLightView = MTH_IDENTITY34;
Matrix44f swr_mLightProjection = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
Ptr<CInverseShaderSWR> swr_pshInverseShader;
CInverseShaderArgsSWR *swr_pisaInverseArgs = nullptr;
Ptr<CDepthShaderSWR> swr_pshDepthShader;

namespace {
// UVs this far outside 0..1 fall outside the light map's edge texels.
constexpr FLOAT SWR_UV_TOLERANCE = 1.0f / 2048.0f;

// The renderable being drawn names itself in the warnings.
CString RenderableName(void) {
  CRenderable *pre = renGetCurrentRenderable();
  return pre != nullptr ? pre->GetDescription() : CString("Unknown");
}

// A stream's data locked for reading, unlocked when the record goes.
class CLockedStream {
public:
  const void *ls_pvData = nullptr;
  SLONG ls_slSize = 0;
  SLONG ls_slStride = 0;
  GfxUsageType ls_eUsage = GfxUsageType(0);

  // Size, stride and usage are filled in even when nothing is locked, so whether there is data to
  // read shows only in ls_pvData being non-null.
  explicit CLockedStream(ShaChannel eChannel, BOOL bLock = TRUE) {
    SLONG slOffset = 0;
    ls_ulBuffer = shaGetInputStream(eChannel, slOffset, ls_slSize, ls_eUsage, ls_slStride);
    if (!bLock || ls_slSize <= 0) return;
    ls_pvData = gfxLockBuffer(ls_ulBuffer, GFX_READONLY, ls_slSize, slOffset);
  }
  ~CLockedStream() {
    if (ls_pvData != nullptr) gfxUnlockBuffer(ls_ulBuffer);
  }
  // A copy would unlock the same buffer a second time.
  CLockedStream(const CLockedStream &) = delete;
  CLockedStream &operator=(const CLockedStream &) = delete;

private:
  ULONG ls_ulBuffer = 0;
};

// The index stream's triangles, never more than its bytes hold.
INDEX TriangleCount(const CLockedStream &lsIndices, BOOL b16Bit) {
  if (lsIndices.ls_pvData == nullptr || lsIndices.ls_slStride <= 0) return 0;
  // The smaller of two counts wins, in case stride and index width disagree: 24 bytes at stride 2
  // make 4 triangles, but read as 32-bit indices they hold only 2.
  const INDEX ctByStride = lsIndices.ls_slSize / lsIndices.ls_slStride / 3;
  return std::min<INDEX>(ctByStride, lsIndices.ls_slSize / (b16Bit ? 2 : 4) / 3);
}

// A usage of neither index width leaves the buffer's own type to tell.
BOOL Is16Bit(const CLockedStream &lsIndices) {
  if (lsIndices.ls_eUsage == GFX_UWORD) return TRUE;
  if (lsIndices.ls_eUsage == GFX_ULONG) return FALSE;
  SLONG slOffset, slSize, slStride;
  GfxUsageType eUsage;
  return (gfxGetBufferType(shaGetInputStream(SHA_INDEX, slOffset, slSize, eUsage, slStride)) & GFX_BT_INDEX16) != 0;
}

BOOL OutsideLightMap(FLOAT f) { return f < -SWR_UV_TOLERANCE || f > 1.0f + SWR_UV_TOLERANCE; }

// The whole state is reset first, so nothing the caller had in it survives.
void FillSoftwareState(GfxShaderState *pss, FLOAT fAlphaRef) {
  *pss = GfxShaderState();
  pss->gss_bUnlit = TRUE;
  pss->gss_fAlphaRef = fAlphaRef;
}

void ClearRasterizerStreams(void) {
  // A draw here sets at most three streams, so whatever an earlier draw left in the others has to
  // go.
  for (INDEX i = 0; i < 4; i++) rasClearStream(i);
}
}  // namespace

// ---- CInverseShaderArgsSWR

void CInverseShaderArgsSWR::CopyFrom(const CShaderArgs &sa) {
  CShaderArgs::CopyFrom(sa);
  // The cast is not checked at run time: sa must be inverse shader arguments.
  sp_idUVMap.CopyFrom(static_cast<const CInverseShaderArgsSWR &>(sa).sp_idUVMap);
}

// ---- CInverseShaderSWR

CInverseShaderSWR::CInverseShaderSWR(void) {
  // The default and scratch arguments are function statics, shared by all instances of this shader
  // and outliving each of them.
  static CInverseShaderArgsSWR isaDefault;
  static CInverseShaderArgsSWR isaScratch;
  sh_psaDefault = &isaDefault;
  sh_psaScratch = &isaScratch;
}

void CInverseShaderSWR::CreatePrograms(void) { DeletePrograms(); }
void CInverseShaderSWR::DeletePrograms(void) {}
void CInverseShaderSWR::FillShaderState(CShaderArgs *, GfxShaderState *pss) { FillSoftwareState(pss, 0.0f); }

// Rasterizes the mesh laid flat by its light-map UVs, with normals and positions carried along as
// further streams. Wrong arguments or a missing UV map return -1; a stream without data only skips
// the draw, and the result is still 1.
SLONG CInverseShaderSWR::Execute(CShaderArgs *psa) {
  // A null psa also ends up as a null pisa, so the guard below covers both cases.
  CInverseShaderArgsSWR *pisa = dynamic_cast<CInverseShaderArgsSWR *>(psa);
  if (CODEGUARD_FAILS(pisa != nullptr)) return -1;
  const IDENT idUVMap = pisa->sp_idUVMap.value;
  const ShaChannel eUV = shaFindInputStream(idUVMap);
  if (eUV < SHA_TEXCOORD0 || eUV > SHA_TEXCOORD7) {
    conWarning("Warning! \"%1\" UV-map doesn't exist.(%2)\n", idUVMap.GetText(), RenderableName());
    return -1;
  }
  const CLockedStream lsIndices(SHA_INDEX);
  const BOOL b16Bit = Is16Bit(lsIndices);
  const INDEX ctTriangles = TriangleCount(lsIndices, b16Bit);
  const CLockedStream lsPositions(SHA_POSITION);
  // Without a normal stream nothing is locked, and the null pointer keeps the draw below from
  // running.
  const CLockedStream lsNormals(SHA_NORMAL, shaIsInputStreamSet(SHA_NORMAL));
  const CLockedStream lsUVs(eUV);
  const INDEX ctVertices = lsPositions.ls_slStride > 0 ? lsPositions.ls_slSize / lsPositions.ls_slStride : 0;

  if (lsUVs.ls_pvData != nullptr && lsUVs.ls_slStride > 0) {
    const UBYTE *pub = static_cast<const UBYTE *>(lsUVs.ls_pvData);
    // The last UV needs only its own 8 bytes, not a full stride: 40 bytes at stride 16 hold (40 -
    // 8) / 16 + 1 = 3 UVs, where a plain division would give 2.
    const INDEX ctUVs = std::min<INDEX>(ctVertices, (lsUVs.ls_slSize - 8) / lsUVs.ls_slStride + 1);
    for (INDEX i = 0; i < ctUVs; i++) {
      FLOAT af[2];
      // Copying the bytes makes no assumption about the alignment of the UVs in the stream.
      std::memcpy(af, pub + SQUAD(i) * lsUVs.ls_slStride, sizeof(af));
      if (OutsideLightMap(af[0]) || OutsideLightMap(af[1])) {
        conWarning("Warning! \"%1\" UV-map has some vertices outside lightmap texture edges.(%2)\n", idUVMap.GetText(),
                   RenderableName());
        // One warning per draw is enough; the mesh is still drawn.
        break;
      }
    }
  }

  if (lsPositions.ls_pvData != nullptr && lsNormals.ls_pvData != nullptr && lsUVs.ls_pvData != nullptr) {
    const Matrix44f mProjectionModel = gfxMultiplyProjective(swr_mLightProjection, gfx_mModel);
    // Constants 0 to 3 hold light projection times model, 4 to 7 the projection alone and 8 to 10
    // the model matrix. A pixel function that reads them depends on these places.
    rasSetConstants(0, 4, mProjectionModel.m);
    rasSetConstants(4, 4, swr_mLightProjection.m);
    rasSetConstants(8, 3, gfx_mModel.m);
    ClearRasterizerStreams();
    // The UVs are the screen positions.
    rasSetStream(0, lsUVs.ls_slSize, GFX_FLOAT2, 8, lsUVs.ls_pvData);
    rasSetStream(1, lsNormals.ls_slSize, GFX_FLOAT3, 12, lsNormals.ls_pvData);
    rasSetStream(2, lsPositions.ls_slSize, GFX_FLOAT3, 12, lsPositions.ls_pvData);
    rasDrawTriangles(ctTriangles, lsIndices.ls_pvData, b16Bit, ctVertices, 0);
  }
  return 1;
}

// ---- CDepthShaderSWR

CDepthShaderSWR::CDepthShaderSWR(void) {
  static CDefaultShaderArgs dsaDefault;
  static CDefaultShaderArgs dsaScratch;
  sh_psaDefault = &dsaDefault;
  sh_psaScratch = &dsaScratch;
}

void CDepthShaderSWR::CreatePrograms(void) { DeletePrograms(); }
void CDepthShaderSWR::DeletePrograms(void) {}
void CDepthShaderSWR::FillShaderState(CShaderArgs *, GfxShaderState *pss) { FillSoftwareState(pss, 0.5f); }

// Judges from the rendered preset whether the mesh casts a shadow and whether a texture cuts holes
// in it, then passes the raw streams to swrRenderDepth. A preset that casts nothing returns -1.
SLONG CDepthShaderSWR::Execute(CShaderArgs *) {
  GfxShaderState ss;
  shaGetPresetState(shaGetRenderedPreset(), &ss);
  const BOOL bMasked = ss.gss_ptexTexture != nullptr && ss.gss_idUVMap != IDENT();
  // Three kinds of preset cast: opaque ones, ones with an alpha reference above 0, and translucent
  // ones that have both a texture and a UV map. Any other blend with a reference of 0 is left out.
  if (!ss.gss_bOpaque && ss.gss_fAlphaRef <= 0.0f && !(ss.gss_eBlendType == GFU_BT_TRANSLUCENT && bMasked)) {
    return -1;
  }

  const ULONG *pulMask = nullptr;
  PIX pixMaskWidth = 0, pixMaskHeight = 0;
  const FLOAT *pfMaskUVs = nullptr;
  SLONG slMaskUVsSize = 0;
  // The copy and the lock are declared outside the block because pfMaskUVs points into one of them
  // until swrRenderDepth has returned.
  std::vector<FLOAT> afTransformed;
  std::unique_ptr<CLockedStream> plsUVs;
  if (bMasked) {
    const ShaChannel eUV = shaFindInputStream(ss.gss_idUVMap);
    if (eUV < SHA_TEXCOORD0 || eUV > SHA_TEXCOORD7) return -1;
    SLONG slOffset, slSize, slStride;
    GfxUsageType eUsage;
    shaGetInputStream(eUV, slOffset, slSize, eUsage, slStride);
    // Only tightly packed FLOAT2 data is locked, since the code below walks it as a plain array of
    // floats.
    if (eUsage == GFX_FLOAT2 && slStride == 8 && slSize > 0) plsUVs = std::make_unique<CLockedStream>(eUV);
    if (plsUVs != nullptr && plsUVs->ls_pvData != nullptr) {
      pfMaskUVs = static_cast<const FLOAT *>(plsUVs->ls_pvData);
      slMaskUVsSize = plsUVs->ls_slSize;
      if (ss.gss_fScaleU != 1.0f || ss.gss_fScaleV != 1.0f || ss.gss_fOffsetU != 0.0f || ss.gss_fOffsetV != 0.0f) {
        // The stream is locked for reading only, so scale and offset are applied to a copy. At 8
        // bytes a UV, 32 bytes become 32 / 8 * 2 = 8 floats; with scale 2 and offset 0.5 a U of
        // 0.25 becomes 1.0.
        afTransformed.assign(pfMaskUVs, pfMaskUVs + slMaskUVsSize / 8 * 2);
        for (size_t i = 0; i + 1 < afTransformed.size(); i += 2) {
          afTransformed[i] = afTransformed[i] * ss.gss_fScaleU + ss.gss_fOffsetU;
          afTransformed[i + 1] = afTransformed[i + 1] * ss.gss_fScaleV + ss.gss_fOffsetV;
        }
        pfMaskUVs = afTransformed.data();
      }
      pulMask = ss.gss_ptexTexture->GetPixels(TRUE);
      pixMaskWidth = ss.gss_ptexTexture->GetWidth();
      pixMaskHeight = ss.gss_ptexTexture->GetHeight();
    } else if (!ss.gss_bOpaque) {
      // Without usable UVs the mask cannot be applied. A preset that is not opaque then casts
      // nothing rather than a solid shadow, while an opaque one goes on unmasked.
      return -1;
    } else {
      pfMaskUVs = nullptr;
    }
  }

  const CLockedStream lsIndices(SHA_INDEX);
  const BOOL b16Bit = Is16Bit(lsIndices);
  const CLockedStream lsPositions(SHA_POSITION);
  const INDEX ctVertices = lsPositions.ls_slStride > 0 ? lsPositions.ls_slSize / lsPositions.ls_slStride : 0;
  if (lsIndices.ls_pvData != nullptr && lsPositions.ls_pvData != nullptr) {
    swrRenderDepth(TriangleCount(lsIndices, b16Bit), ctVertices, lsIndices.ls_pvData, b16Bit, gfx_mModel,
                   ss.gss_bOneSided, static_cast<const FLOAT *>(lsPositions.ls_pvData), lsPositions.ls_slSize,
                   pfMaskUVs != nullptr ? pulMask : nullptr, pixMaskWidth, pixMaskHeight, pfMaskUVs, slMaskUVsSize);
  }
  return 1;
}

// Needs no shader streams, only tightly packed FLOAT3 positions and, for a mask, tightly packed UV
// pairs. The matrices, depth range and pixel function set here stay in the rasterizer state after
// the call.
void swrRenderDepth(INDEX ctTriangles, INDEX ctVertices, const void *pvIndices, BOOL b16BitIndices,
                    const Matrix34f &mModel, BOOL bOneSided, const FLOAT *pfPositions, SLONG slPositionsSize,
                    const ULONG *pulMask, PIX pixMaskWidth, PIX pixMaskHeight, const FLOAT *pfMaskUVs,
                    SLONG slMaskUVsSize) {
  CRasterizerState &rs = ras_rs;
  ClearRasterizerStreams();
  rasSetStream(0, slPositionsSize, GFX_FLOAT3, 12, pfPositions);
  rs.rs_mModel = mModel;
  rs.rs_mView = swr_mLightView;
  rs.rs_mProjection = swr_mLightProjection;
  rs.rs_fDepthNear = 0.0f;
  rs.rs_fDepthFar = 1.0f;
  // With culling off, triangles facing away from the light are drawn as well.
  rs.rs_eCullFace = GFX_NONE;
  // Casters are pushed back so that lit surfaces do not shadow themselves;
  // a one-sided caster shows only its front, so every triangle moves.
  if (bOneSided) {
    rs.rs_fOffsetFactor = 6.0f;
    rs.rs_iOffsetUnits = 4;
  } else {
    rs.rs_fFrontOffsetFactor = 4.0f;
    rs.rs_iFrontOffsetUnits = 8;
  }
  // Texture and UVs are needed together; if either is missing the caster is drawn solid.
  if (pulMask != nullptr && pfMaskUVs != nullptr) {
    rasSetTexture(0, pulMask, pixMaskWidth, pixMaskHeight);
    rasSetStream(1, slMaskUVsSize, GFX_FLOAT2, 8, pfMaskUVs);
    rasSetPixelFunction(&rasPixelDepthMasked);
  } else {
    rasSetPixelFunction(&rasPixelDepthMin);
  }
  rasDrawTriangles(ctTriangles, pvIndices, b16BitIndices, ctVertices, 0);
  // The rasterizer state is global, so the mask pointer and the offsets are cleared before later
  // draws can pick them up. Culling becomes GFX_BACK whatever it was before the call.
  rasSetTexture(0, nullptr, 1, 1);
  rs.rs_fOffsetFactor = 0.0f;
  rs.rs_iOffsetUnits = 0;
  rs.rs_fFrontOffsetFactor = 0.0f;
  rs.rs_iFrontOffsetUnits = 0;
  rs.rs_eCullFace = GFX_BACK;
}

// ---- Services

void swrStartInverseRendering(void) {
  swr_pshInverseShader = new (mdGetType<CInverseShaderSWR>()) CInverseShaderSWR;
  swr_pshInverseShader->CreatePrograms();
  // Held by a plain pointer, unlike the shader, so the stop function has to delete it.
  swr_pisaInverseArgs = new (mdGetType<CInverseShaderArgsSWR>()) CInverseShaderArgsSWR;
}

void swrStopInverseRendering(void) {
  // The null checks let the stop run without a start before it, or twice in a row.
  if (swr_pshInverseShader != nullptr) swr_pshInverseShader->DeletePrograms();
  if (swr_pisaInverseArgs != nullptr) memDeleteObject(swr_pisaInverseArgs);
  swr_pisaInverseArgs = nullptr;
  swr_pshInverseShader.Reset();
}

void swrStartDepthRendering(void) {
  swr_pshDepthShader = new (mdGetType<CDepthShaderSWR>()) CDepthShaderSWR;
  swr_pshDepthShader->CreatePrograms();
}

void swrStopDepthRendering(void) {
  if (swr_pshDepthShader != nullptr) swr_pshDepthShader->DeletePrograms();
  swr_pshDepthShader.Reset();
}

// Each service ties one start function to its stop, so inverse and depth rendering can be started
// independently of each other.
SVC_SERVICE(Engine, swr_svcInverseRendering, "InverseRendering", "GFX", 2, 100, SST_AUTOMATIC,
            &swrStartInverseRendering, &swrStopInverseRendering)
SVC_SERVICE(Engine, swr_svcDepthRendering, "DepthRendering", "GFX", 2, 100, SST_AUTOMATIC, &swrStartDepthRendering,
            &swrStopDepthRendering)

MD_DECLARATIONS(Engine) {
  // The UV map is declared as a member of the arguments; the two shader classes declare none of
  // their own.
  MD_CLASS(CInverseShaderArgsSWR, CShaderArgs, 1)
    MD_MEMBER(CShaderArgValUVMap, sp_idUVMap, 1, 0, "UV map")
  MD_END_CLASS()
  MD_CLASS(CInverseShaderSWR, CShader, 1)
  MD_END_CLASS()
  MD_CLASS(CDepthShaderSWR, CShader, 1)
  MD_END_CLASS()
}
