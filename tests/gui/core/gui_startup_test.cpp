/*
 * Runs whole start-up and shutdown cycles of the GUI and checks what they leave behind, then how
 * commands, the message pump and the root node lead to an exit. An exit takes two steps: a request
 * is noted first, and the outermost pump turns it into a quit message, which a later pump reports
 * by returning FALSE. Tests that need their own start-up shut the fixture's GUI down first and set
 * gf_bStarted after starting again, so that TearDown ends the new run.
 */
#include "gui/core/gui_startup.h"

#include <string>
#include <vector>

#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/gui_loop.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/core/meta_functions.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/root_node.h"
#include "platform/textures/base_texture.h"
#include "platform/window/keyboard_state.h"
#include "platform/window/window.h"
#include "tests/core/meta/meta_test_support.h"
#include "tests/gui/core/gui_fixture.h"
#include "tests/support/ident_text.h"

// A node that refuses every close of its tree by writing FALSE into the
// allow flag of "Message.AllowClose".
class CVetoNode : public CTestNode {
public:
  MD_DECLARE_TYPE()
  BOOL HandleMessage(IDENT idMessage) override {
    if (idMessage == IDENT::FromText("Message.AllowClose")) {
      // Argument 1 points to the sender's flag, so the refusal travels through that flag and not
      // through the return value.
      const CMetaPointer mpAllow = guiGetArgumentPointer(1);
      if (mpAllow.IsValid()) *static_cast<BOOL *>(mpAllow.mp_pvObject) = FALSE;
    }
    return FALSE;
  }
};

// Gives the class its data type, which NewTestPair needs to allocate the node.
MD_DECLARATIONS(GuiCoreTest) {
  MD_CLASS(CVetoNode, CTestNode, 1)
  MD_END_CLASS()
}

namespace {
class GuiStartupCycle : public GuiFixture {};
class RootNode : public GuiFixture {};

// Live objects of the classes that start-up makes.
std::vector<SLONG> LiveGuiObjects(void) {
  std::vector<SLONG> aslLive;
  for (const char *strClass :
       {"CRootNode", "IRootNode", "CGNodePrivate", "CGuiObjectPrivate", "CCommandHandler", "CPreferenceHolder",
        "CModulePreferences", "CPreferenceSection", "CGuiPreferences", "CGuiColorPreferences"}) {
    const CDataType *pdt = mdFindDataTypeByName(strClass);
    EXPECT_NE(pdt, nullptr) << strClass;
    // Keeps one entry per class, so the lists from before and after stay comparable position by
    // position.
    aslLive.push_back(pdt != nullptr ? pdt->dt_mcMemory.dtm_ctLive : -1);
  }
  return aslLive;
}

Box2l AbsoluteBox(CGuiNode *pgn) {
  Box2l box;
  guiGetNodeAbsoluteBox(box, pgn);
  return box;
}

ULONG CountIdle(void *pvCount) {
  ++*static_cast<INDEX *>(pvCount);
  return 0;
}
// Adapts the counter to the callback type, which returns nothing.
void CountIdleCallback(void *pvCount) { CountIdle(pvCount); }
}  // namespace

