#pragma once
// The current ray query against the collision mesh of a model instance: the
// ray is brought into mesh space, clipped by the mesh box and walked through
// the split tree front to back. Only triangles facing the ray are hit.

#include "core/math/box.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/types.h"

class CCollisionMesh;
class CModelInstance;

// TRUE when a triangle took the hit; the query's hit normal is then the
// triangle's, in world space.
BOOL cldCheckRayOnModelMesh(CModelInstance *pmi, const Matrix34f &mPlacement);
// The same test for a sphere of the radius moving along the ray (0: a thin
// ray); the hull's test passes the query's current thickness.
BOOL cldCheckSweptRayOnModelMesh(CModelInstance *pmi, const Matrix34f &mPlacement, FLOAT fThickness);

// One test's working state.
class CRayMeshTest {
public:
  CCollisionMesh *rmt_pcm = nullptr;
  const Vector3f *rmt_pavPositions = nullptr;
  Vector3f rmt_vScale = {1.0f, 1.0f, 1.0f};
  Vector3f rmt_vBoxMin = {0.0f, 0.0f, 0.0f};  // the scaled mesh box
  Vector3f rmt_vBoxExtent = {0.0f, 0.0f, 0.0f};
  Vector3f rmt_vOrigin = {0.0f, 0.0f, 0.0f};  // the ray in mesh space
  Vector3f rmt_vDirection = {0.0f, 0.0f, 0.0f};
  FLOAT rmt_fThickness = 0.0f;
  INDEX rmt_iHitTriangle = -1;
  // Whether the mesh's boxes of nodes and groups of triangles (unscaled) are
  // made, and what the walk needs to test the ray against such a box.
  BOOL rmt_bBoxes = FALSE;
  Vector3f rmt_vReciprocal = {0.0f, 0.0f, 0.0f};
  FLOAT rmt_fMargin = 0.0f;         // grows every box
  FLOAT rmt_fDistanceSlack = 0.0f;  // widens the accepted distances
  // The query's acceptable distances, kept here while the walk runs: above
  // its near distance less its radius, below its hit distance.
  FLOAT rmt_fLowLimit = 0.0f;
  FLOAT rmt_fHitDistance = 0.0f;
  // With no direction component 0: where the ray crosses a box side, as
  // the side's coordinate (unscaled; 0 to 2 the box's minimum, 3 to 5 its
  // maximum) times the scale plus the offset, for the nearer and the
  // farther side per axis.
  BOOL rmt_bSlabs = FALSE;
  FLOAT rmt_afSlabScale[3] = {0.0f, 0.0f, 0.0f};
  INDEX rmt_aiSlabNear[3] = {0, 1, 2};
  INDEX rmt_aiSlabFar[3] = {3, 4, 5};
  FLOAT rmt_afSlabNear[3] = {0.0f, 0.0f, 0.0f};
  FLOAT rmt_afSlabFar[3] = {0.0f, 0.0f, 0.0f};

  void WalkNode(INDEX iNode, FLOAT fEntry, FLOAT fExit);
  void TestNodeTriangles(INDEX iNode);
  void TestNodeTrianglesThick(INDEX iNode);
  // FALSE when no triangle within the box (unscaled) can be accepted: the
  // ray's acceptable stretch misses it.
  BOOL BoxMayBeHit(const Box3f &box) const;
  BOOL BoxMayBeHitAnyDirection(const Box3f &box) const;
  // A triangle's corners, scaled.
  void GetTriangle(INDEX iTri, Vector3f &p0, Vector3f &p1, Vector3f &p2) const;
};
