/*
 * Holds a body above the ground with two spring jets and steers it while at least one of them
 * finds ground. BuildEquations works out the joint frame in the world, casts both jets through
 * CastJet and, unless both miss, writes heading, banking, jet, propulsion and side rows in that
 * order. The frame and hit distances stay in the joint, where RenderDebug picks them up later.
 * CastJet shares one ray query with the rest of the process, so it runs under a mutex.
 */
#include "engine/physics/hovercraft_joint.h"

#include <cmath>

#include "core/meta/types/declare.h"
#include "engine/physics/body.h"
#include "engine/physics/cluster_solver.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/joint_equations.h"
#include "engine/physics/joint_rows.h"
#include "engine/physics/ray_query.h"
#include "engine/render/shape_drawing.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/gfx_state.h"

namespace {
constexpr FLOAT TWO_PI = 6.2831855f;
// 185 degrees in radians.
constexpr FLOAT STOP_185 = 3.2288592f;
const CPrimitiveDesc JET_CONE = {PRT_CONE, 0.15f, 0.3f, 0.15f};

Matrix34f FrameMatrix(const Matrix33f &m, const Vector3f &v) {
  // Row by row, three rows of four, with the translation as the last column.
  return {{m(0, 0), m(0, 1), m(0, 2), v.x, m(1, 0), m(1, 1), m(1, 2), v.y, m(2, 0), m(2, 1), m(2, 2), v.z}};
}

void DrawJet(const Matrix33f &mFrame, const Vector3f &vJet, COLOR col) {
  gfxSetModelMatrix(FrameMatrix(mFrame, vJet));
  gfuDrawPrimitive(JET_CONE, col, FALSE);
}
}  // namespace

// ---- template

CJoint *CHovercraftJointTemplate::CreateJoint(void) {
  CHovercraftJoint *pjo = new (mdGetType<CHovercraftJoint>()) CHovercraftJoint;
  pjo->jo_fMaxFrontHeight = jt_fMaxHeightFront;
  pjo->jo_fJetFrontOffset = jt_fJetFrontOffset;
  pjo->jo_fMaxRearHeight = jt_fMaxHeightRear;
  pjo->jo_fJetRearOffset = jt_fJetRearOffset;
  // The one angle in the template; the heights and offsets are copied unchanged.
  pjo->jo_fMaxSlopeAngle = jt_fMaxSlopeAngle * PHY_DEGREES_TO_RADIANS;
  return pjo;
}

void CHovercraftJointTemplate::RenderGizmo(const QuatVect &qvPlacement, COLOR) {
  const Matrix33f mFrame = mthQuatToMatrix(qvPlacement.q);
  const Vector3f vZ = mFrame.Column(2), vY = mFrame.Column(1);
  const struct {
    FLOAT fOffset, fHeight;
    COLOR col;
  } aJets[2] = {{jt_fJetFrontOffset, jt_fMaxHeightFront, 0xFFFF0000},
                {jt_fJetRearOffset, jt_fMaxHeightRear, 0xFF0000FF}};
  for (const auto &j : aJets) {
    const Vector3f vJet = qvPlacement.v + vZ * j.fOffset;
    DrawJet(mFrame, vJet, j.col);
    // DrawJet left the jet's own matrix set, while the ends of the line are already in world
    // space.
    gfxSetModelMatrix(MTH_IDENTITY34);
    gfuDrawLine(vJet, vJet - vY * j.fHeight, j.col, ULONG(-1));
  }
}

// The box comes from a small fixed sphere and does not follow the jets' offsets or heights.
Box3f CHovercraftJointTemplate::GetGizmoBox(void) { return CPrimitiveDesc{PRT_SPHERE, 0.025f, 0.0f, 0.0f}.GetBox(); }

// ---- joint

CHovercraftJoint::CHovercraftJoint(void) {
  for (CJointLimit *pjol : {&jo_jolHeadingLimit, &jo_jolBankingLimit}) {
    pjol->jol_fLoStop = -STOP_185;
    pjol->jol_fHiStop = STOP_185;
  }
}

