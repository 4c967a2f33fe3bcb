/*
 * Builds and tears down worlds and keeps track of the one that is current. The constructor makes
 * the domains and sizes their grids; the destructor empties the lists while the world stands in as
 * the current one, then frees the domains. Other code reaches the current world through
 * wldGetCurrentWorld, which may first switch to a replacement, and a change of world takes the
 * state manager along. The service functions register the file type and the debugging hooks, and
 * the declarations at the end tie the checks and grid set-up to reading, writing and copying.
 */
#include "engine/world/world.h"

#include "core/hooks.h"

#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "engine/macro/macro_domain.h"
#include "engine/physics/collision_domain.h"
#include "engine/physics/physics_domain.h"
#include "engine/render/generic_grid_2d.h"
#include "engine/render/rendering_domain.h"
#include "engine/sound/sync_lists.h"
#include "engine/world/entity.h"
#include "engine/world/entity_pair_table.h"
#include "engine/world/entity_properties.h"
#include "engine/world/scripting_domain.h"
#include "engine/world/state_manager.h"
#include "engine/world/world_file_check.h"

namespace {
// Counted, except while a world's destructor borrows the global.
CWorld *wld_pwoCurrent = nullptr;
Ptr<CWorldInfoProvider> wld_pwipProvider;

// Takes the pointer by reference and nulls it, so that the null tests on domains hold and
// CreateDomains can fill the member again.
template <class T> void DeleteDomain(T *&pt) {
  mdDeleteObject(mdGetType<T>(), pt);
  pt = nullptr;
}

// Without a world or a scripting domain the state manager is cleared, so that the one of an
// earlier world does not stay current.
void ActivateScripting(CWorld *pwo) {
  if (pwo != nullptr && pwo->wo_psdScripting != nullptr) {
    pwo->wo_psdScripting->Activate();
  } else {
    stmSetCurrentStateManager(nullptr);
  }
}

// Every occurrence, so that a record listed twice cannot stay listed after
// it is freed.
template <class T> void RemoveAll(CDynamicContainer<T> &ct, T *pt) {
  while (ct.Find(pt) >= 0) ct.RemoveOrdered(pt);
}
}  // namespace

CWorld::CWorld(void) {
  wo_cenEntities.SetGrowStep(16);
  wo_cepProperties.SetGrowStep(16);
  wo_cepHidden.SetGrowStep(16);
  CreateDomains();
}

// The global is written directly, since wldSetCurrentWorld would count a reference on an object
// already in its destructor.
CWorld::~CWorld() {
  CWorld *pwoPrevious = wld_pwoCurrent;
  wld_pwoCurrent = this;
  // Each loop below deletes the first element until the list is empty, so it ends only if the
  // deleted object leaves its list; ForgetProperties and ForgetEntity take it out.
  ActivateScripting(this);
  while (wo_cepProperties.Count() > 0) wo_cepProperties[0]->Delete();
  while (wo_cepHidden.Count() > 0) wo_cepHidden[0]->Delete();
  while (wo_cenEntities.Count() > 0) wo_cenEntities[0]->Delete();
  // After the loops, so that the domains still exist while records and entities are deleted.
  DeleteDomains();
  DeleteDomain(wo_pwsdSaveData);
  wld_pwoCurrent = pwoPrevious;
  // With no previous world this clears the state manager, so that the destroyed world's own does
  // not stay current.
  ActivateScripting(pwoPrevious);
}

BOOL CWorld::CanBeReferenced(void) { return FALSE; }

// Overwrites the pointers without looking at them, so existing domains must go through
// DeleteDomains first, as in Finalize, or they would leak.
void CWorld::CreateDomains(void) {
  wo_prdRendering = mdCreateObjectOf<CRenderingDomain>();
  wo_ppdPhysics = mdCreateObjectOf<CPhysicsDomain>();
  wo_pcdCollision = mdCreateObjectOf<CCollisionDomain>();
  wo_psdScripting = mdCreateObjectOf<CScriptingDomain>();
  wo_pmdMacro = mdCreateObjectOf<CMacroDomain>();
  wo_peptPairs = mdCreateObjectOf<CEntityPairTable>();
  wo_psslSoundList = mdCreateObjectOf<CSoundSyncList>();
  wo_pmslMovieList = mdCreateObjectOf<CMovieSyncList>();
  wo_pvslVibroList = mdCreateObjectOf<CVibroSyncList>();
  // During construction this virtual call runs CWorld's own version, even when a derived class
  // overrides it.
  ResetGrids();
}

// The save record is not among the domains and so survives the rebuild in Finalize.
void CWorld::DeleteDomains(void) {
  DeleteDomain(wo_prdRendering);
  DeleteDomain(wo_ppdPhysics);
  DeleteDomain(wo_pcdCollision);
  DeleteDomain(wo_pmdMacro);
  DeleteDomain(wo_psdScripting);
  DeleteDomain(wo_peptPairs);
  DeleteDomain(wo_psslSoundList);
  DeleteDomain(wo_pmslMovieList);
  DeleteDomain(wo_pvslVibroList);
}

