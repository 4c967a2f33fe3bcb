/*
 * Checks the memory manager from allocation to free by following two sets of books: the counters
 * inside a CDataType and the process-wide tally of allocated bytes. A typical test notes the
 * tally, allocates, compares the counters with the block's usable size, frees, and expects both
 * back where they were. Some block kinds book and free in one call; the others need the accounting
 * call first, while the block still exists to be measured. Heap, tally, unknown type and handle
 * table outlive a single test, so tests compare with a noted start or use a fresh process. Running
 * out of memory is tried in child processes.
 */
#include "core/memory/memory.h"

#include "core/handles/handles.h"
#include "core/log/console_globals.h"
#include "core/memory/heap.h"
#include "core/meta/types/data_type.h"
#include "core/objects/object.h"
#include "core/threads/mutex.h"

#include <gtest/gtest.h>
#include "tests/support/system_heap_skip.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>
#include "tests/support/fresh_process.h"
#include "tests/support/scoped_unknown_type.h"

namespace {

// The change count only grows, so comparing it too catches a booking that is missing or made twice
// even when live count and bytes balance out.
bool SameCounters(const CDataTypeMemory &a, const CDataTypeMemory &b) {
  return a.dtm_ctLive == b.dtm_ctLive && a.dtm_ctArrays == b.dtm_ctArrays && a.dtm_ctChanges == b.dtm_ctChanges &&
         a.dtm_slBytes == b.dtm_slBytes;
}

// All four parameters have the same type, so swapped arguments compile silently; the order is
// live, arrays, changes, bytes.
CDataTypeMemory Counters(SLONG ctLive, SLONG ctArrays, SLONG ctChanges, SLONG slBytes) {
  CDataTypeMemory mc;
  mc.dtm_ctLive = ctLive;
  mc.dtm_ctArrays = ctArrays;
  mc.dtm_ctChanges = ctChanges;
  mc.dtm_slBytes = slBytes;
  return mc;
}

// Other code in the process has blocks of its own, so this value only means something as a
// difference from one taken earlier.
SQUAD ManagerAllocated(void) { return memGetTallies().mt_slAllocated; }

// The books are kept in usable bytes, not requested ones, so expected values come from here. Ask
// while the block is still allocated, and with the pointer to its start.
SLONG Usable(const void *pv) { return SLONG(memGetUsableSize(pv)); }

// mdGetDataType returns the same static dt that the test passes to new, so the booking and its
// reversal meet in one set of counters.
class CTestObject : public CObject {
public:
  static CDataType dt;
  static INDEX ctDestroyed;
  UBYTE to_aubPayload[40];
  ~CTestObject() override { ctDestroyed++; }
  CDataType *mdGetDataType(void) const override { return &dt; }
};
CDataType CTestObject::dt;
INDEX CTestObject::ctDestroyed = 0;

}  // namespace

// The block is one header followed by the elements, and the caller gets the address behind the
// header. Three elements of 8 bytes book 3 live, 1 array and 1 change, since a change is one call
// and not one element.
TEST(MemoryManagerArrays, CountWordInFrontAndWholeBlockFreed) {
  CDataType dt;
  const SQUAD slBefore = ManagerAllocated();
  void *pv = memAllocateArray(3 * 8, 3, &dt);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pv) % 16, 0u);
  EXPECT_EQ(memArrayWord(pv), MEM_ARRAY_FLAG | 3u);
  // The heap knows the block by its start, one header before pv. The bytes booked are those of the
  // whole block, header included.
  const void *pvBlock = static_cast<UBYTE *>(pv) - MEM_ARRAY_HEADER;
  const SLONG slUsable = Usable(pvBlock);
  EXPECT_GE(size_t(slUsable), 3 * 8 + MEM_ARRAY_HEADER);
  EXPECT_TRUE(SameCounters(dt.dt_mcMemory, Counters(3, 1, 1, slUsable)));
  EXPECT_EQ(ManagerAllocated(), slBefore + slUsable);

  // Count and size are read from the block itself, so this has to run before memFreeArray releases
  // it.
  memAccountFreeArray(pv, &dt);
  memFreeArray(pv);
  EXPECT_TRUE(SameCounters(dt.dt_mcMemory, Counters(0, 0, 2, 0)));
  EXPECT_EQ(ManagerAllocated(), slBefore);
}

