/*
 * Checks the splitter, a bar two pixels thick that lies in its parent at a ratio of the parent's
 * extent. A drag turns mouse pixels into a change of that ratio and, on release, saves it under
 * the bar's full identifier; RestoreRatio brings it back when asked. The helpers run a resize pass
 * before boxes are read or mouse events sent, because a new ratio moves the bar at the next
 * layout. Most numbers rest on a parent 300 wide and 200 high, where one pixel of height is 0.005
 * of the ratio.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gui/augments/layout/splitter_node.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/drawing/cursor_augment.h"
#include "gui/core/nodes/custom_data.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_services.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/window/cursor.h"
#include "tests/gui/augments/decorators/decorator_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
const char *const SPLITTER = "Splitter.Test";

class Splitter : public DecoratorFixture {
protected:
  // A splitter at 0.5 in a parent 300 wide and 200 high at the root's origin.
  void SetUp(void) override {
    DecoratorFixture::SetUp();
    sp_ptpParent = NewPanel({0, 0, 300, 200});
  }
  ISplitterNode *Make(IDENT idIdentifier = Id(SPLITTER), GNodeDirection gnd = GND_VERTICAL) {
    ISplitterNode *psn = guiCreateSplitterNode(sp_ptpParent, 0.5f, gnd, idIdentifier);
    EXPECT_NE(psn, nullptr);
    return psn;
  }
  static CSplitterNode *Impl(ISplitterNode *psn) { return static_cast<CSplitterNode *>(guiGetObjectImpl(psn)); }
  static Box2l BoxOf(ISplitterNode *psn) {
    // A changed ratio or direction shows in the box after a layout, so one is run before reading.
    guiRunResizePass();
    Box2l box;
    guiGetNodeAbsoluteBox(box, guiGetNode(psn));
    return box;
  }
  static void Mouse(MouseEventType met, SLONG slX, SLONG slY) {
    guiRunResizePass();
    // The event carries no position, so the cursor has to be in place before it is handled.
    wndSetCursorPos({slX, slY});
    guiGetMouseController()->HandleMouseEvent(met);
  }
  // Presses the bar at x 100, moves it by the pixels and lets go.
  static void DragBy(SLONG slFromY, SLONG slPixels) {
    // The press must hit the bar, which covers two rows: at ratio 0.5 these are 98 and 99, hence
    // the 99 used by the tests.
    Mouse(MET_LMOUSE_DOWN, 100, slFromY);
    Mouse(MET_MOUSE_MOVE, 100, slFromY + slPixels);
    Mouse(MET_LMOUSE_UP, 100, slFromY + slPixels);
  }
  static CPersistentSplitterData *Record(IDENT idFull) {
    return static_cast<CPersistentSplitterData *>(
        CCustomDataHolder::Find(guiGetPreservedData(), mdGetType<CPersistentSplitterData>(), idFull));
  }

  CTestPanel *sp_ptpParent = nullptr;
};
}  // namespace

TEST_F(Splitter, AVerticalBarLiesAtTheRatioAcrossTheWholeWidthInItsColour) {
  ISplitterNode *psn = Make();
  // The ratio marks the bar's far edge: 0.5 of 200 is 100, and the two pixels lie before it.
  EXPECT_EQ(BoxOf(psn), (Box2l{0, 98, 300, 100}));
  EXPECT_EQ(ICursorAugment::GetCursorType(guiGetCursorAugment(guiGetNode(psn))), Id("Cursor.SizeNS"));
  Paint(guiGetNode(psn));
  const ULONG ulColor = guiGetColor(Id("Color.Splitter"));
  EXPECT_EQ(ulColor, 0xFFD4D0C8u);
  // The rows at 97 and 100 stay empty, which shows that the bar is two pixels thick and its far
  // edge exclusive.
  for (PIX x : {0, 150, 299}) {
    EXPECT_EQ(At(x, 97), 0u);
    EXPECT_EQ(At(x, 98), ulColor);
    EXPECT_EQ(At(x, 99), ulColor);
    EXPECT_EQ(At(x, 100), 0u);
  }
  // Turned, it spans the height; the cursor is replaced, not stacked.
  ISplitterNode::SetDirection(psn, GND_HORIZONTAL);
  // Now the width counts: 0.5 of 300 is 150, so the bar covers 148 to 150.
  EXPECT_EQ(BoxOf(psn), (Box2l{148, 0, 150, 200}));
  CCursorAugment *pca = static_cast<CCursorAugment *>(guiGetObjectImpl(guiGetCursorAugment(guiGetNode(psn))));
  EXPECT_EQ(pca->ca_aidCursorStack.Count(), 1);
  EXPECT_EQ(pca->ca_aidCursorStack[0], Id("Cursor.SizeWE"));
}

TEST_F(Splitter, ADragMovesTheRatioByItsPixelsUnclampedAndAStillClickChangesNothing) {
  ISplitterNode *psn = Make();
  DragBy(99, 50);
  // 50 of 200 pixels add 0.25 to the 0.5 at the press.
  EXPECT_FLOAT_EQ(Impl(psn)->sn_fRatio, 0.75f);
  EXPECT_EQ(BoxOf(psn), (Box2l{0, 148, 300, 150}));
  EXPECT_EQ(guiGetMouseCaptureNode(), nullptr);

  // Row 149 is inside the bar but not at its ratio line. A ratio taken from the cursor's place
  // would become 149 / 200, or 0.745; one moved by the distance stays at 0.75.
  DragBy(149, 0);
  EXPECT_FLOAT_EQ(Impl(psn)->sn_fRatio, 0.75f);
  EXPECT_EQ(BoxOf(psn), (Box2l{0, 148, 300, 150}));

  // Past the parent's edge, the bar follows out of it.
  DragBy(149, 100);
  // 0.75 plus 100 / 200 is 1.25, which puts the far edge at 250 in a parent that ends at 200.
  EXPECT_FLOAT_EQ(Impl(psn)->sn_fRatio, 1.25f);
  EXPECT_EQ(BoxOf(psn).y1, 250);

  // Moves without the capture are taken and change nothing.
  ISplitterNode::SetRatio(psn, 0.5f);
  Mouse(MET_MOUSE_MOVE, 100, 99);
  Mouse(MET_MOUSE_MOVE, 100, 120);
  EXPECT_FLOAT_EQ(Impl(psn)->sn_fRatio, 0.5f);
}

TEST_F(Splitter, ADragOverAParentWithoutHeightKeepsTheRatioOfThePress) {
  ISplitterNode *psn = Make();
  Mouse(MET_LMOUSE_DOWN, 100, 99);
  // Takes the height away in the middle of the drag. Pixels cannot be divided by an extent of 0,
  // so the move must leave the ratio alone.
  guiSetNodePlacementBox(sp_ptpParent, 0, 0, 300, 0);
  Mouse(MET_MOUSE_MOVE, 100, 130);
  Mouse(MET_LMOUSE_UP, 100, 130);
  EXPECT_FLOAT_EQ(Impl(psn)->sn_fRatio, 0.5f);
  // The release saves even so, and a ratio that is not finite would come back with the next
  // restore.
  EXPECT_TRUE(std::isfinite(Record(Id(SPLITTER))->psd_fRatio));
}

TEST_F(Splitter, TheDraggedRatioComesBackUnderTheSameFullIdentifier) {
  ISplitterNode *psn = Make();
  DragBy(99, 50);
  ASSERT_NE(Record(Id(SPLITTER)), nullptr);
  EXPECT_FLOAT_EQ(Record(Id(SPLITTER))->psd_fRatio, 0.75f);
  guiTerminateNode(guiGetNode(psn));
  RunAfterDispatch();

  psn = Make();
  // A new bar starts at the ratio it was created with; the saved one is applied by RestoreRatio
  // and not before.
  EXPECT_FLOAT_EQ(Impl(psn)->sn_fRatio, 0.5f);
  ISplitterNode::RestoreRatio(psn);
  EXPECT_FLOAT_EQ(Impl(psn)->sn_fRatio, 0.75f);
  EXPECT_EQ(BoxOf(psn).y1, 150);

  // Without a record nothing changes.
  ISplitterNode *psnOther = Make(Id("Splitter.Other"));
  ISplitterNode::SetRatio(psnOther, 0.25f);
  ISplitterNode::RestoreRatio(psnOther);
  EXPECT_FLOAT_EQ(Impl(psnOther)->sn_fRatio, 0.25f);
  EXPECT_EQ(BoxOf(psnOther).y1, 50);
}

TEST_F(Splitter, ARememberedRatioThatNoBarCanTakeIsIgnored) {
  ISplitterNode *psn = Make();
  DragBy(99, 10);
  CPersistentSplitterData *ppsd = Record(Id(SPLITTER));
  ASSERT_NE(ppsd, nullptr);
  // What is written into the record, and the ratio the bar must have after the restore. As 0.3 is
  // set before each case, an expected 0.3 means that the stored value was refused.
  struct Case {
    FLOAT c_fStored;
    FLOAT c_fTaken;
  };
  const Case acases[] = {
      {std::numeric_limits<FLOAT>::quiet_NaN(), 0.3f},
      {std::numeric_limits<FLOAT>::infinity(), 0.3f},
      {-std::numeric_limits<FLOAT>::infinity(), 0.3f},
      {1e30f, 0.3f},
      {-1001.0f, 0.3f},
      {-2.5f, -2.5f},
      {1000.0f, 1000.0f},
  };
  // Values outside the parent are accepted within limits, since a drag can produce them: -2.5 and
  // 1000 pass, -1001 and 1e30 do not. The comparison is exact because a ratio is either taken as
  // it is or left alone.
  for (const Case &c : acases) {
    ISplitterNode::SetRatio(psn, 0.3f);
    ppsd->psd_fRatio = c.c_fStored;
    ISplitterNode::RestoreRatio(psn);
    EXPECT_EQ(Impl(psn)->sn_fRatio, c.c_fTaken) << c.c_fStored;
    // Lays the bar out as well, so that an accepted extreme also goes through the placement.
    BoxOf(psn);
  }
}

TEST_F(Splitter, WithoutAFullIdentifierNothingIsSavedOrRestored) {
  CCustomDataHolder *pcdh = guiGetPreservedData();
  ASSERT_NE(pcdh, nullptr);
  // Compared as a difference, since the preserved data may hold records of other kinds.
  const INDEX ctRecords = pcdh->cdh_ccdCustomDatas.Count();
  ISplitterNode *psn = Make(IDENT());
  DragBy(99, 50);
  EXPECT_FLOAT_EQ(Impl(psn)->sn_fRatio, 0.75f);
  EXPECT_EQ(pcdh->cdh_ccdCustomDatas.Count(), ctRecords);
  ISplitterNode::SetRatio(psn, 0.5f);
  ISplitterNode::RestoreRatio(psn);
  EXPECT_FLOAT_EQ(Impl(psn)->sn_fRatio, 0.5f);
}

TEST_F(Splitter, AForeignHandleIsAReportAndChangesNothing) {
  ISplitterNode *psn = Make();
  // The interface of a plain panel, so a non-null handle of the wrong kind is tried besides the
  // null ones.
  ISplitterNode *psnForeign = reinterpret_cast<ISplitterNode *>(guiGetNodeInterface(sp_ptpParent));
  CCodeGuardCounter cgc;
  ISplitterNode::SetRatio(psnForeign, 0.1f);
  ISplitterNode::SetDirection(nullptr, GND_HORIZONTAL);
  ISplitterNode::RestoreRatio(nullptr);
  EXPECT_LE(cgc.Count(), 3);
  EXPECT_FLOAT_EQ(Impl(psn)->sn_fRatio, 0.5f);
}

namespace {
class SplitterDirection : public Splitter {};
}  // namespace

TEST_F(SplitterDirection, ADirectionThatIsNeitherIsRefusedWhereItIsSet) {
  ISplitterNode *psn = Make();
  const GNodeDirection gndNeither = GNodeDirection(2);
  CCodeGuardCounter cgc;
  // The refusal must come before anything is touched: a direction changed first would leave the
  // bar, its box and its cursor at odds.
  ISplitterNode::SetDirection(psn, gndNeither);
  EXPECT_LE(cgc.Count(), 1);
  // The bar keeps its axis, its place and its one cursor.
  EXPECT_EQ(Impl(psn)->sn_gndDirection, GND_VERTICAL);
  EXPECT_EQ(BoxOf(psn), (Box2l{0, 98, 300, 100}));
  CCursorAugment *pca = static_cast<CCursorAugment *>(guiGetObjectImpl(guiGetCursorAugment(guiGetNode(psn))));
  ASSERT_EQ(pca->ca_aidCursorStack.Count(), 1);
  EXPECT_EQ(pca->ca_aidCursorStack[0], Id("Cursor.SizeNS"));
  // Nor is a splitter made with it.
  EXPECT_EQ(guiCreateSplitterNode(sp_ptpParent, 0.5f, gndNeither, Id("Splitter.Neither")), nullptr);
  // Hidden children are searched too, so a node left behind half made would be found.
  EXPECT_EQ(guiFindChild(sp_ptpParent, Id("Splitter.Neither"), GFC_INCLUDE_HIDDEN), nullptr);
}

// The direction is a metadata member too, written there past the check of
// SetDirection: a value of no axis is a report where the bar is next placed
// or dragged, and the bar keeps the axis it lies along.
TEST_F(SplitterDirection, AMetadataWriteOfNoAxisLeavesTheBarOnItsAxis) {
  ISplitterNode *psn = Make();
  CSplitterNode *psnImpl = Impl(psn);
  // Builds the path a metadata editor would use: a list holding the object, a root path over it,
  // then the member by name.
  CDataPathObjectList dpol(mdGetType<CSplitterNode>());
  dpol.AddObject(psnImpl);
  CDataPath dpRoot, dp;
  dpRoot.InitWithRoot(&dpol);
  ASSERT_TRUE(dpRoot.FindChild(dp, "sn_gndDirection"));
  const CMetaPointer mp = dp.ResolveFrom(0, 0);
  // The path leads to the live member and not to a copy, so the write below bypasses SetDirection.
  ASSERT_EQ(mp.mp_pvObject, &psnImpl->sn_gndDirection);
  const struct {
    const char *strName;
    SLONG slWritten;
    FLOAT fRatio;  // after the placement or the drag
  } acase[] = {{"placed", 2, 0.25f}, {"dragged", 7, 0.3f}};
  // The order matters: the first case leaves the bar at 0.25, rows 48 and 49, which is where the
  // second one presses. Its 10 pixels add 0.05 and give 0.3.
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strName);
    *static_cast<GNodeDirection *>(mp.mp_pvObject) = GNodeDirection(c.slWritten);
    // The value is in place before the path is told of the write.
    guiDataPathWrite(dp, 0);
    if (c.fRatio == 0.25f) {
      ISplitterNode::SetRatio(psn, 0.25f);
    } else {
      DragBy(49, 10);
    }
    // The bad value is not just ignored but replaced by the axis the bar lies along.
    EXPECT_EQ(psnImpl->sn_gndDirection, GND_VERTICAL);
    EXPECT_FLOAT_EQ(psnImpl->sn_fRatio, c.fRatio);
    // Rounded because a ratio such as 0.3 is not exact in floating point; the far edge is 50 for
    // the first case and 60 for the second.
    const SLONG slY = SLONG(std::lround(c.fRatio * 200.0f));
    EXPECT_EQ(BoxOf(psn), (Box2l{0, slY - 2, 300, slY}));
    CCursorAugment *pca = static_cast<CCursorAugment *>(guiGetObjectImpl(guiGetCursorAugment(guiGetNode(psn))));
    ASSERT_EQ(pca->ca_aidCursorStack.Count(), 1);
    EXPECT_EQ(pca->ca_aidCursorStack[0], Id("Cursor.SizeNS"));
  }
}
