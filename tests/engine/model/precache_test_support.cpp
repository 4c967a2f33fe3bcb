/*
 * Makes engine objects and fills their fields directly, so that a test can state a whole model in
 * a few calls. The calls go from the inside out: a skeleton and meshes first, then the
 * configuration that takes their pointers, then children added to a container that the test passes
 * in. Two small matrix helpers serve checks on placements.
 */
#include "tests/engine/model/precache_test_support.h"

#include <cmath>

#include "core/meta/types/create_by_type.h"
#include "core/meta/types/type_operations.h"
#include "engine/render/renderable.h"
#include "engine/render/shader_preset.h"
#include "tests/engine/model/model_test_support.h"

CSkeleton *NewTestSkeleton(std::initializer_list<TestBone> abones) {
  CSkeleton *pskl = NewObject<CSkeleton>();
  pskl->skl_aslodSkeletonLODs.New(1);
  CSkeletonLOD &slod = pskl->skl_aslodSkeletonLODs[0];
  for (const TestBone &tb : abones) {
    SkeletonBone &sb = slod.slod_asbBones.Push();
    sb.sb_idName = IDENT::FromText(tb.tb_strName);
    sb.sb_idParent = IDENT::FromText(tb.tb_strParent);
    sb.sb_qvRelPlacement = {tb.tb_qRotation, tb.tb_vPosition};
  }
  // The absolute rest placements, parents first.
  for (INDEX i = 0; i < slod.slod_asbBones.Count(); i++) {
    SkeletonBone &sb = slod.slod_asbBones[i];
    Matrix34f mAbsolute = renPlacementToMatrix(sb.sb_qvRelPlacement);
    // The parent is looked up by name; an empty name, or one that no bone carries, leaves the bone
    // placed as a root.
    SkeletonBone *psbParent = CSkeletonLOD::FindBone(&slod, sb.sb_idParent);
    if (sb.sb_idParent != IDENT() && psbParent != nullptr) {
      // Only the inverse is stored, so it is inverted back to get the parent's absolute placement.
      // A parent must therefore stand before its children in the list, or its matrix is not
      // computed yet. With no rotations, a parent at x = 1 and a child at x = 2 within it give 3,
      // stored as a translation of -3.
      mAbsolute = mthInvertRigidMatrix34(psbParent->sb_mInvAbsPlacement) * mAbsolute;
    }
    sb.sb_mInvAbsPlacement = mthInvertRigidMatrix34(mAbsolute);
  }
  pskl->RebuildLookupTables();
  return pskl;
}

CMesh *NewTestMesh(std::initializer_list<FLOAT> afLODMaxima, FLOAT fCullDistance, FLOAT fFadeLength) {
  CMesh *pmsh = NewObject<CMesh>();
  CRenderMesh *prm = static_cast<CRenderMesh *>(mdCreateObject(mdGetType<CRenderMesh>()).mp_pvObject);
  pmsh->msh_prmRender = prm;
  prm->rm_fCullDistance = fCullDistance;
  prm->rm_fFadeLength = fFadeLength;
  prm->rm_aMeshLODs.New(INDEX(afLODMaxima.size()));
  INDEX i = 0;
  for (FLOAT fMax : afLODMaxima) {
    CRenderMeshLOD &rml = prm->rm_aMeshLODs[i++];
    rml.rml_fMaxDistance = fMax;
    rml.rml_armsecSections.New(1);
    rml.rml_armsecSections[0].rmsec_amsrfSurfaces.New(1);
    rml.rml_armsecSections[0].rmsec_amsrfSurfaces[0].rms_idName = IDENT::FromText("Surface");
  }
  return pmsh;
}

CModelConfiguration *NewTestConfiguration(CSkeleton *pskl, std::initializer_list<CMesh *> apmsh) {
  CModelConfiguration *pmc = NewObject<CModelConfiguration>();
  pmc->mc_psklSkeletion = pskl;
  pmc->mc_amshMeshes.New(INDEX(apmsh.size()));
  INDEX i = 0;
  for (CMesh *pmsh : apmsh) pmc->mc_amshMeshes[i++].mshi_spMesh = pmsh;
  return pmc;
}

CModelConfigChild *AddTestChild(CDynamicContainer<CModelConfigChild> &cmi, const char *strBone,
                                CModelConfiguration *pmcChild, const Vector3f &vOffset) {
  CModelConfigChild *pmcc =
      static_cast<CModelConfigChild *>(mdCreateObject(mdGetType<CModelConfigChild>()).mp_pvObject);
  pmcc->mcc_idTargetBone = IDENT::FromText(strBone);
  // Only the position is set; the rotation stays as creation left it.
  pmcc->mcc_qvTargetOffset.v = vOffset;
  pmcc->mcc_miChild.mi_pmcConfiguration = pmcChild;
  cmi.Add(pmcc);
  return pmcc;
}

Vector3f Translation(const Matrix34f &m) { return m.Column(3); }

bool MatrixNear(const Matrix34f &mA, const Matrix34f &mB, FLOAT fTolerance) {
  for (INDEX i = 0; i < 12; i++) {
    // A difference equal to the tolerance still passes.
    if (std::fabs(mA.m[i] - mB.m[i]) > fTolerance) return false;
  }
  return true;
}