// An array of a class with a destructor keeps its own count in front of its
// elements; the count word lies one header further back.
TEST(MemoryManagerArrays, CallerCountInFrontOfElements) {
  CDataType dt;
  const SQUAD slBefore = ManagerAllocated();
  // The request holds 16 bytes of elements plus a header for the caller's count. With the
  // manager's own header, the block is laid out as flagged count, caller's count, elements.
  UBYTE *pubCount = static_cast<UBYTE *>(memAllocateArray(2 * 8 + MEM_ARRAY_HEADER, 2, &dt));
  UBYTE *pubElements = pubCount + MEM_ARRAY_HEADER;
  // The caller's count is stored without MEM_ARRAY_FLAG, which sets it apart from the manager's
  // own word.
  memArrayWord(pubElements) = 2;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pubElements) % 16, 0u);
  EXPECT_EQ(memArrayWord(pubCount), MEM_ARRAY_FLAG | 2u);
  EXPECT_EQ(dt.dt_mcMemory.dtm_ctLive, 2);
  EXPECT_EQ(dt.dt_mcMemory.dtm_ctArrays, 1);

  // Accounting gets the element pointer and freeing the pointer that memAllocateArray returned.
  // Both have to arrive at the same block, although the word right before the elements is a bare
  // 2.
  memAccountFreeArray(pubElements, &dt);
  EXPECT_TRUE(SameCounters(dt.dt_mcMemory, Counters(0, 0, 2, 0)));
  memFreeArray(pubCount);
  EXPECT_EQ(ManagerAllocated(), slBefore);
}

TEST(MemoryManagerArrays, FreeArrayOfPlainBlockFreesIt) {
  CDataType dt;
  const SQUAD slBefore = ManagerAllocated();
  void *pv = memAllocate(40, &dt);
  // This clear bit is what lets memFreeArray see that the block starts at pv itself and not one
  // header earlier.
  EXPECT_EQ(memArrayWord(pv) & MEM_ARRAY_FLAG, 0u);
  memAccountFree(pv, &dt);
  memFreeArray(pv);
  EXPECT_EQ(ManagerAllocated(), slBefore);
  EXPECT_TRUE(SameCounters(dt.dt_mcMemory, Counters(0, 0, 2, 0)));
}

TEST(MemoryManagerArrays, TypedArrayWithoutCountWord) {
  CDataType dt;
  const SQUAD slBefore = ManagerAllocated();
  // No count is stored with this block, so pv is the block's start and the caller has to pass the
  // same 5 again when freeing; another number would leave the live count off zero.
  void *pv = memAllocateArrayTyped(100, 5, &dt);
  EXPECT_TRUE(SameCounters(dt.dt_mcMemory, Counters(5, 1, 1, Usable(pv))));
  memFreeArrayTyped(pv, &dt, 5);
  EXPECT_TRUE(SameCounters(dt.dt_mcMemory, Counters(0, 0, 2, 0)));
  EXPECT_EQ(ManagerAllocated(), slBefore);
}

