/*
 * Supplies the default behaviour of world entities and the one sequence by which an entity is
 * deleted. Most hooks here are empty or return neutral answers, for subclasses to override. Delete
 * lets the entity react, then informs the network, the state manager and the world, and frees the
 * memory last. The type hooks at the end forward copying, reading and describing to the entity's
 * virtual methods.
 */
#include "engine/world/entity.h"

#include "core/handles/handles.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/meta_pointer.h"
#include "engine/rcon/network_layer.h"
#include "engine/world/entity_class.h"
#include "engine/world/state_manager.h"
#include "engine/world/world.h"

// Setting this silences the warning in Delete; the deletion goes ahead either way.
BOOL ent_bClientsMayDeleteEntities = FALSE;
// TRUE while Delete is destroying an entity.
BOOL ent_bDeletingEntity = FALSE;

CEntity::~CEntity() {}

QuatVect CEntity::GetPlacement(void) { return QuatVect{MTH_IDENTITYQUAT, {0.0f, 0.0f, 0.0f}}; }

void CEntity::OnPostCopy(void) {}
void CEntity::OnPostRead(void) {}
CString CEntity::GetName(void) { return CString(); }
void CEntity::AttachProperties(CEntityProperties *) {}
void CEntity::InitializeFromProperties(CEntityProperties *) {}
void CEntity::OnDelete(void) {}
ENetworkBehaviour CEntity::GetNetworkBehaviour(void) { return NEB_NONE; }
void CEntity::OnSetEntityID(ULONG) {}
BOOL CEntity::IsRenderableVisible(CRenderable *) { return TRUE; }

void CEntity::Delete(void) {
  // The hook comes first, while the entity is still complete and none of the steps below has
  // detached it.
  OnDelete();
  CDataType *pdt = mdGetDataType();
  if (netIsClient() && GetNetworkBehaviour() == NEB_DYNAMIC && !(en_ulFlags & ENF_ALLOW_CLIENT_DELETE) &&
      !ent_bClientsMayDeleteEntities) {
    conWarning("Client is deleting a NEB_DYNAMIC entity of type %1.\n", pdt->GetName().GetText());
  }
  // The handle is made from the live pointer, so the clients' notice has to precede the
  // destruction.
  if (netIsServer()) netGetNetworkObject()->OnObjectDeleted(hdlPointerToHandle(this));
  CSmartObject::Release(en_pecCounted);
  en_pecCounted = nullptr;
  CStateManager *pstm = stmGetCurrentStateManager();
  // The state manager and the world must drop the entity before its memory is freed, or they would
  // keep a dangling pointer.
  if (pstm != nullptr) pstm->RemoveObject(CMetaHandle(this, pdt));
  // Script entity classes cannot take themselves out of the world's lists.
  CWorld *pwo = wldGetCurrentWorld();
  if (pwo != nullptr) pwo->ForgetEntity(this);

  // Destroying one entity may delete another. Restoring the earlier value instead of FALSE keeps
  // the flag TRUE until the outermost deletion is done.
  const BOOL bWasDeleting = ent_bDeletingEntity;
  ent_bDeletingEntity = TRUE;
  memDeleteObject(this);
  ent_bDeletingEntity = bWasDeleting;
}

void CEntityIterator::OnIterate(void) {}

namespace {
CEntity *EntityOf(void *pv) { return static_cast<CEntity *>(static_cast<CObject *>(pv)); }
void EntityAfterCopy(CDataType *, void *pv) { EntityOf(pv)->OnPostCopy(); }
void EntityAfterRead(CDataType *, void *pv) { EntityOf(pv)->OnPostRead(); }
// A null address gives an empty description, without calling into an entity.
CString DescribeEntity(CDataType *, void *pv) { return pv != nullptr ? EntityOf(pv)->GetName() : CString(); }
}  // namespace

void CEntity::OnBodyBlocked(ULONG, ULONG) {}

MD_DECLARATIONS(Engine) {
  MD_ENUM(EEntityFlags, 1)
    MD_VALUE(ENF_NONE, "None")
    MD_VALUE(ENF_BASELINE, "Baseline")
    MD_VALUE(ENF_ALLOW_CLIENT_DELETE, "Allow client delete")
  MD_END_ENUM()
  MD_ENUM(ENetworkBehaviour, 0)
    MD_VALUE(NEB_INVALID, "Invalid")
    MD_VALUE(NEB_NONE, "None")
    MD_VALUE(NEB_STATIC, "Static")
    MD_VALUE(NEB_DYNAMIC, "Dynamic")
    MD_VALUE(NEB_PREDICTED, "Predicted")
  MD_END_ENUM()

  MD_CLASS(CEntity, CObject, 7)
    MD_MEMBER(ULONG, en_ulEntityID, 1, 0)
    MD_MEMBER(Ptr<CEntityClass>, en_pecClass, 2, 0)
    MD_MEMBER(ULONG, en_ulTemplateID, 4, 0)
    MD_MEMBER(EEntityFlags, en_ulFlags, 5, 0)
    MD_MEMBER(BOOL, en_bDebugInNetwork, 6, 0, "Network debugging")
    MD_OPERATION(MDF_AFTERCOPY, &EntityAfterCopy)
    MD_OPERATION(MDF_AFTERREAD, &EntityAfterRead)
    MD_OPERATION(MDF_DESCRIBE, &DescribeEntity)
  MD_END_CLASS()

  MD_CLASS(CEntityIterator, CObject, 1)
  MD_END_CLASS()
}
