#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clipboard/clipboard.h"
#include "core/meta/types/type_operations.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/state/dialog_augment.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/shortcut_keys.h"
#include "gui/core/nodes/node_functions.h"
#include "tests/gui/controls/event_counter.h"
#include "tests/gui/controls/text/edit_box_fixture.h"
#include "tests/gui/core/file_browser_cancel.h"
#include "tests/support/console_capture.h"
#include "tests/support/fresh_process.h"

namespace {
class EditBoxCommands : public EditBoxFixture {
protected:
  // A focused box of the type holding the text, the cursor at the index.
  CEditControl *FocusedBox(const char *strType, const char *strText, INDEX iCursor) {
    CEditControl *pec = NewBox(strType);
    pec->SetText(strText);
    Focus(pec);
    EXPECT_TRUE(pec->IsFocused());
    pec->ClearSelection();
    pec->SetCursorPos(iCursor);
    return pec;
  }
  // A key pressed and released through the shortcuts of the focused box.
  static void Press(SLONG slKey, ULONG ulModifiers = 0) {
    HoldModifiers(ulModifiers);
    guiDispatchShortcut(KET_KEY_PRESS, slKey, 0);
    guiDispatchShortcut(KET_KEY_RELEASE, slKey, 0);
    HoldModifiers(ulModifiers, FALSE);
  }
  static std::string Clipboard(void) {
    const ClpContent cc = sysReadClipboardCache();
    if (cc.cc_pdt != strGetStringDataType() || cc.cc_pvObject == nullptr) return "<none>";
    return static_cast<const CString *>(cc.cc_pvObject)->Text();
  }
};
}  // namespace

TEST_F(EditBoxCommands, TenSetUpsLeaveOneEntryPerCommandAndShortcut) {
  for (INDEX i = 0; i < 10; i++) guiSetupEditControl(Id("Control.TextBox"));
  CCommandHandler *pch = guiFindCommandHandler(Id("CommandHandler.EditControl"));
  ASSERT_NE(pch, nullptr);
  EXPECT_EQ(pch->ch_arcCommands.Count(), 29);
  // "Apply" and "EditNewLine" have two keys each.
  EXPECT_EQ(pch->ch_acsShortcuts.Count(), 31);
  EXPECT_EQ(pch->FindShortcutCode(nullptr, Id("DeleteRight")), 0x85u);
  EXPECT_EQ(pch->FindShortcutCode(nullptr, Id("ExtendWordSelectionLeft")), 0xA0000082u);
  ASSERT_NE(guiGetEditControlPreferences(), nullptr);
  EXPECT_FALSE(guiGetEditControlPreferences()->edcp_bAutoLoseFocus);
}

TEST_F(EditBoxCommands, WordMovement) {
  const struct {
    const char *strText;
    INDEX iFrom;
    SLONG slKey;
    INDEX iFirst;
    INDEX iSecond;
  } acase[] = {
      {"foo_bar baz", 2, KEY_RIGHT, 7, 11},
      {"a, b", 4, KEY_LEFT, 3, 0},
      {"foo_bar baz", 11, KEY_LEFT, 8, 0},
  };
  for (const auto &c : acase) {
    CEditControl *pec = FocusedBox("Control.TextBox", c.strText, c.iFrom);
    Press(c.slKey, WND_MOD_CONTROL);
    EXPECT_EQ(pec->ec_iCursor, c.iFirst) << c.strText;
    Press(c.slKey, WND_MOD_CONTROL);
    EXPECT_EQ(pec->ec_iCursor, c.iSecond) << c.strText;
  }
}

