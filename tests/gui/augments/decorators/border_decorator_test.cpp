/*
 * Drives a resizable frame around test panels with simulated mouse events, layout passes and
 * software painting, and checks the resulting boxes, cursors and pixels. The helpers of the
 * fixture class run the resize pass before they read a box or send an event, so a test sees
 * up-to-date geometry. A drag is a press on an edge zone, moves while the decorator holds the
 * mouse capture, and a release; the box that changes is the host panel's, not the decorator's own.
 * Later tests cover blocked states, a switch flipped mid-drag, bad input and destruction during a
 * drag.
 */
#include <gtest/gtest.h>

#include "gui/augments/state/blocker_augment.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/decorators/holder_decorator.h"
#include "gui/augments/layout/persistent_placement_augment.h"
#include "gui/core/drawing/cursor_augment.h"
#include "gui/core/input/captures.h"
#include "gui/core/control_types.h"
#include "gui/core/gui_args.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/window/cursor.h"
#include "tests/gui/augments/decorators/decorator_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
// Opaque, with the alpha in the top byte, so a black border pixel differs from the canvas's
// cleared 0.
constexpr ULONG BLACK = 0xFF000000u;

class BorderDecorator : public DecoratorFixture {
protected:
  // The mouse at a point of the root (screen) and one event there.
  static void Mouse(MouseEventType met, SLONG slX, SLONG slY) {
    // HandleMouseEvent is given only the event type, so the cursor position has to be set before
    // it. The resize pass comes first so that the point is tested against current boxes.
    guiRunResizePass();
    wndSetCursorPos({slX, slY});
    guiGetMouseController()->HandleMouseEvent(met);
  }
  static void Drag(SLONG slX0, SLONG slY0, SLONG slX1, SLONG slY1) {
    Mouse(MET_LMOUSE_DOWN, slX0, slY0);
    Mouse(MET_MOUSE_MOVE, slX1, slY1);
    Mouse(MET_LMOUSE_UP, slX1, slY1);
  }
  // In the tests this member hides the free BoxOf of the decorator fixture header, which takes an
  // object. That is why decorators are passed here as guiGetNode(pbd).
  static Box2l BoxOf(CGuiNode *pgn) {
    guiRunResizePass();
    Box2l box;
    guiGetNodeAbsoluteBox(box, pgn);
    return box;
  }
  // Moves the cursor without sending a mouse event and asks the decorator's own cursor augment.
  // The answer therefore does not depend on which node lies under the mouse.
  static IDENT CursorAt(IBorderDecorator *pbd, SLONG slX, SLONG slY) {
    guiRunResizePass();
    wndSetCursorPos({slX, slY});
    return ICursorAugment::GetCursorType(guiGetCursorAugment(guiGetNode(pbd)));
  }
};
}  // namespace

TEST_F(BorderDecorator, ItFramesTheBoxItIsOfferedAndTakesItsWidths) {
  CTestPanel *ptpHost = NewPanel({0, 0, 400, 300});
  guiCreateHolderDecorator(ptpHost, GNS_BOTTOM, 30, Id("Buttons"));
  IBorderDecorator *pbd = guiCreateBorderDecorator(ptpHost, Id("Border.Thin"), FALSE, Id("Frame"));
  ASSERT_NE(pbd, nullptr);
  EXPECT_EQ(guiGetBorderDecorator(ptpHost, Id("Frame")), pbd);
  Idle();
  // Created after the strip, it is offered what the strip left.
  EXPECT_EQ(BoxOf(guiGetNode(pbd)), (Box2l{0, 0, 400, 270}));
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, ptpHost);
  // The 400 x 270 left by the strip, less one pixel of border on each side.
  EXPECT_EQ(boxClient, (Box2l{1, 1, 399, 269}));
  Vector2l vDesired;
  guiGetNodeDesiredSize(vDesired, guiGetNode(pbd));
  // The two border widths of each axis added up: 1 + 1 across and 1 + 1 down.
  EXPECT_EQ(vDesired, (Vector2l{2, 2}));
  Paint(ptpHost);
  EXPECT_EQ(At(0, 0), BLACK);
  // Right and bottom edges of a box are exclusive, so (399, 269) is the last pixel of the frame.
  // Pixel (1, 1) shows that the inside is not filled, and y = 280 lies in the uncoloured strip.
  EXPECT_EQ(At(399, 269), BLACK);
  EXPECT_EQ(At(1, 1), 0u);
  EXPECT_EQ(At(0, 280), 0u);
}

