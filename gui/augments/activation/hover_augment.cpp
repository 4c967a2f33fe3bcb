/*
 * Keeps one shared record of the node that holds the mouse hover and tells nodes when they gain or
 * lose it. guiUpdateHover picks the new holder from a hit test, then runs LoseHover on the old
 * node and GainHover on the new one, in that order. A holder that terminates or becomes hidden
 * ends its hover through OnHoveredGone, which uses the same LoseHover. The preview flag sits in
 * the same record and decides whether gaining and losing also put on and take off a border.
 */
#include "gui/augments/activation/hover_augment.h"

#include "core/handles/handles.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/panels/node_preview.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_layout.h"

namespace {
const char *const DESC = "Desc.HoverAugment";

IDENT Kind(void) { return IDENT::FromText("Augment.Hover"); }

// The one instance lives in State, so the identifiers are made once. Its address is also the
// context of both subscriptions and must be the same when they are removed.
struct HoverState {
  ULONG hs_hgnHovered = 0;  // weak handle
  BOOL hs_bPreview = FALSE;
  IDENT hs_idTerminate = IDENT::FromStaticText("Event.Terminate");
  IDENT hs_idBecomeHidden = IDENT::FromStaticText("Event.BecomeHidden");
  IDENT hs_idGained = IDENT::FromStaticText("Message.HoverStatusGained");
  IDENT hs_idLost = IDENT::FromStaticText("Message.HoverStatusLost");
  IDENT hs_idPreviewBorder = IDENT::FromStaticText("Border.HoveredNodePreview");
  IDENT hs_idPreviewIdent = IDENT::FromStaticText("Ident.HoveredNodePreview");
};

HoverState &State(void) {
  static HoverState hs;
  return hs;
}

void SetUpHoverClass(void) {
  const IDENT idBorder = IDENT::FromText("Border.HoveredNodePreview");
  // The border registry outlives a GUI stop; the class set-up runs again at
  // the next start.
  if (guiFindBorder(idBorder) != nullptr) return;
  CGuiBorder *pgb = guiRegisterBorder(idBorder);
  if (pgb == nullptr) return;
  for (INDEX i = 0; i < 2; i++) guiAddBorderLine(pgb, 0xFF29B7EBu, 0xFF29B7EBu, 0xFF29B7EBu, 0xFF29B7EBu);
}

void StartHoverAugment(void) { guiRegisterAugmentType<CHoverAugment, IHoverAugment>(Kind(), &SetUpHoverClass); }

// Nothing of a stopped GUI stays hovered.
void StopHoverAugment(void) {
  State().hs_hgnHovered = 0;
  State().hs_bPreview = FALSE;
}

// Declared early because OnHoveredGone calls LoseHover, which in turn names OnHoveredGone to
// unsubscribe it.
void LoseHover(CGuiNode *pgn);

ULONG OnHoveredGone(void *, CGuiObject *pgo) {
  CGuiNode *pgn = guiIsObjectOfType(pgo, mdGetType<CGuiNode>()) ? static_cast<CGuiNode *>(pgo) : nullptr;
  if (CODEGUARD_FAILS(pgn != nullptr)) return FALSE;
  LoseHover(pgn);
  return TRUE;
}

void GainHover(CGuiNode *pgn) {
  HoverState &hs = State();
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  hs.hs_hgnHovered = hdlPointerToHandle(pgn);
  if (hs.hs_bPreview) guiGivePreviewBorder(pgn, hs.hs_idPreviewBorder, hs.hs_idPreviewIdent);
  guiSubscribeEvent(pgn, hs.hs_idTerminate, &hs, &OnHoveredGone, DESC);
  guiSubscribeEvent(pgn, hs.hs_idBecomeHidden, &hs, &OnHoveredGone, DESC);
  // Sent last, so that a node which asks for the hovered node while it handles the message already
  // finds itself.
  guiSendMessage(pgn, hs.hs_idGained);
}

void LoseHover(CGuiNode *pgn) {
  HoverState &hs = State();
  // The node must still be the recorded one, which is why guiUpdateHover calls this before
  // GainHover overwrites the handle.
  if (CODEGUARD_FAILS(pgn != nullptr && pgn == guiGetHoveredNode())) return;
  // Cleared before the lost message goes out, so its receiver no longer reads as hovered.
  hs.hs_hgnHovered = 0;
  if (hs.hs_bPreview) guiTakePreviewBorder(pgn, hs.hs_idPreviewIdent);
  guiUnsubscribeEvent(pgn, hs.hs_idTerminate, &hs, &OnHoveredGone);
  guiUnsubscribeEvent(pgn, hs.hs_idBecomeHidden, &hs, &OnHoveredGone);
  guiSendMessage(pgn, hs.hs_idLost);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcHoverAugment, "HoverAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartHoverAugment,
            &StopHoverAugment)

CHoverAugment::CHoverAugment(void) { goa_idIdentifier = Kind(); }

IHoverAugment *guiGetHoverAugment(CGuiNode *pgn) { return guiGetNodeAugmentOfKind<IHoverAugment>(pgn, Kind()); }

IHoverAugment *guiAddHoverAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetHoverAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<IHoverAugment>(pgn, Kind());
}

CGuiNode *guiGetHoveredNode(void) { return static_cast<CGuiNode *>(hdlHandleToPointer(State().hs_hgnHovered)); }

CGuiNode *guiUpdateHover(void) {
  CStaticStackArray<CGuiNode *> apgn;
  guiHitTestFromRoot(apgn, guiGetCursorPosition());
  IMouseController *pimc = guiGetMouseController();
  CGuiNode *pgnNew = nullptr;
  // Runs backwards, so the last hit that qualifies wins: with three hits the order is 2, 1, 0. An
  // empty hit list starts at -1 and gives no new node.
  for (INDEX i = apgn.Count() - 1; i >= 0 && pgnNew == nullptr; i--) {
    if (guiGetHoverAugment(apgn[i]) == nullptr) continue;
    if (pimc != nullptr && !pimc->IsNodeAllowed(apgn[i], MET_MOUSE_MOVE)) continue;
    pgnNew = apgn[i];
  }
  CGuiNode *pgnOld = guiGetHoveredNode();
  if (pgnNew != pgnOld) {
    if (pgnOld != nullptr) LoseHover(pgnOld);
    if (pgnNew != nullptr) GainHover(pgnNew);
  }
  // Read again instead of returning pgnNew: a node that hides itself on the gain message has
  // already lost the hover through OnHoveredGone.
  return guiGetHoveredNode();
}

void guiToggleHoveredNodePreview(void) {
  HoverState &hs = State();
  // Flipped before the early return, so a toggle with nothing hovered still takes effect at the
  // next GainHover.
  hs.hs_bPreview = !hs.hs_bPreview;
  CGuiNode *pgn = guiGetHoveredNode();
  if (pgn == nullptr) return;
  if (hs.hs_bPreview) {
    guiGivePreviewBorder(pgn, hs.hs_idPreviewBorder, hs.hs_idPreviewIdent);
  } else {
    guiTakePreviewBorder(pgn, hs.hs_idPreviewIdent);
  }
}

BOOL guiIsHoveredNodePreviewOn(void) { return State().hs_bPreview; }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IHoverAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CHoverAugment, CGNAugment, 1)
  MD_END_CLASS()
}
