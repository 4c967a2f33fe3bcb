// The constraint rows of a substep: reset, built by the joints, prepared,
// warm-started, relaxed by projected Gauss-Seidel with over-relaxation, kept
// by the joints and checked against the joints' break forces.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "core/meta/types/declare.h"
#include "core/modules/random.h"
#include "engine/physics/body.h"
#include "engine/physics/cluster_solver.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_domain.h"
#include "engine/physics/physics_profile.h"

INDEX phy_iAccIterations = 10;
BOOL phy_bAdaptiveIterations = TRUE;
FLOAT phy_fSolutionThreshold = 0.1f;
INDEX phy_iEquationOrder = 2;
FLOAT phy_fSORFactor = 1.0f;
BOOL phy_bWarmStarting = TRUE;
FLOAT phy_fWarmStartFactor = 0.9f;
FLOAT phy_fGlobalCsp = 0.0f;

namespace {
constexpr FLOAT AD_LIMIT = 1e16f;

void ResizeIndices(CStaticStackArray<INDEX> &ai, INDEX ct) {
  ai.Reserve(ct);
  ai.ssa_ctUsed = ct;
}

void FillIndices(CStaticStackArray<INDEX> &ai, INDEX iValue) {
  for (INDEX i = 0; i < ai.Count(); i++) ai[i] = iValue;
}

void FillMatrix(CFloatMatrix &m, FLOAT f) {
  for (INDEX i = 0; i < m.fm_ctAllocated; i++) m.fm_pfData[i] = f;
}

FLOAT Dot(const FLOAT *pfA, const FLOAT *pfB, INDEX ct) {
  FLOAT f = 0.0f;
  for (INDEX i = 0; i < ct; i++) f += pfA[i] * pfB[i];
  return f;
}
}  // namespace

void CClusterSolver::SizeRowArrays(INDEX ctRows, INDEX ctJoints) {
  CJointEquations &je = cs_jeEquations;
  ResizeIndices(cs_aiJointRows, ctJoints);
  je.je_mJ1.Resize(ctRows, 6);
  je.je_mJ2.Resize(ctRows, 6);
  cs_mIMJ1.Resize(ctRows, 6);
  cs_mIMJ2.Resize(ctRows, 6);
  je.je_vC.Resize(ctRows);
  je.je_vLo.Resize(ctRows);
  je.je_vHi.Resize(ctRows);
  je.je_vCfmRelative.Resize(ctRows);
  je.je_vCfmAbsolute.Resize(ctRows);
  ResizeIndices(je.je_aiFrictionIndex, ctRows);
  ResizeIndices(je.je_aiAux1, ctRows);
  ResizeIndices(je.je_aiAux2, ctRows);
  cs_vAd.Resize(ctRows);
  cs_vLambda.Resize(ctRows);
  cs_vLastDelta.Resize(ctRows);
  cs_vRhs.Resize(ctRows);
  ResizeIndices(cs_aiOrder, ctRows);
  ResizeIndices(cs_aiBody1Offset, ctRows);
  ResizeIndices(cs_aiBody2Offset, ctRows);
  ResizeIndices(cs_aiBody1Dof, ctRows);
  ResizeIndices(cs_aiBody2Dof, ctRows);
  cs_ctRows = ctRows;
}

void CClusterSolver::ResetEquations(void) {
  CJointEquations &je = cs_jeEquations;
  FillMatrix(je.je_mJ1, 0.0f);
  FillMatrix(je.je_mJ2, 0.0f);
  je.je_vC.Fill(0.0f);
  je.je_vLo.Fill(PHY_MINUS_INFINITY);
  je.je_vHi.Fill(PHY_PLUS_INFINITY);
  je.je_vCfmRelative.Fill(phy_fGlobalCsp);
  je.je_vCfmAbsolute.Fill(phy_fGlobalCsp);
  FillIndices(je.je_aiFrictionIndex, -1);
  FillIndices(je.je_aiAux1, 0);
  FillIndices(je.je_aiAux2, 0);
}

