#pragma once
// What the physics tests share: a hull and a joint of their own, declared
// through the declaration mechanism, and a fixture with a current world.

#include <gtest/gtest.h>

#include <vector>

#include "core/objects/ptr.h"
#include "engine/physics/body.h"
#include "engine/physics/hull.h"
#include "engine/physics/joint.h"
#include "engine/physics/joint_equations.h"
#include "engine/world/world.h"

// A hull with nothing to collide with.
class CTestHull : public CHull {
public:
  MD_DECLARE_TYPE()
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

template <class T>
T *NewObject(void) {
  return new (mdGetType<T>()) T;
}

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

inline QuatVect Placement(FLOAT x, FLOAT y, FLOAT z) { return {{0.0f, 0.0f, 0.0f, 1.0f}, {x, y, z}}; }
