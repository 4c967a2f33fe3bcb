// Preparing a world for saving for a platform: its entities are taken down,
// records of other platforms dropped, the record tree rebuilt from the parent
// links, IDs given, the domains and entities made anew and the file's unused
// resources deleted.

#include <vector>

#include "core/errors/exception.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/walk/walker.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "core/threads/mutex.h"
#include "engine/world/entity.h"
#include "engine/world/entity_properties.h"
#include "engine/world/scripting_domain.h"
#include "engine/world/world.h"

namespace {
// Cleared by finalisation on the world's file.
constexpr ULONG WLD_FILE_FLAG_CLEARED_BY_FINALIZE = 0x8;
constexpr ULONG WLD_ALL_PLATFORMS = 0xFFFFFFFF;

void DeleteEntities(CWorld *pwo) {
  for (CDynamicContainer<CEntityProperties> *pcep : {&pwo->wo_cepProperties, &pwo->wo_cepHidden}) {
    for (INDEX i = 0; i < pcep->Count(); i++) {
      CEntityProperties *pep = (*pcep)[i];
      if (pep->ep_penEntity == nullptr) continue;
      CEntity *pen = pep->ep_penEntity;
      pep->ep_penEntity = nullptr;
      pen->Delete();
    }
  }
  while (pwo->wo_cenEntities.Count() > 0) pwo->wo_cenEntities[0]->Delete();
}

void DropOtherPlatforms(CWorld *pwo, ULONG ulMask) {
  if (pwo->wo_cepHidden.Count() > 0) {
    conWarning("%1 entities were hidden, unhiding them during finalization.\n", pwo->wo_cepHidden.Count());
    for (INDEX i = 0; i < pwo->wo_cepHidden.Count(); i++) pwo->wo_cepProperties.Add(pwo->wo_cepHidden[i]);
    pwo->wo_cepHidden.Clear();
  }
  const CDynamicContainer<CEntityProperties> cepAll = pwo->wo_cepProperties;
  for (INDEX i = 0; i < cepAll.Count(); i++) {
    if ((ULONG(cepAll[i]->ep_ulPlatforms) & ulMask) == 0) cepAll[i]->Delete();
  }
  for (INDEX i = 0; i < pwo->wo_cepProperties.Count(); i++) pwo->wo_cepProperties[i]->Finalize(ulMask);
}

// The hierarchy is rebuilt from the parent links alone; each record goes to
// the head of its parent's children, so they end in the reverse order.
void RebuildHierarchy(CWorld *pwo) {
  std::vector<CEntityProperties *> apep;
  for (INDEX i = 0; i < pwo->wo_cepProperties.Count(); i++) apep.push_back(pwo->wo_cepProperties[i]);
  for (INDEX i = 0; i < pwo->wo_cepHidden.Count(); i++) apep.push_back(pwo->wo_cepHidden[i]);
  std::vector<CEntityProperties *> apepParents;
  for (CEntityProperties *pep : apep) {
    apepParents.push_back(pep->ep_pepParent);
    pep->ep_pepParent = nullptr;
    pep->ep_pepFirstChild = nullptr;
    // A stale sibling link could name a record deleted above.
    pep->ep_pepNextSibling = nullptr;
    if (pep->ep_ulEntityID == ENT_NO_ID) pep->SetEntityID(++pwo->wo_ulEntityID);
  }
  for (size_t i = 0; i < apep.size(); i++) {
    if (apepParents[i] == nullptr) continue;
    const QuatVect qvPlacement = apep[i]->ep_qvPlacement;
    apep[i]->SetParent(apepParents[i]);
    apep[i]->ep_qvPlacement = qvPlacement;
  }
}

void DeleteUnusedResources(CWorld *pwo, CResourceFile *prf) {
  INDEX ctDeleted = 0;
  SQUAD sqBytes = 0;
  CMutexLocker ml(&resGetStockMutex(), TRUE);
  for (INDEX i = 0; i < prf->rf_crsShared.Count();) {
    CResource *pres = prf->rf_crsShared[i];
    if (pres == pwo || pres->GetRefCount() != 0) {
      i++;
      continue;
    }
    try {
      sqBytes += mdGetObjectMemoryUsage(pres);
    } catch (const QuorvelEngine::CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
    prf->rf_crsShared[i] = prf->rf_crsShared[prf->rf_crsShared.Count() - 1];
    prf->rf_crsShared.ssa_ctUsed--;
    pres->rs_prf = nullptr;
    pres->rs_iID = -1;
    memDeleteObject(pres);
    ctDeleted++;
  }
  if (ctDeleted > 0) conLog("Deleting %1 unused resources, worth %2 bytes of memory.\n", ctDeleted, sqBytes);
}
}  // namespace

void CWorld::Finalize(INDEX iPlatformMask, const CString &) {
  Ptr<CWorld> pwoPrevious = wldGetCurrentWorld();
  // Held for the duration, so that a world no one else holds survives.
  Ptr<CWorld> pwoThis = this;
  wldSetCurrentWorld(this);
  CResourceFile *prf = GetFile();
  if (wo_cepProperties.Count() > 0 || wo_cepHidden.Count() > 0) {
    if (prf != nullptr) prf->rf_ulFlags &= ~WLD_FILE_FLAG_CLEARED_BY_FINALIZE;
    DeleteEntities(this);
    const ULONG ulMask = ULONG(iPlatformMask);
    if (ulMask != WLD_ALL_PLATFORMS) DropOtherPlatforms(this, ulMask);
    RebuildHierarchy(this);
    DeleteDomains();
    CreateDomains();
    wo_psdScripting->Activate();
    for (INDEX i = 0; i < wo_cepProperties.Count(); i++) wo_cepProperties[i]->CreateEntity();
    for (INDEX i = 0; i < wo_cepProperties.Count(); i++) {
      CEntityProperties *pep = wo_cepProperties[i];
      if (pep->ep_penEntity != nullptr) pep->ep_penEntity->InitializeFromProperties(pep);
    }
    if (prf != nullptr) DeleteUnusedResources(this, prf);
  }
  if (prf != nullptr) resExposeFileResources(prf);
  wldSetCurrentWorld(pwoPrevious);
}
