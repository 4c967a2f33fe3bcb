#pragma once
// The base of the lights that the rendering domain keeps in its light list
// and light grid. Kinds of light add what they reach and how they light.

#include "core/color/color.h"
#include "core/math/box.h"
#include "engine/world/aspect.h"

class CRenderingDomain;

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
};
