/*
 * Lends cache records to model instances and takes them back by age. A record is on the used list,
 * on the free list, or on neither once the service has stopped; owner and record point at each
 * other, and both pointers are cleared together. The first request in a frame purges old records
 * before anything is handed out. A caller gets a record, checks whether it is valid, fills it if
 * not and then touches it, which sets the stamps that validity and purging rely on. A shared
 * neutral record answers when caching is not possible.
 */
#include "engine/model/model_cache.h"

#include <algorithm>

#include "core/errors/code_guard.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_operations.h"
#include "core/modules/service.h"
#include "engine/model/anim_time.h"
#include "engine/model/model_instance.h"
#include "platform/gfx/canvas.h"

BOOL mdl_bCacheAnimations = 1;
INDEX mdl_ctMaxCachedModels = 64;

namespace {
constexpr INDEX MIC_MAX_RECORDS = 2048;
// Equal to the time a new record starts with. It stands for no fill at all, so that a recycled
// record does not match the current animation time.
constexpr SQUAD MIC_NEVER = -4294967296LL;

// Created by the service; null before it starts and after it stops.
struct ModelCacheLists {
  CListHead *mcl_plhUsed = nullptr;
  CListHead *mcl_plhFree = nullptr;
  INDEX mcl_ctUsed = 0;
  INDEX mcl_ctFree = 0;
  INDEX mcl_iLastPurge = -1;
};

ModelCacheLists &Lists(void) {
  static ModelCacheLists mcl;
  return mcl;
}

// Steps back from the embedded list node to the record around it; the pointer must be the
// mic_lnNode of a record, not an end node of the list.
CModelInstanceCache *RecordOf(CListNode *pln) {
  return reinterpret_cast<CModelInstanceCache *>(reinterpret_cast<UBYTE *>(pln) -
                                                 offsetof(CModelInstanceCache, mic_lnNode));
}

void FreeRecord(CModelInstanceCache *pmic) { mdDeleteObject(mdGetType<CModelInstanceCache>(), pmic); }

INDEX CurrentFrame(void) { return INDEX(gfx_ulFrameNumber); }

void ForgetOwner(CModelInstanceCache *pmic) {
  // The owner's pointer is cleared only if it still names this record, so a newer record of the
  // same owner is not lost.
  if (pmic->mic_pmiOwner != nullptr && pmic->mic_pmiOwner->mi_pmicCache == pmic) {
    pmic->mic_pmiOwner->mi_pmicCache = nullptr;
  }
  pmic->mic_pmiOwner = nullptr;
}

// Unlinks the record, lowers the count of its list and frees it.
void DestroyRecord(CModelInstanceCache *pmic) {
  ModelCacheLists &mcl = Lists();
  if (pmic->mic_lnNode.IsLinked()) {
    pmic->mic_lnNode.Unlink();
    // The flag decides which count goes down, so it must match the list the record is linked in.
    if (pmic->mic_bCacheUsed) {
      mcl.mcl_ctUsed--;
    } else {
      mcl.mcl_ctFree--;
    }
  }
  ForgetOwner(pmic);
  FreeRecord(pmic);
}

void DestroyList(CListHead &lh) {
  while (!lh.IsEmpty()) DestroyRecord(RecordOf(lh.First()));
}

void Purge(INDEX ctAgeLimit) {
  ModelCacheLists &mcl = Lists();
  // The limit is an open variable, so it is brought into 0 to 2048 before use.
  mdl_ctMaxCachedModels = std::clamp(mdl_ctMaxCachedModels, INDEX(0), MIC_MAX_RECORDS);
  if (mcl.mcl_plhUsed == nullptr) return;
  // With a limit of 64, 60 used and 5 free records exceed it and both lists are emptied. Owners
  // lose their pointers in the process and ask for new records later.
  if (mdl_ctMaxCachedModels < mcl.mcl_ctUsed + mcl.mcl_ctFree) {
    DestroyList(*mcl.mcl_plhUsed);
    DestroyList(*mcl.mcl_plhFree);
  }
  const INDEX iFrame = CurrentFrame();
  CListNode *pln = mcl.mcl_plhUsed->First();
  // The node without a successor is the list's end marker, not a record.
  while (pln->ln_pNext != nullptr) {
    // Read before the release, which moves the node to the free list and changes its links.
    CListNode *plnNext = pln->ln_pNext;
    CModelInstanceCache *pmic = RecordOf(pln);
    if (iFrame - pmic->mic_iLastAccess > ctAgeLimit) mdlReleaseModelInstanceCache(pmic);
    pln = plnNext;
  }
}
}  // namespace

