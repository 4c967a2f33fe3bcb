#include "engine/model/model_ray.h"

#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"
#include "core/math/box.h"
#include "core/math/ray.h"
#include "core/math/ray_shapes.h"
#include "core/math/ray_triangle.h"
#include "engine/model/mesh.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/model/model_precache.h"
#include "engine/model/model_surface.h"
#include "engine/model/precache_tables.h"
#include "engine/model/render_mesh.h"
#include "engine/model/surface_skinning.h"
#include "engine/physics/ray_query.h"
#include "engine/render/renderable.h"

namespace {
// What a ray test reads of a surface: indices, positions and what skins
// them.
constexpr ULONG mdl_ulRayElements = SEM_INDICES | SEM_POSITIONS | SEM_BONE_WEIGHTS | SEM_BONE_INDICES;
// Stands for a model whose meshes have nothing to draw yet.
constexpr Box3f mdl_boxMissingMeshes = {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};

ModelRayHit mdl_mrhHit;

// Clears the hit record whenever the ray query starts anew.
class CModelRayHitHolder : public CRayResultHolder {
public:
  void Reset(void) override { mdl_mrhHit = ModelRayHit(); }
};

// Made on first use, after the ray query's own state (the caller has read
// the ray by then), so that at exit it leaves the query's list before that
// list goes.
CModelRayHitHolder &HitHolder(void) {
  static CModelRayHitHolder mrhh;
  return mrhh;
}

// The chain of precached models from one up to the root, as scratch of the
// per-model test.
CStaticStackArray<INDEX> mdl_aiChain;

// Puts back, however the test ends, the pass state of model rendering, and
// leaves no surface current and the precache tables empty.
class CModelRayScope {
public:
  CModelRayScope(void) : mrs_mpsSaved(mdl_mpsPass) { mdl_mpsPass = {1, FALSE, SEM_ALL}; }
  ~CModelRayScope() {
    mdlEndSurface();
    mdlResetMeshBuffers();
    mdlResetPrecache();
    mdl_mpsPass = mrs_mpsSaved;
  }
  CModelRayScope(const CModelRayScope &) = delete;
  CModelRayScope &operator=(const CModelRayScope &) = delete;

private:
  ModelPassState mrs_mpsSaved;
};

// The ray in the space that m maps into the ray's current space; the ray
// parameter of every point stays the same.
Ray3f Transformed(const Matrix34f &mInverse, const Ray3f &ray) {
  return {mInverse * ray.pos, mInverse.Rotation() * ray.dir};
}

// Undoes an instance's stretch, axis by axis.
Ray3f Unstretched(const Ray3f &ray, const Vector3f &vStretch) {
  return {{ray.pos.x / vStretch.x, ray.pos.y / vStretch.y, ray.pos.z / vStretch.z},
          {ray.dir.x / vStretch.x, ray.dir.y / vStretch.y, ray.dir.z / vStretch.z}};
}

// The current surface's triangles; the index of the last one that became
// the best hit, else -1.
INDEX TestSurfaceTriangles(const Ray3f &ray) {
  const Vector3f *pv = mdlGetCurrentPositions();
  const ULONG *pul = mdlGetLockedIndices32();
  const UWORD *puw = mdlGetLockedIndices16();
  // A negative count would let every index through.
  if (pv == nullptr || (pul == nullptr && puw == nullptr) || mdl_csCurrent.cs_ctVertices <= 0) return -1;
  const ULONG ctVertices = ULONG(mdl_csCurrent.cs_ctVertices);
  INDEX iHit = -1;
  for (INDEX iTriangle = 0; iTriangle < mdl_csCurrent.cs_ctTriangles; iTriangle++) {
    ULONG aul[3];
    for (INDEX i = 0; i < 3; i++) aul[i] = pul != nullptr ? pul[iTriangle * 3 + i] : puw[iTriangle * 3 + i];
    // A damaged mesh file may name vertices the surface does not have.
    if (aul[0] >= ctVertices || aul[1] >= ctVertices || aul[2] >= ctVertices) continue;
    if (cldTakeRayHitDistance(mthIntersectRayTriangle(ray, pv[aul[0]], pv[aul[1]], pv[aul[2]]))) iHit = iTriangle;
  }
  return iHit;
}

// The ray, given in the root model's space, in the space of model m.
Ray3f RayInModel(INDEX iModel, const Ray3f &rayRoot) {
  mdl_aiChain.ssa_ctUsed = 0;
  for (INDEX i = iModel; i > 0; i = mdlGetPrecachedModel(i).pm_iParentModel) mdl_aiChain.Push(i);
  Ray3f ray = rayRoot;
  for (INDEX i = mdl_aiChain.Count() - 1; i >= 0; i--) {
    const PrecachedModel &pm = mdlGetPrecachedModel(mdl_aiChain[i]);
    CModelConfigChild *pmcc = pm.pm_pmccChild;
    if (pmcc == nullptr) continue;
    Matrix34f mBone;
    mdlGetBoneAbsoluteMatrix(pm.pm_iParentBone, mBone);
    const Matrix34f mChild = mBone * renPlacementToMatrix(pmcc->mcc_qvTargetOffset);
    ray = Unstretched(Transformed(mthInvertMatrix34(mChild), ray), pmcc->mcc_miChild.mi_vStretch);
  }
  return ray;
}

BOOL TestPrecachedModel(INDEX iModel, const Ray3f &rayRoot) {
  const Ray3f ray = RayInModel(iModel, rayRoot);
  const PrecachedModel &pm = mdlGetPrecachedModel(iModel);
  BOOL bHit = FALSE;
  for (INDEX iMesh = pm.pm_iFirstMesh; iMesh < pm.pm_iFirstMesh + pm.pm_ctMeshes; iMesh++) {
    const PrecachedMesh &pms = mdlGetPrecachedMesh(iMesh);
    mdlBeginMesh(iMesh);
    for (INDEX iSurface = pms.pms_iFirstSurface; iSurface < pms.pms_iFirstSurface + pms.pms_ctSurfaces; iSurface++) {
      INDEX iTriangle = -1;
      // A surface whose elements could not all be locked is skipped.
      if (mdlBeginSurface(iSurface, mdl_ulRayElements)) {
        mdlDeformSurface();
        iTriangle = TestSurfaceTriangles(ray);
      }
      mdlUnlockSurfaceElements(mdl_ulRayElements);
      mdlEndSurface();
      if (iTriangle < 0) continue;
      CRenderMeshSurface *prms = mdlGetPrecachedSurface(iSurface).ps_prms;
      mdl_mrhHit = {iTriangle, prms->rms_idName, pms.pms_prml, pms.pms_prm, pm.pm_pmi, pm.pm_pmccChild};
      bHit = TRUE;
    }
    mdlResetMeshBuffers();
  }
  for (INDEX i = pm.pm_iFirstEditedMesh; i < pm.pm_iFirstEditedMesh + pm.pm_ctEditedMeshes; i++) {
    if (!mdlGetPrecachedEditedMesh(i).pem_pmsh->IntersectEdited(ray)) continue;
    mdl_mrhHit = ModelRayHit();
    bHit = TRUE;
  }
  return bHit;
}
}  // namespace