void CHovercraftJoint::SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) {
  jo_qvPosInSrc = qvInSrc;
  jo_qvPosInDst = qvInDst;
}

void CHovercraftJoint::GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) {
  qvInSrc = jo_qvPosInSrc;
  qvInDst = jo_qvPosInDst;
}

QuatVect &CHovercraftJoint::GetPositionInSrc(QuatVect &qv) {
  qv = jo_qvPosInSrc;
  return qv;
}

FLOAT CHovercraftJoint::CastJet(const Matrix33f &mFrame, const Vector3f &vOrigin, FLOAT fOffset, FLOAT fMaxHeight,
                                const Vector3f &vDirection) {
  // Tilted too far, the jets do not reach down.
  if (std::cos(jo_fMaxSlopeAngle) > mFrame.Column(1).y) return fMaxHeight;
  // The query state is one for the whole process: workers take turns.
  CMutexLocker ml(&phyGetPlacementMutex(), TRUE);
  // Everything from the reset to reading the hit distance has to stay under the lock, or another
  // worker's ray could replace the settings or the result.
  cldResetRayQuery();
  cldSetRay({vOrigin + mFrame.Column(2) * fOffset, vDirection});
  cldSetRayMaxDistance(fMaxHeight);
  cldSetRayCategory(jo_idCategory);
  cldSetRayIgnoredEntity(jo_penOwner);
  // A miss returns exactly the maximum height passed in; BuildEquations compares against that
  // value to recognise it.
  if (!cldCheckRay()) return fMaxHeight;
  jo_bTouchingGround = TRUE;
  return cldGetRayHitDistance();
}

