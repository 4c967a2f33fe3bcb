/*
 * Builds animation data and queue records in memory for the tests. Envelopes go into an animation,
 * animations into a set, sets into a host; the lookup tables are filled once NewAnimSet has added
 * its animations. Played lists and animations are written straight into the queue's own records,
 * so these functions must keep its counters and the stored reciprocals in step themselves.
 */
#include "tests/engine/model/anim_test_support.h"

#include "tests/engine/model/model_test_support.h"

namespace {
// Keys are stored in the order given, unsorted, which lets a test make an envelope whose frames go
// back; an empty list gives one without keys. Prepare is called once the keys are in place.
template <class Envelope, class Value>
Envelope *FillEnvelope(Envelope *pae, const char *strTarget, std::initializer_list<std::pair<INDEX, Value>> akeys) {
  pae->ae_idTargetName = IDENT::FromText(strTarget);
  pae->ae_aafKeyFrames.New(INDEX(akeys.size()));
  INDEX i = 0;
  for (const auto &key : akeys) {
    pae->ae_aafKeyFrames[i].af_iFrameNumber = key.first;
    pae->ae_aafKeyFrames[i].af_Value = key.second;
    i++;
  }
  pae->Prepare();
  return pae;
}
}  // namespace

CFloatAnimEnvelope *NewFloatEnvelope(const char *strTarget, std::initializer_list<std::pair<INDEX, FLOAT>> akeys) {
  return FillEnvelope(NewObject<CFloatAnimEnvelope>(), strTarget, akeys);
}

CVec3AnimEnvelope *NewVec3Envelope(const char *strTarget, std::initializer_list<std::pair<INDEX, Vector3f>> akeys) {
  return FillEnvelope(NewObject<CVec3AnimEnvelope>(), strTarget, akeys);
}

CVec3LenAnimEnvelope *NewVec3LenEnvelope(const char *strTarget, FLOAT fOneOverLength,
                                         std::initializer_list<std::pair<INDEX, Vector3f>> akeys) {
  CVec3LenAnimEnvelope *pae = FillEnvelope(NewObject<CVec3LenAnimEnvelope>(), strTarget, akeys);
  pae->ae_fOneOverLength = fOneOverLength;
  return pae;
}

CQuatAnimEnvelope *NewQuatEnvelope(const char *strTarget, std::initializer_list<std::pair<INDEX, Quaternion4f>> akeys) {
  return FillEnvelope(NewObject<CQuatAnimEnvelope>(), strTarget, akeys);
}

// The frame rates stay at their defaults, and the lookup table is not filled until the animation
// goes into NewAnimSet.
CAnimation *NewAnimation(const char *strName, INDEX iFirst, INDEX iLast, std::initializer_list<CAnimEnvelope *> aae) {
  CAnimation *pan = NewObject<CAnimation>();
  pan->an_idAnimationName = IDENT::FromText(strName);
  pan->an_iFirstFrame = iFirst;
  pan->an_iLastFrame = iLast;
  for (CAnimEnvelope *pae : aae) pan->an_caeAnimEnvelopes.Add(pae);
  return pan;
}

CAnimSet *NewAnimSet(std::initializer_list<CAnimation *> aan) {
  CAnimSet *pas = NewObject<CAnimSet>();
  for (CAnimation *pan : aan) pas->as_canAnimations.Add(pan);
  anmBuildLookupTables(pas);
  return pas;
}

void SetHostAnimSets(CAnimHost &ah, std::initializer_list<CAnimSet *> aas) {
  ah.ah_aasiAnimSets.New(INDEX(aas.size()));
  INDEX i = 0;
  for (CAnimSet *pas : aas) ah.ah_aasiAnimSets[i++].asi_pasAnimSet = pas;
}

INDEX AddPlayedList(CAnimQueue &aq, FLOAT fStartTime, FLOAT fFadeTime) {
  CAnimQueueImp &aqi = *aq.aq_paqi;
  PlayedListImp &pl = aqi.aq_aplLists.Push();
  // The identifier comes from a running counter and not from the position in the array, so it goes
  // on rising after a test clears the lists.
  pl.pli_ulIdent = aqi.aq_ulPlayedLists++;
  pl.pli_tmStartTime = Time::FromSeconds(fStartTime);
  pl.pli_fFadeTime = fFadeTime;
  // A fade of 2 s gives 0.5; a fade of 0 has no reciprocal and gets 0, so no division by zero
  // takes place.
  pl.pli_fOoFadeTime = fFadeTime != 0.0f ? 1.0f / fFadeTime : 0.0f;
  aqi.aq_ulAge++;
  return aqi.aq_aplLists.Count() - 1;
}

PlayedAnimImp &AddPlayedAnim(CAnimQueue &aq, INDEX iList, const char *strAnimation, FLOAT fStartTime, ULONG ulFlags,
                             FLOAT fStrength, FLOAT fSpeed) {
  CAnimQueueImp &aqi = *aq.aq_paqi;
  PlayedListImp &pl = aqi.aq_aplLists[iList];
  PlayedAnimImp &pa = pl.pli_apaPlayedAnims.Push();
  // A whole new record first, so that fields not set below, such as pai_fTimeOffset, hold their
  // defaults.
  pa = PlayedAnimImp();
  pa.pai_ulIdent = aqi.aq_ulPlayedAnims++;
  pa.pai_tmStartTime = Time::FromSeconds(fStartTime);
  pa.pai_fSpeedMul = fSpeed;
  pa.pai_fOoSpeedMul = fSpeed != 0.0f ? 1.0f / fSpeed : 0.0f;
  pa.pai_fAnimStrength = fStrength;
  pa.pai_idAnimation = IDENT::FromText(strAnimation);
  pa.pai_ulFlags = PlayedAnimFlags(ulFlags);
  aqi.aq_ulAge++;
  return pa;
}
