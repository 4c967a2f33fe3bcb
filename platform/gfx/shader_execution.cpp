/*
 * Runs shaders with their arguments and modifiers, and merges what the passes of a preset report
 * about their state. Drawing goes through PrepareShaderParams, which picks the override, the given
 * shader or the default one, applies the modifiers, executes, and then undoes what was set up for
 * that use. shaRenderPreset calls it for the configurations of a preset, or hands over to the
 * debug views, which draw with the default shader in signal colours. State questions go through
 * GetShaderState, which applies the same modifiers but draws nothing.
 */
#include "platform/gfx/shader_execution.h"

#include <algorithm>
#include <cmath>

#include "core/color/color.h"
#include "core/profiler/profiler.h"
#include "engine/render/default_shader_args.h"
#include "engine/render/modifier_stack.h"
#include "engine/render/resolve_in_place.h"
#include "engine/render/shader.h"
#include "engine/render/shader_preset.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/shader_streams.h"
#include "platform/gfx/simple_shaders.h"

namespace {
CShader *sha_pshOverride = nullptr;
CShaderArgs *sha_psaOverride = nullptr;
// Set around the single run in shaRenderPreset that replaces a preset's own passes, so the shader
// running there can look up the preset.
CShaderPreset *sha_pspRendered = nullptr;

void BeginScope(const char *strName) {
  if (prf_bShowProfiler) prfBeginScope(strName, 0.0f);
}
void EndScope(void) {
  if (prf_bShowProfiler) prfEndScope();
}

// Modified arguments live in the shader's scratch block only for one use.
void ResetScratch(CShader *psh, CShaderArgs *psa) {
  if (psa != nullptr && psa == psh->sh_psaScratch && psh->sh_psaDefault != nullptr) {
    psh->sh_psaScratch->CopyFrom(*psh->sh_psaDefault);
  }
}

CShader *DefaultShader(void) {
  renResolveInPlace(sha_pshDefaultShader);
  return sha_pshDefaultShader.Get();
}

// One execution of the default shader with debug colours; nothing without
// a default shader.
SLONG RunDefault(CDefaultShaderArgs &dsa) {
  CShader *psh = DefaultShader();
  return psh != nullptr ? PrepareShaderParams(psh, &dsa) : -1;
}

// Starts from the record's defaults, so a configuration whose shader is null reports opaque,
// two-sided and lit.
GfxShaderState ConfigState(CShaderConfig &sc) {
  GfxShaderState ss;
  renResolveInPlace(sc.sc_pshShader);
  GetShaderState(sc.sc_pshShader, sc.sc_pspParams, &ss);
  return ss;
}

COLOR Opaque(COLOR col) { return col | 0xFF000000; }

// The debug views of mode 0 and above; d starts with no front colours and
// no back fill.
SLONG RenderDebugView(CShaderPreset *psp, CDefaultShaderArgs &d) {
  CStaticArray<CShaderConfig> &asc = psp->sc_ascShaderConfigs;
  const INDEX ctConfigs = asc.Count();
  switch (sha_iRenderingMode) {
    case 0: return 0;
    case 1:
      d.dsa_savcFrontWire.value = 0xFFFFFFFF;
      d.dsa_savcBackWire.value = 0xFF9F9F9F;
      RunDefault(d);
      return 1;
    case 2:
      d.dsa_savcFrontFill.value = 0xFF9F9F9F;
      RunDefault(d);
      return 1;
    case 3:
      d.dsa_savcFrontFill.value = 0xFFFFFFFF;
      d.dsa_savbUnlit.value = 0;
      RunDefault(d);
      return 1;
    case 4:
      // A faint layer for each configuration, so the number of passes shows in how strongly the
      // mesh is tinted. Back faces are filled where the shader itself would leave them out.
      d.dsa_savcFrontFill.value = 0x10FFFFFF;
      for (INDEX i = 0; i < ctConfigs; i++) {
        d.dsa_savcBackFill.value = ConfigState(asc[i]).gss_bOneSided ? 0x10FFFF7F : 0;
        RunDefault(d);
      }
      return ctConfigs;
    case 5: {
      const SLONG ctPrimitives = shaGetPrimitiveCount();
      const FLOAT fLog = ctPrimitives > 0 ? std::log2(FLOAT(ctPrimitives)) : -HUGE_VALF;
      // Maps the primitive count to a hue on a logarithmic scale: 128 or fewer give 0, 512 gives
      // 85, and 1024 or more give 128. A count of 0 becomes minus infinity and clamps to 0.
      const FLOAT x = std::clamp((fLog - 7.0f) * 0.33333334f, 0.0f, 1.0f);
      const INDEX iHue = INDEX(x * 128.0f);
      const COLOR colFill = Opaque(colHSVToRGB(iHue, 255, 191));
      const COLOR colWire = Opaque(colHSVToRGB(iHue, 191, 255));
      d.dsa_savcFrontFill.value = colFill;
      d.dsa_savcFrontWire.value = colWire;
      const BOOL bOneSided = ConfigState(asc[0]).gss_bOneSided;
      d.dsa_savcBackFill.value = bOneSided ? colFill : 0;
      d.dsa_savcBackWire.value = bOneSided ? colWire : 0;
      RunDefault(d);
      return 1;
    }
    case 6: {
      static const COLOR acolPasses[4] = {0x7FFFFF, 0x007F00, 0x7F7F00, 0xFF0000};
      const COLOR col = Opaque(acolPasses[std::clamp<INDEX>(ctConfigs, 0, 3)]);
      d.dsa_savcFrontFill.value = col;
      d.dsa_savcFrontWire.value = Opaque(col >> 1);
      d.dsa_savcBackFill.value = 0;
      d.dsa_savcBackWire.value = 0;
      RunDefault(d);
      return 1;
    }
    case 7: {
      static const COLOR acolSizes[6] = {0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF9F5F, 0xFF00FF, 0xFF0000};
      // One surface with one configuration makes 2, the first colour; sums of 7 and above share
      // the last.
      const INDEX k = std::clamp<INDEX>(sha_ctMeshSurfaces + ctConfigs, 2, 7);
      d.dsa_savcFrontFill.value = Opaque(acolSizes[k - 2]);
      d.dsa_savcFrontWire.value = 0;
      d.dsa_savcBackFill.value = 0;
      d.dsa_savcBackWire.value = 0;
      RunDefault(d);
      return 1;
    }
    // Reached by negative modes when the wire overlay is on, and by modes above 7: the preset
    // draws with its own shaders.
    default:
      for (INDEX i = 0; i < ctConfigs; i++) {
        renResolveInPlace(asc[i].sc_pshShader);
        PrepareShaderParams(asc[i].sc_pshShader, asc[i].sc_pspParams);
      }
      return ctConfigs;
  }
}
}  // namespace

