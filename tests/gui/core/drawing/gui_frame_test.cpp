// The whole frame: a started GUI, a windowed node holding a bordered box with
// a caption, the software back end, and system events put into the queue;
// what reaches the screen is read from the main window's composed frame.

#include <string>

#include "core/meta/types/declare.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/drawing/gui_fonts.h"
#include "gui/core/nodes/node_functions.h"
#include "os/os_events.h"
#include "os/os_window.h"
#include "platform/gfx/font.h"
#include "tests/gui/core/gui_window_fixture.h"
#include "tests/support/ident_text.h"

namespace {
constexpr COLOR BOX = 0xFF808080;
constexpr COLOR EDGE = 0xFF000000;
constexpr COLOR TEXT = 0xFFFFFF00;
constexpr COLOR ACCENT = 0xFF00FFFF;
}  // namespace

// A box that paints its background, its border and its caption "&Ok".
class CFrameBox : public CTestNode {
public:
  MD_DECLARE_TYPE()
  BOOL PaintContent(CDrawPort *pdp) override {
    CTestNode::PaintContent(pdp);
    guiFillBox(pdp, Id("Color.Test_Box"), nullptr);
    guiDrawBorder(pdp, Id("Border.Test_Box"));
    guiDrawAcceleratedText(pdp, 4, 4, Id("Font.Test"), "&Ok", Id("Color.Test_Text"), Id("Color.Test_Accent"), TRUE,
                           TRUE, FALSE);
    return TRUE;
  }
};

MD_DECLARATIONS(GuiCoreTest) {
  MD_CLASS(CFrameBox, CTestNode, 1)
  MD_END_CLASS()
}

namespace {
class GuiFrame : public GuiWindowFixture {
protected:
  void SetUp(void) override {
    GuiWindowFixture::SetUp();
    guiRegisterColor(Id("Color.Test_Box"), Id("ColorGroup.Test"), BOX);
    guiRegisterColor(Id("Color.Test_Text"), Id("ColorGroup.Test"), TEXT);
    guiRegisterColor(Id("Color.Test_Accent"), Id("ColorGroup.Test"), ACCENT);
    if (guiFindBorder(Id("Border.Test_Box")) == nullptr) {
      guiAddBorderLine(guiRegisterBorder(Id("Border.Test_Box")), EDGE, EDGE, EDGE, EDGE);
    }
    guiRegisterFont(Id("Font.Test"), Ptr<CFont>(fntCreateDefaultFont()));
  }
  void Push(SLONG eType, SLONG slX = 0, SLONG slY = 0) const {
    OsEvent oe;
    oe.oe_eType = eType;
    oe.oe_ulWindowID = osWindowID(wndGetMainWindow()->Native());
    oe.oe_slX = slX;
    oe.oe_slY = slY;
    oe.oe_slButton = OSB_LEFT;
    oe.oe_slClicks = 1;
    ASSERT_TRUE(osEventPush(oe));
  }
};
}  // namespace

TEST_F(GuiFrame, AWindowedTreePaintsAndAClickReachesTheBox) {
  StartGraphics();
  CTestNode *ptnMain = Windowed("Main", {0, 0, 96, 64});
  CFrameBox *pfb = NewTestPair<CFrameBox, ITestNode>("Test.FrameBox");
  pfb->tn_strName = "Box";
  pfb->tn_pstrLog = &gwf_strLog;
  guiSetNodeParent(pfb, ptnMain);
  guiSetNodePlacementBox(pfb, 20, 10, 70, 40);
  guiInitializeNode(pfb);

  Push(OSE_EXPOSED);
  Pump();
  ASSERT_TRUE(wndGetMainWindow()->wnd_bHasFrame);
  EXPECT_NE(gwf_strLog.find("Box:paint"), std::string::npos);
  // Background, the box's border ring, its inside and its caption.
  EXPECT_EQ(Composed(2, 2), GWF_BACK);
  EXPECT_EQ(Composed(19, 10), GWF_BACK);
  EXPECT_EQ(Composed(20, 10), EDGE);
  EXPECT_EQ(Composed(45, 10), EDGE);
  EXPECT_EQ(Composed(69, 25), EDGE);
  EXPECT_EQ(Composed(45, 39), EDGE);
  EXPECT_EQ(Composed(70, 25), GWF_BACK);
  EXPECT_EQ(Composed(60, 30), BOX);
  INDEX ctAccent = 0, ctText = 0;
  for (SLONG y = 14; y < 23; y++) {
    for (SLONG x = 24; x < 29; x++) ctAccent += Composed(x, y) == ACCENT;
    for (SLONG x = 29; x < 34; x++) ctText += Composed(x, y) == TEXT;
  }
  EXPECT_GT(ctAccent, 0);
  EXPECT_GT(ctText, 0);

  gwf_strLog.clear();
  Push(OSE_MOUSE_DOWN, 30, 20);
  Push(OSE_MOUSE_UP, 30, 20);
  Pump();
  // In the box's client space.
  EXPECT_NE(gwf_strLog.find("Box:mouse4@10,10"), std::string::npos) << gwf_strLog;
  EXPECT_NE(gwf_strLog.find("Box:mouse3@10,10"), std::string::npos) << gwf_strLog;
  // A click beside the box reaches only the main node.
  gwf_strLog.clear();
  Push(OSE_MOUSE_DOWN, 80, 50);
  Push(OSE_MOUSE_UP, 80, 50);
  Pump();
  EXPECT_EQ(gwf_strLog.find("Box:mouse"), std::string::npos) << gwf_strLog;
  EXPECT_NE(gwf_strLog.find("Main:mouse4@80,50"), std::string::npos) << gwf_strLog;
}