INDEX CHovercraftJoint::BuildEquations(CJointEquations &je) {
  if (jo_pboSrc == nullptr) return 0;
  const FLOAT h = je.je_fStep;
  FLOAT fCfm, kS;
  phySpringRow(h, jo_fc, jo_fk, fCfm, kS);
  const QuatVect qvS = je.GetBodyPlacement(jo_pboSrc);
  // The joint's anchor and, below, its frame, both carried from body space to world space.
  const Vector3f vA = mthQuatToMatrix(qvS.q) * jo_qvPosInSrc.v + qvS.v;
  const Matrix33f mM = mthQuatToMatrix(qvS.q * jo_qvPosInSrc.q);
  hj_mFrame = mM;
  hj_vOrigin = vA;
  jo_vHeadingAxis = mM.Column(1);
  jo_vBankingAxis = mM.Column(2);
  // A turn t about the vertical takes the X axis to (cos t, 0, -sin t), so the minus sign recovers
  // t: an X axis of (0, 0, -1) gives 1.571. The next line moves negative results up, for a range
  // from 0 to 2 pi.
  FLOAT fHeading = -std::atan2(mM(2, 0), mM(0, 0));
  if (fHeading < 0.0f) fHeading += TWO_PI;
  // How far the X axis rises above the horizontal, from -pi/2 to pi/2: an X axis of (0.866, 0.5,
  // 0) gives 0.524, or 30 degrees.
  const FLOAT fBanking = std::atan2(mM(1, 0), std::sqrt(mM(0, 0) * mM(0, 0) + mM(2, 0) * mM(2, 0)));
  // Cleared before both casts, because CastJet only ever sets it; a hit by either jet is enough.
  jo_bTouchingGround = FALSE;

  const Vector3f vDown = -mM.Column(1);
  jo_fFrontJetHitDist = CastJet(mM, vA, jo_fJetFrontOffset, jo_fMaxFrontHeight, vDown);
  jo_fRearJetHitDist = CastJet(mM, vA, jo_fJetRearOffset, jo_fMaxRearHeight, vDown);
  // With no ground under either jet the joint adds no rows at all, so steering and propulsion stop
  // as well. The exact comparison works because a miss hands back the same number.
  if (jo_fFrontJetHitDist == jo_fMaxFrontHeight && jo_fRearJetHitDist == jo_fMaxRearHeight) return 0;

  const INDEX iFirst = je.je_iFirstRow;
  INDEX iRow = iFirst;
  // The null destination makes the limits act against the world. Heading takes mask bits from 0
  // and banking from 3, and each call moves iRow past the rows it added, so later rows follow
  // without gaps.
  jo_jolHeadingLimit.AddAngularEquations(je, jo_vHeadingAxis, fHeading, jo_pboSrc, nullptr, iRow, jo_uwActiveEquation,
                                         0);
  jo_jolBankingLimit.AddAngularEquations(je, jo_vBankingAxis, fBanking, jo_pboSrc, nullptr, iRow, jo_uwActiveEquation,
                                         3);

  const Vector3f n = mthNormalize(jo_vHeadingAxis);
  const struct {
    FLOAT fMax, fHit, fOffset;
  } aJets[2] = {{jo_fMaxFrontHeight, jo_fFrontJetHitDist, jo_fJetFrontOffset},
                {jo_fMaxRearHeight, jo_fRearJetHitDist, jo_fJetRearOffset}};
  for (const auto &j : aJets) {
    // A jet that missed gets no row, even when the other one found ground.
    if (!(j.fMax - j.fHit > 0.0f)) continue;
    // In a level, unturned frame the front jet, at offset -1, gets the angular part (1, 0, 0) and
    // the rear one, at +1, gets (-1, 0, 0), so the two jets turn the body opposite ways.
    je.SetRowSrc(iRow, {0, 1, 0}, mthCross(mM.Column(2) * j.fOffset, n));
    // The push grows with the height missing: a maximum of 1.0 and a hit at 0.7 give 0.3 times kS.
    je.je_vC[iRow] = (j.fMax - j.fHit) * kS;
    je.je_vCfmAbsolute[iRow] = fCfm;
    // A lower bound of zero lets the jet push the body up but never pull it down.
    je.je_vLo[iRow] = 0.0f;
    iRow++;
  }

  // A motor along minus Z, the side where the front jet sits by default. It aims for the set
  // velocity with at most the set force; at the default force of 0 both bounds are zero and it
  // does nothing.
  je.SetRowSrc(iRow, -mM.Column(2), {0, 0, 0});
  je.SetBounds(iRow, -jo_fMaxPropulsionJetForce, jo_fMaxPropulsionJetForce);
  je.je_vC[iRow] = jo_fPropulsionJetVel;
  je.je_vCfmRelative[iRow] = 0.0f;
  jo_uwActiveEquation = UWORD(jo_uwActiveEquation | 0x100);
  iRow++;

  // The same kind of motor along the frame's X axis.
  je.SetRowSrc(iRow, mM.Column(0), {0, 0, 0});
  je.SetBounds(iRow, -jo_fMaxSideJetForce, jo_fMaxSideJetForce);
  je.je_vC[iRow] = jo_fSideJetVel;
  je.je_vCfmRelative[iRow] = 0.0f;
  iRow++;
  return iRow - iFirst;
}

void CHovercraftJoint::KeepAwake(void) {
  // A pending change in either limit or either drive velocity is enough to keep the bodies awake;
  // the flags are only read here.
  const BOOL bStill = jo_jolHeadingLimit.IsSameAngPosition() && jo_jolBankingLimit.IsSameAngPosition() &&
                      !jo_jolHeadingLimit.IsAngVelocityUpdated() && !jo_jolBankingLimit.IsAngVelocityUpdated() &&
                      !jo_bPropulsionVelUpdated && !jo_bSideJetVelUpdated;
  if (bStill) return;
  phyKeepBodiesAwake(this);
}

