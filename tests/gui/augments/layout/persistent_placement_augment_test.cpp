/*
 * Checks that a node's placement can be stored in the preserved data and restored later, even
 * after a restart. Storing writes the box the node really has into an entry found by the node's
 * full identifier; restoring reads that entry, tests it against the parent and applies it as fixed
 * coordinates. Nodes with the same full identifier share an entry, and nodes without an identifier
 * or without the augment take no part. Damaged entries are made by writing into the record
 * directly.
 */
#include <gtest/gtest.h>

#include "gui/augments/layout/persistent_placement_augment.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/ident_text.h"

namespace {
class PersistentPlacement : public AugmentFixture {
protected:
  // A node at the box under the parent (the root when null), named, with
  // the augment.
  CTestPanel *Remembered(const char *strName, const Box2l &box, CGuiNode *pgnParent = nullptr) {
    CTestPanel *ptp = NewPanel(box, pgnParent);
    // An empty name gives the node an empty identifier, under which nothing can be stored.
    guiSetNodeIdentifier(ptp, strName[0] != 0 ? Id(strName) : IDENT());
    EXPECT_NE(guiAddPersistentPlacementAugment(ptp), nullptr);
    return ptp;
  }
  static CPlacementPData *Record(void) {
    // FALSE asks for the record without creating it, so a null result shows that nothing was
    // stored yet.
    return guiGetPlacementPData(guiGetPreservedData(), Id("PersistantData.NodePlacement"), FALSE);
  }
  static Box2l FixedBox(CGuiNode *pgn) {
    // Reads the coordinates as they stand, without a layout; all four must exist, as they are
    // dereferenced unchecked.
    const CGNodeRect &rc = guiGetNodePlacement(pgn);
    return {rc.px0->GetFixedValue(), rc.py0->GetFixedValue(), rc.px1->GetFixedValue(), rc.py1->GetFixedValue()};
  }
};
}  // namespace

TEST_F(PersistentPlacement, StoreThenRestoreGivesTheBoxBackAsFixedCoordinates) {
  CTestPanel *ptp = Remembered("Dialog.Options", {0, 0, 10, 10});
  EXPECT_FALSE(guiRestoreNodePlacement(ptp));
  EXPECT_EQ(Record(), nullptr);
  // Glued edges are stored as the box they give.
  guiApplyNodePlacement(ptp, CGNodeRect(CGNCFixed(100), CGNCFixed(50), CGNCGlued(300), CGNCGlued(250)));
  guiStoreNodePlacement(ptp);
  ASSERT_NE(Record(), nullptr);
  ASSERT_EQ(Record()->ppd_anppdPlacements.Count(), 1);
  // Moves the node away first, so that the box found below can come from nowhere but the entry.
  guiSetNodePlacementBox(ptp, 0, 0, 5, 5);
  EXPECT_TRUE(guiRestoreNodePlacement(ptp));
  EXPECT_EQ(FixedBox(ptp), (Box2l{100, 50, 500, 350}));
  Box2l box;
  guiGetNodeAbsoluteBox(box, ptp);
  EXPECT_EQ(box, (Box2l{100, 50, 500, 350}));
}

TEST_F(PersistentPlacement, OneFullIdentifierSharesOneEntry) {
  CTestPanel *ptpA = Remembered("Dialog.Find", {10, 10, 110, 60});
  CTestPanel *ptpB = Remembered("Dialog.Find", {200, 100, 260, 180});
  CTestPanel *ptpNameless = Remembered("", {1, 2, 3, 4});
  guiStoreNodePlacement(ptpA);
  guiStoreNodePlacement(ptpB);
  guiStoreNodePlacement(ptpNameless);
  ASSERT_NE(Record(), nullptr);
  // The second store replaced the first one's entry, and the nameless node added none. The first
  // node therefore gets the second one's box back.
  EXPECT_EQ(Record()->ppd_anppdPlacements.Count(), 1);
  EXPECT_TRUE(guiRestoreNodePlacement(ptpA));
  EXPECT_EQ(FixedBox(ptpA), (Box2l{200, 100, 260, 180}));
  EXPECT_FALSE(guiRestoreNodePlacement(ptpNameless));
  // Without the augment nothing is stored, restored or reported.
  CCodeGuardCounter cgc;
  CTestPanel *ptpPlain = NewPanel({0, 0, 5, 5});
  guiSetNodeIdentifier(ptpPlain, Id("Dialog.Plain"));
  guiStoreNodePlacement(ptpPlain);
  EXPECT_FALSE(guiRestoreNodePlacement(ptpPlain));
  EXPECT_EQ(Record()->ppd_anppdPlacements.Count(), 1);
  EXPECT_EQ(cgc.Count(), 0);
}

