#include "core/handles/handles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/memory/memory.h"
#include "tests/core/ident/log_lines.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/fresh_process.h"

namespace {
void *NewBlock(void) { return memAllocate(32, nullptr); }
INDEX SlotOf(ULONG ulHandle) { return INDEX(ulHandle & HDL_INDEX_MASK); }
SLONG GenerationOf(ULONG ulHandle) { return SLONG(ulHandle >> HDL_INDEX_BITS); }
}  // namespace

TEST(WeakHandle, SameObjectSameHandleAndFirstSlotIsOne) {
  // The table hands out its slots from the start once per process.
  ExpectInFreshProcess([] {
    EXPECT_EQ(hdlPointerToHandle(nullptr), 0u);
    void *pv = NewBlock();
    const ULONG ulHandle = hdlPointerToHandle(pv);
    EXPECT_EQ(SlotOf(ulHandle), 1);
    EXPECT_EQ(GenerationOf(ulHandle), 0);
    EXPECT_TRUE(memHasHandleFlag(pv));
    EXPECT_EQ(hdlPointerToHandle(pv), ulHandle);
    EXPECT_EQ(hdlHandleToPointer(ulHandle), pv);
    memFree(pv);
  });
}

TEST(WeakHandle, StaleAfterFreeAndSlotReusedWithNextGeneration) {
  void *pvOld = NewBlock();
  const ULONG ulOld = hdlPointerToHandle(pvOld);
  memFree(pvOld);
  EXPECT_EQ(hdlHandleToPointer(ulOld), nullptr);

  void *pvNew = NewBlock();
  EXPECT_FALSE(memHasHandleFlag(pvNew));
  const ULONG ulNew = hdlPointerToHandle(pvNew);
  EXPECT_EQ(SlotOf(ulNew), SlotOf(ulOld));
  EXPECT_EQ(GenerationOf(ulNew), GenerationOf(ulOld) + 1);
  EXPECT_EQ(hdlHandleToPointer(ulOld), nullptr);
  EXPECT_EQ(hdlHandleToPointer(ulNew), pvNew);
  memFree(pvNew);
}

TEST(WeakHandle, SlotRetiredAfter255Objects) {
  // A slot that earlier tests used counts its generations from there.
  ExpectInFreshProcess([] {
    ULONG ulFirst = 0;
    ULONG ulLast = 0;
    for (INDEX i = 0; i < 255; i++) {
      void *pv = NewBlock();
      ulLast = hdlPointerToHandle(pv);
      if (i == 0) ulFirst = ulLast;
      ASSERT_EQ(SlotOf(ulLast), SlotOf(ulFirst));
      ASSERT_EQ(GenerationOf(ulLast), i);
      memFree(pv);
    }
    EXPECT_EQ(GenerationOf(ulLast), 254);
    void *pv = NewBlock();
    const ULONG ulNext = hdlPointerToHandle(pv);
    EXPECT_NE(SlotOf(ulNext), SlotOf(ulFirst));
    // Every handle the retired slot ever gave, and its retired generation, stay null.
    EXPECT_EQ(hdlHandleToPointer(ulLast), nullptr);
    EXPECT_EQ(hdlHandleToPointer(ULONG(SlotOf(ulFirst)) | (ULONG(HDL_GENERATION_RETIRED) << HDL_INDEX_BITS)), nullptr);
    memFree(pv);
  });
}

TEST(WeakHandle, InvalidHandlesResolveToNull) {
  void *pv = NewBlock();
  const ULONG ulHandle = hdlPointerToHandle(pv);
  const ULONG aulInvalid[] = {0, ulHandle + 1000, ulHandle ^ (1u << HDL_INDEX_BITS), HDL_INDEX_MASK,
                              1u << HDL_INDEX_BITS};
  for (ULONG ul : aulInvalid) EXPECT_EQ(hdlHandleToPointer(ul), nullptr) << std::hex << ul;
  memFree(pv);
}

TEST(WeakHandle, ReallocationKeepsHandleOnlyAtSameSize) {
  void *pv = memAllocateRaw(40);
  const ULONG ulHandle = hdlPointerToHandle(pv);
  void *pvSame = memReallocateRaw(pv, memGetUsableSize(pv));
  EXPECT_EQ(pvSame, pv);
  EXPECT_EQ(hdlHandleToPointer(ulHandle), pv);

  void *pvGrown = memReallocateRaw(pvSame, 4000);
  EXPECT_EQ(hdlHandleToPointer(ulHandle), nullptr);
  EXPECT_FALSE(memHasHandleFlag(pvGrown));
  memFreeRaw(pvGrown);
}

