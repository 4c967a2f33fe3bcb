#pragma once
// What the physics tests share: a hull and a joint of their own, declared
// through the declaration mechanism, and a fixture with a current world.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/objects/ptr.h"
#include "engine/physics/body.h"
#include "engine/physics/cluster_solver.h"
#include "engine/physics/hull.h"
#include "tests/support/test_box_hull.h"
#include "engine/physics/joint.h"
#include "engine/physics/joint_equations.h"
#include "engine/world/entity.h"
#include "engine/world/simulation.h"
#include "engine/world/world.h"

// A hull with nothing to collide with.
typedef CTestBoxHull CTestHull;

// An aspect below a body that cuts every sweep to half the move a number of
// times, and remembers where each sweep was asked to go.
class CTestSweepAspect : public CAspect {
public:
  MD_DECLARE_TYPE()
  INDEX tsa_ctCuts = 0;  // not declared from here on
  std::vector<QuatVect> tsa_aqvAsked;
  CObject *tsa_pobjObstacle = nullptr;
  void PropagatePlacementLerp(const QuatVect &qvStart, const QuatVect &qvEnd, FLOAT *pfHitFraction,
                              void *pvHit) override;
};

// An entity that counts how often its bodies were blocked.
class CTestPhysicsEntity : public CEntity {
public:
  MD_DECLARE_TYPE()
  INDEX tpe_ctBlocked = 0;  // not declared from here on
  ULONG tpe_ulBody = 0;
  ULONG tpe_ulHit = 0;
  void OnBodyBlocked(ULONG ulBody, ULONG ulHit) override {
    tpe_ctBlocked++;
    tpe_ulBody = ulBody;
    tpe_ulHit = ulHit;
  }
};

// One row as a test joint writes it.
struct TestRow {
  Vector3f tr_vLinear1;
  Vector3f tr_vAngular1;
  Vector3f tr_vLinear2;
  Vector3f tr_vAngular2;
  FLOAT tr_fC = 0.0f;
  FLOAT tr_fLo = -3e38f;
  FLOAT tr_fHi = 3e38f;
  INDEX tr_iFriction = -1;  // relative to the joint's first row
  FLOAT tr_fCfmRelative = 0.0f;
  FLOAT tr_fCfmAbsolute = 0.0f;
};

// A joint that writes the rows it was given and keeps one multiplier per
// row for warm starting.
class CTestJoint : public CJoint {
public:
  MD_DECLARE_TYPE()
  std::vector<TestRow> tj_aRows;  // not declared from here on
  std::vector<FLOAT> tj_afKept;
  INDEX tj_ctLoads = 0;
  INDEX tj_ctStores = 0;

  INDEX GetMaxEquations(void) override { return INDEX(tj_aRows.size()); }
  INDEX GetBilateralEquations(void) override { return INDEX(tj_aRows.size()); }
  INDEX BuildEquations(CJointEquations &je) override;
  void StoreSolution(const CFloatVector &vLambda, INDEX iFirstRow) override;
  void LoadSolution(CFloatVector &vLambda, INDEX iFirstRow) override;
};

// Registers the built-in, core, engine and test types once per process.
void RegisterPhysicsTestTypes(void);

template <class T> T *NewObject(void) { return new (mdGetType<T>()) T; }

// A current world for the test; the console variables the tests change are
// put back afterwards.
class PhysicsFixture : public ::testing::Test {
protected:
  Ptr<CWorld> pf_pwo;
  void SetUp() override;
  void TearDown() override;
  CPhysicsDomain &Domain(void) { return *pf_pwo->wo_ppdPhysics; }

private:
  INDEX pf_aiSaved[3];
  FLOAT pf_afSaved[6];
  BOOL pf_abSaved[2];
};

// An equation block holding the placements and velocities of up to two
// bodies (cluster indices 0 and 1) for one joint to write its rows into.
class CSingleJointBlock {
public:
  CClusterSolver sjb_cs;
  CJointEquations &Je(void) { return sjb_cs.cs_jeEquations; }
  // Sizes and resets the block, step h; the bodies take their current
  // placements and velocities.
  void Prepare(CJoint *pjo, CBody *pboSrc, CBody *pboDst, FLOAT fStep);
  INDEX Build(CJoint *pjo) {
    Je().je_iFirstRow = 0;
    return pjo->BuildEquations(Je());
  }
};

// A fixture whose world belongs to a current simulation stepping by 0.01.
class SteppingFixture : public PhysicsFixture {
protected:
  CSimulation *sf_psim = nullptr;
  void SetUp() override;
  void TearDown() override;
  void SetStep(FLOAT fStep) { sf_psim->sim_fStepLength = fStep; }

private:
  FLOAT sf_afSaved[2];
  BOOL sf_abSaved[4];
};

// A body placed in the current world: registered and awake.
template <class T> T *PlacedBody(const QuatVect &qv) {
  T *pbo = new (mdGetType<T>()) T;
  pbo->SetRelPlacement(qv);
  pbo->Initialize();
  return pbo;
}

// Saves the template (taken over) as the root joint of a mechanism in a
// "*.mch" holder file, reads the file back and returns the joint that the
// read template creates; the holder is gone again.
CJoint *JointFromHolderRoundTrip(CJointTemplate *pjt);

inline QuatVect Placement(FLOAT x, FLOAT y, FLOAT z) { return {{0.0f, 0.0f, 0.0f, 1.0f}, {x, y, z}}; }

// The step most joint tests build their rows for, and angles.
constexpr FLOAT STEP = 0.01f;
constexpr FLOAT DEG = PHY_DEGREES_TO_RADIANS;
constexpr FLOAT TWO_PI = 6.2831855f;

// The turn by fAngle radians about the unit vAxis.
inline Quaternion4f Turn(const Vector3f &vAxis, FLOAT fAngle) {
  return mthAxisAngleToQuat({vAxis.x, vAxis.y, vAxis.z, fAngle});
}
// The placement at (x, y, z) turned by fAngle about the unit vAxis.
inline QuatVect Turned(FLOAT x, FLOAT y, FLOAT z, const Vector3f &vAxis, FLOAT fAngle) {
  const FLOAT s = std::sin(fAngle / 2);
  return {{vAxis.x * s, vAxis.y * s, vAxis.z * s, std::cos(fAngle / 2)}, {x, y, z}};
}

inline void ExpectNear(const Vector3f &v, const Vector3f &vExpected, FLOAT fEps = 1e-5f) {
  EXPECT_NEAR(v.x, vExpected.x, fEps);
  EXPECT_NEAR(v.y, vExpected.y, fEps);
  EXPECT_NEAR(v.z, vExpected.z, fEps);
}
inline void ExpectNear(const Quaternion4f &q, const Quaternion4f &qExpected, FLOAT fEps = 1e-5f) {
  EXPECT_NEAR(q.x, qExpected.x, fEps);
  EXPECT_NEAR(q.y, qExpected.y, fEps);
  EXPECT_NEAR(q.z, qExpected.z, fEps);
  EXPECT_NEAR(q.w, qExpected.w, fEps);
}
