#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory/memory_report.h"
#include "core/meta/types/builtin_types.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "core/text/compare.h"
#include "tests/core/meta/meta_test_support.h"
#include "tests/support/fresh_process.h"

namespace {
CResourceFile *StockFile(const char *strName) {
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  prf->SetFileName(strName);
  return prf;
}

// What the console got since the marker line.
std::string OutputAfter(const std::string &strMarker) {
  const std::string strAll = ConsoleText();
  const size_t iAt = strAll.rfind(strMarker);
  return iAt == std::string::npos ? strAll : strAll.substr(iAt + strMarker.size());
}
}  // namespace

static void StockDiffListsTheFilesAddedSinceTheRecord(void) {
  mdRegisterBuiltInTypes();
  resDisplayStockDiff();
  EXPECT_NE(
      ConsoleText().find("Nothing to compare stock state with. Use resStoreStockState() to record stock state.\n"),
      std::string::npos);

  StockFile("Data/Kept.txt");
  resStoreStockState();
  EXPECT_NE(
      ConsoleText().find("Stock state recorded. Stock diff can be later examined with resDisplayStockDiff() call.\n"),
      std::string::npos);
  conLog("#1\n");
  resDisplayStockDiff();
  EXPECT_EQ(OutputAfter("#1\n"), "No diff in stock.\n");

  CResourceFile *prfModel = StockFile("Models/Box.mdl");
  prfModel->AddNamedResource(3, "Beacon", new (mdGetType<CDummyResource>()) CDummyResource);
  StockFile("b.txt");
  // The same name in another case is no new file.
  StockFile("DATA/KEPT.TXT");
  conLog("#2\n");
  resDisplayStockDiff();
  const CDataType *pdtDummy = mdGetType<CDummyResource>();
  const std::string strType = pdtDummy != nullptr ? pdtDummy->GetName().GetText() : "NoType";
  const std::string strExpected =
      "b.txt.\nModels/Box.mdl.\n  Type = '" + strType + "', RefCount = '0', Name = 'Beacon', ID = '3'\n";
  EXPECT_EQ(OutputAfter("#2\n"), strExpected);
  // The record stays for later calls.
  conLog("#3\n");
  resDisplayStockDiff();
  EXPECT_EQ(OutputAfter("#3\n"), strExpected);
}

TEST(MemoryReportStock, DiffListsTheFilesAddedSinceTheRecord) {
  // Nothing recorded yet and none of the files in the stock: a record stays
  // for the process, as do the files, so only a process of its own starts
  // without them.
  ExpectInFreshProcess([] { StockDiffListsTheFilesAddedSinceTheRecord(); });
}

TEST(MemoryReportStock, ACaptureListsTheStockFilesInNameOrderIgnoringCase) {
  mdRegisterBuiltInTypes();
  CResourceFile *const aprf[] = {StockFile("Zeta/capture.txt"), StockFile("alpha/capture.txt"),
                                 StockFile("Beta/capture.txt")};
  CStaticStackArray<CString> *pastr = resCaptureStockState();
  ASSERT_NE(pastr, nullptr);
  std::vector<std::string> astrOurs;
  for (INDEX i = 0; i < pastr->Count(); i++) {
    if (i > 0) {
      EXPECT_LE(strCompareNoCase((*pastr)[i - 1].Text(), (*pastr)[i].Text()), 0);
    }
    const std::string str = (*pastr)[i].Text();
    if (str.find("/capture.txt") != std::string::npos) astrOurs.push_back(str);
  }
  delete pastr;
  EXPECT_EQ(astrOurs, (std::vector<std::string>{"alpha/capture.txt", "Beta/capture.txt", "Zeta/capture.txt"}));
  // Out of the stock again, where a later test would count them.
  for (CResourceFile *prf : aprf) memDeleteObject(prf);
}
