/*
 * Chooses the mouse cursor in two steps: the mouse controller's own cursor wins, and when that is
 * empty the nodes under the mouse are asked from the topmost down. The result goes to
 * guiSetCursorShape, also when it is the empty identifier. A push updates the cursor at once,
 * while a pop schedules the update.
 */
#include "gui/core/drawing/shown_cursor.h"

#include "core/containers/static_stack_array.h"
#include "gui/core/drawing/cursor_augment.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/scheduled_actions.h"

namespace {
CStaticStackArray<CGuiNode *> &NodesUnderCursor(void) {
  static CStaticStackArray<CGuiNode *> apgn;
  return apgn;
}

// The client box is relative to the node: a node at x 100 with a client box from 4 to 50 covers
// 104 to 150 on screen.
BOOL IsInClientRectangle(CGuiNode *pgn, const Vector2l &vScreen) {
  Box2l boxTranslated;
  Box2l boxClient;
  guiGetNodeTranslatedBox(boxTranslated, pgn);
  guiGetNodeClientBox(boxClient, pgn);
  // Both bounds count as inside.
  return vScreen.x >= boxTranslated.x0 + boxClient.x0 && vScreen.x <= boxTranslated.x0 + boxClient.x1 &&
         vScreen.y >= boxTranslated.y0 + boxClient.y0 && vScreen.y <= boxTranslated.y0 + boxClient.y1;
}

// Gives guiUpdateCursor the signature that guiScheduleCallback takes.
ULONG UpdateCursorLater(void *) {
  guiUpdateCursor();
  return TRUE;
}
}  // namespace

IDENT guiGetCursorFromNodes(void) {
  const Vector2l vCursor = guiGetCursorPosition();
  CStaticStackArray<CGuiNode *> &apgn = NodesUnderCursor();
  // The array is shared between calls, so the last hit test's nodes must go before the new ones
  // are collected.
  apgn.ssa_ctUsed = 0;
  guiHitTestFromRoot(apgn, vCursor);
  IMouseController *pimc = guiGetMouseController();
  for (INDEX i = apgn.Count() - 1; i >= 0; i--) {
    CGuiNode *pgn = apgn[i];
    ICursorAugment *pica = guiGetCursorAugment(pgn);
    if (pica == nullptr) continue;
    if (pimc != nullptr && !pimc->IsNodeAllowed(pgn, MouseEventType(TRUE))) continue;
    // An augment for the whole node contributes nothing.
    const CCursorAugment *pca = static_cast<CCursorAugment *>(guiGetObjectAugmentImpl(pica));
    if (!pca->ca_bClientOnly || !IsInClientRectangle(pgn, vCursor)) continue;
    const IDENT idCursor = ICursorAugment::GetCursorType(pica);
    // An empty answer does not end the search; the next node down is asked.
    if (idCursor != IDENT()) return idCursor;
  }
  return IDENT();
}

void guiUpdateCursor(void) {
  IMouseController *pimc = guiGetMouseController();
  IDENT idCursor = pimc != nullptr ? pimc->GetCursor() : IDENT();
  if (idCursor == IDENT()) idCursor = guiGetCursorFromNodes();
  guiSetCursorShape(idCursor);
}

void guiPushCursor(IDENT idCursor) {
  IMouseController *pimc = guiGetMouseController();
  if (pimc != nullptr) pimc->PushCursor(idCursor);
  guiUpdateCursor();
}

void guiPopCursor(void) {
  IMouseController *pimc = guiGetMouseController();
  if (pimc != nullptr) pimc->PopCursor();
  guiScheduleCallback(&UpdateCursorLater, nullptr, nullptr, SAO_AFTER);
}
