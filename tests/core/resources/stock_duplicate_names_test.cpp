#include "core/resources/stock.h"

#include "core/memory/memory.h"
#include "core/resources/resource_file.h"
#include "tests/core/resources/loader_test_support.h"

namespace {
class StockDuplicateNames : public LoaderTest {};
}  // namespace

TEST_F(StockDuplicateNames, LookupsFindTheFirstRegisteredUntilItGoes) {
  CResourceFile *prfFirst = NewResourceFile("Same.x");
  CResourceFile *prfSecond = NewResourceFile("SAME.x");
  CString strReplaced;
  for (INDEX i = 0; i < 2; i++) EXPECT_EQ(resFindFileInStock("same.X", strReplaced), prfFirst);
  memDeleteObject(prfFirst);
  EXPECT_EQ(resFindFileInStock("same.x", strReplaced), prfSecond);
  // A rename away and back puts it behind a file registered meanwhile.
  CResourceFile *prfThird = NewResourceFile("Same.x");
  prfSecond->SetFileName("Other.x");
  prfSecond->SetFileName("Same.x");
  EXPECT_EQ(resFindFileInStock("same.x", strReplaced), prfThird);
  memDeleteObject(prfThird);
  EXPECT_EQ(resFindFileInStock("same.x", strReplaced), prfSecond);
  memDeleteObject(prfSecond);
  EXPECT_EQ(resFindFileInStock("same.x", strReplaced), nullptr);
}

// The nested obtain stands in for a second thread that loads the same file
// while the first is reading it, and registers it first. Both loads name
// their file themselves; the later one's file goes, and both callers get the
// one that stays.
TEST_F(StockDuplicateNames, TwoLoadsOfOneSelfNamingFileLeaveOneFile) {
  WriteCounted("Twice.cnt", "a");
  lt_pcft->cft_bNamesItself = TRUE;
  CResourceFile *prfNested = nullptr;
  BOOL bNested = FALSE;
  lt_pcft->cft_fnOnLoad = [&](const CString &) {
    if (bNested) return;
    bNested = TRUE;
    prfNested = resObtainResourceFile("Twice.cnt");
  };
  CResourceFile *prf = resObtainResourceFile("Twice.cnt");
  ASSERT_NE(prfNested, nullptr);
  EXPECT_EQ(prf, prfNested);
  EXPECT_EQ(lt_pcft->cft_ctLoads, 2);
  EXPECT_EQ(StockNames(), "Twice.cnt");
  CString strReplaced;
  EXPECT_EQ(resFindFileInStock("Twice.cnt", strReplaced), prfNested);
}