void shaSetOverrideShader(CShader *psh, CShaderArgs *psa) {
  sha_pshOverride = psh;
  sha_psaOverride = psa;
}

CShader *shaGetOverrideShader(void) { return sha_pshOverride; }
CShaderArgs *shaGetOverrideShaderArgs(void) { return sha_psaOverride; }
CShaderPreset *shaGetRenderedPreset(void) { return sha_pspRendered; }

// The modifiers must be applied before the shader fills the record, and the scratch block restored
// only afterwards, because the fill reads the modified arguments.
void GetShaderState(CShader *psh, CShaderArgs *psa, GfxShaderState *pss) {
  if (psh == nullptr) return;
  BeginScope("GetShaderState()");
  shaApplyShaderModifiers(psh, psa);
  psh->FillShaderState(psa, pss);
  ResetScratch(psh, psa);
  EndScope();
}

SLONG PrepareShaderParams(CShader *psh, CShaderArgs *psa) {
  BeginScope("PrepareShaderParams()");
  // The override brings its own arguments, even null ones; the caller's are not mixed in.
  if (sha_pshOverride != nullptr) {
    psh = sha_pshOverride;
    psa = sha_psaOverride;
  } else if (psh == nullptr) {
    psh = DefaultShader();
    psa = sha_pdsaDefaultArgs;
  }
  // Leaves before the push below, so there is no modifier entry to pop.
  if (psh == nullptr) {
    EndScope();
    return -1;
  }
  // Pushed even when there are no arguments, which keeps it balanced with the pop at the end. The
  // entry stays on the stack while the shader executes.
  shaPushShaderModifiers(psa != nullptr ? &psa->sa_smlModifiers : nullptr);
  shaApplyShaderModifiers(psh, psa);
  EndScope();

  BeginScope("ExecShader()");
  // The shader starts from textured drawing in white, whatever the previous one left behind.
  gfx_eSimpleShader = GFU_SHD_POS_TEX;
  gfx_colCurrent = 0xFFFFFFFF;
  const SLONG slResult = psh->Execute(psa);
  EndScope();

  BeginScope("PrepareShaderParams()");
  if (prf_bShowProfiler) prfAddSample(0.0f, nullptr, 1);
  ResetScratch(psh, psa);
  shaPopShaderModifiers();
  EndScope();
  return slResult;
}