// Each way of allocating and freeing one object leaves the live count and
// bytes as they were and adds two changes.
TEST(MemoryManagerObjects, AllocateAndFreeOneObject) {
  struct Case {
    const char *strName;
    // Each round trip reports the bytes booked while its block was alive. Without that, a path
    // that never booked bytes would also end at zero and pass.
    void (*pfRoundTrip)(CDataType *pdt, SLONG &slUsableSeen);
  };
  const Case acases[] = {
      {"typed",
       [](CDataType *pdt, SLONG &sl) {
         void *pv = memAllocateTyped(24, pdt);
         sl = pdt->dt_mcMemory.dtm_slBytes;
         EXPECT_EQ(sl, Usable(pv));
         memFreeTyped(pv, pdt);
       }},
      {"allocate, account, free",
       [](CDataType *pdt, SLONG &sl) {
         // memAllocate books the type, but memFree is not told it, so memAccountFree must undo the
         // booking first.
         void *pv = memAllocate(24, pdt);
         sl = pdt->dt_mcMemory.dtm_slBytes;
         memAccountFree(pv, pdt);
         memFree(pv);
       }},
  };
  for (const Case &c : acases) {
    SCOPED_TRACE(c.strName);
    // A new type for each case starts at zero, so exactly two changes can be expected.
    CDataType dt;
    const SQUAD slBefore = ManagerAllocated();
    SLONG slUsable = 0;
    c.pfRoundTrip(&dt, slUsable);
    EXPECT_GT(slUsable, 0);
    EXPECT_TRUE(SameCounters(dt.dt_mcMemory, Counters(0, 0, 2, 0)));
    EXPECT_EQ(ManagerAllocated(), slBefore);
  }
}

TEST(MemoryManagerObjects, DeleteObjectBooksDestroysAndFrees) {
  const SQUAD slBefore = ManagerAllocated();
  // The class's type and count live as long as the process: an earlier run
  // of the test left its changes and destructions in them.
  const SLONG ctChangesBefore = CTestObject::dt.dt_mcMemory.dtm_ctChanges;
  const INDEX ctDestroyedBefore = CTestObject::ctDestroyed;
  CTestObject *pto = new (&CTestObject::dt) CTestObject;
  EXPECT_EQ(CTestObject::dt.dt_mcMemory.dtm_ctLive, 1);
  EXPECT_EQ(CTestObject::dt.dt_mcMemory.dtm_slBytes, Usable(pto));
  memDeleteObject(pto);
  // Deleting null must neither book nor destroy: the checks below still expect one destruction and
  // two changes.
  memDeleteObject(nullptr);
  EXPECT_EQ(CTestObject::ctDestroyed, ctDestroyedBefore + 1);
  EXPECT_TRUE(SameCounters(CTestObject::dt.dt_mcMemory, Counters(0, 0, ctChangesBefore + 2, 0)));
  EXPECT_EQ(ManagerAllocated(), slBefore);
}

TEST(MemoryManagerUntyped, PendingChargesFlushIntoUnknown) {
  // Charges pending since the process started.
  ExpectInFreshProcess([&] {
    CDataType dtUnknown;
    const CDataTypeMemory mcStart = memGetPendingUntyped();
    // A null type charges the unknown type. None is set yet in this process, so the charges
    // collect in the pending counters.
    void *pvA = memAllocateTyped(32, nullptr);
    void *pvB = memAllocateArray(48, 4, nullptr);
    const CDataTypeMemory mcPending = memGetPendingUntyped();
    // One typed block and an array of four make 5 live, with 1 array and 2 changes.
    EXPECT_EQ(mcPending.dtm_ctLive, mcStart.dtm_ctLive + 5);
    EXPECT_EQ(mcPending.dtm_ctArrays, mcStart.dtm_ctArrays + 1);
    EXPECT_EQ(mcPending.dtm_ctChanges, mcStart.dtm_ctChanges + 2);

    // Raw and untracked blocks charge nobody.
    void *pvRaw = memAllocateRaw(64);
    void *pvUntracked = memAllocateUntracked(64);
    EXPECT_TRUE(SameCounters(memGetPendingUntyped(), mcPending));

    // Setting the type moves nothing by itself. The next untyped allocation, pvC, carries the
    // pending charges over and adds its own, which is why the live count below is the pending one
    // plus 1.
    memSetUnknownType(&dtUnknown);
    EXPECT_TRUE(SameCounters(dtUnknown.dt_mcMemory, CDataTypeMemory()));
    void *pvC = memAllocateTyped(16, nullptr);
    EXPECT_TRUE(SameCounters(memGetPendingUntyped(), CDataTypeMemory()));
    EXPECT_TRUE(SameCounters(dtUnknown.dt_mcMemory,
                             Counters(mcPending.dtm_ctLive + 1, mcPending.dtm_ctArrays, mcPending.dtm_ctChanges + 1,
                                      mcPending.dtm_slBytes + Usable(pvC))));

    // pvA and pvB were charged before dtUnknown was set, yet their frees are booked against it;
    // this balances only because the pending charges have moved there.
    memFreeTyped(pvA, nullptr);
    memAccountFreeArray(pvB, nullptr);
    memFreeArray(pvB);
    memFreeTyped(pvC, nullptr);
    memFreeRaw(pvRaw);
    memFree(pvUntracked);
    EXPECT_EQ(dtUnknown.dt_mcMemory.dtm_ctLive, mcStart.dtm_ctLive);
    EXPECT_EQ(dtUnknown.dt_mcMemory.dtm_ctArrays, mcStart.dtm_ctArrays);
    EXPECT_EQ(dtUnknown.dt_mcMemory.dtm_slBytes, mcStart.dtm_slBytes);
    // dtUnknown is a local, so it must be unset before it goes out of scope.
    memSetUnknownType(nullptr);
  });
}

