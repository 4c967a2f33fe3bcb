// The stock's text and CSV dumps.

#include <vector>

#include "core/meta/types/declare.h"
#include "core/resources/stock.h"
#include "core/resources/stock_dump.h"
#include "tests/core/resources/resource_test_support.h"
#include "tests/support/fresh_process.h"

// A resource that reports its own usage figures and table.
class CDumpTestResource : public CResource {
public:
  MD_DECLARE_TYPE()
  INDEX dtr_iSize = 0;
  CString dtr_strTable;
  void GetUsageInfo(CResourceUsageInfo &rui) override {
    rui.rui_strValues = strPrintF("%1, 5", dtr_iSize);
    rui.rui_strHeader = "Size, Other";
    rui.rui_strCSVFile = dtr_strTable;
  }
};

MD_DECLARATIONS(ResourceTest) {
  MD_CLASS(CDumpTestResource, CResource, 1)
  MD_END_CLASS()
}

namespace {
class StockDumpTest : public ResourceTest {
protected:
  CRootedTree sdt_tree;
  // Also called by hand between the cases of the folder test, so it has to leave the fixture ready
  // for new files: editor mode off and the stock empty.
  void TearDown() override {
    res_bEditorMode = FALSE;
    // The files are listed separately first, because deleting one takes it out of the stock.
    CDynamicContainer<CResourceFile> cprf;
    resListStockFiles(cprf);
    for (INDEX i = 0; i < cprf.Count(); i++) memDeleteObject(cprf[i]);
  }
};

// The file holds the resource; the returned pointer only serves further setup, such as SetName. ID
// -1 asks for the next free one.
CDumpTestResource *AddDumpResource(CResourceFile *prf, INDEX iSize, const char *strTable) {
  CDumpTestResource *pres = new (mdGetType<CDumpTestResource>()) CDumpTestResource;
  pres->dtr_iSize = iSize;
  pres->dtr_strTable = strTable;
  prf->AddResource(pres, -1);
  return pres;
}
}  // namespace

TEST_F(StockDumpTest, TextDumpGoesToItsFileWithoutPrefixes) {
  // The stock holds only the files this test makes.
  ExpectInFreshProcess([&] {
    // This text must be gone afterwards: the whole file is compared below, so an appended dump
    // would fail.
    sdt_tree.WriteFile("Temp/StockDump.txt", "an older dump\n");
    CResourceFile *prfFirst = NewResourceFile("Temp/First.rsc");
    CTestResource *presNamed = NewTestResource();
    prfFirst->AddResource(presNamed, -1);
    presNamed->SetName("Named");
    // A non-zero change count puts "*" on the resource's line and "[modified]" on its file's line.
    presNamed->AddChangeCount(1);
    // This reference makes the dump show 1 for the named resource, against 0 for the one that only
    // its file holds.
    Ptr<CTestResource> presHeld = presNamed;
    prfFirst->AddResource(NewTestResource(), 12);
    NewResourceFile("Temp/Second.rsc");

    resDumpStock();
    const std::string strLines =
        "Stock dump:\n"
        "Temp/First.rsc [modified]: (2 shared)\n"
        "  1(  1 references): CTestResource Named *\n"
        " 12(  0 references): CTestResource  \n"
        "Temp/Second.rsc: (0 shared)\n";
    EXPECT_EQ(sdt_tree.ReadFile("Temp/StockDump.txt"), "\xEF\xBB\xBF" + strLines);
    // The console's other channels keep their prefixes.
    EXPECT_NE(RecentLog(6).find(strLines), std::string::npos);
    EXPECT_TRUE(conIsChannelPrefixEnabled(0));
    presHeld = nullptr;
  });
}

