// The check-box, logo and radio-choice pages on the offscreen window: the
// boxes and items the Choice and Value settings make, and the choices
// written back at once.

#include <string>

#include "gui/augments/decorators/background_augment.h"
#include "gui/controls/basic/check_box_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/basic/radio_control.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "installer/dialogs/choice_pages.h"
#include "tests/installer/installer_fixture.h"

namespace {
// Each test writes settings, builds a page from them and then compares its controls with the
// settings. The helpers read the settings back from the installer rather than from the controls,
// which is how the tests see that a choice was really written.
class ChoicePages : public InstallerFixture {
protected:
  // A page named "Page" of the class with its own settings.
  CInsDlgWizard *MakePage(const char *strClass, const std::vector<std::pair<std::string, std::string>> &aKeys) {
    // A test may build several pages, but the window is started only for the first.
    if (!if_bWindow) StartWindow();
    if_pins->SetSetting("Page.Class", strClass);
    // All keys are written before CreateDialog, which builds the controls from them. Keys of an
    // earlier page that are not named again are not cleared here.
    for (const auto &key : aKeys) if_pins->SetSetting(("Page." + key.first).c_str(), key.second.c_str());
    if_pins->CreateDialog("Page");
    // The cast is unchecked, and so are those of the callers: they must cast to the class they
    // named.
    return static_cast<CInsDlgWizard *>(if_pins->GetDialog());
  }
  static std::vector<std::pair<std::string, std::string>> Pairs(INDEX ct) {
    std::vector<std::pair<std::string, std::string>> aKeys;
    for (INDEX i = 0; i < ct; i++) {
      // Choice i lands at index 2 * i and Value i at 2 * i + 1, so tests can change one entry by
      // its index. Even values are "1", odd ones "0".
      aKeys.push_back({"Choice" + std::to_string(i), "Option " + std::to_string(i)});
      aKeys.push_back({"Value" + std::to_string(i), i % 2 == 0 ? "1" : "0"});
    }
    return aKeys;
  }
  static CheckBoxState State(const Handle<CBaseControl> &h) { return guiGetCheckBoxState(h.Get()); }
  std::string Value(INDEX i) { return if_pins->GetSetting(("Page.Value" + std::to_string(i)).c_str()).Text(); }
  std::string Setting(const char *strKey) { return if_pins->GetSetting(strKey).Text(); }
  static CRadioControl *Radio(CInsDlgRadioChoice *pdlg) { return guiGetTypedImpl<CRadioControl>(pdlg->GetChoices()); }
  // The selected item's value, or -1 for none.
  static INDEX SelectedValue(CInsDlgRadioChoice *pdlg) {
    CRadioControl *prc = Radio(pdlg);
    // Goes from the selected identifier to the item's index and from there to its value; a
    // negative index means that nothing is selected.
    const INDEX iItem = prc->FindItem(prc->rc_idSelected);
    return iItem >= 0 ? prc->rc_ariItems[iItem].ri_iValue : -1;
  }
  // The user picks the item of the value by its button's accelerator.
  static void Pick(CInsDlgRadioChoice *pdlg, INDEX iValue) {
    CRadioControl *prc = Radio(pdlg);
    // The value must belong to an item, since the index found is used at once. The message goes to
    // the button, so the choice takes the same path as a key press instead of setting the
    // selection directly.
    guiSendMessage(prc->rc_ariItems[prc->FindItemOfValue(iValue)].ri_hrbButton.Get(),
                   IDENT::FromText("Message.Accelerate"));
  }
};

// The pointer is the one given at registration, here the counter of PaintsUntilQuiet.
void CountPaint(void *pvCount) { (*static_cast<INDEX *>(pvCount))++; }

// The window's passes until nothing is left to do, counting its paints.
INDEX PaintsUntilQuiet(void) {
  INDEX ctPaints = 0;
  guiAddPaintCallback(&CountPaint, &ctPaints);
  // A fixed four rounds rather than a wait for quiet: a page that keeps asking for paints ends
  // with a higher count instead of hanging the test.
  for (INDEX i = 0; i < 4; i++) {
    guiProcessMessages();
    guiRunIdle(FALSE);
  }
  // The counter is a local, so the callback must be gone before the function returns.
  guiRemovePaintCallback(&CountPaint, &ctPaints);
  return ctPaints;
}
}  // namespace

