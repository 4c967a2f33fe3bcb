/*
 * Turns one touching pair into velocity rows for the joint solver. BuildEquations combines the two
 * sides' materials, measures the depth again from the current placements, then writes the normal
 * row, two friction rows and, on request, two rolling rows, in that order. It returns how many
 * rows it wrote (0, 1, 3 or 5), so it may only leave between complete groups. The friction and
 * rolling rows share the tangents t1 and t2 and can point back to the normal row at r0.
 */
#include "engine/physics/contact_joint.h"

#include <algorithm>
#include <cmath>

#include "core/math/frame.h"
#include "core/meta/types/declare.h"
#include "core/modules/random.h"
#include "engine/physics/body.h"
#include "engine/physics/joint_equations.h"
#include "engine/physics/joint_rows.h"
#include "engine/render/material_attributes.h"

// These switches are read during BuildEquations, so a change takes effect the next time the rows
// are built.
BOOL phy_bDepthCorrection = TRUE;
BOOL phy_bBouncing = TRUE;
BOOL phy_bFrictionlessContact = FALSE;
BOOL phy_bFrictionRandomized = TRUE;
BOOL phy_bFrictionIndex = TRUE;

namespace {
constexpr FLOAT TWO_PI = 6.2831855f;
constexpr FLOAT SLOP = 0.015f;

struct Coefficients {
  FLOAT fFriction;
  FLOAT fRolling;
  FLOAT fBounce;
};

// Gives one side's factor; BuildEquations multiplies both sides. Two sides without material give
// friction 0.7071 * 0.7071 = 0.5 and, with bounce multipliers of 1, bounce 0.54772 * 0.54772 =
// 0.3.
Coefficients SideCoefficients(const CMaterialAttributes *pma, const CBody *pbo) {
  const FLOAT fFrictionMul = pbo != nullptr ? pbo->bo_fFrictionMultiplier : 1.0f;
  const FLOAT fBounceMul = pbo != nullptr ? pbo->bo_fBounceMultiplier : 1.0f;
  if (pma == nullptr) return {0.7071f, 0.1f, 0.54772f * fBounceMul};
  return {pma->ma_fFriction * fFrictionMul, pma->ma_fRollingFriction * fFrictionMul, pma->ma_fBounce * fBounceMul};
}

// The velocity of a point at an offset from a body's position.
Vector3f PointVelocity(const CJointEquations &je, const CBody *pbo, const Vector3f &r) {
  return je.GetBodyVelocity(pbo) + mthCross(je.GetBodyAngularVelocity(pbo), r);
}
}  // namespace

CJoint *CContactJointTemplate::CreateJoint(void) { return new (mdGetType<CContactJoint>()) CContactJoint; }

void CContactJoint::Detach(void) {
  if (jo_pboSrc == nullptr && jo_pboDst == nullptr) return;
  Unlink();
}

