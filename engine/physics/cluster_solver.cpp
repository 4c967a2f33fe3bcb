// The step of a cluster: substeps of body dynamics, constraint rows and
// semi-implicit Euler integration, then the write-back of placements with
// protection against tunnelling and non-finite values, and the sleep pass.

#include "engine/physics/cluster_solver.h"

#include <atomic>
#include <cmath>

#include "core/handles/handles.h"
#include "core/log/console.h"
#include "core/math/validity.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_names.h"
#include "engine/physics/body.h"
#include "engine/physics/inertia.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_profile.h"
#include "engine/world/entity.h"
#include "engine/world/simulation.h"
#include "engine/world/world.h"

// Advances a cluster of bodies and their joints by one time step, working on copies. StepCluster
// moves velocities, placements and forces into the solver's arrays, indexed by the body's place in
// the list, and SolveCluster runs the substeps there. In a substep BodyDynamics fills forces and
// inverse masses, the joints' rows turn them into constraint accelerations, and Integrate advances
// the arrays; each stage needs what the previous one left. UpdatePlacementsAndVelocities then
// hands the results back, and bodies long at rest are deactivated. Workers have separate solvers,
// so the placement mutex is taken just for the write-back and the sleep pass.
FLOAT phy_fSubstepSize = 0.01f;
// A result rather than a setting: StepCluster overwrites it with the number of substeps it is
// about to make.
INDEX phy_iSolverSubsteps = 10;
BOOL phy_bSleeping = TRUE;
// Integrate compares squares: 0.0316 squared is 0.001, and a squared speed at or above that counts
// as movement.
FLOAT phy_fLinearVelocityThreshold = 0.031622775f;
FLOAT phy_fAngularVelocityThreshold = 0.031622775f;
FLOAT phy_fQuickSleepLinearVelocityThreshold = 0.1f;
FLOAT phy_fQuickSleepAngularVelocityThreshold = 0.70710677f;
FLOAT phy_fSleepDelta = 0.5f;
BOOL phy_bTunnelingProtection = TRUE;
BOOL phy_bTransferAngularMomentum = FALSE;
BOOL phy_bContactReduction = TRUE;
INDEX phy_iContactClusters = 3;

namespace {
constexpr FLOAT E = 2.7182817f;
constexpr INDEX SWEEP_TRIES = 10;

Matrix33f Diagonal(const Vector3f &v) { return {{v.x, 0, 0, 0, v.y, 0, 0, 0, v.z}}; }

// R D R^T.
Matrix33f ToWorld(const Matrix33f &mR, const Matrix33f &mD) { return mR * mD * mthTransposeMatrix33(mR); }

// Normalised; a quaternion of no length becomes the identity.
Quaternion4f Normalised(const Quaternion4f &q) {
  const FLOAT fLengthSq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  // The negated test also catches a length that is not a number, which a plain comparison with
  // zero would let through to the division.
  if (!(fLengthSq > 0.0f)) return {0.0f, 0.0f, 0.0f, 1.0f};
  const FLOAT f = 1.0f / std::sqrt(fLengthSq);
  return {q.x * f, q.y * f, q.z * f, q.w * f};
}

// From qFrom towards qTo by the fraction, the short way round.
Quaternion4f Interpolated(const Quaternion4f &qFrom, Quaternion4f qTo, FLOAT f) {
  FLOAT d = qFrom.x * qTo.x + qFrom.y * qTo.y + qFrom.z * qTo.z + qFrom.w * qTo.w;
  // A quaternion and its negative are the same rotation, so flipping the target when the dot
  // product is negative picks the shorter arc.
  if (d < 0.0f) {
    qTo = {-qTo.x, -qTo.y, -qTo.z, -qTo.w};
    d = -d;
  }
  FLOAT fFrom = 1.0f - f, fTo = f;
  // Nearly equal rotations are blended linearly, because the sine in the divisor goes to zero with
  // the angle. At d = 0 and f = 0.5 the angle is a quarter turn and both weights are 0.7071.
  // Linear weights give a result slightly shorter than one, so the caller has to normalise it.
  if (d < 0.99f) {
    const FLOAT fAngle = std::acos(d < -1.0f ? -1.0f : (d > 1.0f ? 1.0f : d));
    const FLOAT fSin = std::sin(fAngle);
    fFrom = std::sin((1.0f - f) * fAngle) / fSin;
    fTo = std::sin(f * fAngle) / fSin;
  }
  return {qFrom.x * fFrom + qTo.x * fTo, qFrom.y * fFrom + qTo.y * fTo, qFrom.z * fFrom + qTo.z * fTo,
          qFrom.w * fFrom + qTo.w * fTo};
}

BOOL IsAtOrBefore(Time tmA, Time tmB) { return tmA.value <= tmB.value; }

CString OwnerDescription(CEntity *pen) {
  if (pen == nullptr) return "<unknown>";
  return strPrintF("%1:%2", mdDescribeValue(pen->mdGetDataType(), pen), pen->en_ulEntityID);
}
}  // namespace

