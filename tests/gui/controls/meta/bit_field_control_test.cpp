/*
 * Checks the bit field control, which shows and toggles the flags of a member in one or more
 * records. Bound creates the control, puts the records into bf_root, points the control at a
 * member by a data path and reads the value. Tests then compare the caption and the control's bit
 * state, and toggle flags by message or through the menu to see what reaches the records.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/augments/decorators/caption_augment.h"
#include "gui/controls/meta/bit_field_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/core/gui_args.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/dialogs/menus/menu_check.h"
#include "tests/gui/controls/dialog_fixture.h"
#include "tests/gui/controls/meta/meta_test_types.h"
#include "tests/gui/controls/meta/property_test_types.h"
#include "tests/support/code_guard_counter.h"

namespace {
class BitField : public DialogFixture {
protected:
  void SetUp(void) override {
    DialogFixture::SetUp();
    bf_root.dpol_pdtElement = mdGetType<CPropertyTestRecord>();
    // The preference is shared by the whole GUI, so its value is kept here and put back in
    // TearDown.
    bf_bForce = guiGetGuiPreferences()->gp_bForceMDCodeNames;
  }
  void TearDown(void) override {
    MetaTestCloseMenus();
    // The control must let go of its path before the fixture, and with it bf_root, is destroyed.
    if (bf_pbfc != nullptr) guiClearControlDataPath(bf_pbfc);
    guiGetGuiPreferences()->gp_bForceMDCodeNames = bf_bForce;
    DialogFixture::TearDown();
  }
  // Records are appended to those already in bf_root, and bf_pbfc is overwritten. A test that
  // binds twice must therefore clear the old control's path itself and empty the list if it wants
  // other records.
  CBitFieldControl *Bound(const char *strMember, std::initializer_list<CPropertyTestRecord *> aptr) {
    CBaseControl *pbc = guiCreateControl(af_pgnRoot, Id("Control.BitField"), {10, 10, 260, 30}, IDENT());
    EXPECT_TRUE(guiIsObjectOfType(pbc, mdGetType<CBitFieldControl>()));
    bf_pbfc = static_cast<CBitFieldControl *>(pbc);
    for (CPropertyTestRecord *ptr : aptr) bf_root.AddObject(ptr);
    CDataPath dpRoot, dp;
    dpRoot.InitWithRoot(&bf_root);
    EXPECT_TRUE(dpRoot.FindChild(dp, strMember));
    guiSetControlDataPath(bf_pbfc, dp, strMember);
    bf_pbfc->ReadValue();
    return bf_pbfc;
  }
  std::string Caption(void) { return ICaptionAugment::GetText(guiGetCaptionAugment(bf_pbfc)).Text(); }
  // iBit is a mask and not a bit position, so it may name several bits at once.
  void Toggle(INDEX iBit) {
    guiPushArguments();
    guiPushArgumentIndex(iBit);
    EXPECT_TRUE(guiSendMessage(bf_pbfc, Id("Message.ToggleBitFieldItem")));
    guiPopArguments();
  }

  CDataPathObjectList bf_root;
  CBitFieldControl *bf_pbfc = nullptr;
  BOOL bf_bForce = FALSE;
};
}  // namespace

TEST_F(BitField, CaptionListsTheSetFlags) {
  // The value 5 is binary 101, so two flags are set and listed with a comma between them.
  const struct {
    ULONG ulValue;
    BOOL bForce;
    const char *strCaption;
  } acase[] = {
      {5, FALSE, "Control is pushed,Button acts as flat button control"},
      {5, TRUE, "BCF_PUSHED,BCF_FLAT"},
      {0, FALSE, "(none)"},
  };
  for (const auto &c : acase) {
    guiGetGuiPreferences()->gp_bForceMDCodeNames = c.bForce;
    CPropertyTestRecord ptr;
    ptr.ptr_bcfFlags = ButtonControlFlags(c.ulValue);
    Bound("ptr_bcfFlags", {&ptr});
    EXPECT_EQ(Caption(), c.strCaption) << c.ulValue << " " << c.bForce;
    // The record lives for one pass of the loop, so the control and the list must drop it before
    // it is destroyed.
    guiClearControlDataPath(bf_pbfc);
    bf_root.RemoveAll();
  }
}

TEST_F(BitField, NoDataAndAStringShowWhyNothingIsShown) {
  CPropertyTestRecord ptr;
  Bound("ptr_bcfFlags", {&ptr});
  bf_root.RemoveAll();
  bf_pbfc->ReadValue();
  EXPECT_EQ(Caption(), "(no data)");
  guiClearControlDataPath(bf_pbfc);
  Bound("ptr_strName", {&ptr});
  EXPECT_EQ(Caption(), "(error)");
}

TEST_F(BitField, MixedValuesKeepTheStateAndAToggleWritesBoth) {
  CPropertyTestRecord ptrA, ptrB;
  ptrA.ptr_bcfFlags = BCF_PUSHED;
  Bound("ptr_bcfFlags", {&ptrA});
  bf_root.AddObject(&ptrB);
  // The second record joins after the first read, so the control still holds the state of the
  // first one alone.
  ptrB.ptr_bcfFlags = BCF_FLAT;
  EXPECT_FALSE(bf_pbfc->ReadValue());
  EXPECT_EQ(Caption(), "(mixed)");
  EXPECT_EQ(bf_pbfc->bfc_uqBitsState, UQUAD(BCF_PUSHED));
  // The toggle starts from the kept state BCF_PUSHED and writes the result to both records, so the
  // second one loses its BCF_FLAT.
  Toggle(BCF_PUSHABLE);
  EXPECT_EQ(ptrA.ptr_bcfFlags, BCF_PUSHED | BCF_PUSHABLE);
  EXPECT_EQ(ptrB.ptr_bcfFlags, BCF_PUSHED | BCF_PUSHABLE);
  // A flag of several bits goes when any one of them is set.
  Toggle(BCF_PUSHED | BCF_FLAT);
  EXPECT_EQ(ptrA.ptr_bcfFlags, BCF_PUSHABLE);
}

TEST_F(BitField, AOneByteMemberIgnoresAFlagAboveItsWidth) {
  CPropertyTestRecord ptr;
  ptr.ptr_ptbfSmall = PTBF_FIRST;
  Bound("ptr_ptbfSmall", {&ptr});
  EXPECT_EQ(Caption(), "First");
  Toggle(0x100);
  // The kept state is wider than the member and becomes 0x101, but a byte can store only 0x01.
  // Reading again brings the state back to 1.
  EXPECT_EQ(bf_pbfc->bfc_uqBitsState, 0x101u);
  EXPECT_EQ(ptr.ptr_ptbfSmall, PTBF_FIRST);
  EXPECT_TRUE(bf_pbfc->ReadValue());
  EXPECT_EQ(bf_pbfc->bfc_uqBitsState, 1u);
}

TEST_F(BitField, AToggleWithoutAnIndexIsAReport) {
  CPropertyTestRecord ptr;
  Bound("ptr_bcfFlags", {&ptr});
  CCodeGuardCounter cgc;
  // The frame is opened but left empty, and still has to be popped after the send.
  guiPushArguments();
  EXPECT_FALSE(guiSendMessage(bf_pbfc, Id("Message.ToggleBitFieldItem")));
  guiPopArguments();
  EXPECT_EQ(cgc.Count(), 1);
  EXPECT_EQ(ptr.ptr_bcfFlags, ButtonControlFlags(0));
}

TEST_F(BitField, TheMenuChecksTheSetFlagsAndAClickToggles) {
  WindowedRoot();
  CPropertyTestRecord ptr;
  ptr.ptr_bcfFlags = ButtonControlFlags(BCF_PUSHED | BCF_FLAT);
  Bound("ptr_bcfFlags", {&ptr});
  Mouse({50, 20}, MET_LMOUSE_DOWN);
  Mouse({50, 20}, MET_LMOUSE_UP);
  const std::vector<std::string> astrMenu = MetaTestMenuCaptions();
  ASSERT_GE(astrMenu.size(), 3u);
  EXPECT_EQ(astrMenu[0], "Control is pushed");
  EXPECT_EQ(astrMenu[2], "Button acts as flat button control");
  CGuiNode *pgnFlat = MetaTestMenuControl("Button acts as flat button control");
  CGuiNode *pgnPushable = MetaTestMenuControl("Button acts as push button control");
  ASSERT_NE(pgnFlat, nullptr);
  ASSERT_NE(pgnPushable, nullptr);
  EXPECT_TRUE(IMenuCheck::IsChecked(static_cast<IMenuCheck *>(guiGetObjectInterface(pgnFlat))));
  EXPECT_FALSE(IMenuCheck::IsChecked(static_cast<IMenuCheck *>(guiGetObjectInterface(pgnPushable))));
  // The item's box is read next, so the menu has to be laid out first.
  guiRunResizePass();
  Box2l box;
  guiGetNodeTranslatedBox(box, pgnFlat);
  const Vector2l vItem = {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  Mouse(vItem, MET_LMOUSE_DOWN);
  Mouse(vItem, MET_LMOUSE_UP);
  RunAfterDispatch();
  // The flag was set before the click, so the toggle clears it and leaves the other one.
  EXPECT_EQ(ptr.ptr_bcfFlags, BCF_PUSHED);
}
