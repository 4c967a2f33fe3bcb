// Resource files of every kind, damaged as the resource mutator found them
// (tests/tools/mutate_resources): a raised count of the exposed list takes
// the words after it as entries, so that the file lists its first resource a
// second time, as an exposed one, before the read fails further on. The
// clean-up of the refused read deleted that resource with the file that
// listed it and then again on its own; now each object goes once, and the
// stock keeps nothing of the file.

#include <gtest/gtest.h>

#include <cstring>

#include "core/files/virtual_paths.h"
#include "core/meta/types/data_type.h"
#include "core/resources/stock.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/engine/model/resource_seeds.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/mutation_harness.h"
#include "tests/support/temp_tree.h"
#include "tests/support/thrown_message.h"

namespace {
class ResourceFileRelease : public ::testing::Test {
protected:
  void SetUp() override { RegisterModelTestTypes(); }
  void TearDown() override { filInitPaths(); }
};

INDEX StockFiles(void) {
  CDynamicContainer<CResourceFile> cprf;
  resListStockFiles(cprf);
  return cprf.Count();
}

// The offset of the exposed list's count: the root's second container, the
// first two containers of the object values.
size_t ExposedCountOffset(const std::string &strFile) {
  const size_t iValues = strFile.find("OBJS");
  const size_t iShared = strFile.find("DCON", iValues);
  const size_t iExposed = strFile.find("DCON", iShared + 4);
  return iExposed == std::string::npos ? std::string::npos : iExposed + 4;
}
}  // namespace

TEST_F(ResourceFileRelease, FilesListingAResourceTwiceAreRefusedAndNothingIsLeft) {
  struct Case {
    const char *c_strKind;
    UBYTE c_ubExposedCount;
  };
  const Case aCases[] = {
      {"texture", 0x01}, {"font", 0x01}, {"model", 0x80}, {"skeleton", 0x01}, {"animset", 0x01}, {"mesh", 0xEB},
  };
  for (const Case &c : aCases) {
    const ResourceSeedKind *prsk = FindResourceSeedKind(c.c_strKind);
    ASSERT_NE(prsk, nullptr) << c.c_strKind;
    std::string strFile = prsk->rsk_pfBytes();
    const size_t iCount = ExposedCountOffset(strFile);
    ASSERT_NE(iCount, std::string::npos) << c.c_strKind;
    ASSERT_EQ(strFile.compare(iCount, 4, std::string(4, '\0')), 0) << c.c_strKind;
    strFile[iCount] = char(c.c_ubExposedCount);

    CTempTree tt;
    filSetRootDirectory(tt.Root().c_str());
    const std::string strName = std::string("Damaged/File") + prsk->rsk_strExtension;
    tt.WriteFile(strName, strFile);
    const INDEX ctFiles = StockFiles();
    const SLONG ctLiveFiles = mdGetType<CResourceFile>()->dt_mcMemory.dtm_ctLive;
    // Refused where the words taken as entries leave the stream out of step.
    EXPECT_NE(ThrownMessage([&] { resObtainResourceFile(strName.c_str()); }).find(strName), std::string::npos)
        << c.c_strKind;
    EXPECT_EQ(StockFiles(), ctFiles) << c.c_strKind;
    EXPECT_EQ(mdGetType<CResourceFile>()->dt_mcMemory.dtm_ctLive, ctLiveFiles) << c.c_strKind;
  }
}

// Single bytes changed in the files as the mutator found them: each file is
// refused for its fault, without a code guard on the way, and the stock
// keeps nothing of it.
TEST_F(ResourceFileRelease, MutatedFilesAreRefusedForTheirFault) {
  struct Case {
    const char *c_strKind;
    size_t c_iOffset;
    UBYTE c_ubByte;
    const char *c_strError;
  };
  const char *strUnlisted = "is not listed by the file, but names a list as its own.";
  const Case aCases[] = {
      // A resource that the file does not list names itself exposed (the
      // font's texture) or one of a file (the model's and the mesh's render
      // meshes): releasing it took it out of a list that does not hold it, or
      // left it for a release that never comes.
      {"font", 8225, 0x7F, strUnlisted},
      {"model", 6245, 0x00, strUnlisted},
      {"mesh", 4761, 0x00, strUnlisted},
      // A surface whose master lies outside its section.
      {"model", 8475, 0xFE, "A surface's master is not another surface of its section."},
      // An external type renamed by a letter: members of a type the program
      // does not know match none of its own.
      {"mesh", 197, 0x20, "Format numbering inconsistency"},
  };
  for (const Case &c : aCases) {
    const ResourceSeedKind *prsk = FindResourceSeedKind(c.c_strKind);
    ASSERT_NE(prsk, nullptr) << c.c_strKind;
    const std::string strSeed = prsk->rsk_pfBytes();
    ASSERT_LT(c.c_iOffset, strSeed.size()) << c.c_strKind;
    ASSERT_NE(UBYTE(strSeed[c.c_iOffset]), c.c_ubByte) << c.c_strKind << " " << c.c_iOffset;
    const std::string strFile = mhApplyPatches(strSeed, {{c.c_iOffset, std::string(1, char(c.c_ubByte))}});

    CTempTree tt;
    filSetRootDirectory(tt.Root().c_str());
    const std::string strName = std::string("Damaged/File") + prsk->rsk_strExtension;
    tt.WriteFile(strName, strFile);
    const INDEX ctFiles = StockFiles();
    const SLONG ctLiveFiles = mdGetType<CResourceFile>()->dt_mcMemory.dtm_ctLive;
    CCodeGuardCounter cgc;
    const std::string strThrown = ThrownMessage([&] { resObtainResourceFile(strName.c_str()); });
    EXPECT_NE(strThrown.find(c.c_strError), std::string::npos) << c.c_strKind << " " << c.c_iOffset << ": " << strThrown;
    EXPECT_EQ(cgc.Count(), 0) << c.c_strKind << " " << c.c_iOffset;
    EXPECT_EQ(StockFiles(), ctFiles) << c.c_strKind;
    EXPECT_EQ(mdGetType<CResourceFile>()->dt_mcMemory.dtm_ctLive, ctLiveFiles) << c.c_strKind;
  }
}
