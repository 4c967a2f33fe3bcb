/*
 * Checks how the physics domain gathers queued bodies into clusters and solves them. Each test
 * places bodies, joins them and pushes them into the work queue; SolveClusters then floods from a
 * queued body across its joints, solves what it reached and goes on until the queue is empty.
 * Results are read from the solver state of worker 0, which keeps only the last cluster.
 */
#include <gtest/gtest.h>

#include "core/memory/memory.h"
#include "engine/physics/cluster_solver.h"
#include "engine/physics/physics_domain.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/joint_links.h"

namespace {
class PhysicsDomainTest : public SteppingFixture {
protected:
  std::vector<CBody *> pdt_apbo;
  std::vector<CJoint *> pdt_apjo;
  void TearDown() override {
    // Joints go before the bodies they link.
    for (CJoint *pjo : pdt_apjo) memDeleteObject(pjo);
    for (CBody *pbo : pdt_apbo) memDeleteObject(pbo);
    SteppingFixture::TearDown();
  }
  template <class T> T *Add(FLOAT x) {
    T *pbo = PlacedBody<T>(Placement(x, 0, 0));
    // Without gravity, nothing but a test's own velocity or joints acts on the bodies.
    pbo->SetFlags(ASF_NOGRAVITY);
    pdt_apbo.push_back(pbo);
    return pbo;
  }
  CTestJoint *Join(CBody *pboSrc, CBody *pboDst) {
    CTestJoint *pjo = NewObject<CTestJoint>();
    tstLinkJoint(pjo, pboSrc, pboDst);
    pdt_apjo.push_back(pjo);
    return pjo;
  }
  void Queue(std::initializer_list<CBody *> apbo) {
    for (CBody *pbo : apbo) Domain().pd_apboWorkQueue.Push(pbo);
  }
  // The flood marks bodies and joints as it reaches them; the marks have to be gone once solving
  // is over.
  void ExpectNothingMarked(void) {
    for (CBody *pbo : pdt_apbo) EXPECT_FALSE(pbo->HasFlags(ASF_CLUSTERACTIVATED));
    for (CJoint *pjo : pdt_apjo) EXPECT_FALSE(pjo->HasFlags(JOF_CLOSED));
  }
  // The bodies of the last cluster worker 0 solved.
  INDEX LastClusterBodies(void) { return phyGetClusterSolver(0).cs_ctBodyDofs / 6; }
};
}  // namespace

TEST_F(PhysicsDomainTest, AChainIsOneCluster) {
  CDynamicBody *pboA = Add<CDynamicBody>(0), *pboB = Add<CDynamicBody>(1), *pboC = Add<CDynamicBody>(2);
  Join(pboA, pboB);
  // B is the destination of both joints, so a flood from A reaches C only if joints are followed
  // from either end.
  Join(pboC, pboB);
  Queue({pboA, pboB, pboC});
  Domain().SolveClusters(0);
  EXPECT_EQ(Domain().pd_apboWorkQueue.Count(), 0);
  EXPECT_EQ(LastClusterBodies(), 3);
  EXPECT_EQ(phyGetClusterSolver(0).cs_aiJointRows.Count(), 2);
  ExpectNothingMarked();
}

TEST_F(PhysicsDomainTest, TheFloodPassesThroughKinematicAndSleepingBodies) {
  CKinematicBody *pboGround = Add<CKinematicBody>(0);
  CDynamicBody *pboA = Add<CDynamicBody>(1), *pboB = Add<CDynamicBody>(2);
  Join(pboA, pboGround);
  Join(pboB, pboGround);
  pboGround->Deactivate();
  // The ground is not queued; it can only enter the cluster through the joints, and it makes the
  // count three.
  Queue({pboA, pboB});
  Domain().SolveClusters(0);
  EXPECT_EQ(Domain().pd_apboWorkQueue.Count(), 0);
  EXPECT_EQ(LastClusterBodies(), 3);
  ExpectNothingMarked();

  // A sleeping neighbour joins; an unrelated queued body stays in the queue
  // for its own cluster.
  CDynamicBody *pboSleeping = Add<CDynamicBody>(5), *pboAlone = Add<CDynamicBody>(9);
  CDynamicBody *pboAwake = Add<CDynamicBody>(6);
  Join(pboAwake, pboSleeping);
  Join(pboAwake, nullptr);  // a joint to the world adds no body
  pboSleeping->Deactivate();
  // The body standing alone is queued first, so its cluster is solved first and the count below
  // belongs to the awake body's cluster.
  Queue({pboAlone, pboAwake});
  Domain().SolveClusters(0);
  EXPECT_EQ(LastClusterBodies(), 2);  // the second cluster: awake and sleeping
  ExpectNothingMarked();
}

TEST_F(PhysicsDomainTest, AWorkerWithoutASolverStateLeavesTheBodiesAlone) {
  CDynamicBody *pbo = Add<CDynamicBody>(0);
  pbo->SetVelocity({1, 0, 0});
  Queue({pbo});
  CCodeGuardCounter cgc;
  Domain().SolveClusters(16);
  // The refused call still emptied the queue, so the body has to be queued again. Both bad indices
  // together give a single report.
  Queue({pbo});
  Domain().SolveClusters(-1);
  EXPECT_EQ(cgc.Count(), 1);
  EXPECT_EQ(Domain().pd_apboWorkQueue.Count(), 0);
  EXPECT_EQ(pbo->bo_vVelocity, (Vector3f{1, 0, 0}));
  EXPECT_EQ(pbo->as_qvAbsPlacement.v, (Vector3f{0, 0, 0}));
  ExpectNothingMarked();
}
