/*
 * Exercises the gradient control's editing of colour keys: inserting, dragging, removing, copying
 * and pasting. Bind fills the record's gradient, creates the control over it and stores the client
 * size, from which X and Ratio derive positions. Event turns client coordinates into root
 * coordinates and passes them to the fixture's Mouse. The control edits the bound gradient in
 * place, so the tests read the outcome through Keys, whose order by ratio matters as much as the
 * values.
 */
#include <gtest/gtest.h>

#include "core/clipboard/clipboard.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "engine/render/gradient.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/controls/colors/gradient_control.h"
#include "gui/core/nodes/node_functions.h"
#include "platform/window/keyboard_state.h"
#include "tests/gui/controls/control_fixture.h"

namespace {
// Holds the gradient as a named member, so that a data path can find it with FindChild. The
// declarations further down register the type and that member.
class CGradientTestRecord : public CObject {
public:
  MD_DECLARE_TYPE()
  CGradient gtr_gradTint;
};

class GradientControl : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    gc_root.dpol_pdtElement = mdGetType<CGradientTestRecord>();
    gc_root.AddObject(&gc_rec);
  }
  void TearDown(void) override {
    HoldModifiers(WND_MOD_LBUTTON, FALSE);
    if (gc_pgc != nullptr) guiClearControlDataPath(gc_pgc);
    ControlFixture::TearDown();
  }
  // The control over a gradient of the keys, its client size in gc_vSize.
  void Bind(std::initializer_list<CColorKeyFrame> ackf) {
    // The old keys are dropped first, so Bind can be called again within a test over the same
    // record.
    gc_rec.gtr_gradTint.grad_ackfColorKeyFrames.Clear();
    for (const CColorKeyFrame &ckf : ackf) gc_rec.gtr_gradTint.grad_ackfColorKeyFrames.Push() = ckf;
    CBaseControl *pbc = guiCreateControl(af_pgnRoot, Id("Control.Gradient"), {40, 40, 244, 64}, IDENT());
    ASSERT_TRUE(guiIsObjectOfType(pbc, mdGetType<CGradientControl>()));
    gc_pgc = static_cast<CGradientControl *>(pbc);
    CDataPath dpRoot, dp;
    dpRoot.InitWithRoot(&gc_root);
    ASSERT_TRUE(dpRoot.FindChild(dp, "gtr_gradTint"));
    guiSetControlDataPath(gc_pgc, dp, "");
    gc_vSize = gc_pgc->ClientSize();
  }
  // Truncates to a whole pixel. At a client width of 202, X(0.25) is 50 and not 50.5, and
  // Ratio(0.25) gives 50 / 202, about 0.2475. Expected ratios go through Ratio because the control
  // can only see whole pixels.
  PIX X(FLOAT fRatio) const { return PIX(fRatio * FLOAT(gc_vSize.x)); }
  // The ratio of the pixel nearest below the ratio.
  FLOAT Ratio(FLOAT fRatio) const { return FLOAT(X(fRatio)) / FLOAT(gc_vSize.x); }
  void Event(PIX x, PIX y, MouseEventType met, BOOL bHeld) {
    // The button state is set along with the event, so a move arrives with the left button down
    // and counts as a drag.
    HoldModifiers(WND_MOD_LBUTTON, bHeld);
    Vector2l vRoot;
    guiClientToRoot(vRoot, gc_pgc, {x, y});
    Mouse(vRoot, met);
  }
  void Press(FLOAT fRatio) { Event(X(fRatio), gc_vSize.y / 2, MET_LMOUSE_DOWN, TRUE); }
  void MoveTo(PIX x, PIX y) { Event(x, y, MET_MOUSE_MOVE, TRUE); }
  const CStaticStackArray<CColorKeyFrame> &Keys(void) const { return gc_rec.gtr_gradTint.grad_ackfColorKeyFrames; }
  CGradientTestRecord gc_rec;
  CDataPathObjectList gc_root;
  CGradientControl *gc_pgc = nullptr;
  Vector2l gc_vSize = {0, 0};
};

const COLOR BLACK = 0xFF000000u, WHITE = 0xFFFFFFFFu, RED = 0xFFFF0000u, GREEN = 0xFF00FF00u;
}  // namespace