TEST_F(PersistentPlacement, EntriesThatAreNoPlausibleBoxAreRefused) {
  CTestPanel *ptpParent = NewPanel({0, 0, 400, 300});
  CTestPanel *ptp = Remembered("Dialog.Damaged", {10, 10, 50, 50}, ptpParent);
  guiStoreNodePlacement(ptp);
  // A reference into the array itself, so that each case can overwrite the entry. No store may
  // come while it is held, as that could move the elements.
  CNodePlacementPData &nppd = Record()->ppd_anppdPlacements[0];
  const struct {
    const char *strName;
    CGNodeRect rc;
  } acase[] = {
      {"a missing coordinate", CGNodeRect()},
      {"an empty box", CGNodeRect::FromFixed(10, 10, 10, 50)},
      {"an inverted box", CGNodeRect::FromFixed(50, 10, 10, 50)},
      {"a huge box", CGNodeRect::FromFixed(0, 0, 70000, 50)},
      {"a box of extreme edges", CGNodeRect::FromFixed(-0x7FFFFFFF, 0, 0x7FFFFFFF, 50)},
      {"a box right of the parent", CGNodeRect::FromFixed(400, 10, 500, 50)},
      {"a box above the parent", CGNodeRect::FromFixed(10, -100, 50, 0)},
      {"a coordinate without a value", CGNodeRect(CGNCFixed(0), CGNCFixed(0), CGNCGlued(0), CGNCFixed(10))},
  };
  // The parent is 400 by 300, and touching it is not enough: a box starting at x 400 or ending at
  // y 0 shares no pixel with it. For the extreme edges the width is twice 0x7FFFFFFF, which does
  // not fit a signed 32-bit number, so a plain subtraction could not be relied on to find it too
  // wide.
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strName);
    nppd.nppd_rcPlacement = c.rc;
    CCodeGuardCounter cgc;
    EXPECT_FALSE(guiRestoreNodePlacement(ptp));
    EXPECT_EQ(FixedBox(ptp), (Box2l{10, 10, 50, 50}));
    // A bad entry is refused without a report, since it is data and not a wrong call.
    EXPECT_EQ(cgc.Count(), 0);
  }
  // Partly inside the parent is taken.
  nppd.nppd_rcPlacement = CGNodeRect::FromFixed(390, 290, 490, 390);
  EXPECT_TRUE(guiRestoreNodePlacement(ptp));
  // An overlap of 10 by 10 pixels is enough, and the box is taken as stored, neither moved nor
  // clipped.
  EXPECT_EQ(FixedBox(ptp), (Box2l{390, 290, 490, 390}));
}

TEST_F(PersistentPlacement, PlacementsAreSavedWithTheProfile) {
  CTestPanel *ptp = Remembered("Dialog.Saved", {20, 30, 220, 130});
  guiStoreNodePlacement(ptp);
  guiShutdown();
  // The shutdown is carried out by the message loop, so messages are processed until the exit
  // request is gone. The limit of four rounds keeps a stuck exit from hanging the test.
  for (INDEX i = 0; i < 4 && guiIsExitRequested(); i++) {
    if (!guiProcessMessages()) break;
  }
  guiStartup("AugmentFixture");
  // The new startup has its own root, so the fixture's pointer is renewed and the root sized again
  // before a node is made below it.
  af_pgnRoot = guiGetRootNode();
  ASSERT_NE(af_pgnRoot, nullptr);
  guiSetNodePlacementBox(af_pgnRoot, 0, 0, 800, 600);
  // Starts at another box, so 20, 30, 220, 130 must come from the saved profile.
  CTestPanel *ptpAgain = Remembered("Dialog.Saved", {0, 0, 10, 10});
  EXPECT_TRUE(guiRestoreNodePlacement(ptpAgain));
  EXPECT_EQ(FixedBox(ptpAgain), (Box2l{20, 30, 220, 130}));
}
