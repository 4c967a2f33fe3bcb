#pragma once
// Lens flares: the glows, rings and streaks a bright light throws across the
// screen. A flare renderable at a light refers to a configuration ("*.lfx")
// that lists its parts; each frame a small square around the light is tested
// with an occlusion query, and the parts are drawn from the previous frame's
// answer along the line from the screen centre through the light.

#include "core/color/color.h"
#include "core/containers/element_type.h"
#include "core/containers/static_array.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "engine/render/object_culling.h"
#include "engine/render/renderable.h"
#include "platform/textures/texture.h"

enum FlareFlags : ULONG {
  FLF_FADEBYSIZE = 1,
  FLF_FADEBYINTENSITY = 2,
  FLF_FADEOFFCENTER = 4,
};

class CFlarePart {
public:
  Ptr<CTexture> fp_ptxTexture;
  COLOR fp_colColor = 0xFFFFFFFF;
  FLOAT fp_fOffset = 1.0f;  // 1 at the light, 0 at the screen centre
  FLOAT fp_fSizeOverScreen = 0.1f;
  FLOAT fp_fSizeXOverSizeY = 1.0f;
  FLOAT fp_fLightAmplification = 1.0f;
  FLOAT fp_fLightDesaturation = 0.5f;
  FLOAT fp_fFallOffFactor = 1.0f;
  FLOAT fp_fRotationFactor = 90.0f;  // degrees per unit of horizontal screen position
  FlareFlags fp_ulFlags = FLF_FADEBYINTENSITY;

  // Keeps edited values in their ranges; a part fades by size or intensity.
  void mdPostChange(void);
};

template <> struct ContainerElementType<CFlarePart> {
  static CDataType *Get(void) { return md_pdtTypeOf<CFlarePart>; }
};

class CFlareConfiguration : public CResource {
public:
  MD_DECLARE_TYPE()
  CStaticArray<CFlarePart> fc_afpParts;  // drawn in order
};

class CFlareRenderable : public CRenderable {
public:
  MD_DECLARE_TYPE()
  Ptr<CFlareConfiguration> re_pfcConfig;
  COLOR re_colColor = 0xFFFFFFFF;  // the light's
  FLOAT re_fHotSpot = 100.0f;
  FLOAT re_fFallOff = 160.0f;  // also the distance it is seen from
  FLOAT re_fCoverage = 0.5f;   // half size of the tested square
  FLOAT re_fGlaring = 0.0f;

  Box3f GetLocalBox(void) override {
    return {-re_fCoverage, -re_fCoverage, -re_fCoverage, re_fCoverage, re_fCoverage, re_fCoverage};
  }
  void Collect(void) override;
  // Draws the flare (RenderLensFlares).
  void Render(CRenderableRenCmd *prc) override;
  BOOL TestRay(void) override { return FALSE; }
};

// A flare's command: drawn in the outermost view, projected with the view
// in which it was collected.
class CFlareRenCmd : public CRenderableRenCmd {
public:
  CViewRenCmd *frc_pvrcCollecting = nullptr;
  void Execute(void) override;
};

// The visibility of a flare from its square's visible pixels: 1 as soon as
// the share m of the square (of d pixels across) is seen.
FLOAT renFlareVisibility(FLOAT fSeen, FLOAT fDiameter);
// The nearest integer, limited to [0, 255]; 0 for what is not a number.
INDEX renRoundToByte(FLOAT f);

// The "FlareConfiguration" service registers the "*.lfx" file type.
void renStartFlareService(void);
void renStopFlareService(void);