// clang-format off
MD_DECLARATIONS(GuiAugmentsTest) {
  MD_CLASS(CGradientTestRecord, CObject, 1)
    MD_MEMBER(CGradient, gtr_gradTint, 1, 0, "Tint")
  MD_END_CLASS()
}
// clang-format on

TEST_F(GradientControl, AClickOnTheBarInsertsTheColourThereAndDragsIt) {
  Bind({{0.0f, BLACK}, {1.0f, WHITE}});
  // An even width makes the middle pixel exactly half of it, so the new key's ratio can be
  // compared with 0.5 itself.
  ASSERT_EQ(gc_vSize.x % 2, 0);
  // Read before the press, since the press adds a key. The inserted key must take the colour the
  // gradient already had there, which leaves its look unchanged.
  const COLOR colMiddle = gc_rec.gtr_gradTint.GetColorAt(0.5f);
  Press(0.5f);
  ASSERT_EQ(Keys().Count(), 3);
  EXPECT_FLOAT_EQ(Keys()[1].ckf_fRatio, 0.5f);
  EXPECT_EQ(Keys()[1].ckf_colColor, colMiddle);
  EXPECT_TRUE(gc_pgc->gc_bDragging);
  MoveTo(X(0.75f), gc_vSize.y / 2);
  EXPECT_FLOAT_EQ(Keys()[1].ckf_fRatio, Ratio(0.75f));
}

TEST_F(GradientControl, DraggingPastANeighbourReorders) {
  Bind({{0.0f, BLACK}, {0.25f, RED}, {0.5f, GREEN}, {1.0f, WHITE}});
  Press(0.25f);
  // Red passes green at 0.5 and moves from index 1 to index 2. The second move must still carry
  // red, so the drag has to follow the key to its new index.
  MoveTo(X(0.75f), gc_vSize.y / 2);
  ASSERT_EQ(Keys().Count(), 4);
  EXPECT_EQ(Keys()[1].ckf_colColor, GREEN);
  EXPECT_EQ(Keys()[2].ckf_colColor, RED);
  EXPECT_FLOAT_EQ(Keys()[2].ckf_fRatio, Ratio(0.75f));
  MoveTo(X(0.625f), gc_vSize.y / 2);
  EXPECT_EQ(Keys()[2].ckf_colColor, RED);
  EXPECT_FLOAT_EQ(Keys()[2].ckf_fRatio, Ratio(0.625f));
}

TEST_F(GradientControl, DraggingOffTheBarRemovesTheKeyUntilItComesBack) {
  Bind({{0.0f, BLACK}, {0.25f, RED}, {1.0f, WHITE}});
  Press(0.25f);
  // Ten pixels below the control counts as off the bar. The key leaves the array but the drag
  // remembers its colour, so on return red reappears at the cursor, 0.5, and not at its old 0.25.
  MoveTo(X(0.25f), gc_vSize.y + 10);
  ASSERT_EQ(Keys().Count(), 2);
  EXPECT_EQ(Keys()[1].ckf_colColor, WHITE);
  MoveTo(X(0.5f), gc_vSize.y / 2);
  ASSERT_EQ(Keys().Count(), 3);
  EXPECT_EQ(Keys()[1].ckf_colColor, RED);
  EXPECT_FLOAT_EQ(Keys()[1].ckf_fRatio, Ratio(0.5f));
}

TEST_F(GradientControl, TheLastKeyStaysWhenDraggedOff) {
  Bind({{0.5f, RED}});
  Press(0.5f);
  MoveTo(X(0.5f), gc_vSize.y + 10);
  EXPECT_EQ(Keys().Count(), 1);
}

TEST_F(GradientControl, ACursorLeftOfTheControlMovesTheKeyToZero) {
  Bind({{0.0f, BLACK}, {0.5f, RED}, {1.0f, WHITE}});
  Press(0.5f);
  // A negative x is held at ratio 0, where black already sits. With equal ratios the dragged key
  // stays behind black, so the indices don't change.
  MoveTo(-20, gc_vSize.y / 2);
  EXPECT_EQ(Keys()[0].ckf_colColor, BLACK);
  EXPECT_EQ(Keys()[1].ckf_colColor, RED);
  EXPECT_FLOAT_EQ(Keys()[1].ckf_fRatio, 0.0f);
}

