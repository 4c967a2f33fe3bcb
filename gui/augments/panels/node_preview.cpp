#include "gui/augments/panels/node_preview.h"

#include "gui/augments/decorators/border_decorator.h"
#include "gui/core/nodes/node_functions.h"

void guiGivePreviewBorder(CGuiNode *pgn, IDENT idBorder, IDENT idDecorator) {
  IBorderDecorator *pbd = guiCreateBorderDecorator(pgn, idBorder, FALSE, idDecorator);
  if (pbd != nullptr) IBorderDecorator::SetPostDecorator(pbd, TRUE);
}

// The frame of a hidden node is hidden with it, so the search takes hidden
// children too.
void guiTakePreviewBorder(CGuiNode *pgn, IDENT idDecorator) {
  if (pgn == nullptr) return;
  CGuiNode *pgnFrame = guiFindChild(pgn, idDecorator, GFC_INCLUDE_HIDDEN);
  if (pgnFrame != nullptr) guiTerminateNode(pgnFrame);
}
