// Per-type counters kept in per-thread cells: any reader sees exact values,
// on the charging thread, on another after a join, and after the charging
// thread has ended; a type that takes over a gone type's cells starts at zero.

#include "core/memory/memory.h"

#include "core/meta/types/data_type.h"
#include "tests/support/scoped_unknown_type.h"

#include <gtest/gtest.h>

#include <latch>
#include <optional>
#include <thread>
#include <vector>

namespace {

struct SCounts {
  SLONG sc_ctLive, sc_ctArrays, sc_ctChanges, sc_slBytes;
  bool operator==(const SCounts &) const = default;
};

std::ostream &operator<<(std::ostream &os, const SCounts &sc) {
  return os << "{" << sc.sc_ctLive << ", " << sc.sc_ctArrays << ", " << sc.sc_ctChanges << ", " << sc.sc_slBytes << "}";
}

SCounts Read(const CDataTypeMemory &mc) { return {mc.dtm_ctLive, mc.dtm_ctArrays, mc.dtm_ctChanges, mc.dtm_slBytes}; }

// Read from a thread of its own, made after what it is to see.
SCounts ReadElsewhere(const CDataTypeMemory &mc) {
  SCounts sc{};
  std::thread th([&] { sc = Read(mc); });
  th.join();
  return sc;
}

SLONG TallyUsable(const void *pv) { return SLONG(memGetUsableSize(pv)); }

}  // namespace

TEST(MemoryTallyThreads, ExactWhileTheChargingThreadLivesAndAfterItEnded) {
  CDataType dt;
  std::vector<void *> apv;
  SLONG slBytes = 0;
  std::latch ltCharged(1), ltChecked(1);
  std::thread th([&] {
    for (INDEX i = 0; i < 300; i++) {
      apv.push_back(i % 3 == 0 ? memAllocateArray(40, 5, &dt) : memAllocate(24 + i % 50, &dt));
    }
    for (void *pv : apv)
      slBytes += TallyUsable(static_cast<UBYTE *>(pv) - (memArrayWord(pv) & MEM_ARRAY_FLAG ? 16 : 0));
    ltCharged.count_down();
    ltChecked.wait();
    // Half freed by their own thread before it ends.
    for (size_t i = 0; i < apv.size(); i += 2) {
      if (memArrayWord(apv[i]) & MEM_ARRAY_FLAG) {
        slBytes -= TallyUsable(static_cast<UBYTE *>(apv[i]) - MEM_ARRAY_HEADER);
        memAccountFreeArray(apv[i], &dt);
        memFreeArray(apv[i]);
      } else {
        slBytes -= TallyUsable(apv[i]);
        memAccountFree(apv[i], &dt);
        memFree(apv[i]);
      }
      apv[i] = nullptr;
    }
  });
  ltCharged.wait();
  const SCounts scCharged{100 * 5 + 200, 100, 300, slBytes};
  EXPECT_EQ(Read(dt.dt_mcMemory), scCharged);
  EXPECT_EQ(ReadElsewhere(dt.dt_mcMemory), scCharged);
  const CDataTypeMemory mcSnapshot = dt.dt_mcMemory;
  ltChecked.count_down();
  th.join();

  // The ended thread's cells went into the type's own counters.
  const SCounts scEnded{50 * 5 + 100, 50, 450, slBytes};
  EXPECT_EQ(Read(dt.dt_mcMemory), scEnded);
  EXPECT_EQ(ReadElsewhere(dt.dt_mcMemory), scEnded);
  EXPECT_EQ(Read(mcSnapshot), scCharged);

  // The rest freed here, against cells the ended thread never had.
  for (void *pv : apv) {
    if (pv == nullptr) continue;
    if (memArrayWord(pv) & MEM_ARRAY_FLAG) {
      memAccountFreeArray(pv, &dt);
      memFreeArray(pv);
    } else {
      memAccountFree(pv, &dt);
      memFree(pv);
    }
  }
  EXPECT_EQ(Read(dt.dt_mcMemory), (SCounts{0, 0, 600, 0}));
  EXPECT_EQ(ReadElsewhere(dt.dt_mcMemory), (SCounts{0, 0, 600, 0}));
}

