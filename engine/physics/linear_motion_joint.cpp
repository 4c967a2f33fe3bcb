/*
 * Drives one body along a world axis at a set speed by writing two or three force-limited velocity
 * rows. CreateJoint gives a joint its starting axes and row count, while its speed and force
 * limits stay 0 until they are set. BuildEquations then reads only the axes, limits, speed and row
 * count; the stored positions do not affect it. The row count is checked both when set at run time
 * and after reading from a file.
 */
#include "engine/physics/linear_motion_joint.h"

#include <type_traits>

#include "core/errors/exception.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/types/declare.h"
#include "engine/physics/body.h"
#include "engine/physics/joint_equations.h"

CJoint *CLinearMotionJointTemplate::CreateJoint(void) {
  CLinearMotionJoint *pjo = new (mdGetType<CLinearMotionJoint>()) CLinearMotionJoint;
  // jo_vUpAxis is left at zero, so a third row acts on nothing until that axis is set too.
  pjo->jo_vDirectionAxis = {0.0f, 0.0f, -1.0f};
  pjo->jo_vSideAxis = {1.0f, 0.0f, 0.0f};
  pjo->jo_im = 2;
  return pjo;
}

void CLinearMotionJoint::SetPositions(const QuatVect &qvInSrc, const QuatVect &qvInDst) {
  jo_qvPosInSrc = qvInSrc;
  jo_qvPosInDst = qvInDst;
  // Without a source body jo_vOffset keeps its earlier value.
  if (jo_pboSrc == nullptr) return;
  const QuatVect &qvS = jo_pboSrc->as_qvAbsPlacement;
  if (jo_pboDst == nullptr) {
    jo_vOffset = qvS.v;
    return;
  }
  // The transpose of a rotation is its inverse, so this takes the world difference into the
  // source's axes. For a source turned 90 degrees about Z, a difference of (3, 0, 0) becomes (0,
  // -3, 0).
  jo_vOffset = mthTransposeMatrix33(mthQuatToMatrix(qvS.q)) * (qvS.v - jo_pboDst->as_qvAbsPlacement.v);
}

void CLinearMotionJoint::GetPositions(QuatVect &qvInSrc, QuatVect &qvInDst) {
  qvInSrc = jo_qvPosInSrc;
  qvInDst = jo_qvPosInDst;
}

QuatVect &CLinearMotionJoint::GetPositionInSrc(QuatVect &qv) {
  qv = jo_qvPosInSrc;
  return qv;
}

BOOL CLinearMotionJoint::SetRowCount(INDEX ctRows) {
  if (!IsValidRowCount(ctRows)) return FALSE;
  jo_im = ctRows;
  return TRUE;
}

INDEX CLinearMotionJoint::BuildEquations(CJointEquations &je) {
  if (jo_pboSrc == nullptr && jo_pboDst == nullptr) return 0;
  const INDEX iFirst = je.je_iFirstRow;
  // With braking force 50, accelerating force 20 and speed 3, the first row wants speed 3 with
  // bounds -50 and 20; the others want speed 0 with bounds -50 and 50.
  const struct {
    Vector3f vAxis;
    FLOAT fLo, fHi, fC;
  } aRows[3] = {
      {jo_vDirectionAxis, -jo_fBrakingForce, jo_fAccelForce, jo_fVelocity},
      {jo_vSideAxis, -jo_fBrakingForce, jo_fBrakingForce, 0.0f},
      {jo_vUpAxis, -jo_fBrakingForce, jo_fBrakingForce, 0.0f},
  };
  // Taken from GetRowCount and not from jo_im, so the loop stays inside aRows and matches the rows
  // reserved by GetMaxEquations.
  const INDEX ctRows = GetRowCount();
  for (INDEX i = 0; i < ctRows; i++) {
    const INDEX r = iFirst + i;
    je.SetRowSrc(r, aRows[i].vAxis, {0, 0, 0});
    // The opposite sign makes the wanted speed relative to the destination body; without one it is
    // a speed in the world.
    if (jo_pboDst != nullptr) je.SetRowDst(r, -aRows[i].vAxis, {0, 0, 0});
    je.SetBounds(r, aRows[i].fLo, aRows[i].fHi);
    je.je_vC[r] = aRows[i].fC;
  }
  return ctRows;
}

namespace {
CString LinearMotionName(CDataType *, void *) { return "Linear motion joint"; }

// A file asking for another count than the joint can have is damaged.
void LinearMotionAfterRead(CDataType *, void *pv) {
  // GetRowCount would quietly treat a wrong count as 2, so the load is stopped here instead.
  if (CLinearMotionJoint::IsValidRowCount(static_cast<CLinearMotionJoint *>(pv)->jo_im)) return;
  throw QuorvelEngine::CFileException("A linear motion joint must have 2 or 3 rows.",
                                      mdGetCurrentReadStreamDescription());
}
}  // namespace

MD_DECLARATIONS(Engine) {
  MD_CLASS(CLinearMotionJointTemplate, CJointTemplate, 1)
    MD_OPERATION(MDF_DESCRIBE, &LinearMotionName)
  MD_END_CLASS()
  MD_CLASS(CLinearMotionJoint, CJoint, 2)
    MD_MEMBER(QuatVect, jo_qvPosInSrc, 1, 0)
    MD_MEMBER(QuatVect, jo_qvPosInDst, 2, 0)
    MD_MEMBER(Vector3f, jo_vOffset, 3, 0)
    MD_MEMBER(Vector3f, jo_vDirectionAxis, 4, 0)
    MD_MEMBER(Vector3f, jo_vSideAxis, 5, 0)
    MD_MEMBER(Vector3f, jo_vUpAxis, 10, 0)
    // The braking force goes by its stored name.
    static_assert(std::is_same_v<decltype(MdClass::jo_fBrakingForce), FLOAT>);
    // The type is given as a string the compiler does not compare with the member; the assertion
    // above keeps the two in step.
    md_cd.Member("FLOAT", ::QuorvelEngine::SizesOf<FLOAT>(), "jo_fBreakForce", "6",
                 MD_OFFSETOF(MdClass, jo_fBrakingForce), 0, "");
    MD_MEMBER(FLOAT, jo_fAccelForce, 7, 0)
    MD_MEMBER(FLOAT, jo_fVelocity, 8, 0)
    MD_MEMBER(INDEX, jo_im, 9, 0)
    MD_OPERATION(MDF_AFTERREAD, &LinearMotionAfterRead)
  MD_END_CLASS()
}
