/*
 * Tests how clicks, keys and typed letters move the focus and the selection of a list. The two are
 * separate states: lc_iFocused is one index, each item has its own selected flag, and lc_iAnchor
 * marks where a Shift range starts. TextList makes one item per character, so results read as
 * short texts such as "abc". Tests that press shortcut keys focus the list first, while typed
 * letters go straight to its Keyboard method.
 */
#include <gtest/gtest.h>

#include "core/time/timer.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/shortcut_keys.h"
#include "tests/gui/controls/lists/list_control_fixture.h"

namespace {
class ListSelection : public ListFixture {
protected:
  // A details list of the texts, laid out.
  CListControl *TextList(const char *strTexts) {
    CListControl *plc = NewList();
    AddColumns(plc, 1, 200.0f);
    for (const char *pch = strTexts; *pch != 0; pch++) {
      const char ach[2] = {*pch, 0};
      AddTexts(plc, {ach});
    }
    Idle();
    return plc;
  }
  // Asks with TRUE, so the focused item stands in when none is selected; Selected reads the flags
  // alone and would give an empty text.
  static std::string Fallback(CListControl *plc) {
    CStaticStackArray<CListControlItem *> aplci;
    plc->GetSelectedItems(aplci, TRUE);
    std::string str;
    for (INDEX i = 0; i < aplci.Count(); i++) str += Text(aplci[i]);
    return str;
  }
};

class ListSearch : public ListFixture {};
}  // namespace

TEST_F(ListSelection, CtrlClicksAddTheFocusedItemAndToggle) {
  CListControl *plc = TextList("abcd");
  Click(plc, 0);
  EXPECT_EQ(Selected(plc), "");
  EXPECT_EQ(plc->lc_iFocused, 0);
  // The plain click only focused "a". The first Ctrl click takes it into the selection along with
  // "b"; the second takes "b" out again.
  Click(plc, 1, WND_MOD_CONTROL);
  EXPECT_EQ(Selected(plc), "ab");
  Click(plc, 1, WND_MOD_CONTROL);
  EXPECT_EQ(Selected(plc), "a");
}

TEST_F(ListSelection, ShiftClicksSelectFromTheAnchor) {
  CListControl *plc = TextList("abcde");
  Click(plc, 0);
  Click(plc, 3, WND_MOD_SHIFT);
  EXPECT_EQ(Selected(plc), "abcd");
  // The range is made anew from anchor 0, which the first Shift click left in place, so "c" and
  // "d" drop out.
  Click(plc, 1, WND_MOD_SHIFT);
  EXPECT_EQ(Selected(plc), "ab");
  EXPECT_EQ(plc->lc_iAnchor, 0);
  EXPECT_EQ(plc->lc_iFocused, 1);
}

TEST_F(ListSelection, PlainClickReleaseClearsAndTheFocusIsTheFallback) {
  CListControl *plc = TextList("abcd");
  Click(plc, 0);
  Click(plc, 2, WND_MOD_SHIFT);
  ASSERT_EQ(Selected(plc), "abc");
  // Subscribers outlive the test: the controls go with the GUI.
  static INDEX ctChanged;
  ctChanged = 0;
  guiSubscribeEvent(plc, Id("Selection changed"), &ctChanged, &CountListEvent);
  // Three items lose their selection in one event. The click also moves the focus to "d", which is
  // what Fallback then finds.
  Click(plc, 3);
  EXPECT_EQ(Selected(plc), "");
  EXPECT_EQ(ctChanged, 1);
  EXPECT_EQ(Fallback(plc), "d");
}

TEST_F(ListSelection, FocusMovesClearTheSelectionWhenSelectionIsDisabled) {
  CListControl *plc = TextList("abc");
  plc->lc_aplciItems[1]->lci_bSelected = TRUE;
  plc->lc_bSelectionEnabled = FALSE;
  // The move itself clears "b", selected above by hand; after it neither selecting one item nor
  // all of them has an effect.
  plc->SetFocusedItem(2, FALSE, TRUE);
  EXPECT_EQ(Selected(plc), "");
  plc->SelectItem(2);
  plc->SelectAllItems();
  EXPECT_EQ(Selected(plc), "");
}

TEST_F(ListSelection, PlainRightClickOnlyAsksForTheContextMenu) {
  CListControl *plc = TextList("abc");
  plc->lc_aplciItems[0]->lci_bSelected = TRUE;
  static INDEX actEvents[3];
  for (INDEX &ct : actEvents) ct = 0;
  const char *const astrEvents[] = {"Context menu required", "Selection changed", "Focus changed"};
  for (INDEX i = 0; i < 3; i++) guiSubscribeEvent(plc, Id(astrEvents[i]), &actEvents[i], &CountListEvent);
  const Vector2l v = ItemPoint(plc, 2);
  Mouse(v, MET_RMOUSE_DOWN);
  Mouse(v, MET_RMOUSE_UP);
  EXPECT_EQ(actEvents[0], 1);
  EXPECT_EQ(actEvents[1], 0);
  EXPECT_EQ(actEvents[2], 0);
  EXPECT_EQ(plc->lc_iFocused, 0);
  EXPECT_EQ(Selected(plc), "a");
  // With Ctrl the right button focuses and selects only the item.
  HoldModifiers(WND_MOD_CONTROL);
  Mouse(v, MET_RMOUSE_DOWN);
  HoldModifiers(WND_MOD_CONTROL, FALSE);
  EXPECT_EQ(actEvents[0], 1);
  EXPECT_EQ(plc->lc_iFocused, 2);
  EXPECT_EQ(Selected(plc), "c");
}

