/*
 * Copies the parent's physical offset onto the node, axis by axis. Attaching the augment
 * subscribes it to the parent's offset-changed event, and each firing runs OnParentOffsetChanged,
 * which merges the two offsets and writes the result to the node. The parent is remembered in
 * coa_hgnParent so that detaching unsubscribes from that same node. The setters only change the
 * axis flags that the handler reads.
 */
#include "gui/augments/layout/clone_offset_augment.h"

#include "core/handles/handles.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/core/input/gui_events.h"

namespace {
const char *const DESC = "Desc.CloneOffsetAugment";

IDENT Kind(void) { return IDENT::FromText("Augment.CloneOffset"); }
IDENT OffsetChanged(void) { return IDENT::FromText("Message.PhysicalOffsetChanged"); }

void StartCloneOffsetAugment(void) { guiRegisterAugmentType<CCloneOffsetAugment, ICloneOffsetAugment>(Kind()); }

// The parent's offset changed: take its value on the cloned axes.
ULONG OnParentOffsetChanged(void *pvReceiver, CGuiObject *pgoParent) {
  // This cast relies on the subscription passing a CCloneOffsetAugment pointer as its receiver, as
  // OnAttachedToNode does.
  CCloneOffsetAugment *pcoa = static_cast<CCloneOffsetAugment *>(pvReceiver);
  CGuiNode *pgn = pcoa->gna_pgnNode;
  if (CODEGUARD_FAILS(pgn != nullptr)) return TRUE;
  Vector2l vOffset;
  Vector2l vParentOffset;
  // The node's own offset is read first so that an axis not cloned is written back unchanged: own
  // (5, 40) and parent (120, 300) with only X cloned give (120, 40).
  guiGetNodePhysicalOffset(vOffset, pgn);
  guiGetNodePhysicalOffset(vParentOffset, static_cast<CGuiNode *>(pgoParent));
  if (pcoa->coa_bCloneX) vOffset.x = vParentOffset.x;
  if (pcoa->coa_bCloneY) vOffset.y = vParentOffset.y;
  guiSetNodePhysicalOffset(pgn, vOffset);
  return TRUE;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcCloneOffsetAugment, "CloneOffsetAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartCloneOffsetAugment, nullptr)

CCloneOffsetAugment::CCloneOffsetAugment(void) { goa_idIdentifier = Kind(); }

BOOL CCloneOffsetAugment::OnAttachedToNode(CGuiNode *pgn) {
  CGuiNode *pgnParent = guiGetNodeParent(pgn);
  // Without a parent the attachment still answers TRUE; nothing is subscribed and coa_hgnParent
  // stays 0.
  if (CODEGUARD_FAILS(pgnParent != nullptr)) return TRUE;
  guiSubscribeEvent(pgnParent, OffsetChanged(), this, &OnParentOffsetChanged, DESC);
  coa_hgnParent = hdlPointerToHandle(pgnParent);
  return TRUE;
}

// The subscription is the parent's of the attachment: a node moved since
// would otherwise leave the old parent calling a freed augment.
void CCloneOffsetAugment::OnDetachedFromNode(CGuiNode *) {
  // The handle is weak because the parent may be gone before this node is detached; it then yields
  // null and there is nothing to unsubscribe from.
  CGuiNode *pgnParent = static_cast<CGuiNode *>(hdlHandleToPointer(coa_hgnParent));
  coa_hgnParent = 0;
  if (pgnParent != nullptr) guiUnsubscribeEvent(pgnParent, OffsetChanged(), this, &OnParentOffsetChanged);
}

void ICloneOffsetAugment::SetCloneX(ICloneOffsetAugment *pcoa, BOOL bClone) {
  CCloneOffsetAugment *pcoaImpl = guiAugmentOf<CCloneOffsetAugment>(pcoa);
  if (CODEGUARD_FAILS(pcoaImpl != nullptr)) return;
  // Switching an axis off leaves the node at the offset copied last; nothing puts an earlier one
  // back.
  pcoaImpl->coa_bCloneX = bClone;
}

void ICloneOffsetAugment::SetCloneY(ICloneOffsetAugment *pcoa, BOOL bClone) {
  CCloneOffsetAugment *pcoaImpl = guiAugmentOf<CCloneOffsetAugment>(pcoa);
  if (CODEGUARD_FAILS(pcoaImpl != nullptr)) return;
  pcoaImpl->coa_bCloneY = bClone;
}

ICloneOffsetAugment *guiGetCloneOffsetAugment(CGuiNode *pgn) {
  return guiGetNodeAugmentOfKind<ICloneOffsetAugment>(pgn, Kind());
}

ICloneOffsetAugment *guiAddCloneOffsetAugment(CGuiNode *pgn, BOOL bCloneX, BOOL bCloneY) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  // One augment per node: two would both write the node's offset at every change of the parent.
  if (CODEGUARD_FAILS(guiGetCloneOffsetAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<ICloneOffsetAugment>(pgn, Kind(), [=](ICloneOffsetAugment *pcoa) {
    ICloneOffsetAugment::SetCloneX(pcoa, bCloneX);
    ICloneOffsetAugment::SetCloneY(pcoa, bCloneY);
  });
}

// The axis flags are saved but the parent handle is not, since it refers to an object of the
// running process; attaching sets it anew.
MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(ICloneOffsetAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CCloneOffsetAugment, CGNAugment, 1)
    MD_MEMBER(BOOL, coa_bCloneX, 1, 0)
    MD_MEMBER(BOOL, coa_bCloneY, 2, 0)
    MD_MEMBER(ULONG, coa_hgnParent, 3, SMF_DONTSAVE)
  MD_END_CLASS()
}
