/*
 * Stores typed records in holders and keeps one such holder inside a preference object. The
 * service start registers the preference section, whose callback sets the current object that the
 * guiGetPreserved functions read; stopping the service clears that pointer. Until the callback has
 * run there is no preserved holder to hand out. Records belong to their holder, and the preserved
 * holder belongs to the preference object.
 */
#include "gui/core/nodes/custom_data.h"

#include <cmath>

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/core/nodes/node_functions.h"

namespace {
CPreservedCustomDataPrefs *&Current(void) {
  static CPreservedCustomDataPrefs *ppcdp = nullptr;
  return ppcdp;
}

CBasePreferences *NewPreservedDataPrefs(void) {
  return new (mdGetType<CPreservedCustomDataPrefs>()) CPreservedCustomDataPrefs;
}

// The preference section owns the object; this only points at it.
void TakePreservedDataPrefs(CBasePreferences *pbp) { Current() = static_cast<CPreservedCustomDataPrefs *>(pbp); }

void StartPersistentCustomData(void) {
  guiRegisterPreferenceSection(IDENT::FromText("Gui/PreservedData"), "DovuvaDUZ", &NewPreservedDataPrefs,
                               &TakePreservedDataPrefs, nullptr);
}

// The preferences service discards the object after this service stopped.
void StopPersistentCustomData(void) { Current() = nullptr; }

// Accepts null, so callers need no check of their own. The accounting call comes first because it
// asks the object for its data type, which needs the object alive.
void DeleteHolder(CCustomDataHolder *pcdh) {
  if (pcdh == nullptr) return;
  memAccountFree(pcdh, pcdh->mdGetDataType());
  delete pcdh;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcPersistentCustomData, "PersistentCustomData", "DovuvaDUZ", 0, 100, SST_AUTOMATIC,
            &StartPersistentCustomData, &StopPersistentCustomData)

CCustomData::~CCustomData(void) {}

CCustomDataHolder::~CCustomDataHolder(void) {
  for (INDEX i = 0; i < cdh_ccdCustomDatas.Count(); i++) memDeleteObject(cdh_ccdCustomDatas[i]);
}

CCustomData *CCustomDataHolder::Find(CCustomDataHolder *pcdh, CDataType *pdt, IDENT idIdentifier) {
  if (CODEGUARD_FAILS(pcdh != nullptr && pdt != nullptr && idIdentifier != IDENT())) return nullptr;
  const CDynamicContainer<CCustomData> &ccd = pcdh->cdh_ccdCustomDatas;
  for (INDEX i = 0; i < ccd.Count(); i++) {
    // Types are compared for equality, so records of two classes may share one identifier, and a
    // record of a derived class is not returned for its base.
    if (ccd[i]->cd_idIdentifier == idIdentifier && ccd[i]->mdGetDataType() == pdt) return ccd[i];
  }
  return nullptr;
}

void CCustomDataHolder::Add(CCustomDataHolder *pcdh, CCustomData *pcd, IDENT idIdentifier) {
  if (CODEGUARD_FAILS(pcdh != nullptr && pcd != nullptr && idIdentifier != IDENT())) return;
  // The key must be free before the record is taken, which keeps each type and identifier pair
  // unique in the holder. A refused record stays with the caller.
  if (CODEGUARD_FAILS(Find(pcdh, pcd->mdGetDataType(), idIdentifier) == nullptr)) return;
  pcd->cd_idIdentifier = idIdentifier;
  pcdh->cdh_ccdCustomDatas.Add(pcd);
}

CCustomData *CCustomDataHolder::AddOrDiscard(CCustomDataHolder *pcdh, CCustomData *pcd, IDENT idIdentifier) {
  Add(pcdh, pcd, idIdentifier);
  // Add returns nothing, so the lookup tells whether it worked. When the key was taken, Find
  // returns the older record, which differs from pcd, and the new one is deleted. pcd must not be
  // null here, as its type is read.
  if (Find(pcdh, pcd->mdGetDataType(), idIdentifier) == pcd) return pcd;
  memDeleteObject(pcd);
  return nullptr;
}

void CCustomDataHolder::Remove(CCustomDataHolder *pcdh, CCustomData *pcd) {
  if (CODEGUARD_FAILS(pcdh != nullptr && pcd != nullptr)) return;
  // Checked before deleting: a record that this holder does not own is left untouched.
  if (CODEGUARD_FAILS(pcdh->cdh_ccdCustomDatas.Find(pcd) >= 0)) return;
  pcdh->cdh_ccdCustomDatas.Remove(pcd);
  memDeleteObject(pcd);
}

CPreservedCustomDataPrefs::~CPreservedCustomDataPrefs(void) { DeleteHolder(pcdp_pcdhDataHolder); }

void CPreservedCustomDataPrefs::SetDefaults(void) {
  pcdp_bForbiden = FALSE;
  DeleteHolder(pcdp_pcdhDataHolder);
  // Cleared so that the destructor does not delete the holder again and the next
  // guiGetPreservedData makes a fresh one.
  pcdp_pcdhDataHolder = nullptr;
}

BOOL guiIsRestorableRatio(FLOAT fRatio) {
  // The limits themselves pass: 1000 and -1000 are accepted, 1000.5 is not. Infinities and NaN are
  // refused first.
  return std::isfinite(fRatio) && fRatio >= -GUI_RESTORED_RATIO_LIMIT && fRatio <= GUI_RESTORED_RATIO_LIMIT;
}

CCustomDataHolder *guiCreateCustomDataHolder(void) { return new (mdGetType<CCustomDataHolder>()) CCustomDataHolder; }

void guiDeleteCustomDataHolder(CCustomDataHolder *pcdh) {
  if (CODEGUARD_FAILS(pcdh != nullptr)) return;
  DeleteHolder(pcdh);
}

CCustomDataHolder *guiGetPreservedData(void) {
  CPreservedCustomDataPrefs *ppcdp = Current();
  if (CODEGUARD_FAILS(ppcdp != nullptr)) return nullptr;
  // While preserving is forbidden each call deletes the holder given out by the call before, so a
  // holder or record pointer must not be kept from one call to the next.
  if (ppcdp->pcdp_bForbiden && ppcdp->pcdp_pcdhDataHolder != nullptr) {
    DeleteHolder(ppcdp->pcdp_pcdhDataHolder);
    ppcdp->pcdp_pcdhDataHolder = nullptr;
  }
  if (ppcdp->pcdp_pcdhDataHolder == nullptr) ppcdp->pcdp_pcdhDataHolder = guiCreateCustomDataHolder();
  return ppcdp->pcdp_pcdhDataHolder;
}

void guiNotifyPreservedDataChanged(void) {
  guiBroadcastMessage(nullptr, IDENT::FromText("Message.PersistendDataChanged"), TRUE);
}

CPreservedCustomDataPrefs *guiGetPreservedDataPrefs(void) { return Current(); }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CCustomData, CObject, 1)
    MD_MEMBER(IDENT, cd_idIdentifier, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CCustomDataHolder, CResourceCustomData, 1)
    MD_MEMBER(CDynamicContainer<CCustomData>, cdh_ccdCustomDatas, 1, SMF_OWNED)
  MD_END_CLASS()
  MD_CLASS(CPreservedCustomDataPrefs, CBasePreferences, 1)
    MD_MEMBER(BOOL, pcdp_bForbiden, 1, 0)
    MD_MEMBER(CCustomDataHolder *, pcdp_pcdhDataHolder, 2, SMF_OWNED)
  MD_END_CLASS()
}
