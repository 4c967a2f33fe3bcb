/*
 * Registers the augment type when its service starts, and turns two events of the node into a tip
 * on screen. Attaching subscribes a pair of free functions that pass the calls on to OnMouse and
 * OnCreateInfoTip. OnMouse only requests a tip; OnCreateInfoTip later picks the source from the
 * augment's fields and shows it. SetSimpleText changes those fields without touching a tip that is
 * already showing.
 */
#include "gui/augments/panels/info_tip_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_services.h"

namespace {
const char *const DESC = "Desc.InfoTipAugment";

IDENT Kind(void) { return IDENT::FromText("Augment.InfoTip"); }
IDENT CreateInfoTip(void) { return IDENT::FromText("Message.CreateInfoTip"); }
IDENT MouseEvent(void) { return IDENT::FromText("Event.Mouse"); }

void StartInfoTipAugment(void) { guiRegisterAugmentType<CInfoTipAugment, IInfoTipAugment>(Kind()); }

// The subscription hands over the augment as its subscriber pointer, and it comes back here as
// pvAugment; the cast relies on that.
ULONG OnNodeCreateInfoTip(void *pvAugment, CGuiObject *) {
  return static_cast<CInfoTipAugment *>(pvAugment)->OnCreateInfoTip();
}

ULONG OnNodeMouse(void *pvAugment, CGuiObject *, MouseEventType met, Vector2l *) {
  return static_cast<CInfoTipAugment *>(pvAugment)->OnMouse(met);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcInfoTipAugment, "InfoTipAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartInfoTipAugment, nullptr)

CInfoTipAugment::CInfoTipAugment(void) { goa_idIdentifier = Kind(); }

BOOL CInfoTipAugment::OnAttachedToNode(CGuiNode *pgn) {
  guiSubscribeEvent(pgn, CreateInfoTip(), this, &OnNodeCreateInfoTip, DESC);
  guiSubscribeMouseEvent(pgn, MouseEvent(), this, &OnNodeMouse, DESC);
  return TRUE;
}

void CInfoTipAugment::OnDetachedFromNode(CGuiNode *pgn) {
  // Event, subscriber and handler must match those given in OnAttachedToNode, so a subscription
  // added there needs its counterpart here.
  guiUnsubscribeEvent(pgn, CreateInfoTip(), this, &OnNodeCreateInfoTip);
  guiUnsubscribeMouseEvent(pgn, MouseEvent(), this, &OnNodeMouse);
}

BOOL CInfoTipAugment::OnMouse(MouseEventType met) {
  // Other mouse events return FALSE, and so does a request that arrives while the augment has no
  // node.
  if (met != MET_REQUEST_INFOTIP || gna_pgnNode == nullptr) return FALSE;
  guiRequestNodeInfoTip(gna_pgnNode);
  return TRUE;
}

BOOL CInfoTipAugment::OnCreateInfoTip(void) {
  CGuiNode *pgn = gna_pgnNode;
  if (pgn == nullptr) return FALSE;
  // No box of its own: the tip follows the node's box. The machinery's two
  // argument words cannot carry the described object, so its builders get
  // none.
  if (!ita_strSimple.IsEmpty()) {
    guiShowTextInfoTip(pgn, ita_strSimple.Text(), nullptr);
  } else if (ita_idRegistered != IDENT()) {
    guiShowRegisteredInfoTip(pgn, ita_idRegistered, InfoTipArguments(), nullptr);
  } else if (ita_pdtComposed != nullptr) {
    // The composed type is paired with the raw object pointer; the type held inside ita_mpObject
    // plays no part.
    guiShowTypeInfoTip(pgn, CMetaPointer{ita_pdtComposed, ita_mpObject.mp_pvObject}, InfoTipArguments(), nullptr);
  } else {
    // With all three sources empty nothing is shown, and the caller learns it from FALSE.
    return FALSE;
  }
  return TRUE;
}

void IInfoTipAugment::SetSimpleText(IInfoTipAugment *pita, const char *strText) {
  CInfoTipAugment *pitaImpl = guiAugmentOf<CInfoTipAugment>(pita);
  if (CODEGUARD_FAILS(pitaImpl != nullptr)) return;
  // Null is stored as an empty text. As the other sources are cleared too, passing null or ""
  // leaves the node without a tip.
  pitaImpl->ita_strSimple = strText != nullptr ? strText : "";
  pitaImpl->ita_idRegistered = IDENT();
  pitaImpl->ita_pdtComposed = nullptr;
  pitaImpl->ita_mpObject = CMetaPointer();
}

IInfoTipAugment *guiGetInfoTipAugment(CGuiNode *pgn) { return guiGetNodeAugmentOfKind<IInfoTipAugment>(pgn, Kind()); }

IInfoTipAugment *guiAddInfoTipAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetInfoTipAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<IInfoTipAugment>(pgn, Kind());
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IInfoTipAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CInfoTipAugment, CGNAugment, 1)
    MD_MEMBER(CString, ita_strSimple, 1, 0)
    MD_MEMBER(IDENT, ita_idRegistered, 2, 0)
  MD_END_CLASS()
}
