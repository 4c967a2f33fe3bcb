#pragma once
// The block a cluster's joints write their constraint rows into: per row a
// Jacobian part for each of the joint's two bodies (linear columns 0-2,
// angular 3-5), the wanted relative velocity, the multiplier's bounds and the
// softness, plus the placements and velocities of the cluster's bodies that
// the joints read.

#include "core/containers/static_stack_array.h"
#include "core/types.h"
#include "engine/physics/solver_storage.h"

class CBody;

class CJointEquations {
public:
  CFloatMatrix je_mJ1;  // rows x 6, the source body's part
  CFloatMatrix je_mJ2;  // rows x 6, the destination body's part
  CFloatVector je_vC;   // wanted relative velocity
  CFloatVector je_vLo;
  CFloatVector je_vHi;
  CFloatVector je_vCfmRelative;  // softness in proportion to the effective inverse mass
  CFloatVector je_vCfmAbsolute;
  CStaticStackArray<INDEX> je_aiFrictionIndex;  // the row scaling a friction row's bounds, or -1
  CStaticStackArray<INDEX> je_aiAux1;           // free for the joints
  CStaticStackArray<INDEX> je_aiAux2;
  CFloatMatrix je_mPlacements;  // bodies x 7
  CFloatVector je_vVelocities;  // 6 per body: linear, then angular
  INDEX je_iFirstRow = 0;
  FLOAT je_fStep = 0.0f;

  // The placement of a body of the cluster; the identity for a null body or
  // one outside the block.
  QuatVect GetBodyPlacement(const CBody *pbo) const;
  // Linear and angular velocity of a body of the cluster; zero outside it.
  Vector3f GetBodyVelocity(const CBody *pbo) const;
  Vector3f GetBodyAngularVelocity(const CBody *pbo) const;

  // Row helpers for the joints.
  void SetRowSrc(INDEX iRow, const Vector3f &vLinear, const Vector3f &vAngular) {
    je_mJ1.SetVector3(iRow, 0, vLinear);
    je_mJ1.SetVector3(iRow, 3, vAngular);
  }
  void SetRowDst(INDEX iRow, const Vector3f &vLinear, const Vector3f &vAngular) {
    je_mJ2.SetVector3(iRow, 0, vLinear);
    je_mJ2.SetVector3(iRow, 3, vAngular);
  }
  void SetBounds(INDEX iRow, FLOAT fLo, FLOAT fHi) {
    je_vLo[iRow] = fLo;
    je_vHi[iRow] = fHi;
  }
};
