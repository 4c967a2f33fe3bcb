#pragma once
// Evaluation queries: what is asked of a prepared anim queue. A query names
// targets in identifier order (anmCompareIdents, as the animations' lookup
// tables) and carries, for each kind it asks about, one record per name:
// the default, the working value the animations are mixed into, and the
// result the played lists are faded into.

#include "core/color/color.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/math/quaternion.h"
#include "core/math/vector.h"

struct CPositionEval {
  Vector3f er_vDefault = {0.0f, 0.0f, 0.0f};
  Vector3f er_vTemporary = {0.0f, 0.0f, 0.0f};
  Vector3f er_vResult = {0.0f, 0.0f, 0.0f};
};
struct CRotationEval {
  Quaternion4f er_vDefault = MTH_IDENTITYQUAT;
  Quaternion4f er_vTemporary = MTH_IDENTITYQUAT;
  Quaternion4f er_vResult = MTH_IDENTITYQUAT;
};
struct CStrengthEval {
  FLOAT er_vDefault = 0.0f;
  FLOAT er_vTemporary = 0.0f;
  FLOAT er_vResult = 0.0f;
};
struct CColorEval {
  COLOR er_vDefault = 0;
  COLOR er_vTemporary = 0;
  COLOR er_vResult = 0;
};

class CEvaluationQuery {
public:
  CStaticStackArray<IDENT> eq_aidEnvelopes;  // the targets, in identifier order
  CStaticStackArray<CPositionEval> eq_apePositions;
  CStaticStackArray<CRotationEval> eq_areRotations;
  CStaticStackArray<CStrengthEval> eq_aseStrengths;
  CStaticStackArray<CColorEval> eq_aceColors;
  CStaticStackArray<FLOAT> eq_afPosLengths;  // a length per target, for positions stored divided by one

  // Empties all six arrays, keeping their storage.
  void Clear(void);
  // Whether a kind takes part: one record per requested name.
  BOOL HasPositions(void) const { return eq_apePositions.Count() == eq_aidEnvelopes.Count(); }
  BOOL HasRotations(void) const { return eq_areRotations.Count() == eq_aidEnvelopes.Count(); }
  BOOL HasStrengths(void) const { return eq_aseStrengths.Count() == eq_aidEnvelopes.Count(); }
  BOOL HasColors(void) const { return eq_aceColors.Count() == eq_aidEnvelopes.Count(); }
  BOOL HasLengths(void) const { return eq_afPosLengths.Count() == eq_aidEnvelopes.Count(); }
};

// Mixes the queue prepared by anmBeginEvaluation into the query's records
// (whose temporaries and results the caller filled), then lets the queue's
// motion handlers override the results.
void anmEvaluateQuery(CEvaluationQuery &eq);
// One strength channel of the prepared queue, motion handlers included;
// between anmBeginEvaluation and anmEndEvaluation.
FLOAT anmEvaluateStrength(FLOAT fDefault, IDENT idEnvelope);
