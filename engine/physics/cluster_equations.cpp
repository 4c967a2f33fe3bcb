// The constraint rows of a substep: reset, built by the joints, prepared,
// warm-started, relaxed by projected Gauss-Seidel with over-relaxation, kept
// by the joints and checked against the joints' break forces.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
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

// The rows in use, padding included.
void FillMatrix(CFloatMatrix &m, FLOAT f) {
  for (INDEX i = 0; i < m.fm_ctRows * m.fm_ctStride; i++) m.fm_pfData[i] = f;
}

template <INDEX CT> FLOAT Dot(const FLOAT *pfA, const FLOAT *pfB) {
  FLOAT f = 0.0f;
  for (INDEX i = 0; i < CT; i++) f += pfA[i] * pfB[i];
  return f;
}

// The world inverse inertia of the body whose block starts at a row.
inline Matrix33f InverseInertia(const CFloatMatrix &mInvMass, INDEX o) {
  const FLOAT *pf0 = mInvMass.Row(o + 3) + 3, *pf1 = mInvMass.Row(o + 4) + 3, *pf2 = mInvMass.Row(o + 5) + 3;
  return {{pf0[0], pf0[1], pf0[2], pf1[0], pf1[1], pf1[2], pf2[0], pf2[1], pf2[2]}};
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
  je.je_vC.FillUsed(0.0f);
  je.je_vLo.FillUsed(PHY_MINUS_INFINITY);
  je.je_vHi.FillUsed(PHY_PLUS_INFINITY);
  je.je_vCfmRelative.FillUsed(phy_fGlobalCsp);
  je.je_vCfmAbsolute.FillUsed(phy_fGlobalCsp);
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
  // Each body's velocity after an unconstrained substep, over h, is the same
  // for all of its rows: worked out once per body.
  INDEX ctBodies = je.je_vVelocities.fv_ctCount;
  if (cs_vForces.fv_ctCount < ctBodies) ctBodies = cs_vForces.fv_ctCount;
  if (cs_mInvMass.fm_ctRows < ctBodies) ctBodies = cs_mInvMass.fm_ctRows;
  ctBodies /= 6;
  cs_vFreeAcc.Resize(6 * ctBodies);
  for (INDEX b = 0; b < ctBodies; b++) {
    const INDEX o = 6 * b;
    const FLOAT a = cs_mInvMass.At(o, 0);
    FLOAT *pfFree = cs_vFreeAcc.fv_pfData + o;
    for (INDEX c = 0; c < 3; c++) pfFree[c] = je.je_vVelocities[o + c] / h + a * cs_vForces[o + c];
    const Vector3f vT = InverseInertia(cs_mInvMass, o) * cs_vForces.GetVector3(o + 3);
    pfFree[3] = je.je_vVelocities[o + 3] / h + vT.x;
    pfFree[4] = je.je_vVelocities[o + 4] / h + vT.y;
    pfFree[5] = je.je_vVelocities[o + 5] / h + vT.z;
  }
  for (INDEX i = 0; i < cs_ctRows; i++) {
    FLOAT s = 0.0f, q = 0.0f;
    for (INDEX iSide = 0; iSide < 2; iSide++) {
      const INDEX o = iSide == 0 ? cs_aiBody1Offset[i] : cs_aiBody2Offset[i];
      if (o < 0) continue;
      const INDEX ctDof = iSide == 0 ? cs_aiBody1Dof[i] : cs_aiBody2Dof[i];
      const FLOAT *pfJ = (iSide == 0 ? je.je_mJ1 : je.je_mJ2).Row(i);
      // The inverse mass (and, with six DOFs, the world inverse inertia)
      // times the body's part of the row.
      FLOAT *pfIMJ = (iSide == 0 ? cs_mIMJ1 : cs_mIMJ2).Row(i);
      const FLOAT a = cs_mInvMass.At(o, 0);
      for (INDEX c = 0; c < 3; c++) pfIMJ[c] = a * pfJ[c];
      if (ctDof == 6) {
        const Vector3f v = InverseInertia(cs_mInvMass, o) * Vector3f{pfJ[3], pfJ[4], pfJ[5]};
        pfIMJ[3] = v.x;
        pfIMJ[4] = v.y;
        pfIMJ[5] = v.z;
      }
      if (ctDof == 6) {
        s += Dot<6>(pfJ, pfIMJ);
        q += Dot<6>(pfJ, cs_vFreeAcc.fv_pfData + o);
      } else {
        s += Dot<3>(pfJ, pfIMJ);
        q += Dot<3>(pfJ, cs_vFreeAcc.fv_pfData + o);
      }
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

namespace {
inline void AddScaled6(FLOAT *__restrict pfTo, FLOAT f, const FLOAT *__restrict pf) {
  for (INDEX c = 0; c < 6; c++) pfTo[c] += f * pf[c];
}
}  // namespace

void CClusterSolver::AddToBodies(INDEX iRow, FLOAT f, CFloatVector &v) const {
  const INDEX o1 = cs_aiBody1Offset[iRow], o2 = cs_aiBody2Offset[iRow];
  if (o1 >= 0) AddScaled6(v.fv_pfData + o1, f, cs_mIMJ1.Row(iRow));
  if (o2 >= 0) AddScaled6(v.fv_pfData + o2, f, cs_mIMJ2.Row(iRow));
}

void CClusterSolver::LoadWarmStart(CStaticStackArray<CJoint *> &apjoJoints) {
  INDEX iFirst = 0;
  for (INDEX k = 0; k < apjoJoints.Count(); k++) {
    apjoJoints[k]->LoadSolution(cs_vLambda, iFirst);
    iFirst += cs_aiJointRows[k];
  }
  const FLOAT fFactor = phy_fWarmStartFactor;
  for (INDEX i = 0; i < cs_ctRows; i++) {
    cs_vLambda[i] *= fFactor;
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
  // Per byte value the counts of the four bytes side by side, so that the
  // four bucket starts are summed together in one vector.
  INDEX actBytes[256][4] = {};
  const ULONG ulDirection = bDescending ? 0xFFFFFFFFu : 0u;
  for (INDEX i = 0; i < ctRows; i++) {
    ULONG ul;
    std::memcpy(&ul, pfDelta + i, sizeof(ul));
    const ULONG ulMagnitude = ul & 0x7FFFFFFFu;
    if (ulMagnitude > 0x7F800000u) ul = 0x7F800000u;  // not a number: infinity
    if (ulMagnitude == 0) ul = 0;                      // both zeros alike
    ul ^= ULONG(SLONG(ul) >> 31) | 0x80000000u;
    ul ^= ulDirection;
    puqFrom[i] = (UQUAD(ul) << 32) | UQUAD(ULONG(i));
    actBytes[ul & 0xFF][0]++;
    actBytes[(ul >> 8) & 0xFF][1]++;
    actBytes[(ul >> 16) & 0xFF][2]++;
    actBytes[ul >> 24][3]++;
  }
  // A byte that every key shares moves nothing; the last pass that moves
  // something writes the order itself.
  BOOL abPass[4];
  INDEX iLastPass = -1;
  for (INDEX b = 0; b < 4; b++) {
    abPass[b] = actBytes[(puqFrom[0] >> (32 + 8 * b)) & 0xFF][b] != ctRows;
    if (abPass[b]) iLastPass = b;
  }
  INDEX *piOrder = &cs_aiOrder[0];
  if (iLastPass < 0) {
    for (INDEX i = 0; i < ctRows; i++) piOrder[i] = i;
    return;
  }
  __m128i viStart = _mm_setzero_si128();
  for (INDEX v = 0; v < 256; v++) {
    __m128i *pvi = reinterpret_cast<__m128i *>(actBytes[v]);
    const __m128i viCount = _mm_loadu_si128(pvi);
    _mm_storeu_si128(pvi, viStart);
    viStart = _mm_add_epi32(viStart, viCount);
  }
  for (INDEX b = 0; b <= iLastPass; b++) {
    if (!abPass[b]) continue;
    const INDEX iShift = 32 + 8 * b;
    if (b == iLastPass) {
      for (INDEX i = 0; i < ctRows; i++) {
        const UQUAD uq = puqFrom[i];
        piOrder[actBytes[(uq >> iShift) & 0xFF][b]++] = INDEX(ULONG(uq));
      }
      return;
    }
    for (INDEX i = 0; i < ctRows; i++) {
      const UQUAD uq = puqFrom[i];
      puqTo[actBytes[(uq >> iShift) & 0xFF][b]++] = uq;
    }
    std::swap(puqFrom, puqTo);
  }
}

void CClusterSolver::ReorderEquations(void) {
  CPhysicsProfileScope pps("ReorderEquations");
  const INDEX ctRows = cs_ctRows;
  // A sort of two rows or more writes every entry itself.
  const BOOL bSorted = (phy_iEquationOrder == 2 || phy_iEquationOrder == 3) && ctRows >= 2;
  if (!bSorted) {
    for (INDEX i = 0; i < ctRows; i++) cs_aiOrder[i] = i;
  }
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

namespace {
// Six entries and two zeros.
inline void CopySide(FLOAT *__restrict pfTo, const FLOAT *__restrict pfFrom) {
  _mm_storeu_ps(pfTo, _mm_loadu_ps(pfFrom));
  _mm_storeu_ps(pfTo + 4, _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(pfFrom + 4))));
}
}  // namespace

void CClusterSolver::GatherRelaxation(void) {
  const CJointEquations &je = cs_jeEquations;
  const INDEX ctRows = cs_ctRows;
  cs_arrRelaxRows.Reserve(ctRows);
  cs_arrRelaxRows.ssa_ctUsed = ctRows;
  CRelaxationRow *prr = &cs_arrRelaxRows[0];
  for (INDEX i = 0; i < ctRows; i++) {
    CRelaxationRow &rr = prr[i];
    CopySide(rr.rr_afJ1, je.je_mJ1.Row(i));
    CopySide(rr.rr_afJ2, je.je_mJ2.Row(i));
    CopySide(rr.rr_afIMJ1, cs_mIMJ1.Row(i));
    CopySide(rr.rr_afIMJ2, cs_mIMJ2.Row(i));
    rr.rr_fRhs = cs_vRhs[i];
    rr.rr_fAd = cs_vAd[i];
    rr.rr_fLo = je.je_vLo[i];
    rr.rr_fHi = je.je_vHi[i];
    rr.rr_iFriction = je.je_aiFrictionIndex[i];
    const INDEX o1 = cs_aiBody1Offset[i], o2 = cs_aiBody2Offset[i];
    rr.rr_iBody1 = o1 < 0 ? -1 : o1 / 6 * 8;
    rr.rr_iBody2 = o2 < 0 ? -1 : o2 / 6 * 8;
    rr.rr_iUnused = 0;
  }
  const INDEX ctBodies = cs_vConstraintAcc.fv_ctCount / 6;
  cs_vRelaxAcc.Resize(8 * ctBodies);
  for (INDEX b = 0; b < ctBodies; b++) {
    FLOAT *pf = cs_vRelaxAcc.fv_pfData + 8 * b;
    for (INDEX c = 0; c < 6; c++) pf[c] = cs_vConstraintAcc[6 * b + c];
    pf[6] = 0.0f;
    pf[7] = 0.0f;
  }
}

void CClusterSolver::ScatterRelaxation(void) {
  const INDEX ctBodies = cs_vConstraintAcc.fv_ctCount / 6;
  for (INDEX b = 0; b < ctBodies; b++) {
    const FLOAT *pf = cs_vRelaxAcc.fv_pfData + 8 * b;
    for (INDEX c = 0; c < 6; c++) cs_vConstraintAcc[6 * b + c] = pf[c];
  }
}

namespace {
// A row side's part dotted with a body's accelerations, summed from the first
// entry on as the rows always were. The sum is not started from a zero: that
// changes only the sign of a zero sum, which the caller's own sum starting
// from zero makes positive either way.
inline FLOAT DotSide(const FLOAT *__restrict pfJ, const FLOAT *__restrict pfAcc) {
  const __m128 p = _mm_mul_ps(_mm_loadu_ps(pfJ), _mm_loadu_ps(pfAcc));
  const __m128 q = _mm_mul_ps(_mm_loadu_ps(pfJ + 4), _mm_loadu_ps(pfAcc + 4));
  __m128 f = _mm_add_ss(p, _mm_shuffle_ps(p, p, 1));
  f = _mm_add_ss(f, _mm_shuffle_ps(p, p, 2));
  f = _mm_add_ss(f, _mm_shuffle_ps(p, p, 3));
  f = _mm_add_ss(f, q);
  f = _mm_add_ss(f, _mm_shuffle_ps(q, q, 1));
  return _mm_cvtss_f32(f);
}

// The body's accelerations plus the change times the side's products, all
// eight entries at once (the products' padding is zero).
inline void AddSide(FLOAT *__restrict pfAcc, FLOAT fDelta, const FLOAT *__restrict pfIMJ) {
  const __m128 d = _mm_set1_ps(fDelta);
  _mm_storeu_ps(pfAcc, _mm_add_ps(_mm_loadu_ps(pfAcc), _mm_mul_ps(d, _mm_loadu_ps(pfIMJ))));
  _mm_storeu_ps(pfAcc + 4, _mm_add_ps(_mm_loadu_ps(pfAcc + 4), _mm_mul_ps(d, _mm_loadu_ps(pfIMJ + 4))));
}
}  // namespace

BOOL CClusterSolver::RelaxRows(void) {
  const INDEX ctRows = cs_ctRows;
  const CRelaxationRow *prr = &cs_arrRelaxRows[0];
  const INDEX *piOrder = &cs_aiOrder[0];
  FLOAT *pfLambda = cs_vLambda.fv_pfData;
  FLOAT *pfLastDelta = cs_vLastDelta.fv_pfData;
  FLOAT *pfAcc = cs_vRelaxAcc.fv_pfData;
  const FLOAT fThreshold = phy_fSolutionThreshold;
  BOOL bUnsettled = FALSE;
  for (INDEX n = 0; n < ctRows; n++) {
    const INDEX i = piOrder[n];
    const CRelaxationRow &rr = prr[i];
    FLOAT fLo = rr.rr_fLo, fHi = rr.rr_fHi;
    if (rr.rr_iFriction >= 0) {
      fHi = std::fabs(pfLambda[rr.rr_iFriction] * rr.rr_fHi);
      fLo = -fHi;
    }
    const INDEX o1 = rr.rr_iBody1, o2 = rr.rr_iBody2;
    const FLOAT fOld = pfLambda[i];
    FLOAT f = 0.0f;
    if (o1 >= 0) f += DotSide(rr.rr_afJ1, pfAcc + o1);
    if (o2 >= 0) f += DotSide(rr.rr_afJ2, pfAcc + o2);
    const FLOAT d = rr.rr_fRhs - fOld * rr.rr_fAd - f;
    FLOAT fNew = fOld + d;
    if (fNew < fLo) fNew = fLo;
    if (fNew > fHi) fNew = fHi;
    const FLOAT fDelta = fNew - fOld;
    if (o1 >= 0) AddSide(pfAcc + o1, fDelta, rr.rr_afIMJ1);
    if (o2 >= 0) AddSide(pfAcc + o2, fDelta, rr.rr_afIMJ2);
    pfLastDelta[i] = std::fabs(fDelta);
    pfLambda[i] = fNew;
    if (std::fabs(fDelta) > std::fabs(fNew * fThreshold)) bUnsettled = TRUE;
  }
  return bUnsettled;
}

void CClusterSolver::IterateEquations(void) {
  CPhysicsProfileScope pps("Iteration loop");
  if (phy_iAccIterations > 0 && cs_ctRows > 0) {
    GatherRelaxation();
    for (INDEX t = 0; t < phy_iAccIterations; t++) {
      ReorderEquations();
      const BOOL bUnsettled = RelaxRows();
      if (phy_bAdaptiveIterations && !bUnsettled) break;
    }
    ScatterRelaxation();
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
