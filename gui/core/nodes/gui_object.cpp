/*
 * Ties each GUI object to its handle, its event holder and its augments, and carries messages to
 * it. The object's private record owns the handle and the event holder, while the augments are
 * only listed there. guiLinkObject joins handle and object in both directions; the other functions
 * follow those links. A message goes to the object's HandleMessage and then out as an event of the
 * same identifier.
 */
#include "gui/core/nodes/gui_object.h"

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "gui/core/nodes/gui_augment.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/gui_record.h"

namespace {
constexpr INDEX GOP_AUGMENTS_GROW_STEP = 16;
}  // namespace

IGuiObject::~IGuiObject(void) {}

BOOL IGuiObject::SendMessage(IDENT idMessage) {
  CGuiObject *pgo = guiGetTypedImpl<CGuiObject>(this);
  if (CODEGUARD_FAILS(pgo != nullptr)) return FALSE;
  return guiSendMessageImpl(pgo, idMessage);
}

void IGuiObject::Terminate(void) { guiTerminateObject(guiGetTypedImpl<CGuiObject>(this)); }

CGuiObjectPrivate::CGuiObjectPrivate(void) : gop_piceh(guiNewRecord<CICEHolder>()) {
  gop_cgopAugments.SetGrowStep(GOP_AUGMENTS_GROW_STEP);
}

CGuiObjectPrivate::~CGuiObjectPrivate(void) {
  if (gop_pgoi != nullptr) {
    // The back pointer is cleared before the deletion, so nothing that runs while the handle is
    // destroyed can reach the object, which is itself being destroyed.
    gop_pgoi->goi_pgo = nullptr;
    memDeleteObject(gop_pgoi);
    gop_pgoi = nullptr;
  }
  guiDeleteRecord(gop_piceh);
  gop_piceh = nullptr;
}

CGuiObject::CGuiObject(void) : go_pgop(guiNewRecord<CGuiObjectPrivate>()) {}

CGuiObject::~CGuiObject(void) {
  guiDeleteRecord(go_pgop);
  go_pgop = nullptr;
}

BOOL CGuiObject::HandleMessage(IDENT) { return FALSE; }
BOOL CGuiObject::OnPreTerminate(void) { return FALSE; }
BOOL CGuiObject::OnTerminate(void) { return FALSE; }
BOOL CGuiObject::OnDestroyed(void) { return FALSE; }

// Null arguments give FALSE without a report, so callers can use this as a null test and a type
// test in one.
BOOL guiIsObjectOfType(const CObject *pobj, CDataType *pdtClass) {
  if (pobj == nullptr || pdtClass == nullptr) return FALSE;
  return CDataType::IsDerivedFrom(pobj->mdGetDataType(), pdtClass);
}

CGuiObject *guiGetObjectImpl(IGuiObject *pgoi) {
  if (CODEGUARD_FAILS(pgoi != nullptr)) return nullptr;
  return pgoi->goi_pgo;
}

CGuiObject *guiGetObjectImplNoCheck(IGuiObject *pgoi) {
  if (CODEGUARD_FAILS(pgoi != nullptr)) return nullptr;
  return pgoi->goi_pgo;
}

IGuiObject *guiGetObjectInterface(CGuiObject *pgo) {
  if (CODEGUARD_FAILS(pgo != nullptr)) return nullptr;
  return pgo->go_pgop->gop_pgoi;
}

CICEHolder *guiGetObjectEventHolder(CGuiObject *pgo) {
  if (CODEGUARD_FAILS(pgo != nullptr)) return nullptr;
  return pgo->go_pgop->gop_piceh;
}

// From here on the object's record owns the handle and deletes it with itself, so the handle must
// not be deleted separately.
void guiLinkObject(CGuiObject *pgo, IGuiObject *pgoi) {
  if (CODEGUARD_FAILS(pgo != nullptr && pgoi != nullptr)) return;
  pgo->go_pgop->gop_pgoi = pgoi;
  pgoi->goi_pgo = pgo;
}

BOOL guiSendMessageImpl(CGuiObject *pgo, IDENT idMessage) {
  if (CODEGUARD_FAILS(pgo != nullptr)) return FALSE;
  const BOOL bHandled = pgo->HandleMessage(idMessage);
  // The bitwise | and the stored result make sure that the event is fired even when HandleMessage
  // already handled the message.
  return bHandled | BOOL(guiFireEventImpl(pgo, idMessage));
}