void CHovercraftJoint::RenderDebug(void) {
  const Vector3f vY = hj_mFrame.Column(1), vZ = hj_mFrame.Column(2), vX = hj_mFrame.Column(0);
  const struct {
    FLOAT fOffset, fMax, fHit;
    COLOR col;
  } aJets[2] = {{jo_fJetFrontOffset, jo_fMaxFrontHeight, jo_fFrontJetHitDist, 0xFFFF0000},
                {jo_fJetRearOffset, jo_fMaxRearHeight, jo_fRearJetHitDist, 0xFF0000FF}};
  for (const auto &j : aJets) {
    const Vector3f vJet = hj_vOrigin + vZ * j.fOffset;
    DrawJet(hj_mFrame, vJet, j.col);
    gfxSetModelMatrix(MTH_IDENTITY34);
    // A hit distance this close to the maximum is drawn as a miss, at full length. A hit is drawn
    // to its own length, moved 0.05 along X.
    if (std::fabs(j.fHit - j.fMax) <= 0.0001f) {
      gfuDrawLine(vJet, vJet - vY * j.fMax, 0xFFFFFF00, ULONG(-1));
    } else {
      gfuDrawLine(vJet + vX * 0.05f, vJet + vX * 0.05f - vY * j.fHit, 0xFFFF00FF, ULONG(-1));
    }
  }
}

namespace {
CString HovercraftName(CDataType *, void *) { return "Hovercraft joint"; }
}  // namespace

// The registered array size repeats the declaration of jo_afSolution and has to change with it.
// The saved frame and origin for debug drawing are not registered.
MD_DECLARATIONS(Engine) {
  MD_CLASS(CHovercraftJointTemplate, CJointTemplate, 8)
    MD_MEMBER(FLOAT, jt_fMaxHeightFront, 2, 0, "Front jet max height")
    MD_MEMBER(FLOAT, jt_fJetFrontOffset, 3, 0, "Front jet offset")
    MD_MEMBER(FLOAT, jt_fMaxHeightRear, 5, 0, "Rear jet max height")
    MD_MEMBER(FLOAT, jt_fJetRearOffset, 6, 0, "Rear jet offset")
    MD_MEMBER(FLOAT, jt_fMaxSlopeAngle, 7, 0, "Max slope angle")
    MD_OPERATION(MDF_DESCRIBE, &HovercraftName)
  MD_END_CLASS()
  MD_CLASS(CHovercraftJoint, CJoint, 12)
    MD_MEMBER(QuatVect, jo_qvPosInSrc, 1, 0)
    MD_MEMBER(QuatVect, jo_qvPosInDst, 2, 0)
    MD_MEMBER(CJointLimit, jo_jolHeadingLimit, 3, 0)
    MD_MEMBER(CJointLimit, jo_jolBankingLimit, 4, 0)
    MD_MEMBER(Vector3f, jo_vHeadingAxis, 5, 0)
    MD_MEMBER(Vector3f, jo_vBankingAxis, 6, 0)
    MD_MEMBER(FLOAT, jo_fMaxFrontHeight, 12, 0)
    MD_MEMBER(FLOAT, jo_fJetFrontOffset, 13, 0)
    MD_MEMBER(FLOAT, jo_fMaxRearHeight, 15, 0)
    MD_MEMBER(FLOAT, jo_fJetRearOffset, 16, 0)
    MD_MEMBER(FLOAT, jo_fPropulsionJetVel, 9, 0)
    MD_MEMBER(FLOAT, jo_fMaxPropulsionJetForce, 10, 0)
    MD_MEMBER(BOOL, jo_bPropulsionVelUpdated, 27, 0)
    MD_MEMBER(FLOAT, jo_fMaxSideJetForce, 21, 0)
    MD_MEMBER(FLOAT, jo_fSideJetVel, 22, 0)
    MD_MEMBER(BOOL, jo_bSideJetVelUpdated, 28, 0)
    MD_MEMBER(FLOAT, jo_fc, 24, 0)
    MD_MEMBER(FLOAT, jo_fk, 25, 0)
    MD_MEMBER(BOOL, jo_bTouchingGround, 26, 0)
    MD_MEMBER(IDENT, jo_idCategory, 29, 0)
    MD_MEMBER(FLOAT, jo_fMaxSlopeAngle, 30, 0)
    MD_MEMBER(FLOAT, jo_fFrontJetHitDist, 33, 0)
    MD_MEMBER(FLOAT, jo_fRearJetHitDist, 34, 0)
    MD_MEMBER(FLOAT[10], jo_afSolution, 35, 0)
    MD_MEMBER(UWORD, jo_uwActiveEquation, 36, 0)
  MD_END_CLASS()
}