// The states live as long as the program, so their storage and last row changes carry over from
// one cluster to the next. The index must lie in 0 to PHY_SOLVER_STATES - 1, and two threads must
// not step clusters with the same one.
CClusterSolver &phyGetClusterSolver(INDEX iWorker) {
  static CClusterSolver acs[PHY_SOLVER_STATES];
  return acs[iWorker];
}

// Row sorting starts from the changes left by earlier solves, so dropping them makes the next
// solve independent of what ran before. It reaches into every worker's state without a lock and
// must not run while clusters are being stepped.
void phyForgetLastRowChanges(void) {
  for (INDEX i = 0; i < PHY_SOLVER_STATES; i++) phyGetClusterSolver(i).cs_vLastDelta.Clear();
}

CMutex &phyGetPlacementMutex(void) {
  static CMutex mx;
  return mx;
}

void CClusterSolver::StepCluster(CStaticStackArray<CBody *> &apboBodies, CStaticStackArray<CJoint *> &apjoJoints) {
  const INDEX ctBodies = apboBodies.Count();
  CWorld *pwo = wldGetCurrentWorld();
  cs_vGravity = pwo != nullptr ? pwo->wo_vGravity : Vector3f{0.0f, 0.0f, 0.0f};
  const FLOAT fDamping = pwo != nullptr ? pwo->wo_vDampingCoeff : 0.0f;
  const FLOAT dt = simGetTimeStep();
  // A step of no length (no running simulation) would divide by zero in
  // every row: the cluster is left as it was.
  if (!(dt > 0.0f) || !mthIsFiniteF(dt)) return;
  cs_ctSubsteps = 1;
  // A step of 0.025 with a substep size of 0.01 gives ceil(2.5) = 3 substeps of about 0.00833: the
  // size is an upper bound, and the substeps always fill the step exactly. At the cap the substeps
  // become longer than the size asked for. A lone body takes the whole step at once.
  if (ctBodies != 1 && phy_fSubstepSize > 0.0f && mthIsFiniteF(phy_fSubstepSize)) {
    // A tiny substep size would ask for more substeps than an INDEX holds,
    // or than a step can afford.
    const FLOAT fSubsteps = std::ceil(dt / phy_fSubstepSize);
    if (fSubsteps > FLOAT(PHY_MAX_SUBSTEPS)) {
      cs_ctSubsteps = PHY_MAX_SUBSTEPS;
      static std::atomic<bool> bWarned{false};
      // The exchange lets one worker through, once per run, even when several reach the cap
      // together.
      if (!bWarned.exchange(true)) {
        conWarning("phy_fSubstepSize %1 asks for more than %2 substeps per step; %2 are made.\n", phy_fSubstepSize,
                   PHY_MAX_SUBSTEPS);
      }
    } else if (fSubsteps >= 1.0f) {
      cs_ctSubsteps = INDEX(fSubsteps);
    }
  }
  // Workers of other clusters write the same copy at the same time.
  __atomic_store_n(&phy_iSolverSubsteps, cs_ctSubsteps, __ATOMIC_RELAXED);
  CJointEquations &je = cs_jeEquations;
  je.je_fStep = dt / FLOAT(cs_ctSubsteps);
  // The factor is applied once per substep, so n substeps multiply to e to the power -(dt *
  // fDamping), and the damping over a step does not depend on the substep count.
  cs_fDampingFactor = std::pow(E, -(je.je_fStep * fDamping));

  {
    CPhysicsProfileScope pps("Setup vec and mtx sizes");
    cs_ctBodyDofs = 6 * ctBodies;
    INDEX ctRows = 0;
    // Room is made for the most rows each joint may write; BuildAllEquations later lowers
    // cs_ctRows to the number really written.
    for (INDEX k = 0; k < apjoJoints.Count(); k++) ctRows += apjoJoints[k]->GetMaxEquations();
    SizeRowArrays(ctRows, apjoJoints.Count());
    cs_mInvMass.Resize(cs_ctBodyDofs, 6);
    cs_vForces.Resize(cs_ctBodyDofs);
    cs_vConstraintAcc.Resize(cs_ctBodyDofs);
    cs_vSavedForces.Resize(cs_ctBodyDofs);
    je.je_vVelocities.Resize(cs_ctBodyDofs);
    je.je_mPlacements.Resize(ctBodies, 7);
    // Torques of bodies with three DOFs and angular velocities of inactive ones are not loaded
    // below, so without these fills they would keep values from the previous cluster.
    cs_vSavedForces.FillUsed(0.0f);
    je.je_vVelocities.FillUsed(0.0f);
    je.je_mPlacements.Clear();
  }

  for (INDEX i = 0; i < ctBodies; i++) {
    CBody *pbo = apboBodies[i];
    const INDEX o = 6 * i;
    cs_vSavedForces.SetVector3(o, pbo->bo_vForce);
    if (pbo->bo_iDof == 6) cs_vSavedForces.SetVector3(o + 3, pbo->bo_vTorque);
    // The joints' rows find a body's block in the arrays through this index, so it must be set
    // before SolveCluster and match the order of apboBodies.
    pbo->bo_iClusterIndex = i;
    je.je_vVelocities.SetVector3(o, pbo->bo_vVelocity);
    pbo->bo_vVelocity = {0.0f, 0.0f, 0.0f};
    je.je_mPlacements.SetPlacement(i, pbo->as_qvAbsPlacement);
    if (pbo->HasFlags(ASF_ACTIVE) && pbo->bo_iDof == 6) {
      je.je_vVelocities.SetVector3(o + 3, pbo->bo_vAngVelocity);
      pbo->bo_vAngVelocity = {0.0f, 0.0f, 0.0f};
    }
  }

  SolveCluster(apboBodies, apjoJoints);
  UpdatePlacementsAndVelocities(apboBodies);

  if (phy_bSleeping) {
    CMutexLocker ml(&phyGetPlacementMutex(), TRUE);
    for (INDEX i = 0; i < ctBodies; i++) {
      CBody *pbo = apboBodies[i];
      if (IsAtOrBefore(pbo->bo_tmLastMove, cs_tmSleepCutoff)) pbo->Deactivate();
    }
  }
  // Forces last for one step. This also removes the gravity and gyroscopic torque that the last
  // substep added to the bodies' own fields.
  for (INDEX i = 0; i < ctBodies; i++) {
    apboBodies[i]->bo_vForce = {0.0f, 0.0f, 0.0f};
    apboBodies[i]->bo_vTorque = {0.0f, 0.0f, 0.0f};
  }
}

