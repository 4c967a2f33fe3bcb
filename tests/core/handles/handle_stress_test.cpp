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
  EXPECT_EQ(_ctDeleted.load(), ctPrivate.load());
  for (INDEX i = 0; i < _ctShared; i++) {
    EXPECT_EQ(apShared[i]->GetRefCount(), 1);
    EXPECT_EQ(hdlHandleToPointer(aulShared[i]), apShared[i].Get());
  }
  apShared.clear();
  EXPECT_EQ(_ctDeleted.load(), ctPrivate.load() + _ctShared);
  for (INDEX i = 0; i < _ctShared; i++) EXPECT_EQ(hdlHandleToPointer(aulShared[i]), nullptr);
}
