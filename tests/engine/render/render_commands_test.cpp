/*
 * Checks the order in which render commands run, the scratch pool they are allocated from, and
 * that repeated frames do not make the pools grow. RunOrder sets up and activates a view command,
 * constructs tagged commands while it is active, executes it and returns the tags in the order
 * they ran. The sorting test calls the comparison directly, without a view. The pool tests use a
 * pool of their own, while the frame test watches the shared one.
 */
#include "engine/render/render_commands.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "core/math/projection.h"
#include "tests/engine/render/recording_gfx_table.h"
#include "tests/engine/render/renderer_core_support.h"
#include "tests/support/code_guard_counter.h"

namespace {
class RenCmdTest : public RendererWorldTest {};

// A command that notes when it runs.
class COrderCmd : public CRenCmd {
public:
  INDEX oc_iTag;
  std::vector<INDEX> *oc_paiRun;
  COrderCmd(INDEX iTag, ULONG ulKey, FLOAT fDepth, std::vector<INDEX> *paiRun) : oc_iTag(iTag), oc_paiRun(paiRun) {
    rc_ulKey = ulKey;
    rc_fDepth = fDepth;
  }
  void Execute(void) override { oc_paiRun->push_back(oc_iTag); }
};

// The answer holds indices into aCommands, so {1, 0} means that the second command ran first.
std::vector<INDEX> RunOrder(const std::vector<std::pair<ULONG, FLOAT>> &aCommands) {
  std::vector<INDEX> aiRun;
  CViewRenCmd *pvrc = new (renAllocateRenCmd(sizeof(CViewRenCmd))) CViewRenCmd;
  pvrc->Setup(MTH_IDENTITY34, TestProjection(), 0.0f, 1.0f, 1);
  pvrc->Activate();
  for (size_t i = 0; i < aCommands.size(); i++) {
    // Nothing hands the command to the view explicitly; it has to be constructed after Activate to
    // be part of the run.
    new (renAllocateRenCmd(sizeof(COrderCmd))) COrderCmd(INDEX(i), aCommands[i].first, aCommands[i].second, &aiRun);
  }
  pvrc->Execute();
  // The object lives in pool memory, so it is destroyed by hand and not with delete. This must
  // precede the rewind, which frees that memory for reuse.
  pvrc->~CViewRenCmd();
  renRewindRenderPools();
  return aiRun;
}
}  // namespace

TEST_F(RenCmdTest, KeysFirstThenDepthsAndNeverTheFlags) {
  ScopedRecordingGfxTable srgt;
  // In the flags case the keys without their top byte are 0x30000, 0x30000 and 0x20000. Command 2
  // therefore runs first in spite of its depth of 9, then depth 1 before depth 2: {2, 1, 0}. Back
  // to front uses negated depths, so -100 comes before -10.
  const struct {
    const char *strName;
    std::vector<std::pair<ULONG, FLOAT>> aCommands;
    std::vector<INDEX> aiOrder;
  } aCases[] = {
      {"keys whatever the depths", {{0x80000, -100.0f}, {0x30000, 1000.0f}}, {1, 0}},
      {"nearer first", {{0x30000, 7.0f}, {0x30000, 5.0f}}, {1, 0}},
      {"back to front: farthest first", {{0x80000, -10.0f}, {0x80000, -100.0f}}, {1, 0}},
      {"flags ignored", {{0x7030000, 2.0f}, {0x30000, 1.0f}, {0x1020000, 9.0f}}, {2, 1, 0}},
      {"close depths still ordered", {{0x30000, 5.5f}, {0x30000, 5.0f}}, {1, 0}},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    EXPECT_EQ(RunOrder(c.aCommands), c.aiOrder);
  }
}

TEST_F(RenCmdTest, SortingTenThousandCommandsWithEqualAndNaNDepthsIsAStrictWeakOrder) {
  std::vector<INDEX> aiRun;
  std::vector<std::unique_ptr<COrderCmd>> acmd;
  // The fixed seed makes every run sort the same commands.
  std::mt19937 rng(12345);
  const FLOAT afDepths[] = {5.0f, 5.5f, 6.2f, -1.0f, 0.0f, NAN, 5.0f, 1e30f};
  for (INDEX i = 0; i < 10000; i++) {
    // One of three keys, 0x30000 to 0x50000, with random bits from bit 24 up. Those bits are flags
    // and must not affect the order.
    const ULONG ulKey = (0x30000 + (rng() % 3) * 0x10000) | ((rng() % 8) << 24);
    acmd.push_back(std::make_unique<COrderCmd>(i, ulKey, afDepths[rng() % 8], &aiRun));
  }
  std::vector<CRenCmd *> aprc;
  for (auto &pc : acmd) aprc.push_back(pc.get());
  INDEX ctCalls = 0;
  BOOL bConsistent = TRUE;
  // std::sort requires a strict weak order. A plain less-than on depths would break it, since NaN
  // would count as equal to every number.
  std::sort(aprc.begin(), aprc.end(), [&](const CRenCmd *a, const CRenCmd *b) {
    ctCalls++;
    const BOOL bAB = renCompareRenCmds(a, b);
    // Irreflexive and asymmetric on every pair the sort compares.
    if (renCompareRenCmds(a, a) || (bAB && renCompareRenCmds(b, a))) bConsistent = FALSE;
    return bAB;
  });
  EXPECT_TRUE(bConsistent);
  // Makes sure that the check inside the comparison really ran, and often.
  EXPECT_GT(ctCalls, 10000);
  for (size_t i = 1; i < aprc.size(); i++) {
    // No command may sort before its predecessor; equal neighbours are fine.
    ASSERT_FALSE(renCompareRenCmds(aprc[i], aprc[i - 1])) << i;
    if (aprc[i]->GetSortKey() == aprc[i - 1]->GetSortKey() && std::isnan(aprc[i - 1]->rc_fDepth)) {
      ASSERT_TRUE(std::isnan(aprc[i]->rc_fDepth)) << "NaN depths go last within a key";
    }
  }
}