TEST_F(GuiStartupCycle, StartUpAndShutDownLeaveNothingAlive) {
  // The fixture's run ends first, so the baseline is taken with no GUI alive but after one full
  // cycle. What a first start-up creates for good doesn't show up as a leak this way.
  ShutDown();
  const std::vector<SLONG> aslBefore = LiveGuiObjects();
  guiStartup("Cycle");
  gf_bStarted = TRUE;
  EXPECT_STREQ(guiGetApplicationTitle().Text(), "Cycle");
  CGuiNode *pgnRoot = guiGetRootNode();
  ASSERT_NE(pgnRoot, nullptr);
  EXPECT_STREQ(guiGetNodeIdentifier(pgnRoot).GetText(), "Ident.RootNode");
  EXPECT_EQ(AbsoluteBox(pgnRoot), guiGetUsableDesktopBox());
  ASSERT_NE(guiGetGuiPreferences(), nullptr);
  // The texture tools are offered on every texture, beside the seven
  // source-control actions of every resource.
  EXPECT_EQ(guiCountRegisteredMetaFunctions(mdGetType<CStaticTexture>()), 2 + 7);
  // The application's commands with their shortcuts, in the super handler.
  const struct {
    const char *strCommand;
    const char *strCaption;
    ULONG ulShortcut;
  } acmd[] = {
      {"Command.ExitApplication", "Exit application", 0x40000054},
      {"Command.DestroyApplication", "Destroy application", 0xC0000054},
      {"ToggleMetaDataCodeNames", "Toggle meta data code names", 0xE0000042},
      {"ToggleMetaTreeModifiers", "Toggle meta tree modifiers", 0xE0000046},
      {"ToggleDataPathRouters", "Toggle data path routers", 0xE0000023},
      {"ToggleFocusedControlPreview", "Toggle focused control preview", 0xE0000033},
      {"ToggleHoveredControlPreview", "Toggle hovered control preview", 0xE0000035},
      {"Command.CustomMetaFunction", "Custom meta function", 0},
  };
  for (const auto &cmd : acmd) {
    // The low bits hold the key and the top three bits the modifiers: 0x40000054 is Alt with key
    // 84, and 0xC0000054 adds the modifier 0x80000000. A command without a shortcut gives 0.
    EXPECT_EQ(guiFindShortcutCode(Id(cmd.strCommand)), cmd.ulShortcut) << cmd.strCommand;
    EXPECT_STREQ(guiGetCommandTooltip(Id(cmd.strCommand)).Text(), cmd.strCaption);
  }
  // The toggles flip the GUI preferences.
  EXPECT_FALSE(guiForceMDCodeNames());
  EXPECT_EQ(guiExecuteCommand(Id("ToggleMetaDataCodeNames")), 1);
  EXPECT_TRUE(guiForceMDCodeNames());
  EXPECT_EQ(guiExecuteCommand(Id("ToggleMetaTreeModifiers")), 1);
  // This preference and the data path routers start switched on, so one toggle turns them off,
  // whereas the code names start switched off.
  EXPECT_FALSE(guiUseMetaTreeModifiers());
  EXPECT_EQ(guiExecuteCommand(Id("ToggleDataPathRouters")), 1);
  EXPECT_FALSE(guiUseDataPathRouters());
  ShutDown();
  EXPECT_EQ(guiGetRootNode(), nullptr);
  // Objects are counted per class, so a leak in one class can't be hidden by a missing object in
  // another.
  EXPECT_EQ(LiveGuiObjects(), aslBefore);
  // The preferences of that run were stored in the default profile.
  EXPECT_TRUE(gf_tt.Exists("Profiles/Default/DovuvaDUZ.prefs"));
}

TEST_F(GuiStartupCycle, WindowlessIdleNeverWaits) {
  ShutDown();
  // Must be set before guiStartup, which latches the flag; clearing it afterwards has no effect on
  // the running GUI.
  gui_bWindowlessMode = 1;
  guiStartup("Windowless");
  gf_bStarted = TRUE;
  gui_bWindowlessMode = 0;  // start-up took its copy
  EXPECT_TRUE(guiGetWindowlessMode());
  INDEX ctIdle = 0;
  guiAddIdleCallback(&CountIdleCallback, &ctIdle);
  guiRunIdle(TRUE);
  guiRunIdle(TRUE);
  EXPECT_EQ(ctIdle, 2);
  guiRemoveIdleCallback(&CountIdleCallback, &ctIdle);
  ShutDown();
  // Latches the cleared flag, or the following tests would still run in windowless mode.
  guiLatchWindowlessMode();
}

TEST_F(GuiStartupCycle, OnlyTheOutermostPumpPostsQuit) {
  COSWindow *pwnd = wndCreateWindow(nullptr, "Nested", {0, 0, 64, 64}, WCF_APPWINDOW | WCF_VISIBLE, WRM_CLIENT);
  ASSERT_NE(pwnd, nullptr);
  struct Nested {
    INDEX n_ctRuns = 0;
    BOOL n_bNestedResult = FALSE;
    BOOL n_bRequestedAfterNested = FALSE;
  } n;
  wndSetEventHandler(
      pwnd,
      [](COSWindow *, const COSWindowEvent &, void *pv) -> BOOL {
        Nested &n = *static_cast<Nested *>(pv);
        // The nested pump may deliver more events to this same handler. Only the first one starts
        // a pump, which keeps the recursion one level deep.
        if (n.n_ctRuns++ > 0) return FALSE;
        n.n_bNestedResult = guiProcessMessages();
        n.n_bRequestedAfterNested = guiIsExitRequested();
        return TRUE;
      },
      &n);
  guiRequestExit();
  // The first event of the new window runs a nested pump.
  EXPECT_TRUE(guiProcessMessages());
  EXPECT_GT(n.n_ctRuns, 0);
  EXPECT_TRUE(n.n_bNestedResult);
  // The nested pump returned TRUE and left the request pending. Only the outer pump cleared it by
  // posting the quit, which ConsumeQuit then finds.
  EXPECT_TRUE(n.n_bRequestedAfterNested);
  EXPECT_FALSE(guiIsExitRequested());
  EXPECT_TRUE(ConsumeQuit());
  // The handler points at the local n, so it is taken off before the window is destroyed and n
  // goes out of scope.
  wndSetEventHandler(pwnd, nullptr, nullptr);
  wndDestroyWindow(pwnd);
}

