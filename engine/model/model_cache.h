#pragma once
// The model instance cache: for a bounded number of model instances, the
// bone transforms last computed for them, stamped with the animation time
// and frame, so that drawing an instance again at the same animation time
// (other views, shadows, reflections) skips evaluating its skeleton. Records
// are handed out on request, recycled through a free list and taken back
// from instances that were not drawn for a while. No lock: only the thread
// that renders uses it.

#include "core/containers/list.h"
#include "core/containers/static_stack_array.h"
#include "core/math/matrix.h"
#include "core/meta/types/type_variable.h"
#include "core/time/time.h"
#include "core/types.h"

class CModelInstance;
class CSkeletonLOD;

// What precaching compares per precached model before it reuses the bone
// transforms.
struct ModelCacheEntry {
  BOOL mce_bAnimated = FALSE;
  CSkeletonLOD *mce_pslodLOD = nullptr;
};

class CModelInstanceCache {
public:
  BOOL mic_bCacheUsed = FALSE;                  // on the used list
  ULONG mic_ulQueueAge = 0xFFFFFFFFu;           // the owner's anim-queue age of the transforms
  INDEX mic_iLastAccess = -1;                   // frame of the last fill
  Time mic_tmLastAccess = Time(-4294967296LL);  // animation time of the transforms
  CModelInstance *mic_pmiOwner = nullptr;
  CStaticStackArray<Matrix34f> mic_amBoneTransform;
  CStaticStackArray<ModelCacheEntry> mic_aceModels;  // one per precached model
  CListNode mic_lnNode;                              // on the used or the free list; off both when orphaned

  CModelInstanceCache(void);
  ~CModelInstanceCache();
  CModelInstanceCache(const CModelInstanceCache &) = delete;
  CModelInstanceCache &operator=(const CModelInstanceCache &) = delete;
};

extern BOOL mdl_bCacheAnimations;
extern INDEX mdl_ctMaxCachedModels;

// The record to use for the instance now: its own, a free or new one, or
// the neutral record when caching is off, full or not started.
CModelInstanceCache *mdlGetModelInstanceCache(CModelInstance *pmi);
// Caching is on, the record is not the neutral one and holds transforms of
// the current animation time.
BOOL mdlIsModelInstanceCacheValid(const CModelInstanceCache *pmic);
// After a fill: the record goes to the head of the used list, stamped with
// the current frame and animation time.
void mdlTouchModelInstanceCache(CModelInstanceCache *pmic);
CModelInstanceCache *mdlGetNeutralModelInstanceCache(void);
// Gives a record back (its owner is being destroyed); null is allowed.
void mdlReleaseModelInstanceCache(CModelInstanceCache *pmic);
// How many records are handed out and how many wait on the free list.
INDEX mdlGetUsedModelInstanceCacheCount(void);
INDEX mdlGetFreeModelInstanceCacheCount(void);

// The start and stop of "Service.ModelCache".
void mdlStartModelCacheService(void);
void mdlStopModelCacheService(void);