void CClusterSolver::BodyDynamics(CStaticStackArray<CBody *> &apboBodies) {
  CJointEquations &je = cs_jeEquations;
  for (INDEX i = 0; i < apboBodies.Count(); i++) {
    CBody *pbo = apboBodies[i];
    const INDEX o = 6 * i;
    const BOOL bKinematic = pbo->HasFlags(ASF_KINEMATIC);
    if (pbo->HasFlags(ASF_DAMPING) && !bKinematic) {
      for (INDEX c = 0; c < 6; c++) je.je_vVelocities[o + c] *= cs_fDampingFactor;
    }
    if (bKinematic) {
      pbo->bo_vForce = {0.0f, 0.0f, 0.0f};
      pbo->bo_vTorque = {0.0f, 0.0f, 0.0f};
    }
    if (pbo->HasFlags(ASF_ACTIVE) && !pbo->HasFlags(ASF_NOGRAVITY)) {
      pbo->bo_vForce = pbo->bo_vForce + cs_vGravity * pbo->bo_fMass;
    }
    // A zero inverse mass makes a kinematic body immovable to the solver: forces, gravity
    // included, and joint rows are multiplied by zero, so it follows its given velocity while
    // still pushing others through the joints.
    const FLOAT a = bKinematic ? 0.0f : phyInverseOf(pbo->bo_fMass);
    for (INDEX c = 0; c < 3; c++) cs_mInvMass.At(o + c, c) = a;
    cs_vForces.SetVector3(o, pbo->bo_vForce);
    if (!pbo->HasFlags(ASF_ACTIVE) || pbo->bo_iDof != 6) continue;
    Vector3f vI = pbo->bo_vI, vInverse = {0.0f, 0.0f, 0.0f};
    if (bKinematic) {
      vI = {0.0f, 0.0f, 0.0f};
    } else {
      vInverse = {phyInverseOf(vI.x), phyInverseOf(vI.y), phyInverseOf(vI.z)};
    }
    // The inertia is stored along the body's own axes, and the orientation changes in every
    // substep, so the world inverse is rebuilt each time from the solver's placement, not the
    // body's.
    const Matrix33f mR = mthQuatToMatrix(je.je_mPlacements.GetPlacement(i).q);
    const Matrix33f mInverseWorld = ToWorld(mR, Diagonal(vInverse));
    if (phy_bTransferAngularMomentum) {
      const Vector3f w = je.je_vVelocities.GetVector3(o + 3);
      pbo->bo_vTorque = pbo->bo_vTorque - mthCross(w, ToWorld(mR, Diagonal(vI)) * w);
    }
    cs_mInvMass.SetBlock33(o + 3, 3, mInverseWorld.m);
    cs_vForces.SetVector3(o + 3, pbo->bo_vTorque);
  }
}

