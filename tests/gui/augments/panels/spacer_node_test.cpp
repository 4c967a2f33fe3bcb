/*
 * Checks that a spacer node lets mouse input through: it is laid over a test panel, and events
 * sent at a shared point are counted on the panel behind it.
 */
#include <gtest/gtest.h>

#include "gui/augments/panels/spacer_node.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/type_registry.h"
#include "platform/window/cursor.h"
#include "tests/gui/augments/augment_fixture.h"

namespace {
class Spacer : public AugmentFixture {};
}  // namespace

TEST_F(Spacer, EveryMouseEventPassesThroughToTheNodeBehind) {
  CTestPanel *ptpButton = NewPanel({10, 10, 60, 30});
  IGuiObject *pgoi = guiCreateObject(IDENT::FromText("AuxNode.SpacerNode"));
  ASSERT_NE(pgoi, nullptr);
  CGuiNode *pgnSpacer = guiGetNode(pgoi);
  ASSERT_NE(pgnSpacer, nullptr);
  guiSetNodeParent(pgnSpacer, af_pgnRoot);
  guiSetNodePlacementBox(pgnSpacer, 0, 0, 100, 100);
  // The spacer lies in front of the button.
  guiSetNodeOrder(pgnSpacer, GNO_FRONT);
  guiRunResizePass();
  // The point (20, 20) lies in both boxes, so the spacer in front would be hit first if it took
  // part.
  wndSetCursorPos({20, 20});
  for (MouseEventType met : {MET_LMOUSE_DOWN, MET_LMOUSE_UP, MET_MOUSE_MOVE, MET_RMOUSE_DOWN}) {
    guiGetMouseController()->HandleMouseEvent(met);
  }
  // One count for each of the four events, so none was held back or delivered twice.
  EXPECT_EQ(ptpButton->tp_ctMouse, 4);
}
