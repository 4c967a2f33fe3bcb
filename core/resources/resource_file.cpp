/*
 * Keeps a file's resources in two lists and ties the file to the stock and to its copy on disk.
 * IDs handed out to shared resources count up from 1 and those of exposed ones count down from -2,
 * so one lookup by ID serves both. Some methods call others while holding the stock mutex, so it
 * must let its owner lock it again. Saving records the time that the check for changes on disk
 * later compares against.
 */
#include "core/resources/resource_file.h"

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/type_variable.h"
#include "core/resources/resource_file_type.h"
#include "core/resources/stock.h"
#include "core/text/compare.h"
#include "core/threads/mutex.h"
#include "core/time/time.h"

using QuorvelEngine::CException;

CResourceFile::CResourceFile(void) {
  rf_crsShared.SetGrowStep(16);
  rf_crsExposed.SetGrowStep(16);
  resRegisterFileInStock(this);
}

CResourceFile::~CResourceFile() {
  // One lock spans both steps, so no thread holding the stock mutex finds the file registered with
  // its resources already gone.
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  resDeleteFileObjects(this);
  resRemoveFileFromStock(this);
}

CDataType *CResourceFile::mdGetDataType(void) const { return md_pdtTypeOf<CResourceFile>; }

void CResourceFile::SetFileName(const char *strFileName) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  resRemoveFileFromStock(this);
  // Must run before the name is overwritten. After a real rename the time is 0, and
  // HasChangedOnDisk answers FALSE until a time is stored again.
  if (strCompareNoCase(rf_strFileName.Text(), strFileName) != 0) rf_sqFileTime = 0;
  rf_strFileName = strFileName;
  resRegisterFileInStock(this);
}

const char *CResourceFile::GetFileNameText(const CResourceFile *prf) {
  return prf != nullptr ? prf->rf_strFileName.Text() : "";
}

BOOL CResourceFile::IsInternal(void) const { return rf_strFileName.Text()[0] == '<'; }

void CResourceFile::AddResource(CResource *pres, INDEX iDesiredID) {
  {
    CMutexLocker ml(&resGetStockMutex(), TRUE);
    // Comes before rs_prf is set, because UnexposeResource refuses a resource that is in a file.
    // The owner may be another file.
    if (pres->IsExposed()) pres->rs_prfOwner->UnexposeResource(pres);
    rf_crsShared.Add(pres);
    pres->rs_prf = this;
    BOOL bUsed = FALSE;
    if (iDesiredID != -1) {
      for (INDEX i = 0; i < rf_crsShared.Count() && !bUsed; i++) {
        bUsed = rf_crsShared[i] != nullptr && rf_crsShared[i]->rs_iID == iDesiredID;
      }
    }
    // With rf_iNextFreeID at 5, an unused desired ID of 9 is granted and the counter moves to 10;
    // a second request for 9 gets 10. An unused 3 leaves the counter at 5.
    if (iDesiredID == -1 || bUsed) {
      pres->rs_iID = rf_iNextFreeID++;
      if (bUsed) conWarning("Can't assign desired ID '%1' to resource because it is already used.\n", iDesiredID);
    } else {
      pres->rs_iID = iDesiredID;
      if (rf_iNextFreeID < iDesiredID + 1) rf_iNextFreeID = iDesiredID + 1;
    }
  }
  pres->OnAddedToFile();
}

void CResourceFile::AddNamedResource(INDEX iID, const char *strName, CResource *pres) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  // Tested before the Add, since only the first resource of an empty file may set the default.
  if (rf_crsShared.Count() == 0 && iID != -1) rf_iDefaultID = iID;
  rf_crsShared.Add(pres);
  pres->rs_prf = this;
  pres->rs_iID = iID;
  pres->rs_idName = IDENT::FromText(strName);
}

Ptr<CResource> CResourceFile::FindResourceByName(const char *strName) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  const IDENT idName = IDENT::FromText(strName);
  for (INDEX i = 0; i < rf_crsShared.Count(); i++) {
    CResource *pres = rf_crsShared[i];
    if (pres != nullptr && pres->rs_idName == idName) return Ptr<CResource>(pres);
  }
  return Ptr<CResource>();
}

