#include "engine/model/evaluation_query.h"

namespace {
// Forgets the elements but keeps the storage for the next query.
template <class T> void Empty(CStaticStackArray<T> &a) { a.ssa_ctUsed = 0; }
}  // namespace

void CEvaluationQuery::Clear(void) {
  Empty(eq_aidEnvelopes);
  Empty(eq_apePositions);
  Empty(eq_areRotations);
  Empty(eq_aseStrengths);
  Empty(eq_aceColors);
  Empty(eq_afPosLengths);
}
