#pragma once
// What the animation tests share: envelopes, animations and sets built in
// memory, a queue over a host of the test's choice, and the animation time
// put back after each test.

#include <initializer_list>
#include <utility>

#include "engine/model/anim_envelope.h"
#include "engine/model/anim_host.h"
#include "engine/model/anim_queue.h"
#include "engine/model/anim_set.h"
#include "engine/model/anim_time.h"

// A queue that evaluates through the host it is given.
class CTestAnimQueue : public CAnimQueue {
public:
  CAnimHost *taq_pah = nullptr;
  CAnimHost *GetAnimHost(void) override { return taq_pah; }
  CAnimHost *GetAnimHostForEvaluation(void) override { return taq_pah; }
};

CFloatAnimEnvelope *NewFloatEnvelope(const char *strTarget, std::initializer_list<std::pair<INDEX, FLOAT>> akeys);
CVec3AnimEnvelope *NewVec3Envelope(const char *strTarget, std::initializer_list<std::pair<INDEX, Vector3f>> akeys);
CVec3LenAnimEnvelope *NewVec3LenEnvelope(const char *strTarget, FLOAT fOneOverLength,
                                         std::initializer_list<std::pair<INDEX, Vector3f>> akeys);
CQuatAnimEnvelope *NewQuatEnvelope(const char *strTarget, std::initializer_list<std::pair<INDEX, Quaternion4f>> akeys);

// An animation over the frames, owning the envelopes; its table built.
CAnimation *NewAnimation(const char *strName, INDEX iFirst, INDEX iLast, std::initializer_list<CAnimEnvelope *> aae);
// A set holding the animations, tables built.
CAnimSet *NewAnimSet(std::initializer_list<CAnimation *> aan);
// Makes the host hold the sets, in order.
void SetHostAnimSets(CAnimHost &ah, std::initializer_list<CAnimSet *> aas);

// One played list appended to the queue (the age raised, as every change
// must), started at the time in seconds with the fade time; its index.
INDEX AddPlayedList(CAnimQueue &aq, FLOAT fStartTime, FLOAT fFadeTime);
// One played animation appended to the list; valid until the next change.
PlayedAnimImp &AddPlayedAnim(CAnimQueue &aq, INDEX iList, const char *strAnimation, FLOAT fStartTime, ULONG ulFlags = 0,
                             FLOAT fStrength = 1.0f, FLOAT fSpeed = 1.0f);

// Sets the animation time for a scope and puts the previous one back.
class CScopedAnimTime {
public:
  explicit CScopedAnimTime(FLOAT fSeconds) : sat_tmSaved(anmGetCurrentTime()) { Set(fSeconds); }
  ~CScopedAnimTime() { anmSetCurrentTime(sat_tmSaved); }
  CScopedAnimTime(const CScopedAnimTime &) = delete;
  CScopedAnimTime &operator=(const CScopedAnimTime &) = delete;
  void Set(FLOAT fSeconds) { anmSetCurrentTime(Time::FromSeconds(fSeconds)); }

private:
  Time sat_tmSaved;
};