// A block's weak handle resolves until the block is freed or moves.
TEST(MemoryManagerHandles, ReallocateKeepsHandleOnlyAtSameSize) {
  // The handle table grows on its first handles; a freed block's slot is
  // reused by the next, so the table allocates nothing below.
  void *pvWarm = memAllocateRaw(16);
  hdlPointerToHandle(pvWarm);
  memFreeRaw(pvWarm);
  // Taken after the warm-up, so that memory the handle table took for itself is not part of the
  // difference.
  const SQUAD slBefore = ManagerAllocated();
  void *pv = memAllocateRaw(100);
  EXPECT_FALSE(memHasHandleFlag(pv));
  const ULONG ulHandle = hdlPointerToHandle(pv);
  EXPECT_TRUE(memHasHandleFlag(pv));

  // Asking for exactly the usable size leaves the block in place, and its handle with it.
  const size_t slUsable = memGetUsableSize(pv);
  EXPECT_EQ(memReallocateRaw(pv, slUsable), pv);
  EXPECT_TRUE(memHasHandleFlag(pv));
  EXPECT_EQ(hdlHandleToPointer(ulHandle), pv);

  // Growing by 1000 bytes moves the block: the old handle resolves to null, the new block starts
  // without a flag, and the tally holds the new block alone.
  void *pvNew = memReallocateRaw(pv, slUsable + 1000);
  EXPECT_EQ(hdlHandleToPointer(ulHandle), nullptr);
  EXPECT_FALSE(memHasHandleFlag(pvNew));
  EXPECT_GE(memGetUsableSize(pvNew), slUsable + 1000);
  EXPECT_EQ(ManagerAllocated(), slBefore + SQUAD(memGetUsableSize(pvNew)));

  memFreeRaw(pvNew);
  EXPECT_EQ(ManagerAllocated(), slBefore);
}

TEST(MemoryManagerHandles, FreeReleasesFlaggedBlocks) {
  CDataType dt;
  void *pvRaw = memAllocateRaw(32);
  void *pvTyped = memAllocateTyped(32, &dt);
  const ULONG ulRaw = hdlPointerToHandle(pvRaw);
  const ULONG ulTyped = hdlPointerToHandle(pvTyped);
  // The handles must resolve now, or the null results after the frees would prove nothing.
  ASSERT_EQ(hdlHandleToPointer(ulRaw), pvRaw);
  ASSERT_EQ(hdlHandleToPointer(ulTyped), pvTyped);
  memFreeRaw(pvRaw);
  memFreeTyped(pvTyped, &dt);
  EXPECT_EQ(hdlHandleToPointer(ulRaw), nullptr);
  EXPECT_EQ(hdlHandleToPointer(ulTyped), nullptr);

  // A fresh block never carries a stale flag.
  void *pv = memAllocateRaw(32);
  EXPECT_FALSE(memHasHandleFlag(pv));
  memFreeRaw(pv);
}

