/*
 * Tests a radio control: its items and their layout, selection by key, by button and by
 * identifier, and its binding to an enumeration member. Each item in rc_ariItems holds an
 * identifier, a value and a handle to its button. A selection switches the buttons on or off and
 * sends Message.SelectionChanged, which the fixture counts. When bound, the control reads the
 * member on idle and writes it back on a selection.
 */
#include <string>
#include <vector>

#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/controls/basic/radio_button.h"
#include "gui/controls/basic/radio_control.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/input/keyboard_controller.h"
#include "gui/core/input/shortcut_keys.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/console_capture.h"

// A stand-in for an item's button that wants a given size.
class CSizedTestControl : public CBaseControl {
public:
  MD_DECLARE_TYPE()
  Vector2l stc_vDesired = Vector2l(-1, -1);
  // Hands out the size as set, including the default of -1, which stands for a button that has no
  // desired size.
  void GetDesiredSize(Vector2l &vOut) override { vOut = stc_vDesired; }
};

// Choices of which only some are described, as a page offers them.
enum TestRadioChoice : SLONG {
  // The values leave gaps, so an item's value cannot be mistaken for its position: the second item
  // offered has value 7, not 1.
  TRC_SMALL = 3,
  TRC_HIDDEN = 5,
  TRC_LARGE = 7,
};

// The bound test gets its items from this registration: the texts become the buttons' captions,
// and TRC_HIDDEN gets no button.
MD_DECLARATIONS(GuiAugmentsTest) {
  MD_CLASS(CSizedTestControl, CBaseControl, 1)
  MD_END_CLASS()
  MD_ENUM(TestRadioChoice, 0)
    MD_VALUE(TRC_SMALL, "Small")
    MD_VALUE(TRC_HIDDEN, "")
    MD_VALUE(TRC_LARGE, "Large")
  MD_END_ENUM()
}

namespace {
// The receiver is the counter passed on subscribing, so each event adds one to the fixture's
// rc_ctChanged.
ULONG CountSelectionChange(void *pv, CGuiObject *) {
  (*static_cast<INDEX *>(pv))++;
  return 0;
}

class RadioControl : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    rc_prci = guiCreateRadioControl(af_pgnRoot, CGNodeRect::FromFixed(0, 0, 200, 100), Id("Radio"));
    ASSERT_NE(rc_prci, nullptr);
    rc_prc = guiGetTypedImpl<CRadioControl>(rc_prci);
    // Subscribed before the first item is added, so an event sent by adding would be counted too.
    guiSubscribeEvent(rc_prc, Id("Message.SelectionChanged"), &rc_ctChanged, &CountSelectionChange);
  }
  // Without a given identifier the empty one is passed on, which asks the control to generate one.
  // The result is the identifier the item really has.
  IDENT Add(const char *strCaption, INDEX iValue, const char *strIdent = nullptr) {
    return IRadioControl::AddItem(rc_prci, strCaption, iValue, strIdent != nullptr ? Id(strIdent) : IDENT());
  }
  // Whether each item's button is on, in order.
  std::vector<BOOL> OnStates(void) {
    std::vector<BOOL> abOn;
    for (INDEX i = 0; i < rc_prc->rc_ariItems.Count(); i++) {
      // The cast is unchecked, so this may be used only while the items hold real radio buttons,
      // not CSizedTestControl.
      abOn.push_back(static_cast<CRadioButton *>(rc_prc->rc_ariItems[i].ri_hrbButton.Get())->IsOn());
    }
    return abOn;
  }
  static void Key(SLONG slKey) {
    // Press and release go together, so that no key is still held when the next one is sent.
    guiGetKeyboardController()->HandleKeyboardEvent(KET_KEY_PRESS, slKey, 0);
    guiGetKeyboardController()->HandleKeyboardEvent(KET_KEY_RELEASE, slKey, 0);
  }
  IRadioControl *rc_prci = nullptr;
  CRadioControl *rc_prc = nullptr;
  INDEX rc_ctChanged = 0;
};
}  // namespace

TEST_F(RadioControl, ItemsWithoutIdentifiersGetTheFirstFreeGeneratedOne) {
  EXPECT_EQ(Add("A", 0), Id("GNR_RadioButtonID_0"));
  EXPECT_EQ(Add("B", 1), Id("GNR_RadioButtonID_1"));
  EXPECT_EQ(rc_ctChanged, 0);
  EXPECT_EQ(IRadioControl::GetSelected(rc_prci), IDENT());

  // The first control already has items named 0 and 1, yet here only the given 0 counts as taken,
  // so names are unique within one control. The given name takes its number although it is in
  // lower case.
  IRadioControl *prciOther = guiCreateRadioControl(af_pgnRoot, CGNodeRect::FromFixed(0, 0, 10, 10), IDENT());
  EXPECT_EQ(IRadioControl::AddItem(prciOther, "Given", 0, Id("gnr_radiobuttonid_0")), Id("gnr_radiobuttonid_0"));
  EXPECT_EQ(IRadioControl::AddItem(prciOther, "Made", 1, IDENT()), Id("GNR_RadioButtonID_1"));
}

