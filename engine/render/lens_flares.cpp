/*
 * Draws lens flares in two stages. Collect culls the flare and, in a nested view, moves its
 * command to the outermost view while remembering the view that collected it. Render puts that
 * view's transforms back, reads the pixel count of an earlier occlusion test, starts a new test
 * under the same key, and then adds each part as a textured quad facing the camera. Sizes are
 * worked out in pixels and turned into world units at the light's depth. The rest limits edited
 * part values and registers the configuration's file type with a service.
 */
#include "engine/render/lens_flares.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/profiler/profiler.h"
#include "core/resources/browse_info.h"
#include "engine/render/render_commands.h"
#include "engine/render/resolve_in_place.h"
#include "engine/render/view_settings.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/occlusion_queries.h"
#include "platform/gfx/shader_streams.h"
#include "platform/gfx/simple_shaders.h"

namespace {
constexpr FLOAT REN_DEGREES_TO_RADIANS = 0.017453292f;
// Registering and unregistering both read these five strings in this order, so the two calls
// cannot drift apart.
const char *const ren_astrFlareType[5] = {"CFlareConfiguration", "Flare", "*.lfx", "CFlareConfiguration", "Flare"};

// NaN goes to the low end, so a damaged value never reaches a conversion.
FLOAT Clamp(FLOAT f, FLOAT fLow, FLOAT fHigh) { return f >= fLow ? (f <= fHigh ? f : fHigh) : fLow; }

// The corners must come as top left, bottom left, bottom right, top right to match the texture
// coordinates. The strides are 12 bytes for a position and 8 for a coordinate pair.
void DrawQuad(const Vector3f avCorners[4], BOOL bTextured) {
  static const FLOAT afUVs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
  gfx_ftAPI.DisableAllArrays();
  gfx_ftAPI.SetArray(GFU_SSI_POS, avCorners, GFX_FLOAT3, 4, 12);
  if (bTextured) gfx_ftAPI.SetArray(GFU_SSI_TEX, afUVs, GFX_FLOAT2, 4, 8);
  gfx_ftAPI.DrawArrays(GFX_QUADS, 1, 0);
}

// The normalised-device x of a view-space point.
FLOAT ProjectX(const Matrix44f &P, FLOAT x, FLOAT z) {
  // The y terms are left out, so the result holds for points with y = 0, which is how Render calls
  // it.
  return (P(0, 0) * x + P(0, 2) * z + P(0, 3)) / (P(3, 0) * x + P(3, 2) * z + P(3, 3));
}
}  // namespace

INDEX renRoundToByte(FLOAT f) {
  if (!(f > 0.0f)) return 0;
  if (f >= 255.0f) return 255;
  return INDEX(std::lround(f));
}

// The caller keeps the diameter at 4 or more, so the area is never zero. For a diameter of 4 the
// area is 16 and m is 1 - 4.4 / 16 = 0.725; 8 visible pixels then give 0.5 / 0.725, about 0.69,
// and 12 or more give 1.
FLOAT renFlareVisibility(FLOAT fSeen, FLOAT fDiameter) {
  const FLOAT fArea = fDiameter * fDiameter;
  const FLOAT m = std::clamp(1.0f - 1.1f * std::ceil(fDiameter) / fArea, 0.5f, 1.0f);
  const FLOAT f = std::min(fSeen / fArea, m);
  return f / m;
}

// The lower limits above zero matter to Render, which divides by the size ratio.
void CFlarePart::mdPostChange(void) {
  fp_fOffset = Clamp(fp_fOffset, -2.0f, 2.0f);
  fp_fSizeOverScreen = Clamp(fp_fSizeOverScreen, 0.01f, 2.0f);
  fp_fSizeXOverSizeY = Clamp(fp_fSizeXOverSizeY, 0.01f, 100.0f);
  fp_fLightAmplification = Clamp(fp_fLightAmplification, 0.01f, 10.0f);
  fp_fLightDesaturation = Clamp(fp_fLightDesaturation, 0.0f, 1.0f);
  fp_fFallOffFactor = Clamp(fp_fFallOffFactor, 0.01f, 10.0f);
  fp_fRotationFactor = Clamp(fp_fRotationFactor, 0.0f, 720.0f);
  if (!(fp_ulFlags & (FLF_FADEBYSIZE | FLF_FADEBYINTENSITY))) fp_ulFlags = FlareFlags(fp_ulFlags | FLF_FADEBYINTENSITY);
}