TEST_F(StockDumpTest, CSVDumpFolderFollowsTheFirstWorldFile) {
  // "Level.wld.rsc" does not count as a world because its last extension is .rsc. "First.WLD"
  // does, despite its capitals, and wins over "Other.wld" by coming earlier.
  const struct {
    std::vector<const char *> astrFiles;
    const char *strFolder;
  } aCases[] = {
      {{"Levels/Level.rsc", "Levels/Level.wld.rsc"}, "Temp/StockDumps/Common/"},
      {{"Levels/Level.rsc", "Levels/First.WLD", "Levels/Other.wld"}, "Temp/StockDumps/First/"},
  };
  for (const auto &c : aCases) {
    // A table left from before shows that the dump clears its folder.
    sdt_tree.WriteFile(std::string(c.strFolder) + "Stale.csv", "old rows\n");
    for (const char *strFile : c.astrFiles) AddDumpResource(NewResourceFile(strFile), 1, "Sizes.csv");
    resDumpStockCSV();
    EXPECT_FALSE(sdt_tree.Exists(std::string(c.strFolder) + "Stale.csv")) << c.strFolder;
    EXPECT_TRUE(sdt_tree.Exists(std::string(c.strFolder) + "Sizes.csv")) << c.strFolder;
    EXPECT_NE(RecentLog(3).find("Dumping stock to: " + sdt_tree.Path(c.strFolder) + "\n"), std::string::npos)
        << c.strFolder;
    // Without emptying the stock here, the second case would also dump the first one's files.
    TearDown();
  }
}

TEST_F(StockDumpTest, CSVRowsAreSortedByTypeThenSize) {
  CResourceFile *prf = NewResourceFile("Levels/Level.rsc");
  AddDumpResource(prf, 10, "Unsorted.csv")->SetName("Small");
  AddDumpResource(prf, 30, "Unsorted.csv");
  // Size 20 falls between 30 and 10, so the dump leaves Unsorted.csv for this table and then has
  // to come back to it.
  AddDumpResource(prf, 20, "Sizes.csv");
  // A default resource's figure is its memory use in KB, not an integer.
  prf->AddResource(NewTestResource(), -1);
  res_bEditorMode = TRUE;
  resDumpStockCSV();

  const std::string strHeader =
      "                 TypeName,                  FileName, Size, Other,   Refs, Complete file path\r\n";
  const std::string strRowStart = "        CDumpTestResource,                     Level, ";
  // A table met again after another one is appended to, without a second
  // header.
  const std::string strUnsorted = sdt_tree.ReadFile("Temp/StockDumps/Common/Unsorted.csv");
  // Sizes 10 and 30 come out as 30, then 10: largest first. The text is cut at the CTestResource
  // row because its figure is not fixed, yet a second header ahead of that row would still fail
  // the comparison.
  EXPECT_EQ(strUnsorted.substr(0, strUnsorted.find("            CTestResource,")),
            "WARNING! Dumped from editor!\r\n" + strHeader + strRowStart + "30, 5,      0, Levels/Level.rsc,\r\n" +
                strRowStart + "10, 5,      0, Levels/Level.rsc,Small\r\n");
  EXPECT_NE(strUnsorted.find("            CTestResource,                     Level, "), std::string::npos);
  EXPECT_EQ(sdt_tree.ReadFile("Temp/StockDumps/Common/Sizes.csv"),
            "WARNING! Dumped from editor!\r\n" + strHeader + strRowStart + "20, 5,      0, Levels/Level.rsc,\r\n");
}

TEST_F(StockDumpTest, ATableThatCannotBeWrittenIsReported) {
  // A file stands where the dump folder would be.
  sdt_tree.WriteFile("Temp/StockDumps/Common", "not a folder\n");
  AddDumpResource(NewResourceFile("Levels/Level.rsc"), 1, "Sizes.csv");
  resDumpStockCSV();
  ULONG ulType = 0;
  CString strLine;
  conGetHistoryLine(0, ulType, strLine);
  EXPECT_EQ(ulType, ULONG(CMT_ERROR));
  EXPECT_STREQ(strLine.Text(), "Could not open file! (Temp/StockDumps/Common/Sizes.csv)\n");
  // The file standing in the way must survive the failed dump.
  EXPECT_EQ(sdt_tree.ReadFile("Temp/StockDumps/Common"), "not a folder\n");
}