TEST(MemoryManagerTallies, AdjustTallyRoundsToGranularity) {
  struct Step {
    // Expected tallies are running totals since mtStart, so the order of the steps matters.
    SQUAD slSize, slGranularity, slExternal, slSlack;  // tallies after the step
  };
  // A size is rounded away from zero to the granularity, and slack is the part added. 5000 at 4096
  // gives 8192 with 3192 slack, and -5000 takes both back. From 4112 and 15, -4097 at 1 leaves 15
  // and 15; then -1 at 16 takes off 16 and 15, leaving -1 and 0, so the external tally may go
  // below zero.
  const Step asteps[] = {
      {5000, 4096, 8192, 3192}, {-5000, 4096, 0, 0}, {0, 4096, 0, 0}, {4096, 4096, 4096, 0}, {1, 16, 4112, 15},
      {-4097, 1, 15, 15},       {-1, 16, -1, 0},     {1, 16, 15, 15}, {7, 3, 15, 15},  // not a power of two: refused
  };
  // The steps do not sum to zero but leave 15 in both tallies, so a repeated run has to measure
  // from its own start.
  const MemTallies mtStart = memGetTallies();
  for (const Step &s : asteps) {
    SCOPED_TRACE(testing::Message() << s.slSize << " / " << s.slGranularity);
    memAdjustTally(s.slSize, s.slGranularity);
    const MemTallies mt = memGetTallies();
    EXPECT_EQ(mt.mt_slExternal - mtStart.mt_slExternal, s.slExternal);
    EXPECT_EQ(mt.mt_slExternalSlack - mtStart.mt_slExternalSlack, s.slSlack);
    EXPECT_EQ(memGetStatistics().ms_slExternal, mt.mt_slExternal);
  }
}

TEST(MemoryManagerHeapSwitch, SwitchedCallsUseRuntimeHeap) {
  CDataType dt;
  const SQUAD slBefore = ManagerAllocated();
  // The flag belongs to the thread and outlives the test, so the old value is kept and put back at
  // the end.
  BOOL *pbSwitch = memGetThreadHeapSwitch();
  const BOOL bOld = *pbSwitch;
  *pbSwitch = TRUE;
  EXPECT_TRUE(memGetThreadRecord().mtr_bHeapSwitch);

  // With the switch on, blocks come from the runtime heap and neither allocating nor accounting
  // touches the books; even the change count stays at zero.
  void *pvArray = memAllocateArray(24, 3, &dt);
  void *pvObject = memAllocate(24, &dt);
  void *pvUntracked = memAllocateUntracked(24);
  memAccountFree(pvObject, &dt);
  memAccountFreeArray(pvArray, &dt);
  EXPECT_TRUE(SameCounters(dt.dt_mcMemory, CDataTypeMemory()));
  EXPECT_EQ(ManagerAllocated(), slBefore);
  // Runtime blocks: the runtime's own free takes them.
  std::free(pvArray);
  // These frees must come before the switch is put back, so that they reach the runtime heap the
  // blocks came from. std::free above also shows that a switched array has no header in front of
  // it.
  memFree(pvObject);
  memFreeArray(pvUntracked);

  *pbSwitch = bOld;
  // The switch is the calling thread's alone.
  std::thread th([] { EXPECT_FALSE(*memGetThreadHeapSwitch()); });
  th.join();
}

TEST(MemoryManagerFree, NullIsIgnored) {
  CDataType dt;
  const SQUAD slBefore = ManagerAllocated();
  memFree(nullptr);
  memFreeArray(nullptr);
  memFreeRaw(nullptr);
  memFreeTyped(nullptr, &dt);
  memFreeArrayTyped(nullptr, &dt, 3);
  memAccountFree(nullptr, &dt);
  memAccountFreeArray(nullptr, &dt);
  EXPECT_EQ(memGetUsableSize(nullptr), 0u);
  // The change count is compared as well, so a free of null may not be counted as a free.
  EXPECT_TRUE(SameCounters(dt.dt_mcMemory, CDataTypeMemory()));
  EXPECT_EQ(ManagerAllocated(), slBefore);
  EXPECT_TRUE(memCheckMemory());
}