// A type that goes away while a living thread's cells still hold its charges
// (blocks it never freed against it): the next type on those cells reads
// only its own.
TEST(MemoryTallyTypes, ATypeOnAGoneTypesCellsStartsAtZero) {
  std::optional<CDataType> optGone;
  optGone.emplace();
  CDataType *pdtGone = &*optGone;
  std::vector<void *> apv;
  std::latch ltCharged(1), ltNewType(1), ltChargedAgain(1), ltDone(1);
  CDataType *pdtNext = nullptr;
  std::thread th([&] {
    for (INDEX i = 0; i < 10; i++) apv.push_back(memAllocateTyped(64, pdtGone));
    ltCharged.count_down();
    ltNewType.wait();
    apv.push_back(memAllocateTyped(64, pdtNext));
    ltChargedAgain.count_down();
    ltDone.wait();
  });
  ltCharged.wait();
  EXPECT_EQ(pdtGone->dt_mcMemory.dtm_ctLive, 10);
  optGone.reset();
  CDataType dtNext;
  pdtNext = &dtNext;
  memFreeTyped(memAllocateTyped(8, &dtNext), &dtNext);
  EXPECT_EQ(Read(dtNext.dt_mcMemory), (SCounts{0, 0, 2, 0}));
  ltNewType.count_down();
  ltChargedAgain.wait();
  EXPECT_EQ(Read(dtNext.dt_mcMemory), (SCounts{1, 0, 3, TallyUsable(apv.back())}));
  ltDone.count_down();
  th.join();
  EXPECT_EQ(Read(dtNext.dt_mcMemory), (SCounts{1, 0, 3, TallyUsable(apv.back())}));
  memFreeTyped(apv.back(), &dtNext);
  apv.pop_back();
  for (void *pv : apv) memFreeRaw(pv);
  EXPECT_EQ(Read(dtNext.dt_mcMemory), (SCounts{0, 0, 4, 0}));
}

// Untyped charges from a thread that ended before the "Unknown" type came,
// and from one that charged both before and after, all reach the type; when
// the type lets them go the pending counters start again from zero.
TEST(MemoryTallyUntyped, ChargesOfEveryThreadReachTheUnknownType) {
  // The metadata's "Unknown" may already take them (an earlier test
  // registered the built-in types): the test starts from no type and gives
  // the untyped charges back to it afterwards.
  CScopedUnknownType sutNone(nullptr);
  const SCounts scPendingStart = Read(memGetPendingUntyped());
  void *pvEnded = nullptr;
  std::thread thEnded([&] { pvEnded = memAllocateTyped(100, nullptr); });
  thEnded.join();
  void *pvBefore = nullptr;
  void *pvAfter = nullptr;
  std::latch ltBefore(1), ltTypeSet(1), ltAfter(1);
  std::thread th([&] {
    pvBefore = memAllocateArray(16, 3, nullptr);
    ltBefore.count_down();
    ltTypeSet.wait();
    pvAfter = memAllocateTyped(30, nullptr);
    ltAfter.count_down();
  });
  ltBefore.wait();
  const SLONG slBytes = TallyUsable(pvEnded) + TallyUsable(static_cast<UBYTE *>(pvBefore) - MEM_ARRAY_HEADER);
  const SCounts scPending{scPendingStart.sc_ctLive + 4, scPendingStart.sc_ctArrays + 1, scPendingStart.sc_ctChanges + 2,
                          scPendingStart.sc_slBytes + slBytes};
  EXPECT_EQ(Read(memGetPendingUntyped()), scPending);

  CDataType dtUnknown;
  CScopedUnknownType sutUnknown(&dtUnknown);
  // Taken over by the next untyped charge, here on another thread.
  EXPECT_EQ(Read(dtUnknown.dt_mcMemory), (SCounts{0, 0, 0, 0}));
  ltTypeSet.count_down();
  ltAfter.wait();
  th.join();
  const SCounts scAll{scPending.sc_ctLive + 1, scPending.sc_ctArrays, scPending.sc_ctChanges + 1,
                      scPending.sc_slBytes + TallyUsable(pvAfter)};
  EXPECT_EQ(Read(dtUnknown.dt_mcMemory), scAll);
  EXPECT_EQ(Read(memGetPendingUntyped()), (SCounts{0, 0, 0, 0}));

  memSetUnknownType(nullptr);
  EXPECT_EQ(Read(dtUnknown.dt_mcMemory), scAll);
  EXPECT_EQ(Read(memGetPendingUntyped()), (SCounts{0, 0, 0, 0}));
  // The size is read while the block is still there to read it from.
  const SLONG slAfter = TallyUsable(pvAfter);
  memFreeTyped(pvAfter, nullptr);
  EXPECT_EQ(Read(memGetPendingUntyped()), (SCounts{-1, 0, 1, -slAfter}));
  memAccountFreeArray(pvBefore, nullptr);
  memFreeArray(pvBefore);
  memFreeTyped(pvEnded, nullptr);
  EXPECT_EQ(Read(dtUnknown.dt_mcMemory), scAll);
}