TEST_F(RadioControl, TheButtonsAreStackedAtTheirHeightsOverTheFullWidth) {
  Add("First", 0);
  Add("Second", 1);
  // The buttons' boxes are settled by the layout pass, so they are read after it.
  guiRunResizePass();
  PIX pixTop = 0;
  for (INDEX i = 0; i < rc_prc->rc_ariItems.Count(); i++) {
    CGuiNode *pgn = rc_prc->rc_ariItems[i].ri_hrbButton.Get();
    Vector2l v;
    pgn->GetDesiredSize(v);
    Box2l box;
    guiGetNodeAbsoluteBox(box, pgn);
    // Each button starts where the one before it ends, with no gap between them.
    EXPECT_EQ(box, Box2l(0, pixTop, 200, pixTop + v.y));
    pixTop += v.y;
  }
}

TEST_F(RadioControl, ButtonsWithoutAndWithADesiredSizeMakeTheControlsSize) {
  Vector2l v;
  rc_prc->GetDesiredSize(v);
  EXPECT_EQ(v, Vector2l(0, 0));
  // The width is the widest button's, 120. The heights add up: the button with no desired size
  // counts as 16, the other as 20, which makes 36.
  for (const Vector2l &vButton : {Vector2l(-1, -1), Vector2l(120, 20)}) {
    CSizedTestControl *pstc = guiNewControlPair<CSizedTestControl, ITestControl>(Id("Control.Test"));
    pstc->stc_vDesired = vButton;
    guiSetNodeParent(pstc, rc_prc);
    // The item is put in by hand, because AddItem would make a radio button of its own.
    RadioItem &ri = rc_prc->rc_ariItems.Push();
    ri.ri_hrbButton = pstc;
  }
  rc_prc->GetDesiredSize(v);
  EXPECT_EQ(v, Vector2l(120, 36));
}

TEST_F(RadioControl, KeysMoveTheSelectionAndWrap) {
  Add("A", 0);
  Add("B", 1);
  Add("C", 2);
  // The control's commands follow it while it has the focus.
  guiFireEvent(rc_prc, Id("Event.Activate"));
  struct Step {
    SLONG slKey;
    const char *strSelected;
  };
  // clang-format off
  const Step astep[] = {
    {KEY_UP,   "GNR_RadioButtonID_2"},  // nothing selected: the last
    {KEY_DOWN, "GNR_RadioButtonID_0"},  // from the last to the first
    {KEY_UP,   "GNR_RadioButtonID_2"},  // from the first to the last
    {KEY_HOME,       "GNR_RadioButtonID_0"},
    {KEY_DOWN, "GNR_RadioButtonID_1"},
    {KEY_END,        "GNR_RadioButtonID_2"},
  };
  // clang-format on
  for (const Step &step : astep) {
    SCOPED_TRACE(step.slKey);
    Key(step.slKey);
    EXPECT_EQ(IRadioControl::GetSelected(rc_prci), Id(step.strSelected));
  }
  // One event for each of the six keys, as each of them lands on a different item than the one
  // before.
  EXPECT_EQ(rc_ctChanged, 6);
  EXPECT_EQ(OnStates(), (std::vector<BOOL>{FALSE, FALSE, TRUE}));
}

TEST_F(RadioControl, AnUnknownIdentifierDeselectsAndReportsWithoutAnEvent) {
  const IDENT idA = Add("A", 0);
  Add("B", 1);
  IRadioControl::Select(rc_prci, idA);
  EXPECT_EQ(rc_ctChanged, 1);
  EXPECT_EQ(OnStates(), (std::vector<BOOL>{TRUE, FALSE}));
  // Opened after the valid selection, so it counts only the reports of the failing calls.
  CCodeGuardCounter cgc;
  IRadioControl::Select(rc_prci, Id("NoSuchItem"));
  EXPECT_EQ(cgc.Count(), 1);
  // The selection is lost without an event, so listeners are not told about it.
  EXPECT_EQ(rc_ctChanged, 1);
  EXPECT_EQ(IRadioControl::GetSelected(rc_prci), IDENT());
  EXPECT_EQ(OnStates(), (std::vector<BOOL>{FALSE, FALSE}));
  // No item has the value 7: the result is the empty identifier, and a second report is made.
  EXPECT_EQ(IRadioControl::GetItemOfValue(rc_prci, 7), IDENT());
  EXPECT_EQ(cgc.Count(), 2);
}