void CFlareRenderable::Collect(void) {
  efx_iLensFlareQuality = std::clamp<INDEX>(efx_iLensFlareQuality, 0, 3);
  CFlareConfiguration *pfc = renResolveInPlace(re_pfcConfig);
  if (pfc == nullptr || efx_iLensFlareQuality == 0 || !ren_rs.HasFlags(RSF_FLARES)) return;
  // The command is built in memory from the command allocator, so a culled one goes back through
  // renDeleteRenCmd and not through delete.
  CFlareRenCmd *pfr = new (renAllocateRenCmd(sizeof(CFlareRenCmd))) CFlareRenCmd;
  if (!renCullRenderable(pfr, this, re_fFallOff, TRUE)) {
    renDeleteRenCmd(pfr);
    return;
  }
  pfr->SetSortKey(0x90000);
  CViewRenCmd *pvrc = pfr->rc_pvrcParent;
  pfr->frc_pvrcCollecting = pvrc;
  if (pvrc == nullptr || pvrc->rc_pvrcParent == nullptr) return;
  // Flares are drawn after the whole frame, in the outermost view.
  CViewRenCmd *pvrcOuter = pvrc->rc_pvrcParent;
  while (pvrcOuter->rc_pvrcParent != nullptr) pvrcOuter = pvrcOuter->rc_pvrcParent;
  // Dropping the last entry is right only while this command is the last one in the list, so
  // nothing may be pushed to this view between the culling call and here.
  pvrc->vrc_pacCommands->ssa_ctUsed--;
  pvrcOuter->vrc_pacCommands->Push(pfr);
  pfr->rc_pvrcParent = pvrcOuter;
}

void CFlareRenCmd::Execute(void) { rrc_preRenderable->Render(this); }

