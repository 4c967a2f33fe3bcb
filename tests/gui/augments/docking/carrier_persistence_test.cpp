/*
 * Checks how a carrier panel remembers where its cargo sat and puts it back. Storing writes the
 * live arrangement into a record in the preserved data, found by the panel's identifier. Taking
 * nodes out without storing leaves that record alone, as a restart would, and restoring reads it
 * to choose the deck and the place within it. The fixture renders both the record and the live
 * panel as one string per deck, so that the two can be compared directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/augments/docking/carrier_panel.h"
#include "gui/augments/docking/carrier_panel_pdata.h"
#include "gui/core/nodes/custom_data.h"
#include "gui/core/nodes/node_functions.h"
#include "tests/gui/augments/augment_fixture.h"
#include "tests/support/ident_text.h"

namespace {
class CarrierPersistence : public AugmentFixture {
protected:
  // The base set-up must run first, because the panel is created under the root it provides. A
  // failed assertion here keeps the test body from running, so tests can use cp_pcpi unchecked.
  void SetUp(void) override {
    AugmentFixture::SetUp();
    cp_pcpi = guiCreateCarrierPanel(af_pgnRoot, CGNodeRect::FromFixed(0, 0, 420, 260), Id("Carrier"));
    ASSERT_NE(cp_pcpi, nullptr);
    for (const char *str : {"A", "B", "C", "D"}) {
      CTestPanel *ptp = NewPanel({10, 10, 60, 60});
      guiSetNodeIdentifier(ptp, Id(str));
      cp_aptp.push_back(ptp);
    }
  }
  // Maps 'A' to 0 through 'D' to 3, in the order SetUp creates them. Other characters would index
  // outside the vector.
  CTestPanel *Node(char ch) { return cp_aptp[ch - 'A']; }
  CCarrierPanelPData *Record(void) {
    // FALSE asks only for an existing record, so that looking at the memory does not create it.
    // Null means nothing is remembered.
    return CCarrierPanelPData::FindOrCreate(guiGetPreservedData(), Id("Carrier"), FALSE);
  }
  // The remembered decks, each as its nodes' identifiers in list order.
  std::vector<std::string> Remembered(void) {
    std::vector<std::string> astr;
    CCarrierPanelPData *pcppd = Record();
    if (pcppd == nullptr) return astr;
    for (INDEX i = 0; i < pcppd->cppd_acdpdDecks.Count(); i++) {
      std::string str;
      const CCargoDeckPData &cdpd = pcppd->cppd_acdpdDecks[i];
      // Joins the identifiers of one deck, so A alone followed by B and C together reads as {"A",
      // "BC"}. This stays unambiguous because the names are single letters.
      for (INDEX j = 0; j < cdpd.cdpd_aidCargoNodes.Count(); j++) str += cdpd.cdpd_aidCargoNodes[j].GetText();
      astr.push_back(str);
    }
    return astr;
  }
  // The live decks' nodes as strings in tab order.
  std::vector<std::string> Live(void) {
    std::vector<std::string> astr;
    for (INDEX i = 0; i < ICarrierPanel::GetDeckCount(cp_pcpi); i++) {
      CCarrierCargoDeck *pccd = ICarrierPanel::GetDeck(cp_pcpi, i);
      std::string str;
      for (INDEX j = 0; j < guiGetDeckCargoCount(pccd); j++) str += guiGetNodeIdentifier(guiGetCargoNode(pccd, j)).GetText();
      astr.push_back(str);
    }
    return astr;
  }
  void StoreAll(const char *strOrder) {
    // Storing a node the panel no longer holds removes it from the record, which the first test
    // uses to empty the record.
    for (const char *pch = strOrder; *pch != 0; pch++) ICarrierPanel::StoreCargoPlacement(cp_pcpi, Node(*pch));
  }
  // Takes the nodes out without storing, as a new run would find them.
  void TakeOut(const char *strNodes) {
    for (const char *pch = strNodes; *pch != 0; pch++) ICarrierPanel::RemoveCargo(cp_pcpi, Node(*pch), FALSE);
  }
  ICarrierPanel *cp_pcpi = nullptr;
  std::vector<CTestPanel *> cp_aptp;
};
}  // namespace

TEST_F(CarrierPersistence, StoresInAnyOrderListTheTabOrder) {
  CCarrierCargoDeck *pccd = ICarrierPanel::AddCargo(cp_pcpi, Node('A'), nullptr, 2, nullptr, 1);
  ICarrierPanel::AddCargo(cp_pcpi, Node('B'), pccd, 2, nullptr, 1);
  ICarrierPanel::AddCargo(cp_pcpi, Node('C'), pccd, 2, nullptr, 1);
  for (const char *strOrder : {"ABC", "CBA", "BCA", "CAB"}) {
    StoreAll(strOrder);
    EXPECT_EQ(Remembered(), (std::vector<std::string>{"ABC"})) << strOrder;
    ASSERT_NE(Record(), nullptr);
    // The record keeps the deck's identifier as well as its nodes, which is what lets a vanished
    // deck return under the same name.
    EXPECT_EQ(Record()->cppd_acdpdDecks[0].cdpd_idIdentifier, pccd->ccd_idIdentifier);
    for (const char *pch = strOrder; *pch != 0; pch++) {
      // Nodes leave one at a time, each followed by a store, so the record shrinks step by step
      // until the third store finds nothing left to keep.
      TakeOut(std::string(1, *pch).c_str());
      ICarrierPanel::StoreCargoPlacement(cp_pcpi, Node(*pch));
    }
    // The last store of a node gone deleted the record.
    EXPECT_EQ(Record(), nullptr) << strOrder;
    // The emptied deck is gone, so the next order needs a fresh one. pccd is reassigned because
    // the identifier check at the top of the loop reads it.
    pccd = ICarrierPanel::AddCargo(cp_pcpi, Node('A'), nullptr, 2, nullptr, 1);
    ICarrierPanel::AddCargo(cp_pcpi, Node('B'), pccd, 2, nullptr, 1);
    ICarrierPanel::AddCargo(cp_pcpi, Node('C'), pccd, 2, nullptr, 1);
  }
}

TEST_F(CarrierPersistence, RestoringPutsANodeAfterItsNearestEarlierNeighbour) {
  struct Case {
    const char *strRestore;
    const char *strLive;
  };
  // The last two cases restore out of order. For "CA", C returns first and A, remembered before
  // it, must go in front, giving "AC" and not "CA".
  const Case acase[] = {{"ABC", "ABC"}, {"BC", "BC"}, {"AC", "AC"}, {"CA", "AC"}, {"CB", "BC"}};
  CCarrierCargoDeck *pccd = ICarrierPanel::AddCargo(cp_pcpi, Node('A'), nullptr, 2, nullptr, 1);
  ICarrierPanel::AddCargo(cp_pcpi, Node('B'), pccd, 2, nullptr, 1);
  ICarrierPanel::AddCargo(cp_pcpi, Node('C'), pccd, 2, nullptr, 1);
  StoreAll("ABC");
  // Copied now, because the deck disappears when its last node is taken out.
  const IDENT idDeck = pccd->ccd_idIdentifier;
  TakeOut("ABC");
  for (const Case &c : acase) {
    for (const char *pch = c.strRestore; *pch != 0; pch++) {
      EXPECT_TRUE(ICarrierPanel::RestoreCargoPlacement(cp_pcpi, Node(*pch)));
    }
    EXPECT_EQ(Live(), (std::vector<std::string>{c.strLive})) << c.strRestore;
    EXPECT_EQ(ICarrierPanel::GetDeck(cp_pcpi, 0)->ccd_idIdentifier, idDeck);
    // Empties the panel for the next case without storing, so every case restores from the same
    // remembered "ABC".
    TakeOut(c.strLive);
  }
  // Nothing remembered for it: not placed.
  EXPECT_FALSE(ICarrierPanel::RestoreCargoPlacement(cp_pcpi, Node('D')));
}

TEST_F(CarrierPersistence, AVanishedDeckComesBackAfterTheNearestEarlierDeckByItsName) {
  CCarrierCargoDeck *pccdFirst = ICarrierPanel::AddCargo(cp_pcpi, Node('A'), nullptr, 2, nullptr, 1);
  // Side 1 opens a new deck after the given one, while side 2 joins it. The result is A, then B
  // with C, then D.
  CCarrierCargoDeck *pccdSecond = ICarrierPanel::AddCargo(cp_pcpi, Node('B'), pccdFirst, 1, nullptr, 1);
  ICarrierPanel::AddCargo(cp_pcpi, Node('C'), pccdSecond, 2, nullptr, 1);
  ICarrierPanel::AddCargo(cp_pcpi, Node('D'), pccdSecond, 1, nullptr, 1);
  const IDENT idSecond = pccdSecond->ccd_idIdentifier;
  // Storing in reverse shows that the remembered order comes from the panel and not from the order
  // of the calls.
  StoreAll("DCBA");
  EXPECT_EQ(Remembered(), (std::vector<std::string>{"A", "BC", "D"}));
  TakeOut("BC");
  EXPECT_EQ(Live(), (std::vector<std::string>{"A", "D"}));
  // The middle deck no longer exists, so restoring C must recreate it between A and D under its
  // old identifier. B then joins that deck, ahead of C.
  EXPECT_TRUE(ICarrierPanel::RestoreCargoPlacement(cp_pcpi, Node('C')));
  EXPECT_EQ(Live(), (std::vector<std::string>{"A", "C", "D"}));
  EXPECT_EQ(ICarrierPanel::GetDeck(cp_pcpi, 1)->ccd_idIdentifier, idSecond);
  EXPECT_TRUE(ICarrierPanel::RestoreCargoPlacement(cp_pcpi, Node('B')));
  EXPECT_EQ(Live(), (std::vector<std::string>{"A", "BC", "D"}));
}

TEST_F(CarrierPersistence, NoIdentifierWritesNoRecord) {
  guiSetNodeIdentifier(Node('A'), IDENT());
  // A node without an identifier can still be cargo, but there is no name to remember it by, so
  // the store leaves no record and the restore answers FALSE.
  ICarrierPanel::AddCargo(cp_pcpi, Node('A'), nullptr, 2, nullptr, 1);
  ICarrierPanel::StoreCargoPlacement(cp_pcpi, Node('A'));
  EXPECT_TRUE(Remembered().empty());
  EXPECT_FALSE(ICarrierPanel::RestoreCargoPlacement(cp_pcpi, Node('A')));
}