TEST(RenCmdPool, AllocationsAreAlignedAndALargeOneStartsABlockOfItsOwn) {
  CRenScratchPool rsp;
  UBYTE *pubA = static_cast<UBYTE *>(rsp.Allocate(1000));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pubA) % 16, 0u);
  EXPECT_EQ(rsp.rsp_asbBlocks.Count(), 1);
  // The request is rounded up to a multiple of 16 first, 1000 to 1008, and the block is 16 times
  // that, 16128 bytes.
  EXPECT_EQ(rsp.rsp_sizeBlock, 16u * 1008u);
  UBYTE *pubB = static_cast<UBYTE *>(rsp.Allocate(1));
  EXPECT_EQ(pubB, pubA + 1008);
  // More than is left in the (larger) current block: a block of 16 times
  // the request.
  const size_t sizeLeft = rsp.rsp_sizeBlock - rsp.rsp_sizeUsed;
  // One step of 16 more than the block has left: 16128 - 1008 - 16 leaves 15104, so 15120 are
  // asked for and the new block has 241920.
  rsp.Allocate(sizeLeft + 16);
  EXPECT_EQ(rsp.rsp_asbBlocks.Count(), 2);
  EXPECT_EQ(rsp.rsp_sizeBlock, 16u * (sizeLeft + 16));
  EXPECT_EQ(rsp.rsp_sizeUsed, sizeLeft + 16);
  // Rewound, the blocks are reused in order.
  rsp.Rewind();
  EXPECT_EQ(rsp.Allocate(16), pubA);
  EXPECT_EQ(rsp.rsp_asbBlocks.Count(), 2);
}

TEST(RenCmdPool, FreeingAnythingButTheLastAllocationIsRefused) {
  CRenScratchPool rsp;
  void *pvA = rsp.Allocate(32);
  void *pvB = rsp.Allocate(32);
  {
    CCodeGuardCounter cgc;
    rsp.FreeLast(pvA);
    // The refused call raises one code guard and, as the next checks show, leaves the used size
    // and the last allocation alone.
    EXPECT_EQ(cgc.Count(), 1);
  }
  EXPECT_EQ(rsp.rsp_sizeUsed, 64u);
  EXPECT_EQ(rsp.rsp_pvLast, pvB);
  rsp.FreeLast(pvB);
  EXPECT_EQ(rsp.rsp_sizeUsed, 32u);
  // Getting the address of pvB again shows that its space was really given back.
  EXPECT_EQ(rsp.Allocate(48), pvB);
}

TEST_F(RenCmdTest, AThousandFramesKeepThePoolsFlat) {
  ScopedRecordingGfxTable srgt;
  // Ten rows of twenty boxes, x from -10 to 9 and z from -5 to -14.
  for (INDEX i = 0; i < 200; i++) NewBox(At(FLOAT(i % 20) - 10.0f, 0, -5.0f - FLOAT(i / 20)), 0.5f);
  // The first frame lets the pools grow to what the scene needs. The 999 after it must manage with
  // that.
  renRenderView(MTH_IDENTITY34, TestProjection(), 0.0f, 1.0f, 1);
  const size_t sizeAfterFirst = renGetScratchPool().GetAllocatedBytes();
  const INDEX ctLists = renCountCommandLists();
  EXPECT_GT(sizeAfterFirst, 0u);
  for (INDEX i = 1; i < 1000; i++) renRenderView(MTH_IDENTITY34, TestProjection(), 0.0f, 1.0f, 1);
  EXPECT_EQ(renGetScratchPool().GetAllocatedBytes(), sizeAfterFirst);
  EXPECT_EQ(renCountCommandLists(), ctLists);
  EXPECT_EQ(renCountUsedCommandLists(), 0);
  EXPECT_EQ(renGetCurrentViewCommand(), nullptr);
  // Box 10 stands at x = 0, z = -5, straight ahead of the viewer, so it is drawn in each of the
  // 1000 frames.
  EXPECT_EQ(static_cast<CTestBoxRenderable *>(rwt_apasMade[10])->tbr_ctRendered, 1000);
}