TEST_F(ListSelection, KeysToggleAndMoveTheFocus) {
  CListControl *plc = TextList("abcd");
  Focus(plc);
  Press(KEY_SPACE);
  EXPECT_EQ(Selected(plc), "a");
  // Shift with Down toggles the item it leaves, so "a" goes out of the selection as the focus
  // moves to 1. Insert below does the same from 2: "c" comes in and the focus goes to 3.
  Press(KEY_DOWN, WND_MOD_SHIFT);
  EXPECT_EQ(Selected(plc), "");
  EXPECT_EQ(plc->lc_iFocused, 1);
  Press(KEY_END);
  EXPECT_EQ(plc->lc_iFocused, 3);
  Press(KEY_LEFT);
  EXPECT_EQ(plc->lc_iFocused, 2);
  Press(KEY_INSERT);
  EXPECT_EQ(Selected(plc), "c");
  EXPECT_EQ(plc->lc_iFocused, 3);
  Press(0x30, WND_MOD_CONTROL);
  EXPECT_EQ(Selected(plc), "abcd");
  CCommandHandler *pch = guiFindCommandHandler(Id("CommandHandler.ListControl"));
  ASSERT_NE(pch, nullptr);
  EXPECT_EQ(pch->ch_arcCommands.Count(), 20);
  EXPECT_EQ(pch->FindShortcutCode(nullptr, Id("ToggleItemSelectionAndMoveRight")), 132u);
}

TEST_F(ListSelection, ArrowDownInTheIconViewFindsTheItemBelow) {
  CListControl *plc = NewList();
  AddColumns(plc, 1);
  plc->SetViewMode(2);
  for (INDEX i = 0; i < 5; i++) AddCell(plc, 50, 20);
  SizeClient(plc, 120, 100);
  Focus(plc);
  plc->SetFocusedItem(1, FALSE, TRUE);
  // Two 50 pixel cells fit in 120, so the rows are 0 1, 2 3 and 4. Item 1 has its centre at x =
  // 75; below it lies item 3, while item 4 spans only 0 to 50.
  Press(KEY_DOWN);
  EXPECT_EQ(plc->lc_iFocused, 3);
  // Nothing below the centre: the last item.
  Press(KEY_DOWN);
  EXPECT_EQ(plc->lc_iFocused, 4);
}

TEST_F(ListSelection, PageDownMovesTheOffsetByNineTenths) {
  CListControl *plc = NewList();
  AddColumns(plc, 1);
  for (INDEX i = 0; i < 30; i++) AddCell(plc, 50, 10);
  SizeClient(plc, 200, 100);
  ASSERT_EQ(guiGetClientBox(plc).y1 - guiGetClientBox(plc).y0, 100);
  Focus(plc);
  // Nine tenths of the 100 pixel client height are 90, and with items 10 pixels high that offset
  // is the top of item 9. The 300 pixels of content leave room to scroll that far.
  Press(KEY_PAGE_DOWN);
  Vector2l vOffset;
  guiGetNodePhysicalOffset(vOffset, plc);
  EXPECT_EQ(vOffset.y, 90);
  EXPECT_EQ(plc->lc_iFocused, 9);
}

TEST_F(ListSelection, CtrlShiftDragSizesThumbnails) {
  CListControl *plc = NewList({0, 0, 600, 200});
  AddColumns(plc, 1);
  Idle();
  const Vector2l v = guiClientToRoot(plc, {550, 100});
  HoldModifiers(WND_MOD_CONTROL | WND_MOD_SHIFT | WND_MOD_LBUTTON);
  Mouse(v, MET_LMOUSE_DOWN);
  // The horizontal distance alone sets both sides: 30 pixels to the right give 110 by 110. The
  // second move, 540 to the left of the press, would bring the size below zero and stops at 4.
  Mouse({v.x + 30, v.y}, MET_MOUSE_MOVE);
  EXPECT_EQ(plc->lc_pixThumbnailWidth, 110);
  EXPECT_EQ(plc->lc_pixThumbnailHeight, 110);
  Mouse({v.x - 540, v.y}, MET_MOUSE_MOVE);
  HoldModifiers(WND_MOD_CONTROL | WND_MOD_SHIFT | WND_MOD_LBUTTON, FALSE);
  EXPECT_EQ(plc->lc_pixThumbnailWidth, 4);
  EXPECT_EQ(plc->lc_pixThumbnailHeight, 4);
}

