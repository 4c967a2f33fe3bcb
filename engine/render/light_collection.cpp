/*
 * Gathers the lights for the object being lit. The old lights are cleared before the world is
 * looked up, so an early return leaves none behind from the previous object.
 */
#include "engine/render/light_collection.h"

#include "core/containers/static_stack_array.h"
#include "engine/render/light_source.h"
#include "engine/render/object_lighting.h"
#include "engine/render/rendering_domain.h"
#include "engine/world/world.h"

void renCollectWorldLights(void) {
  renClearObjectLights();
  CWorld *pwo = wldGetCurrentWorld();
  CRenderingDomain *prd = pwo != nullptr ? pwo->wo_prdRendering : nullptr;
  if (prd == nullptr) return;
  Matrix34f mPlacement;
  Box3f boxLocal;
  renGetLightingObject(mPlacement, boxLocal);
  // Kept between objects so that gathering allocates only while it grows.
  static CStaticStackArray<CLightSource *> s_apls;
  // Resetting only the count keeps the storage for the next object; the static array makes this
  // function unfit for concurrent calls.
  s_apls.ssa_ctUsed = 0;
  prd->GetLightsInBox(s_apls, mthTransformBox(mPlacement, boxLocal));
  for (INDEX i = 0; i < s_apls.Count(); i++) {
    if (s_apls[i] != nullptr) s_apls[i]->AddToObjectLighting();
  }
}
