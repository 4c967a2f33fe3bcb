#pragma once
// What a shader tells about how it renders: whether it covers what lies
// behind, which faces it draws, whether it lights, and the texture and UV
// transform that decide its coverage. Callers initialise the record (the
// defaults are the usual start) before a shader fills it.

#include "core/ident/ident.h"
#include "core/types.h"
#include "platform/gfx/gfx_types.h"

class CTexture;

struct GfxShaderState {
  BOOL gss_bOpaque = TRUE;
  BOOL gss_bOneSided = FALSE;  // draws front faces only
  BOOL gss_bUnlit = FALSE;
  FLOAT gss_fAlphaRef = 0.0f;  // 0: not alpha tested
  GfuBlendType gss_eBlendType = GFU_BT_OPAQUE;
  GfxComp gss_eDepthFunc = GFX_LESS_EQUAL;
  CTexture *gss_ptexTexture = nullptr;
  IDENT gss_idUVMap;
  FLOAT gss_fScaleU = 1.0f;
  FLOAT gss_fScaleV = 1.0f;
  FLOAT gss_fOffsetU = 0.0f;
  FLOAT gss_fOffsetV = 0.0f;
  SLONG gss_ctMaxBoneMatrices = 0;
};