TEST_F(ChoicePages, BoxesStopAtTheFirstMissingPairAndAtTen) {
  for (const char *strClass : {"CInsDlgCheckBoxes", "CInsDlgLogo"}) {
    // Choice0 without Value0: no box at all, whatever follows.
    auto aKeys = Pairs(2);
    // Index 1 is Value0, as Pairs puts each value right after its choice.
    aKeys[1].second = "";
    CInsDlgWizard *pdlg = MakePage(strClass, aKeys);
    ASSERT_NE(pdlg, nullptr);
    // Both classes have a member of this name, so the class name decides which cast is valid.
    const CStaticStackArray<Handle<CBaseControl>> &acb =
        std::string(strClass) == "CInsDlgLogo" ? static_cast<CInsDlgLogo *>(pdlg)->dlg_acbCheckBoxes
                                               : static_cast<CInsDlgCheckBoxes *>(pdlg)->dlg_acbCheckBoxes;
    EXPECT_EQ(acb.Count(), 0) << strClass;
    // Eleven pairs: ten boxes, captioned and ticked from the settings.
    pdlg = MakePage(strClass, Pairs(11));
    // Taken anew because the first reference belongs to the previous page object.
    const CStaticStackArray<Handle<CBaseControl>> &acbTen =
        std::string(strClass) == "CInsDlgLogo" ? static_cast<CInsDlgLogo *>(pdlg)->dlg_acbCheckBoxes
                                               : static_cast<CInsDlgCheckBoxes *>(pdlg)->dlg_acbCheckBoxes;
    // The eleventh pair is complete too, so only the limit can have kept it out.
    ASSERT_EQ(acbTen.Count(), 10) << strClass;
    EXPECT_STREQ(acbTen[3].Get()->GetCaption().Text(), "Option 3");
    EXPECT_EQ(State(acbTen[0]), CBS_CHECKED);
    EXPECT_EQ(State(acbTen[1]), CBS_UNCHECKED);
    // Overwrites all 22 keys so that the next class does not start with the pairs of this one.
    for (const auto &key : Pairs(11)) if_pins->SetSetting(("Page." + key.first).c_str(), "");
  }
}

TEST_F(ChoicePages, ToggledBoxesWriteTheirValueAtOnce) {
  auto aKeys = Pairs(2);
  // Index 3 is Value1.
  aKeys[3].second = "yes";  // anything but "1" shows unchecked
  CInsDlgCheckBoxes *pdlg = static_cast<CInsDlgCheckBoxes *>(MakePage("CInsDlgCheckBoxes", aKeys));
  ASSERT_EQ(pdlg->dlg_acbCheckBoxes.Count(), 2);
  EXPECT_EQ(State(pdlg->dlg_acbCheckBoxes[1]), CBS_UNCHECKED);
  // Value0 goes from "1" to "0" here and back to "1" below. No idle pass or page change lies
  // between a click and the reading of its setting.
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
    // The interface does not give out the colour, so the implementing object is read. "NONE"
    // leaves the augment in place with an empty identifier.
    EXPECT_EQ(static_cast<CBackgroundAugment *>(guiGetObjectImpl(pba))->ba_idColor, c.idExpected) << c.strBack;
    // The title has to be a child of the content area itself, not of the page around it.
    EXPECT_EQ(guiGetNodeParent(pdlg->dlg_plblTitle.Get()), pdlg->dlg_pctContent.Get());
  }
}

TEST_F(ChoicePages, RadioItemsComeFromTheChoicesBesideTheBoxes) {
  // Value keys make the logo base's boxes too: the captions show twice.
  CInsDlgRadioChoice *pdlg = static_cast<CInsDlgRadioChoice *>(MakePage("CInsDlgRadioChoice", Pairs(3)));
  ASSERT_NE(pdlg, nullptr);
  CRadioControl *prc = Radio(pdlg);
  ASSERT_NE(prc, nullptr);
  EXPECT_EQ(guiGetNodeParent(prc), pdlg->dlg_pctContent.Get());
  ASSERT_EQ(prc->rc_ariItems.Count(), 3);
  // Boxes need a Choice and a Value, radio items only a Choice; Pairs gives both, so each list has
  // three entries.
  ASSERT_EQ(pdlg->dlg_acbCheckBoxes.Count(), 3);
  for (INDEX i = 0; i < 3; i++) {
    // An item's value is the number in its Choice key, which is what SelectedChoice stores.
    EXPECT_EQ(prc->rc_ariItems[i].ri_iValue, i);
    const std::string strCaption = guiAsControl(prc->rc_ariItems[i].ri_hrbButton.Get())->GetCaption().Text();
    EXPECT_EQ(strCaption, "Option " + std::to_string(i));
    EXPECT_EQ(strCaption, pdlg->dlg_acbCheckBoxes[i].Get()->GetCaption().Text());
  }
}