TEST_F(BorderDecorator, APostBorderTakesNothingAndIsPaintedOverTheRest) {
  CTestPanel *ptpHost = NewPanel({0, 0, 400, 300});
  // A strip of 300 takes the whole height of the host, so its fill covers the same pixels as the
  // border and the paint order decides which is seen.
  IHolderDecorator *phd = guiCreateHolderDecorator(ptpHost, GNS_TOP, 300, Id("Fill"));
  IHolderDecorator::SetBackColor(phd, Id("Color.Back_Normal"));
  IBorderDecorator *pbd = guiCreateBorderDecorator(ptpHost, Id("Border.Thin"), FALSE, Id("Highlight"));
  IBorderDecorator::SetPostDecorator(pbd, TRUE);
  Idle();
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(ptpHost, apgn);
  // The post border was created second, yet it is child 0. It is also painted after the fill:
  // pixel (0, 0) comes out black although the strip covers it too.
  EXPECT_EQ(apgn[0], guiGetNode(pbd));
  EXPECT_EQ(BoxOf(guiGetNode(pbd)), (Box2l{0, 0, 400, 300}));
  EXPECT_EQ(BoxOf(guiGetNode(phd)), (Box2l{0, 0, 400, 300}));
  Vector2l vDesired;
  guiGetNodeDesiredSize(vDesired, guiGetNode(pbd));
  // -1 on both axes stands for no space taken, unlike the (2, 2) of an ordinary thin border. The
  // strip keeps the full 400 x 300 for that reason.
  EXPECT_EQ(vDesired, (Vector2l{-1, -1}));
  Paint(ptpHost);
  EXPECT_EQ(At(0, 0), BLACK);
  EXPECT_EQ(At(1, 1), guiGetColor(Id("Color.Back_Normal")));
}

TEST_F(BorderDecorator, ZonesGiveSizeCursorsAndACornerDragsTwoEdges) {
  CTestPanel *ptpHost = NewPanel({100, 100, 300, 200});
  IBorderDecorator *pbd = guiCreateBorderDecorator(ptpHost, Id("Border.Thin"), TRUE, Id("Frame"));
  Idle();
  // The host spans 100 to 300 across and 100 to 200 down. The exclusive edges 300 and 200 still
  // count as right and bottom, and so do points one pixel inside an edge, such as x = 101 and y =
  // 199. Corners combine two zones and get a diagonal cursor.
  const struct {
    SLONG slX, slY;
    const char *strCursor;
  } acase[] = {
      {100, 100, "Cursor.SizeNWSE"},
      {300, 200, "Cursor.SizeNWSE"},
      {300, 100, "Cursor.SizeSWNE"},
      {100, 200, "Cursor.SizeSWNE"},
      {101, 150, "Cursor.SizeWE"},
      {200, 199, "Cursor.SizeNS"},
      {150, 150, ""},
  };
  for (const auto &c : acase) {
    // The row without a cursor name expects a default IDENT, the answer where no zone is hit.
    EXPECT_EQ(CursorAt(pbd, c.slX, c.slY), c.strCursor[0] != 0 ? Id(c.strCursor) : IDENT()) << c.slX << "," << c.slY;
  }
  // The drag applies the whole travel since the press, whatever the steps.
  Mouse(MET_LMOUSE_DOWN, 100, 100);
  Mouse(MET_MOUSE_MOVE, 95, 97);
  Mouse(MET_MOUSE_MOVE, 90, 80);
  // The point is far outside every zone, but during the drag the cursor keeps the shape of the
  // corner that was pressed.
  EXPECT_EQ(CursorAt(pbd, 50, 50), Id("Cursor.SizeNWSE"));
  Mouse(MET_LMOUSE_UP, 90, 80);
  // The travel is (-10, -20), so x0 = 100 - 10 and y0 = 100 - 20. Adding up the travel at both
  // moves, (-5, -3) and (-10, -20), would give 85 and 77 instead.
  EXPECT_EQ(BoxOf(ptpHost), (Box2l{90, 80, 300, 200}));
  // A press inside passes on to the host.
  const INDEX ctMouse = ptpHost->tp_ctMouse;
  Mouse(MET_LMOUSE_DOWN, 150, 150);
  EXPECT_EQ(ptpHost->tp_ctMouse, ctMouse + 1);
  Mouse(MET_LMOUSE_UP, 150, 150);
}

