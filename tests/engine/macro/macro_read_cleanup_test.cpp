// A program file refused part way frees what the read made, each object
// once: the blocks that own statements delete them themselves, so the
// clean-up may not delete a statement before the block that holds it.

#include "tests/engine/macro/macro_test_support.h"

#include <string>
#include <vector>

#include "core/files/stream.h"
#include "core/memory/memory.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/files/object_files.h"
#include "engine/macro/macro_function.h"
#include "engine/macro/macro_statement_block.h"
#include "tests/core/files/files_test_util.h"
#include "tests/engine/macro/macro_file_seed.h"
#include "tests/support/fresh_process.h"
#include "tests/support/mutation_harness.h"
#include "tests/support/thrown_message.h"

namespace {
using MacroReadCleanup = MacroTest;

// Reads the bytes as a program file three times: the first reads may leave
// identifiers and types that later reads find, and tables grown once
// for good; the last must keep nothing. The tests that measure it run in a
// fresh process: a lasting table can also grow for good on its first use in
// a later read, after what earlier tests left (the handle table's free list
// does so on its first release of a node other than its last).
std::string RefusalOf(const std::string &strFile, SQUAD &slKept) {
  std::string strRefusal;
  EXPECT_FALSE(macReadProgramFile(strFile, strRefusal));
  EXPECT_FALSE(macReadProgramFile(strFile, strRefusal));
  const SQUAD slBefore = memGetTallies().mt_slAllocated;
  strRefusal.clear();
  EXPECT_FALSE(macReadProgramFile(strFile, strRefusal));
  slKept = memGetTallies().mt_slAllocated - slBefore;
  return strRefusal;
}
}  // namespace

TEST_F(MacroReadCleanup, ADeepFileWithABlockOwnedTwiceIsRefusedAndFreedOnce) {
  ExpectInFreshProcess([&] {
    // 300 blocks, each the only statement of the one before.
    CRootedTree rt;
    Ptr<CMacroProgram> pmp = NewProgram();
    CMacroStatementBlock *pmsb = static_cast<CMacroStatementBlock *>(pmp->mp_cmfFunctions[0]->mf_pmsbStatementBlock);
    for (INDEX i = 0; i < 300; i++) {
      CMacroStatementBlock *pmsbInner = macNewNode<CMacroStatementBlock>();
      pmsb->mp_cStatements.Push(pmsbInner);
      pmsb = pmsbInner;
    }
    mdSaveObjectToFile("Deep.mac", CMetaPointer(pmp->mdGetDataType(), static_cast<CObject *>(pmp.Get())));
    const std::string strSeed = rt.ReadFile("Deep.mac");
    // One byte makes block 255 hold block 3, whose chain leads back to block
    // 254, which then names 255 as its statement: the read stops there, with
    // the chain 3 .. 254 held by 255 and 255 held by nothing.
    const size_t iOffset = 3881;
    ASSERT_GT(strSeed.size(), iOffset);
    ASSERT_EQ(UBYTE(strSeed[iOffset]), 0x02);
    SQUAD slKept = 0;
    const std::string strRefusal = RefusalOf(mhApplyPatches(strSeed, {{iOffset, "\xFF"}}), slKept);
    EXPECT_NE(strRefusal.find("Object 255 cannot be owned by object 254"), std::string::npos) << strRefusal;
    EXPECT_EQ(slKept, 0);
  });
}

// Damaged copies of the seed program's file (as the resource mutator makes
// them, tests/tools/mutate_resources): each is refused for its fault, frees
// each object once and keeps nothing.
TEST_F(MacroReadCleanup, DamagedProgramFilesAreRefusedAndFreedOnce) {
  ExpectInFreshProcess([&] {
    struct Case {
      std::vector<MutationPatch> c_ampPatches;
      const char *c_strError;
    };
    const Case aCases[] = {
        // An expression names, as its operand, an object that an earlier part
        // of the tree already holds; the read stops with both held.
        {{{13035, std::string("\x01\x00\x00\xd8", 4)}, {11833, "\x80"}}, "Object 128 cannot be owned by object 109"},
        {{{11833, "\x80"}, {11223, "\x04"}}, "Object 128 cannot be owned by object 109"},
        // A member stored twice: the second read would free what the first
        // gave it, an object the file still reads into.
        {{{5886, "1"}}, "member 'ms_poeOperandA' is stored twice"},
    };
    const std::string strSeed = macSeedProgramFile();
    std::string strRefusal;
    ASSERT_TRUE(macReadProgramFile(strSeed, strRefusal)) << strRefusal;
    for (const Case &c : aCases) {
      SCOPED_TRACE(c.c_strError);
      SQUAD slKept = 0;
      const std::string strError = RefusalOf(mhApplyPatches(strSeed, c.c_ampPatches), slKept);
      EXPECT_NE(strError.find(c.c_strError), std::string::npos) << strError;
      EXPECT_EQ(slKept, 0);
    }
  });
}