INDEX CContactJoint::BuildEquations(CJointEquations &je) {
  if (jo_pboSrc == nullptr) return 0;
  const Coefficients cSrc = SideCoefficients(jo_pmaSrc, jo_pboSrc);
  const Coefficients cDst = SideCoefficients(jo_pmaDst, jo_pboDst);
  const FLOAT fMu = cSrc.fFriction * cDst.fFriction;
  const FLOAT fMuRolling = cSrc.fRolling * cDst.fRolling;
  const FLOAT fBounce = cSrc.fBounce * cDst.fBounce;
  const FLOAT k = phyStabilisation(je);
  const INDEX r0 = je.je_iFirstRow;
  const BOOL bDst = jo_pboDst != nullptr;

  const Vector3f pA = je.GetBodyPlacement(jo_pboSrc).v;
  const Vector3f pB = bDst ? je.GetBodyPlacement(jo_pboDst).v : Vector3f{0, 0, 0};
  const Vector3f r1 = jo_vInSrc, r2 = jo_vInDst, n = jo_vNormal;

  // A contact that separated since it was made writes nothing at all: its
  // rows belong to the next joint of the cluster.
  FLOAT d = jo_fDepth;
  if (phy_bDepthCorrection) {
    // The offsets keep their world axes, so this adds only the bodies' travel along n since the
    // contact was made. A depth of 0.02 with the source moved back by 0.03 gives -0.01: separated.
    d += mthDot((pA + r1) - (pB + r2), n);
    if (d < 0.0f) return 0;
  }

  // The row measures n dot (vB - vA), the speed of separation. The lower bound of 0 lets the
  // contact push but not pull.
  je.SetRowSrc(r0, -n, mthCross(n, r1));
  if (bDst) je.SetRowDst(r0, n, mthCross(r2, n));
  je.SetBounds(r0, 0.0f, PHY_PLUS_INFINITY);
  // Depth within SLOP is left alone and the correction speed is capped at 1. With k = 20, a depth
  // of 0.035 asks for 20 * 0.02 = 0.4.
  je.je_vC[r0] = std::min(1.0f, k * std::max(0.0f, d - SLOP));

  const Vector3f vA = PointVelocity(je, jo_pboSrc, r1);
  const Vector3f vB = bDst ? PointVelocity(je, jo_pboDst, r2) : Vector3f{0, 0, 0};
  if (phy_bBouncing) {
    const FLOAT v = mthDot(vB - vA, n);
    // Slow approaches do not bounce: at a step of 1/60 the threshold is 0.55. The larger of bounce
    // and depth correction wins; they are not added.
    if (-v > 33.0f * je.je_fStep) je.je_vC[r0] = std::max(je.je_vC[r0], -v * fBounce);
  }
  if (phy_bFrictionlessContact || std::fabs(fMu) <= 1e-6f) return 1;

  Vector3f t1, t2;
  mthMakePerpendicularBasis(-n, t1, t2);
  // Both bodies must carry the flag; the static world does not object.
  const BOOL bRandom = phy_bFrictionRandomized && jo_pboSrc->HasFlags(ASF_RANDOMFRICTION) &&
                       (!bDst || jo_pboDst->HasFlags(ASF_RANDOMFRICTION));
  if (bRandom) {
    const FLOAT fAlpha = TWO_PI * rndGetRandomFloat();
    const FLOAT c = std::cos(fAlpha), s = std::sin(fAlpha);
    const Vector3f t1Turned = t1 * c + t2 * s;
    const Vector3f t2Turned = t1 * s - t2 * c;
    // Assigned only now because both turned vectors need the old t1 and t2.
    t1 = t1Turned;
    t2 = t2Turned;
  } else {
    // Points t1 along the slip, so that one row opposes it directly. Below a slip speed of 0.0001
    // the arbitrary basis stays, which avoids dividing by almost zero.
    const Vector3f w = vA - vB;
    const Vector3f vt = t1 * mthDot(w, t1) + t2 * mthDot(w, t2);
    const FLOAT fLengthSq = mthLengthSq(vt);
    if (fLengthSq > 1e-8f) {
      t1 = vt * (1.0f / std::sqrt(fLengthSq));
      t2 = mthCross(t1, n);
    }
  }

  const Vector3f at[2] = {t1, t2};
  for (INDEX i = 0; i < 2; i++) {
    const INDEX r = r0 + 1 + i;
    const Vector3f &t = at[i];
    je.SetRowSrc(r, t, mthCross(r1, t));
    if (bDst) je.SetRowDst(r, -t, -mthCross(r2, t));
    je.SetBounds(r, -fMu, fMu);
    je.je_vC[r] = 0.0f;
    je.je_vCfmRelative[r] = 0.0001f;
    // The bounds above are bare coefficients, not forces; this ties them to the normal row of the
    // same contact.
    if (phy_bFrictionIndex) je.je_aiFrictionIndex[r] = r0;
  }
  if (!jo_bUseRollingFriction) return 3;

  for (INDEX i = 0; i < 2; i++) {
    const INDEX r = r0 + 3 + i;
    const Vector3f &t = at[i];
    // Taken at the contact offset mirrored through the body's position. A ball rolling at speed 2
    // without slipping has speed 0 at the contact but 4 at the mirrored point, so these rows
    // resist rolling that the friction rows do not see.
    je.SetRowSrc(r, t, mthCross(-r1, t));
    if (bDst) je.SetRowDst(r, -t, -mthCross(-r2, t));
    je.SetBounds(r, -fMuRolling, fMuRolling);
    je.je_vC[r] = 0.0f;
    je.je_vCfmRelative[r] = 0.0001f;
    if (phy_bFrictionIndex) je.je_aiFrictionIndex[r] = r0;
  }
  return 5;
}

namespace {
CString ContactName(CDataType *, void *) { return "Contact joint"; }
}  // namespace

MD_DECLARATIONS(Engine) {
  MD_CLASS(CContactJointTemplate, CJointTemplate, 1)
    MD_OPERATION(MDF_DESCRIBE, &ContactName)
  MD_END_CLASS()
  MD_CLASS(CContactJoint, CJoint, 1)
    MD_MEMBER(Vector3f, jo_vPosition, 1, 0)
    MD_MEMBER(Vector3f, jo_vNormal, 2, 0)
    MD_MEMBER(FLOAT, jo_fDepth, 3, 0)
    MD_MEMBER(CMaterialAttributes *, jo_pmaSrc, 4, 0)
    MD_MEMBER(CMaterialAttributes *, jo_pmaDst, 5, 0)
    MD_MEMBER(Vector3f, jo_vInSrc, 6, 0)
    MD_MEMBER(Vector3f, jo_vInDst, 7, 0)
    MD_MEMBER(BOOL, jo_bUseRollingFriction, 8, 0)
  MD_END_CLASS()
  MD_VARIABLE(BOOL, phy_bDepthCorrection, MGF_COMPLETION)
  MD_VARIABLE(BOOL, phy_bBouncing, MGF_COMPLETION)
  MD_VARIABLE(BOOL, phy_bFrictionlessContact, MGF_COMPLETION)
  MD_VARIABLE(BOOL, phy_bFrictionRandomized, MGF_COMPLETION)
  MD_VARIABLE(BOOL, phy_bFrictionIndex, MGF_COMPLETION)
}
