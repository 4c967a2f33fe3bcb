/*
 * Runs one drag at a time over a single shared DragState. guiBeginDataDrag lets the source publish
 * its data, then puts a mouse regulator and a keyboard capture in place. Each mouse move empties
 * the target slot and sends a drag-over event, during which a node may claim the slot with
 * guiSetDropTarget. Releasing the left button or pressing Escape leads to guiDropDraggedData or
 * guiCancelDataDrag, which give the input back before they call the target or the source.
 */
#include "gui/core/input/drag_drop.h"

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/drawing/shown_cursor.h"
#include "platform/window/keyboard_state.h"
#include "platform/window/window.h"

namespace {
constexpr SLONG KEY_ESCAPE = 96;
constexpr INDEX DRAG_REGULATOR_PRIORITY = 0;

struct DragState {
  CDragSource *ds_pdsSource = nullptr;  // not owned; set while a drag runs
  CDropTarget *ds_pdtTarget = nullptr;  // not owned
  CMetaPointer ds_mpData;
  SLONG ds_slAllowed = -1;  // -1 before the first drag
  SLONG ds_slDefault = -1;
  SLONG ds_slForced = -1;                      // -1: no modifier forces one
  CDataDragMouseRegulator *ds_pdmr = nullptr;  // owned while a drag runs
};

DragState &State(void) {
  static DragState ds;
  return ds;
}

// One capture object is made on first use and serves every drag, unlike the regulator, which is
// made and deleted with each one.
CDataDragKeyboardCapture *DragKeyboardCapture(void) {
  static CDataDragKeyboardCapture *pddkc = new (mdGetType<CDataDragKeyboardCapture>()) CDataDragKeyboardCapture;
  return pddkc;
}

// Zero, not -1, marks a finished drag: guiGetDropEffect reports -1 through its code guard but
// answers 0 quietly.
void ResetEffects(DragState &ds) {
  ds.ds_slAllowed = 0;
  ds.ds_slDefault = 0;
  ds.ds_slForced = -1;
}

// Takes the drag's regulator and keyboard capture away.
void EndInput(DragState &ds) {
  if (ds.ds_pdmr != nullptr) {
    IEventController *piec = guiGetMouseController();
    // The regulator must leave the controller before it is deleted, because RemoveRegulator still
    // calls its OnDeactivate.
    if (piec != nullptr) IEventController::RemoveRegulator(piec, ds.ds_pdmr);
    memDeleteObject(ds.ds_pdmr);
    ds.ds_pdmr = nullptr;
  }
  // Also when a modal run begun during the drag holds it suspended.
  guiReleaseKeyboardCaptureOf(DragKeyboardCapture());
}

void ReleaseTarget(DragState &ds) {
  CDropTarget *pdt = ds.ds_pdtTarget;
  if (pdt == nullptr) return;
  // The slot is emptied before the hook runs, so the hook already sees no target and a nested call
  // does not release the same target twice.
  ds.ds_pdtTarget = nullptr;
  pdt->OnTargetReleased();
}

// The cursor follows what a drop would do now; the window is asked to look
// at the mouse again so that the nodes under it claim afresh.
void ReevaluateCursor(void) {
  guiPokeWindowAtCursor();
  guiUpdateCursor();
}

// The order of the tests ranks the modifiers: Control with Shift gives copy, Alt with Shift gives
// link.
SLONG ForcedEffect(ULONG ulModifiers) {
  if (ulModifiers & WND_MOD_CONTROL) return GUI_DROP_COPY;
  if (ulModifiers & WND_MOD_ALT) return GUI_DROP_LINK;
  if (ulModifiers & WND_MOD_SHIFT) return GUI_DROP_MOVE;
  return -1;
}
}  // namespace

CDragSource::~CDragSource(void) {}
CDropTarget::~CDropTarget(void) {}

SLONG CDataDragMouseRegulator::PreMouse(MouseEventType met) {
  switch (met) {
    case MET_MOUSE_MOVE:
    case MET_MOUSE_PROBE: {
      // The old claim is dropped first, because guiSetDropTarget refuses a second one. A node the
      // cursor has left thus loses the drop, and one still under it must claim again.
      ReleaseTarget(State());
      IMouseController *pimc = guiGetMouseController();
      if (pimc != nullptr) pimc->HandleMouseEvent(MET_DATA_DRAG_OVER);
      return 1;
    }
    // The drop ends in EndInput, which deletes this regulator, so no member may be used after the
    // call.
    case MET_LMOUSE_UP: guiDropDraggedData(); return 1;
    default: break;
  }
  // The drag-over pass itself reaches the nodes; everything else is swallowed.
  return met == MET_DATA_DRAG_OVER ? 0 : 1;
}

SLONG CDataDragMouseRegulator::PostMouse(MouseEventType) { return 0; }

// The forbid cursor also shows with a target in place when the effect is not exactly one of the
// three bits: with move and copy allowed (3), Alt gives 3 & 4 = 0.
void CDataDragMouseRegulator::GetCursor(IDENT &idCursor) {
  const char *strCursor = "Cursor.Forbid";
  if (State().ds_pdtTarget != nullptr) {
    switch (guiGetDropEffect()) {
      case GUI_DROP_MOVE: strCursor = "Cursor.DragMove"; break;
      case GUI_DROP_COPY: strCursor = "Cursor.DragCopy"; break;
      case GUI_DROP_LINK: strCursor = "Cursor.DragLink"; break;
      default: break;
    }
  }
  idCursor = IDENT::FromText(strCursor);
}