TEST(MemoryManagerHeap, LargeBlockIsMapped) {
  SKIP_ON_SYSTEM_HEAP();
  const SQUAD slBefore = ManagerAllocated();
  const size_t size = 64u << 20;
  void *pv = memAllocateRaw(size);
  EXPECT_TRUE(heapChunkHeader(pv) & HEAP_MAPPED);
  EXPECT_GE(memGetUsableSize(pv), size);
  // Writing all 64 MiB shows that the mapping is usable over its whole length, not just at its
  // start.
  std::memset(pv, 0x5A, size);
  EXPECT_EQ(memGetStatistics().ms_slAllocated, slBefore + SQUAD(memGetUsableSize(pv)));
  memFreeRaw(pv);
  EXPECT_EQ(ManagerAllocated(), slBefore);
}

// Mixed random traffic from one thread leaves every tally where it started.
TEST(MemoryManagerStress, RandomTrafficLeavesTalliesBalanced) {
  CDataType adt[3];
  CDataType dtUnknown;
  // Blocks with a null type need a type whose counters the test can read at the end.
  CScopedUnknownType sutUnknown(&dtUnknown);
  void *pvFlush = memAllocateTyped(1, nullptr);  // moves pending charges over
  memFreeTyped(pvFlush, nullptr);
  // The flush may have brought in charges from before this test, so the unknown type is judged by
  // its difference from here.
  const CDataTypeMemory mcUnknownStart = dtUnknown.dt_mcMemory;
  const SQUAD slBefore = ManagerAllocated();

  enum Kind { KIND_TYPED, KIND_ARRAY, KIND_RAW, KIND_OBJECT };
  struct Live {
    UBYTE *pub;
    size_t size;
    Kind kind;
    CDataType *pdt;
    UBYTE ubFill;
  };
  std::vector<Live> alive;
  std::mt19937 rng(12345);
  const size_t asizes[] = {0, 1, 8, 24, 64, 100, 500, 4000, 5000, 70000};
  SQUAD ctChanges = 0;

  // Samples at most 8 bytes to keep the loop fast. For 500 bytes the step is 63, reading offsets
  // 0, 63 and so on up to 441; below 8 bytes each one is read, and an empty block is skipped.
  auto Check = [](const Live &l) {
    for (size_t i = 0; i < l.size; i += 1 + l.size / 8) ASSERT_EQ(l.pub[i], l.ubFill);
  };
  auto Free = [&ctChanges](const Live &l) {
    switch (l.kind) {
      case KIND_TYPED: memFreeTyped(l.pub, l.pdt); break;
      case KIND_ARRAY:
        memAccountFreeArray(l.pub, l.pdt);
        memFreeArray(l.pub);
        break;
      case KIND_RAW: memFreeRaw(l.pub); break;
      case KIND_OBJECT:
        memAccountFree(l.pub, l.pdt);
        memFree(l.pub);
        break;
    }
    // Raw blocks charge no type, so they are left out of the expected number of changes.
    if (l.kind != KIND_RAW) ctChanges++;
  };
  for (INDEX iOp = 0; iOp < 100000; iOp++) {
    const UQUAD ulRoll = rng();
    // About two rolls in three allocate until 200 blocks are alive, after which existing ones are
    // worked on. An empty list forces an allocation, which also keeps the modulo by alive.size()
    // below from dividing by zero.
    if (alive.size() < 200 && (ulRoll % 3 != 0 || alive.empty())) {
      Live l;
      l.size = asizes[(ulRoll >> 8) % ARRAYCOUNT(asizes)] + (ulRoll >> 16) % 16;
      l.kind = Kind((ulRoll >> 4) % 4);
      // Four outcomes for three types: 0 to 2 pick from adt, and 3 gives a null type that charges
      // dtUnknown.
      const UQUAD ulType = (ulRoll >> 24) % 4;
      l.pdt = ulType < 3 ? &adt[ulType] : nullptr;
      l.ubFill = UBYTE(ulRoll >> 32);
      switch (l.kind) {
        case KIND_TYPED: l.pub = static_cast<UBYTE *>(memAllocateTyped(l.size, l.pdt)); break;
        // The element count is only booked and need not match the size: 100 bytes give 2 elements,
        // and 70000 bytes give none, an array with no live elements.
        case KIND_ARRAY: l.pub = static_cast<UBYTE *>(memAllocateArray(l.size, INDEX(l.size % 7), l.pdt)); break;
        case KIND_RAW: l.pub = static_cast<UBYTE *>(memAllocateRaw(l.size)); break;
        case KIND_OBJECT: l.pub = static_cast<UBYTE *>(memAllocate(l.size, l.pdt)); break;
      }
      if (l.kind != KIND_RAW) ctChanges++;
      std::memset(l.pub, l.ubFill, l.size);
      alive.push_back(l);
      continue;
    }
    const size_t i = (ulRoll >> 8) % alive.size();
    Live &l = alive[i];
    Check(l);
    if (l.kind == KIND_RAW && (ulRoll >> 40) % 2 == 0) {
      const size_t sizeNew = asizes[(ulRoll >> 44) % ARRAYCOUNT(asizes)];
      l.pub = static_cast<UBYTE *>(memReallocateRaw(l.pub, sizeNew));
      if (sizeNew < l.size) l.size = sizeNew;
      Check(l);
      std::memset(l.pub, l.ubFill, sizeNew);
      l.size = sizeNew;
      continue;
    }
    Free(l);
    // The last entry fills the gap, as order does not matter. l refers to this slot, so it has to
    // be freed before being overwritten.
    alive[i] = alive.back();
    alive.pop_back();
  }
  for (const Live &l : alive) Free(l);

  EXPECT_EQ(ManagerAllocated(), slBefore);
  // Balanced counters could hide a booking made under the wrong kind or twice, so the changes of
  // all four types together must equal the number of calls counted.
  SQUAD ctChangesSeen = dtUnknown.dt_mcMemory.dtm_ctChanges - mcUnknownStart.dtm_ctChanges;
  for (CDataType &dt : adt) {
    EXPECT_EQ(dt.dt_mcMemory.dtm_ctLive, 0);
    EXPECT_EQ(dt.dt_mcMemory.dtm_ctArrays, 0);
    EXPECT_EQ(dt.dt_mcMemory.dtm_slBytes, 0);
    ctChangesSeen += dt.dt_mcMemory.dtm_ctChanges;
  }
  EXPECT_EQ(ctChangesSeen, ctChanges);
  EXPECT_EQ(dtUnknown.dt_mcMemory.dtm_ctLive, mcUnknownStart.dtm_ctLive);
  EXPECT_EQ(dtUnknown.dt_mcMemory.dtm_ctArrays, mcUnknownStart.dtm_ctArrays);
  EXPECT_EQ(dtUnknown.dt_mcMemory.dtm_slBytes, mcUnknownStart.dtm_slBytes);
}