void CClusterSolver::BuildAllEquations(CStaticStackArray<CJoint *> &apjoJoints) {
  CJointEquations &je = cs_jeEquations;
  je.je_iFirstRow = 0;
  for (INDEX k = 0; k < apjoJoints.Count(); k++) {
    CJoint *pjo = apjoJoints[k];
    const INDEX ctWritten = pjo->BuildEquations(je);
    const CBody *pboSrc = pjo->jo_pboSrc, *pboDst = pjo->jo_pboDst;
    for (INDEX r = je.je_iFirstRow; r < je.je_iFirstRow + ctWritten; r++) {
      cs_aiBody1Offset[r] = pboSrc != nullptr ? 6 * pboSrc->bo_iClusterIndex : -1;
      cs_aiBody1Dof[r] = pboSrc != nullptr ? pboSrc->bo_iDof : -1;
      cs_aiBody2Offset[r] = pboDst != nullptr ? 6 * pboDst->bo_iClusterIndex : -1;
      cs_aiBody2Dof[r] = pboDst != nullptr ? pboDst->bo_iDof : -1;
    }
    cs_aiJointRows[k] = ctWritten;
    je.je_iFirstRow += ctWritten;
  }
  cs_ctRows = je.je_iFirstRow;
}

void CClusterSolver::PrepareEquations(void) {
  CJointEquations &je = cs_jeEquations;
  const FLOAT h = je.je_fStep;
  // The inverse mass (and, with six DOFs, the world inverse inertia) times
  // each body's part of the row.
  for (INDEX i = 0; i < cs_ctRows; i++) {
    for (INDEX iSide = 0; iSide < 2; iSide++) {
      const INDEX o = iSide == 0 ? cs_aiBody1Offset[i] : cs_aiBody2Offset[i];
      if (o < 0) continue;
      const INDEX ctDof = iSide == 0 ? cs_aiBody1Dof[i] : cs_aiBody2Dof[i];
      const FLOAT *pfJ = (iSide == 0 ? je.je_mJ1 : je.je_mJ2).Row(i);
      FLOAT *pfIMJ = (iSide == 0 ? cs_mIMJ1 : cs_mIMJ2).Row(i);
      const FLOAT a = cs_mInvMass.At(o, 0);
      for (INDEX c = 0; c < 3; c++) pfIMJ[c] = a * pfJ[c];
      if (ctDof == 6) {
        const Vector3f v = cs_mInvMass.GetBlock33(o + 3, 3) * Vector3f{pfJ[3], pfJ[4], pfJ[5]};
        pfIMJ[3] = v.x;
        pfIMJ[4] = v.y;
        pfIMJ[5] = v.z;
      }
    }
  }
  for (INDEX i = 0; i < cs_ctRows; i++) {
    FLOAT s = 0.0f, q = 0.0f;
    for (INDEX iSide = 0; iSide < 2; iSide++) {
      const INDEX o = iSide == 0 ? cs_aiBody1Offset[i] : cs_aiBody2Offset[i];
      if (o < 0) continue;
      const INDEX ctDof = iSide == 0 ? cs_aiBody1Dof[i] : cs_aiBody2Dof[i];
      const FLOAT *pfJ = (iSide == 0 ? je.je_mJ1 : je.je_mJ2).Row(i);
      const FLOAT *pfIMJ = (iSide == 0 ? cs_mIMJ1 : cs_mIMJ2).Row(i);
      const INDEX ct = ctDof == 6 ? 6 : 3;
      s += Dot(pfJ, pfIMJ, ct);
      // The velocity the body would have after an unconstrained substep, over h.
      const FLOAT a = cs_mInvMass.At(o, 0);
      FLOAT afFree[6];
      for (INDEX c = 0; c < 3; c++) afFree[c] = je.je_vVelocities[o + c] / h + a * cs_vForces[o + c];
      if (ctDof == 6) {
        const Vector3f vT = cs_mInvMass.GetBlock33(o + 3, 3) * cs_vForces.GetVector3(o + 3);
        afFree[3] = je.je_vVelocities[o + 3] / h + vT.x;
        afFree[4] = je.je_vVelocities[o + 4] / h + vT.y;
        afFree[5] = je.je_vVelocities[o + 5] / h + vT.z;
      }
      q += Dot(pfJ, afFree, ct);
    }
    const FLOAT fCfmRel = je.je_vCfmRelative[i], fCfmAbs = je.je_vCfmAbsolute[i];
    FLOAT fAd = phy_fSORFactor / ((1.0f + fCfmRel / h) * s + fCfmAbs / h);
    if (!(fAd <= AD_LIMIT)) fAd = AD_LIMIT;
    cs_vRhs[i] = (je.je_vC[i] / h - q) * fAd;
    FLOAT *pfJ1 = je.je_mJ1.Row(i), *pfJ2 = je.je_mJ2.Row(i);
    for (INDEX c = 0; c < 6; c++) {
      pfJ1[c] *= fAd;
      pfJ2[c] *= fAd;
    }
    cs_vAd[i] = (s * fCfmRel + fCfmAbs) * fAd / h;
  }
}