TEST_F(RadioControl, RemovingTheSelectedItemTellsOnceAndLeavesNoneSelected) {
  Add("A", 0);
  const IDENT idB = Add("B", 1);
  Add("C", 2);
  IRadioControl::Select(rc_prci, idB);
  // Drops the event of the selection above, so that the 1 below belongs to the removal.
  rc_ctChanged = 0;
  // Fetched first, because the item that holds the handle is gone after the removal.
  CGuiNode *pgnButton = rc_prc->rc_ariItems[1].ri_hrbButton.Get();
  rc_prc->RemoveItem(idB);
  EXPECT_EQ(rc_ctChanged, 1);
  EXPECT_EQ(IRadioControl::GetSelected(rc_prci), IDENT());
  EXPECT_TRUE(guiIsNodeTerminated(pgnButton));
  ASSERT_EQ(rc_prc->rc_ariItems.Count(), 2);
  // The remaining items keep their identifiers: C is now at index 1 but is still number 2.
  EXPECT_EQ(IRadioControl::GetItemOfValue(rc_prci, 2), Id("GNR_RadioButtonID_2"));
  // The one after it moved up into its place.
  guiRunResizePass();
  Box2l box;
  guiGetNodeAbsoluteBox(box, rc_prc->rc_ariItems[1].ri_hrbButton.Get());
  Vector2l v;
  rc_prc->rc_ariItems[0].ri_hrbButton.Get()->GetDesiredSize(v);
  EXPECT_EQ(box.y0, v.y);
}

TEST_F(RadioControl, AButtonsRequestSelectsItsItemAndAButtonWithoutItemIsRefused) {
  Add("A", 0);
  Add("B", 1);
  CGuiNode *pgnB = rc_prc->rc_ariItems[1].ri_hrbButton.Get();
  // The control answers 1 when it has selected the item, and 0 below when it finds none for the
  // button.
  EXPECT_EQ(guiFireEvent(pgnB, Id("Message.RequestSelection")), 1u);
  EXPECT_EQ(IRadioControl::GetSelected(rc_prci), Id("GNR_RadioButtonID_1"));
  EXPECT_EQ(OnStates(), (std::vector<BOOL>{FALSE, TRUE}));
  // A button whose item is gone asks in vain.
  CGuiNode *pgnA = rc_prc->rc_ariItems[0].ri_hrbButton.Get();
  // Only the item goes; the button stays a child of the control, so its request still arrives.
  rc_prc->rc_ariItems.RemoveAt(0);
  CCodeGuardCounter cgc;
  EXPECT_EQ(guiFireEvent(pgnA, Id("Message.RequestSelection")), 0u);
  EXPECT_EQ(cgc.Count(), 1);
  EXPECT_EQ(IRadioControl::GetSelected(rc_prci), Id("GNR_RadioButtonID_1"));
}

TEST_F(RadioControl, BoundToAnEnumerationItOffersTheDescribedValuesAndWritesTheChoice) {
  TestRadioChoice trc = TRC_LARGE;
  CDataPathObjectList dpol(mdGetType<TestRadioChoice>());
  dpol.AddObject(&trc);
  guiBindControlToObject(rc_prc, &dpol);
  ASSERT_EQ(rc_prc->rc_ariItems.Count(), 2);
  EXPECT_STREQ(guiAsControl(rc_prc->rc_ariItems[0].ri_hrbButton.Get())->GetCaption().Text(), "Small");
  EXPECT_EQ(rc_prc->rc_ariItems[0].ri_iValue, TRC_SMALL);
  EXPECT_EQ(rc_prc->rc_ariItems[1].ri_iValue, TRC_LARGE);

  // The member's value is read on idle.
  Idle();
  EXPECT_EQ(IRadioControl::GetSelected(rc_prci), rc_prc->rc_ariItems[1].ri_idIdent);
  // Selecting writes the member at once, with no idle in between.
  IRadioControl::Select(rc_prci, rc_prc->rc_ariItems[0].ri_idIdent);
  EXPECT_EQ(trc, TRC_SMALL);

  // A value no item carries: an error, and the selection stays.
  CConsoleCapture cc;
  // Changed behind the control's back, so it has to be told through OnDataChanged.
  trc = TRC_HIDDEN;
  rc_prc->OnDataChanged();
  EXPECT_EQ(cc.Count("Can't find item with set member index in radio control"), 1u);
  EXPECT_EQ(IRadioControl::GetSelected(rc_prci), rc_prc->rc_ariItems[0].ri_idIdent);
  EXPECT_FALSE(rc_prc->ReadValue());

  // Nothing selected to write: an error, and the member keeps its value.
  rc_prc->SelectItem(IDENT(), FALSE);
  // The member still holds TRC_HIDDEN, which no item could have written, so finding it unchanged
  // shows that nothing was stored.
  rc_prc->WriteValue();
  EXPECT_EQ(cc.Count("Can't find selected item in radio control"), 1u);
  EXPECT_EQ(trc, TRC_HIDDEN);
  guiClearControlDataPath(rc_prc);

  // A member that is no enumeration offers nothing.
  INDEX iPlain = 0;
  CDataPathObjectList dpolPlain(mdFindDataTypeByName("INDEX"));
  dpolPlain.AddObject(&iPlain);
  CCodeGuardCounter cgc;
  guiBindControlToObject(rc_prc, &dpolPlain);
  EXPECT_GE(cgc.Count(), 1);
  // The two items of the enumeration are gone as well.
  EXPECT_EQ(rc_prc->rc_ariItems.Count(), 0);
  // The list and the value are locals of this test while the control lives on until the fixture's
  // teardown, so the path is cleared before they go.
  guiClearControlDataPath(rc_prc);
}
