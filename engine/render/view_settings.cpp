/*
 * Gives the renderer's global switches their starting values and registers them with the metadata,
 * together with the settings record and its two enums. The variables are plain globals: rendering
 * code such as the visibility groups reads them directly at the moment of use, so a changed value
 * counts from the next read. A switch needs its definition here, its extern in the header and its
 * MD_VARIABLE entry to be known to the metadata.
 */
#include "engine/render/view_settings.h"

#include "core/meta/types/declare.h"

// Starts with flags 0x5E01, which is 0x4000 + 0x1000 + 0x800 + 0x400 + 0x200 + 0x1:
// postprocessing, mirrors, flares, haze, background and rendering.
CRenderingSettings ren_rs;
BOOL ren_bFrustumCulling = TRUE;
// When off, visibility boxes skip the query result and count as visible once they pass culling.
BOOL ren_bOcclusionCulling = TRUE;
BOOL ren_bEffectOcclusion = FALSE;
// When off, a visibility box collects its members at once, without culling its own box first.
BOOL ren_bVisibilityGroups = TRUE;
BOOL ren_bShowOccludees = FALSE;
// Holds 0, 1 or 2 despite its type, so a comparison with TRUE would miss the replay state.
BOOL ren_bFreezeVisibility = FALSE;
BOOL ren_bInverseDepthSort = FALSE;
BOOL ren_bOpaqueOnly = FALSE;
// With 8, a visibility box whose query counted 7 pixels is hidden and one with 8 is kept.
INDEX ren_ctOcclusionPassThreshold = 8;
FLOAT ren_fOcclusionSizeTreshold = 0.25f;
BOOL ren_bNoPuppets = FALSE;
FLOAT ren_fLODBias = 1.0f;
FLOAT ren_fCullBiasSizeTreshold = 10.0f;
FLOAT ren_fNearClipPlaneDistance = 0.1f;
INDEX ren_iDynamicShadowQuality = 3;
FLOAT ren_fDynamicShadowSlanting = 0.75f;
FLOAT ren_fDynamicShadowCullSize = 0.02f;
FLOAT ren_fDynamicShadowFadeSize = 0.1f;
INDEX ren_pixDynamicShadowSize = 256;
BOOL efx_bFog = TRUE;
INDEX efx_iLensFlareQuality = 3;

MD_DECLARATIONS(Engine) {
  // The values are single bits and combine freely; 0x80000, between bodies and skeletons, has no
  // name. An ampersand precedes the letter a menu underlines.
  MD_ENUM(RenderingSettingsFlags, 1)
    MD_VALUE(RSF_RENDERING, "&Rendering")
    MD_VALUE(RSF_COLLISIONPRIM, "&Collision primitives")
    MD_VALUE(RSF_VISIBILITY, "&Visibility Groups")
    MD_VALUE(RSF_JOINTS, "&Joints")
    MD_VALUE(RSF_COLLISIONGRID, "Collision Gri&d")
    MD_VALUE(RSF_LIGHTGRID, "L&ight Grid")
    MD_VALUE(RSF_CONTACTS, "Cont&acts")
    MD_VALUE(RSF_VELOCITIES, "Vel&ocities")
    MD_VALUE(RSF_EDITORMODELS, "&Editor models")
    MD_VALUE(RSF_BACKGROUND, "&Background")
    MD_VALUE(RSF_HAZE, "&Haze")
    MD_VALUE(RSF_FLARES, "&Flares")
    MD_VALUE(RSF_MIRRORS, "&Mirrors N/A")
    MD_VALUE(RSF_OPAQUEONLY, "&Only opaque")
    MD_VALUE(RSF_POSTPROCESSING, "&Postprocessing")
    MD_VALUE(RSF_TARGETS, "Tar&gets")
    MD_VALUE(RSF_ENTITYNAMES, "Entity &names N/A")
    MD_VALUE(RSF_COLLISIONMESH, "Co&llision meshes")
    MD_VALUE(RSF_BODIES, "Bodies")
    MD_VALUE(RSF_SKELETON, "&Skeletons")
    MD_VALUE(RSF_WIREFRAME, "&Wireframe")
    MD_VALUE(RSF_NAVIGATION, "Naviga&tion")
    MD_VALUE(RSF_NETWORK, "Networ&k")
  MD_END_ENUM()

  MD_ENUM(RenderingSettingsModes, 0)
    MD_VALUE(RSM_NORMAL, "No&rmal")
    MD_VALUE(RSM_FLAT, "&Flat")
    MD_VALUE(RSM_SHADED, "S&haded")
    MD_VALUE(RSM_WIREFRAME, "&Wireframe")
    MD_VALUE(RSM_OVERDRAW, "&Overdraw")
    MD_VALUE(RSM_SURFSIZE, "S&urfaceSize")
    MD_VALUE(RSM_SHADERSRF, "ShadersPer&Surface")
    MD_VALUE(RSM_SHADERMDL, "ShadersPer&Model")
    MD_VALUE(RSM_FULLBRIGHT, "Full&Bright")
    MD_VALUE(RSM_LIGHTMAPS, "&LightMaps")
    MD_VALUE(RSM_LMAPSIZE, "LightMapSi&ze")
    MD_VALUE(RSM_NONE, "&None")
  MD_END_ENUM()

  MD_STRUCT(CRenderingSettings, 4)
    MD_MEMBER(RenderingSettingsFlags, rs_ulFlags, 1, 0)
    MD_MEMBER(RenderingSettingsModes, rs_rsmModes, 2, 0)
    MD_MEMBER(BOOL, rs_bAllowCallbacks, 3, 0)
  MD_END_CLASS()

  MD_VARIABLE(CRenderingSettings, ren_rs, MGF_COMPLETION)
  MD_VARIABLE(BOOL, ren_bFrustumCulling, MGF_COMPLETION)
  MD_VARIABLE(BOOL, ren_bOcclusionCulling, MGF_COMPLETION)
  MD_VARIABLE(BOOL, ren_bEffectOcclusion, MGF_COMPLETION)
  MD_VARIABLE(BOOL, ren_bVisibilityGroups, MGF_COMPLETION)
  MD_VARIABLE(BOOL, ren_bShowOccludees, MGF_COMPLETION)
  MD_VARIABLE(BOOL, ren_bFreezeVisibility, MGF_COMPLETION)
  MD_VARIABLE(BOOL, ren_bInverseDepthSort, MGF_COMPLETION)
  MD_VARIABLE(BOOL, ren_bOpaqueOnly, MGF_COMPLETION)
  MD_VARIABLE(INDEX, ren_ctOcclusionPassThreshold, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, ren_fOcclusionSizeTreshold, MGF_COMPLETION)
  MD_VARIABLE(BOOL, ren_bNoPuppets, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, ren_fLODBias, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, ren_fCullBiasSizeTreshold, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, ren_fNearClipPlaneDistance, MGF_COMPLETION)
  MD_VARIABLE(INDEX, ren_iDynamicShadowQuality, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, ren_fDynamicShadowSlanting, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, ren_fDynamicShadowCullSize, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, ren_fDynamicShadowFadeSize, MGF_COMPLETION)
  MD_VARIABLE(INDEX, ren_pixDynamicShadowSize, MGF_COMPLETION)
  MD_VARIABLE(BOOL, efx_bFog, MGF_COMPLETION)
  MD_VARIABLE(INDEX, efx_iLensFlareQuality, MGF_COMPLETION)
}
