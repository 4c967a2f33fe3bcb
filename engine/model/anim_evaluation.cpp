/*
 * Works out the pose values of one anim queue at the current animation time and blends them into
 * queries. anmBeginEvaluation fills a process-wide state with the visible lists and the animations
 * that take part; anmEvaluateQuery can then run repeatedly on that selection, and anmEndEvaluation
 * clears it. The selection keeps pointers into the queue's own arrays, so the queue's lists must
 * not change between begin and end. For each list, oldest first, animations are mixed into the
 * query's temporary values, which are then faded into its results; motion handlers get the query
 * last.
 */
#include "engine/model/anim_evaluation.h"

#include <cmath>

#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"
#include "core/log/console.h"
#include "core/resources/resource.h"
#include "engine/model/anim_envelope.h"
#include "engine/model/anim_host.h"
#include "engine/model/anim_queue.h"
#include "engine/model/anim_set.h"
#include "engine/model/anim_time.h"
#include "engine/model/evaluation_query.h"
#include "engine/model/motion_handler.h"

namespace {
// A visible played list. sl_iFirstAnim and sl_ctAnims mark its slice of es_asaAnims and stay 0
// until the second pass of anmBeginEvaluation fills them in.
struct SelectedList {
  FLOAT sl_fElapsed;
  FLOAT sl_fFadeEnd;
  FLOAT sl_fFade;  // 0..1
  PlayedListImp *sl_ppl;
  INDEX sl_iFirstAnim;
  INDEX sl_ctAnims;
};

// An animation that takes part, with its time already turned into a frame and position, so that
// every query of the evaluation uses the same moment.
struct SelectedAnim {
  FLOAT sa_fTime;
  AnimKeyPosition sa_akp;
  PlayedAnimFlags sa_ulFlags;
  FLOAT sa_fStrength;
  PlayedAnimImp *sa_ppa;
  CAnimation *sa_pan;
};

// The one evaluation in progress.
struct EvaluationState {
  CAnimQueue *es_paq = nullptr;
  CAnimQueueImp *es_paqi = nullptr;
  CAnimHost *es_pah = nullptr;
  CStaticStackArray<SelectedList> es_aslLists;  // newest first
  // Grouped by list with the oldest list's animations first, the reverse of es_aslLists; the
  // slices in SelectedList connect the two.
  CStaticStackArray<SelectedAnim> es_asaAnims;
  CEvaluationQuery es_eqStrength;  // anmEvaluateStrength's query
};

// The state is built on the first call and keeps its arrays between evaluations; begin and end
// only reset the used counts.
EvaluationState &State(void) {
  static EvaluationState es;
  return es;
}

// Negative when the start lies ahead of the current animation time. Callers test for that to leave
// out what has not started yet.
FLOAT SecondsSince(Time tmStart) { return FLOAT(timTimeToSeconds(timSubTime(anmGetCurrentTime(), tmStart))); }

void WarnMissingAnimation(CAnimHost *pah, IDENT idAnimation) {
  CResource *pres = pah != nullptr ? pah->GetOwner() : nullptr;
  const CString strFile = pres != nullptr ? pres->GetOwnerFileName() : CString("");
  conPrintOnce(CMT_WARNING, "Can't find animation '%1' in anim host %2.\n", idAnimation.GetText(), strFile);
}

// Frame, position and strength of one played animation; FALSE when it takes
// no part.
BOOL SelectAnimation(const PlayedListImp &pl, PlayedAnimImp &pa, CAnimation *pan, SelectedAnim &sa) {
  const ULONG ulFlags = pa.pai_ulFlags;
  const BOOL bLooping = (ulFlags & PAF_LOOPING) != 0, bReverse = (ulFlags & PAF_REVERSE) != 0;
  // A manually stepped animation ignores the clock: its offset is the whole time, so it moves only
  // when the offset is changed.
  const FLOAT fTime =
      (ulFlags & PAF_MANUAL_STEP) ? pa.pai_fTimeOffset : SecondsSince(pa.pai_tmStartTime) + pa.pai_fTimeOffset;
  const INDEX iFirst = pan->an_iFirstFrame, iLast = pan->an_iLastFrame;
  // A loop also spends one frame's time going from the last frame back to the first. Frames 0 to 9
  // give 10 when looping and 9 otherwise.
  const INDEX ctLoop = iLast - iFirst + (bLooping ? 1 : 0);
  FLOAT fPlayed = pan->an_fFramesPerSec * pa.pai_fSpeedMul * fTime;
  // The extra -1 makes reverse play start on the last frame: at time 0 this is -1, and the
  // non-looping branch below computes iLast + 1 - 1 = iLast.
  if (bReverse) fPlayed = -fPlayed - 1.0f;
  FLOAT fStrength = pa.pai_fAnimStrength;
  FLOAT fPosition;
  BOOL bPastEnd = FALSE;
  // A loop without frames (its last frame is the one before its first)
  // holds its first frame.
  const BOOL bEmptyLoop = bLooping && ctLoop <= 0;
  if (bEmptyLoop) {
    fPosition = FLOAT(iFirst);
  } else if (bLooping) {
    // fmod keeps the sign of its first operand, so reverse play needs the correction below. With
    // frames 0 to 9, -1 stays -1, becomes 9 after adding 10, and gives the last frame.
    FLOAT fInLoop = std::fmod(fPlayed, FLOAT(ctLoop));
    if (fInLoop < 0.0f) fInLoop += FLOAT(ctLoop);
    fPosition = FLOAT(iFirst) + fInLoop;
  } else if (!bReverse) {
    fPosition = FLOAT(iFirst) + fPlayed;
    if (fPosition > FLOAT(iLast)) {
      fPosition = FLOAT(iLast);
      bPastEnd = TRUE;
    }
  } else {
    fPosition = FLOAT(iLast) + 1.0f + fPlayed;
    if (fPosition < FLOAT(iFirst)) {
      fPosition = FLOAT(iFirst);
      bPastEnd = TRUE;
    }
  }
  if (bPastEnd && (ulFlags & PAF_REMOVEONEND)) {
    // Without a fade time the animation is gone at once: fGone stays 1, the strength becomes 0 and
    // the test near the end drops it.
    FLOAT fGone = 1.0f;
    if (pl.pli_fFadeTime != 0.0f) {
      // Measures how long ago the animation ended, as a share of the list's fade time. With 30
      // frames at 1/30 s each, speed 1 and pli_fOoFadeTime 2, the end is at 1 s; at 1.25 s fGone
      // is 0.5 and so is the strength.
      fGone = (fTime - FLOAT(ctLoop) * pan->an_fSecPerFrame / pa.pai_fSpeedMul) * pl.pli_fOoFadeTime;
      if (fGone < 0.0f) fGone = 0.0f;
    }
    fStrength = fGone > 1.0f ? 0.0f : 1.0f - fGone;
  }
  // Compared as floats first: a position that is not a number or lies far
  // outside the frames never reaches the integer conversion.
  const FLOAT fFloor = std::floor(fPosition);
  // The first frame is the fallback for positions before it and for those that fail both
  // comparisons below.
  INDEX iFrame = iFirst;
  if (bEmptyLoop) {
    iFrame = iFirst;
  } else if (fFloor >= FLOAT(iLast)) {
    // A looping position may lie between the last frame and the wrap, such as 9.5 for frames 0 to
    // 9. The frame then stays 9 and the position keeps the fraction.
    iFrame = iLast;
  } else if (fFloor > FLOAT(iFirst)) {
    iFrame = INDEX(fFloor);
  }
  // Written as a negated conjunction so that a time or strength that is not a number also ends
  // here. It drops animations that start later and those without strength; sa is left untouched
  // then.
  if (!(fTime >= 0.0f && fStrength > 0.0f)) return FALSE;
  sa.sa_fTime = fTime;
  sa.sa_akp.akp_iFrame = iFrame;
  sa.sa_akp.akp_fPosition = fPosition;
  sa.sa_akp.akp_bLooping = bLooping;
  sa.sa_akp.akp_ctLoopFrames = ctLoop;
  sa.sa_ulFlags = PlayedAnimFlags(ulFlags);
  sa.sa_fStrength = fStrength;
  sa.sa_ppa = &pa;
  sa.sa_pan = pan;
  return TRUE;
}

// The cast is unchecked. It relies on the lookup table filing each envelope index under the
// envelope's own GetKind, so T must be the class that belongs to iKind. An index outside the
// envelope array gives null.
template <class T> T *EnvelopeOf(CAnimation *pan, const EnvelopeLookup &el, INDEX iKind) {
  const INDEX i = el.el_aiEnvIndices[iKind];
  if (i < 0 || i >= pan->an_caeAnimEnvelopes.Count()) return nullptr;
  return static_cast<T *>(pan->an_caeAnimEnvelopes[i]);
}

// Mixes one animation into the working values of the names it animates.
void MixAnimation(const SelectedAnim &sa, CEvaluationQuery &eq, BOOL bPositions, BOOL bLengths, BOOL bRotations,
                  BOOL bStrengths) {
  CAnimation *pan = sa.sa_pan;
  const CStaticStackArray<EnvelopeLookup> &ael = pan->an_aelEnvelopeLookupTable;
  const FLOAT s = sa.sa_fStrength;
  INDEX iName = 0, iEntry = 0;
  // Walks two lists in step, which needs both in ascending anmCompareIdents order; the table is
  // sorted when it is built, and the query's names must be too. For names A, C and entries B, C: A
  // is passed over, then B, and C is mixed. Names without an entry keep their working values.
  while (iName < eq.eq_aidEnvelopes.Count() && iEntry < ael.Count()) {
    const INDEX iOrder = anmCompareIdents(eq.eq_aidEnvelopes[iName], ael[iEntry].el_idEnvelopeName);
    if (iOrder < 0) {
      iName++;
      continue;
    }
    if (iOrder > 0) {
      iEntry++;
      continue;
    }
    const EnvelopeLookup &el = ael[iEntry];
    if (bPositions) {
      Vector3f v;
      if (bLengths) {
        const CVec3LenAnimEnvelope *pae = EnvelopeOf<CVec3LenAnimEnvelope>(pan, el, AEK_VEC3LEN);
        // Positions with lengths come from a different envelope kind, which also takes this name's
        // entry of eq_afPosLengths. When there is no envelope or the interpolation fails, the
        // working value stays as it was.
        if (pae != nullptr && anmInterpolate(*pae, sa.sa_akp, eq.eq_afPosLengths[iName], v)) {
          anmMix(eq.eq_apePositions[iName].er_vTemporary, v, s);
        }
      } else {
        const CVec3AnimEnvelope *pae = EnvelopeOf<CVec3AnimEnvelope>(pan, el, AEK_VEC3);
        if (pae != nullptr && anmInterpolate(*pae, sa.sa_akp, v)) anmMix(eq.eq_apePositions[iName].er_vTemporary, v, s);
      }
    }
    if (bRotations) {
      const CQuatAnimEnvelope *pae = EnvelopeOf<CQuatAnimEnvelope>(pan, el, AEK_QUAT);
      Quaternion4f q;
      if (pae != nullptr && anmInterpolate(*pae, sa.sa_akp, q)) anmMix(eq.eq_areRotations[iName].er_vTemporary, q, s);
    }
    if (bStrengths) {
      const CFloatAnimEnvelope *pae = EnvelopeOf<CFloatAnimEnvelope>(pan, el, AEK_FLOAT);
      FLOAT f;
      if (pae != nullptr && anmInterpolate(*pae, sa.sa_akp, f)) anmMix(eq.eq_aseStrengths[iName].er_vTemporary, f, s);
    }
    // Colour envelopes are not mixed: the evaluation has no colour blending.
    iName++;
    iEntry++;
  }
}

// Fades the working values into the results by the list's fade factor.
void FadeIntoResults(FLOAT fFade, CEvaluationQuery &eq, BOOL bPositions, BOOL bRotations, BOOL bStrengths,
                     BOOL bColors) {
  // The working values are not reset here, so the next newer list builds on them.
  for (INDEX i = 0; i < eq.eq_aidEnvelopes.Count(); i++) {
    // At full fade the results are replaced outright, so nothing of the older lists' results
    // remains. Colours are carried over only in this case.
    if (fFade >= 1.0f) {
      if (bPositions) eq.eq_apePositions[i].er_vResult = eq.eq_apePositions[i].er_vTemporary;
      if (bRotations) eq.eq_areRotations[i].er_vResult = eq.eq_areRotations[i].er_vTemporary;
      if (bStrengths) eq.eq_aseStrengths[i].er_vResult = eq.eq_aseStrengths[i].er_vTemporary;
      if (bColors) eq.eq_aceColors[i].er_vResult = eq.eq_aceColors[i].er_vTemporary;
      continue;
    }
    if (bPositions) anmMix(eq.eq_apePositions[i].er_vResult, eq.eq_apePositions[i].er_vTemporary, fFade);
    if (bRotations) anmMix(eq.eq_areRotations[i].er_vResult, eq.eq_areRotations[i].er_vTemporary, fFade);
    if (bStrengths) anmMix(eq.eq_aseStrengths[i].er_vResult, eq.eq_aseStrengths[i].er_vTemporary, fFade);
  }
}
}  // namespace

