/*
 * Builds the light map of one model instance from the current world's lights. Bake clears a
 * working buffer, lets the lights whose boxes touch the instance's box add themselves to it, with
 * dark lights after the others, and then dilates, fills uncovered texels, downsamples, blurs and
 * applies contrast in that order. Coverage is judged by the alpha byte the lights leave behind, so
 * that check has to come before the later steps. The change and read hooks registered at the end
 * pass edits and loaded data to mdPostChange and mdPostRead, which look after the ranges, the mask
 * cache and old data.
 */
#include "engine/render/texture_baker_light_map.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"
#include "core/log/console.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/render/light_source.h"
#include "engine/render/renderable.h"
#include "engine/render/rendering_domain.h"
#include "engine/render/texture_baker_raster.h"
#include "engine/world/world.h"
#include "platform/gfx/shadow_depth_buffer.h"
#include "platform/textures/base_texture.h"
#include "platform/textures/image_processing.h"

FLOAT bkr_fLowLightMapCoverageReportThreshold = 0.2f;
INDEX bkr_iMaxOcclusionMapSize = 2048;

namespace {
// Not a number goes to the low end, so that an edit can never leave one.
FLOAT ClampF(FLOAT f, FLOAT fLow, FLOAT fHigh) { return !(f >= fLow) ? fLow : f > fHigh ? fHigh : f; }

// Boxes that only touch count as overlapping.
BOOL BoxesOverlap(const Box3f &a, const Box3f &b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1 && a.z0 <= b.z1 && b.z0 <= a.z1;
}

// The untyped pointer goes back through CObject before the downcast, so that the compiler can
// apply an offset between base and derived class if there is one.
ULONG LightMapAfterChange(CDataType *, void *pvObject, CDataType *, void *pvMember) {
  static_cast<CTextureBakerLightMap *>(static_cast<CObject *>(pvObject))->mdPostChange(pvMember);
  return 0;
}

void LightMapAfterRead(CDataType *pdt, void *pvObject) {
  // When the type has a twin, the twin's version is passed on; otherwise it is the type's own
  // version.
  const CDataType *pdtStored = pdt != nullptr ? pdt->dt_pdtTwin : nullptr;
  const INDEX iVersion = pdtStored != nullptr ? INDEX(pdtStored->dt_slVersion) : INDEX(pdt->dt_slVersion);
  static_cast<CTextureBakerLightMap *>(static_cast<CObject *>(pvObject))->mdPostRead(iVersion);
}

}  // namespace

void CTextureBakerLightMap::CopyFrom(const CTextureBaker &tb) {
  const CTextureBakerLightMap *p = dynamic_cast<const CTextureBakerLightMap *>(&tb);
  // A baker of another class leaves this one unchanged, and copying onto itself stops here. Values
  // are taken as the source holds them, without clamping.
  if (CODEGUARD_FAILS(p != nullptr) || p == this) return;
  tb_fBlurStrength = p->tb_fBlurStrength;
  tb_bAntiAliasing = p->tb_bAntiAliasing;
  tb_fDepthPrecision = p->tb_fDepthPrecision;
  tb_fAmbientBrightness = p->tb_fAmbientBrightness;
  tb_bAmbientOcclusion = p->tb_bAmbientOcclusion;
  tb_fOcclusionRadius = p->tb_fOcclusionRadius;
  tb_iOcclusionBlurRadius = p->tb_iOcclusionBlurRadius;
  tb_ctNumSamples = p->tb_ctNumSamples;
  tb_fFillBrightness = p->tb_fFillBrightness;
  tb_fMaskPrecision = p->tb_fMaskPrecision;
  tb_fContrast = p->tb_fContrast;
  tb_pamcDirectionalAmbientMask = p->tb_pamcDirectionalAmbientMask;
}

CTextureBaker *CTextureBakerLightMap::Clone(void) const {
  CTextureBakerLightMap *p = new (mdGetType<CTextureBakerLightMap>()) CTextureBakerLightMap;
  p->CopyFrom(*this);
  return p;
}