void CClusterSolver::Integrate(CStaticStackArray<CBody *> &apboBodies) {
  CPhysicsProfileScope pps("Integrator");
  CJointEquations &je = cs_jeEquations;
  const FLOAT h = je.je_fStep;
  for (INDEX i = 0; i < apboBodies.Count(); i++) {
    CBody *pbo = apboBodies[i];
    const INDEX o = 6 * i;
    const FLOAT a = cs_mInvMass.At(o, 0);
    // Constraint results are accelerations and need only h, while forces also need the inverse
    // mass. With mass 2, gravity -10 and h = 0.01, the force -20 times 0.01 * 0.5 changes the
    // velocity by -0.1; the new velocity then moves the body from rest by -0.001.
    Vector3f v = je.je_vVelocities.GetVector3(o) + cs_vConstraintAcc.GetVector3(o) * h;
    v = v + cs_vForces.GetVector3(o) * (h * a);
    Vector3f w = {0.0f, 0.0f, 0.0f};
    if (pbo->bo_iDof == 6) {
      w = je.je_vVelocities.GetVector3(o + 3) + cs_vConstraintAcc.GetVector3(o + 3) * h;
      w = w + (cs_mInvMass.GetBlock33(o + 3, 3) * cs_vForces.GetVector3(o + 3)) * h;
    }
    je.je_vVelocities.SetVector3(o, v);
    je.je_vVelocities.SetVector3(o + 3, w);

    QuatVect qv = je.je_mPlacements.GetPlacement(i);
    qv.v = qv.v + v * h;
    if (pbo->bo_iDof != 3) {
      // The angular velocity is in world axes, hence on the left of the product. Turning at 2
      // about z from the identity with h = 0.01 adds 2 * 0.005 = 0.01 to z, a turn of about 0.02
      // radians. This first-order step lengthens the quaternion, so it is normalised every time.
      const Quaternion4f dq = Quaternion4f{w.x, w.y, w.z, 0.0f} * qv.q;
      const FLOAT f = h * 0.5f;
      qv.q = Normalised({qv.q.x + dq.x * f, qv.q.y + dq.y * f, qv.q.z + dq.z * f, qv.q.w + dq.w * f});
    }
    je.je_mPlacements.SetPlacement(i, qv);

    const BOOL bQuick = pbo->HasFlags(ASF_QUICKSLEEP);
    const FLOAT fLinear = bQuick ? phy_fQuickSleepLinearVelocityThreshold : phy_fLinearVelocityThreshold;
    const FLOAT fAngular = bQuick ? phy_fQuickSleepAngularVelocityThreshold : phy_fAngularVelocityThreshold;
    // Either kind of motion is enough to keep the body awake.
    if (mthLengthSq(v) >= fLinear * fLinear || mthLengthSq(w) >= fAngular * fAngular) pbo->bo_tmLastMove = cs_tmNow;
    if (phy_bSleeping && IsAtOrBefore(pbo->bo_tmLastMove, cs_tmSleepCutoff)) {
      // A body due to sleep starts the next substep from rest, and the write-back then gives it
      // zero velocity.
      for (INDEX c = 0; c < 6; c++) je.je_vVelocities[o + c] = 0.0f;
    }
  }
}