BOOL anmBeginEvaluation(CAnimQueue *paq) {
  EvaluationState &es = State();
  // Clearing comes before the argument check, so that after a failed begin the queries find no
  // lists and no handlers, and the end has nothing to notify.
  es.es_aslLists.ssa_ctUsed = 0;
  es.es_asaAnims.ssa_ctUsed = 0;
  es.es_paq = nullptr;
  es.es_paqi = nullptr;
  es.es_pah = nullptr;
  if (CODEGUARD_FAILS(paq != nullptr && paq->aq_paqi != nullptr)) return FALSE;
  es.es_paq = paq;
  es.es_paqi = paq->aq_paqi;
  es.es_pah = paq->GetAnimHostForEvaluation();
  CAnimQueueImp &aqi = *es.es_paqi;

  // The queue stores the oldest list first, so walking backwards meets the newest first and can
  // stop at the first one that covers the rest.
  for (INDEX i = aqi.aq_aplLists.Count() - 1; i >= 0; i--) {
    PlayedListImp &pl = aqi.aq_aplLists[i];
    const FLOAT fElapsed = SecondsSince(pl.pli_tmStartTime);
    if (fElapsed < 0.0f) continue;
    // A fade time of 0 means fully visible at once. Otherwise, with a fade time of 0.25 s and
    // pli_fOoFadeTime 4, an elapsed 0.1 s gives 0.4.
    FLOAT fFade = pl.pli_fFadeTime != 0.0f ? fElapsed * pl.pli_fOoFadeTime : 1.0f;
    if (fFade > 1.0f) fFade = 1.0f;
    SelectedList &sl = es.es_aslLists.Push();
    sl = SelectedList{fElapsed, fElapsed + pl.pli_fFadeTime, fFade, &pl, 0, 0};
    // A list that has faded in fully covers everything older.
    if (fElapsed >= pl.pli_fFadeTime) break;
  }

  BOOL bPlays = FALSE;
  // Runs from the oldest selected list to the newest, so each list's animations land in
  // es_asaAnims as one unbroken slice.
  for (INDEX iList = es.es_aslLists.Count() - 1; iList >= 0; iList--) {
    SelectedList &sl = es.es_aslLists[iList];
    sl.sl_iFirstAnim = es.es_asaAnims.Count();
    PlayedListImp &pl = *sl.sl_ppl;
    // Counted before the lookup, so a list whose animations are all missing or without strength
    // still makes the result TRUE.
    if (pl.pli_apaPlayedAnims.Count() > 0) bPlays = TRUE;
    for (INDEX iAnim = 0; iAnim < pl.pli_apaPlayedAnims.Count(); iAnim++) {
      PlayedAnimImp &pa = pl.pli_apaPlayedAnims[iAnim];
      CAnimation *pan =
          es.es_pah != nullptr ? anmFindAnimation(es.es_pah->ah_aasiAnimSets, pa.pai_idAnimation) : nullptr;
      if (pan == nullptr) {
        WarnMissingAnimation(es.es_pah, pa.pai_idAnimation);
        continue;
      }
      SelectedAnim sa;
      if (SelectAnimation(pl, pa, pan, sa)) es.es_asaAnims.Push() = sa;
    }
    sl.sl_ctAnims = es.es_asaAnims.Count() - sl.sl_iFirstAnim;
  }

  CDynamicContainer<CMotionHandler> &cmh = aqi.aq_amhMotionHandlers;
  // Handlers are notified after the selection is complete, and also when no list is visible.
  for (INDEX i = 0; i < cmh.Count(); i++) cmh[i]->OnBeginEvaluation();
  return bPlays || cmh.Count() > 0;
}