// Clamps the whole set of numeric settings whichever member changed, then compares the changed
// address to decide about the cache. Setting the blur radius to 20, for instance, stores 16, drops
// the cache and, with occlusion on, creates a new one further down. An address that matches none
// of the four members keeps an existing cache while occlusion stays on.
void CTextureBakerLightMap::mdPostChange(const void *pvChangedMember) {
  tb_fBlurStrength = ClampF(tb_fBlurStrength, 0.0f, 1.0f);
  tb_fDepthPrecision = ClampF(tb_fDepthPrecision, 0.1f, 2.0f);
  tb_fFillBrightness = ClampF(tb_fFillBrightness, 0.0f, 1.0f);
  tb_ctNumSamples = std::clamp<INDEX>(tb_ctNumSamples, 6, 256);
  tb_fAmbientBrightness = ClampF(tb_fAmbientBrightness, -1.0f, 1.0f);
  tb_iOcclusionBlurRadius = std::clamp<INDEX>(tb_iOcclusionBlurRadius, 0, 16);
  // Whole metres: 25.7 becomes 25 and 0.9 becomes 0. The upper bound lies just under the largest
  // float, so infinity is cut to a finite value.
  tb_fOcclusionRadius = ClampF(std::trunc(tb_fOcclusionRadius), 0.0f, 3.0e38f);
  tb_fMaskPrecision = ClampF(tb_fMaskPrecision, 0.1f, 1.0f);
  tb_fContrast = ClampF(tb_fContrast, 0.1f, 10.0f);
  if (pvChangedMember == &tb_iOcclusionBlurRadius || pvChangedMember == &tb_fOcclusionRadius ||
      pvChangedMember == &tb_ctNumSamples || pvChangedMember == &tb_fFillBrightness) {
    tb_pamcDirectionalAmbientMask.Reset();
  }
  // Runs after the reset above, so a cache that was just dropped is replaced here by an empty one
  // in the same call.
  if (!tb_bAmbientOcclusion) {
    tb_pamcDirectionalAmbientMask.Reset();
  } else if (tb_pamcDirectionalAmbientMask == nullptr) {
    tb_pamcDirectionalAmbientMask = new (mdGetType<CAmbientMaskCache>()) CAmbientMaskCache;
  }
}

// Restores the pairing of flag and cache for loaded data. Nothing is clamped here, which is why
// Bake limits blur strength and contrast again where it uses them. The brightness upgrade replaces
// an exact 0 and keeps another value found in old data.
void CTextureBakerLightMap::mdPostRead(INDEX iReadVersion) {
  if (tb_bAmbientOcclusion && tb_pamcDirectionalAmbientMask == nullptr) {
    tb_pamcDirectionalAmbientMask = new (mdGetType<CAmbientMaskCache>()) CAmbientMaskCache;
  }
  // Older bakers had no ambient brightness of their own and lit with 0.4.
  if (iReadVersion < 13 && tb_fAmbientBrightness == 0.0f) tb_fAmbientBrightness = 0.4f;
}

void CTextureBakerLightMap::Bake(CBakeTarget &bt) {
  CWorld *pwo = wldGetCurrentWorld();
  if (pwo == nullptr || bt.bt_pcolTexels == nullptr) return;
  const SQUAD ctTexels = bt.TexelCount();
  if (ctTexels <= 0) return;
  // Compares one width by height slice, not depth or faces. The limit is 1048576, so 1024 x 1024
  // still gets anti-aliasing and 1024 x 1025 does not. The flag is cleared on the baker itself, so
  // it stays off after this bake.
  if (SQUAD(bt.bt_pixWidth) * bt.bt_pixHeight > BKR_MAX_ANTIALIASED_TEXELS) tb_bAntiAliasing = FALSE;

  // With anti-aliasing the lights bake at twice the size into a buffer of
  // their own, averaged back at the end.
  std::vector<COLOR> acolLarge;
  // A copy, so that bt keeps the final size and buffer for the downsampling and the steps after
  // it. Without anti-aliasing both point to the same texels.
  CBakeTarget btBake = bt;
  if (tb_bAntiAliasing) {
    btBake.bt_pixWidth = bt.bt_pixWidth * 2;
    btBake.bt_pixHeight = bt.bt_pixHeight * 2;
    acolLarge.assign(size_t(btBake.TexelCount()), 0);
    btBake.bt_pcolTexels = acolLarge.data();
  }
  const PIX w = btBake.bt_pixWidth, h = btBake.bt_pixHeight;
  const SQUAD ctBake = btBake.TexelCount();
  // Alpha 0 marks a texel as not yet reached by a light, so the buffer must start from zero
  // whatever it held before.
  std::fill(btBake.bt_pcolTexels, btBake.bt_pcolTexels + ctBake, COLOR(0));

  {
    // Lives until the closing brace of this block, so the depth buffer is kept for all the lights
    // and freed before the image is processed.
    const CBakeDepthBufferScope dbs;
    const Box3f boxInstance = bt.bt_pmiInstance != nullptr
                                  ? mthTransformBox(bt.bt_mPlacement, mdlGetModelInstanceBox(bt.bt_pmiInstance))
                                  : Box3f{};
    CStaticStackArray<CLightSource *> aplsFound;
    // Without an instance there is nothing for a light to reach.
    if (pwo->wo_prdRendering != nullptr && bt.bt_pmiInstance != nullptr) {
      pwo->wo_prdRendering->GetLightsInBox(aplsFound, boxInstance);
    }
    std::vector<CLightSource *> aplsDark;
    for (INDEX i = 0; i < aplsFound.Count(); i++) {
      CLightSource *pls = aplsFound[i];
      const Box3f boxLight = mthTransformBox(renPlacementToMatrix(pls->as_qvAbsPlacement), pls->GetLocalBox());
      // A second test with the light's own box, moved to its world placement; the search result
      // alone does not decide which lights bake.
      if (!BoxesOverlap(boxLight, boxInstance)) continue;
      // Held back until the other lights have baked, so that dark lights find the complete result
      // of those in the buffer.
      if (pls->ls_bDarkLight) {
        aplsDark.push_back(pls);
        continue;
      }
      pls->BakeLightMap(btBake, *this);
    }
    for (CLightSource *pls : aplsDark) pls->BakeLightMap(btBake, *this);
  }

  COLOR *pcol = btBake.bt_pcolTexels;
  imgDilate(pcol, w, h);
  SQUAD ctUncovered = 0;
  for (SQUAD i = 0; i < ctBake; i++) {
    // Below 0x1000000 means an alpha byte of 0, here after dilation, so texels that dilation
    // filled count as covered. The rest become middle grey.
    if (pcol[i] < 0x1000000) {
      pcol[i] = 0x7F7F7F;
      ctUncovered++;
    }
  }
  bkr_fLowLightMapCoverageReportThreshold = ClampF(bkr_fLowLightMapCoverageReportThreshold, 0.0f, 1.0f);
  CModelConfiguration *pmc = bt.bt_pmiInstance != nullptr ? bt.bt_pmiInstance->GetConfiguration() : nullptr;
  // Strictly greater: at a threshold of 0.2 a 64 x 64 map with 4096 texels is reported from 820
  // uncovered texels on, and a threshold of 1 silences the report.
  if (DOUBLE(ctUncovered) / DOUBLE(ctBake) > bkr_fLowLightMapCoverageReportThreshold && pmc != nullptr) {
    conWarning("\"%1\" UV-map has too low lightmap texture coverage in model \"%2\".\n", bt.bt_idUVMap.GetText(),
               pmc->GetFileName());
  }

  if (tb_bAntiAliasing) imgDownsample(acolLarge.data(), bt.bt_pcolTexels, w, h, 2);
  const PIX wOut = bt.bt_pixWidth, hOut = bt.bt_pixHeight;
  if (tb_fBlurStrength > 0.0f) {
    // The radius runs from 1 to 6: strength 0.5 gives 1 + 2 = 3, strength 1 gives 6.
    const INDEX iRadius = 1 + INDEX(5.0f * std::min(tb_fBlurStrength, 1.0f));
    imgFilter3x3(iRadius, bt.bt_pcolTexels, bt.bt_pcolTexels, wOut, hOut, 0, 0);
  }
  // Contrast as fixed point with 1024 for 1.0, which would change nothing and is skipped. At 1.5
  // the factor is 1536: a channel of 200 becomes (72 * 1536 >> 10) + 128 = 236, and 20 becomes
  // -34, clamped to 0.
  const SLONG c = SLONG(ClampF(tb_fContrast, 0.1f, 10.0f) * 1024.0f);
  if (c != 1024) {
    for (SQUAD i = 0; i < ctTexels; i++) {
      const COLOR col = bt.bt_pcolTexels[i];
      const auto Contrast = [c](SLONG x) { return std::clamp<SLONG>(((x - 128) * c >> 10) + 128, 0, 255); };
      bt.bt_pcolTexels[i] = colPack(Contrast(colRed(col)), Contrast(colGreen(col)), Contrast(colBlue(col)), 0);
    }
  }
  if (bt.bt_ptexTexture != nullptr) bt.bt_ptexTexture->SetFlags(TXF_LIGHTMAP);
}

