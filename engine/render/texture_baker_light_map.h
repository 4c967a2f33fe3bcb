#pragma once
// The light-map baker: collects the lights of the current world that reach a
// model instance and lets each bake itself into the instance's light map,
// then spreads, blurs and contrasts the result. With directional ambient
// occlusion it keeps the ambient mask that sky lights read.

#include "core/objects/ptr.h"
#include "engine/render/ambient_mask.h"
#include "engine/render/texture_baker.h"

class CTextureBakerLightMap : public CTextureBaker {
public:
  MD_DECLARE_TYPE()
  FLOAT tb_fBlurStrength = 0.5f;
  BOOL tb_bAntiAliasing = TRUE;
  FLOAT tb_fDepthPrecision = 0.5f;
  FLOAT tb_fAmbientBrightness = 0.0f;
  BOOL tb_bAmbientOcclusion = TRUE;
  FLOAT tb_fOcclusionRadius = 25.0f;
  INDEX tb_iOcclusionBlurRadius = 12;
  INDEX tb_ctNumSamples = 36;
  FLOAT tb_fFillBrightness = 0.3f;
  FLOAT tb_fMaskPrecision = 0.5f;
  FLOAT tb_fContrast = 1.0f;
  Ptr<CAmbientMaskCache> tb_pamcDirectionalAmbientMask;

  void CopyFrom(const CTextureBaker &tb) override;
  CTextureBaker *Clone(void) const override;
  void Bake(CBakeTarget &bt) override;

  // Keeps every member in its range after an edit; a change of what the
  // mask depends on drops the cache, and the cache exists exactly while
  // ambient occlusion is on.
  void mdPostChange(const void *pvChangedMember);
  // After reading; iReadVersion is the class version the data was written
  // with.
  void mdPostRead(INDEX iReadVersion);
  // Brings the ambient mask up to date for the target (the double-size
  // target while anti-aliasing); the directional light calls it while it
  // bakes. Only meaningful with ambient occlusion on.
  void UpdateAmbientMask(CBakeTarget &bt);
};

// Texels above which a light map is baked without anti-aliasing.
constexpr SQUAD BKR_MAX_ANTIALIASED_TEXELS = 0x100000;

// The share of uncovered texels above which a light map's coverage is
// reported; clamped to [0, 1] when read.
extern FLOAT bkr_fLowLightMapCoverageReportThreshold;
// The largest side of an occlusion (shadow) depth map; the shadow code reads
// it.
extern INDEX bkr_iMaxOcclusionMapSize;
