#pragma once
// Console switches of the renderer's views and effects, and the rendering
// settings record that every view reads.

#include "core/types.h"

// What the views show. The captions are the texts a settings menu shows.
enum RenderingSettingsFlags : ULONG {
  RSF_RENDERING = 0x1,
  RSF_COLLISIONPRIM = 0x2,
  RSF_VISIBILITY = 0x4,
  RSF_JOINTS = 0x8,
  RSF_COLLISIONGRID = 0x10,
  RSF_LIGHTGRID = 0x20,
  RSF_CONTACTS = 0x40,
  RSF_VELOCITIES = 0x80,
  RSF_EDITORMODELS = 0x100,
  RSF_BACKGROUND = 0x200,
  RSF_HAZE = 0x400,
  RSF_FLARES = 0x800,
  RSF_MIRRORS = 0x1000,
  RSF_OPAQUEONLY = 0x2000,
  RSF_POSTPROCESSING = 0x4000,
  RSF_TARGETS = 0x8000,
  RSF_ENTITYNAMES = 0x10000,
  RSF_COLLISIONMESH = 0x20000,
  RSF_BODIES = 0x40000,
  RSF_SKELETON = 0x100000,
  RSF_WIREFRAME = 0x200000,
  RSF_NAVIGATION = 0x400000,
  RSF_NETWORK = 0x800000,
};

// The shading mode; carried for the console, read by nothing.
enum RenderingSettingsModes : SLONG {
  RSM_NORMAL = 0,
  RSM_FLAT = 1,
  RSM_SHADED = 2,
  RSM_WIREFRAME = 3,
  RSM_OVERDRAW = 4,
  RSM_SURFSIZE = 5,
  RSM_SHADERSRF = 6,
  RSM_SHADERMDL = 7,
  RSM_FULLBRIGHT = 8,
  RSM_LIGHTMAPS = 9,
  RSM_LMAPSIZE = 10,
  RSM_NONE = 11,
};

class CRenderingSettings {
public:
  RenderingSettingsFlags rs_ulFlags = RenderingSettingsFlags(0x5E01);
  RenderingSettingsModes rs_rsmModes = RSM_NORMAL;
  BOOL rs_bAllowCallbacks = FALSE;

  BOOL HasFlags(ULONG ulFlags) const { return (rs_ulFlags & ulFlags) != 0; }
};

// The settings every view of the program reads.
extern CRenderingSettings ren_rs;
extern BOOL ren_bFrustumCulling;
extern BOOL ren_bOcclusionCulling;
extern BOOL ren_bEffectOcclusion;
extern BOOL ren_bVisibilityGroups;
// Draws the boxes of occlusion-tested groups and objects.
extern BOOL ren_bShowOccludees;
// 0 off, 1 records what is drawn, 2 draws only what was recorded.
extern BOOL ren_bFreezeVisibility;
extern BOOL ren_bInverseDepthSort;
extern BOOL ren_bOpaqueOnly;
// Fewer visible pixels than this hide an object.
extern INDEX ren_ctOcclusionPassThreshold;
extern FLOAT ren_fOcclusionSizeTreshold;
extern BOOL ren_bNoPuppets;
extern FLOAT ren_fLODBias;
extern FLOAT ren_fCullBiasSizeTreshold;
extern FLOAT ren_fNearClipPlaneDistance;
extern INDEX ren_iDynamicShadowQuality;
extern FLOAT ren_fDynamicShadowSlanting;
extern FLOAT ren_fDynamicShadowCullSize;
extern FLOAT ren_fDynamicShadowFadeSize;
extern INDEX ren_pixDynamicShadowSize;
// Whether fog is drawn at all.
extern BOOL efx_bFog;
extern INDEX efx_iLensFlareQuality;
