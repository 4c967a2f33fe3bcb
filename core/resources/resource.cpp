/*
 * Runs the life of a shared resource and answers which file it belongs to. Losing the last
 * reference deletes the resource unless a file holds it, and the destructor then cleans up what
 * was queued for it or attached to it. For IsInFile and IsExposed an ID of -1 means no, whatever
 * the matching pointer holds. Several of the virtual methods are empty defaults for derived
 * classes.
 */
#include "core/resources/resource.h"

#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/types/type_variable.h"
#include "core/resources/main_thread_queue.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "core/threads/mutex.h"
#include "core/threads/thread_list.h"

CResourceCustomData::~CResourceCustomData() {}
void *CResourceCustomData::operator new(size_t size, CDataType *pdt) { return memAllocate(size, pdt); }
void CResourceCustomData::operator delete(void *pv) { memFree(pv); }
// Matches the operator new above, for a constructor that throws; unlike the plain delete it also
// takes the memory off the type's account.
void CResourceCustomData::operator delete(void *pv, CDataType *pdt) {
  memAccountFree(pv, pdt);
  memFree(pv);
}

CResource::~CResource() {
  if (__atomic_load_n(&so_ulFlags, __ATOMIC_ACQUIRE) & RSF_RESOLVE) resDropMainThreadTasks(this);
  if (rs_prcdCustomData != nullptr) {
    // Plain delete only frees the memory, so the accounting is done here, while the object can
    // still name its type.
    memAccountFree(rs_prcdCustomData, rs_prcdCustomData->mdGetDataType());
    delete rs_prcdCustomData;
    rs_prcdCustomData = nullptr;
  }
}

void CResource::OnUnreferenced(void) {
  {
    CMutexLocker ml(&resGetStockMutex(), TRUE);
    if (IsInFile()) return;
    if (IsExposed()) rs_prfOwner->UnexposeResource(this);
  }
  // Deleted after the scope has let go of its lock on the stock mutex.
  memDeleteObject(this);
}

CSmartObject *CResource::Resolve(void) {
  if (resIsMainThread()) {
    // Cleared before the run: a task posted meanwhile sets the flag again, and clearing it
    // afterwards would lose that.
    __atomic_fetch_and(&so_ulFlags, ~ULONG(RSF_RESOLVE), __ATOMIC_ACQ_REL);
    resRunMainThreadQueue();
  }
  return this;
}

void CResource::RequestLoad(void) {}
BOOL CResource::IsLoaded(void) { return TRUE; }
CString CResource::GetInfoText(void) { return CString(); }

void CResource::GetSourceFileName(CString &strFileName) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  if (IsInFile()) strFileName = rs_prf->rf_strFileName;
}

void CResource::GetSourceFileName(CString &strFileName, CString &) { GetSourceFileName(strFileName); }

void CResource::Precache(void) {}
void CResource::OnAddedToFile(void) {}
void CResource::Finalize(INDEX, const CString &) {}
BOOL CResource::CanBeReferenced(void) { return TRUE; }
CString CResource::GetThumbnailName(void) { return CString(); }

CResourceFile *CResource::GetFile(void) const { return rs_iID != -1 ? rs_prf : nullptr; }
BOOL CResource::IsInFile(void) const { return rs_iID != -1 && rs_prf != nullptr; }
BOOL CResource::IsExposed(void) const { return rs_iExposeID != -1 && rs_prfOwner != nullptr; }
CString CResource::GetName(void) const { return CString(rs_idName.GetText()); }

CString CResource::GetFileName(void) const {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  const CResourceFile *prf = GetFile();
  return prf != nullptr ? prf->rf_strFileName : CString();
}

CResourceFile *CResource::GetOwnerFile(void) {
  if (rs_prf != nullptr) return rs_prf;
  // A file found is remembered in rs_prfOwner; a null result is not, so the next call searches
  // again.
  if (rs_prfOwner == nullptr) rs_prfOwner = resFindFileOwningObject(CMetaPointer(mdGetDataType(), this));
  return rs_prfOwner;
}

CString CResource::GetOwnerFileName(void) {
  CResourceFile *prf = GetOwnerFile();
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  return prf != nullptr ? prf->rf_strFileName : CString();
}

void CResource::SetName(const char *strName) {
  const IDENT idName = IDENT::FromText(strName);
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  if (IsInFile()) {
    const CDynamicContainer<CResource> &crs = rs_prf->rf_crsShared;
    for (INDEX i = 0; i < crs.Count(); i++) {
      // A slot of the shared list may be null. On a match the old name stays.
      if (crs[i] != nullptr && crs[i]->rs_idName == idName) {
        conError("Resource named %1 already exists in file %2.\n", strName, rs_prf->rf_strFileName);
        return;
      }
    }
  }
  rs_idName = idName;
}

void CResource::AddChangeCount(INDEX iDelta) { rs_sqChangeCount += SQUAD(iDelta); }

BOOL CResource::IsCurrentInFile(void) {
  if (!IsInFile()) return FALSE;
  CResourceFile *prf = rs_prf;
  Ptr<CResource> pres = prf->GetDefaultResource();
  // Resolve may return another object, as a proxy gives its resource, so its result is what is
  // compared.
  if (pres != nullptr && (pres->so_ulFlags & RSF_RESOLVE)) pres = static_cast<CResource *>(pres->Resolve());
  return pres.Get() == this;
}

BOOL CResource::IsMainResource(void) { return rs_iID != -1 && IsCurrentInFile(); }

CDataType *CDummyResource::mdGetDataType(void) const { return md_pdtTypeOf<CDummyResource>; }