void anmEndEvaluation(void) {
  EvaluationState &es = State();
  // Null after a failed begin or when no evaluation is open. The handlers are told before the
  // state is cleared.
  if (es.es_paqi != nullptr) {
    CDynamicContainer<CMotionHandler> &cmh = es.es_paqi->aq_amhMotionHandlers;
    for (INDEX i = 0; i < cmh.Count(); i++) cmh[i]->OnEndEvaluation();
  }
  es.es_aslLists.ssa_ctUsed = 0;
  es.es_asaAnims.ssa_ctUsed = 0;
  es.es_paq = nullptr;
  es.es_paqi = nullptr;
  es.es_pah = nullptr;
}

// The caller must seed the temporary and result values first, as anmEvaluateStrength does, because
// the mixing starts from whatever they hold.
void anmEvaluateQuery(CEvaluationQuery &eq) {
  EvaluationState &es = State();
  const BOOL bPositions = eq.HasPositions(), bLengths = eq.HasLengths(), bRotations = eq.HasRotations();
  const BOOL bStrengths = eq.HasStrengths(), bColors = eq.HasColors();
  // Oldest first; each list continues from the working values the lists
  // before it left.
  for (INDEX iList = es.es_aslLists.Count() - 1; iList >= 0; iList--) {
    const SelectedList &sl = es.es_aslLists[iList];
    for (INDEX i = 0; i < sl.sl_ctAnims; i++) {
      MixAnimation(es.es_asaAnims[sl.sl_iFirstAnim + i], eq, bPositions, bLengths, bRotations, bStrengths);
    }
    FadeIntoResults(sl.sl_fFade, eq, bPositions, bRotations, bStrengths, bColors);
  }
  if (es.es_paqi == nullptr) return;
  CDynamicContainer<CMotionHandler> &cmh = es.es_paqi->aq_amhMotionHandlers;
  // Handlers run after all lists have been faded in and in the order they were added, so a later
  // one sees what an earlier one left in the query.
  for (INDEX i = 0; i < cmh.Count(); i++) cmh[i]->ApplyToQuery(eq);
}

FLOAT anmEvaluateStrength(FLOAT fDefault, IDENT idEnvelope) {
  CEvaluationQuery &eq = State().es_eqStrength;
  eq.Clear();
  eq.eq_aidEnvelopes.Push() = idEnvelope;
  CStrengthEval &se = eq.eq_aseStrengths.Push();
  // All three values get the default: the first mix starts from the temporary one, and the result
  // stays at the default when nothing animates the name.
  se.er_vDefault = se.er_vTemporary = se.er_vResult = fDefault;
  anmEvaluateQuery(eq);
  return eq.eq_aseStrengths[0].er_vResult;
}