MD_DECLARATIONS(Engine) {
  MD_VARIABLE(FLOAT, bkr_fLowLightMapCoverageReportThreshold, MGF_COMPLETION)
  MD_VARIABLE(INDEX, bkr_iMaxOcclusionMapSize, MGF_COMPLETION)

  MD_CLASS(CTextureBakerLightMap, CTextureBaker, 13)
    MD_CAPTION("Light map")
    MD_MEMBER(FLOAT, tb_fBlurStrength, 1, 0, "blur amount")
    MD_MEMBER(BOOL, tb_bAntiAliasing, 2, 0, "anti-aliasing")
    MD_MEMBER(FLOAT, tb_fDepthPrecision, 3, 0, "shadow precision")
    MD_MEMBER(FLOAT, tb_fAmbientBrightness, 4, 0, "ambient brightness")
    MD_MEMBER(BOOL, tb_bAmbientOcclusion, 5, 0, "directional ambient occlusion")
    MD_MEMBER(FLOAT, tb_fOcclusionRadius, 6, 0, "occlusion radius [m]")
    MD_MEMBER(INDEX, tb_iOcclusionBlurRadius, 7, 0, "occlusion blur radius [pix]")
    MD_MEMBER(INDEX, tb_ctNumSamples, 8, 0, "occlusion samples")
    MD_MEMBER(FLOAT, tb_fFillBrightness, 9, 0, "occlusion fill brightness")
    MD_MEMBER(FLOAT, tb_fMaskPrecision, 10, 0, "occlusion mask precision")
    MD_MEMBER(FLOAT, tb_fContrast, 11, 0, "contrast")
    MD_MEMBER(Ptr<CAmbientMaskCache>, tb_pamcDirectionalAmbientMask, 12, SMF_EDIT)
    MD_OPERATION(MDF_CHANGENOTIFY, &LightMapAfterChange)
    MD_OPERATION(MDF_AFTERREAD, &LightMapAfterRead)
  MD_END_CLASS()
}
