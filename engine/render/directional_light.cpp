/*
 * Adds a sun-like light to the lighting of the current object and keeps the harmonics of its
 * global-illumination cube up to date. Lighting an object dims the colours by a baked shadow, adds
 * the boxed light, then adds the cached harmonics. Those are only as fresh as the last
 * UpdateGIHarmonics, which lighting does not call.
 */
#include "engine/render/directional_light.h"

#include "core/meta/types/declare.h"
#include "engine/render/cube_gi.h"
#include "engine/render/object_lighting.h"
#include "engine/render/resolve_in_place.h"
#include "engine/render/shadow_buffer.h"
#include "platform/textures/texture.h"

CDirectionalLightSource::CDirectionalLightSource(void) {
  ls_colDiffuse = 0x007F7F7F;
  ls_colAmbient = 0x003F3F3F;
}

CDirectionalLightSource::~CDirectionalLightSource() {
  ls_ptxGICube = nullptr;
  ls_psbDepth = nullptr;
  ls_pcgiSHC = nullptr;
}

Box3f CDirectionalLightSource::GetLocalBox(void) { return ls_boxInfluence; }

Vector3f CDirectionalLightSource::GetDirection(void) const { return -renLightMatrix(*this).Column(2); }

BOOL CDirectionalLightSource::AddToObjectLighting(void) {
  FLOAT fDiffuse = ls_fDynamic, fAmbient = ls_fDynamic;
  CShadowBuffer *psb = renResolveInPlace(ls_psbDepth);
  if (psb != nullptr) {
    Matrix34f mPlacement;
    Box3f box;
    renGetLightingObject(mPlacement, box);
    // The reference point: the placement's position plus the box centre,
    // not rotated, as the lighting object keeps it.
    const Vector3f vPoint = mPlacement.Column(3) + 0.5f * (box.Min() + box.Max());
    FLOAT fK;
    if (psb->GetShadowFactor(vPoint, fK)) {
      fDiffuse = fK * ls_fDynamic;
      // Ambient light fades only in deep shadow, and starts from its full value at 0.2 so that
      // there is no jump. With ls_fDynamic at 1, a factor of 0.05 leaves diffuse 0.05 and ambient
      // 0.85.
      if (fK < 0.2f) fAmbient = std::max(0.0f, fK + fAmbient - 0.2f);
    }
  }
  COLOR colDiffuse = ls_colDiffuse, colAmbient = ls_colAmbient;
  if (fDiffuse != 1.0f) {
    colDiffuse = renScaleLightColor(ls_colDiffuse, fDiffuse);
    colAmbient = renScaleLightColor(ls_colAmbient, fAmbient);
  }
  const Matrix34f m = renLightMatrix(*this);
  const BOOL bAdded =
      renAddBoxedDirectionalLight(colDiffuse, colAmbient, -m.Column(2), m.Column(3), ls_boxInfluence, ls_bDarkLight);
  CCubeGISHC *pcgi = renResolveInPlace(ls_pcgiSHC);
  // The harmonics are added whatever the influence box decided; the returned value speaks only for
  // the boxed light.
  if (pcgi != nullptr) renAddObjectSH(&pcgi->gi_avSHC[0].x);
  return bAdded;
}

void CDirectionalLightSource::UpdateGIHarmonics(void) {
  CTexture *ptx = renResolveInPlace(ls_ptxGICube);
  // The stored count starts at -1, so a cube whose count is still 0 is projected once.
  if (ptx == nullptr || ptx->GetChangeCount() <= ls_sqCubeChanges) return;
  renClearSH();
  renProjectCubeToSH(ptx, ls_fGIScale);
  CCubeGISHC *pcgi = renResolveInPlace(ls_pcgiSHC);
  if (pcgi != nullptr) renCopySH(&pcgi->gi_avSHC[0].x);
  ls_sqCubeChanges = ptx->GetChangeCount();
}

MD_DECLARATIONS(Engine) {
  // clang-format off
  MD_CLASS(CDirectionalLightSource, CLightSource, 13)
    MD_MEMBER(Box3f, ls_boxInfluence, 1, 0)
    MD_MEMBER(FLOAT, ls_fDiffuseBias, 2, 0)
    MD_MEMBER(Ptr<CTexture>, ls_ptxGICube, 3, 0)
    MD_MEMBER(FLOAT, ls_fGIScale, 4, 0)
    MD_MEMBER(SQUAD, ls_sqCubeChanges, 5, 0)
    MD_MEMBER(FLOAT, ls_fGINormalSkew, 6, 0)
    MD_MEMBER(Ptr<CShadowBuffer>, ls_psbDepth, 7, 0)
    MD_MEMBER(Ptr<CCubeGISHC>, ls_pcgiSHC, 8, 0)
  MD_END_CLASS()
  // clang-format on
}
