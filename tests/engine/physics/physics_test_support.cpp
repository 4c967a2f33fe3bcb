/*
 * Gives physics tests their scaffolding: a joint that replays rows handed to it, an aspect that
 * fakes sweep hits, fixtures, and helpers to drive one joint at a time. The types declared here
 * have to be registered before an instance is made, so PhysicsFixture::SetUp does that first. The
 * fixtures save global console variables, make a world (and a simulation) current, and undo this
 * in reverse order. CSingleJointBlock needs Prepare before Build, since Prepare sizes the arrays
 * the rows go into.
 */
#include "tests/engine/physics/physics_test_support.h"

#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_linking.h"
#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/create_by_type.h"
#include "engine/physics/cluster_solver.h"
#include "engine/physics/contact_joint.h"
#include "engine/physics/mechanism_template.h"
#include "engine/physics/solver_storage.h"
#include "tests/support/temp_tree.h"

// Copies the rows to consecutive places from je_iFirstRow on and returns how many were written.
INDEX CTestJoint::BuildEquations(CJointEquations &je) {
  const INDEX iFirst = je.je_iFirstRow;
  for (size_t i = 0; i < tj_aRows.size(); i++) {
    const TestRow &tr = tj_aRows[i];
    const INDEX r = iFirst + INDEX(i);
    je.SetRowSrc(r, tr.tr_vLinear1, tr.tr_vAngular1);
    // Without a second body the destination half of the row is left untouched.
    if (jo_pboDst != nullptr) je.SetRowDst(r, tr.tr_vLinear2, tr.tr_vAngular2);
    je.je_vC[r] = tr.tr_fC;
    je.SetBounds(r, tr.tr_fLo, tr.tr_fHi);
    je.je_vCfmRelative[r] = tr.tr_fCfmRelative;
    je.je_vCfmAbsolute[r] = tr.tr_fCfmAbsolute;
    // Friction references count from the joint's own first row, so they are shifted: with iFirst
    // 4, a value of 0 becomes 4. A negative value leaves the entry as it was.
    if (tr.tr_iFriction >= 0) je.je_aiFrictionIndex[r] = iFirst + tr.tr_iFriction;
  }
  return INDEX(tj_aRows.size());
}

void CTestJoint::StoreSolution(const CFloatVector &vLambda, INDEX iFirstRow) {
  tj_ctStores++;
  // One multiplier is kept per current row, replacing what an earlier store kept.
  tj_afKept.resize(tj_aRows.size());
  for (size_t i = 0; i < tj_aRows.size(); i++) tj_afKept[i] = vLambda[iFirstRow + INDEX(i)];
}

void CTestJoint::LoadSolution(CFloatVector &vLambda, INDEX iFirstRow) {
  tj_ctLoads++;
  // Bounded by both counts, since rows may have changed after the last store. Before any store
  // nothing is kept, so vLambda stays as it came.
  for (size_t i = 0; i < tj_afKept.size() && i < tj_aRows.size(); i++) vLambda[iFirstRow + INDEX(i)] = tj_afKept[i];
}

void CTestSweepAspect::PropagatePlacementLerp(const QuatVect &, const QuatVect &qvEnd, FLOAT *pfHitFraction,
                                              void *pvHit) {
  // Recorded before the early return, so sweeps that are not cut are listed too. With tsa_ctCuts
  // at 2, three calls give three entries, and the third leaves the hit outputs alone.
  tsa_aqvAsked.push_back(qvEnd);
  if (tsa_ctCuts <= 0) return;
  tsa_ctCuts--;
  *pfHitFraction = 0.5f;
  *static_cast<CObject **>(pvHit) = tsa_pobjObstacle;
}

// RegisterPhysicsTestTypes names this module, and the two names must match.
MD_DECLARATIONS(PhysicsTest) {
  MD_CLASS(CTestSweepAspect, CAspect, 1)
  MD_END_CLASS()
  MD_CLASS(CTestPhysicsEntity, CEntity, 1)
  MD_END_CLASS()
  MD_CLASS(CTestJoint, CJoint, 1)
  MD_END_CLASS()
}

void RegisterPhysicsTestTypes(void) {
  static BOOL bRegistered = FALSE;
  if (bRegistered) return;
  bRegistered = TRUE;
  mdRegisterBuiltInTypes();
  mdProcessModuleDeclarations("Core");
  mdProcessModuleDeclarations("Engine");
  mdProcessModuleDeclarations("PhysicsTest");
  tstRegisterTestHulls();
  mdUpdateDataTypes();
}

// Values are saved before the test body can change them; TearDown reads the same slots, so a new
// variable needs a line in both.
void PhysicsFixture::SetUp() {
  RegisterPhysicsTestTypes();
  pf_aiSaved[0] = phy_iAccIterations;
  pf_aiSaved[1] = phy_iEquationOrder;
  pf_aiSaved[2] = 0;
  pf_afSaved[0] = phy_fSolutionThreshold;
  pf_afSaved[1] = phy_fSORFactor;
  pf_afSaved[2] = phy_fWarmStartFactor;
  pf_afSaved[3] = phy_fGlobalCsp;
  pf_afSaved[4] = phy_fJointFriction;
  pf_afSaved[5] = phy_fLimitSp;
  pf_abSaved[0] = phy_bAdaptiveIterations;
  pf_abSaved[1] = phy_bWarmStarting;
  pf_pwo = new (mdGetType<CWorld>()) CWorld;
  wldSetCurrentWorld(pf_pwo);
}