// A null object counts as terminated, and so does one whose termination has begun but not
// finished, so callers can use this to avoid terminating an object twice.
BOOL guiIsObjectTerminated(CGuiObject *pgo) {
  if (pgo == nullptr) return TRUE;
  return (pgo->go_pgop->gop_ulFlags & (GOF_DESTROYING | GOF_DESTROYED)) != 0;
}

CMetaPointer guiGetObjectMetaPointer(IGuiObject *pgoi) {
  if (CODEGUARD_FAILS(pgoi != nullptr)) return CMetaPointer();
  CGuiObject *pgo = pgoi->goi_pgo;
  // A handle without an object gives an empty pointer quietly; only a null handle is reported.
  if (pgo == nullptr) return CMetaPointer();
  return CMetaPointer(pgo->mdGetDataType(), pgo);
}

// Returns the first match in list order. guiAttachAugment does not look for an identifier already
// in use, so with two equal ones the later is not found here.
CGuiObjectAugment *guiFindAugment(CGuiObject *pgo, IDENT idAugment) {
  if (CODEGUARD_FAILS(pgo != nullptr)) return nullptr;
  const CDynamicContainer<CGuiObjectAugment> &cgoa = pgo->go_pgop->gop_cgopAugments;
  for (INDEX i = 0; i < cgoa.Count(); i++) {
    if (cgoa[i]->goa_idIdentifier == idAugment) return cgoa[i];
  }
  return nullptr;
}

BOOL guiAttachAugment(CGuiObject *pgo, CGuiObjectAugment *pgoa) {
  if (CODEGUARD_FAILS(pgo != nullptr && pgoa != nullptr)) return FALSE;
  // The derived class must have set its identifier by now, and the augment must be free: one
  // attached elsewhere has to be detached first.
  if (CODEGUARD_FAILS(pgoa->goa_idIdentifier.GetText()[0] != 0 && pgoa->goa_pgoObject == nullptr)) return FALSE;
  // Listed and given its host before the hook, so that AttachToObject sees a complete link; a node
  // augment that refuses the host relies on this to take itself off the list.
  pgo->go_pgop->gop_cgopAugments.Add(pgoa);
  pgoa->goa_pgoObject = pgo;
  return pgoa->AttachToObject(pgo);
}

void guiDetachAugment(CGuiObject *pgo, CGuiObjectAugment *pgoa) {
  if (CODEGUARD_FAILS(pgo != nullptr && pgoa != nullptr && pgoa->goa_pgoObject == pgo)) return;
  CDynamicContainer<CGuiObjectAugment> &cgoa = pgo->go_pgop->gop_cgopAugments;
  if (CODEGUARD_FAILS(cgoa.Find(pgoa) >= 0)) return;
  // The hook runs while the augment is still listed and still knows its host, so it can undo what
  // attaching set up.
  pgoa->DetachFromObject(pgo);
  // The detach hook may have changed the list.
  if (cgoa.Find(pgoa) >= 0) cgoa.RemoveOrdered(pgoa);
  pgoa->goa_pgoObject = nullptr;
}

// Appends to the caller's array without emptying it. The copy lets a caller detach augments while
// walking them, but it holds plain pointers, which do not notice when an augment is freed.
void guiCollectAugments(CGuiObject *pgo, CStaticStackArray<CGuiObjectAugment *> &apgoa) {
  if (CODEGUARD_FAILS(pgo != nullptr)) return;
  const CDynamicContainer<CGuiObjectAugment> &cgoa = pgo->go_pgop->gop_cgopAugments;
  for (INDEX i = 0; i < cgoa.Count(); i++) apgoa.Push(cgoa[i]);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IGuiObject, CObject, 1)
    MD_MEMBER(IDENT, goi_id, 1, 0)
    MD_MEMBER(CGuiObject *, goi_pgo, 2, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_STRUCT(CGuiObjectPrivate, 1)
    MD_MEMBER(ULONG, gop_ulFlags, 1, 0)
    MD_MEMBER(IGuiObject *, gop_pgoi, 2, SMF_DONTSAVE)
    MD_MEMBER(CICEHolder *, gop_piceh, 3, SMF_DONTSAVE)
    MD_MEMBER(CDynamicContainer<CGuiObjectAugment>, gop_cgopAugments, 4, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(CGuiObject, CObject, 1)
    MD_MEMBER(CGuiObjectPrivate *, go_pgop, 1, SMF_DONTSAVE)
  MD_END_CLASS()
}
