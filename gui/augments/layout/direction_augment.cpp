/*
 * Keeps a layout direction on a node and carries it down the tree. Setting a direction turns the
 * augment into a master, releasing it turns it back into a follower; both store the result through
 * ApplyDirection, and only a real change is broadcast. Followers that receive the broadcast, or a
 * hierarchy change, look up their nearest master again. The master flag has to be written before
 * the broadcast goes out, because the handlers and the lookup below decide by it.
 */
#include "gui/augments/layout/direction_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"

namespace {
const char *const DESC = "Desc.DirectionAugment";

IDENT Kind(void) { return IDENT::FromText("Augment.Direction"); }
IDENT HierarchyChanged(void) { return IDENT::FromText("Message.HierarchyChanged"); }
IDENT ChangedRecursive(void) { return IDENT::FromText("Message.DirectionChanged_Recursive"); }

void StartDirectionAugment(void) { guiRegisterAugmentType<CDirectionAugment, IDirectionAugment>(Kind()); }

ULONG OnHierarchyChanged(void *pvAugment, CGuiObject *pgo) {
  CDirectionAugment *pda = static_cast<CDirectionAugment *>(pvAugment);
  // A master keeps its explicit direction wherever it is moved, so only followers recompute. Only
  // this augment is updated here; no broadcast follows.
  if (!pda->da_bMaster && !guiIsObjectTerminated(pgo)) pda->ApplyDirection(pda->InheritedDirection());
  return 1;
}

// The broadcast that reached this follower reaches its descendants too: it
// does not broadcast again.
ULONG OnDirectionChangedRecursive(void *pvAugment, CGuiObject *) {
  CDirectionAugment *pda = static_cast<CDirectionAugment *>(pvAugment);
  // The lookup reads masters only, never another follower's stored direction, so the result does
  // not depend on the order in which followers hear the broadcast. A master below the sender
  // ignores the message, and its own followers find it first on their way up.
  if (!pda->da_bMaster) pda->ApplyDirection(pda->InheritedDirection());
  return 1;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcDirectionAugment, "DirectionAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartDirectionAugment, nullptr)

CDirectionAugment::CDirectionAugment(void) { goa_idIdentifier = Kind(); }

BOOL CDirectionAugment::OnAttachedToNode(CGuiNode *pgn) {
  // The augment's address is handed over as the handler's first argument, so OnDetachedFromNode
  // must remove the same pairs of event and handler.
  guiSubscribeEvent(pgn, HierarchyChanged(), this, &OnHierarchyChanged, DESC);
  guiSubscribeEvent(pgn, ChangedRecursive(), this, &OnDirectionChangedRecursive, DESC);
  return TRUE;
}

void CDirectionAugment::OnDetachedFromNode(CGuiNode *pgn) {
  guiUnsubscribeEvent(pgn, HierarchyChanged(), this, &OnHierarchyChanged);
  guiUnsubscribeEvent(pgn, ChangedRecursive(), this, &OnDirectionChangedRecursive);
}

BOOL CDirectionAugment::ApplyDirection(GNodeDirection gnd) {
  // The return value decides whether callers broadcast: applying GND_HORIZONTAL to an augment that
  // already holds it gives FALSE, with no resize and no message.
  if (gnd == da_gndDirection) return FALSE;
  // Stored before the message below, so a listener that asks for the direction gets the new one.
  // Without a node the value is still stored and the answer is still TRUE.
  da_gndDirection = gnd;
  CGuiNode *pgn = gna_pgnNode;
  if (pgn != nullptr) {
    guiQueueResize(pgn);
    guiQueueInvalidate(pgn);
    guiSendMessage(pgn, IDENT::FromText("Message.DirectionChanged"));
  }
  return TRUE;
}

GNodeDirection CDirectionAugment::InheritedDirection(void) {
  if (gna_pgnNode == nullptr) return da_gndDefault;
  // The walk starts at the parent, so the augment's own state does not count. Ancestors without
  // the augment and followers are passed over: with a follower as parent and a horizontal master
  // as grandparent, the answer is the grandparent's GND_HORIZONTAL.
  for (CGuiNode *pgn = guiGetNodeParent(gna_pgnNode); pgn != nullptr; pgn = guiGetNodeParent(pgn)) {
    CDirectionAugment *pdaAbove = guiAugmentOf<CDirectionAugment>(guiGetDirectionAugment(pgn));
    if (pdaAbove != nullptr && pdaAbove->da_bMaster) return pdaAbove->da_gndDirection;
  }
  return da_gndDefault;
}

void CDirectionAugment::BroadcastChange(void) {
  if (gna_pgnNode != nullptr) guiBroadcastMessage(gna_pgnNode, ChangedRecursive(), TRUE);
}

void IDirectionAugment::SetDirection(IDirectionAugment *pda, GNodeDirection gnd) {
  CDirectionAugment *pdaImpl = guiAugmentOf<CDirectionAugment>(pda);
  if (CODEGUARD_FAILS(pdaImpl != nullptr)) return;
  // Set even when the direction stays the same: from here on the node ignores masters above it.
  pdaImpl->da_bMaster = TRUE;
  if (pdaImpl->ApplyDirection(gnd)) pdaImpl->BroadcastChange();
}

void IDirectionAugment::ReleaseDirection(IDirectionAugment *pda) {
  CDirectionAugment *pdaImpl = guiAugmentOf<CDirectionAugment>(pda);
  if (CODEGUARD_FAILS(pdaImpl != nullptr)) return;
  // Cleared before the broadcast, since followers below would otherwise still stop at this node
  // instead of looking further up.
  pdaImpl->da_bMaster = FALSE;
  if (pdaImpl->ApplyDirection(pdaImpl->InheritedDirection())) pdaImpl->BroadcastChange();
}

void IDirectionAugment::SetDefaultDirection(IDirectionAugment *pda, GNodeDirection gnd) {
  CDirectionAugment *pdaImpl = guiAugmentOf<CDirectionAugment>(pda);
  if (CODEGUARD_FAILS(pdaImpl != nullptr)) return;
  pdaImpl->da_gndDefault = gnd;
}

GNodeDirection IDirectionAugment::GetDirection(IDirectionAugment *pda) {
  CDirectionAugment *pdaImpl = guiAugmentOf<CDirectionAugment>(pda);
  if (CODEGUARD_FAILS(pdaImpl != nullptr)) return GNodeDirection(-1);
  return pdaImpl->da_gndDirection;
}

IDirectionAugment *guiGetDirectionAugment(CGuiNode *pgn) {
  return guiGetNodeAugmentOfKind<IDirectionAugment>(pgn, Kind());
}

IDirectionAugment *guiAddDirectionAugment(CGuiNode *pgn, GNodeDirection gndDefault) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetDirectionAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<IDirectionAugment>(pgn, Kind(), [gndDefault](IDirectionAugment *pda) {
    // Runs while da_gndDefault still has its initial GND_HORIZONTAL. With no master above, a new
    // augment therefore reports GND_HORIZONTAL whatever gndDefault is, until a hierarchy change, a
    // broadcast or a release recomputes it.
    IDirectionAugment::ReleaseDirection(pda);
    IDirectionAugment::SetDefaultDirection(pda, gndDefault);
  });
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IDirectionAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CDirectionAugment, CGNAugment, 1)
    MD_MEMBER(BOOL, da_bMaster, 1, 0)
    MD_MEMBER(GNodeDirection, da_gndDirection, 2, 0)
    MD_MEMBER(GNodeDirection, da_gndDefault, 3, 0)
  MD_END_CLASS()
}
