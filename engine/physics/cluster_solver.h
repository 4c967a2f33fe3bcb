#pragma once
// The solver state of one physics worker: a cluster (bodies connected by
// joints) is advanced here. Within a substep the joints write their rows into
// the equation block, the rows are prepared, optionally warm-started from the
// joints' kept multipliers, and solved by projected Gauss-Seidel with
// over-relaxation; the result is each body's constraint acceleration.

#include "core/containers/static_stack_array.h"
#include "core/math/vector.h"
#include "core/threads/mutex.h"
#include "core/time/time.h"
#include "core/types.h"
#include "engine/physics/joint_equations.h"
#include "engine/physics/solver_storage.h"

class CBody;
class CJoint;

// A row as the relaxation reads it, gathered once per substep: both bodies'
// scaled Jacobian parts and inverse-mass products (six entries each, padded
// with zeros to eight) and the row's scalars, so that relaxing a row reads
// three neighbouring cache lines instead of a dozen separate arrays.
struct CRelaxationRow {
  FLOAT rr_afJ1[8];
  FLOAT rr_afJ2[8];
  FLOAT rr_afIMJ1[8];
  FLOAT rr_afIMJ2[8];
  FLOAT rr_fRhs;
  FLOAT rr_fAd;
  FLOAT rr_fLo;
  FLOAT rr_fHi;
  INDEX rr_iFriction;  // the row scaling the bounds, or -1
  INDEX rr_iBody1;     // the body's first entry in the relaxation's accelerations, or -1
  INDEX rr_iBody2;
  INDEX rr_iUnused;
};

class CClusterSolver {
public:
  CFloatMatrix cs_mInvMass;  // per body a 6x6 block: inverse mass, world inverse inertia
  CJointEquations cs_jeEquations;
  CFloatMatrix cs_mIMJ1;  // inverse mass times the row's Jacobian part
  CFloatMatrix cs_mIMJ2;
  CFloatVector cs_vAd;         // relaxation factor, then the row's softness term
  CFloatVector cs_vLambda;     // the multipliers
  CFloatVector cs_vLastDelta;  // each row's last change; kept across substeps
  CFloatVector cs_vRhs;
  CStaticStackArray<INDEX> cs_aiOrder;
  CStaticStackArray<UQUAD> cs_auqSortKeys;  // scratch of the sorted orders
  CStaticStackArray<INDEX> cs_aiBody1Offset;  // 6 x cluster index, or -1
  CStaticStackArray<INDEX> cs_aiBody2Offset;
  CStaticStackArray<INDEX> cs_aiBody1Dof;  // degrees of freedom, or -1
  CStaticStackArray<INDEX> cs_aiBody2Dof;
  CStaticStackArray<INDEX> cs_aiJointRows;  // rows each joint wrote
  CFloatVector cs_vForces;                  // per body force and torque of the substep
  CFloatVector cs_vConstraintAcc;
  CFloatVector cs_vSavedForces;
  CStaticStackArray<CRelaxationRow> cs_arrRelaxRows;  // scratch of the iterations
  CFloatVector cs_vRelaxAcc;  // the constraint accelerations there, eight per body
  CFloatVector cs_vFreeAcc;   // scratch of the preparation: per body its unconstrained velocity over h

  // Scratch of the gathering: the cluster's bodies and joints.
  CStaticStackArray<CBody *> cs_apboCluster;
  CStaticStackArray<CJoint *> cs_apjoCluster;

  INDEX cs_ctBodyDofs = 0;
  INDEX cs_ctRows = 0;
  INDEX cs_ctSubsteps = 0;
  FLOAT cs_fDampingFactor = 1.0f;
  Vector3f cs_vGravity = {0.0f, 0.0f, 0.0f};
  Time cs_tmSleepCutoff;
  Time cs_tmNow;

  // Advances a cluster (its bodies never empty) by one simulation step.
  void StepCluster(CStaticStackArray<CBody *> &apboBodies, CStaticStackArray<CJoint *> &apjoJoints);
  // The substeps of the step.
  void SolveCluster(CStaticStackArray<CBody *> &apboBodies, CStaticStackArray<CJoint *> &apjoJoints);
  // Writes the solved placements and velocities back to the bodies.
  void UpdatePlacementsAndVelocities(CStaticStackArray<CBody *> &apboBodies);

  // Sizes every row array for a number of rows and joints (the Jacobians and
  // their inverse-mass products rows x 6).
  void SizeRowArrays(INDEX ctRows, INDEX ctJoints);

  // The constraint rows of one substep, in this order.
  void ResetEquations(void);
  void BuildAllEquations(CStaticStackArray<CJoint *> &apjoJoints);
  void PrepareEquations(void);
  void LoadWarmStart(CStaticStackArray<CJoint *> &apjoJoints);
  void IterateEquations(void);
  void StoreWarmStart(CStaticStackArray<CJoint *> &apjoJoints);
  void CheckBreakForces(CStaticStackArray<CJoint *> &apjoJoints);

private:
  void BodyDynamics(CStaticStackArray<CBody *> &apboBodies);
  void Integrate(CStaticStackArray<CBody *> &apboBodies);
  void ReorderEquations(void);
  void SortOrder(BOOL bDescending);
  // Gathers the rows and accelerations into the relaxation's layout, and
  // puts the accelerations back.
  void GatherRelaxation(void);
  void ScatterRelaxation(void);
  // One pass over the rows in the current order; TRUE when a row's change
  // was not small against its multiplier.
  BOOL RelaxRows(void);
  // Adds a multiple of the row's inverse-mass products to the two bodies'
  // elements of a DOF-sized vector.
  void AddToBodies(INDEX iRow, FLOAT f, CFloatVector &v) const;
};

// The most substeps one step is split into, however small phy_fSubstepSize
// is; a smaller size is warned about once.
constexpr INDEX PHY_MAX_SUBSTEPS = 100;

// The solver states, one per worker index; they live for the whole run.
constexpr INDEX PHY_SOLVER_STATES = 16;
CClusterSolver &phyGetClusterSolver(INDEX iWorker);
// Every solver state's rows' last changes back to zero, as on new storage:
// a new world's first steps would otherwise order their rows by what another
// world's clusters left behind, and come out differently by which worker
// happened to take them. Called when a world's physics domain is made, while
// no worker steps.
void phyForgetLastRowChanges(void);
// Serialises the workers' write-back of placements and velocities and their
// sleep pass: both reach the aspect tree, the owner entities and the domain.
CMutex &phyGetPlacementMutex(void);

// Console variables of the step.
extern FLOAT phy_fSubstepSize;
extern INDEX phy_iSolverSubsteps;
extern BOOL phy_bSleeping;
extern FLOAT phy_fLinearVelocityThreshold;
extern FLOAT phy_fAngularVelocityThreshold;
extern FLOAT phy_fQuickSleepLinearVelocityThreshold;
extern FLOAT phy_fQuickSleepAngularVelocityThreshold;
extern FLOAT phy_fSleepDelta;
extern BOOL phy_bTunnelingProtection;
extern BOOL phy_bTransferAngularMomentum;
extern BOOL phy_bContactReduction;
extern INDEX phy_iContactClusters;

// Console variables of the iterations.
extern INDEX phy_iAccIterations;
extern BOOL phy_bAdaptiveIterations;
extern FLOAT phy_fSolutionThreshold;
extern INDEX phy_iEquationOrder;
extern FLOAT phy_fSORFactor;
extern BOOL phy_bWarmStarting;
extern FLOAT phy_fWarmStartFactor;
extern FLOAT phy_fGlobalCsp;
