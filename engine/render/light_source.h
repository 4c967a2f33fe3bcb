#pragma once
// The lights that the rendering domain keeps in its light list and light
// grid. They light objects at draw time (per-object lighting) and burn
// themselves, with shadows, into light maps when a light-map baker asks.

#include "core/color/color.h"
#include "core/math/box.h"
#include "core/math/matrix.h"
#include "engine/world/aspect.h"

class CRenderingDomain;
class CTextureBakerLightMap;
struct CBakeTarget;

constexpr FLOAT REN_FULL_CIRCLE = 6.2831855f;

class CLightSource : public CAspect {
public:
  COLOR ls_colDiffuse = 0;
  COLOR ls_colAmbient = 0;
  BOOL ls_bDarkLight = FALSE;  // multiplies instead of adding
  BOOL ls_bDontCastShadows = FALSE;
  BOOL ls_bLightMap = TRUE;
  FLOAT ls_fDynamic = 1.0f;  // the factor of both colours at draw time
  INDEX ls_iEntry = -1;      // in the domain's light grid; -1 in none
  // The domain it was registered in; null when unregistered.
  CRenderingDomain *ls_prdDomain = nullptr;

  CLightSource(void) = default;
  // Leaves its domain.
  ~CLightSource() override;

  CDataType *mdGetDataType(void) const override = 0;
  // Joins the current world's domain unless registered.
  void OnPlacementChanged(void) override;
  void PropagatePlacement(const QuatVect &qvPrevious, const QuatVect &qvNew) override;
  // The region the light reaches, in its own space.
  virtual Box3f GetLocalBox(void) = 0;
  // Burns the light into the target's light map; FALSE when the light takes
  // no part in light-map baking.
  virtual BOOL BakeLightMap(CBakeTarget &bt, CTextureBakerLightMap &tblm) = 0;
  // Adds the light to the lighting of the object being drawn; FALSE when it
  // does not reach it.
  virtual BOOL AddToObjectLighting(void) = 0;
};

// The omni light, or a spot light when its cone is narrower than a full
// circle. It points along its local -z axis.
class CPointLightSource : public CLightSource {
public:
  MD_DECLARE_TYPE()
  FLOAT ls_fHotSpot = 0.0f;               // full strength up to here
  FLOAT ls_fFallOff = 10.0f;              // the light ends here
  FLOAT ls_fConeAngle = REN_FULL_CIRCLE;  // full inner angle, radians
  FLOAT ls_fSoftAngle = REN_FULL_CIRCLE;  // full outer angle, radians
  FLOAT ls_fNearClipPlane = 0.1f;         // of its shadow views

  CPointLightSource(void);

  Box3f GetLocalBox(void) override;
  BOOL BakeLightMap(CBakeTarget &bt, CTextureBakerLightMap &tblm) override;
  BOOL AddToObjectLighting(void) override;
};

// Each red, green and blue byte times the integer part of f x 256, over 256,
// limited to 255; alpha 0. A negative or non-numeric factor gives black.
COLOR renScaleLightColor(COLOR col, FLOAT f);

// Whether every element is a finite number: a light whose box or angles give
// a projection through infinities must not draw with it.
BOOL renIsFiniteProjection(const Matrix44f &m);

// The light's absolute placement as a matrix.
Matrix34f renLightMatrix(const CLightSource &ls);
