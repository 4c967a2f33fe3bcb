// The stock's operations that walk the graphs of files.

#include "core/meta/files/object_files.h"
#include "core/resources/meta_file_type.h"
#include "core/resources/stock.h"
#include "tests/core/resources/resource_test_support.h"

namespace {
class StockWalksTest : public ResourceTest {};

// A file whose one resource refers to a resource that no file holds.
struct SReferringFile {
  CResourceFile *rf_prf;
  CTestResource *rf_presHolder;
  CTestResource *rf_presFree;
};

SReferringFile MakeReferringFile(const char *strName) {
  SReferringFile rf;
  rf.rf_prf = NewResourceFile(strName);
  rf.rf_presHolder = NewTestResource();
  rf.rf_presFree = NewTestResource();
  rf.rf_presHolder->tr_presOther = rf.rf_presFree;
  rf.rf_prf->AddResource(rf.rf_presHolder, -1);
  return rf;
}
}  // namespace

TEST_F(StockWalksTest, ExposingWhatAFileRefersTo) {
  SReferringFile rf = MakeReferringFile("Temp/World.rsc");
  resExposeFileResources(rf.rf_prf);
  ASSERT_EQ(rf.rf_prf->rf_crsExposed.Count(), 1);
  EXPECT_EQ(rf.rf_prf->rf_crsExposed[0], rf.rf_presFree);
  EXPECT_TRUE(rf.rf_presFree->IsExposed());
  EXPECT_NE(RecentLog(3).find("1 resources exposed from 'Temp/World.rsc' in "), std::string::npos);

  // Exposing again starts over.
  resExposeFileResources(rf.rf_prf);
  EXPECT_EQ(rf.rf_prf->rf_crsExposed.Count(), 1);
  memDeleteObject(rf.rf_prf);
}

TEST_F(StockWalksTest, FindingTheOwnerOfAnObjectAndModifications) {
  SReferringFile rf = MakeReferringFile("Temp/Owner.rsc");
  CResourceFile *prfOther = NewResourceFile("Temp/Unrelated.rsc");
  EXPECT_EQ(rf.rf_presFree->GetOwnerFile(), rf.rf_prf);
  EXPECT_NE(RecentLog(3).find("Using exhaustive search to find file owning object"), std::string::npos);
  EXPECT_STREQ(rf.rf_presFree->GetOwnerFileName().Text(), "Temp/Owner.rsc");

  EXPECT_FALSE(rf.rf_prf->IsModified());
  rf.rf_presHolder->AddChangeCount(1);
  EXPECT_TRUE(rf.rf_prf->IsModified());
  EXPECT_FALSE(prfOther->IsModified());
  memDeleteObject(prfOther);
  memDeleteObject(rf.rf_prf);
}

TEST_F(StockWalksTest, UsageCloningAndFinalizing) {
  SReferringFile rf = MakeReferringFile("Temp/Usage.rsc");
  CResourceUsageInfo rui;
  rf.rf_presHolder->GetUsageInfo(rui);
  EXPECT_STREQ(rui.rui_strHeader.Text(), "Size [KB]");
  EXPECT_STREQ(rui.rui_strCSVFile.Text(), "Unsorted.csv");
  EXPECT_NE(std::string(rui.rui_strValues.Text()).find('.'), std::string::npos);

  rf.rf_presHolder->tr_iValue = 42;
  CResource *presCopy = resCloneResource(rf.rf_presHolder);
  ASSERT_NE(presCopy, nullptr);
  EXPECT_NE(presCopy, rf.rf_presHolder);
  EXPECT_EQ(static_cast<CTestResource *>(presCopy)->tr_iValue, 42);
  EXPECT_FALSE(presCopy->IsInFile());
  EXPECT_EQ(resCloneResource(nullptr), nullptr);
  memDeleteObject(presCopy);

  // The default resource and what the file's graph reaches are finalised.
  resFinalizeFileResources(rf.rf_prf, 1, "Out/Usage.rsc");
  EXPECT_EQ(rf.rf_presHolder->tr_ctFinalized, 1);
  EXPECT_EQ(rf.rf_presFree->tr_ctFinalized, 1);
  memDeleteObject(rf.rf_prf);
}
