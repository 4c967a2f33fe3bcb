/*
 * Checks that a dependency file which cannot be found is served by one replacement, shared by
 * requests that differ in letter case, and what the reader reports while nothing is being read.
 */
#include "core/memory/memory.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/files/meta_loader_resources.h"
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
  // Nothing was written to the tree, so the request ends in a flagged replacement rather than
  // null.
  CResourceFile *prf = mdObtainDependencyFile("Missing/Needed.rsc");
  ASSERT_NE(prf, nullptr);
  EXPECT_EQ(prf->rf_ulFlags, ULONG(RFF_REPLACEMENT));
  // The reader asks again for every file that refers to it: one file serves.
  EXPECT_EQ(mdObtainDependencyFile("missing/needed.rsc"), prf);
  memDeleteObject(prf);
}

TEST_F(MetaReaderLinksTest, TheStockSeesNoReadOutsideReads) {
  EXPECT_EQ(mdGetCurrentReadStream(), nullptr);
  EXPECT_STREQ(mdGetReadStreamDescription().Text(), "");
  EXPECT_FALSE(mdAreMetaFileReadsAborted());
}