const ModelRayHit &mdlGetModelRayHit(void) { return mdl_mrhHit; }

BOOL mdlCheckRayOnModel(CModelInstance *pmi, const Matrix34f &mPlacement, BOOL bForce) {
  if (CODEGUARD_FAILS(pmi != nullptr)) return FALSE;
  const Ray3f rayModel = Unstretched(Transformed(mthInvertRigidMatrix34(mPlacement), cldGetRay()), pmi->mi_vStretch);
  cldLinkRayResultHolder(&HitHolder());
  CModelConfiguration *pmc = pmi->GetConfiguration();
  if (pmc == nullptr) return FALSE;
  const Box1f boxHit = mthIntersectRayBox(rayModel, pmc->mc_boxBoundingBox);
  if (!bForce && (boxHit.x0 > boxHit.x1 || boxHit.x0 > cldGetRayHitDistance())) return FALSE;

  CModelRayScope mrs;
  PrecacheModelData(pmi, mPlacement, 0.0f);
  mdlComputeWeightMapMatrices();
  BOOL bHit = FALSE;
  for (INDEX iModel = 1; iModel < mdlGetPrecachedModelCount(); iModel++) {
    if (TestPrecachedModel(iModel, rayModel)) bHit = TRUE;
  }
  if (mdlGetMissingRenderMeshCount() > 0 && mdlGetPrecachedMeshCount() == 0 && mdlGetPrecachedEditedMeshCount() == 0 &&
      cldTakeRayHitDistance(mthIntersectRayBox(rayModel, mdl_boxMissingMeshes).x0)) {
    // The nearest hit is no triangle any more: what the record named is
    // farther away.
    mdl_mrhHit = ModelRayHit();
    bHit = TRUE;
  }
  return bHit;
}