TEST_F(ListSearch, TypedLettersSearchTheFirstSortColumn) {
  CListControl *plc = NewList();
  AddColumns(plc, 1);
  for (const char *str : {"apple", "Abc", "b1", "abd", "a2"}) AddTexts(plc, {str});
  Idle();
  // "ab" typed quickly: from the item after the focus, then from the focus.
  EXPECT_TRUE(Type(plc, "a"));
  EXPECT_EQ(plc->lc_iFocused, 1);
  EXPECT_TRUE(Type(plc, "b"));
  EXPECT_EQ(plc->lc_iFocused, 1);
  EXPECT_EQ(plc->lc_strSearch, CString("ab"));
  // No item starts with "abx": the text stays and nothing moves.
  Type(plc, "x");
  EXPECT_EQ(plc->lc_iFocused, 1);
  EXPECT_EQ(plc->lc_strSearch, CString("ab"));
  // After the pause a letter starts anew from the item after the focus.
  plc->lc_tmLastKey = timSubTime(timGetCurrentTime(), Time::FromSeconds(2.0f));
  Type(plc, "a");
  EXPECT_EQ(plc->lc_iFocused, 3);
  EXPECT_EQ(plc->lc_strSearch, CString("a"));
  // "a" again: no "aa", so the next item starting with "a".
  Type(plc, "a");
  EXPECT_EQ(plc->lc_iFocused, 4);
  EXPECT_EQ(plc->lc_strSearch, CString("a"));
  Type(plc, "a");
  EXPECT_EQ(plc->lc_iFocused, 0);
}

TEST_F(ListSearch, OnlyLettersAndDigitsAreSearched) {
  CListControl *plc = NewList();
  AddColumns(plc, 1);
  for (const char *str : {"x", "-a", "9z"}) AddTexts(plc, {str});
  Idle();
  EXPECT_FALSE(Type(plc, "-"));
  EXPECT_EQ(plc->lc_iFocused, 0);
  EXPECT_EQ(plc->lc_strSearch, CString(""));
  EXPECT_TRUE(Type(plc, "9-z"));
  EXPECT_EQ(plc->lc_iFocused, 2);
  EXPECT_EQ(plc->lc_strSearch, CString("9z"));
  // A column that is not searchable finds nothing.
  plc->lc_alccColumns[0].lcc_bSearchable = FALSE;
  // With the pause over, "x" is searched alone and would find item 0 in a searchable column;
  // appended to "9z" it would fail for another reason.
  plc->lc_tmLastKey = timSubTime(timGetCurrentTime(), Time::FromSeconds(2.0f));
  Type(plc, "x");
  EXPECT_EQ(plc->lc_iFocused, 2);
}

namespace {
class ListExecuteRefill : public ListSelection {
protected:
  // "Execute item" as an owner that shows another folder answers it: the
  // items go and the given number of new ones come.
  static ULONG Refill(void *pv, CGuiObject *pgo) {
    CListControl *plc = guiAsListControl(static_cast<CGuiNode *>(pgo));
    if (plc == nullptr) return 0;
    // This runs while the list is still executing the item, so the list must not use the old item
    // or its index once the event returns.
    plc->DeleteAllItems();
    for (INDEX i = 0; i < *static_cast<INDEX *>(pv); i++) AddTexts(plc, {"n"});
    return 1;
  }
};
}  // namespace

TEST_F(ListExecuteRefill, AnOwnerMayRefillTheListWhileItExecutesTheFocusedItem) {
  const struct {
    BOOL bDoubleClick;
    // The focus is on item 2 of three, so with 0 or 1 new items the old index is past the end.
    INDEX ctRefill;
  } acase[] = {{FALSE, 0}, {FALSE, 1}, {TRUE, 0}, {TRUE, 1}};
  for (const auto &c : acase) {
    SCOPED_TRACE(testing::Message() << "double click " << c.bDoubleClick << ", refilled with " << c.ctRefill);
    CListControl *plc = TextList("abc");
    INDEX ctRefill = c.ctRefill;
    guiSubscribeEvent(plc, Id("Execute item"), &ctRefill, &Refill);
    Focus(plc);
    if (c.bDoubleClick) {
      // Taken once, before the item goes: ItemPoint would look for item 2 in a refilled list.
      const Vector2l v = ItemPoint(plc, 2);
      Mouse(v, MET_LMOUSE_DOWN);
      Mouse(v, MET_LMOUSE_UP);
      Mouse(v, MET_LMOUSE_DOWN2X);
      Mouse(v, MET_LMOUSE_UP);
    } else {
      plc->SetFocusedItem(2, FALSE, TRUE);
      Press(KEY_ENTER);
    }
    EXPECT_EQ(Shown(plc), std::string(size_t(c.ctRefill), 'n'));
    // The subscription holds the address of the local ctRefill, so it ends before the variable
    // does.
    guiUnsubscribeEvent(plc, Id("Execute item"), &ctRefill, &Refill);
    guiDestroyControl(plc);
  }
}