void PhysicsFixture::TearDown() {
  // The world stops being current before the fixture drops its reference to it.
  wldSetCurrentWorld(nullptr);
  pf_pwo.Reset();
  phy_iAccIterations = pf_aiSaved[0];
  phy_iEquationOrder = pf_aiSaved[1];
  phy_fSolutionThreshold = pf_afSaved[0];
  phy_fSORFactor = pf_afSaved[1];
  phy_fWarmStartFactor = pf_afSaved[2];
  phy_fGlobalCsp = pf_afSaved[3];
  phy_fJointFriction = pf_afSaved[4];
  phy_fLimitSp = pf_afSaved[5];
  phy_bAdaptiveIterations = pf_abSaved[0];
  phy_bWarmStarting = pf_abSaved[1];
}

void SteppingFixture::SetUp() {
  // Must come first: it registers CSimulation's type and creates the world used below.
  PhysicsFixture::SetUp();
  sf_afSaved[0] = phy_fSubstepSize;
  sf_afSaved[1] = phy_fSleepDelta;
  sf_abSaved[0] = phy_bSleeping;
  sf_abSaved[1] = phy_bTunnelingProtection;
  // The base fixture saves this one too; both copies are taken before the test body runs, so
  // restoring it twice gives the same value.
  sf_abSaved[2] = phy_bWarmStarting;
  sf_abSaved[3] = phy_bFrictionRandomized;
  sf_psim = new (mdGetType<CSimulation>()) CSimulation;
  sf_psim->sim_pwoWorld = pf_pwo;
  sf_psim->sim_fStepLength = 0.01f;
  simSetCurrentSimulation(sf_psim);
}

void SteppingFixture::TearDown() {
  // The simulation points to the world, so it goes before the base TearDown releases that world.
  simSetCurrentSimulation(nullptr);
  memDeleteObject(sf_psim);
  phy_fSubstepSize = sf_afSaved[0];
  phy_fSleepDelta = sf_afSaved[1];
  phy_bSleeping = sf_abSaved[0];
  phy_bTunnelingProtection = sf_abSaved[1];
  phy_bWarmStarting = sf_abSaved[2];
  phy_bFrictionRandomized = sf_abSaved[3];
  PhysicsFixture::TearDown();
}

void CSingleJointBlock::Prepare(CJoint *pjo, CBody *pboSrc, CBody *pboDst, FLOAT fStep) {
  // The joint's row count is read here, so a CTestJoint needs its tj_aRows filled before Prepare.
  sjb_cs.SizeRowArrays(pjo->GetMaxEquations(), 1);
  sjb_cs.ResetEquations();
  CJointEquations &je = Je();
  je.je_fStep = fStep;
  je.je_mPlacements.Resize(2, 7);
  // Six entries per body, linear then angular: body 0 has 0 to 5, body 1 has 6 to 11.
  je.je_vVelocities.Resize(12);
  je.je_vVelocities.Clear();
  INDEX i = 0;
  for (CBody *pbo : {pboSrc, pboDst}) {
    if (pbo != nullptr) {
      pbo->bo_iClusterIndex = i;
      je.je_mPlacements.SetPlacement(i, pbo->as_qvAbsPlacement);
      je.je_vVelocities.SetVector3(6 * i, pbo->bo_vVelocity);
      je.je_vVelocities.SetVector3(6 * i + 3, pbo->bo_vAngVelocity);
    }
    // Advances for a null body too, so the destination is at index 1 even without a source.
    i++;
  }
}

CJoint *JointFromHolderRoundTrip(CJointTemplate *pjt) {
  CTempTree tt;
  const std::string strFile = "$" + tt.Path("Joints.mch");
  CMechanismTemplateHolder *pmth = NewObject<CMechanismTemplateHolder>();
  CMechanismTemplate *pmt =
      static_cast<CMechanismTemplate *>(mdCreateObject(mdGetType<CMechanismTemplate>()).mp_pvObject);
  pmt->mt_mptRoot.mpt_pjtJoint = pjt;
  pmth->mts_cmtMechanisms.Add(pmt);
  mdSaveObjectToFile(strFile.c_str(), CMetaPointer(mdGetType<CMechanismTemplateHolder>(), pmth));
  // The written holder is gone before the file is read, so the result comes from the file alone.
  memDeleteObject(pmth);
  const CMetaPointer mp = mdLoadObjectFromFile(strFile.c_str());
  EXPECT_EQ(mp.mp_pdtType, mdGetType<CMechanismTemplateHolder>());
  // EXPECT_EQ records the failure but carries on, so this return keeps the cast below from a wrong
  // type.
  if (mp.mp_pdtType != mdGetType<CMechanismTemplateHolder>()) return nullptr;
  CMechanismTemplateHolder *pmthRead = static_cast<CMechanismTemplateHolder *>(static_cast<CObject *>(mp.mp_pvObject));
  CJointTemplate *pjtRead = pmthRead->mts_cmtMechanisms[0]->mt_mptRoot.mpt_pjtJoint;
  // Created while the holder that owns the template still exists; a null template gives a null
  // joint.
  CJoint *pjo = pjtRead != nullptr ? pjtRead->CreateJoint() : nullptr;
  memDeleteObject(pmthRead);
  return pjo;
}
