/*
 * Checks the parts of the GUI loop that work without a started GUI: modifier bits and shortcut
 * codes, the content folder, the time stamp, the callback lists and windowless idling. Key states,
 * callback lists and the latched mode are global, so each test undoes what it set. The callbacks
 * write to one shared log, which shows their order.
 */
#include "gui/core/gui_loop.h"

#include <cctype>
#include <string>

#include "core/files/virtual_paths.h"
#include "gui/core/input/gui_input.h"
#include "platform/window/keyboard_state.h"
#include "tests/gui/core/gui_core_test_support.h"

namespace {
class GuiStartupFunctions : public GuiCoreTest {};

std::string &LoopLog(void) {
  static std::string str;
  return str;
}
void LogA(void *) { LoopLog() += "a "; }
void LogB(void *) { LoopLog() += "b "; }
void LogC(void *) { LoopLog() += "c "; }
}  // namespace

TEST_F(GuiStartupFunctions, ShortcutKeyDropsTheKeysOwnModifier) {
  // Set-1 scan codes of the left Shift and the left Control.
  wndNoteKey(0x2A, TRUE);
  wndNoteKey(0x1D, TRUE);
  // Both modifiers are down, giving 0xA0000000. Key 112 is itself one of them, so its bit
  // 0x20000000 is dropped; key 84 keeps both.
  EXPECT_EQ(guiMakeShortcutKey(112), 0x80000000u | 112u);
  EXPECT_EQ(guiMakeShortcutKey(84), 0xA0000000u | 84u);
  wndNoteButton(1, TRUE);
  EXPECT_EQ(guiGetModifierKeys(), 0xA8000000u);
  // The mouse button's bit 0x08000000 counts as a modifier key but not as a command modifier.
  EXPECT_EQ(guiGetCommandModifiers(), 0xA0000000u);
  wndNoteButton(1, FALSE);
  wndNoteKey(0x2A, FALSE);
  wndNoteKey(0x1D, FALSE);
  EXPECT_EQ(guiMakeShortcutKey(84), 84u);
}

TEST_F(GuiStartupFunctions, ContentFolderAndTimeStamp) {
  filInitPaths();  // as the core main does before the GUI starts
  EXPECT_STREQ(guiGetContentFolder().Text(), "Content/test_gui_core/");
  guiSetContentFolder("");
  // An empty string is kept as the folder and doesn't bring back the default.
  EXPECT_STREQ(guiGetContentFolder().Text(), "");
  guiSetContentFolder(nullptr);
  const std::string str = guiAppendTimeStamp("Saved").Text();
  ASSERT_EQ(str.size(), std::string("Saved - [12345678]").size()) << str;
  EXPECT_EQ(str.substr(0, 9), "Saved - [");
  EXPECT_EQ(str.back(), ']');
  // The prefix takes indices 0 to 8, so the eight upper-case hex digits are at 9 to 16.
  for (size_t i = 9; i < 17; i++) {
    EXPECT_TRUE(std::isdigit(UBYTE(str[i])) || (str[i] >= 'A' && str[i] <= 'F')) << str;
  }
}

TEST_F(GuiStartupFunctions, CallbackListsRunInOrderAndRemoveAsTheirListSays) {
  for (GuiPassCallback pf : {&LogA, &LogB, &LogC}) {
    guiAddIdleCallback(pf, nullptr);
    guiAddUpdateCallback(pf, nullptr);
  }
  guiRemoveIdleCallback(&LogA, nullptr);
  guiRemoveUpdateCallback(&LogA, nullptr);
  LoopLog().clear();
  guiRunIdleCallbacks();
  EXPECT_EQ(LoopLog(), "b c ");
  LoopLog().clear();
  guiRunUpdateCallbacks();
  // Removing A closes the gap in the idle list, but in the update list the last entry takes A's
  // place: a b c becomes c b.
  EXPECT_EQ(LoopLog(), "c b ");
  for (GuiPassCallback pf : {&LogB, &LogC}) {
    guiRemoveIdleCallback(pf, nullptr);
    guiRemoveUpdateCallback(pf, nullptr);
  }
}

TEST_F(GuiStartupFunctions, WindowlessIdleRunsItsSequenceWithoutWaiting) {
  gui_bWindowlessMode = TRUE;
  guiLatchWindowlessMode();
  gui_bWindowlessMode = FALSE;  // later changes have no effect
  EXPECT_TRUE(guiGetWindowlessMode());
  guiAddIdleCallback(&LogA, nullptr);
  LoopLog().clear();
  guiRunIdle(TRUE);
  guiRunIdle(TRUE);
  EXPECT_EQ(LoopLog(), "a a ");
  guiRemoveIdleCallback(&LogA, nullptr);
  // The flag is already FALSE, so latching again restores the normal mode for later tests.
  guiLatchWindowlessMode();
  EXPECT_FALSE(guiGetWindowlessMode());
}
