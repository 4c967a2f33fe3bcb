#pragma once
// Motion handlers: registered with an anim queue, they may override the
// result of every evaluation of that queue after the envelopes are mixed.
// Physics mechanisms drive bones this way; the inverse-kinematics handler
// imposes the bone placements stored with it.

#include "core/color/color.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/math/quaternion.h"
#include "core/math/vector.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"

class CEvaluationQuery;
class CModelInstance;
struct CColorEval;
struct CPositionEval;
struct CRotationEval;
struct CStrengthEval;

class CMotionHandler : public CObject {
public:
  CDataType *mdGetDataType(void) const override = 0;
  // Around each preparation of the queue and its end.
  virtual void OnBeginEvaluation(void);
  virtual void OnEndEvaluation(void);
  // Offers every requested record of each kind the query carries to the
  // Modify operations; TRUE when any of them changed a value.
  virtual BOOL ApplyToQuery(CEvaluationQuery &eq);
  // Each may change the record's result; TRUE when it did.
  virtual BOOL ModifyPosition(IDENT idEnvelope, CPositionEval &pe, Vector3f &vResult);
  virtual BOOL ModifyRotation(IDENT idEnvelope, CRotationEval &re, Quaternion4f &qResult);
  virtual BOOL ModifyStrength(IDENT idEnvelope, CStrengthEval &se, FLOAT &fResult);
  virtual BOOL ModifyColor(IDENT idEnvelope, CColorEval &ce, COLOR &colResult);
  virtual BOOL ModifyPositionWithLength(IDENT idEnvelope, CPositionEval &pe, Vector3f &vResult, FLOAT fLength);
};

// One bone under inverse kinematics: the placement to impose and what a
// solver would work from.
struct CIKEnvelopeData {
  IDENT ike_idEnvelope;
  QuatVect ike_qvEnvelope = {MTH_IDENTITYQUAT, {0.0f, 0.0f, 0.0f}};
  Quaternion4f ike_qOld = MTH_IDENTITYQUAT;
  FLOAT ike_fBoneLength = 0.0f;
  Vector3f ike_vMinLimit = {0.0f, 0.0f, 0.0f};
  Vector3f ike_vMaxLimit = {0.0f, 0.0f, 0.0f};
  BOOL ike_abIKControlledAxis[3] = {FALSE, FALSE, FALSE};
  Vector3f ike_vEffectorLocal = {0.0f, 0.0f, 0.0f};
};

class CIKMotionHandler : public CMotionHandler {
public:
  MD_DECLARE_TYPE()
  CStaticStackArray<CIKEnvelopeData> ikmh_aikeEnvelopeData;
  IDENT ikmh_idWorldEnvelope;
  CModelInstance *ikmh_pmi = nullptr;  // the instance it serves

  CIKMotionHandler(void) { ikmh_aikeEnvelopeData.SetGrowStep(16); }
  // Imposes the stored placements, as they are, on the requested bones.
  BOOL ApplyToQuery(CEvaluationQuery &eq) override;
};
