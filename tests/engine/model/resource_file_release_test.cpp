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