TEST_F(EditBoxCommands, ShiftArrowsMoveTheEndAtTheCursor) {
  CEditControl *pec = FocusedBox("Control.TextBox", "abcdefgh", 5);
  for (INDEX i = 0; i < 3; i++) Press(KEY_LEFT, WND_MOD_SHIFT);
  EXPECT_EQ(pec->ec_iSelStart, 2);
  EXPECT_EQ(pec->ec_iSelEnd, 5);
  Press(KEY_RIGHT, WND_MOD_SHIFT);
  EXPECT_EQ(pec->ec_iSelStart, 3);
  EXPECT_EQ(pec->ec_iSelEnd, 5);
  // A plain arrow drops the selection.
  Press(KEY_RIGHT);
  EXPECT_FALSE(pec->IsSelectionValid());
  EXPECT_EQ(pec->ec_iCursor, 4);
}

TEST_F(EditBoxCommands, VerticalMovementKeepsTheColumn) {
  CEditControl *pec = FocusedBox("Control.TextBox", "abcdef\nab\nabcdef", 5);
  Press(KEY_DOWN);
  EXPECT_EQ(pec->ec_iCursor, 9);  // the short line's end
  Press(KEY_DOWN);
  EXPECT_EQ(pec->ec_iCursor, 15);  // back in column 5
  // In a single line box up and down do nothing.
  CEditControl *pecSingle = FocusedBox("Control.TextBox_SL", "abc", 1);
  Press(KEY_DOWN);
  EXPECT_EQ(pecSingle->ec_iCursor, 1);
}

TEST_F(EditBoxCommands, DeleteKeysAtTheEnds) {
  CEditControl *pec = FocusedBox("Control.TextBox", "abc", 0);
  pec->ec_iSelStart = 1;
  pec->ec_iSelEnd = 3;
  Press(KEY_BACKSPACE);
  EXPECT_EQ(Text(pec), "abc");
  pec->ClearSelection();
  pec->SetCursorPos(3);
  Press(KEY_DELETE);
  EXPECT_EQ(Text(pec), "abc");
  Press(KEY_BACKSPACE);
  EXPECT_EQ(Text(pec), "ab");
  EXPECT_EQ(pec->ec_iCursor, 2);
  pec->SetCursorPos(0);
  Press(KEY_DELETE);
  EXPECT_EQ(Text(pec), "b");
  EXPECT_EQ(pec->ec_iCursor, 0);
  // Read-only: the text stays and the cursor does not move.
  pec->SetReadOnly(TRUE);
  pec->SetCursorPos(1);
  Press(KEY_BACKSPACE);
  EXPECT_EQ(Text(pec), "b");
  EXPECT_EQ(pec->ec_iCursor, 1);
}

TEST_F(EditBoxCommands, EnterAppliesAndCtrlEnterBreaksTheLine) {
  const struct {
    const char *strType;
    SLONG slKey;
    ULONG ulModifiers;
    INDEX ctApplied;
    const char *strAfter;
  } acase[] = {
      {"Control.TextBox", KEY_ENTER, 0, 1, "ab"},
      {"Control.TextBox", KEY_NUM_ENTER, 0, 1, "ab"},
      {"Control.TextBox", KEY_ENTER, WND_MOD_CONTROL, 0, "a\nb"},
      {"Control.TextBox", KEY_NUM_ENTER, WND_MOD_CONTROL, 0, "a\nb"},
      {"Control.TextBox_SL", KEY_ENTER, 0, 1, "ab"},
      {"Control.TextBox_SL", KEY_ENTER, WND_MOD_CONTROL, 1, "ab"},
  };
  for (const auto &c : acase) {
    CEditControl *pec = NewBox(c.strType);
    guiSetEditText(pec, "ab");  // the box now holds a text value
    Focus(pec);
    pec->ClearSelection();
    pec->SetCursorPos(1);
    INDEX ctApplied = 0;
    guiSubscribeEvent(pec, Id("Execute event"), &ctApplied, &CountEvent);
    Press(c.slKey, c.ulModifiers);
    EXPECT_EQ(ctApplied, c.ctApplied) << c.strType << " " << c.slKey << " " << c.ulModifiers;
    EXPECT_EQ(Text(pec), c.strAfter) << c.strType;
    guiUnsubscribeEvent(pec, Id("Execute event"), &ctApplied, &CountEvent);
  }
}

