#pragma once
// What the loader, proxy and freeing tests share: a file kind that counts its
// loads and can hold the loader inside one, and a fixture that runs the
// loader with the test's thread as the main thread and removes what a test
// left in the stock and the proxy list.

#include <atomic>
#include <functional>
#include <string>

#include "core/resources/load_tasks.h"
#include "core/resources/resource_file_type.h"
#include "core/resources/resource_proxy.h"
#include "core/resources/stock.h"
#include "tests/core/resources/resource_test_support.h"

// Files that begin with "CNT:" followed by resource names separated by ","
// (an empty name makes an unnamed resource); each becomes a CTestResource.
class CCountingFileType : public CResourceFileType {
public:
  std::atomic<INDEX> cft_ctLoads{0};
  // Called inside every load with the file's name, on the loading thread.
  std::function<void(const CString &)> cft_fnOnLoad;
  // The load names its file itself, after the call above, as text files do.
  BOOL cft_bNamesItself = FALSE;

  CCountingFileType(void) { Register(); }
  INDEX GetLoadPriority(void) override { return 1000; }
  INDEX GetSavePriority(void) override { return -1000; }
  BOOL CanSave(CResourceFile *) override { return FALSE; }
  void Save(CResourceFile *) override {}
  BOOL MatchesName(const CString &) override { return TRUE; }
  BOOL Recognise(CStream &strm) override;
  CResourceFile *Load(CStream &strm) override;
  void FinalizeFile(CResourceFile *, INDEX, const CString &) override {}
};

class LoaderTest : public ResourceTest {
protected:
  CRootedTree lt_tt;
  CCountingFileType *lt_pcft = nullptr;

  void SetUp() override;
  void TearDown() override;
  // Writes a counting file with these resource names ("A,B").
  void WriteCounted(const char *strFile, const char *strNames) {
    lt_tt.WriteFile(strFile, std::string("CNT:") + strNames);
  }
};

// Deletes the proxies that nothing references and every stocked file, from
// the last to the first.
void DeleteUnusedProxiesAndFiles(void);
// The stocked files' names in stock order, separated by " ".
std::string StockNames(void);
