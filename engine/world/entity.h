#pragma once
// The live entity, created from its properties record. Concrete entity
// classes are script classes; this is their abstract base.

#include "core/math/quaternion.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/objects/ptr.h"
#include "core/strings/string.h"
#include "core/types.h"
#include "engine/world/entity_class.h"

class CEntityProperties;
class CRenderable;

enum EEntityFlags : ULONG {
  ENF_NONE = 0,
  ENF_BASELINE = 1,
  ENF_ALLOW_CLIENT_DELETE = 2,
};

enum ENetworkBehaviour : SLONG {
  NEB_INVALID = -1,
  NEB_NONE = 0,
  NEB_STATIC = 1,
  NEB_DYNAMIC = 2,
  NEB_PREDICTED = 3,
};

class CEntity : public CObject {
public:
  ULONG en_ulEntityID = 0;
  Ptr<CEntityClass> en_pecClass;
  ULONG en_ulTemplateID = 0;
  EEntityFlags en_ulFlags = ENF_NONE;
  BOOL en_bDebugInNetwork = FALSE;
  // The class whose count this entity raised when it was created; released
  // once, when it is deleted.
  CEntityClass *en_pecCounted = nullptr;

  CEntity(void) = default;
  ~CEntity() override;
  CEntity(const CEntity &) = delete;
  CEntity &operator=(const CEntity &) = delete;

  CDataType *mdGetDataType(void) const override = 0;
  virtual void OnPostCopy(void);
  virtual void OnPostRead(void);
  virtual CString GetName(void);
  // Receives its properties record at creation.
  virtual void AttachProperties(CEntityProperties *pep);
  // After creation, after world finalisation and when an entity that the
  // record refers to was re-created.
  virtual void InitializeFromProperties(CEntityProperties *pep);
  // First thing when the entity is deleted.
  virtual void OnDelete(void);
  virtual ENetworkBehaviour GetNetworkBehaviour(void);
  virtual void OnSetEntityID(ULONG ulEntityID);
  // The entity's absolute placement; the identity placement unless a kind
  // of entity knows where it stands.
  virtual QuatVect GetPlacement(void);
  // Whether one of the entity's renderables is to be drawn now; asked only
  // for renderables with conditional visibility.
  virtual BOOL IsRenderableVisible(CRenderable *pre);
  // The physics step cut a move of one of the entity's bodies short: the
  // handles of the body and of what it hit (0 for nothing known).
  virtual void OnBodyBlocked(ULONG ulBodyHandle, ULONG ulHitHandle);

  void SetEntityID(ULONG ulEntityID) { en_ulEntityID = ulEntityID; }
  // Deletes the live entity: tells it, the network session and the state
  // manager, releases its class and frees it.
  void Delete(void);
};

// Objects with no data that the metadata creates and deletes like any other.
class CEntityIterator : public CObject {
public:
  MD_DECLARE_TYPE()
  virtual void OnIterate(void);
};

// Whether clients may delete dynamic entities; nothing in this system sets it.
extern BOOL ent_bClientsMayDeleteEntities;
// Set while an entity is being destroyed.
extern BOOL ent_bDeletingEntity;