TEST_F(ChoicePages, SelectedChoiceIsReadAndWrittenOnlyOnAUsersChoice) {
  const struct {
    const char *strSelected;
    INDEX iShown;  // -1: none
  } acase[] = {{"", 0}, {"2", 2}, {"7", -1}, {"-1", -1}, {"two", 0}};
  for (const auto &c : acase) {
    CInsDlgRadioChoice *pdlg =
        static_cast<CInsDlgRadioChoice *>(MakePage("CInsDlgRadioChoice", {{"Choice0", "A"},
                                                                          {"Choice1", "B"},
                                                                          {"Choice2", "C"},
                                                                          {"Choice4", "beyond a gap"},
                                                                          {"SelectedChoice", c.strSelected}}));
    ASSERT_NE(pdlg, nullptr);
    // Choice3 is missing, so reading stops there and Choice4 is not reached.
    EXPECT_EQ(Radio(pdlg)->rc_ariItems.Count(), 3) << c.strSelected;
    // "2" selects the third item, "7" and "-1" match no item, and "two", which is no number,
    // counts as 0 and selects the first.
    EXPECT_EQ(SelectedValue(pdlg), c.iShown) << c.strSelected;
    // Showing the page must not correct the setting: "7" stays "7" although no item is selected.
    EXPECT_EQ(Setting("Page.SelectedChoice"), c.strSelected);
  }
  // The last page showed none; the user's pick is written at once.
  CInsDlgRadioChoice *pdlg = static_cast<CInsDlgRadioChoice *>(if_pins->GetDialog());
  // The page left by the loop is that of "two", with item 0 selected. Picking 1 and then 0
  // therefore changes the selection both times.
  Pick(pdlg, 1);
  EXPECT_EQ(SelectedValue(pdlg), 1);
  EXPECT_EQ(Setting("Page.SelectedChoice"), "1");
  Pick(pdlg, 0);
  EXPECT_EQ(Setting("Page.SelectedChoice"), "0");
}

TEST_F(ChoicePages, TenRadioItemsMakeAGroup150PixelsHighAtTheBottom) {
  std::vector<std::pair<std::string, std::string>> aKeys;
  // One choice more than the ten that a page takes.
  for (INDEX i = 0; i < 11; i++) aKeys.push_back({"Choice" + std::to_string(i), "Item " + std::to_string(i)});
  CInsDlgRadioChoice *pdlg = static_cast<CInsDlgRadioChoice *>(MakePage("CInsDlgRadioChoice", aKeys));
  ASSERT_NE(pdlg, nullptr);
  EXPECT_EQ(Radio(pdlg)->rc_ariItems.Count(), 10);
  // Boxes are up to date only after the resize pass, so it comes before they are read.
  guiRunResizePass();
  Box2l box, boxContent;
  guiGetNodeAbsoluteBox(box, Radio(pdlg));
  guiGetNodeClientBox(boxContent, pdlg->dlg_pctContent.Get());
  // Ten items of 15 pixels each; the eleventh choice adds no height.
  EXPECT_EQ(box.y1 - box.y0, 150);
  // The group hangs from the bottom edge, 10 pixels above it, with 40 pixels free on either side.
  EXPECT_EQ(box.y1, boxContent.y1 - 10);
  EXPECT_EQ(box.x0 - boxContent.x0, 40);
  EXPECT_EQ(boxContent.x1 - box.x1, 40);
}

// What the first paint shows is the page as it stands: nothing painted asks
// for another full paint, and a pick repaints it once.
TEST_F(ChoicePages, ARadioPageIsPaintedOnceUntilItChanges) {
  CInsDlgRadioChoice *pdlg = static_cast<CInsDlgRadioChoice *>(
      MakePage("CInsDlgRadioChoice", {{"Title", "Pick"}, {"Choice0", "&One"}, {"Choice1", "&Two"}}));
  ASSERT_NE(pdlg, nullptr);
  // Building the page leaves one paint to do. A control that asked for another while being painted
  // would raise this count, or the zero below.
  EXPECT_EQ(PaintsUntilQuiet(), 1);
  EXPECT_EQ(PaintsUntilQuiet(), 0);
  Pick(pdlg, 1);
  // The old and the new button both change their look, yet the two changes must share a single
  // paint.
  EXPECT_EQ(PaintsUntilQuiet(), 1);
}
