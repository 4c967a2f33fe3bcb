/*
 * Tests the knob that changes a value by dragging. A press captures the mouse and sends the begin
 * event, each move sends a change event with the delta since the last position, and the release
 * sends the end event. The fixture records the events with the delta that a listener reads at that
 * moment. The last test follows the same drag into the value bound to an edit box.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/augments/decorators/border_decorator.h"
#include "gui/augments/panels/work_panel.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/basic/value_change_control.h"
#include "gui/controls/basic/value_change_delta.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_services.h"
#include "platform/gfx/draw_port.h"
#include "tests/gui/controls/text/edit_box_fixture.h"

namespace {
// What the control's owner hears: each event with the delta read at that
// moment.
struct Heard {
  // The two lists run in parallel: entry i of each belongs to the same event.
  std::vector<std::string> h_astrEvents;
  std::vector<Vector2l> h_avDeltas;
};

class ValueChange : public EditBoxFixture {
protected:
  void SetUp(void) override {
    EditBoxFixture::SetUp();
    // A work panel of 400 x 300 at the origin: its centre is (200, 150).
    ASSERT_NE(guiCreateMainWorkPanel({0, 0, 400, 300}, "Work", 0), nullptr);
    vc_pbc = guiCreateControl(af_pgnRoot, Id("Control.ValueChange"), {100, 100, 120, 120}, IDENT());
    ASSERT_NE(vc_pbc, nullptr);
    vc_pvcc = static_cast<CValueChangeControl *>(vc_pbc);
    // The handler is not told which event it serves, so each lambda passes the name on to Record.
    guiSubscribeEvent(vc_pbc, Id("Value change begin event"), &vc_heard,
                      [](void *pv, CGuiObject *pgo) { return Record(pv, pgo, "Value change begin event"); });
    guiSubscribeEvent(vc_pbc, Id("Value change event"), &vc_heard,
                      [](void *pv, CGuiObject *pgo) { return Record(pv, pgo, "Value change event"); });
    guiSubscribeEvent(vc_pbc, Id("Value change end event"), &vc_heard,
                      [](void *pv, CGuiObject *pgo) { return Record(pv, pgo, "Value change end event"); });
  }
  static ULONG Record(void *pvReceiver, CGuiObject *pgo, const char *strEvent) {
    Heard &h = *static_cast<Heard *>(pvReceiver);
    h.h_astrEvents.push_back(strEvent);
    // Read inside the handler, because the next step overwrites the control's delta.
    h.h_avDeltas.push_back(guiGetValueChangeDelta(static_cast<CGuiNode *>(pgo)));
    return 1;
  }
  IDENT Border(void) {
    IBorderDecorator *pbd = guiGetBorderDecorator(vc_pbc, Id("Control border decorator"));
    // Without a decorator the result is the empty identifier, so a missing border does not pass
    // for Border.None.
    return pbd != nullptr ? static_cast<CBorderDecorator *>(guiGetObjectImpl(pbd))->bd_idBorderType : IDENT();
  }

  CBaseControl *vc_pbc = nullptr;
  CValueChangeControl *vc_pvcc = nullptr;
  Heard vc_heard;
};
}  // namespace

TEST_F(ValueChange, ADragWarpsNearTheWorkPanelEdgeAndGoesOnFromItsCentre) {
  EXPECT_EQ(Border(), Id("Border.None"));
  Mouse({110, 110}, MET_LMOUSE_DOWN);
  EXPECT_TRUE(vc_pvcc->vcc_bPushed);
  EXPECT_EQ(guiGetMouseCaptureNode(), vc_pbc);
  EXPECT_EQ(vc_pvcc->vcc_ptMouseDown, (Vector2l{110, 110}));
  EXPECT_EQ(Border(), Id("Border.M3D_In"));
  // Inside the margin the cursor stays; at 380 it is 20 pixels from the
  // right edge and jumps to the centre, the step's delta the real movement.
  const struct {
    Vector2l vTo;
    Vector2l vDelta;
    Vector2l vAfter;  // where the cursor is, and the next step starts
  } acase[] = {
      {{150, 130}, {40, 20}, {150, 130}},
      {{380, 130}, {230, 0}, {200, 150}},
      {{205, 140}, {5, -10}, {205, 140}},
      {{210, 20}, {5, -120}, {200, 150}},
  };
  // Each delta counts from the row before: 150 - 110 = 40 and 130 - 110 = 20 in the first, 205 -
  // 200 = 5 and 140 - 150 = -10 after the jump to the centre. In the last, y = 20 is near the top
  // edge, so the delta is 20 - 140 = -120 and the cursor jumps again.
  for (const auto &c : acase) {
    Mouse(c.vTo, MET_MOUSE_MOVE);
    EXPECT_EQ(vc_pvcc->vcc_vDelta, c.vDelta) << c.vTo.x << "," << c.vTo.y;
    EXPECT_EQ(vc_pvcc->vcc_ptLastCursorPos, c.vAfter) << c.vTo.x << "," << c.vTo.y;
    EXPECT_EQ(guiGetCursorPosition(), c.vAfter) << c.vTo.x << "," << c.vTo.y;
    EXPECT_EQ(vc_heard.h_avDeltas.back(), c.vDelta);
  }
  Mouse({200, 150}, MET_LMOUSE_UP);
  EXPECT_FALSE(vc_pvcc->vcc_bPushed);
  EXPECT_EQ(guiGetMouseCaptureNode(), nullptr);
  EXPECT_EQ(Border(), Id("Border.None"));
  // Four change events for four moves: the two jumps of the cursor add none of their own.
  const std::vector<std::string> astrExpected = {"Value change begin event", "Value change event",
                                                 "Value change event",       "Value change event",
                                                 "Value change event",       "Value change end event"};
  EXPECT_EQ(vc_heard.h_astrEvents, astrExpected);
}

TEST_F(ValueChange, WithoutAPressOrWithARefusedCaptureNothingIsSent) {
  // The cursor is over the knob, but without a press neither a move nor a release counts as a
  // drag.
  Mouse({110, 110}, MET_MOUSE_MOVE);
  Mouse({110, 110}, MET_LMOUSE_UP);
  EXPECT_TRUE(vc_heard.h_astrEvents.empty());
  // Another capture is active: the press leaves the knob released.
  CTestPanel *ptp = NewPanel({300, 300, 320, 320});
  ASSERT_TRUE(guiSetMouseCapture(ptp, FALSE));
  // Sent straight to the control, since the mouse controller would give the press to the panel
  // that holds the capture. The position is relative to the control.
  vc_pvcc->OnMouse(MET_LMOUSE_DOWN, {5, 5});
  EXPECT_FALSE(vc_pvcc->vcc_bPushed);
  EXPECT_EQ(Border(), Id("Border.None"));
  EXPECT_TRUE(vc_heard.h_astrEvents.empty());
  guiReleaseMouseCapture();
  // Anything that is not a value change has no delta.
  EXPECT_EQ(guiGetValueChangeDelta(ptp), (Vector2l{0, 0}));
  EXPECT_EQ(guiGetValueChangeDelta(nullptr), (Vector2l{0, 0}));
}

TEST_F(ValueChange, HeldTheKnobShowsThePlainIconOnePixelDownAndRight) {
  // The 4 x 4 icon is centred with whole numbers: (21 - 4) / 2 = 8 and (15 - 4) / 2 = 5. The 16
  // pixels counted show that it is drawn whole in both states.
  OpenCanvas(21, 15);
  RegisterIcon("Icon.Test_ValueChange", 4, 4, 0xFFFF0000);
  vc_pvcc->vcc_idValueIcon = Id("Icon.Test_ValueChange");
  vc_pvcc->PaintContent(cf_pdp);
  EXPECT_EQ(DrawnBox(), (Box2l{8, 5, 12, 9}));
  EXPECT_EQ(CountColor(0xFFFF0000), 16);
  ClearCanvas();
  vc_pvcc->vcc_bPushed = TRUE;
  vc_pvcc->PaintContent(cf_pdp);
  EXPECT_EQ(DrawnBox(), (Box2l{9, 6, 13, 10}));
  EXPECT_EQ(CountColor(0xFFFF0000), 16);
  // The flag was set by hand with no capture behind it, so it is taken back before the fixture's
  // teardown.
  vc_pvcc->vcc_bPushed = FALSE;
}

TEST_F(ValueChange, DraggingAnEditBoxStripChangesItsValue) {
  CEditTestRecord etr;
  etr.etr_ubValue = 100;
  CDataPathObjectList dpr;
  dpr.dpol_pdtElement = mdGetType<CEditTestRecord>();
  dpr.AddObject(&etr);
  CEditControl *pec = NewBox("Control.TextBox_Naked_SL_VC", {0, 200, 200, 260});
  guiSetControlDataPath(pec, MemberPath(&dpr, "etr_ubValue"), "");
  // The strip is the right-hand 18 pixels.
  Mouse({191, 230}, MET_LMOUSE_DOWN);
  ASSERT_NE(guiGetMouseCaptureNode(), nullptr);
  // Shows that the press hit the strip's own control and not the text beside it.
  EXPECT_TRUE(guiIsObjectOfType(guiGetMouseCaptureNode(), mdGetType<CValueChangeControl>()));
  Mouse({198, 230}, MET_MOUSE_MOVE);
  Mouse({196, 230}, MET_MOUSE_MOVE);
  Mouse({196, 230}, MET_LMOUSE_UP);
  EXPECT_EQ(etr.etr_ubValue, 105);
  // The record and the list are locals, so the edit box has to let go of them first.
  guiClearControlDataPath(pec);
}
