/*
 * Wraps a model instance as a hull, so that its collision mesh can be hit by rays, handed out as
 * triangles and drawn. The constructor creates the instance and the destructor deletes it, so the
 * hull owns it for its whole life. World-space queries combine that instance with the hull's
 * absolute placement at the moment of the call; no placed result is kept here.
 */
#include "core/meta/types/declare.h"
#include "engine/model/collision_mesh.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/physics/hull_kinds.h"
#include "engine/physics/hull_shared.h"
#include "engine/physics/joint.h"
#include "engine/physics/ray_mesh.h"

namespace {
void AppendTriangle(const Vector3f *pv0, const Vector3f *pv1, const Vector3f *pv2, INDEX, INDEX, INDEX, BOOL,
                    CMaterialAttributes *, UBYTE, void *pvUser) {
  CStaticStackArray<Vector3f> &av = *static_cast<CStaticStackArray<Vector3f> *>(pvUser);
  av.Push() = *pv0;
  av.Push() = *pv1;
  av.Push() = *pv2;
}
}  // namespace

CModelHull::CModelHull(void) { hu_pmiModel = mdlNewModelInstance(); }

CModelHull::~CModelHull() {
  mdlDeleteModelInstance(hu_pmiModel);
  hu_pmiModel = nullptr;
}

Box3f CModelHull::GetLocalBox(void) { return mdlGetModelInstanceBox(hu_pmiModel); }

Box3f CModelHull::GetAbsoluteBox(void) { return mthTransformBox(phyPlacementMatrix(as_qvAbsPlacement), GetLocalBox()); }

void CModelHull::CollectTriangles(const Matrix34f &mFrame, const Box3f &box, CStaticStackArray<Vector3f> &avTriangles) {
  // Vertices go from model space to world space and then into the caller's frame, so the triangles
  // arrive in the coordinates of mFrame. The rigid inverse requires a frame of rotation and
  // translation without scale.
  const Matrix34f m = mthInvertRigidMatrix34(mFrame) * phyPlacementMatrix(as_qvAbsPlacement);
  TransformCollisionVertices(hu_pmiModel, m, box, &AppendTriangle, &avTriangles);
}

BOOL CModelHull::CheckRay(void) {
  if (hu_pmiModel == nullptr) return FALSE;
  return cldCheckRayOnModelMesh(hu_pmiModel, phyPlacementMatrix(as_qvAbsPlacement));
}

void CModelHull::RenderDebug(void) {
  const Matrix34f m = phyPlacementMatrix(as_qvAbsPlacement);
  const COLOR col = phyHullDebugColour(this, 0x40000000u);
  mdlRenderCollisionMesh(hu_pmiModel, m, col);
  mdlRenderCollisionMeshTree(hu_pmiModel, m);
}

// Material, mass and scale are ignored; the new hull holds just the instance its constructor made.
CHull *CModelHullTemplate::CreateHull(CMaterialAttributes *, FLOAT, const Vector3f &) {
  return new (mdGetType<CModelHull>()) CModelHull;
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CModelHull, CHull, 1)
    MD_CAPTION("Model hull")
    MD_MEMBER(CModelInstance *, hu_pmiModel, 1, SMF_OWNED)
  MD_END_CLASS()

  MD_CLASS(CModelHullTemplate, CHullTemplate, 1)
    MD_CAPTION("Model hull")
  MD_END_CLASS()
}
