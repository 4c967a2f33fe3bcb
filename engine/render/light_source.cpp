/*
 * Keeps light sources registered with a rendering domain and turns point lights into spot light
 * entries for the object being lit. A placement change adds the light to a domain, later
 * propagation updates it there, and the destructor takes it out. During lighting,
 * AddToObjectLighting scales the colours and hands over position, axis and ranges.
 */
#include "engine/render/light_source.h"

#include <algorithm>
#include <cmath>

#include "core/meta/types/declare.h"
#include "engine/render/object_lighting.h"
#include "engine/render/renderable.h"
#include "engine/render/rendering_domain.h"
#include "engine/world/world.h"

CLightSource::~CLightSource() {
  if (ls_prdDomain != nullptr) ls_prdDomain->RemoveLight(this);
}

void CLightSource::OnPlacementChanged(void) {
  CAspect::OnPlacementChanged();
  CWorld *pwo = wldGetCurrentWorld();
  // The domain the light already belongs to wins over the current world's, so a change of current
  // world does not move it.
  CRenderingDomain *prd = ls_prdDomain != nullptr ? ls_prdDomain : (pwo != nullptr ? pwo->wo_prdRendering : nullptr);
  if (prd != nullptr) prd->AddLight(this);
}

void CLightSource::PropagatePlacement(const QuatVect &qvPrevious, const QuatVect &qvNew) {
  if (ls_prdDomain != nullptr) ls_prdDomain->UpdateLight(this);
  CAspect::PropagatePlacement(qvPrevious, qvNew);
}

COLOR renScaleLightColor(COLOR col, FLOAT f) {
  // Computed in float and limited before converting: a negative factor is
  // black, and a huge one saturates instead of wrapping the integer.
  const FLOAT fK = f * 256.0f;
  // k is the factor in 256ths: 0.5 gives 128 and turns a channel of 200 into 100, while 2 gives
  // 512 and the resulting 400 is cut to 255. NaN fails the comparison and becomes black.
  const SLONG k = fK >= 0.0f ? SLONG(std::min(fK, 65536.0f)) : 0;
  const auto Scale = [k](ULONG ulChannel) { return std::min<SQUAD>(255, (SQUAD(ulChannel) * k) >> 8); };
  return colPack(SLONG(Scale(colRed(col))), SLONG(Scale(colGreen(col))), SLONG(Scale(colBlue(col))), 0);
}

BOOL renIsFiniteProjection(const Matrix44f &m) {
  return std::all_of(std::begin(m.m), std::end(m.m), [](FLOAT f) { return std::isfinite(f); });
}

Matrix34f renLightMatrix(const CLightSource &ls) { return renPlacementToMatrix(ls.as_qvAbsPlacement); }

// ---- CPointLightSource

CPointLightSource::CPointLightSource(void) {
  ls_colDiffuse = 0x007F7F7F;
  ls_colAmbient = 0;
  ls_bDarkLight = FALSE;
  ls_bDontCastShadows = FALSE;
}

// A cube that encloses the fall-off sphere, whatever the cone's direction or angle.
Box3f CPointLightSource::GetLocalBox(void) {
  const FLOAT f = ls_fFallOff;
  return {-f, -f, -f, f, f, f};
}

BOOL CPointLightSource::AddToObjectLighting(void) {
  COLOR colDiffuse = ls_colDiffuse, colAmbient = ls_colAmbient;
  // A factor of exactly 1 passes the colours on untouched; scaling would also clear their top
  // byte.
  if (ls_fDynamic != 1.0f) {
    colDiffuse = renScaleLightColor(colDiffuse, ls_fDynamic);
    colAmbient = renScaleLightColor(colAmbient, ls_fDynamic);
  }
  const Matrix34f m = renLightMatrix(*this);
  // The light shines along its negative z axis; column 3 of the matrix is its position.
  const Vector3f vAxis = -m.Column(2);
  return renAddSpotLight(colDiffuse, colAmbient, m.Column(3), vAxis, ls_fHotSpot, ls_fFallOff, ls_fConeAngle,
                         ls_fSoftAngle, ls_bDarkLight);
}

MD_DECLARATIONS(Engine) {
  // clang-format off
  MD_CLASS(CLightSource, CAspect, 4)
    MD_MEMBER(COLOR, ls_colDiffuse, 1, 0)
    MD_MEMBER(COLOR, ls_colAmbient, 2, 0)
    MD_MEMBER(BOOL, ls_bDarkLight, 3, 0)
    MD_MEMBER(BOOL, ls_bDontCastShadows, 4, 0)
    MD_MEMBER(BOOL, ls_bLightMap, 5, 0)
    MD_MEMBER(FLOAT, ls_fDynamic, 6, 0)
    MD_MEMBER(INDEX, ls_iEntry, 7, 0)
  MD_END_CLASS()

  MD_CLASS(CPointLightSource, CLightSource, 9)
    MD_MEMBER(FLOAT, ls_fHotSpot, 1, 0)
    MD_MEMBER(FLOAT, ls_fFallOff, 2, 0)
    MD_MEMBER(FLOAT, ls_fConeAngle, 3, 0)
    MD_MEMBER(FLOAT, ls_fSoftAngle, 4, 0)
    MD_MEMBER(FLOAT, ls_fNearClipPlane, 5, 0)
  MD_END_CLASS()
  // clang-format on
}
