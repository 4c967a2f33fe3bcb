/*
 * Checks a bar of column headers whose widths are ratios of the client width. A column starts at
 * the sum of the ratios before it, so changing one ratio moves the columns behind it without
 * resizing them. Dragging an extender strip changes a ratio, stores it in the preserved data under
 * the bar's identifier and updates the other bar with that identifier; loading goes from the
 * record to the columns. Mouse positions are in root coordinates, header boxes in those of the
 * parent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gui/augments/layout/clone_offset_augment.h"
#include "gui/augments/layout/column_bar.h"
#include "gui/augments/layout/holder_augment.h"
#include "gui/core/nodes/custom_data.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "platform/window/cursor.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
ULONG Count(void *pvCount, CGuiObject *) {
  (*static_cast<INDEX *>(pvCount))++;
  return 0;
}

class ColumnBar : public AugmentFixture {
protected:
  // A bar 16 high at the top of a host 200 wide, with columns "A" 0.3 and
  // "B" 0.7.
  IColumnBar *Make(IDENT idBar, const Box2l &boxHost = {0, 0, 200, 100}) {
    CTestPanel *ptpHost = NewPanel(boxHost);
    IColumnBar *pcbi = guiCreateColumnBarDecorator(ptpHost, GNS_TOP, 16, idBar);
    EXPECT_NE(pcbi, nullptr);
    IColumnBar::AddItem(pcbi, "A", IDENT(), 0.3f, Id("A"));
    IColumnBar::AddItem(pcbi, "B", IDENT(), 0.7f, Id("B"));
    return pcbi;
  }
  static CColumnBar *Impl(IColumnBar *pcbi) { return static_cast<CColumnBar *>(guiGetObjectImpl(pcbi)); }
  static Box2l BoxOf(CGuiNode *pgn) {
    guiRunResizePass();
    Box2l box;
    guiGetNodeAbsoluteBox(box, pgn);
    return box;
  }
  // Items are in the order of AddItem(), so in a bar from Make() index 0 is "A" and index 1 is
  // "B".
  static Box2l Header(IColumnBar *pcbi, INDEX i) { return BoxOf(Impl(pcbi)->cb_acbiItems[i].cbi_pgniItem); }
  static Box2l Extender(IColumnBar *pcbi, INDEX i) { return BoxOf(Impl(pcbi)->cb_acbiItems[i].cbi_peniExtender); }
  static FLOAT Ratio(IColumnBar *pcbi, INDEX i) { return Impl(pcbi)->cb_acbiItems[i].cbi_fSizeRatio; }
  static void Mouse(MouseEventType met, SLONG slX, SLONG slY) {
    guiRunResizePass();
    wndSetCursorPos({slX, slY});
    guiGetMouseController()->HandleMouseEvent(met);
  }
  // Finds the stored ratios by the bar's identifier. The loading test passes TRUE instead of
  // FALSE, because it needs a record to fill.
  static CColumnBarPData *Record(IDENT idFull) { return guiGetColumnBarPData(guiGetPreservedData(), idFull, FALSE); }
};
}  // namespace

TEST_F(ColumnBar, RatiosOfTheClientWidthPlaceHeadersAndExtenderStrips) {
  IColumnBar *pcbi = Make(IDENT());
  // 0.3 * 200 gives 60, and 0.7 * 200 gives the other 140. Headers are 15 high in a bar of 16.
  EXPECT_EQ(Header(pcbi, 0), (Box2l{0, 0, 60, 15}));
  EXPECT_EQ(Header(pcbi, 1), (Box2l{60, 0, 200, 15}));
  // A strip covers one pixel on each side of its column's right end, so the last strip reaches
  // 201, one past the width of the host.
  EXPECT_EQ(Extender(pcbi, 0).x0, 59);
  EXPECT_EQ(Extender(pcbi, 0).x1, 61);
  EXPECT_EQ(Extender(pcbi, 1).x0, 199);
  EXPECT_EQ(Extender(pcbi, 1).x1, 201);
  EXPECT_EQ(IColumnBar::GetItemCount(pcbi), 2);
  EXPECT_EQ(IColumnBar::FindItem(pcbi, Id("B")), 1);
  EXPECT_EQ(IColumnBar::FindItem(pcbi, Id("C")), -1);
  EXPECT_FLOAT_EQ(IColumnBar::GetItemSize(pcbi, Id("B"), 200), 140.0f);
  EXPECT_FLOAT_EQ(IColumnBar::GetTotalRatio(pcbi), 1.0f);
  CCodeGuardCounter cgc;
  // An unknown identifier gives size 0 and at most one report.
  EXPECT_EQ(IColumnBar::GetItemSize(pcbi, Id("C"), 200), 0.0f);
  EXPECT_LE(cgc.Count(), 1);
}

TEST_F(ColumnBar, DraggingABoundaryMovesOneRatioStoresItAndOtherBarsFollow) {
  IColumnBar *pcbi = Make(Id("Bar.Test"));
  // The second bar has the same identifier but a host of its own, and the mouse does not touch it,
  // so a change of its ratio has to come through the shared record.
  IColumnBar *pcbiTwin = Make(Id("Bar.Test"), {0, 200, 200, 300});
  INDEX ctModified = 0;
  guiSubscribeEvent(Impl(pcbi), Id("Event.ColumnsModified"), &ctModified, &Count);
  Mouse(MET_LMOUSE_DOWN, 60, 5);
  Mouse(MET_MOUSE_MOVE, 70, 5);
  Mouse(MET_LMOUSE_UP, 70, 5);
  // 10 pixels of 200 are 0.05, so 0.3 becomes 0.35. The second ratio stays at 0.7: its column is
  // pushed to the right, and the total of 1.05 runs past the host.
  EXPECT_FLOAT_EQ(Ratio(pcbi, 0), 0.35f);
  EXPECT_FLOAT_EQ(Ratio(pcbi, 1), 0.7f);
  EXPECT_EQ(Header(pcbi, 1).x0, 70);
  // 0.35 + 0.7 in floats lies a hair below 1.05, and ratio coordinates
  // truncate.
  EXPECT_NEAR(Header(pcbi, 1).x1, 210, 1);
  // Press, move and release together raise the event once.
  EXPECT_EQ(ctModified, 1);
  const CColumnBarPData *pcbpd = Record(Id("Bar.Test"));
  ASSERT_NE(pcbpd, nullptr);
  ASSERT_EQ(pcbpd->cbpd_acpdColumns.Count(), 2);
  EXPECT_EQ(pcbpd->cbpd_acpdColumns[0].cpd_idIdentifier, Id("A"));
  EXPECT_FLOAT_EQ(pcbpd->cbpd_acpdColumns[0].cpd_fSizeRatio, 0.35f);
  // The other bar of that identifier took the record at once.
  EXPECT_FLOAT_EQ(Ratio(pcbiTwin, 0), 0.35f);
  EXPECT_EQ(Header(pcbiTwin, 1).x0, 70);
}

TEST_F(ColumnBar, ADragPastTheColumnStartLeavesANegativeRatio) {
  IColumnBar *pcbi = Make(IDENT(), {100, 0, 300, 100});
  Mouse(MET_LMOUSE_DOWN, 160, 5);
  // The host begins at x 100, so this stop is the start of the column, where its ratio is 0. The
  // next move carries on below that.
  Mouse(MET_MOUSE_MOVE, 100, 5);
  Mouse(MET_MOUSE_MOVE, 60, 5);
  Mouse(MET_LMOUSE_UP, 60, 5);
  // From 160 to 60 is -100 pixels, or -0.5 of the width, and 0.3 - 0.5 gives -0.2. The second
  // header then starts at -0.2 * 200 = -40, left of the host.
  EXPECT_FLOAT_EQ(Ratio(pcbi, 0), -0.2f);
  EXPECT_EQ(Header(pcbi, 1).x0, -40);
}

TEST_F(ColumnBar, LoadingTakesKnownColumnsAndSkipsRatiosNoColumnCanHave) {
  IColumnBar *pcbi = Make(Id("Bar.Loaded"));
  CColumnBarPData *pcbpd = guiGetColumnBarPData(guiGetPreservedData(), Id("Bar.Loaded"), TRUE);
  ASSERT_NE(pcbpd, nullptr);
  // NaN, both infinities and 2000 are turned down as ratios. The 0.9 of "C" is a usable number but
  // belongs to no column of this bar.
  const struct {
    const char *strColumn;
    FLOAT fRatio;
  } acpd[] = {
      {"A", std::numeric_limits<FLOAT>::quiet_NaN()},
      {"B", std::numeric_limits<FLOAT>::infinity()},
      {"C", 0.9f},
      {"A", -std::numeric_limits<FLOAT>::infinity()},
      {"B", 2000.0f},
  };
  for (const auto &c : acpd) {
    CColumnPData &cpd = pcbpd->cbpd_acpdColumns.Push();
    cpd.cpd_idIdentifier = Id(c.strColumn);
    cpd.cpd_fSizeRatio = c.fRatio;
  }
  IColumnBar::LoadRatios(pcbi);
  EXPECT_FLOAT_EQ(Ratio(pcbi, 0), 0.3f);
  EXPECT_FLOAT_EQ(Ratio(pcbi, 1), 0.7f);
  CColumnPData &cpd = pcbpd->cbpd_acpdColumns.Push();
  cpd.cpd_idIdentifier = Id("B");
  cpd.cpd_fSizeRatio = 0.5f;
  // The entries turned down before still stand ahead of the new one, so a bad "B" must not keep a
  // later good one from being taken. The second header now ends at (0.3 + 0.5) * 200 = 160.
  IColumnBar::LoadRatios(pcbi);
  EXPECT_FLOAT_EQ(Ratio(pcbi, 0), 0.3f);
  EXPECT_FLOAT_EQ(Ratio(pcbi, 1), 0.5f);
  EXPECT_EQ(Header(pcbi, 1).x1, 160);
}

TEST_F(ColumnBar, ATopBarFollowsTheHorizontalScrollALeftBarTheVertical) {
  CTestPanel *ptpHost = NewPanel({0, 0, 200, 100});
  guiAddHolderAugment(ptpHost);
  // The child is larger than the host in both directions, so there is room to scroll on both axes.
  NewPanel({0, 0, 1000, 1000}, ptpHost);
  IColumnBar *pcbi = guiCreateColumnBarDecorator(ptpHost, GNS_TOP, 16, IDENT());
  IColumnBar::AddItem(pcbi, "Wide", IDENT(), 1.5f, Id("Wide"));
  Idle();
  guiSetNodePhysicalOffset(ptpHost, {40, 30});
  Vector2l vOffset;
  guiGetNodePhysicalOffset(vOffset, Impl(pcbi));
  // The bar copies the horizontal 40 and leaves out the vertical 30, so it moves along with the
  // columns but stays at the top.
  EXPECT_EQ(vOffset, (Vector2l{40, 0}));
  const CCloneOffsetAugment *pcoa =
      static_cast<CCloneOffsetAugment *>(guiGetObjectImpl(guiGetCloneOffsetAugment(Impl(pcbi))));
  // The pointer fetched before this call is read after it, so the same augment has to switch its
  // axis. The 16 pixels of height become the width of a bar that runs down the full 100 of the
  // host.
  IColumnBar::SetSide(pcbi, GNS_LEFT);
  EXPECT_FALSE(pcoa->coa_bCloneX);
  EXPECT_TRUE(pcoa->coa_bCloneY);
  EXPECT_EQ(BoxOf(Impl(pcbi)), (Box2l{0, 0, 16, 100}));
}
