// The check-box and logo pages on the offscreen window: the boxes the
// Choice and Value settings make, and the values written back at once.

#include <string>

#include "gui/augments/background_augment.h"
#include "gui/controls/check_box_control.h"
#include "gui/controls/control_interface.h"
#include "gui/core/node_functions.h"
#include "installer/dialogs/choice_pages.h"
#include "tests/installer/installer_fixture.h"

namespace {
class ChoicePages : public InstallerFixture {
protected:
  // A page named "Page" of the class with its own settings.
  CInsDlgWizard *MakePage(const char *strClass, const std::vector<std::pair<std::string, std::string>> &aKeys) {
    if (!if_bWindow) StartWindow();
    if_pins->SetSetting("Page.Class", strClass);
    for (const auto &key : aKeys) if_pins->SetSetting(("Page." + key.first).c_str(), key.second.c_str());
    if_pins->CreateDialog("Page");
    return static_cast<CInsDlgWizard *>(if_pins->GetDialog());
  }
  static std::vector<std::pair<std::string, std::string>> Pairs(INDEX ct) {
    std::vector<std::pair<std::string, std::string>> aKeys;
    for (INDEX i = 0; i < ct; i++) {
      aKeys.push_back({"Choice" + std::to_string(i), "Option " + std::to_string(i)});
      aKeys.push_back({"Value" + std::to_string(i), i % 2 == 0 ? "1" : "0"});
    }
    return aKeys;
  }
  static CheckBoxState State(const Handle<CBaseControl> &h) { return guiGetCheckBoxState(h.Get()); }
  std::string Value(INDEX i) { return if_pins->GetSetting(("Page.Value" + std::to_string(i)).c_str()).Text(); }
};
}  // namespace

TEST_F(ChoicePages, BoxesStopAtTheFirstMissingPairAndAtTen) {
  for (const char *strClass : {"CInsDlgCheckBoxes", "CInsDlgLogo"}) {
    // Choice0 without Value0: no box at all, whatever follows.
    auto aKeys = Pairs(2);
    aKeys[1].second = "";
    CInsDlgWizard *pdlg = MakePage(strClass, aKeys);
    ASSERT_NE(pdlg, nullptr);
    const CStaticStackArray<Handle<CBaseControl>> &acb =
        std::string(strClass) == "CInsDlgLogo" ? static_cast<CInsDlgLogo *>(pdlg)->dlg_acbCheckBoxes
                                               : static_cast<CInsDlgCheckBoxes *>(pdlg)->dlg_acbCheckBoxes;
    EXPECT_EQ(acb.Count(), 0) << strClass;
    // Eleven pairs: ten boxes, captioned and ticked from the settings.
    pdlg = MakePage(strClass, Pairs(11));
    const CStaticStackArray<Handle<CBaseControl>> &acbTen =
        std::string(strClass) == "CInsDlgLogo" ? static_cast<CInsDlgLogo *>(pdlg)->dlg_acbCheckBoxes
                                               : static_cast<CInsDlgCheckBoxes *>(pdlg)->dlg_acbCheckBoxes;
    ASSERT_EQ(acbTen.Count(), 10) << strClass;
    EXPECT_STREQ(acbTen[3].Get()->GetCaption().Text(), "Option 3");
    EXPECT_EQ(State(acbTen[0]), CBS_CHECKED);
    EXPECT_EQ(State(acbTen[1]), CBS_UNCHECKED);
    for (const auto &key : Pairs(11)) if_pins->SetSetting(("Page." + key.first).c_str(), "");
  }
}

TEST_F(ChoicePages, ToggledBoxesWriteTheirValueAtOnce) {
  auto aKeys = Pairs(2);
  aKeys[3].second = "yes";  // anything but "1" shows unchecked
  CInsDlgCheckBoxes *pdlg = static_cast<CInsDlgCheckBoxes *>(MakePage("CInsDlgCheckBoxes", aKeys));
  ASSERT_EQ(pdlg->dlg_acbCheckBoxes.Count(), 2);
  EXPECT_EQ(State(pdlg->dlg_acbCheckBoxes[1]), CBS_UNCHECKED);
  guiExecuteControl(pdlg->dlg_acbCheckBoxes[0].Get());
  EXPECT_EQ(Value(0), "0");
  guiExecuteControl(pdlg->dlg_acbCheckBoxes[1].Get());
  EXPECT_EQ(Value(1), "1");
  guiExecuteControl(pdlg->dlg_acbCheckBoxes[0].Get());
  EXPECT_EQ(Value(0), "1");
}

TEST_F(ChoicePages, TheLogoPagesArea) {
  const struct {
    const char *strBack;
    IDENT idExpected;
  } acase[] = {{"", IDENT::FromText("Color.White")},
               {"NONE", IDENT()},
               {"Color.Back_Normal", IDENT::FromText("Color.Back_Normal")}};
  for (const auto &c : acase) {
    CInsDlgLogo *pdlg = static_cast<CInsDlgLogo *>(
        MakePage("CInsDlgLogo", {{"BackgroundColor", c.strBack}, {"Title", "Hello <Product>"}}));
    ASSERT_NE(pdlg, nullptr);
    IBackgroundAugment *pba = guiGetBackgroundAugment(pdlg->dlg_pctContent.Get());
    ASSERT_NE(pba, nullptr);
    EXPECT_EQ(static_cast<CBackgroundAugment *>(guiGetObjectImpl(pba))->ba_idColor, c.idExpected) << c.strBack;
    EXPECT_EQ(guiGetNodeParent(pdlg->dlg_plblTitle.Get()), pdlg->dlg_pctContent.Get());
  }
}