TEST_F(GuiStartupCycle, UnhandledCommandsAreLoggedWhenAsked) {
  const char *strLine = "Command 'Command.Nobody' not handled";
  CConsoleCapture cc;
  EXPECT_EQ(guiExecuteCommand(Id("Command.Nobody")), 0);
  EXPECT_EQ(CountOccurrences(cc.Text(), strLine), 0u);
  // The preference affects only the logging; the command returns 0 either way. The capture keeps
  // running, so the 1 below is the total for both attempts.
  guiGetGuiPreferences()->gp_bShowUnhandledCommands = TRUE;
  EXPECT_EQ(guiExecuteCommand(Id("Command.Nobody")), 0);
  EXPECT_EQ(CountOccurrences(cc.Text(), strLine), 1u);
}

TEST_F(GuiStartupCycle, ExitApplicationIsRefusedWhileANodeDisallowsClosing) {
  CGuiNode *pgnRoot = guiGetRootNode();
  ASSERT_NE(pgnRoot, nullptr);
  CVetoNode *pvn = NewTestPair<CVetoNode, ITestNode>("Test.VetoNode");
  guiSetNodeParent(pvn, pgnRoot);
  wndNoteKey(0x38, TRUE);  // left Alt
  // Alt with key 84 is the exit command's shortcut. The result 1 says that the command was
  // handled, not that the application agreed to close, and the same holds for the direct call
  // below.
  EXPECT_EQ(guiDispatchShortcut(KET_KEY_PRESS, 84, 0), 1);
  wndNoteKey(0x38, FALSE);
  EXPECT_EQ(guiExecuteCommand(Id("Command.ExitApplication")), 1);
  EXPECT_FALSE(guiIsObjectTerminated(pgnRoot));
  EXPECT_FALSE(guiIsExitRequested());
  // With the refusing node gone nothing objects any more, so the same command now terminates the
  // root, and that requests the exit.
  guiTerminateObject(pvn);
  EXPECT_EQ(guiExecuteCommand(Id("Command.ExitApplication")), 1);
  EXPECT_TRUE(guiIsObjectTerminated(pgnRoot));
  EXPECT_TRUE(guiIsExitRequested());
}

TEST_F(RootNode, DisplayModeChangePlacesItOverTheDesktop) {
  CGuiNode *pgnRoot = guiGetRootNode();
  ASSERT_NE(pgnRoot, nullptr);
  // Moves the root away from its start-up placement first, otherwise the check after the broadcast
  // would pass even if the message did nothing.
  guiSetNodePlacementBox(pgnRoot, 5, 5, 10, 10);
  EXPECT_EQ(AbsoluteBox(pgnRoot), (Box2l{5, 5, 10, 10}));
  EXPECT_TRUE(guiBroadcastMessage(nullptr, Id("Message.DisplayModeChanged"), TRUE));
  EXPECT_EQ(AbsoluteBox(pgnRoot), guiGetUsableDesktopBox());
  EXPECT_TRUE(guiIsObjectOfType(pgnRoot, mdGetType<CRootNode>()));
}

TEST_F(RootNode, TerminatingItRequestsExitOnce) {
  CGuiNode *pgnRoot = guiGetRootNode();
  ASSERT_NE(pgnRoot, nullptr);
  guiTerminateObject(pgnRoot);
  EXPECT_TRUE(guiIsExitRequested());
  EXPECT_TRUE(guiProcessMessages());  // posts quit and clears the request
  EXPECT_FALSE(guiIsExitRequested());
  // The quit posted by the previous pump arrives here. The order matters: the first pump still
  // returns TRUE although it has already cleared the request.
  EXPECT_FALSE(guiProcessMessages());
  // Termination only marks the root; it is deleted here, and after that the global root pointer
  // reads null.
  guiRunDeferredDestruction();
  EXPECT_EQ(guiGetRootNode(), nullptr);
  ShutDown();
  EXPECT_FALSE(guiIsExitRequested());
}
