/*
 * Checks the drop-down control both bound to an enumeration member of one or more records and
 * unbound with members added by hand. Bound, it reads the records into a selection and a caption,
 * and selecting a member writes back to them; unbound, the selection lives in the control alone. A
 * counter subscribed to the control's change event shows which of these steps notify. The records
 * are locals of the tests while the root belongs to the fixture, so bound tests clear the data
 * path before they end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/decorators/icon_augment.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/lists/drop_down_control.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/menus/menu_panel.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/gui/controls/event_counter.h"
#include "tests/gui/controls/meta/meta_test_types.h"
#include "tests/support/code_guard_counter.h"

namespace {
class DropDown : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    // Just the element type is set here; BoundDropDown puts in the objects a test needs.
    dd_root.dpol_pdtElement = mdGetType<CMetaTestRecord>();
  }
  void TearDown(void) override {
    MetaTestCloseMenus();
    ControlFixture::TearDown();
  }
  CDropDownControl *NewDropDown(const char *strStyle = "Control.DropDown", const Box2l &box = {0, 0, 120, 20}) {
    CBaseControl *pbc = guiCreateControl(af_pgnRoot, Id(strStyle), box, IDENT());
    EXPECT_TRUE(guiIsObjectOfType(pbc, mdGetType<CDropDownControl>())) << strStyle;
    CDropDownControl *pddc = static_cast<CDropDownControl *>(pbc);
    // Reset before subscribing, so the count belongs to the new control. The event gets the
    // counter's address, which stays good as it is a member of the fixture.
    dd_ctChanges = 0;
    guiSubscribeEvent(pddc, Id("Value change"), &dd_ctChanges, &CountEvent);
    return pddc;
  }
  // Bound to the shade of the records.
  CDropDownControl *BoundDropDown(std::initializer_list<CMetaTestRecord *> apmtr) {
    // Objects from an earlier call are dropped first. The root is given pointers, so the records
    // must live as long as the control is bound; with several of them the control can meet
    // differing values.
    dd_root.RemoveAll();
    for (CMetaTestRecord *pmtr : apmtr) dd_root.AddObject(pmtr);
    CDropDownControl *pddc = NewDropDown("Control.DropDown_Naked");
    CDataPath dpRoot, dp;
    dpRoot.InitWithRoot(&dd_root);
    EXPECT_TRUE(dpRoot.FindChild(dp, "mtr_eShade"));
    // This already reads the records: the tests check members and caption right after it, without
    // calling ReadValue.
    guiSetControlDataPath(pddc, dp, "Shade");
    return pddc;
  }
  static std::string Caption(CDropDownControl *pddc) {
    return ICaptionAugment::GetText(guiGetCaptionAugment(pddc)).Text();
  }
  CDataPathObjectList dd_root;
  INDEX dd_ctChanges = 0;
};
}  // namespace

TEST_F(DropDown, MembersComeFromTheEnumerationAndMixedValuesSayIt) {
  CMetaTestRecord mtrA, mtrB;
  mtrB.mtr_eShade = MTS_DARK;
  CDropDownControl *pddc = BoundDropDown({&mtrA, &mtrB});
  // The entry without description is left out.
  ASSERT_EQ(pddc->ddc_addmMembers.Count(), 2);
  EXPECT_STREQ(pddc->ddc_addmMembers[1].ddm_strName.Text(), "Dark");
  // The enumerator's code name becomes the identifier, while its description becomes the visible
  // name.
  EXPECT_EQ(pddc->ddc_addmMembers[1].ddm_idMember, Id("MTS_DARK"));
  EXPECT_EQ(Caption(pddc), "(mixed)");
  EXPECT_EQ(pddc->ddc_idSelected, IDENT());
  mtrA.mtr_eShade = MTS_DARK;
  EXPECT_TRUE(pddc->ReadValue());
  EXPECT_EQ(Caption(pddc), "Dark");
  EXPECT_EQ(pddc->ddc_idSelected, Id("MTS_DARK"));
  // TRUE tells that the read changed the selection, so a second read of the same values answers
  // FALSE.
  EXPECT_FALSE(pddc->ReadValue());
  // Back to differing values: the selection goes and the answer says so once.
  mtrB.mtr_eShade = MTS_LIGHT;
  EXPECT_TRUE(pddc->ReadValue());
  EXPECT_EQ(Caption(pddc), "(mixed)");
  EXPECT_FALSE(pddc->ReadValue());
  // Reading raised no change event, even where it moved the selection.
  EXPECT_EQ(dd_ctChanges, 0);
  guiClearControlDataPath(pddc);
}

TEST_F(DropDown, AValueWithoutMemberDeselectsAndEmptiesTheCaption) {
  CMetaTestRecord mtr;
  mtr.mtr_eShade = MTS_SECRET;
  CDropDownControl *pddc = BoundDropDown({&mtr});
  // Nothing was selected: the first caption stays.
  EXPECT_EQ(Caption(pddc), "DropDown");
  mtr.mtr_eShade = MTS_LIGHT;
  EXPECT_TRUE(pddc->ReadValue());
  EXPECT_EQ(Caption(pddc), "Light");
  mtr.mtr_eShade = MTS_SECRET;
  EXPECT_TRUE(pddc->ReadValue());
  EXPECT_EQ(Caption(pddc), "");
  EXPECT_EQ(pddc->ddc_idSelected, IDENT());
  // No objects at all.
  dd_root.RemoveAll();
  // FALSE although the caption changes: the selection was already gone, so this read took nothing
  // away.
  EXPECT_FALSE(pddc->ReadValue());
  EXPECT_EQ(Caption(pddc), "(no data)");
  guiClearControlDataPath(pddc);
}

TEST_F(DropDown, SelectingWritesAndNotifiesOnlyWhenAsked) {
  CMetaTestRecord mtrA, mtrB;
  CDropDownControl *pddc = BoundDropDown({&mtrA, &mtrB});
  // The last argument asks for the change event. With FALSE both records are still written, but
  // the counter stays at 0.
  guiSetDropDownSelection(pddc, Id("MTS_DARK"), FALSE);
  EXPECT_EQ(mtrA.mtr_eShade, MTS_DARK);
  EXPECT_EQ(mtrB.mtr_eShade, MTS_DARK);
  EXPECT_EQ(dd_ctChanges, 0);
  EXPECT_EQ(guiGetDropDownSelection(pddc), Id("MTS_DARK"));
  guiSetDropDownSelection(pddc, Id("MTS_LIGHT"), TRUE);
  EXPECT_EQ(mtrA.mtr_eShade, MTS_LIGHT);
  EXPECT_EQ(dd_ctChanges, 1);
  // An unknown member says so and writes nothing.
  guiSetDropDownSelection(pddc, Id("MTS_NOWHERE"), TRUE);
  EXPECT_EQ(Caption(pddc), "error!");
  EXPECT_EQ(mtrA.mtr_eShade, MTS_LIGHT);
  // The menu's message selects, writes and notifies; without text it is a report.
  guiPushArguments();
  guiPushArgumentString("MTS_DARK");
  EXPECT_TRUE(guiSendMessage(pddc, Id("Message.SelectDropDownItem")));
  guiPopArguments();
  EXPECT_EQ(mtrB.mtr_eShade, MTS_DARK);
  // One from the selection with TRUE and one from the message; the unknown member in between added
  // none.
  EXPECT_EQ(dd_ctChanges, 2);
  {
    CCodeGuardCounter cgc;
    // Opens an argument frame and leaves it without a string, so the message fails with one
    // report. Each push has its own pop.
    guiPushArguments();
    EXPECT_FALSE(guiSendMessage(pddc, Id("Message.SelectDropDownItem")));
    guiPopArguments();
    EXPECT_EQ(cgc.Count(), 1);
  }
  guiClearControlDataPath(pddc);
}

TEST_F(DropDown, AnUnboundListKeepsItsOrderAndItsMenuSelects) {
  CDropDownControl *pddc = NewDropDown("Control.DropDown", {10, 10, 130, 30});
  // Without an identifier of its own the member is known by its name, here Id("Zeta").
  guiAddDropDownMember(pddc, "Zeta", 7, IDENT());
  guiAddDropDownMember(pddc, "Alpha", 3, Id("Member.Alpha"));
  EXPECT_EQ(guiGetDropDownMemberValue(pddc, Id("Zeta")), 7);
  EXPECT_EQ(guiGetDropDownMemberValue(pddc, Id("Member.Alpha")), 3);
  // A missing member reads as 0, the same answer a member with the value 0 would give.
  EXPECT_EQ(guiGetDropDownMemberValue(pddc, Id("Missing")), 0);
  guiSetDropDownSelection(pddc, Id("Member.Alpha"), FALSE);
  EXPECT_EQ(Caption(pddc), "Alpha");
  // A click opens the menu in insertion order with the selection current.
  Mouse({20, 20}, MET_LMOUSE_DOWN);
  Mouse({20, 20}, MET_LMOUSE_UP);
  // Sorting by name or by value (7 and 3) would put "Alpha" first, so this order can only be that
  // of insertion.
  EXPECT_EQ(MetaTestMenuCaptions(), (std::vector<std::string>{"Zeta", "Alpha"}));
  IMenuPanel *pmp = guiGetRootMenuPanel();
  ASSERT_NE(pmp, nullptr);
  EXPECT_EQ(guiGetTypedImpl<CMenuPanel>(pmp)->Selected(), MetaTestMenuControl("Alpha"));
  guiSendMessage(MetaTestMenuControl("Zeta"), Id("Message.Execute"));
  // The menu's choice takes effect after the dispatch, so the selection is checked after this
  // call.
  RunAfterDispatch();
  EXPECT_EQ(guiGetDropDownSelection(pddc), Id("Zeta"));
  // Just the menu's choice counts; the selection made above passed FALSE.
  EXPECT_EQ(dd_ctChanges, 1);
  guiClearDropDown(pddc);
  EXPECT_EQ(pddc->ddc_addmMembers.Count(), 0);
  EXPECT_EQ(guiGetDropDownSelection(pddc), IDENT());
}

TEST_F(DropDown, PaintsTheCaptionAndTheArrowFourPixelsInFromTheRight) {
  OpenCanvas(120, 20);
  RegisterIcon("Icon.TestDropDownArrow", 6, 4, 0xFF00FF00u);
  CDropDownControl *pddc = NewDropDown("Control.DropDown_Naked", {0, 0, 120, 20});
  // The arrow's slot shows the test's icon.
  CIconAugment *pia = guiAugmentOf<CIconAugment>(guiGetIconAugment(pddc));
  ASSERT_NE(pia, nullptr);
  ASSERT_EQ(pia->ia_aihIcons.Count(), 1);
  EXPECT_EQ(pia->ia_aihIcons[0].ih_idIcon, Id("Icon.Direction.Down_Enabled"));
  // A test icon of known size and one colour replaces the arrow, which makes its pixels countable.
  pia->ia_aihIcons[0].ih_idIcon = Id("Icon.TestDropDownArrow");
  // The arrow alone: 4 pixels in from the right, centred.
  guiSetControlCaption(pddc, "");
  Idle();
  EXPECT_TRUE(pddc->PaintContent(cf_pdp));
  // The icon is 6 by 4 in a control of 120 by 20: the right edge is 120 - 4 = 116, the left 116 -
  // 6 = 110, the top (20 - 4) / 2 = 8 and the bottom 12.
  EXPECT_EQ(DrawnBox(), (Box2l{110, 8, 116, 12}));
  const Box2l boxArrow = {110, 8, 116, 12};
  EXPECT_EQ(CountColor(At(112, 10), &boxArrow), 24);
  // The caption, left of the arrow.
  guiAddDropDownMember(pddc, "Wide", 1, IDENT());
  guiSetDropDownSelection(pddc, Id("Wide"), FALSE);
  // Without clearing, the arrow from the first painting would still be there and the check after
  // the second would prove nothing.
  ClearCanvas();
  pddc->PaintContent(cf_pdp);
  const Box2l boxDrawn = DrawnBox();
  EXPECT_EQ(boxDrawn.x0, 2);
  EXPECT_EQ(boxDrawn.x1, 116);
  // The arrow keeps its 6 * 4 = 24 pixels, so the caption was not drawn over it.
  EXPECT_EQ(CountColor(At(112, 10), &boxArrow), 24);
  const Box2l boxCaption = {0, 0, 100, 20};
  EXPECT_GT(CountColor(0, &boxCaption), 0);
  // The box has 100 * 20 = 2000 pixels. Fewer left blank means that the caption drew something,
  // and the check before it that the box was not filled entirely.
  EXPECT_LT(CountColor(0, &boxCaption), 2000);
}