void CClusterSolver::SolveCluster(CStaticStackArray<CBody *> &apboBodies, CStaticStackArray<CJoint *> &apjoJoints) {
  CPhysicsProfileScope pps("SolveCluster:substeps");
  CJointEquations &je = cs_jeEquations;
  const INDEX ctBodies = apboBodies.Count();
  const INDEX n = cs_ctSubsteps;
  const FLOAT h = je.je_fStep;
  // The time is read once, so all substeps stamp movement with the same moment. The cutoff left by
  // the last substep is the one StepCluster uses for its sleep pass.
  cs_tmNow = simGetCurrentTime();
  cs_tmSleepCutoff = timSubTime(cs_tmNow, Time::FromSeconds(phy_fSleepDelta));
  for (INDEX s = 0; s < n; s++) {
    cs_tmSleepCutoff = timAddTime(cs_tmSleepCutoff, Time::FromSeconds(FLOAT(s - n + 1) * h));
    for (INDEX i = 0; i < ctBodies; i++) {
      CBody *pbo = apboBodies[i];
      // BodyDynamics adds gravity and gyroscopic torque to these fields, so each substep starts
      // again from the saved values; otherwise three substeps would apply gravity once, twice and
      // then three times.
      pbo->bo_vForce = cs_vSavedForces.GetVector3(6 * i);
      if (pbo->bo_iDof == 6) pbo->bo_vTorque = cs_vSavedForces.GetVector3(6 * i + 3);
    }
    cs_vLambda.FillUsed(0.0f);
    cs_vRhs.FillUsed(0.0f);
    cs_vAd.FillUsed(0.0f);
    cs_vForces.FillUsed(0.0f);
    // Warm starting and relaxation both add to these accelerations, and with no joints Integrate
    // reads them as they are, so they must start at zero.
    cs_vConstraintAcc.FillUsed(0.0f);
    cs_mInvMass.Clear();
    cs_mIMJ1.Clear();
    cs_mIMJ2.Clear();
    ResetEquations();
    BodyDynamics(apboBodies);
    if (apjoJoints.Count() > 0) {
      // The order matters: preparing scales the rows just built and computes the products through
      // which the warm start reaches the bodies, and the iterations continue from there. The break
      // check needs this substep's accelerations, before the next substep clears them.
      BuildAllEquations(apjoJoints);
      PrepareEquations();
      if (phy_bWarmStarting) LoadWarmStart(apjoJoints);
      IterateEquations();
      if (phy_bWarmStarting) StoreWarmStart(apjoJoints);
      CheckBreakForces(apjoJoints);
    }
    Integrate(apboBodies);
  }
  if (phyIsProfiling()) {
    prfAddSample(FLOAT(cs_ctBodyDofs), "bodies:DOFs", ctBodies);
    prfAddSample(FLOAT(cs_ctRows), "joints:DOFs", apjoJoints.Count());
  }
}

