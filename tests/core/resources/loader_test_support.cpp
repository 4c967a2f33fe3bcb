/*
 * Implements the counting file type and the fixture that runs the resource loader around each
 * test. SetUp registers the file type before starting the loader, and TearDown undoes things in a
 * fixed order so that nothing outlives what it depends on. The stock helpers work on a listed
 * snapshot of the stocked files.
 */
#include "tests/core/resources/loader_test_support.h"

#include "core/files/stream.h"
#include "core/memory/memory.h"
#include "core/resources/main_thread_queue.h"
#include "core/resources/resource_file.h"
#include "core/threads/thread_list.h"

// Peeks, so the position stays at the start for Load. A file shorter than four bytes is refused.
BOOL CCountingFileType::Recognise(CStream &strm) {
  char ach[4] = {};
  return strm.Peek(ach, 4) == 4 && std::string(ach, 4) == "CNT:";
}

CResourceFile *CCountingFileType::Load(CStream &strm) {
  cft_ctLoads++;
  const CString strName = strm.GetDescription();
  // Runs before the content is read or a file object exists, so a hook that waits holds the load
  // at that point.
  if (cft_fnOnLoad) cft_fnOnLoad(strName);
  std::string strContent(size_t(strm.GetSize() - strm.GetPos()), '\0');
  strm.Read(strContent.data(), SLONG(strContent.size()));
  strContent = strContent.substr(4);
  CResourceFile *prf = NewResourceFile(cft_bNamesItself ? strName.Text() : nullptr);
  size_t iStart = 0;
  // "CNT:A,,B" gives A, an unnamed resource and B; "CNT:" alone still gives one unnamed resource,
  // because the loop ends only after adding.
  for (;;) {
    const size_t iEnd = strContent.find(',', iStart);
    const std::string strRes = strContent.substr(iStart, iEnd == std::string::npos ? std::string::npos : iEnd - iStart);
    CTestResource *pres = NewTestResource();
    prf->AddResource(pres, -1);
    if (!strRes.empty()) pres->SetName(strRes.c_str());
    if (iEnd == std::string::npos) break;
    iStart = iEnd + 1;
  }
  return prf;
}

void DeleteUnusedProxiesAndFiles(void) {
  {
    CMutexLocker ml(&resGetProxyListMutex(), TRUE);
    CDynamicContainer<CResourceProxy> &cpp = resGetProxyList();
    // Backwards, so that removing an entry does not disturb the indices still to be visited.
    for (INDEX i = cpp.Count() - 1; i >= 0; i--) {
      CResourceProxy *pproxy = cpp[i];
      if (pproxy->GetRefCount() > 0) continue;
      resRemoveProxyFromList(pproxy, i);
      memDeleteObject(pproxy);
    }
  }
  // Files that refer to others were loaded after them: the last goes first.
  CDynamicContainer<CResourceFile> cprf;
  resListStockFiles(cprf);
  for (INDEX i = cprf.Count() - 1; i >= 0; i--) memDeleteObject(cprf[i]);
}

std::string StockNames(void) {
  CDynamicContainer<CResourceFile> cprf;
  resListStockFiles(cprf);
  std::string str;
  for (INDEX i = 0; i < cprf.Count(); i++) {
    if (!str.empty()) str += " ";
    str += cprf[i]->rf_strFileName.Text();
  }
  return str;
}

void LoaderTest::SetUp() {
  ResourceTest::SetUp();
  lt_pcft = new (static_cast<CDataType *>(nullptr)) CCountingFileType;
  thrSetMainThread();
  resStartResourceLoader();
}

// The loader stops first so that it can post no more work; what it left in the queue then runs
// while this thread still counts as the main thread. The file type goes last, after the files.
void LoaderTest::TearDown() {
  resStopResourceLoader();
  resRunMainThreadQueue();
  thrClearMainThread();
  DeleteUnusedProxiesAndFiles();
  memDeleteObject(lt_pcft);
}