TEST_F(BorderDecorator, InABoxOnePixelWideTheLeftZoneWins) {
  CTestPanel *ptpHost = NewPanel({0, 0, 1, 50});
  IBorderDecorator *pbd = guiCreateBorderDecorator(ptpHost, Id("Border.Thin"), TRUE, Id("Frame"));
  Idle();
  // GetZones belongs to the implementing class, which is the node itself, hence the cast from the
  // node. With edges at x = 0 and x = 1 both points are in reach of left and right, but only left
  // is reported. Bottom still combines with it.
  CBorderDecorator *pbdImpl = static_cast<CBorderDecorator *>(guiGetNode(pbd));
  EXPECT_EQ(pbdImpl->GetZones({0, 25}), ULONG(BZ_LEFT));
  EXPECT_EQ(pbdImpl->GetZones({1, 25}), ULONG(BZ_LEFT));
  EXPECT_EQ(pbdImpl->GetZones({0, 50}), ULONG(BZ_LEFT | BZ_BOTTOM));
}

TEST_F(BorderDecorator, ARightEdgeDragShiftsEachKindOfCoordinate) {
  // All three rows start with the right edge at 200 in a parent 800 wide: as it stands, as 800 -
  // 600 and as 0.25 * 800. The same drag by 20 has to give 220 for each.
  const struct {
    const char *strName;
    CGNodeRect rc;
    SLONG slX1;
    SLONG slX1After;
  } acase[] = {
      {"fixed", CGNodeRect(CGNCFixed(100), CGNCFixed(100), CGNCFixed(200), CGNCFixed(200)), 200, 220},
      {"glued", CGNodeRect(CGNCFixed(100), CGNCFixed(100), CGNCGlued(600), CGNCFixed(200)), 200, 220},
      {"ratio", CGNodeRect(CGNCFixed(100), CGNCFixed(100), CGNCRatio(0.25f, 0, GNCM_LOGICAL), CGNCFixed(200)), 200,
       220},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strName);
    CTestPanel *ptpHost = NewPanel({0, 0, 1, 1});
    guiApplyNodePlacement(ptpHost, c.rc);
    guiCreateBorderDecorator(ptpHost, Id("Border.Thin"), TRUE, Id("Frame"));
    Idle();
    EXPECT_EQ(BoxOf(ptpHost).x1, c.slX1);
    // The mouse also moves 10 down, but a press on the right edge takes only the horizontal
    // travel, so y1 stays 200.
    Drag(c.slX1, 150, c.slX1 + 20, 160);
    EXPECT_EQ(BoxOf(ptpHost), (Box2l{100, 100, c.slX1After, 200}));
    // Each row's host covers the same place, so the old one goes before the next is pressed.
    guiTerminateNode(ptpHost);
  }
  // The glued offset and the ratio moved, not only the box.
  CTestPanel *ptpGlued = NewPanel({0, 0, 1, 1});
  guiApplyNodePlacement(ptpGlued, CGNodeRect(CGNCFixed(100), CGNCFixed(100), CGNCGlued(600), CGNCFixed(200)));
  guiCreateBorderDecorator(ptpGlued, Id("Border.Thin"), TRUE, Id("Frame"));
  // No Idle() is needed first, because Mouse runs the resize pass itself.
  Drag(200, 150, 220, 150);
  // The edge moved 20 to the right, so its distance from the parent's right side shrinks from 600
  // to 580. The cast relies on the drag keeping the kind of coordinate the edge was placed with.
  EXPECT_EQ(static_cast<CGNCGlued *>(guiGetNodePlacement(ptpGlued).px1)->gncg_slGlueOffset, 580);
}

