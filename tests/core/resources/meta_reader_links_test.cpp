#include "core/memory/memory.h"
#include "core/meta/meta_loader_file.h"
#include "core/meta/meta_loader_resources.h"
#include "core/resources/meta_read_position.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "tests/core/resources/resource_test_support.h"

#include <gtest/gtest.h>

namespace {
class MetaReaderLinksTest : public ResourceTest {};
}  // namespace

TEST_F(MetaReaderLinksTest, ADependencyComesFromTheStockOrAsAReplacement) {
  CRootedTree tt;
  ASSERT_NE(md_pfObtainDependencyFile, nullptr);
  CResourceFile *prf = md_pfObtainDependencyFile("Missing/Needed.rsc");
  ASSERT_NE(prf, nullptr);
  EXPECT_EQ(prf->rf_ulFlags, ULONG(RFF_REPLACEMENT));
  // The reader asks again for every file that refers to it: one file serves.
  EXPECT_EQ(md_pfObtainDependencyFile("missing/needed.rsc"), prf);
  memDeleteObject(prf);
}

TEST_F(MetaReaderLinksTest, TheStockSeesNoReadOutsideReads) {
  ASSERT_NE(md_pfGetCurrentReadStream, nullptr);
  EXPECT_EQ(md_pfGetCurrentReadStream(), nullptr);
  ASSERT_NE(res_pfIsMetaReadAborted, nullptr);
  EXPECT_FALSE(res_pfIsMetaReadAborted());
  ASSERT_NE(md_pfObtainResourceByID, nullptr);
}
