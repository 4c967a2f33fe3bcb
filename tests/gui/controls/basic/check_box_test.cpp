/*
 * Tests a check box that shows and edits a word in one or several records. A data path starts at a
 * list of records and leads to a member; idle passes read the words into the state, and a toggle
 * writes them back and fires one state event. Differing words show as mixed, and an empty list or
 * a member of an unsuitable type shows as no data. An unbound box keeps its state itself. The
 * fixture counts the writes through an observer and the events through a subscription.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/meta/types/declare.h"
#include "gui/augments/activation/tab_stop_augment.h"
#include "gui/controls/basic/check_box_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/meta/data_path.h"
#include "gui/controls/meta/data_path_root.h"
#include "gui/core/nodes/data_path_walks.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/input/gui_events.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/gui/controls/event_counter.h"

// The bound record: one member the check box can edit and a narrower one it has to leave alone.
class CCheckTestRecord : public CObject {
public:
  MD_DECLARE_TYPE()
  SLONG ctr_slWord = 0;
  UBYTE ctr_ubNarrow = 0;
};

// Data paths find members by the names registered here, so a new member needs an entry before
// BoundBox can bind to it.
MD_DECLARATIONS(GuiAugmentsTest) {
  MD_CLASS(CCheckTestRecord, CObject, 1)
    MD_MEMBER(SLONG, ctr_slWord, 1, 0)
    MD_MEMBER(UBYTE, ctr_ubNarrow, 2, 0)
  MD_END_CLASS()
}

namespace {
// Outside the fixture because the observer is a plain function registered without a receiver.
// SetUp sets it back to zero for each test.
INDEX _ctCheckBoxWrites = 0;
void CountCheckBoxWrite(void *, CDataType *, void *, CDataType *, void *) { _ctCheckBoxWrites++; }

class CheckBox : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    // The list has to know its element type so that a path can go on from it to a member of the
    // record.
    cb_root.dpol_pdtElement = mdGetType<CCheckTestRecord>();
    _ctCheckBoxWrites = 0;
    guiAddDataPathObserver(&CountCheckBoxWrite, nullptr);
  }
  void TearDown(void) override {
    // Takes the same function and receiver as the registration in SetUp; keep the two calls in
    // step.
    guiRemoveDataPathObserver(&CountCheckBoxWrite, nullptr);
    ControlFixture::TearDown();
  }
  // A check box bound to the member of the records, counting its state
  // events.
  CCheckBoxControl *BoundBox(std::initializer_list<CCheckTestRecord *> apctr, const char *strMember = "ctr_slWord") {
    cb_root.RemoveAll();
    // The list refers to the caller's records, as the writes show up in them. They live on the
    // test's stack, so the bound tests clear the data path before they return.
    for (CCheckTestRecord *pctr : apctr) cb_root.AddObject(pctr);
    CCheckBoxControl *pcbc = NewBox();
    CDataPath dpRoot;
    dpRoot.InitWithRoot(&cb_root);
    CDataPath dp;
    EXPECT_TRUE(dpRoot.FindChild(dp, strMember));
    guiSetControlDataPath(pcbc, dp, "");
    // Zeroed and subscribed after the binding, so that the count covers what the test does and not
    // the first read.
    cb_ctStateEvents = 0;
    guiSubscribeEvent(pcbc, Id("State changed event"), &cb_ctStateEvents, &CountEvent);
    return pcbc;
  }
  CCheckBoxControl *NewBox(const Box2l &box = {10, 10, 110, 30}) {
    CCheckBoxControl *pcbc =
        static_cast<CCheckBoxControl *>(guiCreateControl(af_pgnRoot, Id("Control.CheckBox"), box, IDENT()));
    EXPECT_NE(pcbc, nullptr);
    return pcbc;
  }
  CDataPathObjectList cb_root;
  INDEX cb_ctStateEvents = 0;
};
}  // namespace

TEST_F(CheckBox, TheTypeAndItsSetUp) {
  CCheckBoxControl *pcbc = NewBox();
  EXPECT_EQ(guiGetControlStyle(pcbc), Id("Control.CheckBox"));
  EXPECT_NE(pcbc->bc_ulControlFlags & BCF_SYNC_ALLWAYS, 0u);
  EXPECT_NE(guiGetTabStopAugment(pcbc), nullptr);
  EXPECT_EQ(pcbc->GetState(), CBS_UNCHECKED);
  // The hexadecimal literal is unsigned in C++, so both sides are cast to compare the same signed
  // value.
  EXPECT_EQ(SLONG(CBS_NODATA), SLONG(0xFEFEFEFE));
  EXPECT_EQ(guiGetColor(Id("Color.CheckBoxFill_Enabled")), 0xFFFFFFFFu);
  EXPECT_EQ(guiGetColor(Id("Color.CheckBoxFill_Disabled")), 0xFFD4D0C8u);
  pcbc->SetCaption("&Option");
  EXPECT_STREQ(pcbc->GetCaption().Text(), "&Option");
}

TEST_F(CheckBox, MixedWordsBecomeCheckedWithOneEvent) {
  CCheckTestRecord ctrA, ctrB;
  ctrB.ctr_slWord = 5;
  CCheckBoxControl *pcbc = BoundBox({&ctrA, &ctrB});
  // The words are 0 and 5. They differ, so neither record decides the state.
  EXPECT_EQ(pcbc->GetState(), CBS_MIXED);
  pcbc->OnMouse(MET_LMOUSE_DOWN, {5, 5});
  EXPECT_EQ(pcbc->GetState(), CBS_CHECKED);
  EXPECT_EQ(ctrA.ctr_slWord, 1);
  // The 5 is replaced as well: checked means 1 in each record, not just some value other than
  // zero.
  EXPECT_EQ(ctrB.ctr_slWord, 1);
  EXPECT_EQ(cb_ctStateEvents, 1);
  guiClearControlDataPath(pcbc);
}

TEST_F(CheckBox, OnlyTheDifferingWordIsWritten) {
  CCheckTestRecord ctrA, ctrB;
  ctrA.ctr_slWord = 1;
  CCheckBoxControl *pcbc = BoundBox({&ctrA, &ctrB});
  ASSERT_EQ(pcbc->GetState(), CBS_MIXED);
  // Drops whatever the binding may have counted, so that the writes of the click stand alone.
  _ctCheckBoxWrites = 0;
  // Through the mouse controller, as a user clicks.
  Mouse({20, 20}, MET_LMOUSE_DOWN);
  Mouse({20, 20}, MET_LMOUSE_UP);
  EXPECT_EQ(ctrA.ctr_slWord, 1);
  EXPECT_EQ(ctrB.ctr_slWord, 1);
  // ctrA holds 1 already, so the click writes only ctrB, from 0 to 1.
  EXPECT_EQ(_ctCheckBoxWrites, 1);  // one member level of one object
  EXPECT_EQ(cb_ctStateEvents, 1);
  guiClearControlDataPath(pcbc);
}

TEST_F(CheckBox, NoDataShowsItselfAndIgnoresClicks) {
  OpenCanvas(120, 20);
  CCheckTestRecord ctr;
  CCheckBoxControl *pcbc = BoundBox({&ctr});
  // The control stays bound while the list loses its only record. The idle pass then reads a path
  // without objects and sets the no data state.
  cb_root.RemoveAll();
  Idle();
  EXPECT_EQ(pcbc->GetState(), CBS_NODATA);
  pcbc->cbc_bAllowAutoCaption = TRUE;
  EXPECT_STREQ(pcbc->GetShownCaption().Text(), "(no data)");
  pcbc->OnMouse(MET_LMOUSE_DOWN, {5, 5});
  EXPECT_EQ(pcbc->GetState(), CBS_NODATA);
  EXPECT_EQ(cb_ctStateEvents, 0);
  // No box: nothing of the box's fill or border.
  SetColor("Color.CheckBoxFill_Enabled", 0xFF123456u);
  // The fill has a colour of its own here, so counting that colour shows whether a box was painted
  // at all.
  pcbc->PaintContent(cf_pdp);
  EXPECT_EQ(CountColor(0xFF123456u), 0);
  // The automatic caption of the other states.
  const struct {
    CheckBoxState cbs;
    const char *strCaption;
  } acase[] = {{CBS_CHECKED, "True"}, {CBS_UNCHECKED, "False"}, {CBS_MIXED, "(mixed)"}, {CheckBoxState(7), "(error!)"}};
  for (const auto &c : acase) {
    // No idle pass runs within the loop, since a reread of the empty list would bring back the no
    // data state.
    pcbc->SetState(c.cbs);
    EXPECT_STREQ(pcbc->GetShownCaption().Text(), c.strCaption);
  }
  guiClearControlDataPath(pcbc);
}

TEST_F(CheckBox, IndeterminateCyclesThroughMixed) {
  CCheckTestRecord ctr;
  CCheckBoxControl *pcbc = BoundBox({&ctr});
  pcbc->cbs_bAllowIndeterminated = TRUE;
  // From 0 the word goes to 1, then -1, then 0 again, so mixed is stored as -1. The modification
  // request afterwards starts the same cycle over with 1.
  for (SLONG slExpected : {1, -1, 0}) {
    EXPECT_TRUE(guiExecuteControl(pcbc));
    EXPECT_EQ(ctr.ctr_slWord, slExpected);
  }
  EXPECT_EQ(cb_ctStateEvents, 3);
  // The modification request toggles as well.
  guiSendMessage(pcbc, Id("Message.ModificationRequested"));
  EXPECT_EQ(ctr.ctr_slWord, 1);
  guiClearControlDataPath(pcbc);
}

TEST_F(CheckBox, SetStateWritesNothingAndTheNextReadRestores) {
  CCheckTestRecord ctr;
  CCheckBoxControl *pcbc = BoundBox({&ctr});
  guiSetCheckBoxState(pcbc, CBS_CHECKED);
  EXPECT_EQ(guiGetCheckBoxState(pcbc), CBS_CHECKED);
  EXPECT_EQ(ctr.ctr_slWord, 0);
  // The reread finds the word still at 0, and that overrides the state set by the call.
  Idle();
  EXPECT_EQ(pcbc->GetState(), CBS_UNCHECKED);
  guiClearControlDataPath(pcbc);
}

TEST_F(CheckBox, ANarrowValueIsNotTouched) {
  CCheckTestRecord ctr;
  ctr.ctr_ubNarrow = 3;
  CCheckBoxControl *pcbc = BoundBox({&ctr}, "ctr_ubNarrow");
  EXPECT_EQ(pcbc->GetState(), CBS_NODATA);
  // Puts the control into an ordinary state first, so that the no data state is not what stops the
  // toggle. The 3 has to survive the attempt to write.
  pcbc->SetState(CBS_UNCHECKED);
  pcbc->OnExecute();
  EXPECT_EQ(ctr.ctr_ubNarrow, 3);
  EXPECT_EQ(ctr.ctr_slWord, 0);
  guiClearControlDataPath(pcbc);
}

TEST_F(CheckBox, PaintsByAlignmentAndLock) {
  OpenCanvas(120, 20);
  SetColor("Color.CheckBoxFill_Enabled", 0xFF123456u);
  SetColor("Color.CheckBoxFill_Disabled", 0xFF654321u);
  CCheckBoxControl *pcbc = NewBox({0, 0, 120, 20});
  pcbc->SetCaption("Opt");
  pcbc->SetState(CBS_CHECKED);
  Idle();
  // Right alignment: the box first, 4 pixels in; the caption after it.
  pcbc->PaintContent(cf_pdp);
  // Kept as the reference for the locked box, which must paint the same number of pixels in the
  // other colour.
  const INDEX ctEnabledFill = CountColor(0xFF123456u);
  EXPECT_GT(ctEnabledFill, 0);
  const Box2l boxBox = {0, 0, 20, 20};
  // The whole fill lies within the left 20 x 20 pixels, so the box comes before the caption.
  EXPECT_EQ(CountColor(0xFF123456u, &boxBox), ctEnabledFill);
  // Locked: the disabled fill.
  guiDisableControl(pcbc);
  ClearCanvas();
  pcbc->PaintContent(cf_pdp);
  EXPECT_EQ(CountColor(0xFF123456u), 0);
  EXPECT_EQ(CountColor(0xFF654321u), ctEnabledFill);
  guiEnableControl(pcbc);
  // Mixed takes the disabled fill even when enabled.
  pcbc->SetState(CBS_MIXED);
  ClearCanvas();
  pcbc->PaintContent(cf_pdp);
  EXPECT_GT(CountColor(0xFF654321u), 0);
  // Left alignment: the box after the caption (three characters of five).
  pcbc->SetState(CBS_UNCHECKED);
  pcbc->cbc_cbaAlignment = CBA_LEFT;
  ClearCanvas();
  pcbc->PaintContent(cf_pdp);
  // No fill is left of x = 20 now, while some lies in 15..40, so the box has moved to somewhere
  // within 20..40.
  EXPECT_EQ(CountColor(0xFF123456u, &boxBox), 0);
  const Box2l boxAfterText = {15, 0, 40, 20};
  EXPECT_GT(CountColor(0xFF123456u, &boxAfterText), 0);
}

TEST_F(CheckBox, AnUnboundBoxTellsItsOwnerOfEveryToggle) {
  CCheckBoxControl *pcbc = NewBox();
  INDEX ctEvents = 0;
  guiSubscribeEvent(pcbc, Id("State changed event"), &ctEvents, &CountEvent);
  EXPECT_TRUE(guiExecuteControl(pcbc));
  EXPECT_EQ(pcbc->GetState(), CBS_CHECKED);
  EXPECT_TRUE(guiExecuteControl(pcbc));
  EXPECT_EQ(pcbc->GetState(), CBS_UNCHECKED);
  // With no data bound each toggle still fires once, and the state stays in the control.
  EXPECT_EQ(ctEvents, 2);
}
