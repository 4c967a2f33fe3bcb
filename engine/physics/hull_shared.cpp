/*
 * Holds the ray test and the debug colour that several hull kinds have in common; the ray test
 * works in the primitive's frame and reports its hit to the current ray query, with the normal
 * turned back to world space.
 */
#include "engine/physics/hull_shared.h"

#include "core/math/normals.h"
#include "core/math/ray_shapes.h"
#include "engine/physics/body.h"
#include "engine/physics/hull.h"
#include "engine/physics/joint.h"
#include "engine/physics/ray_query.h"

BOOL phyCheckRayOnPrimitive(const QuatVect &qvPlacement, const CPrimitiveDesc &pd, FLOAT fThickness) {
  const Ray3f rayLocal = phyRayIntoPlacement(qvPlacement, cldGetRay());
  const Box1f bx = fThickness > 0.0f ? mthIntersectRayInflatedPrimitive(rayLocal, pd, fThickness)
                                     : mthIntersectRayPrimitive(rayLocal, pd);
  if (bx.IsEmpty()) return FALSE;
  const FLOAT t = bx.x0;
  const Vector3f vNormal = mthQuatToMatrix(qvPlacement.q) * mthPrimitiveNormal(rayLocal.At(t), pd);
  return cldTakeRayHit(t, vNormal);
}

COLOR phyHullDebugColour(CHull *phu, COLOR colAlpha) {
  COLOR colRGB;
  CBody *pbo = phu->hu_pboBody;
  if (pbo != nullptr) {
    if (pbo->HasFlags(ASF_ACTIVE)) {
      colRGB = 0xFFFF00u;
    } else if (pbo->HasFlags(ASF_JUSTSLEPT)) {
      // Drawing changes state here: the flag is cleared once shown, so the next hull drawn for the
      // same body already gets the resting colour.
      pbo->ClearFlags(ASF_JUSTSLEPT);
      colRGB = 0xFF0000u;
    } else {
      colRGB = 0x3F3F3Fu;
    }
  } else if (phu->HasFlags(ASF_WASTESTED)) {
    phu->ClearFlags(ASF_WASTESTED);
    colRGB = 0xFF7FFFu;
  } else {
    colRGB = 0x00007Fu;
  }
  return colAlpha | colRGB;
}
