#pragma once
// A world: the resource read from a "*.wld" file. It owns the per-world
// domains of the other subsystems, the lists of live entities and of their
// properties records, the pair table of the records and its physical
// settings. One world is current at a time; the domains reach their world
// through the current-world accessors. Everything here runs on the thread
// that owns the world, without locks.

#include "core/containers/dynamic_container.h"
#include "core/handles/typed_handle.h"
#include "core/math/vector.h"
#include "core/meta/types/type_variable.h"
#include "core/resources/resource.h"
#include "core/time/time.h"

class CCollisionDomain;
class CEntity;
class CEntityPairTable;
class CEntityProperties;
class CMacroDomain;
class CMovieSyncList;
class CPhysicsDomain;
class CRenderingDomain;
class CScriptingDomain;
class CSoundSyncList;
class CVibroSyncList;

class CWorldSaveData {
public:
  Time wsd_tmSimTime;
  ULONG wsd_ulSaveCounter = 0;
  CString wsd_strWorldFN;
};

class CWorld : public CResource {
public:
  MD_DECLARE_TYPE()
  CWorldSaveData *wo_pwsdSaveData = nullptr;
  CDynamicContainer<CEntity> wo_cenEntities;
  CDynamicContainer<CEntityProperties> wo_cepProperties;
  CDynamicContainer<CEntityProperties> wo_cepHidden;
  Handle<CEntity> wo_henWorldInfo;
  CRenderingDomain *wo_prdRendering = nullptr;
  CPhysicsDomain *wo_ppdPhysics = nullptr;
  CCollisionDomain *wo_pcdCollision = nullptr;
  CScriptingDomain *wo_psdScripting = nullptr;
  CMacroDomain *wo_pmdMacro = nullptr;
  CSoundSyncList *wo_psslSoundList = nullptr;
  CMovieSyncList *wo_pmslMovieList = nullptr;
  CVibroSyncList *wo_pvslVibroList = nullptr;
  ULONG wo_ulSaveCounter = 1;
  ULONG wo_ulEntityID = 0xFFFFFFFF;  // the last ID handed out, so the first is 0
  Vector3f wo_vGravity = {0.0f, -30.0f, 0.0f};
  FLOAT wo_vDampingCoeff = 0.5f;
  INDEX wo_iGridSubdivision = 12;
  FLOAT wo_fGridWorldSize = 4096.0f;
  CEntityPairTable *wo_peptPairs = nullptr;  // owned, created with the domains

  // Creates the domains.
  CWorld(void);
  // Deletes the records and entities with the world's own state manager
  // current, then the domains and the save record.
  ~CWorld() override;

  // Prepares the world for saving for the platforms of the mask (-1: all).
  void Finalize(INDEX iPlatformMask, const CString &strFileName) override;
  // A world is never referred to by other files.
  BOOL CanBeReferenced(void) override;
  // Sets up the spatial grids again with the current settings.
  virtual void ResetGrids(void);

  void CreateDomains(void);
  void DeleteDomains(void);
  // Takes the objects out of the world's lists, when they are there.
  void ForgetEntity(CEntity *pen);
  void ForgetProperties(CEntityProperties *pep);
};

// The current world, following a replaced world to its replacement; null
// when none.
CWorld *wldGetCurrentWorld(void);
void wldSetCurrentWorld(CWorld *pwo);
CSoundSyncList *wldGetCurrentSoundSyncList(void);
CVibroSyncList *wldGetCurrentVibroSyncList(void);
// Appends the entity to the current world's entities unless it is listed.
void wldAddEntity(CEntity *pen);
// The record's index in the current world's properties or hidden records;
// otherwise appends it to the properties and, with bAssignID, gives it the
// next entity ID.
INDEX wldAddProperties(CEntityProperties *pep, BOOL bAssignID);
// The world's gravity.
Vector3f simGetGravity(const CWorld *pwo);

// Asked to create the world-info entity of a world that becomes current
// without one. Nothing in this system registers a provider.
class CWorldInfoProvider : public CSmartObject {
public:
  virtual void CreateWorldInfo(CWorld *pwo) = 0;
};
void wldSetWorldInfoProvider(CWorldInfoProvider *pwip);
CWorldInfoProvider *wldGetWorldInfoProvider(void);

// The world file type ("*.wld") is registered while the service runs.
void wldStartWorldService(void);
void wldStopWorldService(void);