FLOAT CClusterSolver::DotBodies(INDEX iRow, const CFloatVector &v) const {
  FLOAT f = 0.0f;
  const INDEX o1 = cs_aiBody1Offset[iRow], o2 = cs_aiBody2Offset[iRow];
  if (o1 >= 0) f += Dot(cs_jeEquations.je_mJ1.Row(iRow), v.fv_pfData + o1, 6);
  if (o2 >= 0) f += Dot(cs_jeEquations.je_mJ2.Row(iRow), v.fv_pfData + o2, 6);
  return f;
}

void CClusterSolver::AddToBodies(INDEX iRow, FLOAT f, CFloatVector &v) const {
  const INDEX o1 = cs_aiBody1Offset[iRow], o2 = cs_aiBody2Offset[iRow];
  if (o1 >= 0) {
    const FLOAT *pf = cs_mIMJ1.Row(iRow);
    for (INDEX c = 0; c < 6; c++) v[o1 + c] += f * pf[c];
  }
  if (o2 >= 0) {
    const FLOAT *pf = cs_mIMJ2.Row(iRow);
    for (INDEX c = 0; c < 6; c++) v[o2 + c] += f * pf[c];
  }
}

void CClusterSolver::LoadWarmStart(CStaticStackArray<CJoint *> &apjoJoints) {
  INDEX iFirst = 0;
  for (INDEX k = 0; k < apjoJoints.Count(); k++) {
    apjoJoints[k]->LoadSolution(cs_vLambda, iFirst);
    iFirst += cs_aiJointRows[k];
  }
  for (INDEX i = 0; i < cs_ctRows; i++) {
    cs_vLambda[i] *= phy_fWarmStartFactor;
    // Bodies of three DOFs have zero angular entries in their products.
    AddToBodies(i, cs_vLambda[i], cs_vConstraintAcc);
  }
}

void CClusterSolver::StoreWarmStart(CStaticStackArray<CJoint *> &apjoJoints) {
  INDEX iFirst = 0;
  for (INDEX k = 0; k < apjoJoints.Count(); k++) {
    apjoJoints[k]->StoreSolution(cs_vLambda, iFirst);
    iFirst += cs_aiJointRows[k];
  }
}

// Sorts the natural order by the rows' last changes. Equal changes (all of
// them on fresh storage) keep the natural order; a change that is not a
// number sorts as the largest. The rows are sorted every iteration, so the
// sort takes linear time: each change's bits are made to order as unsigned
// integers (both zeros alike, all flipped for the descending order) and the
// rows, taken in their natural order, are sorted by them a byte at a time,
// each pass keeping the order of equal bytes, so that equal changes keep
// the natural order in both directions.
void CClusterSolver::SortOrder(BOOL bDescending) {
  const INDEX ctRows = cs_ctRows;
  if (ctRows < 2) return;
  const FLOAT *pfDelta = cs_vLastDelta.fv_pfData;
  // Two halves: the rows with their keys, and room for the next pass.
  CStaticStackArray<UQUAD> &auq = cs_auqSortKeys;
  auq.Reserve(2 * ctRows);
  auq.ssa_ctUsed = 2 * ctRows;
  UQUAD *puqFrom = &auq[0], *puqTo = &auq[ctRows];
  INDEX actBytes[4][256] = {};
  for (INDEX i = 0; i < ctRows; i++) {
    FLOAT f = pfDelta[i];
    if (f != f) f = std::numeric_limits<FLOAT>::infinity();
    if (f == 0.0f) f = 0.0f;
    ULONG ul;
    std::memcpy(&ul, &f, sizeof(ul));
    ul = (ul & 0x80000000u) != 0 ? ~ul : ul | 0x80000000u;
    if (bDescending) ul = ~ul;
    puqFrom[i] = (UQUAD(ul) << 32) | UQUAD(ULONG(i));
    for (INDEX b = 0; b < 4; b++) actBytes[b][(ul >> (8 * b)) & 0xFF]++;
  }
  for (INDEX b = 0; b < 4; b++) {
    INDEX *pct = actBytes[b];
    // A byte that every key shares moves nothing.
    if (pct[(puqFrom[0] >> (32 + 8 * b)) & 0xFF] == ctRows) continue;
    INDEX iStart = 0;
    for (INDEX v = 0; v < 256; v++) {
      const INDEX ct = pct[v];
      pct[v] = iStart;
      iStart += ct;
    }
    for (INDEX i = 0; i < ctRows; i++) puqTo[pct[(puqFrom[i] >> (32 + 8 * b)) & 0xFF]++] = puqFrom[i];
    std::swap(puqFrom, puqTo);
  }
  for (INDEX i = 0; i < ctRows; i++) cs_aiOrder[i] = INDEX(ULONG(puqFrom[i]));
}