CModelInstanceCache::CModelInstanceCache(void) {
  mic_amBoneTransform.SetGrowStep(1);
  mic_aceModels.SetGrowStep(1);
}

CModelInstanceCache::~CModelInstanceCache() { mic_lnNode.UnlinkIfLinked(); }

CModelInstanceCache *mdlGetNeutralModelInstanceCache(void) {
  // One record for all callers. It has no owner and is on no list, and the functions that test,
  // touch or release records turn it away.
  static CModelInstanceCache micNeutral;
  return &micNeutral;
}

CModelInstanceCache *mdlGetModelInstanceCache(CModelInstance *pmi) {
  ModelCacheLists &mcl = Lists();
  const INDEX iFrame = CurrentFrame();
  if (mcl.mcl_iLastPurge < iFrame) {
    // The limit is the number of frames since the last purge plus one, so a pause in rendering
    // does not make every record look old. With purges at frames 10 and 11 the limit is 2: a
    // record filled at frame 9 stays, one filled at frame 8 goes.
    Purge(iFrame - mcl.mcl_iLastPurge + 1);
    mcl.mcl_iLastPurge = iFrame;
  }
  CModelInstanceCache *pmicNeutral = mdlGetNeutralModelInstanceCache();
  if (CODEGUARD_FAILS(pmi != nullptr) || !mdl_bCacheAnimations) return pmicNeutral;
  if (pmi->mi_pmicCache != nullptr) return pmi->mi_pmicCache;
  // Without the service's lists there is nowhere to keep a record.
  if (mcl.mcl_plhUsed == nullptr || mcl.mcl_ctUsed >= mdl_ctMaxCachedModels) return pmicNeutral;

  CModelInstanceCache *pmic;
  // A recycled record is preferred, since its arrays can be used again; a new one is made only
  // when none waits.
  if (!mcl.mcl_plhFree->IsEmpty()) {
    pmic = RecordOf(mcl.mcl_plhFree->First());
    pmic->mic_lnNode.Unlink();
    mcl.mcl_ctFree--;
  } else {
    pmic = static_cast<CModelInstanceCache *>(mdCreateObject(mdGetType<CModelInstanceCache>()).mp_pvObject);
  }
  pmic->mic_pmiOwner = pmi;
  pmi->mi_pmicCache = pmic;
  pmic->mic_bCacheUsed = TRUE;
  mcl.mcl_plhUsed->AddHead(pmic->mic_lnNode);
  mcl.mcl_ctUsed++;
  return pmic;
}

BOOL mdlIsModelInstanceCacheValid(const CModelInstanceCache *pmic) {
  // The time must match exactly, so any step of the animation clock makes the transforms stale.
  return mdl_bCacheAnimations && pmic != nullptr && pmic != mdlGetNeutralModelInstanceCache() &&
         pmic->mic_tmLastAccess.value == anmGetCurrentTime().value;
}

void mdlTouchModelInstanceCache(CModelInstanceCache *pmic) {
  if (pmic == nullptr || pmic == mdlGetNeutralModelInstanceCache()) return;
  // A record orphaned by the service's stop stays off the lists.
  if (pmic->mic_lnNode.IsLinked()) {
    pmic->mic_lnNode.Unlink();
    Lists().mcl_plhUsed->AddHead(pmic->mic_lnNode);
  }
  pmic->mic_iLastAccess = CurrentFrame();
  pmic->mic_tmLastAccess = anmGetCurrentTime();
}