TEST(WeakHandle, ReservedSlotHasNoObject) {
  hdlInitHandleTable();
  hdlInitHandleTable();  // a second call changes nothing
  const ULONG ulHandle = hdlAllocateHandle();
  EXPECT_NE(ulHandle, 0u);
  EXPECT_EQ(hdlHandleToPointer(ulHandle), nullptr);
  void *pv = NewBlock();
  EXPECT_NE(SlotOf(hdlPointerToHandle(pv)), SlotOf(ulHandle));
  memFree(pv);
}

TEST(WeakHandle, HashOfHandle) {
  EXPECT_EQ(hdlHashHandle(0), 0u);
  EXPECT_EQ(hdlHashHandle(1), 33u * 137u);
  EXPECT_EQ(hdlHashHandle(0x02000003u), ((3u * 33u) ^ (2u * 107u)) * 137u);
  EXPECT_EQ(hdlHashHandle(0xFFFFFFFFu), ((0xFFFFFFu * 33u) ^ (255u * 107u)) * 137u);
}

TEST(WeakHandle, HandleCountLogged) {
  hdlDumpHandleCount();
  const std::vector<std::string> astr = LoggedLines();
  ASSERT_FALSE(astr.empty());
  EXPECT_NE(astr.back().find("Number of handles used: "), std::string::npos);
}

TEST(WeakHandle, EveryFurtherTenThousandSlotsLogged) {
  // The thresholds count the slots the process ever used.
  ExpectInFreshProcess([] {
    // Slot 0 is reserved, so the 10,001st object takes the slot that passes the threshold.
    std::vector<void *> apv;
    for (INDEX i = 0; i < 10000; i++) {
      apv.push_back(NewBlock());
      hdlPointerToHandle(apv.back());
    }
    EXPECT_EQ(CountLinesWith(LoggedLines(), "Number of handles used"), 0u);
    apv.push_back(NewBlock());
    hdlPointerToHandle(apv.back());
    EXPECT_EQ(CountLinesWith(LoggedLines(), "Number of handles used: 10002"), 1u);
    for (void *pv : apv) memFree(pv);
  });
}

namespace {
ULONG hts_aulStatic[4];
}  // namespace

// The handle flag sits in the word in front of the block; in front of any
// other address that word is somebody else's data.
TEST(WeakHandle, OnlyBlocksOfTheEngineHeapGetHandles) {
  auto *pubBlock = static_cast<UBYTE *>(memAllocateRaw(64));
  std::memset(pubBlock, 0, 64);
  // A mapping of its own, or, once the heap has raised its mapping
  // threshold, a block in the heap's core: cleared like the small one, since
  // words inside a block that look like a block's header read as one.
  void *pvLarge = memAllocateRaw(1 << 20);
  std::memset(pvLarge, 0, 1 << 20);
  void *pvRuntime = std::malloc(64);
  ULONG aulStack[4] = {};
  const struct {
    const char *strWhat;
    void *pv;
    BOOL bBlock;
  } acases[] = {
      {"block", pubBlock, TRUE},       {"inside a block", pubBlock + 32, FALSE},
      {"large block", pvLarge, TRUE},  {"inside a large block", static_cast<UBYTE *>(pvLarge) + 4096, FALSE},
      {"stack", &aulStack[2], FALSE},  {"static", &hts_aulStatic[2], FALSE},
      {"C runtime", pvRuntime, FALSE},
  };
  CCodeGuardCounter cgc;
  for (const auto &c : acases) {
    SCOPED_TRACE(c.strWhat);
    EXPECT_EQ(memIsHeapBlock(c.pv), c.bBlock);
    const ULONG ulHandle = hdlPointerToHandle(c.pv);
    EXPECT_EQ(ulHandle != 0, bool(c.bBlock));
    if (ulHandle != 0) {
      EXPECT_EQ(hdlHandleToPointer(ulHandle), c.pv);
    }
  }
  // Refusals go through one code-guard site, which reports once.
  EXPECT_EQ(cgc.Count(), 1);
  for (INDEX i = 0; i < 64; i++) EXPECT_EQ(pubBlock[i], 0) << i;
  EXPECT_EQ(aulStack[1], 0u);
  EXPECT_EQ(hts_aulStatic[1], 0u);
  std::free(pvRuntime);
  memFreeRaw(pvLarge);
  memFreeRaw(pubBlock);
}