void CFlareRenderable::Render(CRenderableRenCmd *prc) {
  CFlareRenCmd *pfr = static_cast<CFlareRenCmd *>(prc);
  if (prf_bShowProfiler) prfBeginScope("RenderLensFlares()", 0.0f);
  const BOOL bOtherView = pfr->frc_pvrcCollecting != nullptr && pfr->frc_pvrcCollecting != pfr->rc_pvrcParent;
  // The light must be projected as the collecting view saw it; the drawing view's state is applied
  // again at the end.
  if (bOtherView) {
    renResetViewState();
    pfr->frc_pvrcCollecting->Apply();
  }
  const Vector3f P = pfr->rrc_qvPlacement.v;
  const Matrix34f V = gfx_mView;
  const Matrix33f R = V.Rotation();
  gfxSetModelMatrix(MTH_IDENTITY34);
  const Vector3f Pv = V * P;
  // C is the world position of the point on the view axis at the light's depth, found by undoing
  // the view's rotation and translation. The line from C to P is the one the parts lie on.
  const Vector3f C = mthTransposeMatrix33(R) * (Vector3f{0.0f, 0.0f, Pv.z} - V.Column(3));
  // The rows of the view rotation are the camera's right and up directions in world space.
  const Vector3f vRight = R.Row(0), vUp = R.Row(1);

  const CDrawPort *pdp = gfxGetCurrentDrawPort();
  const FLOAT H = pdp != nullptr ? FLOAT(pdp->GetHeight()) : 0.0f;
  // k is the normalised-device width of one world unit at the light's depth, and u converts pixels
  // to world units. With H = 1000 and k = 0.1, u is 0.02, and a coverage of 0.5 gives a square d =
  // 50 pixels across.
  const FLOAT k = std::fabs(ProjectX(gfx_mProjection, 0.5f, Pv.z) - ProjectX(gfx_mProjection, -0.5f, Pv.z));
  const FLOAT u = 1.0f / (H * k * 0.5f);
  // Without a port, or at a depth the projection does not reach, there is
  // nothing to measure on the screen.
  if (std::isfinite(u) && u > 0.0f) {
    FLOAT d = 2.0f * re_fCoverage / u;
    FLOAT fCoverage = re_fCoverage;
    // A distant light would leave too few pixels to count, so the square is kept at least 4 pixels
    // across, which is a half size of 2 * u.
    if (!(d >= 4.0f)) {
      d = 4.0f;
      fCoverage = 2.0f * u;
    }

    const ULONG ulKey = pfr->GetQueryKey();
    SLONG slSeen = 0;
    // Read before the new test starts under the same key, so the count comes from an earlier test.
    // It starts at 0, and a count of 0 draws no parts.
    gfxGetOcclusionTestResult(ulKey, &slSeen, nullptr, nullptr);
    if (gfxBeginOcclusionTest(ulKey, 1.0f, 0)) {
      const Vector3f avSquare[4] = {P - vRight * fCoverage + vUp * fCoverage, P - vRight * fCoverage - vUp * fCoverage,
                                    P + vRight * fCoverage - vUp * fCoverage, P + vRight * fCoverage + vUp * fCoverage};
      // The square must leave no trace in the picture: colour and depth writes are off and only
      // the depth test decides which pixels count. The colour mask has to be opened again before
      // the parts are drawn.
      gfx_ftAPI.DisableBlend();
      gfx_ftAPI.EnableDepthTest();
      gfx_ftAPI.DisableDepthWrite();
      gfx_ftAPI.DisableAlphaTest();
      gfx_ftAPI.ColorMask(FALSE, FALSE, FALSE, FALSE);
      gfuSetSimpleShader(GFU_SHD_POS);
      DrawQuad(avSquare, FALSE);
      gfx_ftAPI.ColorMask(TRUE, TRUE, TRUE, TRUE);
      gfxEndOcclusionTest();
    }

    CFlareConfiguration *pfc = renResolveInPlace(re_pfcConfig);
    if (slSeen != 0 && pfc != nullptr) {
      if (pfr->rrc_prcEnclosing != nullptr) pfr->rrc_prcEnclosing->rc_ulKey |= RCF_ENCLOSEDDRAWN;
      // e is the light's distance from the screen centre in normalised-device units. The
      // off-center factor o falls from 1 at the centre to 0 at e = 2.
      const FLOAT e = mthLength(C - P) * k;
      const FLOAT x = Pv.x * k;
      const FLOAT fVisibility = renFlareVisibility(FLOAT(slSeen), d);
      const FLOAT o = std::clamp(1.0f - e * 0.5f, 0.0f, 1.0f);
      gfx_ftAPI.DisableDepthTest();
      gfuSetBlendType(GFU_BT_ADD);
      gfuSetSimpleShader(GFU_SHD_POS_TEX);
      FLOAT afFog[4];
      shaPrepareFog(afFog);
      UBYTE ubHue = 0, ubSaturation = 0, ubValue = 0;
      colRGBToHSV(re_colColor, ubHue, ubSaturation, ubValue);
      for (INDEX i = 0; i < pfc->fc_afpParts.Count(); i++) {
        CFlarePart &fp = pfc->fc_afpParts[i];
        // At quality 1 only the parts sitting on the light itself are kept.
        if (efx_iLensFlareQuality < 2 && !(std::fabs(fp.fp_fOffset - 1.0f) <= 0.001f)) continue;
        const Vector3f Q = C + (P - C) * fp.fp_fOffset;
        const FLOAT h = re_fHotSpot * fp.fp_fFallOffFactor, g = re_fFallOff * fp.fp_fFallOffFactor;
        const FLOAT D = pfr->rrc_fLODDistance;
        // Full up to h, zero from g on, linear between: with h = 100 and g = 160, a distance of
        // 130 gives 0.5. The outer cases are tested first, so the division is reached only when g
        // is greater than h.
        const FLOAT s = D <= h ? 1.0f : (D >= g ? 0.0f : (g - D) / (g - h));
        FLOAT I = s * fVisibility;
        if (fp.fp_ulFlags & FLF_FADEOFFCENTER) I *= o;
        if ((fp.fp_ulFlags & FLF_FADEBYINTENSITY) && I < 0.01f) continue;
        // At x = 1 a factor of 90 turns the part by a quarter circle; at the screen's middle
        // column it is upright.
        const FLOAT fAngle = x * fp.fp_fRotationFactor * REN_DEGREES_TO_RADIANS;
        const FLOAT fCos = std::cos(fAngle), fSin = std::sin(fAngle);
        const Vector3f vRightRotated = vRight * fCos + vUp * fSin;
        const Vector3f vUpRotated = vUp * fCos - vRight * fSin;
        FLOAT a = H * fp.fp_fSizeOverScreen;
        if (fp.fp_ulFlags & FLF_FADEBYSIZE) a *= I;
        const FLOAT b = a / fp.fp_fSizeXOverSizeY;
        if (!(a >= 2.0f) || !(b >= 2.0f)) continue;
        // X and Y are half extents in world units, never smaller than the tested square's.
        const FLOAT X = std::max(fCoverage, a * u), Y = std::max(fCoverage, b * u);
        const INDEX iBright = renRoundToByte(FLOAT(ubValue) * fp.fp_fLightAmplification);
        const INDEX iLit = renRoundToByte(FLOAT(iBright) * I);
        const INDEX iSaturation = renRoundToByte((1.0f - fp.fp_fLightDesaturation) * FLOAT(ubSaturation));
        CTexture *ptx = renResolveInPlace(fp.fp_ptxTexture);
        // Blending is additive, so a nearly black part would add next to nothing.
        if (iLit <= 1 || ptx == nullptr) continue;
        const COLOR col = colMultiply(colHSVToRGB(ubHue, iSaturation, iLit), fp.fp_colColor);
        gfx_ftAPI.BindTexture(0, ptx->GetAPITexture());
        gfx_ftAPI.SetTextureFilter(0, GFX_BILINEAR_MIPMAP, 1, 0.0f);
        gfx_ftAPI.SetTextureWrap(0, GFX_CLAMP, GFX_CLAMP, GFX_CLAMP);
        gfuSetColor(col | 0xFF000000);
        const Vector3f avPart[4] = {Q - vRightRotated * X + vUpRotated * Y, Q - vRightRotated * X - vUpRotated * Y,
                                    Q + vRightRotated * X - vUpRotated * Y, Q + vRightRotated * X + vUpRotated * Y};
        DrawQuad(avPart, TRUE);
      }
      re_fGlaring = Clamp(re_fGlaring, 0.0f, 1.0f);
    }
  }
  if (bOtherView) {
    renResetViewState();
    pfr->rc_pvrcParent->Apply();
  }
  if (prf_bShowProfiler) prfEndScope();
}

