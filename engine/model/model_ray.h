#pragma once
// Ray tests against the animated triangles of a model instance, for the
// process-wide ray query (engine/physics/ray_query.h): the query keeps the
// nearest hit distance so far, and this record says which model, child,
// mesh level and surface of it was struck.

#include "core/ident/ident.h"
#include "core/math/matrix.h"
#include "core/types.h"

class CModelInstance;
class CRenderMesh;
class CRenderMeshLOD;
struct CModelConfigChild;

// What the nearest model hit of the current ray query struck; cleared
// (triangle -1, the rest null) whenever the query is reset, and by a hit on
// something of a model that has no triangles to name.
struct ModelRayHit {
  INDEX mrh_iTriangle = -1;  // within its surface
  IDENT mrh_idSurface;
  CRenderMeshLOD *mrh_prml = nullptr;
  CRenderMesh *mrh_prm = nullptr;
  CModelInstance *mrh_pmi = nullptr;
  CModelConfigChild *mrh_pmccChild = nullptr;  // null for the root model
};
const ModelRayHit &mdlGetModelRayHit(void);

// Tests the current ray query against the instance drawn at the placement
// (rigid; the instance's stretch is applied here); TRUE when some part of it
// was hit nearer than the best hit so far, which then becomes this one.
// Unless forced, a ray that misses the configuration's box, or meets it only
// beyond the best hit, is not tested further (and nothing is precached).
BOOL mdlCheckRayOnModel(CModelInstance *pmi, const Matrix34f &mPlacement, BOOL bForce);
