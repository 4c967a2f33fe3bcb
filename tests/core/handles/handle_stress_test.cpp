// Reference counts and weak handles used from many threads at once, while
// other objects with handles are created and freed: no lost count, no stale
// or wrong handle, and no deadlock between the handle table and the
// allocation mutex.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "core/objects/ptr.h"

namespace {
std::atomic<INDEX> _ctDeleted{0};

class CSharedObject : public CSmartObject {
public:
  CDataType *mdGetDataType(void) const override { return nullptr; }
  void OnUnreferenced(void) override {
    _ctDeleted.fetch_add(1);
    memDeleteObject(this);
  }
};

CSharedObject *NewObject(void) { return new (static_cast<CDataType *>(nullptr)) CSharedObject(); }

const INDEX _ctThreads = 8;
const INDEX _ctShared = 16;
const INDEX _ctOpsPerStep = 4;  // AddRef, two look-ups, Release
const INDEX _ctStepsPerThread = 1000000 / _ctOpsPerStep / _ctThreads;
const INDEX _iPrivateEvery = 16;  // a step that also makes and frees its own object
}  // namespace

TEST(WeakHandleStress, EightThreadsShareObjectsAndHandles) {
  // The count of deletions goes on from an earlier run of the test.
  const INDEX ctDeletedBefore = _ctDeleted.load();
  std::vector<Ptr<CSharedObject>> apShared(_ctShared);
  ULONG aulShared[_ctShared];
  for (INDEX i = 0; i < _ctShared; i++) {
    apShared[i] = NewObject();
    aulShared[i] = hdlPointerToHandle(apShared[i].Get());
  }

  std::atomic<INDEX> ctWrong{0};
  std::atomic<INDEX> ctPrivate{0};
  auto work = [&](INDEX iThread) {
    for (INDEX iStep = 0; iStep < _ctStepsPerThread; iStep++) {
      const INDEX iShared = (iStep + iThread) % _ctShared;
      CSharedObject *pso = apShared[iShared].Get();
      CSmartObject::AddRef(pso);
      if (hdlHandleToPointer(aulShared[iShared]) != pso) ctWrong++;
      if (hdlPointerToHandle(pso) != aulShared[iShared]) ctWrong++;
      if (CSmartObject::Release(pso) <= 0) ctWrong++;

      if (iStep % _iPrivateEvery == 0) {
        Ptr<CSharedObject> pOwn = NewObject();
        const ULONG ulOwn = hdlPointerToHandle(pOwn.Get());
        if (hdlHandleToPointer(ulOwn) != pOwn.Get()) ctWrong++;
        pOwn.Reset();
        if (hdlHandleToPointer(ulOwn) != nullptr) ctWrong++;
        ctPrivate++;
      }
    }
  };
  std::vector<std::thread> athr;
  for (INDEX i = 0; i < _ctThreads; i++) athr.emplace_back(work, i);
  for (std::thread &thr : athr) thr.join();

  EXPECT_EQ(ctWrong.load(), 0);
  EXPECT_EQ(_ctDeleted.load() - ctDeletedBefore, ctPrivate.load());
  for (INDEX i = 0; i < _ctShared; i++) {
    EXPECT_EQ(apShared[i]->GetRefCount(), 1);
    EXPECT_EQ(hdlHandleToPointer(aulShared[i]), apShared[i].Get());
  }
  apShared.clear();
  EXPECT_EQ(_ctDeleted.load() - ctDeletedBefore, ctPrivate.load() + _ctShared);
  for (INDEX i = 0; i < _ctShared; i++) EXPECT_EQ(hdlHandleToPointer(aulShared[i]), nullptr);
}

namespace {
const INDEX _ctGrowingObjects = 3 * 4096 + 100;  // across several runs of new slots
const INDEX _ctReaders = 4;

struct PublishedHandle {
  std::atomic<ULONG> ph_ulHandle{0};
  std::atomic<void *> ph_pvObject{nullptr};
  std::atomic<BOOL> ph_bFreed{FALSE};
};
}  // namespace

TEST(WeakHandleStress, LookupsWhileSlotsAreAddedReleasedAndReused) {
  // One thread makes objects with handles and frees every other one at
  // once, so that the table keeps growing and reusing slots; the others
  // resolve every handle published so far, without a pause.
  std::vector<PublishedHandle> aph(_ctGrowingObjects);
  std::atomic<INDEX> ctPublished{0};
  std::atomic<INDEX> ctWrong{0};
  auto read = [&] {
    for (;;) {
      const INDEX ct = ctPublished.load(std::memory_order_acquire);
      for (INDEX i = 0; i < ct; i++) {
        const BOOL bFreed = aph[i].ph_bFreed.load(std::memory_order_acquire);
        void *pv = hdlHandleToPointer(aph[i].ph_ulHandle.load(std::memory_order_relaxed));
        // A kept object always; a freed one only until its free is seen.
        if (pv != aph[i].ph_pvObject.load(std::memory_order_relaxed) && !(pv == nullptr && i % 2 == 1)) ctWrong++;
        if (bFreed && pv != nullptr) ctWrong++;
      }
      if (ct == _ctGrowingObjects) return;
    }
  };
  std::vector<std::thread> athr;
  for (INDEX i = 0; i < _ctReaders; i++) athr.emplace_back(read);
  for (INDEX i = 0; i < _ctGrowingObjects; i++) {
    void *pv = memAllocate(32, nullptr);
    aph[i].ph_pvObject.store(pv, std::memory_order_relaxed);
    aph[i].ph_ulHandle.store(hdlPointerToHandle(pv), std::memory_order_relaxed);
    ctPublished.store(i + 1, std::memory_order_release);
    if (i % 2 == 1) {
      memFree(pv);
      aph[i].ph_bFreed.store(TRUE, std::memory_order_release);
    }
  }
  for (std::thread &thr : athr) thr.join();

  EXPECT_EQ(ctWrong.load(), 0);
  for (INDEX i = 0; i < _ctGrowingObjects; i += 2) {
    EXPECT_EQ(hdlHandleToPointer(aph[i].ph_ulHandle), aph[i].ph_pvObject.load());
    memFree(aph[i].ph_pvObject.load());
  }
}