TEST_F(EditBoxCommands, ClipboardWithAndWithoutSelection) {
  CEditControl *pec = FocusedBox("Control.TextBox", "hello world", 4);
  sysSetClipboardText(strGetStringDataType(), sysNewClipboardString("before"));
  // Copy without a selection empties the clipboard's text; Cut changes
  // nothing else.
  Press(0x42, WND_MOD_CONTROL);
  EXPECT_EQ(Clipboard(), "");
  sysSetClipboardText(strGetStringDataType(), sysNewClipboardString("before"));
  Press(0x41, WND_MOD_CONTROL);
  EXPECT_EQ(Clipboard(), "");
  EXPECT_EQ(Text(pec), "hello world");
  EXPECT_EQ(pec->ec_iCursor, 4);
  // Cut a selection, paste it back at the end.
  pec->ec_iSelStart = 0;
  pec->ec_iSelEnd = 6;
  Press(0x41, WND_MOD_CONTROL);
  EXPECT_EQ(Clipboard(), "hello ");
  EXPECT_EQ(Text(pec), "world");
  EXPECT_EQ(pec->ec_iCursor, 0);
  pec->SetCursorPos(5);
  Press(0x43, WND_MOD_CONTROL);
  EXPECT_EQ(Text(pec), "worldhello ");
  EXPECT_EQ(pec->ec_iCursor, 11);
  // Select all, then paste replaces everything.
  Press(0x30, WND_MOD_CONTROL);
  EXPECT_EQ(pec->ec_iSelEnd, 11);
  Press(0x43, WND_MOD_CONTROL);
  EXPECT_EQ(Text(pec), "hello ");
}

namespace {
using file_browser_cancel::FindDialogHost;

// Notes the text of the message that runs and closes it, as the user would.
void AnswerMessage(void *pvShown) {
  CGuiNode *pgnHost = FindDialogHost(guiGetRootNode());
  if (pgnHost == nullptr) return;
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(pgnHost, apgn);
  for (INDEX i = 0; i < apgn.Count(); i++) {
    CEditControl *pec = guiAsEditControl(apgn[i]);
    if (pec != nullptr) static_cast<std::vector<std::string> *>(pvShown)->push_back(pec->GetText().Text());
  }
  guiCloseNode(pgnHost, FALSE);
}
}  // namespace

TEST_F(EditBoxCommands, PreferenceChangesWarnOnceAndReachNewBoxes) {
  CEditControlPreferences *pecp = guiGetEditControlPreferences();
  ASSERT_NE(pecp, nullptr);
  WindowedRoot();
  // The warning comes once while the program runs: an earlier test of the
  // process (or the first pass of a repeated run) may have had it already.
  ExpectInFreshProcess([pecp] {
    std::vector<std::string> astrShown;
    guiAddIdleCallback(&AnswerMessage, &astrShown);
    // The metadata system's report of an edited member, twice.
    for (INDEX i = 0; i < 2; i++) {
      pecp->edcp_bAutoLoseFocus = !pecp->edcp_bAutoLoseFocus;
      mdNotifyWrittenThrough(mdGetType<CEditControlPreferences>(), pecp, mdGetType<BOOL>(), &pecp->edcp_bAutoLoseFocus);
    }
    guiRemoveIdleCallback(&AnswerMessage, &astrShown);
    EXPECT_EQ(astrShown, (std::vector<std::string>{"This change won't be applied until you restart the application."}));
  });
  // New boxes take the grip from the preference.
  const IDENT idGroup = Id("ActivationGroup.FocusedControl");
  pecp->edcp_bAutoLoseFocus = TRUE;
  EXPECT_FALSE(IActivationAugment::GetActivationGrip(guiGetActivationAugment(NewBox("Control.TextBox")), idGroup));
  pecp->edcp_bAutoLoseFocus = FALSE;
  EXPECT_TRUE(IActivationAugment::GetActivationGrip(guiGetActivationAugment(NewBox("Control.TextBox")), idGroup));
}