void renStartFlareService(void) {
  const char *const *a = ren_astrFlareType;
  resRegisterFileType(a[0], a[1], a[2], a[3], a[4]);
}

void renStopFlareService(void) {
  const char *const *a = ren_astrFlareType;
  resUnregisterFileType(a[0], a[1], a[2], a[3], a[4]);
}

SVC_SERVICE(Engine, ren_svcFlareConfiguration, "FlareConfiguration", "Application", 11, 100, SST_AUTOMATIC,
            &renStartFlareService, &renStopFlareService)

namespace {
// Adapts the type system's change notification to the member function, so an edited part is
// limited as soon as the notification arrives.
ULONG FlarePartAfterChange(CDataType *, void *pvObject, CDataType *, void *) {
  static_cast<CFlarePart *>(pvObject)->mdPostChange();
  return 0;
}
}  // namespace

MD_DECLARATIONS(Engine) {
  MD_ENUM(FlareFlags, 1)
    MD_VALUE(FLF_FADEBYSIZE, "Fade by size")
    MD_VALUE(FLF_FADEBYINTENSITY, "Fade by intensity")
    MD_VALUE(FLF_FADEOFFCENTER, "Off-center fade")
  MD_END_ENUM()

  MD_STRUCT(CFlarePart, 2)
    MD_MEMBER(Ptr<CTexture>, fp_ptxTexture, 1, 0)
    MD_MEMBER(COLOR, fp_colColor, 2, 0)
    MD_MEMBER(FLOAT, fp_fOffset, 3, 0)
    MD_MEMBER(FLOAT, fp_fSizeOverScreen, 4, 0)
    MD_MEMBER(FLOAT, fp_fSizeXOverSizeY, 5, 0)
    MD_MEMBER(FLOAT, fp_fLightAmplification, 6, 0)
    MD_MEMBER(FLOAT, fp_fLightDesaturation, 7, 0)
    MD_MEMBER(FLOAT, fp_fFallOffFactor, 8, 0)
    MD_MEMBER(FLOAT, fp_fRotationFactor, 9, 0)
    MD_MEMBER(FlareFlags, fp_ulFlags, 10, 0)
    MD_OPERATION(MDF_CHANGENOTIFY, &FlarePartAfterChange)
  MD_END_CLASS()

  MD_CLASS(CFlareConfiguration, CResource, 2)
    MD_MEMBER(CStaticArray<CFlarePart>, fc_afpParts, 1, 0)
  MD_END_CLASS()

  MD_CLASS(CFlareRenderable, CRenderable, 4)
    MD_MEMBER(Ptr<CFlareConfiguration>, re_pfcConfig, 1, 0)
    MD_MEMBER(COLOR, re_colColor, 2, 0)
    MD_MEMBER(FLOAT, re_fHotSpot, 3, 0)
    MD_MEMBER(FLOAT, re_fFallOff, 4, 0)
    MD_MEMBER(FLOAT, re_fCoverage, 5, 0)
    MD_MEMBER(FLOAT, re_fGlaring, 6, 0)
  MD_END_CLASS()
}