void CClusterSolver::ReorderEquations(void) {
  CPhysicsProfileScope pps("ReorderEquations");
  const INDEX ctRows = cs_ctRows;
  for (INDEX i = 0; i < ctRows; i++) cs_aiOrder[i] = i;
  switch (phy_iEquationOrder) {
    case 1:
      for (INDEX i = 0; i < ctRows; i++) {
        const FLOAT r = rndGetRandomFloat();
        INDEX k = INDEX(FLOAT(i + 1) + r * FLOAT(ctRows - i - 2));
        if (k > ctRows - 1) k = ctRows - 1;
        std::swap(cs_aiOrder[i], cs_aiOrder[k]);
      }
      return;
    case 2: SortOrder(FALSE); return;
    case 3: SortOrder(TRUE); return;
    default: return;
  }
}

void CClusterSolver::IterateEquations(void) {
  CPhysicsProfileScope pps("Iteration loop");
  CJointEquations &je = cs_jeEquations;
  for (INDEX t = 0; t < phy_iAccIterations; t++) {
    ReorderEquations();
    BOOL bUnsettled = FALSE;
    for (INDEX n = 0; n < cs_ctRows; n++) {
      const INDEX i = cs_aiOrder[n];
      FLOAT fLo = je.je_vLo[i], fHi = je.je_vHi[i];
      const INDEX j = je.je_aiFrictionIndex[i];
      if (j >= 0) {
        fHi = std::fabs(cs_vLambda[j] * je.je_vHi[i]);
        fLo = -fHi;
      }
      const FLOAT fOld = cs_vLambda[i];
      const FLOAT d = cs_vRhs[i] - fOld * cs_vAd[i] - DotBodies(i, cs_vConstraintAcc);
      FLOAT fNew = fOld + d;
      if (fNew < fLo) fNew = fLo;
      if (fNew > fHi) fNew = fHi;
      const FLOAT fDelta = fNew - fOld;
      AddToBodies(i, fDelta, cs_vConstraintAcc);
      cs_vLastDelta[i] = std::fabs(fDelta);
      cs_vLambda[i] = fNew;
      if (std::fabs(fDelta) > std::fabs(fNew * phy_fSolutionThreshold)) bUnsettled = TRUE;
    }
    if (phy_bAdaptiveIterations && !bUnsettled) break;
  }
  if (phyIsProfiling()) prfAddSample(FLOAT(phy_iAccIterations * cs_ctRows), nullptr, 0);
}

void CClusterSolver::CheckBreakForces(CStaticStackArray<CJoint *> &apjoJoints) {
  for (INDEX k = 0; k < apjoJoints.Count(); k++) {
    CJoint *pjo = apjoJoints[k];
    if (!(pjo->jo_fBreakForce > 0.0f) || cs_aiJointRows[k] < 3) continue;
    FLOAT fForce = 0.0f;
    for (CBody *pbo : {pjo->jo_pboSrc, pjo->jo_pboDst}) {
      if (pbo == nullptr) continue;
      const FLOAT f = mthLength(cs_vConstraintAcc.GetVector3(6 * pbo->bo_iClusterIndex) * pbo->bo_fMass);
      if (f > fForce) fForce = f;
    }
    if (fForce > pjo->jo_fBreakForce) {
      pjo->jo_fBreakingForce = fForce;
      if (CPhysicsDomain *ppd = phyGetCurrentDomain()) ppd->AddBrokenJoint(pjo);
    }
  }
}

MD_DECLARATIONS(Engine) {
  MD_VARIABLE(INDEX, phy_iAccIterations, MGF_COMPLETION)
  MD_VARIABLE(BOOL, phy_bAdaptiveIterations, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, phy_fSolutionThreshold, MGF_COMPLETION)
  MD_VARIABLE(INDEX, phy_iEquationOrder, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, phy_fSORFactor, MGF_COMPLETION)
  MD_VARIABLE(BOOL, phy_bWarmStarting, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, phy_fWarmStartFactor, MGF_COMPLETION)
  MD_VARIABLE(FLOAT, phy_fGlobalCsp, MGF_COMPLETION)
}
