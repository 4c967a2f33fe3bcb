/*
 * Lets a handler replace the mixed results of an evaluation query in place. The base class walks
 * the requested envelopes, where one index finds the same envelope's record in each array, and
 * offers each result to the Modify operation of its kind. The inverse-kinematics handler replaces
 * that whole walk and copies its stored placements over positions and rotations, without calling
 * the Modify operations.
 */
#include "engine/model/motion_handler.h"

#include "core/meta/types/declare.h"
#include "engine/model/evaluation_query.h"

// The defaults leave the values alone and answer FALSE, so a handler overrides just the kinds it
// changes.
void CMotionHandler::OnBeginEvaluation(void) {}
void CMotionHandler::OnEndEvaluation(void) {}
BOOL CMotionHandler::ModifyPosition(IDENT, CPositionEval &, Vector3f &) { return FALSE; }
BOOL CMotionHandler::ModifyRotation(IDENT, CRotationEval &, Quaternion4f &) { return FALSE; }
BOOL CMotionHandler::ModifyStrength(IDENT, CStrengthEval &, FLOAT &) { return FALSE; }
BOOL CMotionHandler::ModifyColor(IDENT, CColorEval &, COLOR &) { return FALSE; }
BOOL CMotionHandler::ModifyPositionWithLength(IDENT, CPositionEval &, Vector3f &, FLOAT) { return FALSE; }

BOOL CMotionHandler::ApplyToQuery(CEvaluationQuery &eq) {
  const BOOL bPositions = eq.HasPositions(), bLengths = eq.HasLengths(), bRotations = eq.HasRotations();
  const BOOL bStrengths = eq.HasStrengths(), bColors = eq.HasColors();
  BOOL bChanged = FALSE;
  for (INDEX i = 0; i < eq.eq_aidEnvelopes.Count(); i++) {
    const IDENT id = eq.eq_aidEnvelopes[i];
    if (bPositions) {
      CPositionEval &pe = eq.eq_apePositions[i];
      // With lengths present a position goes to this operation alone; a handler that overrides
      // only ModifyPosition is not asked about such a query's positions.
      if (bLengths) {
        bChanged |= ModifyPositionWithLength(id, pe, pe.er_vResult, eq.eq_afPosLengths[i]);
      } else {
        bChanged |= ModifyPosition(id, pe, pe.er_vResult);
      }
    }
    // The |= does not short-circuit, so each operation is still called after an earlier one
    // reported a change.
    if (bRotations) bChanged |= ModifyRotation(id, eq.eq_areRotations[i], eq.eq_areRotations[i].er_vResult);
    if (bStrengths) bChanged |= ModifyStrength(id, eq.eq_aseStrengths[i], eq.eq_aseStrengths[i].er_vResult);
    if (bColors) bChanged |= ModifyColor(id, eq.eq_aceColors[i], eq.eq_aceColors[i].er_vResult);
  }
  return bChanged;
}

BOOL CIKMotionHandler::ApplyToQuery(CEvaluationQuery &eq) {
  const BOOL bPositions = eq.HasPositions(), bRotations = eq.HasRotations();
  BOOL bMatched = FALSE;
  for (INDEX i = 0; i < eq.eq_aidEnvelopes.Count(); i++) {
    for (INDEX j = 0; j < ikmh_aikeEnvelopeData.Count(); j++) {
      const CIKEnvelopeData &ike = ikmh_aikeEnvelopeData[j];
      // The search goes on after a match, so if two entries name the same envelope, the later one
      // wins.
      if (ike.ike_idEnvelope != eq.eq_aidEnvelopes[i]) continue;
      if (bPositions) eq.eq_apePositions[i].er_vResult = ike.ike_qvEnvelope.v;
      if (bRotations) eq.eq_areRotations[i].er_vResult = ike.ike_qvEnvelope.q;
      bMatched = TRUE;
    }
  }
  return bMatched;
}

MD_DECLARATIONS(Engine) {
  MD_CLASS(CMotionHandler, CObject, 1)
  MD_END_CLASS()

  MD_STRUCT(CIKEnvelopeData, 5)
    MD_MEMBER(IDENT, ike_idEnvelope, 1, 0)
    MD_MEMBER(QuatVect, ike_qvEnvelope, 2, 0)
    MD_MEMBER(Quaternion4f, ike_qOld, 5, 0)
    MD_MEMBER(FLOAT, ike_fBoneLength, 3, 0)
    MD_MEMBER(Vector3f, ike_vMinLimit, 6, 0)
    MD_MEMBER(Vector3f, ike_vMaxLimit, 7, 0)
    MD_MEMBER(BOOL[3], ike_abIKControlledAxis, 8, 0)
    MD_MEMBER(Vector3f, ike_vEffectorLocal, 4, 0)
  MD_END_CLASS()

  MD_CLASS(CIKMotionHandler, CMotionHandler, 2)
    MD_MEMBER(CStaticStackArray<CIKEnvelopeData>, ikmh_aikeEnvelopeData, 1, 0)
    MD_MEMBER(IDENT, ikmh_idWorldEnvelope, 2, 0)
    MD_MEMBER(CModelInstance *, ikmh_pmi, 3, 0)
  MD_END_CLASS()
}
