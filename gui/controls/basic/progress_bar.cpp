/*
 * Runs the input side of a busy bar and takes it down again. The bar owns a mouse regulator that
 * points back at it, and the regulator reads the bar's flags and node on every event to decide
 * whether the mouse gets through. Separately, the timer function turns the callback's answer into
 * pb_bStop. Destruction follows a fixed order: timer, regulator and scope, regulator object, node.
 */
#include "gui/controls/basic/progress_bar.h"

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "gui/core/input/captures.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/gui_startup.h"
#include "gui/core/gui_timers.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"

CGuiNode *CProgressBar::GetNode(void) const {
  // The weak handle is resolved on every call, so callers test the result for null instead of
  // keeping the pointer.
  return static_cast<CGuiNode *>(static_cast<CObject *>(hdlHandleToPointer(pb_hgnNode)));
}

CProgressBar::CProgressBar(void) {
  pb_ppmrRegulator = new (mdGetType<CProgressMouseRegulator>()) CProgressMouseRegulator;
  pb_ppmrRegulator->pmr_ppbBar = this;
}

CProgressBar::~CProgressBar(void) {
  // The timer goes first: its context is this bar as a plain pointer, and a later tick would use a
  // destroyed object.
  guiKillCallbackTimer(pb_idTimer, &guiProgressBarTimer, this);
  // A pushed regulator goes with its scope even when the bar no longer takes
  // input: left installed, it would serve a bar that no longer exists.
  if (pb_ulFlags & PBF_OWN_REGULATOR_SCOPE) {
    IMouseController *pimc = guiGetMouseController();
    // The mouse controller may already be gone; the keyboard lock below is released either way.
    if (pimc != nullptr) {
      IEventController::RemoveRegulator(pimc, pb_ppmrRegulator);
      IEventController::PopScope(pimc);
    }
    guiReleaseKeyboardLock();
  }
  // Owned either way; the controllers hold regulators by weak handle only.
  memDeleteObject(pb_ppmrRegulator);
  pb_ppmrRegulator = nullptr;
  CGuiNode *pgn = GetNode();
  if (pgn != nullptr) guiTerminateObject(pgn);
}

void guiProgressBarTimer(IDENT, void *pvBar) {
  CProgressBar *ppb = static_cast<CProgressBar *>(pvBar);
  if (CODEGUARD_FAILS(ppb != nullptr)) return;
  if (ppb->pb_pfCallback == nullptr) {
    ppb->pb_bStop = TRUE;
    return;
  }
  // The answer is inverted and stored on every tick: 0 sets the flag, 1 clears it, even after an
  // earlier stop.
  ppb->pb_bStop = ppb->pb_pfCallback(ppb, ppb->pb_pvUserData) == 0;
}

CGuiNode *CProgressMouseRegulator::NodeTakingMouse(void) {
  if (pmr_ppbBar == nullptr) return nullptr;
  const ULONG ulFlags = pmr_ppbBar->pb_ulFlags;
  // Flags of 0x2 let the mouse through, while 0x2 with 0x8 (0xA) do not, as PBF_NO_INPUT wins.
  if (!(ulFlags & PBF_NODE_TAKES_MOUSE) || (ulFlags & PBF_NO_INPUT)) return nullptr;
  CGuiNode *pgn = pmr_ppbBar->GetNode();
  if (pgn == nullptr || !guiIsCursorOverNode(pgn)) return nullptr;
  return pgn;
}

SLONG CProgressMouseRegulator::PreMouse(MouseEventType met) {
  if (CODEGUARD_FAILS(pmr_ppbBar != nullptr)) return 1;
  if (CODEGUARD_FAILS(pmr_ppbBar->GetNode() != nullptr)) return 1;
  CGuiNode *pgn = NodeTakingMouse();
  if (pgn != nullptr) {
    Vector2l vClient;
    // The cursor position is in root coordinates, but OnMouse expects a point in the node's own
    // client area.
    guiRootToClient(vClient, pgn, guiGetCursorPosition());
    pgn->OnMouse(met, vClient);
  }
  return 1;
}

SLONG CProgressMouseRegulator::PostMouse(MouseEventType) { return 0; }

// The answer depends on the bar's flags and the cursor, not on the node that is asked about.
BOOL CProgressMouseRegulator::AllowNode(CGuiNode *, MouseEventType) { return NodeTakingMouse() != nullptr; }

void CProgressMouseRegulator::GetCursor(IDENT &idCursor) {
  if (pmr_ppbBar == nullptr) {
    idCursor = IDENT();
    return;
  }
  idCursor = IDENT::FromText(NodeTakingMouse() != nullptr ? "Cursor.Arrow" : "Cursor.Wait");
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CProgressMouseRegulator, CMouseRegulator, 1)
  MD_END_CLASS()
  MD_CLASS(CProgressBar, CObject, 1)
    MD_MEMBER(BOOL, pb_bStop, 1, 0)
    MD_MEMBER(ULONG, pb_ulFlags, 2, 0)
    MD_MEMBER(IDENT, pb_idTimer, 3, 0)
  MD_END_CLASS()
}