SLONG shaRenderPreset(CShaderPreset *psp) {
  // One run stands in for the whole preset. Without an override, a null or empty preset ends up at
  // the default shader with its default arguments.
  if (sha_pshOverride != nullptr || psp == nullptr || psp->sc_ascShaderConfigs.Count() == 0) {
    sha_pspRendered = psp;
    PrepareShaderParams(nullptr, nullptr);
    sha_pspRendered = nullptr;
    return 1;
  }
  CStaticArray<CShaderConfig> &asc = psp->sc_ascShaderConfigs;
  if (sha_iRenderingMode < 0 && !sha_bWireOverlay) {
    for (INDEX i = 0; i < asc.Count(); i++) {
      CShaderConfig &sc = asc[i];
      renResolveInPlace(sc.sc_pshShader);
      // Only 0 means failure; -1, nothing to draw, must not bring up the pink.
      if (PrepareShaderParams(sc.sc_pshShader, sc.sc_pspParams) != 0) continue;
      // A shader that cannot draw leaves the mesh visible in loud pink.
      CDefaultShaderArgs dsa;
      dsa.dsa_savcFrontWire.value = 0;
      dsa.dsa_savcFrontFill.value = ConfigState(sc).gss_bOpaque ? 0xFFFF7FFF : 0x80FF7FFF;
      RunDefault(dsa);
    }
    return asc.Count();
  }

  CDefaultShaderArgs d;
  d.dsa_savcFrontWire.value = 0;
  d.dsa_savcFrontFill.value = 0;
  d.dsa_savcBackFill.value = 0;
  // Mode 1 is a wire view already. For the others the surfaces are offset in depth, so that the
  // wires drawn afterwards without an offset do not fight with them.
  const BOOL bOverlay = sha_bWireOverlay && sha_iRenderingMode != 1;
  if (bOverlay) gfx_ftAPI.PolygonOffset(1.0f, 0.0f);
  SLONG ctDrawn = RenderDebugView(psp, d);
  if (bOverlay) {
    gfx_ftAPI.PolygonOffset(0.0f, 0.0f);
    d.dsa_savcFrontWire.value = 0xFFDFDFDF;
    d.dsa_savcFrontFill.value = 0;
    d.dsa_savcBackFill.value = 0;
    RunDefault(d);
    ctDrawn++;
  }
  return ctDrawn;
}

// Null and empty presets leave the record untouched. One-sidedness is merged onto the value the
// caller passed in, so the record must be initialised first.
void shaGetPresetState(CShaderPreset *psp, GfxShaderState *pss) {
  if (psp == nullptr || psp->sc_ascShaderConfigs.Count() == 0) return;
  GfxShaderState &ss = *pss;
  ss.gss_bOpaque = FALSE;
  ss.gss_bUnlit = TRUE;
  ss.gss_fAlphaRef = 0.0f;
  ss.gss_eDepthFunc = GFX_LESS_EQUAL;
  // A starting value for the minimum below; if no configuration reports less, it becomes 0 at the
  // end.
  ss.gss_ctMaxBoneMatrices = 999;
  BOOL bAlphaTested = FALSE;
  BOOL bTranslucent = FALSE;
  CStaticArray<CShaderConfig> &asc = psp->sc_ascShaderConfigs;
  for (INDEX i = 0; i < asc.Count(); i++) {
    const GfxShaderState s = ConfigState(asc[i]);
    ss.gss_bOneSided |= s.gss_bOneSided;
    ss.gss_bUnlit &= s.gss_bUnlit;
    ss.gss_ctMaxBoneMatrices = std::min(ss.gss_ctMaxBoneMatrices, s.gss_ctMaxBoneMatrices);
    // Once a pass covers everything, later ones cannot change the coverage, but their faces,
    // lighting and bone limits still count.
    if (ss.gss_bOpaque) continue;
    const auto TakeCoverage = [&ss, &s](void) {
      ss.gss_ptexTexture = s.gss_ptexTexture;
      ss.gss_idUVMap = s.gss_idUVMap;
      ss.gss_fScaleU = s.gss_fScaleU;
      ss.gss_fScaleV = s.gss_fScaleV;
      ss.gss_fOffsetU = s.gss_fOffsetU;
      ss.gss_fOffsetV = s.gss_fOffsetV;
    };
    if (s.gss_bOpaque) {
      ss.gss_eBlendType = GFU_BT_OPAQUE;
      if (s.gss_fAlphaRef > 0.0f) {
        // The first alpha-tested pass decides the reference value and the texture that cuts the
        // holes.
        if (ss.gss_fAlphaRef == 0.0f) {
          ss.gss_fAlphaRef = s.gss_fAlphaRef;
          TakeCoverage();
        }
        bAlphaTested = TRUE;
      } else if (s.gss_eDepthFunc != GFX_EQUAL) {
        // A pass that only adds to what is drawn does not make it opaque.
        ss.gss_bOpaque = TRUE;
        ss.gss_ptexTexture = nullptr;
        ss.gss_idUVMap = IDENT();
        ss.gss_fScaleU = 1.0f;
        ss.gss_fScaleV = 1.0f;
        ss.gss_fOffsetU = 0.0f;
        ss.gss_fOffsetV = 0.0f;
      }
    } else if (!(bAlphaTested && s.gss_eDepthFunc == GFX_EQUAL)) {
      // A later blended pass replaces an earlier one's blend and texture. After an alpha-tested
      // pass, one with GFX_EQUAL is skipped: reference 0.5 followed by such a pass stays alpha
      // tested and is reported as opaque.
      ss.gss_eBlendType = s.gss_eBlendType;
      TakeCoverage();
      bTranslucent = TRUE;
    }
  }
  if (ss.gss_ctMaxBoneMatrices == 999) ss.gss_ctMaxBoneMatrices = 0;
  // Alpha-tested presets without a blended pass also end up opaque; gss_fAlphaRef tells them
  // apart.
  if (!bTranslucent) ss.gss_bOpaque = TRUE;
}