void CWorld::ResetGrids(void) {
  if (wo_prdRendering != nullptr) wo_prdRendering->InitializeGrids(wo_iGridSubdivision, wo_fGridWorldSize);
  if (wo_pcdCollision != nullptr && wo_pcdCollision->cd_pcgCollisionGrid != nullptr) {
    wo_pcdCollision->cd_pcgCollisionGrid->Initialize(wo_iGridSubdivision, wo_fGridWorldSize);
  }
}

void CWorld::ForgetEntity(CEntity *pen) { RemoveAll(wo_cenEntities, pen); }

// A record sits in the properties or in the hidden list, and the caller need not know which.
void CWorld::ForgetProperties(CEntityProperties *pep) {
  RemoveAll(wo_cepProperties, pep);
  RemoveAll(wo_cepHidden, pep);
}

// A replacement that is null, no world or the same world leaves things as they are. Otherwise the
// switch is lasting. One Resolve is made per call: if A gives B and B is flagged too, this call
// returns B and the next one resolves B.
CWorld *wldGetCurrentWorld(void) {
  CWorld *pwo = wld_pwoCurrent;
  if (pwo == nullptr || !(pwo->so_ulFlags & RSF_RESOLVE)) return pwo;
  CWorld *pwoReplacement = dynamic_cast<CWorld *>(pwo->Resolve());
  if (pwoReplacement == nullptr || pwoReplacement == pwo) return pwo;
  CSmartObject::AddRef(pwoReplacement);
  wld_pwoCurrent = pwoReplacement;
  // The current state manager follows the current world.
  ActivateScripting(pwoReplacement);
  // Released last: if this was the final reference, the destructor runs here and puts back the
  // replacement it finds in the global.
  CSmartObject::Release(pwo);
  return pwoReplacement;
}

void wldSetCurrentWorld(CWorld *pwo) {
  CWorld *pwoOld = wld_pwoCurrent;
  if (pwoOld != nullptr && pwoOld->wo_psdScripting != nullptr) pwoOld->wo_psdScripting->Deactivate();
  // Counted before the old world is released, so that setting the current world again cannot
  // destroy it: a count of 1 goes to 2 and back to 1.
  CSmartObject::AddRef(pwo);
  wld_pwoCurrent = pwo;
  // This may run the old world's destructor, which borrows and restores the global, so the new
  // world must already be in place.
  CSmartObject::Release(pwoOld);
  if (pwo == nullptr) return;
  if (pwo->wo_psdScripting != nullptr) pwo->wo_psdScripting->Activate();
  // By now the world is current, so a provider can add entities to it through wldAddEntity.
  if (wld_pwipProvider != nullptr && pwo->GetFile() != nullptr && pwo->wo_henWorldInfo.Get() == nullptr) {
    wld_pwipProvider->CreateWorldInfo(pwo);
  }
}

CSoundSyncList *wldGetCurrentSoundSyncList(void) {
  CWorld *pwo = wldGetCurrentWorld();
  return pwo != nullptr ? pwo->wo_psslSoundList : nullptr;
}

CVibroSyncList *wldGetCurrentVibroSyncList(void) {
  CWorld *pwo = wldGetCurrentWorld();
  return pwo != nullptr ? pwo->wo_pvslVibroList : nullptr;
}

void wldAddEntity(CEntity *pen) {
  CWorld *pwo = wldGetCurrentWorld();
  if (CODEGUARD_FAILS(pwo != nullptr && pen != nullptr)) return;
  if (pwo->wo_cenEntities.Find(pen) < 0) pwo->wo_cenEntities.Add(pen);
}

// An index found in the hidden list counts within that list, and the result does not say which
// list it came from. A record already listed keeps its ID, even with bAssignID.
INDEX wldAddProperties(CEntityProperties *pep, BOOL bAssignID) {
  CWorld *pwo = wldGetCurrentWorld();
  if (CODEGUARD_FAILS(pwo != nullptr && pep != nullptr)) return -1;
  INDEX i = pwo->wo_cepProperties.Find(pep);
  if (i >= 0) return i;
  i = pwo->wo_cepHidden.Find(pep);
  if (i >= 0) return i;
  pwo->wo_cepProperties.Add(pep);
  // Raised before use: from 0xFFFFFFFF the first increment wraps to 0, and the next record gets 1.
  if (bAssignID) pep->SetEntityID(++pwo->wo_ulEntityID);
  return pwo->wo_cepProperties.Count() - 1;
}

Vector3f simGetGravity(const CWorld *pwo) { return pwo->wo_vGravity; }

void wldSetWorldInfoProvider(CWorldInfoProvider *pwip) { wld_pwipProvider = pwip; }