TEST_F(BorderDecorator, AnEdgeStopsBeforeTheOppositeOne) {
  CTestPanel *ptpHost = NewPanel({100, 100, 200, 200});
  guiCreateBorderDecorator(ptpHost, Id("Border.Thin"), TRUE, Id("Frame"));
  Drag(200, 150, 20, 150);
  // Its frame of two pixels and one pixel of content.
  EXPECT_EQ(BoxOf(ptpHost), (Box2l{100, 100, 103, 200}));
  // Presses the top left corner. The width is already at its minimum of 3, so x0 stays at 100,
  // while y0 runs down to 200 - 3 = 197.
  Drag(100, 100, 500, 500);
  EXPECT_EQ(BoxOf(ptpHost), (Box2l{100, 197, 103, 200}));
  // Growing is not held back.
  Drag(103, 198, 303, 198);
  EXPECT_EQ(BoxOf(ptpHost), (Box2l{100, 197, 303, 200}));
}

TEST_F(BorderDecorator, ForbiddenBordersTakePaintAndResizeNothing) {
  CTestPanel *ptpHost = NewPanel({100, 100, 300, 200});
  IBorderDecorator *pbd = guiCreateBorderDecorator(ptpHost, Id("Border.Thin"), TRUE, Id("Frame"));
  guiBlockState(ptpHost, Id("NodeState.ForbidenBorders"));
  // The client box is worked out during layout, so the layout is invalidated after the state is
  // blocked, and again after it is unblocked.
  guiInvalidateNodeLayout(ptpHost);
  Idle();
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, ptpHost);
  EXPECT_EQ(boxClient, (Box2l{0, 0, 200, 100}));
  Vector2l vDesired;
  guiGetNodeDesiredSize(vDesired, guiGetNode(pbd));
  EXPECT_EQ(vDesired, (Vector2l{-1, -1}));
  EXPECT_EQ(CursorAt(pbd, 100, 100), IDENT());
  Drag(300, 150, 350, 150);
  EXPECT_EQ(BoxOf(ptpHost), (Box2l{100, 100, 300, 200}));
  Paint(ptpHost);
  EXPECT_EQ(At(100, 100), 0u);
  // Unblocked, all of it comes back at the next layout.
  guiUnblockState(ptpHost, Id("NodeState.ForbidenBorders"));
  guiInvalidateNodeLayout(ptpHost);
  Idle();
  guiGetNodeClientBox(boxClient, ptpHost);
  EXPECT_EQ(boxClient, (Box2l{1, 1, 199, 99}));
  EXPECT_EQ(CursorAt(pbd, 100, 100), Id("Cursor.SizeNWSE"));
}

TEST_F(BorderDecorator, ResizingStopsWhenBlockedButNotWhenSwitchedOffMidDrag) {
  CTestPanel *ptpHost = NewPanel({100, 100, 300, 200});
  IBorderDecorator *pbd = guiCreateBorderDecorator(ptpHost, Id("Border.Thin"), TRUE, Id("Frame"));
  guiBlockState(ptpHost, Id("NodeState.Resizable"));
  // A block set before the press keeps the drag from starting: the edge stays at 300 and offers no
  // size cursor.
  Drag(300, 150, 350, 150);
  EXPECT_EQ(BoxOf(ptpHost).x1, 300);
  EXPECT_EQ(CursorAt(pbd, 300, 150), IDENT());
  guiUnblockState(ptpHost, Id("NodeState.Resizable"));
  Mouse(MET_LMOUSE_DOWN, 300, 150);
  // The switch is looked at when a drag starts. This one is already running, so it keeps its
  // cursor and follows the mouse for the full 40 pixels, from 300 to 340.
  IBorderDecorator::SetResizable(pbd, FALSE);
  Mouse(MET_MOUSE_MOVE, 320, 150);
  EXPECT_EQ(CursorAt(pbd, 320, 150), Id("Cursor.SizeWE"));
  Mouse(MET_MOUSE_MOVE, 340, 150);
  Mouse(MET_LMOUSE_UP, 340, 150);
  EXPECT_EQ(BoxOf(ptpHost).x1, 340);
  // Released, the switch holds.
  Drag(340, 150, 360, 150);
  EXPECT_EQ(BoxOf(ptpHost).x1, 340);
}

