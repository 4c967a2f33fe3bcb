/*
 * Keeps an augment and its host in step through attaching, detaching and termination, and turns
 * handles into the augments behind them. guiAttachAugment lists the augment and sets its host
 * before it calls AttachToObject; a node augment then narrows the host to CGuiNode, stores it and
 * hands over to OnAttachedToNode. Detaching mirrors this, with both pointers still set while the
 * hooks run.
 */
#include "gui/core/nodes/gui_augment.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "gui/core/nodes/gui_node.h"

IGuiObjectAugment::~IGuiObjectAugment(void) {}

CGuiObjectAugment::~CGuiObjectAugment(void) {}

BOOL CGuiObjectAugment::OnPreTerminate(void) {
  // An augment without a host skips this, as guiDetachAugment would report the null host.
  if (goa_pgoObject != nullptr) guiDetachAugment(goa_pgoObject, this);
  return FALSE;
}

BOOL CGuiObjectAugment::AttachToObject(CGuiObject *) { return TRUE; }

void CGuiObjectAugment::DetachFromObject(CGuiObject *) {}

IGNAugment::~IGNAugment(void) {}

CGuiNode *IGNAugment::GetNode(IGNAugment *pgna) {
  CGNAugment *pgnaImpl = guiGetNodeAugmentImpl(pgna);
  if (CODEGUARD_FAILS(pgnaImpl != nullptr)) return nullptr;
  return pgnaImpl->gna_pgnNode;
}

CGNAugment::~CGNAugment(void) {}

BOOL CGNAugment::AttachToObject(CGuiObject *pgoHost) {
  // A null host fails this test too, which is why the branch checks for null before it searches
  // the list.
  if (CODEGUARD_FAILS(guiIsObjectOfType(pgoHost, mdGetType<CGuiNode>()))) {
    // Refused: not left in the host's list, where the host's termination
    // would try to detach it from a node it never had.
    if (pgoHost != nullptr && pgoHost->go_pgop->gop_cgopAugments.Find(this) >= 0) {
      pgoHost->go_pgop->gop_cgopAugments.RemoveOrdered(this);
    }
    // With the host cleared, OnPreTerminate does not try to detach, and guiAttachAugment will
    // accept the augment again.
    goa_pgoObject = nullptr;
    return FALSE;
  }
  // Stored before the hook so that OnAttachedToNode can already use GetNode.
  gna_pgnNode = static_cast<CGuiNode *>(pgoHost);
  return OnAttachedToNode(gna_pgnNode);
}

void CGNAugment::DetachFromObject(CGuiObject *pgoHost) {
  if (CODEGUARD_FAILS(guiIsObjectOfType(pgoHost, mdGetType<CGuiNode>()))) return;
  // The hook runs first because a derived augment may need GetNode to leave its node's events.
  OnDetachedFromNode(static_cast<CGuiNode *>(pgoHost));
  gna_pgnNode = nullptr;
}

BOOL CGNAugment::OnAttachedToNode(CGuiNode *) { return TRUE; }

void CGNAugment::OnDetachedFromNode(CGuiNode *) {}

CGuiNode *CGNAugment::GetNode(void) {
  if (CODEGUARD_FAILS(gna_pgnNode != nullptr)) return nullptr;
  return gna_pgnNode;
}

CGuiObjectAugment *guiGetObjectAugmentImpl(IGuiObject *pgoi) { return guiGetTypedImpl<CGuiObjectAugment>(pgoi); }

CGNAugment *guiGetNodeAugmentImpl(IGuiObject *pgoi) { return guiGetTypedImpl<CGNAugment>(pgoi); }

IDENT guiGetAugmentIdentifier(IGuiObject *pgoi) {
  CGuiObjectAugment *pgoa = guiGetObjectAugmentImpl(pgoi);
  if (CODEGUARD_FAILS(pgoa != nullptr)) return IDENT();
  return pgoa->goa_idIdentifier;
}

IGuiObjectAugment *guiGetAugmentInterface(CGuiObject *pgo) {
  if (pgo == nullptr) return nullptr;
  IGuiObject *pgoi = pgo->go_pgop->gop_pgoi;
  // A null handle fails this test as well, and passing it is what makes the cast below valid.
  if (!guiIsObjectOfType(pgoi, mdGetType<IGuiObjectAugment>())) return nullptr;
  return static_cast<IGuiObjectAugment *>(pgoi);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IGuiObjectAugment, IGuiObject, 1)
  MD_END_CLASS()
  MD_CLASS(CGuiObjectAugment, CGuiObject, 1)
    MD_MEMBER(IDENT, goa_idIdentifier, 1, 0)
    MD_MEMBER(CGuiObject *, goa_pgoObject, 2, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(IGNAugment, IGuiObjectAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CGNAugment, CGuiObjectAugment, 1)
    MD_MEMBER(CGuiNode *, gna_pgnNode, 1, SMF_DONTSAVE)
  MD_END_CLASS()
}