TEST(MemoryManagerStress, ThreadsShareTheHeap) {
  CDataType dt;
  const SQUAD slBefore = ManagerAllocated();
  std::vector<std::thread> ath;
  for (INDEX iThread = 0; iThread < 4; iThread++) {
    ath.emplace_back([&dt, iThread] {
      std::vector<void *> apv;
      for (INDEX i = 0; i < 5000; i++) {
        // Sizes run from 16 to 215 bytes, shifted by one per thread. All threads charge the same
        // type, so an update lost between them would show in its counters.
        apv.push_back(memAllocateTyped(16 + (i + iThread) % 200, &dt));
        if (i % 3 == 0) {
          memFreeTyped(apv.back(), &dt);
          apv.pop_back();
        }
      }
      for (void *pv : apv) memFreeTyped(pv, &dt);
    });
  }
  for (std::thread &th : ath) th.join();
  // Four threads each allocate and free 5000 blocks, which makes exactly 40000 changes.
  EXPECT_TRUE(SameCounters(dt.dt_mcMemory, Counters(0, 0, 4 * 2 * 5000, 0)));
  EXPECT_EQ(ManagerAllocated(), slBefore);
}

namespace {
// Writes to stderr because that is the stream a death test matches its pattern against.
void NoteOutOfMemory(size_t size) { std::fprintf(stderr, "callback %zu, ", size); }
}  // namespace