void mdlReleaseModelInstanceCache(CModelInstanceCache *pmic) {
  if (pmic == nullptr || pmic == mdlGetNeutralModelInstanceCache()) return;
  ModelCacheLists &mcl = Lists();
  // Records the service's stop left with their instances belong to no list
  // any more: giving one back only frees it.
  if (!pmic->mic_lnNode.IsLinked()) {
    ForgetOwner(pmic);
    FreeRecord(pmic);
    return;
  }
  // A record already on the free list is left alone, so a second release does not upset the
  // counts.
  if (!pmic->mic_bCacheUsed) return;
  pmic->mic_lnNode.Unlink();
  mcl.mcl_ctUsed--;
  mcl.mcl_ctFree++;
  ForgetOwner(pmic);
  pmic->mic_bCacheUsed = FALSE;
  mcl.mcl_plhFree->AddHead(pmic->mic_lnNode);
  pmic->mic_iLastAccess = -1;
  pmic->mic_tmLastAccess = Time(MIC_NEVER);
  // Only the used counts drop to zero; the storage stays with the record for its next owner.
  pmic->mic_amBoneTransform.ssa_ctUsed = 0;
  pmic->mic_aceModels.ssa_ctUsed = 0;
}

INDEX mdlGetUsedModelInstanceCacheCount(void) { return Lists().mcl_ctUsed; }
INDEX mdlGetFreeModelInstanceCacheCount(void) { return Lists().mcl_ctFree; }

void mdlStartModelCacheService(void) {
  ModelCacheLists &mcl = Lists();
  // Starting twice keeps the lists and counts of the first start.
  if (mcl.mcl_plhUsed != nullptr) return;
  mcl.mcl_plhUsed = new CListHead;
  mcl.mcl_plhFree = new CListHead;
  mcl.mcl_ctUsed = 0;
  mcl.mcl_ctFree = 0;
  // A restarted service purges from its first frame on, whatever frame the
  // previous run had reached (the frame counter may have been set back).
  mcl.mcl_iLastPurge = -1;
}

void mdlStopModelCacheService(void) {
  ModelCacheLists &mcl = Lists();
  if (mcl.mcl_plhUsed == nullptr) return;
  // Free records have no owner to release them later, so they are destroyed here.
  DestroyList(*mcl.mcl_plhFree);
  // Records still handed out stay with their instances, off every list.
  mcl.mcl_plhUsed->RemoveAll();
  delete mcl.mcl_plhFree;
  delete mcl.mcl_plhUsed;
  mcl.mcl_plhFree = nullptr;
  mcl.mcl_plhUsed = nullptr;
  mcl.mcl_ctUsed = 0;
  mcl.mcl_ctFree = 0;
}

SVC_SERVICE(Engine, mdl_svcModelCache, "ModelCache", "Application", 11, 100, SST_AUTOMATIC, &mdlStartModelCacheService,
            &mdlStopModelCacheService)

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CModelInstanceCache, 1)
    MD_MEMBER(BOOL, mic_bCacheUsed, 1, 0)
    MD_MEMBER(ULONG, mic_ulQueueAge, 2, 0)
    MD_MEMBER(INDEX, mic_iLastAccess, 3, 0)
    MD_MEMBER(Time, mic_tmLastAccess, 4, 0)
    MD_MEMBER(CModelInstance *, mic_pmiOwner, 5, 0)
    MD_MEMBER(CStaticStackArray<Matrix34f>, mic_amBoneTransform, 6, 0)
  MD_END_CLASS()

  MD_VARIABLE(BOOL, mdl_bCacheAnimations, 0)
  MD_VARIABLE(INDEX, mdl_ctMaxCachedModels, 0)
}