Ptr<CResource> CResourceFile::FindResourceByID(INDEX iID) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  for (INDEX i = 0; i < rf_crsShared.Count(); i++) {
    CResource *pres = rf_crsShared[i];
    if (pres != nullptr && pres->rs_iID == iID) return Ptr<CResource>(pres);
  }
  for (INDEX i = 0; i < rf_crsExposed.Count(); i++) {
    CResource *pres = rf_crsExposed[i];
    if (pres != nullptr && pres->rs_iExposeID == iID) return Ptr<CResource>(pres);
  }
  return Ptr<CResource>();
}

Ptr<CResource> CResourceFile::GetDefaultResource(void) { return FindResourceByID(rf_iDefaultID); }

void CResourceFile::ExposeResource(CResource *pres) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  // UnexposeResource leaves rs_prfOwner set, so a resource exposed here once can be exposed again
  // only by this file.
  if (CODEGUARD_FAILS(!pres->IsInFile() && !pres->IsExposed() &&
                      (pres->rs_prfOwner == nullptr || pres->rs_prfOwner == this))) {
    return;
  }
  // -1 means "not exposed", so a resource exposed under it would look unexposed
  // and stay in the list after its deletion: exposing starts at -2.
  if (rf_iNextExposeID == -1) rf_iNextExposeID = -2;
  // The first exposed resource gets -2, the next -3. Unexposing does not wind the counter back.
  pres->rs_iExposeID = rf_iNextExposeID--;
  pres->rs_prfOwner = this;
  rf_crsExposed.Add(pres);
}

void CResourceFile::UnexposeResource(CResource *pres) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  if (CODEGUARD_FAILS(!pres->IsInFile() && pres->IsExposed() && pres->rs_prfOwner == this)) return;
  rf_crsExposed.Remove(pres);
  pres->rs_iExposeID = -1;
}

void CResourceFile::UnexposeAll(void) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  // Runs from the end because each call removes an entry from the list being walked.
  for (INDEX i = rf_crsExposed.Count() - 1; i >= 0; i--) UnexposeResource(rf_crsExposed[i]);
}

void CResourceFile::Save(void) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  CResourceFileType *prft = resFindSaveFileType(this);
  // Both flags are checked before the handler writes, so a refused save leaves the disk and
  // rf_sqFileTime untouched.
  if (rf_ulFlags & RFF_NOTLOADED) {
    excThrowF("Can't save '%1' file because it wasn't properly loaded.\n", rf_strFileName);
  }
  if (rf_ulFlags & RFF_REPLACEMENT) {
    excThrowF("Can't save '%1' file because it is was created as replacement for original file.\n", rf_strFileName);
  }
  // The time on disk is taken whether the handler wrote or failed, so that a
  // half-written file is not later mistaken for a newer one.
  auto StoreFileTime = [&]() {
    Time tm;
    rf_sqFileTime = filGetNativeFileTime(rf_strFileName.Text(), tm) ? tm.value : 0;
  };
  if (prft == nullptr) excThrowF("Can't save '%1' file because no file type can save it.\n", rf_strFileName);
  try {
    prft->Save(this);
  } catch (...) {
    StoreFileTime();
    throw;
  }
  StoreFileTime();
}

BOOL CResourceFile::HasChangedOnDisk(void) {
  if (rf_sqFileTime == 0) return FALSE;
  try {
    // Any difference counts, so an older file put in place is a change too.
    return filGetFileTime_t(rf_strFileName.Text()).value != rf_sqFileTime;
  } catch (const CException &) {
    // A file that is gone has changed.
    return TRUE;
  }
}

BOOL CResourceFile::CanBeReferenced(void) {
  Ptr<CResource> pres = GetDefaultResource();
  // A file without its default resource may be referenced.
  return pres != nullptr ? pres->CanBeReferenced() : TRUE;
}

void CResourceFile::ListResources(CDynamicContainer<CResource> &crsOut) {
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  crsOut = rf_crsShared;
}