TEST_F(GradientControl, AKeyAtZeroIsMarkedInsideTheControl) {
  // The only key is blue, so any white pixel must belong to the marker's outline and not to the
  // gradient.
  Bind({{0.0f, 0xFF0000FFu}});
  OpenCanvas(gc_vSize.x, gc_vSize.y);
  gc_pgc->PaintContent(cf_pdp);
  // The white outline spans x 0..4 around the marker at 2.
  const Box2l boxMarker = {3, 0, 5, gc_vSize.y}, boxRest = {6, 0, gc_vSize.x, gc_vSize.y};
  EXPECT_GT(CountColor(WHITE, &boxMarker), 0);
  EXPECT_EQ(CountColor(WHITE, &boxRest), 0);
  EXPECT_EQ(At(gc_vSize.x / 2, gc_vSize.y / 2), 0xFF0000FFu);
}

TEST_F(GradientControl, CopyAndPasteCarryAKeysColour) {
  Bind({{0.0f, BLACK}, {0.5f, RED}, {1.0f, WHITE}});
  // Sets the point directly, in place of a click that would open the menu. The messages act on the
  // key found at this point.
  gc_pgc->gc_vClickPoint = {X(0.5f), gc_vSize.y / 2};
  EXPECT_TRUE(guiSendMessage(gc_pgc, Id("Message.CopyColor")));
  const ClpContent cc = sysReadClipboardCache();
  ASSERT_EQ(cc.cc_pdt, mdFindDataTypeByName("COLOR"));
  EXPECT_EQ(*static_cast<const COLOR *>(cc.cc_pvObject), RED);
  // X(1.0) equals the client width, one past the last pixel, and must still find the key at ratio
  // 1.
  gc_pgc->gc_vClickPoint = {X(1.0f), gc_vSize.y / 2};
  EXPECT_TRUE(guiSendMessage(gc_pgc, Id("Message.PasteColor")));
  EXPECT_EQ(Keys()[2].ckf_colColor, RED);
  // Another type on the clipboard pastes nothing.
  sysReplaceClipboardCache(mdGetType<SLONG>(), mdCreateObject(mdGetType<SLONG>()).mp_pvObject);
  gc_pgc->gc_vClickPoint = {X(0.0f), gc_vSize.y / 2};
  // The message counts as handled even though the first key keeps its black.
  EXPECT_TRUE(guiSendMessage(gc_pgc, Id("Message.PasteColor")));
  EXPECT_EQ(Keys()[0].ckf_colColor, BLACK);
  sysReplaceClipboardCache(nullptr, nullptr);
}

namespace {
class GradientLastKey : public GradientControl {};
}  // namespace

// Deleting the only key changes nothing, so red remains. With two keys red goes, and the remaining
// black then fills the whole gradient, including 0.5.
TEST_F(GradientLastKey, DeletingKeepsTheLastKeyAndItStillMoves) {
  const struct {
    std::initializer_list<CColorKeyFrame> ackf;
    INDEX ctAfter;
    COLOR colAfter;  // at 0.5
  } acase[] = {{{{0.5f, RED}}, 1, RED}, {{{0.0f, BLACK}, {0.5f, RED}}, 1, BLACK}};
  for (const auto &c : acase) {
    SCOPED_TRACE(c.ackf.size());
    Bind(c.ackf);
    // "&Delete key frame" of the menu over the key at 0.5.
    gc_pgc->gc_vClickPoint = {X(0.5f), gc_vSize.y / 2};
    EXPECT_TRUE(guiSendMessage(gc_pgc, Id("Message.DeleteKeyFrame")));
    ASSERT_EQ(Keys().Count(), c.ctAfter);
    EXPECT_EQ(gc_rec.gtr_gradTint.GetColorAt(0.5f), c.colAfter);
    // The path is cleared before the control is destroyed, and the pointer is reset so that
    // neither the next round nor TearDown uses a control that is gone.
    guiClearControlDataPath(gc_pgc);
    guiDestroyControl(gc_pgc);
    gc_pgc = nullptr;
  }
  // The only key still follows a drag along the bar.
  Bind({{0.5f, RED}});
  Press(0.5f);
  MoveTo(X(0.25f), gc_vSize.y / 2);
  ASSERT_EQ(Keys().Count(), 1);
  EXPECT_FLOAT_EQ(Keys()[0].ckf_fRatio, Ratio(0.25f));
  EXPECT_EQ(Keys()[0].ckf_colColor, RED);
}