CWorldInfoProvider *wldGetWorldInfoProvider(void) { return wld_pwipProvider; }

namespace {
// Shared by the register and unregister calls, so that both name the same type.
const char *const WLD_FILE_TYPE[5] = {"CWorld", "Worlds", "*.wld", "CWorld", "World"};
}  // namespace

void wldStartWorldService(void) {
  resRegisterFileType(WLD_FILE_TYPE[0], WLD_FILE_TYPE[1], WLD_FILE_TYPE[2], WLD_FILE_TYPE[3], WLD_FILE_TYPE[4]);
  stb_pfGetThinker = &dbgGetThinker;
  stb_pfDumpEntityState = &dbgDumpEntityState;
  stb_pfDumpStates = &dbgDumpStates;
}

void wldStopWorldService(void) {
  stb_pfGetThinker = nullptr;
  stb_pfDumpEntityState = nullptr;
  stb_pfDumpStates = nullptr;
  resUnregisterFileType(WLD_FILE_TYPE[0], WLD_FILE_TYPE[1], WLD_FILE_TYPE[2], WLD_FILE_TYPE[3], WLD_FILE_TYPE[4]);
}

SVC_SERVICE(Engine, wld_svcWorld, "World", "Application", 11, 100, SST_AUTOMATIC, &wldStartWorldService,
            &wldStopWorldService)

namespace {
// Goes back by way of CObject, because a cast straight from void * to CWorld would not adjust the
// address for the base class.
CWorld *WorldOf(void *pv) { return static_cast<CWorld *>(static_cast<CObject *>(pv)); }
// Raised before the write, so the stored counter includes this save: a new world, at 1, is stored
// with 2.
void WorldBeforeWrite(CDataType *, void *pv) { WorldOf(pv)->wo_ulSaveCounter++; }
// The copied subdivision and size may differ from those the constructor used for the grids.
void WorldAfterCopy(CDataType *, void *pv) { WorldOf(pv)->ResetGrids(); }
void WorldAfterRead(CDataType *, void *pv) { wldCheckReadWorld(WorldOf(pv)); }
}  // namespace

// The macro domain and the pair table are not declared, so a world has the ones that CreateDomains
// made.
MD_DECLARATIONS(Engine) {
  MD_STRUCT(CWorldSaveData, 3)
    MD_MEMBER(Time, wsd_tmSimTime, 1, 0)
    MD_MEMBER(ULONG, wsd_ulSaveCounter, 3, 0)
    MD_MEMBER(CString, wsd_strWorldFN, 2, 0)
  MD_END_CLASS()

  MD_CLASS(CWorld, CResource, 14)
    MD_MEMBER(CWorldSaveData *, wo_pwsdSaveData, 18, SMF_OWNED)
    MD_MEMBER(CDynamicContainer<CEntity>, wo_cenEntities, 1, SMF_OWNED)
    MD_MEMBER(CDynamicContainer<CEntityProperties>, wo_cepProperties, 5, SMF_OWNED | SMF_EDIT)
    MD_MEMBER(CDynamicContainer<CEntityProperties>, wo_cepHidden, 6, SMF_OWNED | SMF_EDIT)
    MD_MEMBER(Handle<CEntity>, wo_henWorldInfo, 7, 0)
    MD_MEMBER(CRenderingDomain *, wo_prdRendering, 2, SMF_OWNED)
    MD_MEMBER(CPhysicsDomain *, wo_ppdPhysics, 3, SMF_OWNED)
    MD_MEMBER(CCollisionDomain *, wo_pcdCollision, 4, SMF_OWNED)
    MD_MEMBER(CScriptingDomain *, wo_psdScripting, 8, SMF_OWNED)
    MD_MEMBER(CSoundSyncList *, wo_psslSoundList, 12, SMF_OWNED)
    MD_MEMBER(CMovieSyncList *, wo_pmslMovieList, 13, SMF_OWNED | SMF_DONTCOPY)
    MD_MEMBER(CVibroSyncList *, wo_pvslVibroList, 14, SMF_OWNED | SMF_DONTCOPY)
    MD_MEMBER(ULONG, wo_ulSaveCounter, 19, 0)
    MD_MEMBER(ULONG, wo_ulEntityID, 9, 0)
    MD_MEMBER(Vector3f, wo_vGravity, 10, 0)
    MD_MEMBER(FLOAT, wo_vDampingCoeff, 11, 0)
    MD_MEMBER(INDEX, wo_iGridSubdivision, 16, 0)
    MD_MEMBER(FLOAT, wo_fGridWorldSize, 17, 0)
    MD_OPERATION(MDF_BEFOREWRITE, &WorldBeforeWrite)
    MD_OPERATION(MDF_AFTERCOPY, &WorldAfterCopy)
    MD_OPERATION(MDF_AFTERREAD, &WorldAfterRead)
  MD_END_CLASS()
}
