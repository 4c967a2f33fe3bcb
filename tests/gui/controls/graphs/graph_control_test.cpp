/*
 * Drives a graph control through fitting, painting, commands and mouse gestures, and reads the
 * results from its view bounds, its selection, the graph's points and the pixels of a software
 * canvas. The graphs hang in a test record that the control reaches by data path, as it would
 * reach the members of a real object. Each fixture builds on the one before: the first shows and
 * paints graphs, the next adds a fixed scale and mouse events, and the last ones check the limits
 * of zooming. Showing a graph refits the view, so tests that need known bounds set them
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/meta/types/declare.h"
#include "engine/render/graph.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/controls/graphs/graph_control.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/nodes/node_functions.h"
#include "platform/window/keyboard_state.h"
#include "gui/core/input/shortcut_keys.h"
#include "tests/gui/controls/control_fixture.h"

namespace {
// Two owned graph members, as objects that animate settings hold them.
class CGraphTestRecord : public CObject {
public:
  MD_DECLARE_TYPE()
  CGraph *gtr_pgrFirst = nullptr;
  CGraph *gtr_pgrSecond = nullptr;
  // The record owns both graphs, so a test that replaces one has to delete the old one itself.
  ~CGraphTestRecord(void) override {
    grDeleteGraph(gtr_pgrFirst);
    grDeleteGraph(gtr_pgrSecond);
  }
};

// Makes a graph of exactly these points, given before stretching, by clearing the flags and
// whatever points the constructor left. The inverse stretch is stored beside the stretch and has
// to be set with it, so fStretchX must not be 0.
CLinearGraph *NewLinear(std::initializer_list<Vector2f> avPoints, FLOAT fStretchX = 1.0f) {
  CLinearGraph *plg = new (mdGetType<CLinearGraph>()) CLinearGraph;
  plg->gr_ulFlags = 0;
  plg->gr_fStretchX = fStretchX;
  plg->gr_fInvStretchX = 1.0f / fStretchX;
  plg->lg_acpControlPoints.Clear();
  for (const Vector2f &v : avPoints) plg->lg_acpControlPoints.Push().cp_vPos = v;
  return plg;
}

class GraphControl : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    gc_root.dpol_pdtElement = mdGetType<CGraphTestRecord>();
    gc_root.AddObject(&gc_rec);
    CBaseControl *pbc = guiCreateControl(af_pgnRoot, Id("Control.Graph"), {0, 0, 270, 150}, IDENT());
    ASSERT_TRUE(guiIsObjectOfType(pbc, mdGetType<CGraphControl>()));
    gc_pgc = static_cast<CGraphControl *>(pbc);
  }
  // The focus is dropped first, while the control it points to still exists.
  void TearDown(void) override {
    guiSetFocusedControl(nullptr);
    ControlFixture::TearDown();
  }
  // Finds a member of the record by name, starting from the root. An unknown name fails the test
  // but still returns the path.
  CDataPath PathOf(const char *strMember) {
    CDataPath dpRoot, dp;
    dpRoot.InitWithRoot(&gc_root);
    EXPECT_TRUE(dpRoot.FindChild(dp, strMember));
    return dp;
  }
  // The graph passes to the record, whose old pointer is overwritten without being deleted.
  // AddGraph refuses a path it already shows, so a test that shows a second graph calls
  // grDeleteGraph and ClearGraphs first.
  void Show(CGraph *pgr) {
    gc_rec.gtr_pgrFirst = pgr;
    ASSERT_TRUE(gc_pgc->AddGraph(PathOf("gtr_pgrFirst")));
  }
  // Call this after Show, which fits the view to the graph and would overwrite these bounds. On
  // the 270 by 150 control, view x 0.1 is then column 27 and view y 0.5 is row 75.
  void UnitView(void) {
    gc_pgc->gc_fMinX = gc_pgc->gc_fMinY = 0.0f;
    gc_pgc->gc_fMaxX = gc_pgc->gc_fMaxY = 1.0f;
  }
  // The canvas is opened by the first paint and cleared by each one, so a test can paint
  // repeatedly and see only the latest picture.
  void Paint(void) {
    if (cf_pcv == nullptr) OpenCanvas(270, 150);
    ClearCanvas();
    gc_pgc->PaintContent(cf_pdp);
  }
  // Members are destroyed in reverse order, so the root goes before the record it points to. Both
  // outlive TearDown, which means the graphs still exist while the GUI shuts down.
  CGraphTestRecord gc_rec;
  CDataPathObjectList gc_root;
  CGraphControl *gc_pgc = nullptr;
};
}  // namespace

// clang-format off
MD_DECLARATIONS(GuiAugmentsTest) {
  // PathOf looks the members up by the names declared here.
  MD_CLASS(CGraphTestRecord, CObject, 1)
    MD_MEMBER(CGraph *, gtr_pgrFirst, 1, SMF_NEW | SMF_OWNED, "First")
    MD_MEMBER(CGraph *, gtr_pgrSecond, 2, SMF_NEW | SMF_OWNED, "Second")
  MD_END_CLASS()
}  // clang-format on

TEST_F(GraphControl, UnitViewGetsQuarterStepsOnBothAxes) {
  UnitView();
  Paint();
  EXPECT_FLOAT_EQ(gc_pgc->gc_fGridStepX, 0.25f);
  EXPECT_FLOAT_EQ(gc_pgc->gc_fGridStepY, 0.25f);
}

TEST_F(GraphControl, SamePathAddedTwiceShowsOnce) {
  Show(NewLinear({{0.0f, 0.0f}, {1.0f, 1.0f}}));
  EXPECT_FALSE(gc_pgc->AddGraph(PathOf("gtr_pgrFirst")));
  EXPECT_EQ(gc_pgc->GetGraphCount(), 1);
  EXPECT_EQ(gc_pgc->GetGraph(0), gc_rec.gtr_pgrFirst);
}

// Only the fit on x differs between the cases. With it the middle column shows the value 0.5,
// which is row 75. Without it the value is 0.05, and 150 * 0.95 = 142.5 lands in row 142.
TEST_F(GraphControl, FitXDrawsTheStretchedCurveOverTheUnitView) {
  struct Case {
    BOOL bFitX;
    PIX pixCurveY;  // where the curve crosses the middle column
  };
  // Stored 0..1 stretched by 10: graph x 5 has the value 0.5, graph x 0.5 has 0.05.
  for (const Case &c : {Case{TRUE, 75}, Case{FALSE, 142}}) {
    SCOPED_TRACE(c.bFitX);
    grDeleteGraph(gc_rec.gtr_pgrFirst);
    gc_pgc->ClearGraphs();
    CLinearGraph *plg = NewLinear({{0.0f, 0.0f}, {1.0f, 1.0f}}, 10.0f);
    plg->gr_fStretchY = 10.0f;
    Show(plg);
    gc_pgc->gc_bFitX = c.bFitX;
    gc_pgc->gc_bFitY = TRUE;
    UnitView();
    guiSetFocusedControl(gc_pgc);
    Paint();
    EXPECT_EQ(At(135, c.pixCurveY), 0xFF0000FFu);
  }
}

TEST_F(GraphControl, OnePointFitsToAUnitBoxAroundItBeforeTheMargins) {
  Show(NewLinear({{2.0f, 3.0f}}));
  const Vector2l vSize = gc_pgc->ClientSize();
  ASSERT_GT(vSize.x, 0);
  ASSERT_GT(vSize.y, 0);
  const FLOAT fDX = 30.0f / FLOAT(vSize.x), fDY = 30.0f / FLOAT(vSize.y);
  EXPECT_NEAR(gc_pgc->gc_fMinX, 1.5f - fDX, 1e-5f);
  EXPECT_NEAR(gc_pgc->gc_fMaxX, 2.5f + fDX, 1e-5f);
  EXPECT_NEAR(gc_pgc->gc_fMinY, 2.5f - fDY, 1e-5f);
  EXPECT_NEAR(gc_pgc->gc_fMaxY, 3.5f + fDY, 1e-5f);
}

TEST_F(GraphControl, FewerPointsDropSelectedIndicesPastTheEnd) {
  Show(NewLinear({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}, {3.0f, 1.0f}, {4.0f, 0.0f}}));
  // The control idles once while the graph still has five points, so that the second OnIdle meets
  // a changed graph.
  gc_pgc->OnIdle();
  gc_pgc->gc_aiSelection.Push() = 1;
  gc_pgc->gc_aiSelection.Push() = 4;
  CStaticStackArray<INDEX> aiGone;
  aiGone.Push() = 3;
  aiGone.Push() = 4;
  ASSERT_TRUE(gc_rec.gtr_pgrFirst->DeleteControlPoints(aiGone));
  ASSERT_EQ(gc_rec.gtr_pgrFirst->GetControlPointCount(), 3);
  gc_pgc->OnIdle();
  // Three points are left, with indices 0 to 2, so the selected 4 goes and the selected 1 stays.
  ASSERT_EQ(gc_pgc->gc_aiSelection.Count(), 1);
  EXPECT_EQ(gc_pgc->gc_aiSelection[0], 1);
}

TEST_F(GraphControl, AnEmptyExtentPaintsOnlyTheBackground) {
  // No graph: the view fits to 0..0, which has no scale to draw with.
  gc_pgc->FitToGraphs();
  guiSetFocusedControl(gc_pgc);
  Paint();
  EXPECT_EQ(CountColor(0xFFFFFFFFu), 270 * 150);
}

TEST_F(GraphControl, PicturePutsGridCurveAndPointsWhereTheMappingDoes) {
  Show(NewLinear({{0.1f, 0.5f}, {0.9f, 0.5f}}));
  gc_pgc->gc_aiSelection.Push() = 1;
  UnitView();
  // The focus matters to the colours below, because an unfocused control paints at half alpha.
  guiSetFocusedControl(gc_pgc);
  Paint();
  // Quarter steps: rows 112 and 37, column 67 (0.5 lies under the curve).
  EXPECT_EQ(At(200, 112), 0xFFDFDFDFu);
  EXPECT_EQ(At(200, 37), 0xFFDFDFDFu);
  EXPECT_EQ(At(67, 50), 0xFFDFDFDFu);
  EXPECT_EQ(At(135, 75), 0xFF0000FFu);
  EXPECT_EQ(At(28, 77), 0xFF000000u);   // point 0 at (27, 75)
  EXPECT_EQ(At(244, 77), 0xFFFF0000u);  // point 1, selected, at (243, 75)
  EXPECT_EQ(At(200, 60), 0xFFFFFFFFu);
}

TEST_F(GraphControl, UnfocusedPictureIsHalfAlphaWithInactiveText) {
  Show(NewLinear({{0.1f, 0.5f}, {0.9f, 0.5f}}));
  UnitView();
  SetColor("GraphControl.TextColor", 0xFF00FF00u);
  SetColor("GraphControl.Inactive_TextColor", 0xFFFF00FFu);
  // The left strip of the picture, where the axis labels are looked for. Text is only counted by
  // colour, so the test doesn't depend on the shape of the glyphs.
  const Box2l boxLabels = {0, 0, 60, 150};
  struct Case {
    BOOL bFocused;
    ULONG ulBackground;
    ULONG ulText;
  };
  for (const Case &c : {Case{TRUE, 0xFFFFFFFFu, 0xFF00FF00u}, Case{FALSE, 0x80FFFFFFu, 0xFFFF00FFu}}) {
    SCOPED_TRACE(c.bFocused);
    guiSetFocusedControl(c.bFocused ? gc_pgc : nullptr);
    Paint();
    EXPECT_EQ(At(200, 60), c.ulBackground);
    // Compares the alpha byte of a curve pixel with 0xFF: opaque when focused, anything less when
    // not.
    EXPECT_EQ(At(135, 75) >> 24 == 0xFF, c.bFocused);
    EXPECT_GT(CountColor(c.ulText, &boxLabels), 0);
  }
}

// The cases run in order on one selection, each starting from what the last one left. Inverting
// therefore begins with nothing selected and ends with all three points. The order of the indices
// is compared too: selecting all lists them downwards, inverting upwards.
TEST_F(GraphControl, CommandsActOnTheFocusedControlsCurrentGraph) {
  Show(NewLinear({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}}));
  guiSetFocusedControl(gc_pgc);
  const auto Selection = [&] {
    std::vector<INDEX> ai;
    for (INDEX i = 0; i < gc_pgc->gc_aiSelection.Count(); i++) ai.push_back(gc_pgc->gc_aiSelection[i]);
    return ai;
  };
  struct Case {
    const char *strCommand;
    std::vector<INDEX> aiSelection;
  };
  const Case acase[] = {
      {"CGraphControl.SelectAllControlPoints", {2, 1, 0}},
      {"CGraphControl.DeselectAllControlPoints", {}},
      {"CGraphControl.InvertSelectionOfControlPoints", {0, 1, 2}},
  };
  for (const Case &c : acase) {
    SCOPED_TRACE(c.strCommand);
    EXPECT_EQ(guiExecuteCommand(Id(c.strCommand)), 1);
    EXPECT_EQ(Selection(), c.aiSelection);
  }
  gc_pgc->gc_aiSelection.Clear();
  // Deleting the middle point has to leave two points and an empty selection, since the index 1
  // would now name a different point.
  gc_pgc->gc_aiSelection.Push() = 1;
  EXPECT_EQ(guiExecuteCommand(Id("CGraphControl.DeleteSelectedControlPoints")), 1);
  EXPECT_EQ(gc_rec.gtr_pgrFirst->GetControlPointCount(), 2);
  EXPECT_TRUE(Selection().empty());
  EXPECT_EQ(guiExecuteCommand(Id("GraphControl.OnToggleFitX")), 1);
  EXPECT_TRUE(gc_pgc->gc_bFitX);
  EXPECT_EQ(guiFindShortcutCode(Id("CGraphControl.DeleteSelectedControlPoints")), KEY_DELETE);
}

namespace {
// One view unit is 100 pixels, with the view's origin at the bottom left.
class GraphEditing : public GraphControl {
protected:
  void SetUp(void) override {
    GraphControl::SetUp();
    ge_vSize = gc_pgc->ClientSize();
  }
  void TearDown(void) override {
    // The held keys and buttons are let go even when a test ends in the middle of a gesture, as
    // the one that adds a point by Shift and right click does.
    HoldModifiers(WND_MOD_CONTROL | WND_MOD_ALT | WND_MOD_SHIFT | WND_MOD_SPACE | WND_MOD_LBUTTON | WND_MOD_RBUTTON,
                  FALSE);
    GraphControl::TearDown();
  }
  // Sets the bounds after Show, which would refit them. At 270 by 150 pixels the view is 2.7 by
  // 1.5 units, so one pixel is 0.01. That is why moved points are compared with a tolerance of
  // 0.011, just over a pixel.
  void Edit(std::initializer_list<Vector2f> avPoints) {
    Show(NewLinear(avPoints));
    gc_pgc->gc_fMinX = gc_pgc->gc_fMinY = 0.0f;
    gc_pgc->gc_fMaxX = FLOAT(ge_vSize.x) / 100.0f;
    gc_pgc->gc_fMaxY = FLOAT(ge_vSize.y) / 100.0f;
  }
  // The client pixel of a view point.
  Vector2l Pixel(FLOAT fX, FLOAT fY) const { return gc_pgc->ViewToPixel({fX, fY}, ge_vSize.x, ge_vSize.y); }
  // The event at a client pixel, with the modifiers and the event's button held.
  void Event(const Vector2l &v, MouseEventType met, ULONG ulMods) {
    HoldModifiers(ulMods);
    Vector2l vRoot;
    guiClientToRoot(vRoot, gc_pgc, v);
    Mouse(vRoot, met);
  }
  // Press, move and release of one button.
  void Drag(BOOL bLeft, ULONG ulMods, const Vector2l &vFrom, const Vector2l &vTo) {
    const ULONG ulButton = bLeft ? WND_MOD_LBUTTON : WND_MOD_RBUTTON;
    Event(vFrom, bLeft ? MET_LMOUSE_DOWN : MET_RMOUSE_DOWN, ulMods | ulButton);
    Event(vTo, MET_MOUSE_MOVE, ulMods | ulButton);
    // Button and modifiers are let go before the release event, so it arrives with none of them
    // held.
    HoldModifiers(ulMods | ulButton, FALSE);
    Event(vTo, bLeft ? MET_LMOUSE_UP : MET_RMOUSE_UP, 0);
  }
  Vector2f Point(INDEX i) const {
    Vector2f v = {-1.0f, -1.0f};
    EXPECT_TRUE(gc_rec.gtr_pgrFirst->GetControlPoint(i, v));
    return v;
  }
  // Sorted, for tests that care which points are selected but not in which order.
  std::vector<INDEX> SortedSelection(void) const {
    std::vector<INDEX> ai;
    for (INDEX i = 0; i < gc_pgc->gc_aiSelection.Count(); i++) ai.push_back(gc_pgc->gc_aiSelection[i]);
    std::sort(ai.begin(), ai.end());
    return ai;
  }
  Vector2l ge_vSize = {0, 0};
};
}  // namespace

TEST_F(GraphEditing, EqualDistancesHitTheLowerIndex) {
  Edit({{0.5f, 0.5f}, {0.58f, 0.5f}});
  // The points lie at columns 50 and 58 and the hit at 54, four pixels from each. Twenty pixels
  // further right, the nearest point is 16 away and nothing is hit.
  const Vector2l v = Pixel(0.54f, 0.5f);
  EXPECT_EQ(gc_pgc->HitTest(v), 0);
  EXPECT_EQ(gc_pgc->HitTest({v.x + 20, v.y}), -1);
}

TEST_F(GraphEditing, SnapXTiesGoUp) {
  struct Case {
    FLOAT fTo;
    FLOAT fLands;
  };
  for (const Case &c : {Case{0.62f, 0.5f}, Case{0.63f, 0.75f}}) {
    SCOPED_TRACE(c.fTo);
    grDeleteGraph(gc_rec.gtr_pgrFirst);
    gc_pgc->ClearGraphs();
    Edit({{0.0f, 0.5f}, {0.3f, 0.5f}, {1.0f, 0.5f}});
    gc_pgc->gc_bSnapX = TRUE;
    gc_pgc->gc_fGridStepX = 0.25f;
    Drag(TRUE, 0, Pixel(0.3f, 0.5f), Pixel(c.fTo, 0.5f));
    EXPECT_FLOAT_EQ(Point(1).x, c.fLands);
  }
}

TEST_F(GraphEditing, DraggingPastANeighbourKeepsOnlyTheVerticalPart) {
  Edit({{0.2f, 0.5f}, {0.4f, 0.5f}, {0.6f, 0.5f}});
  // The target x of 0.8 lies beyond the next point at 0.6. The x movement is refused as a whole,
  // not cut short at the neighbour, while y still follows to 0.7.
  Drag(TRUE, 0, Pixel(0.4f, 0.5f), Pixel(0.8f, 0.7f));
  EXPECT_FLOAT_EQ(Point(1).x, 0.4f);
  EXPECT_NEAR(Point(1).y, 0.7f, 0.011f);
  EXPECT_FLOAT_EQ(Point(2).x, 0.6f);
}

TEST_F(GraphEditing, CtrlShiftDragScalesXDistancesFromThePress) {
  Edit({{0.2f, 0.5f}, {0.4f, 0.5f}, {1.5f, 0.5f}});
  gc_pgc->gc_aiSelection.Push() = 0;
  gc_pgc->gc_aiSelection.Push() = 1;
  const Vector2l vPress = Pixel(0.2f, 0.5f);
  // The press is on point 0, whose distance is 0, so it stays. Fifty pixels to the right scale by
  // 1.5, and the distance of point 1 grows from 0.2 to 0.3. Point 2 isn't selected and must not
  // move.
  Drag(TRUE, WND_MOD_CONTROL | WND_MOD_SHIFT, vPress, {vPress.x + 50, vPress.y});
  EXPECT_NEAR(Point(0).x, 0.2f, 0.011f);
  EXPECT_NEAR(Point(1).x - Point(0).x, 0.3f, 0.011f);
  EXPECT_FLOAT_EQ(Point(2).x, 1.5f);
}

TEST_F(GraphEditing, ShiftRubberBandAddsToTheSelection) {
  Edit({{0.2f, 0.5f}, {0.4f, 0.5f}, {0.6f, 0.5f}});
  gc_pgc->gc_aiSelection.Push() = 0;
  // The band covers x 0.35 to 0.65 and y 0.3 to 0.7, which takes in points 1 and 2. Point 0 lies
  // outside and stays selected only because Shift is held.
  Drag(TRUE, WND_MOD_SHIFT, Pixel(0.35f, 0.7f), Pixel(0.65f, 0.3f));
  EXPECT_EQ(SortedSelection(), (std::vector<INDEX>{0, 1, 2}));
}

TEST_F(GraphEditing, ZoomDragFloorsItsFactor) {
  Edit({{0.2f, 0.5f}});
  const FLOAT fExtent = gc_pgc->gc_fMaxX - gc_pgc->gc_fMinX;
  const Vector2l vPress = {ge_vSize.x / 2, ge_vSize.y - 1};
  // Dragging up by 200 pixels is more than the control's height and drives the zoom factor to its
  // floor of 1.2e-7. The extent is divided by that factor, so 2.7 units become about 2.25e7 and
  // stay finite.
  Drag(FALSE, WND_MOD_SPACE, vPress, {vPress.x, vPress.y - 200});
  EXPECT_NEAR((gc_pgc->gc_fMaxX - gc_pgc->gc_fMinX) * 1.2e-7f / fExtent, 1.0f, 1e-3f);
  EXPECT_TRUE(std::isfinite(gc_pgc->gc_fMaxY));
}

TEST_F(GraphEditing, ShiftRightClickAddsSelectsAndDragsAPoint) {
  Edit({{0.2f, 0.5f}, {0.6f, 0.5f}});
  gc_pgc->gc_aiSelection.Push() = 0;
  const Vector2l vPress = Pixel(0.4f, 0.8f);
  Event(vPress, MET_RMOUSE_DOWN, WND_MOD_SHIFT | WND_MOD_RBUTTON);
  ASSERT_EQ(gc_rec.gtr_pgrFirst->GetControlPointCount(), 3);
  // The new point falls between the two old ones on x, so it takes index 1. It replaces the
  // earlier selection instead of joining it.
  EXPECT_EQ(SortedSelection(), (std::vector<INDEX>{1}));
  const Vector2f vAdded = Point(1);
  // The button is still down, so the move drags the new point. Pixel rows count downwards, so 10
  // rows up raise y by 0.1.
  Event({vPress.x + 5, vPress.y - 10}, MET_MOUSE_MOVE, WND_MOD_SHIFT | WND_MOD_RBUTTON);
  EXPECT_NEAR(Point(1).x - vAdded.x, 0.05f, 0.011f);
  EXPECT_NEAR(Point(1).y - vAdded.y, 0.1f, 0.011f);
}

namespace {
class GraphZoomBounds : public GraphEditing {
protected:
  // Each axis's extent within the bounds the zoom keeps to.
  void ExpectWorkableView(void) const {
    const FLOAT afMin[2] = {gc_pgc->gc_fMinX, gc_pgc->gc_fMinY}, afMax[2] = {gc_pgc->gc_fMaxX, gc_pgc->gc_fMaxY};
    for (INDEX i = 0; i < 2; i++) {
      const FLOAT fExtent = afMax[i] - afMin[i];
      // A float's precision shrinks with its size, so the smallest usable extent also depends on
      // how far the view lies from 0.
      const FLOAT fDistance = std::max(std::fabs(afMin[i]), std::fabs(afMax[i]));
      EXPECT_TRUE(std::isfinite(fExtent)) << "axis " << i;
      EXPECT_LE(fExtent, GRAPH_MAX_EXTENT) << "axis " << i;
      EXPECT_GE(fExtent, GRAPH_MIN_EXTENT) << "axis " << i;
      EXPECT_GE(fExtent, fDistance * GRAPH_MIN_RELATIVE_EXTENT) << "axis " << i;
    }
  }
  // A move over the control and a paint: both map every point to pixels.
  void MoveAndPaint(void) {
    Event({ge_vSize.x / 3, ge_vSize.y / 3}, MET_MOUSE_MOVE, 0);
    Paint();
    // The step is worked out while painting. A step of 0 would never advance from one grid line to
    // the next.
    EXPECT_GT(gc_pgc->gc_fGridStepX, 0.0f);
    EXPECT_GT(gc_pgc->gc_fGridStepY, 0.0f);
  }
};
}  // namespace

TEST_F(GraphZoomBounds, ZoomingInStopsWhereFloatsStillTellPixelsApart) {
  const Vector2l vCentre = {ge_vSize.x / 2, ge_vSize.y / 2};
  const struct {
    const char *strGesture;
    INDEX ctSteps;
  } acase[] = {{"Ctrl+Space left click", 60}, {"wheel down", 400}};
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strGesture);
    grDeleteGraph(gc_rec.gtr_pgrFirst);
    gc_pgc->ClearGraphs();
    // A point far from the view: its pixel lies far outside the control.
    Edit({{0.2f, 0.5f}, {1e4f, 0.5f}});
    for (INDEX i = 0; i < c.ctSteps; i++) {
      // The step count also tells the gestures apart, so a changed count in the table has to be
      // changed here too.
      if (c.ctSteps == 60) {
        Event(vCentre, MET_LMOUSE_DOWN, WND_MOD_CONTROL | WND_MOD_SPACE | WND_MOD_LBUTTON);
        Event(vCentre, MET_LMOUSE_UP, 0);
      } else {
        Event(vCentre, MET_MOUSEWHEELDOWN, 0);
      }
    }
    ExpectWorkableView();
    // The view starts 2.7 units wide, so this shows that the gesture did zoom and wasn't simply
    // ignored.
    EXPECT_LT(gc_pgc->gc_fMaxX - gc_pgc->gc_fMinX, 1e-3f) << "zoomed in up to the bound";
    MoveAndPaint();
  }
}

TEST_F(GraphZoomBounds, ZoomingOutStopsWhileTheExtentIsFinite) {
  // The press is on the bottom row, which leaves the drag its 200 pixels upwards.
  const Vector2l vCentre = {ge_vSize.x / 2, ge_vSize.y - 1};
  const struct {
    const char *strGesture;
    INDEX ctSteps;
  } acase[] = {{"zoom drag up", 6}, {"Ctrl+Space right click", 200}, {"wheel up", 1000}};
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strGesture);
    grDeleteGraph(gc_rec.gtr_pgrFirst);
    gc_pgc->ClearGraphs();
    Edit({{0.2f, 0.5f}, {0.6f, 0.5f}});
    for (INDEX i = 0; i < c.ctSteps; i++) {
      // As above, the step count picks the gesture: 6 for the drag, 200 for the click and the rest
      // for the wheel. A single drag can widen the view by 1 / 1.2e-7, about 8.3e6, so six of them
      // would pass the largest float if nothing stopped them.
      if (c.ctSteps == 6) {
        Drag(FALSE, WND_MOD_SPACE, vCentre, {vCentre.x, vCentre.y - 200});
      } else if (c.ctSteps == 200) {
        Event(vCentre, MET_RMOUSE_DOWN, WND_MOD_CONTROL | WND_MOD_SPACE | WND_MOD_RBUTTON);
        Event(vCentre, MET_RMOUSE_UP, 0);
      } else {
        Event(vCentre, MET_MOUSEWHEELUP, 0);
      }
    }
    ExpectWorkableView();
    // The allowance of 1e7 is a little more than the largest single drag step, so a view that
    // stops one step short of the bound still passes.
    EXPECT_GT(gc_pgc->gc_fMaxX - gc_pgc->gc_fMinX, GRAPH_MAX_EXTENT / 1e7f) << "zoomed out up to the bound";
    MoveAndPaint();
  }
}

TEST_F(GraphZoomBounds, AViewFittedToHugeOrDistantPointsPaints) {
  const struct {
    FLOAT fX0, fX1;
  } acase[] = {{1e9f, 1e9f + 128.0f}, {-3e38f, 3e38f}};
  for (const auto &c : acase) {
    SCOPED_TRACE(c.fX1);
    grDeleteGraph(gc_rec.gtr_pgrFirst);
    gc_pgc->ClearGraphs();
    Show(NewLinear({{c.fX0, 0.5f}, {c.fX1, 0.5f}}));
    gc_pgc->FitToControlPoints();
    guiSetFocusedControl(gc_pgc);
    Paint();
    // Only a corner is checked, because it isn't given that a curve can be drawn at such scales.
    EXPECT_EQ(At(0, 0), 0xFFFFFFFFu) << "the background at least";
  }
}

namespace {
class GraphFitHuge : public GraphZoomBounds {};
}  // namespace

// A view fitted to points near the largest floats lies within the bounds
// zooming keeps to, so that zooming in and out still moves it.
TEST_F(GraphFitHuge, AFittedViewStillZoomsBothWays) {
  const Vector2l vCentre = {ge_vSize.x / 2, ge_vSize.y / 2};
  const struct {
    const char *strName;
    Vector2f v0, v1;
  } acase[] = {
      {"spanning the floats on x", Vector2f(-3e38f, 0.5f), Vector2f(3e38f, 0.5f)},
      {"far out on x, spanning on y", Vector2f(3e38f, -3e38f), Vector2f(3e38f, 3e38f)},
      {"far out on both", Vector2f(-3e38f, 3e38f), Vector2f(-3e38f, 3e38f)},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strName);
    grDeleteGraph(gc_rec.gtr_pgrFirst);
    gc_pgc->ClearGraphs();
    Show(NewLinear({c.v0, c.v1}));
    gc_pgc->FitToControlPoints();
    ExpectWorkableView();
    const FLOAT fFitted = gc_pgc->gc_fMaxX - gc_pgc->gc_fMinX;
    // Wheel down zooms in and wheel up zooms out. The two steps out are measured against the
    // zoomed-in width, not the fitted one.
    Event(vCentre, MET_MOUSEWHEELDOWN, 0);
    const FLOAT fIn = gc_pgc->gc_fMaxX - gc_pgc->gc_fMinX;
    EXPECT_LT(fIn, fFitted) << "zoomed in";
    Event(vCentre, MET_MOUSEWHEELUP, 0);
    Event(vCentre, MET_MOUSEWHEELUP, 0);
    EXPECT_GT(gc_pgc->gc_fMaxX - gc_pgc->gc_fMinX, fIn) << "zoomed out";
    ExpectWorkableView();
    MoveAndPaint();
  }
}

// A view fitted to graphs stretched near the largest floats lies within the
// same bounds: its margins never reach infinity.
TEST_F(GraphFitHuge, AViewFittedToHugeStretchesStillZooms) {
  const Vector2l vCentre = {ge_vSize.x / 2, ge_vSize.y / 2};
  const struct {
    const char *strName;
    FLOAT fStretchA, fStretchB;
  } acase[] = {
      {"both ways", -3e38f, 3e38f},
      {"far out", 3e38f, 3e38f},
  };
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strName);
    grDeleteGraph(gc_rec.gtr_pgrFirst);
    grDeleteGraph(gc_rec.gtr_pgrSecond);
    gc_rec.gtr_pgrSecond = nullptr;
    gc_pgc->ClearGraphs();
    // Stretching 0..1 by -3e38 and 3e38 puts the graphs on opposite sides of 0, so together they
    // span 6e38 and overflow a float. With equal stretches the span still fits, but it leaves
    // little room for margins.
    CLinearGraph *plgA = NewLinear({{0.0f, 0.0f}, {1.0f, 1.0f}}, c.fStretchA);
    plgA->gr_fStretchY = c.fStretchA;
    Show(plgA);
    CLinearGraph *plgB = NewLinear({{0.0f, 0.0f}, {1.0f, 1.0f}}, c.fStretchB);
    plgB->gr_fStretchY = c.fStretchB;
    gc_rec.gtr_pgrSecond = plgB;
    ASSERT_TRUE(gc_pgc->AddGraph(PathOf("gtr_pgrSecond")));
    // With both fits off, the stretches count towards the extent the view has to cover.
    gc_pgc->gc_bFitX = FALSE;
    gc_pgc->gc_bFitY = FALSE;
    gc_pgc->FitToGraphs();
    ExpectWorkableView();
    const FLOAT fFitted = gc_pgc->gc_fMaxX - gc_pgc->gc_fMinX;
    Event(vCentre, MET_MOUSEWHEELDOWN, 0);
    EXPECT_LT(gc_pgc->gc_fMaxX - gc_pgc->gc_fMinX, fFitted) << "zoomed in";
    MoveAndPaint();
  }
}
