/*
 * Drives an extender node, a strip dragged with the mouse along one axis, and checks what it
 * reports, where it lies and what it paints. Watched creates the node under the fixture's root and
 * subscribes handlers that append each report to the file-wide string g_strLog. Mouse then places
 * the cursor and hands an event to the mouse controller, which leads back to those handlers. The
 * tests compare the whole log at once, so a missing, extra or reordered report fails them too.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/panels/extender_node.h"
#include "gui/core/gui_args.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/window/cursor.h"
#include "tests/gui/augments/decorators/decorator_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
std::string g_strLog;

ULONG LogBegun(void *, CGuiObject *) {
  g_strLog += "begun ";
  return TRUE;
}
// Serves two messages: the subscription passes the word to log as pvName, so one handler writes
// both "value(step,total)" and "complete(step,total)".
ULONG LogStep(void *pvName, CGuiObject *) {
  const INDEX iStep = guiGetArgumentIndex(0);
  const INDEX iTotal = guiGetArgumentIndex(1);
  guiArgumentsOk();
  g_strLog += std::string(static_cast<const char *>(pvName)) + "(" + std::to_string(iStep) + "," +
              std::to_string(iTotal) + ") ";
  return TRUE;
}

class Extender : public DecoratorFixture {
protected:
  // An extender at the box of the root, its reports logged.
  IExtenderNode *Watched(const Box2l &box, GNodeDirection gnd) {
    // The log outlives a test, so text left by an earlier one would end up in this comparison.
    g_strLog.clear();
    IExtenderNode *pen = guiCreateExtenderNode(af_pgnRoot, CGNodeRect::FromBox(box), gnd, Id("Extender"));
    EXPECT_NE(pen, nullptr);
    CGuiNode *pgn = guiGetNode(pen);
    static const char *const VALUE = "value";
    static const char *const COMPLETE = "complete";
    guiSubscribeEvent(pgn, Id("Message.ExtensionBegun"), nullptr, &LogBegun, "Desc.Test");
    guiSubscribeEvent(pgn, Id("Message.ValueExtended"), const_cast<char *>(VALUE), &LogStep, "Desc.Test");
    guiSubscribeEvent(pgn, Id("Message.ExtensionComplete"), const_cast<char *>(COMPLETE), &LogStep, "Desc.Test");
    return pen;
  }
  static void Mouse(MouseEventType met, SLONG slX, SLONG slY) {
    // HandleMouseEvent receives just the event type, so the position has to come from the cursor
    // set beforehand. The resize pass goes first so that the node's box is up to date when the
    // controller looks for what lies under the cursor.
    guiRunResizePass();
    wndSetCursorPos({slX, slY});
    guiGetMouseController()->HandleMouseEvent(met);
  }
};
}  // namespace

TEST_F(Extender, ADragReportsStepsAndTotalsAlongItsAxis) {
  Watched({100, 100, 110, 200}, GND_VERTICAL);
  Mouse(MET_LMOUSE_DOWN, 105, 150);
  // From y 150 to 157 the step and the total are both 7. The next move, to 160, gives step 3 and
  // total 10, and going back to 158 gives step -2 and total 8.
  Mouse(MET_MOUSE_MOVE, 105, 157);
  Mouse(MET_MOUSE_MOVE, 140, 160);  // across the axis counts nothing
  Mouse(MET_MOUSE_MOVE, 105, 158);
  // The release is measured like a move: 159 is 1 past the last position and 9 past the press,
  // hence complete(1,9).
  Mouse(MET_LMOUSE_UP, 105, 159);
  EXPECT_EQ(g_strLog, "begun value(7,7) value(3,10) value(-2,8) complete(1,9) ");
  // An immediate release.
  g_strLog.clear();
  Mouse(MET_LMOUSE_DOWN, 105, 150);
  Mouse(MET_LMOUSE_UP, 105, 150);
  EXPECT_EQ(g_strLog, "begun complete(0,0) ");
}

TEST_F(Extender, InDecoratorModeItTakesAStripOfItsParent) {
  CTestPanel *ptpHost = NewPanel({0, 0, 100, 80});
  // The 1 by 1 placement does not matter later: in decorator mode the side and the size decide the
  // box.
  IExtenderNode *pen = guiCreateExtenderNode(ptpHost, CGNodeRect::FromFixed(0, 0, 1, 1), GND_HORIZONTAL, Id("Edge"));
  IExtenderNode::SetSide(pen, GNS_RIGHT);
  IExtenderNode::SetSize(pen, 5);
  IExtenderNode::SetDecoratorMode(pen, TRUE);
  Idle();
  Box2l box;
  guiGetNodeClientBox(box, ptpHost);
  // The strip's 5 units come off the right of the parent's client area, 100 - 5 = 95, and the
  // strip fills 95 to 100 over the full height.
  EXPECT_EQ(box, (Box2l{0, 0, 95, 80}));
  guiGetNodeAbsoluteBox(box, guiGetNode(pen));
  EXPECT_EQ(box, (Box2l{95, 0, 100, 80}));
  IExtenderNode::SetDecoratorMode(pen, FALSE);
  Idle();
  guiGetNodeClientBox(box, ptpHost);
  EXPECT_EQ(box, (Box2l{0, 0, 100, 80}));
}

TEST_F(Extender, InvisibleItPaintsNothingButStillDrags) {
  IExtenderNode *pen = Watched({100, 100, 110, 200}, GND_HORIZONTAL);
  CGuiNode *pgn = guiGetNode(pen);
  EXPECT_NE(guiGetBorderDecorator(pgn, Id("ExtenderNode.BorderDecorator")), nullptr);
  Paint(pgn);
  EXPECT_EQ(At(100, 100), 0xFFFFFFFFu);  // the raised border
  EXPECT_EQ(At(105, 150), guiGetColor(Id("Color.Extender_Back")));
  {
    // The inner scope limits this counter to one call: asking for FALSE on an extender that was
    // not made invisible gives one report.
    CCodeGuardCounter cgc;
    IExtenderNode::SetInvisible(pen, FALSE);
    EXPECT_EQ(cgc.Count(), 1);
  }
  IExtenderNode::SetInvisible(pen, TRUE);
  Idle();
  EXPECT_EQ(guiGetBorderDecorator(pgn, Id("ExtenderNode.BorderDecorator")), nullptr);
  // Without clearing, the pixels of the first paint would still be there and hide the fact that
  // nothing is drawn now.
  Clear();
  Paint(pgn);
  EXPECT_EQ(At(100, 100), 0u);
  EXPECT_EQ(At(105, 150), 0u);
  Mouse(MET_LMOUSE_DOWN, 105, 150);
  Mouse(MET_MOUSE_MOVE, 112, 150);
  Mouse(MET_LMOUSE_UP, 112, 150);
  // The release happens where the last move ended, so its step is 0 while the total stays 7.
  EXPECT_EQ(g_strLog, "begun value(7,7) complete(0,7) ");
  CCodeGuardCounter cgc;
  IExtenderNode::SetInvisible(pen, FALSE);
  EXPECT_LE(cgc.Count(), 1);
  // Passing FALSE does not bring the border decorator back once TRUE has removed it.
  EXPECT_EQ(guiGetBorderDecorator(pgn, Id("ExtenderNode.BorderDecorator")), nullptr);
}