void CClusterSolver::UpdatePlacementsAndVelocities(CStaticStackArray<CBody *> &apboBodies) {
  CPhysicsProfileScope pps("UpdatePlacementsAndVelocities");
  CMutexLocker ml(&phyGetPlacementMutex(), TRUE);
  CJointEquations &je = cs_jeEquations;
  for (INDEX i = 0; i < apboBodies.Count(); i++) {
    CBody *pbo = apboBodies[i];
    const QuatVect qvNew = je.je_mPlacements.GetPlacement(i);
    const QuatVect qvOld = pbo->as_qvRelPlacement;
    QuatVect qvTarget = qvNew;
    if (phy_bTunnelingProtection && !pbo->HasFlags(ASF_KINEMATIC)) {
      // The body's hulls cut the move short where they would pass through
      // something; each cut retries the shorter move.
      qvTarget = qvOld;
      FLOAT f = 1.0f;
      CObject *pobjHit = nullptr;
      for (INDEX ctTries = 0; f > 0.01f && ctTries < SWEEP_TRIES;) {
        const QuatVect qvCandidate = {Interpolated(qvOld.q, qvNew.q, f), qvOld.v + (qvNew.v - qvOld.v) * f};
        FLOAT fReached = 1.0f;
        CObject *pobjFound = nullptr;
        pbo->PropagatePlacementLerp(qvOld, qvCandidate, &fReached, &pobjFound);
        if (fReached >= 1.0f) {
          qvTarget = qvCandidate;
          break;
        }
        pobjHit = pobjFound;
        // The fractions multiply because each sweep starts again from the old placement: reaching
        // 0.5 and then 0.8 of the shortened move leaves 0.4 of the full one. The loop gives up at
        // 0.01 or after SWEEP_TRIES cuts.
        f *= fReached;
        ctTries++;
      }
      if (f < 1.0f && pbo->as_penOwner != nullptr) {
        // Called with the placement mutex held and before this body gets its new placement and
        // velocity, so the handler still finds the old placement. The object passed is the one hit
        // by the last cut.
        pbo->as_penOwner->OnBodyBlocked(hdlPointerToHandle(pbo), hdlPointerToHandle(pobjHit));
      }
    }
    qvTarget.q = Normalised(qvTarget.q);
    if (!mthIsValidQuatVect(qvTarget)) {
      qvTarget = qvOld;
      conError("Entity %1 was frozen at coordinates %2,%3,%4 to prevent it from going into infinity.\n",
               OwnerDescription(pbo->as_penOwner), DOUBLE(qvOld.v.x), DOUBLE(qvOld.v.y), DOUBLE(qvOld.v.z));
    }
    // The solved velocity is written back even if the move was cut short.
    pbo->bo_vVelocity = je.je_vVelocities.GetVector3(6 * i);
    // The same condition as in StepCluster: other bodies never handed over their angular velocity
    // and keep their own.
    if (pbo->HasFlags(ASF_ACTIVE) && pbo->bo_iDof == 6) pbo->bo_vAngVelocity = je.je_vVelocities.GetVector3(6 * i + 3);
    pbo->SetRelPlacement(qvTarget);
  }
}

// The solver reads these globals directly as it runs, so a changed value takes effect by the next
// step.
MD_DECLARATIONS(Engine) {
  MD_VARIABLE(FLOAT, phy_fSubstepSize, MGF_COMPLETION)
  MD_VARIABLE(INDEX, phy_iSolverSubsteps, MGF_COMPLETION)
  MD_VARIABLE(BOOL, phy_bSleeping, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, phy_fLinearVelocityThreshold, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, phy_fAngularVelocityThreshold, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, phy_fQuickSleepLinearVelocityThreshold, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, phy_fQuickSleepAngularVelocityThreshold, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, phy_fSleepDelta, MGF_COMPLETION)
  MD_VARIABLE(BOOL, phy_bTunnelingProtection, MGF_COMPLETION)
  MD_VARIABLE(BOOL, phy_bTransferAngularMomentum, MGF_COMPLETION)
  MD_VARIABLE(BOOL, phy_bContactReduction, MGF_COMPLETION)
  MD_VARIABLE(INDEX, phy_iContactClusters, MGF_COMPLETION)
}