TEST(MemoryManagerDeathTest, ExhaustedMemoryIsFatal) {
  SKIP_ON_SYSTEM_HEAP();
  const size_t sizeHuge = SIZE_MAX / 2;
  struct Case {
    const char *strName;
    void (*pfAllocate)(size_t size);
    const char *strExpected;
  };
  // The plain array pattern leaves the number open because the header may be added to the request.
  // At the limit, SIZE_MAX - 1 plus a header would wrap round to a small size, so the message has
  // to name the request itself.
  const Case acases[] = {
      {"raw", [](size_t size) { memAllocateRaw(size); }, "Not enough memory \\(9223372036854775807 bytes needed\\)!"},
      {"typed", [](size_t size) { memAllocateTyped(size, nullptr); },
       "Not enough memory \\(9223372036854775807 bytes needed\\)!"},
      {"array", [](size_t size) { memAllocateArray(size, 1, nullptr); },
       "Not enough memory \\([0-9]+ bytes needed\\)!"},
      {"array at the limit", [](size_t) { memAllocateArray(SIZE_MAX - 1, 1, nullptr); },
       "Not enough memory \\(18446744073709551614 bytes needed\\)!"},
      {"reallocate", [](size_t size) { memReallocateRaw(memAllocateRaw(16), size); },
       "Not enough memory \\(9223372036854775807 bytes needed\\)!"},
      {"callback first",
       [](size_t size) {
         // Set inside the child process only, so the other cases and the parent keep their own
         // handler.
         mem_pfOutOfMemory = NoteOutOfMemory;
         memAllocateRaw(size);
       },
       "callback 9223372036854775807, .*Not enough memory"},
  };
  for (const Case &c : acases) {
    SCOPED_TRACE(c.strName);
    // The allocation runs in a child process, which must end with exit code 1 and the expected
    // text.
    EXPECT_EXIT(c.pfAllocate(sizeHuge), ::testing::ExitedWithCode(1), c.strExpected);
  }
}

namespace {
std::atomic<bool> mem_bPrinterHoldsConsole{false};

// Stands for a thread that is printing: it holds the console mutex and
// allocates. It waits for the allocation mutex, which the failing allocation
// must have let go, or the fatal error that needs the console never comes.
void StartPrinterAndWait(size_t) {
  std::thread th([] {
    // The mutex is taken before the flag is raised, so the failing thread goes on only after the
    // printer has had the console.
    CMutexLocker ml(&conGlobals().cg_mxConsole, TRUE);
    mem_bPrinterHoldsConsole = true;
    mem_bPrinterHoldsConsole.notify_all();
    memFreeRaw(memAllocateRaw(64));
  });
  // Joining here would make the callback wait for the printer's allocation, and destroying a
  // thread that is still joinable would end the process the wrong way.
  th.detach();
  // Returns at once if the flag is already true, so a notification sent before this line is not
  // lost.
  mem_bPrinterHoldsConsole.wait(false);
}
}  // namespace

// A wrong lock order would show up here as a hang and not as a failed comparison.
TEST(MemoryManagerDeathTest, ExhaustedMemoryEndsWhileAnotherThreadPrints) {
  SKIP_ON_SYSTEM_HEAP();
  EXPECT_EXIT(
      {
        mem_pfOutOfMemory = StartPrinterAndWait;
        memAllocateRaw(SIZE_MAX / 2);
      },
      ::testing::ExitedWithCode(1), "Not enough memory");
}
