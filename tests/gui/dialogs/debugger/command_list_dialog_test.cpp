/*
 * Tests the dialog that lists registered commands with their shortcuts, searches them by text or
 * by a pressed key, and opens and closes with Shift+F1. Some tests build the dialog directly
 * through Open, so that they can read its grids and pump keys themselves; others let the shortcut
 * run it modally, where a probe command on F2 looks at it from inside. Key input goes through the
 * event queue and takes effect when messages are pumped. The picture test also paints with the
 * software back end and reads pixels of the composed frame, with the list open and after it has
 * closed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/handles/handles.h"
#include "core/objects/ptr.h"
#include "gui/controls/text/edit_control.h"
#include "gui/controls/lists/tree_grid_node.h"
#include "gui/core/input/captures.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/layout_helpers.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/drawing/window_augment.h"
#include "gui/core/input/shortcut_text.h"
#include "gui/dialogs/debugger/command_list_dialog.h"
#include "gui/dialogs/debugger/debug_command_handler.h"
#include "platform/gfx/gfx_api.h"
#include "platform/window/window.h"
#include "tests/gui/dialogs/debugger/debug_dialog_fixture.h"

namespace {
typedef std::vector<std::string> Texts;

// Registers commands that differ in the number of their shortcuts and in the modifier, so that the
// tests can tell rows apart. 0x51 is F1 as a shortcut code, not the scan code SC_F1 (0x3B), and
// 0x80000051 is the same key with Ctrl.
class CommandListDlg : public DebugDialogFixture {
protected:
  void SetUp(void) override {
    DebugDialogFixture::SetUp();
    CCommandHandler *pch = guiGetSuperCommandHandler();
    guiRegisterCommand(pch, "Test.Twice", "Two keys", "", nullptr, nullptr);
    guiRegisterShortcut(pch, "Test.Twice", "", 0x80000030, CAE_KEYPRESS, nullptr);
    guiRegisterShortcut(pch, "Test.Twice", "", 0x80000031, CAE_KEYPRESS, nullptr);
    guiRegisterCommand(pch, "Test.Keyless", "No key", "", nullptr, nullptr);
    guiRegisterCommand(pch, "Test.F1", "", "", nullptr, nullptr);
    guiRegisterShortcut(pch, "Test.F1", "", 0x51, CAE_KEYPRESS, nullptr);
    guiRegisterCommand(pch, "Test.CtrlF1", "", "", nullptr, nullptr);
    guiRegisterShortcut(pch, "Test.CtrlF1", "", 0x80000051, CAE_KEYPRESS, nullptr);
  }
  // The host goes first, while cl_pdlg still keeps the dialog; then a debug router left on by the
  // test is switched off, before the base fixture comes down. The conditions cover tests that
  // never called Open or have destroyed the host themselves.
  void TearDown(void) override {
    if (cl_pdlg.Get() != nullptr && cl_pdlg->GetHostNode() != nullptr) cl_pdlg->DestroyHost();
    cl_pdlg.Reset();
    if (guiIsGuiDebugActive()) guiToggleGuiDebugRouter(nullptr);
    DebugDialogFixture::TearDown();
  }
  // The dialog as the command builds it, without the modal run.
  CCommandListDlg *Open(void) {
    cl_pdlg = new (mdGetType<CCommandListDlg>()) CCommandListDlg;
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. The raw pointer returned below relies on cl_pdlg to keep the dialog.
    EXPECT_NE(cl_pdlg->CreateHost(guiCenterRect(640, 480, nullptr), "Command list", IDENT::FromText("Ident.CommandListDlg"),
                                  0x1271, IDENT::FromText("Panel.Base"), nullptr),
              nullptr);
    return cl_pdlg.Get();
  }
  // The commands of the results grid.
  Texts Results(void) {
    Texts astr;
    for (const std::string &str : Rows(cl_pdlg->cmdl_ptgResults, "Column.Command")) astr.push_back(str);
    // Sorted so that comparisons do not depend on the grid's order. Duplicates stay, so a command
    // with two shortcuts appears twice.
    std::sort(astr.begin(), astr.end());
    return astr;
  }
  // Compares whole rows as Rows builds them, indent and trailing + included, so a command under a
  // router or handler must be given with its two leading spaces.
  static INDEX CountRows(const Texts &astr, const std::string &strRow) {
    return INDEX(std::count(astr.begin(), astr.end(), strRow));
  }
  Ptr<CCommandListDlg> cl_pdlg;
};

BOOL g_bSeenOpen = FALSE;
ULONG NoteOpenDialog(void *) {
  // Accumulates, so one sighting is enough; a test has to clear the flag before it begins.
  g_bSeenOpen |= guiGetCommandListDlg() != nullptr;
  return TRUE;
}
}  // namespace

TEST_F(CommandListDlg, ShiftF1OpensTheListAndTheNextShiftF1ClosesIt) {
  g_bSeenOpen = FALSE;
  // F2 looks in while the list runs modally.
  guiRegisterCommand(guiGetSuperCommandHandler(), "Test.Probe", "", "", &NoteOpenDialog, nullptr);
  guiRegisterShortcut(guiGetSuperCommandHandler(), "Test.Probe", "", 0x52, CAE_KEYPRESS, nullptr);
  // All three chords are queued before the one pump. The first opens the list, whose modal run
  // goes on reading the queue, so F2 and the second Shift+F1 are handled while the list is open.
  QueueChord({SC_LSHIFT}, SC_F1);
  QueueChord({}, SC_F2);
  QueueChord({SC_LSHIFT}, SC_F1);
  guiProcessMessages();
  EXPECT_TRUE(g_bSeenOpen);
  EXPECT_EQ(guiGetCommandListDlg(), nullptr);
}

TEST_F(CommandListDlg, EachShortcutIsARowAndAKeylessCommandShowsOnlyInDebugMode) {
  for (BOOL bDebug : {FALSE, TRUE}) {
    // Debug mode stays on once toggled, so FALSE has to come first in the loop. The switch is made
    // before the dialog is built.
    if (bDebug) guiExecuteCommand(IDENT::FromText("GuiDebug.ToggleDebuggerCommands"));
    CCommandListDlg *pdlg = Open();
    for (CBaseControl *pbc : {pdlg->cmdl_ptgActive, pdlg->cmdl_ptgAll}) {
      const Texts astr = Rows(pbc, "Column.Command");
      // Test.Twice has two shortcuts and so two rows in both modes.
      EXPECT_EQ(CountRows(astr, "  Test.Twice"), 2) << bDebug;
      EXPECT_EQ(CountRows(astr, "  Test.Keyless"), bDebug ? 1 : 0);
    }
    const Texts astrActive = Rows(pdlg->cmdl_ptgActive, "Column.Command");
    EXPECT_EQ(astrActive[0], "CommandRouter.Super +");
    EXPECT_EQ(CountRows(astrActive, "CommandRouter.GuiDebug +"), bDebug ? 1 : 0);
    // The grid of all commands shows the debug handler in both modes, while the active grid gains
    // the debug router just when debug mode is on.
    EXPECT_EQ(CountRows(Rows(pdlg->cmdl_ptgAll, "Column.Command"), "CommandHandler.Debug +"), 1);
    pdlg->DestroyHost();
  }
}

TEST_F(CommandListDlg, TextSearchIgnoresCaseAndAnEmptyTextFindsNothing) {
  CCommandListDlg *pdlg = Open();
  // The empty text comes after a search with hits, so it also shows that old results are cleared.
  // Part of a name is enough: ctrlf finds Test.CtrlF1.
  const struct {
    const char *strText;
    Texts astrFound;
  } acase[] = {{"test.TWICE", {"Test.Twice", "Test.Twice"}}, {"", {}}, {"ctrlf", {"Test.CtrlF1"}}};
  for (const auto &c : acase) {
    pdlg->SearchByText(c.strText);
    EXPECT_EQ(Results(), c.astrFound) << c.strText;
  }
  EXPECT_EQ(Rows(pdlg->cmdl_ptgResults, "Column.Router")[0], "CommandRouter.Super");
  // A change of the command box's text searches.
  guiAsEditControl(pdlg->cmdl_pecCommand)->SetText("KEYLESS");
  // Debug mode is off here, so the command without a shortcut is not found even by its name.
  EXPECT_TRUE(Results().empty());
  guiAsEditControl(pdlg->cmdl_pecCommand)->SetText("f1");
  EXPECT_EQ(Results(), (Texts{"Test.CtrlF1", "Test.F1"}));
}

TEST_F(CommandListDlg, CtrlF1FindsEveryF1OnlyWhenModifiersAreIgnored) {
  CCommandListDlg *pdlg = Open();
  // The capture that turns key presses into searches begins once the shortcut box has the focus
  // and messages have been pumped.
  guiSetFocusedControl(pdlg->cmdl_pecShortcut);
  guiProcessMessages();
  ASSERT_NE(pdlg->cmdl_pkcCapture, nullptr);
  Chord({SC_LCTRL}, SC_F1);
  EXPECT_EQ(Results(), Texts{"Test.CtrlF1"});
  EXPECT_STREQ(guiGetEditControlText(pdlg->cmdl_pecShortcut).Text(), guiGetShortcutText(0x80000051).Text());
  // Now the key alone decides: F1 plain, with Ctrl, and with Shift, which is the shortcut of this
  // list itself.
  pdlg->cmdl_bIgnoreModifiers = TRUE;
  Chord({SC_LCTRL}, SC_F1);
  EXPECT_EQ(Results(), (Texts{"Command.ShowCommandListDlg", "Test.CtrlF1", "Test.F1"}));
}

TEST_F(CommandListDlg, WhileCapturedEveryKeyOnlySearchesAndHoldingSearchesOnce) {
  CCommandListDlg *pdlg = Open();
  guiSetFocusedControl(pdlg->cmdl_pecShortcut);
  guiProcessMessages();
  QueueKeyEvent(SC_F1, TRUE);
  guiProcessMessages();
  EXPECT_EQ(Results(), Texts{"Test.F1"});
  // Cleared by hand so that a new search would be visible: the held key's repeat and its release
  // must both leave the grid empty.
  guiClearTreeGrid(pdlg->cmdl_ptgResults);
  QueueKeyEvent(SC_F1, TRUE, TRUE);
  QueueKeyEvent(SC_F1, FALSE);
  guiProcessMessages();
  EXPECT_TRUE(Results().empty());
  // Escape and Enter reach only the search: the dialog stays.
  Chord({}, SC_ESCAPE);
  Chord({}, SC_ENTER);
  EXPECT_NE(pdlg->GetHostNode(), nullptr);
  // Leaving the box ends the capture.
  guiSetFocusedControl(pdlg->cmdl_ptgActive);
  guiProcessMessages();
  EXPECT_EQ(pdlg->cmdl_pkcCapture, nullptr);
  EXPECT_FALSE(guiIsKeyboardCaptured());
}

namespace {
// Adds nothing to the fixture; it gives the test below a suite name of its own.
class GuiDebuggerRestartCapture : public CommandListDlg {};
}  // namespace

TEST_F(GuiDebuggerRestartCapture, ACaptureThatAnotherReleasesIsFreedAndCanBeginAgain) {
  CCommandListDlg *pdlg = Open();
  guiSetFocusedControl(pdlg->cmdl_pecShortcut);
  guiProcessMessages();
  ASSERT_NE(pdlg->cmdl_pkcCapture, nullptr);
  // Taken while the capture is alive. After the release the pointer may not be followed, but the
  // handle can still be looked up and gives null once its object is freed.
  const ULONG hCapture = hdlPointerToHandle(pdlg->cmdl_pkcCapture);
  // Someone else than the dialog ends the capture.
  guiReleaseKeyboardCapture();
  EXPECT_EQ(pdlg->cmdl_pkcCapture, nullptr);
  EXPECT_EQ(hdlHandleToPointer(hCapture), nullptr) << "the released capture is freed";
  // The focus goes elsewhere first, so that returning to the box is a new change of focus, which
  // starts a capture again.
  guiSetFocusedControl(pdlg->cmdl_ptgActive);
  guiProcessMessages();
  guiSetFocusedControl(pdlg->cmdl_pecShortcut);
  guiProcessMessages();
  ASSERT_NE(pdlg->cmdl_pkcCapture, nullptr);
  EXPECT_EQ(guiGetKeyboardCapturer(), pdlg->cmdl_pkcCapture);
}

namespace {
// The border lines, outermost first, and what lies inside the lines of the
// command list's host, read off the main window's composed frame.
struct HostPicture {
  BOOL hp_bTaken = FALSE;
  Box2l hp_box;
  std::vector<ULONG> hp_aulLeft, hp_aulRight, hp_aulBottom;
  INDEX hp_ctInk = 0;
};
// Global because the command callback is a plain function and the test reads the result after the
// modal run has ended; SetUp resets it.
HostPicture g_hp;

// Row-major lookup without a range check: in a frame 800 wide, point (2, 1) is element 802. The
// frame must have been composed first.
ULONG Composed(SLONG x, SLONG y) {
  const COSWindow *pwnd = wndGetMainWindow();
  return pwnd->wnd_aulComposed[y * pwnd->wnd_slComposedWidth + x];
}

// Layout settles before the windows are invalidated, so that the painting that follows uses the
// new boxes.
void ShowFrame(void) {
  guiRunResizePass();
  for (INDEX i = 0; i < wndGetWindowCount(); i++) wndInvalidate(wndGetWindow(i));
  guiProcessMessages();
  guiRunIdle(FALSE);
}

// The list on a windowed root with the software back end, as a user sees it.
class CommandListDlgPicture : public DebugDialogFixture {
protected:
  void SetUp(void) override {
    DebugDialogFixture::SetUp();
    gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
    g_hp = HostPicture();
    guiRegisterCommand(guiGetSuperCommandHandler(), "Test.Picture", "", "", &TakeHostPicture, nullptr);
    guiRegisterShortcut(guiGetSuperCommandHandler(), "Test.Picture", "", 0x52, CAE_KEYPRESS, nullptr);
  }
  // Graphics shut down last, after the base fixture has come down, mirroring the order in SetUp.
  void TearDown(void) override {
    DebugDialogFixture::TearDown();
    gfxShutdown();
  }
  // Inside the list's run: paints, reads the frame, and then asks for the
  // list's close as a user would.
  static ULONG TakeHostPicture(void *) {
    CCommandListDlg *pdlg = guiGetCommandListDlg();
    if (pdlg == nullptr || g_hp.hp_bTaken) return TRUE;
    ShowFrame();
    g_hp.hp_bTaken = TRUE;
    COSWindow *pwnd = guiFindNodeWindow(pdlg->GetHostNode());
    // If the host has no window or nothing was composed, the vectors stay empty and the test's
    // comparisons fail instead of reading outside the frame.
    if (pwnd != nullptr && wndGetMainWindow()->wnd_aulComposed.Count() > 0) {
      const Box2l box = pwnd->wnd_boxClient;
      g_hp.hp_box = box;
      const SLONG xMid = (box.x0 + box.x1) / 2, yMid = (box.y0 + box.y1) / 2;
      // Read at the middle of a side, away from the corners. x1 and y1 lie just outside the box,
      // so for a box from 100 to 740 the outermost right line is at 739 and the next at 738.
      for (SLONG i = 0; i < 2; i++) {
        g_hp.hp_aulLeft.push_back(Composed(box.x0 + i, yMid));
        g_hp.hp_aulRight.push_back(Composed(box.x1 - 1 - i, yMid));
        g_hp.hp_aulBottom.push_back(Composed(xMid, box.y1 - 1 - i));
      }
      Box2l boxGrid;
      guiGetNodeAbsoluteBox(boxGrid, pdlg->cmdl_ptgActive);
      // Counts pixels exactly in the text colour, as evidence that the rows were really drawn.
      const ULONG ulInk = guiGetColor(IDENT::FromText("TreeGrid.TextColor"));
      for (SLONG y = boxGrid.y0; y < boxGrid.y1; y++) {
        for (SLONG x = boxGrid.x0; x < boxGrid.x1; x++) g_hp.hp_ctInk += Composed(x, y) == ulInk ? 1 : 0;
      }
    }
    // Queued after the picture because ShowFrame pumps messages: a closing chord already in the
    // queue could end the list before it was read.
    QueueChord({SC_LSHIFT}, SC_F1);
    return TRUE;
  }
};
}  // namespace

TEST_F(CommandListDlgPicture, ShiftF1ShowsTheListInTheFrameAndTheSecondLeavesTheBackground) {
  ShowFrame();
  ASSERT_GT(wndGetMainWindow()->wnd_aulComposed.Count(), 0);
  QueueChord({SC_LSHIFT}, SC_F1);
  QueueChord({}, SC_F2);
  guiProcessMessages();
  ASSERT_TRUE(g_hp.hp_bTaken);
  EXPECT_EQ(guiGetCommandListDlg(), nullptr);
  // The panel border: face and light on the left, dark and shadow on the
  // right and bottom.
  EXPECT_EQ(g_hp.hp_aulLeft, (std::vector<ULONG>{0xFFD4D0C8, 0xFFFFFFFF}));
  EXPECT_EQ(g_hp.hp_aulRight, (std::vector<ULONG>{0xFF404040, 0xFF808080}));
  EXPECT_EQ(g_hp.hp_aulBottom, (std::vector<ULONG>{0xFF404040, 0xFF808080}));
  EXPECT_GT(g_hp.hp_ctInk, 50);

  // Closed: the root's background where the light line, the dark line and
  // the middle of the list were.
  ShowFrame();
  const Box2l &box = g_hp.hp_box;
  const SLONG xMid = (box.x0 + box.x1) / 2, yMid = (box.y0 + box.y1) / 2;
  // A sample near the frame's corner serves as the background colour for the points that the open
  // list had covered.
  const ULONG ulBack = Composed(2, 2);
  EXPECT_EQ(Composed(box.x0 + 1, yMid), ulBack);
  EXPECT_EQ(Composed(box.x1 - 1, yMid), ulBack);
  EXPECT_EQ(Composed(xMid, box.y1 - 1), ulBack);
  EXPECT_EQ(Composed(xMid, yMid), ulBack);
}
