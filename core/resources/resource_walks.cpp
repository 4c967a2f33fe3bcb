// The operations of resources and files that walk object graphs. Until the
// object walker is built in, they look only at the files' own lists.

#include "core/log/console.h"
#include "core/meta/meta_pointer.h"
#include "core/meta/type_names.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "core/threads/mutex.h"

void CResource::GetUsageInfo(CResourceUsageInfo &rui) {
  rui.rui_strHeader = "Size [KB]";
  rui.rui_strCSVFile = "Unsorted.csv";
  rui.rui_strValues = "0.0";
}

CResourceFile *resFindFileOwningObject(const CMetaPointer &mpObject) {
  conWarning("Using exhaustive search to find file owning object %1!\n",
             mdDescribeValue(mpObject.mp_pdtType, mpObject.mp_pvObject));
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  CDynamicContainer<CResourceFile> cprf;
  resListStockFiles(cprf);
  for (INDEX i = 0; i < cprf.Count(); i++) {
    CResource *pres = static_cast<CResource *>(mpObject.mp_pvObject);
    if (cprf[i]->rf_crsShared.Find(pres) >= 0 || cprf[i]->rf_crsExposed.Find(pres) >= 0) return cprf[i];
  }
  return nullptr;
}

void resExposeFileResources(CResourceFile *) {}

BOOL CResourceFile::IsModified(void) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  for (INDEX i = 0; i < rf_crsShared.Count(); i++) {
    if (rf_crsShared[i] != nullptr && rf_crsShared[i]->HasChanges()) return TRUE;
  }
  return FALSE;
}

void resFinalizeFileResources(CResourceFile *prf, INDEX iPlatform, const CString &strFileName) {
  for (INDEX i = 0; i < prf->rf_crsShared.Count(); i++) {
    if (prf->rf_crsShared[i] != nullptr) prf->rf_crsShared[i]->Finalize(iPlatform, strFileName);
  }
}

CResource *resCloneResource(CResource *) { return nullptr; }