TEST_F(BorderDecorator, ADragIsRememberedByTheHostsPlacementAugment) {
  CTestPanel *ptpHost = NewPanel({100, 100, 300, 200});
  guiSetNodeIdentifier(ptpHost, Id("Dialog.Resized"));
  guiAddPersistentPlacementAugment(ptpHost);
  guiCreateBorderDecorator(ptpHost, Id("Border.Thin"), TRUE, Id("Frame"));
  Drag(300, 200, 330, 250);
  // Overwrites the dragged box, so the 330 and 250 expected below can only come from the restored
  // placement.
  guiSetNodePlacementBox(ptpHost, 0, 0, 10, 10);
  EXPECT_TRUE(guiRestoreNodePlacement(ptpHost));
  EXPECT_EQ(BoxOf(ptpHost), (Box2l{100, 100, 330, 250}));
}

TEST_F(BorderDecorator, BadInputIsReportedAndChangesNothing) {
  CTestPanel *ptpHost = NewPanel({100, 100, 300, 200});
  IBorderDecorator *pbd = guiCreateBorderDecorator(ptpHost, IDENT(), TRUE, Id("Untyped"));
  // Made after the decorator, so it counts the reports from the layout on. Without a border type
  // the client box keeps its full 200 x 100.
  CCodeGuardCounter cgc;
  Idle();
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, ptpHost);
  EXPECT_EQ(boxClient, (Box2l{0, 0, 200, 100}));
  EXPECT_GE(cgc.Count(), 1);
  // A cursor question without its string.
  guiPushArguments();
  EXPECT_FALSE(guiSendMessage(guiGetNode(pbd), Id("Message.GetCursorType")));
  guiPopArguments();
  IBorderDecorator::SetBorderType(nullptr, Id("Border.Thin"));
  IBorderDecorator::SetResizable(nullptr, TRUE);
  // The panel's interface is no border decorator, so this stands for a handle of the wrong kind.
  IBorderDecorator::SetPostDecorator(reinterpret_cast<IBorderDecorator *>(guiGetNodeInterface(ptpHost)), TRUE);
  EXPECT_EQ(guiGetBorderDecorator(ptpHost, Id("Nothing")), nullptr);
}

TEST_F(BorderDecorator, ADecoratorGoneDuringItsDragEndsTheCapture) {
  CTestPanel *ptpHost = NewPanel({100, 100, 300, 200});
  guiCreateBorderDecorator(ptpHost, Id("Border.Thin"), TRUE, Id("Frame"));
  Mouse(MET_LMOUSE_DOWN, 300, 150);
  EXPECT_TRUE(guiIsMouseCaptured());
  guiTerminateNode(ptpHost);
  // Termination alone leaves the object to the deferred pass. Running it here makes the decorator
  // gone before the next mouse event reaches the capture.
  guiRunDeferredDestruction();
  Mouse(MET_MOUSE_MOVE, 320, 150);
  EXPECT_FALSE(guiIsMouseCaptured());
  // Another node hears the mouse again.
  CTestPanel *ptp = NewPanel({0, 0, 50, 50});
  Mouse(MET_LMOUSE_DOWN, 10, 10);
  EXPECT_EQ(ptp->tp_ctMouse, 1);
}

TEST_F(BorderDecorator, AValueChangeControlGetsItsOwnBorder) {
  CTestPanel *ptp = NewPanel({0, 0, 40, 20});
  guiAddValueChangeDecoration(IDENT::FromText("Control.ValueChange"), ptp);
  // The border is found by this exact identifier, so the decoration has to create it under the
  // same one.
  IBorderDecorator *pbd = guiGetBorderDecorator(ptp, Id("Control border decorator"));
  ASSERT_NE(pbd, nullptr);
  CBorderDecorator *pbdImpl = static_cast<CBorderDecorator *>(guiGetNode(pbd));
  EXPECT_EQ(pbdImpl->bd_idBorderType, Id("Border.None"));
  EXPECT_FALSE(pbdImpl->bd_bResizable);
}
