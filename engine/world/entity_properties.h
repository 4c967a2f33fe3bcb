#pragma once
// The editable and saved description of an entity: its class, placement,
// name, parent, platforms and ID. Records form their own tree through
// parent, first-child and next-sibling links. Concrete properties classes
// are script classes; this is their abstract base.

#include "core/math/quaternion.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/types/target_platforms.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/objects/ptr.h"
#include "core/strings/string.h"
#include "core/types.h"
#include "engine/world/entity_class.h"

class CEntity;

// The entity ID of a record that has none yet.
constexpr ULONG ENT_NO_ID = 0xFFFFFFFF;

class CEntityProperties : public CObject {
public:
  Ptr<CEntityClass> ep_pecClass;
  CEntity *ep_penEntity = nullptr;  // the live entity; null when none exists
  QuatVect ep_qvPlacement;          // relative to the parent record; the world placement at a root
  CString ep_strName;
  CEntityProperties *ep_pepParent = nullptr;
  EPlatform ep_ulPlatforms = EPlatform(PLA_PC | PLA_XBOX);
  CEntityProperties *ep_pepFirstChild = nullptr;
  CEntityProperties *ep_pepNextSibling = nullptr;
  ULONG ep_ulEntityID = ENT_NO_ID;
  // The class whose count was raised for this record when its class made it;
  // released once, when it is deleted.
  CEntityClass *ep_pecCounted = nullptr;

  CEntityProperties(void);
  ~CEntityProperties() override;
  CEntityProperties(const CEntityProperties &) = delete;
  CEntityProperties &operator=(const CEntityProperties &) = delete;

  CDataType *mdGetDataType(void) const override = 0;
  virtual CString GetName(void);
  virtual BOOL OnPreChange(const CMetaPointer &mpMember, const CMetaPointer &mpObject);
  virtual BOOL OnPostChange(const CMetaPointer &mpMember, const CMetaPointer &mpObject);
  virtual void OnPostCopy(void);
  virtual void OnPostRead(void);
  // Prepares the record for saving for the platforms of the mask.
  virtual void Finalize(ULONG ulPlatformMask);
  // The world placement, composed through the parent records.
  virtual QuatVect GetAbsPlacement(void);

  // Creates the live entity in the current world; a failure is logged and
  // what was created stays.
  void CreateEntity(void);
  // Deletes the record and its entity.
  void Delete(void);
  // Re-parents keeping the world placement; a parent that would close a
  // cycle is ignored and the record stays a root. A live entity is created
  // again and the entities of its referrers re-initialised.
  void SetParent(CEntityProperties *pepNewParent);
  // TRUE when the record is this record's parent or an ancestor of it.
  BOOL IsDescendantOf(const CEntityProperties *pep) const;
  void SetEntityID(ULONG ulEntityID) { ep_ulEntityID = ulEntityID; }
  // Re-initialises the entity of every record that refers to this one.
  void ReinitializeReferrers(void);
  // Raises the class's count for this record.
  void HoldClassReference(CEntityClass *pec);

private:
  // The re-linking of SetParent, without touching the entity.
  void SetParentLinks(CEntityProperties *pepNewParent);
};