void CDataDragKeyboardCapture::OnKey(KeyboardEventType ket, SLONG slKey, SLONG) {
  if (ket == KET_KEY_PRESS && slKey == KEY_ESCAPE) {
    guiCancelDataDrag();
    return;
  }
  DragState &ds = State();
  const SLONG slForced = ForcedEffect(guiGetModifierKeys());
  // Key repeats and unrelated keys leave the forced effect as it was and stop here. Letting go of
  // Control changes it from 2 to -1 and brings the default effect back.
  if (slForced == ds.ds_slForced) return;
  ds.ds_slForced = slForced;
  ReevaluateCursor();
}

void CDataDragKeyboardCapture::OnCaptureReleased(void) {}

BOOL guiBeginDataDrag(CDragSource *pds, SLONG slAllowedEffects, SLONG slDefaultEffect) {
  DragState &ds = State();
  IEventController *piec = guiGetMouseController();
  if (CODEGUARD_FAILS(pds != nullptr && piec != nullptr)) return FALSE;
  if (CODEGUARD_FAILS((slAllowedEffects & slDefaultEffect) != 0)) return FALSE;
  if (CODEGUARD_FAILS(ds.ds_pdsSource == nullptr)) return FALSE;
  if (CODEGUARD_FAILS(!guiIsMouseCaptured() && !guiIsKeyboardCaptured())) return FALSE;
  ds.ds_pdtTarget = nullptr;
  // Old data is cleared before the source is asked, so the validity test below can only pass on
  // data published by this call. ds_pdsSource is set after that test, which means a source that
  // declines leaves no drag running.
  ds.ds_mpData = CMetaPointer();
  if (!pds->BeginDataDrag()) return FALSE;
  if (CODEGUARD_FAILS(ds.ds_mpData.IsValid())) return FALSE;
  ds.ds_pdsSource = pds;
  ds.ds_slAllowed = slAllowedEffects;
  ds.ds_slDefault = slDefaultEffect;
  ds.ds_slForced = -1;
  // Global: the drag goes on inside a modal dialog opened meanwhile.
  ds.ds_pdmr = new (mdGetType<CDataDragMouseRegulator>()) CDataDragMouseRegulator;
  IEventController::AddRegulator(piec, ds.ds_pdmr, DRAG_REGULATOR_PRIORITY, TRUE);
  guiBeginKeyboardCapture(DragKeyboardCapture());
  ReevaluateCursor();
  return TRUE;
}

void guiSetDragData(CDataType *pdt, void *pvObject) { State().ds_mpData = CMetaPointer(pdt, pvObject); }

CMetaPointer guiGetDragData(void) { return State().ds_mpData; }

BOOL guiSetDropTarget(CDropTarget *pdt) {
  DragState &ds = State();
  if (CODEGUARD_FAILS(ds.ds_pdsSource != nullptr)) return FALSE;
  if (ds.ds_pdtTarget != nullptr) return FALSE;
  ds.ds_pdtTarget = pdt;
  return TRUE;
}

// With move and copy allowed (3) and move as default (1), the result is 3 & 1 = 1; holding Control
// makes it 3 & 2 = 2. A forced effect replaces the default, it is not added to it.
SLONG guiGetDropEffect(void) {
  const DragState &ds = State();
  if (CODEGUARD_FAILS(ds.ds_slAllowed != -1 && ds.ds_slDefault != -1)) return 0;
  return ds.ds_slAllowed & (ds.ds_slForced != -1 ? ds.ds_slForced : ds.ds_slDefault);
}

// Data alone is not enough: while BeginDataDrag runs, the data may be set already but the source
// is not, and the answer is still FALSE.
BOOL guiIsDragging(void) {
  const DragState &ds = State();
  return ds.ds_pdsSource != nullptr && ds.ds_mpData.IsValid();
}

void guiCancelDataDrag(void) {
  DragState &ds = State();
  if (CODEGUARD_FAILS(ds.ds_pdsSource != nullptr)) return;
  // Effects go to 0 before EndDataDrag, so a source that reads guiGetDropEffect there finds 0
  // after a cancel. ds_pdsSource stays set during that call, which makes guiBeginDataDrag refuse a
  // new drag from inside it.
  ResetEffects(ds);
  EndInput(ds);
  CDragSource *pds = ds.ds_pdsSource;
  pds->EndDataDrag();
  ds.ds_pdsSource = nullptr;
  ReleaseTarget(ds);
  ds.ds_mpData = CMetaPointer();
}

void guiDropDraggedData(void) {
  DragState &ds = State();
  if (CODEGUARD_FAILS(ds.ds_pdsSource != nullptr)) return;
  if (ds.ds_pdtTarget == nullptr) {
    guiCancelDataDrag();
    return;
  }
  EndInput(ds);
  // A refused drop clears the effects so that the source reads 0, as after a cancel. An accepted
  // one keeps them until EndDataDrag has returned, and a source that moves its data can learn
  // there what was done.
  if (!ds.ds_pdtTarget->DropData()) ResetEffects(ds);
  ReleaseTarget(ds);
  ds.ds_pdsSource->EndDataDrag();
  ds.ds_pdsSource = nullptr;
  ds.ds_mpData = CMetaPointer();
  ResetEffects(ds);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CDragSource, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(CDropTarget, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(CDataDragMouseRegulator, CMouseRegulator, 1)
  MD_END_CLASS()
  MD_CLASS(CDataDragKeyboardCapture, CKeyboardCapture, 1)
  MD_END_CLASS()
}
