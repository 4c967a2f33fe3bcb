/*
 * Turns a node's mouse events into data drags, started or claimed. While attached, the node's
 * mouse event reaches OnMouse, which lets the mouse action handler recognise an action, compares
 * it and the held modifiers with the configured pairs, and otherwise may claim a drag passing
 * over. The flags and pairs are only read here; they are set through the members declared at the
 * end.
 */
#include "gui/augments/commands/data_drag_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/core/input/drag_drop.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/nodes/node_services.h"

namespace {
const char *const DESC = "Desc.DataDragAugment";
constexpr INDEX AUTO_DRAG_GROW_STEP = 16;
// A drag the augment starts allows moving, copying and linking, and copies
// unless a modifier says otherwise.
constexpr SLONG AUTO_DRAG_EFFECTS = GUI_DROP_MOVE | GUI_DROP_COPY | GUI_DROP_LINK;
constexpr SLONG AUTO_DRAG_DEFAULT_EFFECT = GUI_DROP_COPY;

IDENT Kind(void) { return IDENT::FromText("Augment.DataDrag"); }
IDENT MouseEvent(void) { return IDENT::FromText("Event.Mouse"); }

void StartDataDragAugment(void) { guiRegisterAugmentType<CDataDragAugment, IDataDragAugment>(Kind()); }

ULONG OnNodeMouse(void *pvAugment, CGuiObject *, MouseEventType met, Vector2l *) {
  return static_cast<CDataDragAugment *>(pvAugment)->OnMouse(met);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcDataDragAugment, "DataDragAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartDataDragAugment, nullptr)

CDataDragAugment::CDataDragAugment(void) : dda_pmahiActionHandler(guiCreateMouseActionHandler()) {
  goa_idIdentifier = Kind();
  dda_aadeAutoDragEvents.SetGrowStep(AUTO_DRAG_GROW_STEP);
}

// The handler is a GUI object, so it is terminated rather than deleted, and only if that has not
// happened already.
CDataDragAugment::~CDataDragAugment(void) {
  CGuiObject *pgoHandler =
      dda_pmahiActionHandler != nullptr ? guiGetObjectImplNoCheck(dda_pmahiActionHandler) : nullptr;
  if (pgoHandler != nullptr && !guiIsObjectTerminated(pgoHandler)) guiTerminateObject(pgoHandler);
  dda_pmahiActionHandler = nullptr;
}

BOOL CDataDragAugment::OnAttachedToNode(CGuiNode *pgn) {
  guiSubscribeMouseEvent(pgn, MouseEvent(), this, &OnNodeMouse, DESC);
  return TRUE;
}

void CDataDragAugment::OnDetachedFromNode(CGuiNode *pgn) {
  guiUnsubscribeMouseEvent(pgn, MouseEvent(), this, &OnNodeMouse);
}

BOOL CDataDragAugment::OnMouse(MouseEventType met) {
  CGuiNode *pgn = gna_pgnNode;
  if (pgn == nullptr) return FALSE;
  if (dda_bAutoDrag && dda_pmahiActionHandler != nullptr) {
    // The handler sees each mouse event while auto drag is on, not just those that end up matching
    // a pair.
    const MouseAction ma = IMouseActionHandler::HandleMouseEvent(dda_pmahiActionHandler, met);
    const ULONG ulKeyStates = guiGetCommandModifiers();
    for (INDEX i = 0; i < dda_aadeAutoDragEvents.Count(); i++) {
      const CAutoDragEvent &ade = dda_aadeAutoDragEvents[i];
      // The modifiers are compared for equality: a pair set for Ctrl does not start a drag while
      // Ctrl and Shift are held. The first matching pair wins.
      if (ade.ade_maMouseAction != ma || ade.ade_ulKeyStates != ulKeyStates) continue;
      // The recognised action is cleared before the drag begins, so it is not carried over into
      // later events.
      IMouseActionHandler::Reset(dda_pmahiActionHandler);
      guiBeginNodeDataDrag(pgn, AUTO_DRAG_EFFECTS, AUTO_DRAG_DEFAULT_EFFECT);
      return TRUE;
    }
  }
  // Independent of auto drag, and reached only when this event started no drag.
  if (met == MET_DATA_DRAG_OVER && dda_bTarget) {
    guiSetNodeDropTarget(pgn);
    return TRUE;
  }
  return FALSE;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CAutoDragEvent, 1)
    MD_MEMBER(IDENT, ade_idIdentifier, 1, 0)
    MD_MEMBER(ULONG, ade_ulKeyStates, 2, 0)
    MD_MEMBER(MouseAction, ade_maMouseAction, 3, 0)
  MD_END_CLASS()
  MD_CLASS(IDataDragAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CDataDragAugment, CGNAugment, 1)
    MD_MEMBER(BOOL, dda_bSource, 1, 0)
    MD_MEMBER(BOOL, dda_bTarget, 2, 0)
    MD_MEMBER(BOOL, dda_bAutoDrag, 3, 0)
    MD_MEMBER(CStaticStackArray<CAutoDragEvent>, dda_aadeAutoDragEvents, 4, 0)
    MD_MEMBER(IMouseActionHandler *, dda_pmahiActionHandler, 5, SMF_DONTSAVE)
  MD_END_CLASS()
}
