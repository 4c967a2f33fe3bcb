/*
 * Checks how an edit box exchanges its text with a value, either one reached through a data path
 * or one held by the box itself. The tests lean on the split between the edited text, which
 * SetText changes at once, and the value, which changes when the text is applied or the box loses
 * focus. Bound cases put records in one shared root, bind a new box to a member, drive the box and
 * read the record back. Focus changes need an idle step before their effect can be checked. The
 * second suite covers the free functions that take a plain control pointer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gui/augments/state/dialog_augment.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "tests/gui/controls/text/edit_box_fixture.h"
#include "tests/gui/core/file_browser_cancel.h"
#include "tests/support/code_guard_counter.h"

namespace {

class EditBoxBinding : public EditBoxFixture {
protected:
  void SetUp(void) override {
    EditBoxFixture::SetUp();
    // The element type is set before a path is made, because MemberPath looks the member up by
    // name and fails the test if it isn't found.
    ebb_root.dpol_pdtElement = mdGetType<CEditTestRecord>();
  }
  // A box of the type bound to the member of the records.
  CEditControl *BoundBox(const char *strType, const char *strMember, std::initializer_list<CEditTestRecord *> aper) {
    // The root is shared by the boxes of a test, so emptying it also changes what a box that is
    // still bound resolves to. The records are added by address and stay the caller's, which is
    // why the tests clear a box's path before they move on to other records.
    ebb_root.RemoveAll();
    for (CEditTestRecord *per : aper) ebb_root.AddObject(per);
    CEditControl *pec = NewBox(strType);
    guiSetControlDataPath(pec, MemberPath(&ebb_root, strMember), "");
    return pec;
  }
  // Live subscriptions of an event of the node.
  static INDEX Subscribers(CGuiNode *pgn, const char *strEvent) {
    // Purging comes first so that subscriptions already dropped don't enter the count.
    guiPurgeEventHolders();
    CStaticStackArray<IDENT> aid;
    guiListSubscribedEvents(guiGetNodeEventHolder(pgn), GEL_SIMPLE, aid);
    INDEX ct = 0;
    for (INDEX i = 0; i < aid.Count(); i++) ct += aid[i] == Id(strEvent) ? 1 : 0;
    return ct;
  }
  CDataPathObjectList ebb_root;
};
}  // namespace

TEST_F(EditBoxBinding, AppliedTextIsTrimmedByType) {
  // The same input goes through all four types: the plain box stores both outer blanks, the other
  // three store "two words". The inner blank stays in each case.
  const struct {
    const char *strType;
    const char *strStored;
  } acase[] = {
      {"Control.TextBox_SL", "  two words "},
      {"Control.TextBox_Thin_SL", "two words"},
      {"Control.TextBox_Naked_SL", "two words"},
      {"Control.TextBox_Labeled_SL", "two words"},
  };
  for (const auto &c : acase) {
    CEditTestRecord etr;
    etr.etr_strText = "old";
    CEditControl *pec = BoundBox(c.strType, "etr_strText", {&etr});
    EXPECT_EQ(Text(pec), "old") << c.strType;
    pec->SetText("  two words ");
    EXPECT_STREQ(etr.etr_strText.Text(), "old");  // typing alone writes nothing
    pec->ApplyText();
    EXPECT_STREQ(etr.etr_strText.Text(), c.strStored) << c.strType;
    // Unbinds while the record still exists; etr ends with this pass of the loop.
    guiClearControlDataPath(pec);
  }
}

TEST_F(EditBoxBinding, TextThatDoesNotParseRevertsToTheValue) {
  CEditTestRecord etr;
  etr.etr_fValue = 1.5f;
  CEditControl *pec = BoundBox("Control.TextBox_Naked_SL", "etr_fValue", {&etr});
  EXPECT_EQ(Text(pec), "1.5");
  pec->SetText("seven");
  pec->ApplyText();
  // The failed parse leaves the record alone, and the box goes back to the stored value instead of
  // keeping "seven". 1.5 and 2.25 are exact in binary, so plain equality holds.
  EXPECT_EQ(etr.etr_fValue, 1.5f);
  EXPECT_EQ(Text(pec), "1.5");
  pec->SetText("2.25");
  pec->ApplyText();
  EXPECT_EQ(etr.etr_fValue, 2.25f);
}

TEST_F(EditBoxBinding, StatesWithoutOneValueEmptyOnFocus) {
  // Mixed: the empty text is parsed like typed text when the box is left.
  CEditTestRecord etrA, etrB;
  etrA.etr_strText = "a";
  etrB.etr_strText = "b";
  CEditControl *pecMixed = BoundBox("Control.TextBox_SL", "etr_strText", {&etrA, &etrB});
  EXPECT_EQ(Text(pecMixed), "(mixed)");
  Focus(pecMixed);
  EXPECT_EQ(Text(pecMixed), "");
  // Leaving the box is what applies the text here; no test code calls ApplyText. The one empty
  // text goes to both records, replacing "a" and "b".
  guiSetFocusedControl(nullptr);
  Idle();
  EXPECT_STREQ(etrA.etr_strText.Text(), "");
  EXPECT_STREQ(etrB.etr_strText.Text(), "");
  guiClearControlDataPath(pecMixed);
  // Error: parsing is refused and the holder's text returns.
  CEditTestRecord etr;
  CEditControl *pecError = BoundBox("Control.TextBox_SL", "etr_dValue", {&etr});
  EXPECT_EQ(Text(pecError), "(error)");
  Focus(pecError);
  EXPECT_EQ(Text(pecError), "");
  guiSetFocusedControl(nullptr);
  Idle();
  EXPECT_EQ(Text(pecError), "(error)");
  guiClearControlDataPath(pecError);
  // No data: nothing to edit, and nothing changes.
  CEditControl *pecNone = BoundBox("Control.TextBox_SL", "etr_strText", {&etr});
  // The box is bound while a record is present and loses it afterwards; the idle step lets it
  // notice.
  ebb_root.RemoveAll();
  Idle();
  EXPECT_EQ(Text(pecNone), "(no data)");
  Focus(pecNone);
  guiSetFocusedControl(nullptr);
  Idle();
  EXPECT_EQ(Text(pecNone), "(no data)");
  // Input cancelled: the value's text returns and leaving applies nothing.
  etr.etr_strText = "kept";
  CEditControl *pecCancel = BoundBox("Control.TextBox_SL", "etr_strText", {&etr});
  Focus(pecCancel);
  EXPECT_TRUE(Type(pecCancel, 0x40, "z"));
  guiSendMessage(pecCancel, Id("Message.InputCanceled"));
  guiSetFocusedControl(nullptr);
  Idle();
  EXPECT_STREQ(etr.etr_strText.Text(), "kept");
}

TEST_F(EditBoxBinding, ValueDrag) {
  // A float moves in steps that follow its size: 0.001 per unit at 0.5, 0.01 at 5, 0.1 at -50 and
  // 10 at 2000, so 5.0 dragged by 3 gives 5.03. Integers move by 1 per unit and stop at the ends
  // of their type, so 255 plus 1 stays 255 instead of wrapping to 0.
  const struct {
    const char *strMember;
    DOUBLE dFrom;
    SLONG slDX;
    DOUBLE dTo;
  } acase[] = {
      {"etr_fValue", 5.0, 3, 5.03},    {"etr_fValue", 0.5, -2, 0.498},  {"etr_fValue", 2000.0, 1, 2010.0},
      {"etr_fValue", -50.0, 4, -49.6}, {"etr_ubValue", 255, 1, 255},    {"etr_ubValue", 0, -1, 0},
      {"etr_ubValue", 200, 5, 205},    {"etr_sbValue", -128, -1, -128}, {"etr_sbValue", 127, 1, 127},
      {"etr_sbValue", -3, 2, -1},
  };
  for (const auto &c : acase) {
    CEditTestRecord etr;
    etr.etr_fValue = FLOAT(c.dFrom);
    // Each case fills all three members from dFrom, though it checks one. Converting an
    // out-of-range floating value to an integer type is undefined, so 2000 becomes 255 here and
    // -50 becomes 0.
    etr.etr_ubValue = UBYTE(std::clamp(c.dFrom, 0.0, 255.0));
    etr.etr_sbValue = SBYTE(std::clamp(c.dFrom, -128.0, 127.0));
    CEditControl *pec = BoundBox("Control.TextBox_Naked_SL_VC", c.strMember, {&etr});
    EXPECT_TRUE(pec->DragValue(c.slDX));
    const std::string strMember = c.strMember;
    if (strMember == "etr_fValue") {
      // The step arithmetic rounds, so floats are compared within a few units in the last place.
      EXPECT_FLOAT_EQ(etr.etr_fValue, FLOAT(c.dTo)) << c.dFrom << " " << c.slDX;
    } else if (strMember == "etr_ubValue") {
      EXPECT_EQ(etr.etr_ubValue, UBYTE(c.dTo)) << c.dFrom << " " << c.slDX;
    } else {
      EXPECT_EQ(etr.etr_sbValue, SBYTE(c.dTo)) << c.dFrom << " " << c.slDX;
    }
    guiClearControlDataPath(pec);
  }
  // The box's own limits hold as well.
  CEditTestRecord etr;
  etr.etr_ubValue = 10;
  CEditControl *pec = BoundBox("Control.TextBox_Naked_SL_VC", "etr_ubValue", {&etr});
  // 10 plus 5 would be 15, which the type could hold; the box's maximum cuts it to 12.
  pec->ec_fMaxValue = 12.0f;
  pec->DragValue(5);
  EXPECT_EQ(etr.etr_ubValue, 12);
  // Without a value there is nothing to drag.
  CEditControl *pecUnbound = NewBox("Control.TextBox_SL_VC");
  CCodeGuardCounter cgc;
  EXPECT_FALSE(pecUnbound->DragValue(1));
  // An upper bound, since a repeated run in the same process may find the report already spent.
  EXPECT_LE(cgc.Count(), 1);
}

TEST_F(EditBoxBinding, BrowseButtonFollowsTheFlagAndStays) {
  CEditTestRecord etr;
  CEditControl *pec = BoundBox("Control.TextBox_SL", "etr_strText", {&etr});
  EXPECT_TRUE(pec->ec_bBrowseButton);
  CBaseControl *pbcButton = guiFindControl(pec, Id("Ident.BrowseButton"), GFC_RECURSIVE);
  // An assertion that ends the test, because the next lines use the pointer.
  ASSERT_NE(pbcButton, nullptr);
  EXPECT_STREQ(pbcButton->GetCaption().Text(), "...");
  EXPECT_EQ(Subscribers(pbcButton, "Execute event"), 1);
  // The member loses the flag: the button stays and does nothing.
  pec->bc_pdpDataPath->dp_adpeElements[0].dpe_ulFlags &= ~ULONG(SMF_BROWSE);
  pec->ReadValue();
  EXPECT_FALSE(pec->ec_bBrowseButton);
  // Comparing pointers shows that the button was neither removed nor replaced; only its
  // subscription went.
  EXPECT_EQ(guiFindControl(pec, Id("Ident.BrowseButton"), GFC_RECURSIVE), pbcButton);
  EXPECT_EQ(Subscribers(pbcButton, "Execute event"), 0);
  // And gains it back: the same button serves again.
  pec->bc_pdpDataPath->dp_adpeElements[0].dpe_ulFlags |= SMF_BROWSE;
  pec->ReadValue();
  EXPECT_EQ(guiFindControl(pec, Id("Ident.BrowseButton"), GFC_RECURSIVE), pbcButton);
  EXPECT_EQ(Subscribers(pbcButton, "Execute event"), 1);
  // The browser answers "not confirmed": the text stays.
  pec->SetText("file.txt");
  // Without a window the idle step runs only in the windowless loop.
  WindowlessCancel wc;
  EXPECT_FALSE(pec->Browse());
  EXPECT_EQ(Text(pec), "file.txt");
  guiClearControlDataPath(pec);
}

TEST_F(EditBoxBinding, AnUnboundBoxTakesItsValueThroughTheControlInterface) {
  CEditControl *pec = NewBox("Control.TextBox_SL");
  guiSetEditText(pec, "first");
  EXPECT_EQ(Text(pec), "first");
  EXPECT_STREQ(guiGetEditText(pec).Text(), "first");
  // Typed text counts once applied.
  Focus(pec);
  EXPECT_TRUE(Type(pec, 0x40, "z"));
  EXPECT_STREQ(guiGetEditText(pec).Text(), "first");
  pec->ApplyText();
  // The typed letter replaced the whole text of the focused box, so the result is "z" and not
  // "firstz".
  EXPECT_STREQ(guiGetEditText(pec).Text(), "z");
  // Another type is a report and leaves the value.
  FLOAT f = 3.0f;
  CCodeGuardCounter cgc;
  // The box holds a text value, so a FLOAT target is refused and f keeps its 3.
  pec->GetValue(CMetaPointer(mdGetType<FLOAT>(), &f));
  EXPECT_EQ(f, 3.0f);
  EXPECT_LE(cgc.Count(), 1);
}

namespace {
// Adds nothing to the fixture; it gives these tests a suite name of their own, without the shared
// root.
class EditControlInterface : public EditBoxFixture {};
}  // namespace

TEST_F(EditControlInterface, FloatsAndTheEditedTextGoThroughTheBox) {
  CEditControl *pec = NewBox("Control.TextBox_SL");
  guiSetEditFloat(pec, 2.5f);
  EXPECT_EQ(guiGetEditFloat(pec), 2.5f);
  // The exact format of the float isn't fixed here, only that both ways of reading the text agree
  // and that it isn't empty.
  EXPECT_EQ(std::string(guiGetEditControlText(pec).Text()), Text(pec));
  EXPECT_NE(Text(pec), "");
  // Typed text is the edited text at once; the value changes once applied.
  pec->SetText("7.25");
  EXPECT_STREQ(guiGetEditControlText(pec).Text(), "7.25");
  EXPECT_EQ(guiGetEditFloat(pec), 2.5f);
  pec->ApplyText();
  EXPECT_EQ(guiGetEditFloat(pec), 7.25f);
  // A value of another type reads as 0.
  guiSetEditText(pec, "words");
  CCodeGuardCounter cgc;
  EXPECT_EQ(guiGetEditFloat(pec), 0.0f);
  EXPECT_LE(cgc.Count(), 1);
}

TEST_F(EditControlInterface, CursorReadOnlyAndLabelWidth) {
  CEditControl *pec = NewBox("Control.TextBox_Labeled_SL");
  pec->SetText("hello");
  guiSetEditCursor(pec, 3);
  EXPECT_EQ(guiGetEditCursor(pec), 3);
  // A position past the end is cut to the text's length, 5 for "hello".
  guiSetEditCursor(pec, 99);
  EXPECT_EQ(guiGetEditCursor(pec), 5);
  guiSetEditReadOnly(pec, TRUE);
  EXPECT_TRUE(pec->ec_bReadOnly);
  EXPECT_FALSE(pec->InsertText(0, u"x"));
  guiSetEditReadOnly(pec, FALSE);
  EXPECT_TRUE(pec->InsertText(0, u"x"));
  guiSetEditLabelWidth(pec, 40);
  EXPECT_EQ(pec->ec_pixLabelWidth, 40);
  // -1 is accepted as a width and is also what an untouched box holds, as the last check shows.
  guiSetEditLabelWidth(pec, -1);
  EXPECT_EQ(pec->ec_pixLabelWidth, -1);
  // A box without a label has no column to size.
  CEditControl *pecPlain = NewBox("Control.TextBox_SL");
  CCodeGuardCounter cgc;
  guiSetEditLabelWidth(pecPlain, 40);
  EXPECT_LE(cgc.Count(), 1);
  EXPECT_EQ(pecPlain->ec_pixLabelWidth, -1);
}

TEST_F(EditControlInterface, WhatIsNoEditBoxIsReportedAndAnswersNothing) {
  CTestControl *ptc = NewTestControl({0, 0, 20, 20});
  // The casts give both entries one type, which the braced list needs. A null pointer and a
  // control of another kind must get the same answers.
  for (CBaseControl *pbc : {static_cast<CBaseControl *>(nullptr), static_cast<CBaseControl *>(ptc)}) {
    // A new counter for each pass, so the limit of 7 covers the seven calls made on one pointer.
    CCodeGuardCounter cgc;
    guiSetEditFloat(pbc, 1.0f);
    EXPECT_EQ(guiGetEditFloat(pbc), 0.0f);
    EXPECT_STREQ(guiGetEditControlText(pbc).Text(), "");
    EXPECT_EQ(guiGetEditCursor(pbc), 0);
    guiSetEditCursor(pbc, 1);
    guiSetEditReadOnly(pbc, TRUE);
    guiSetEditLabelWidth(pbc, 1);
    // Each place reports once per process.
    EXPECT_LE(cgc.Count(), 7);
  }
}
