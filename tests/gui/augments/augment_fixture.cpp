/*
 * Starts and stops the GUI around each test and supplies panels whose messages can be inspected
 * and answered. Metadata is registered once per process, while SetUp and TearDown start and shut
 * down the GUI each time and put shared state back. A panel is either loose, and ended by the
 * fixture through its handle, or placed in the node tree under the root. The remaining helpers
 * stand in for held keys, idle passes and the work that follows a dispatch.
 */
#include "tests/gui/augments/augment_fixture.h"

#include <cstdlib>

#include "core/files/virtual_paths.h"
#include "core/handles/handles.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_linking.h"
#include "core/modules/dynamic_module.h"
#include "core/modules/dynamic_module_symbols.h"
#include "core/modules/module.h"
#include "core/modules/service.h"
#include "engine/core/engine_metadata.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/drawing/gui_fonts.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/scheduled_actions.h"
#include "gui/core/type_registry.h"
#include "platform/gfx/font.h"
#include "platform/window/keyboard_state.h"

// clang-format off
MD_DECLARATIONS(GuiAugmentsTest) {
  MD_CLASS(ITestPanel, IGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(CTestPanel, CGuiNode, 1)
  MD_END_CLASS()
}  // clang-format on

// Recording and answering are independent: tp_astrWatched decides what is written down,
// tp_astrTaken what is answered with TRUE. A message can thus be heard without being taken, or
// taken without leaving a trace.
BOOL CTestPanel::HandleMessage(IDENT idMessage) {
  const std::string strMessage = idMessage.GetText();
  for (const std::string &strWatched : tp_astrWatched) {
    if (strWatched != strMessage) continue;
    // Only the first argument is kept, as text: a message M with the argument G is stored as
    // "M(G)", and without arguments as "M".
    if (guiGetArgumentCount() > 0) {
      const CString strArgument = guiGetArgumentString(0);
      guiArgumentsOk();
      tp_astrHeard.push_back(strMessage + "(" + strArgument.Text() + ")");
    } else {
      tp_astrHeard.push_back(strMessage);
    }
  }
  for (const std::string &strTaken : tp_astrTaken) {
    if (strTaken == strMessage) return TRUE;
  }
  return FALSE;
}

// Counts the call and answers TRUE whatever the event is; OnKeyboard does the same for keys.
BOOL CTestPanel::OnMouse(MouseEventType, const Vector2l &) {
  tp_ctMouse++;
  return TRUE;
}

BOOL CTestPanel::OnKeyboard(KeyboardEventType, SLONG, SLONG) {
  tp_ctKeyboard++;
  return TRUE;
}

INDEX CTestPanel::Heard(const std::string &strMessage) const {
  INDEX ct = 0;
  for (const std::string &str : tp_astrHeard) {
    // The opening bracket belongs to the prefix, so asking for "M" counts "M" and "M(G)" but not a
    // longer name such as "Mx(G)".
    if (str == strMessage || str.rfind(strMessage + "(", 0) == 0) ct++;
  }
  return ct;
}

void AugmentRegisterTestMetadata(void) {
  // The initializer of a local static runs once per process, so later fixtures skip the
  // registration.
  static const bool bRegistered = [] {
    // The order follows the dependencies: built-in, core and engine types first, then the GUI
    // module, and last the test module, whose panels derive from GUI node classes.
    mdRegisterBuiltInTypes();
    modCreateModuleFileType();
    mdRegisterCoreMetadata();
    mdRegisterEngineMetadata();
    // The GUI module registers through its own start entry, as a loaded
    // built-in module does; its file lives as long as the program.
    const ModuleEntryFunction pfStartup =
        reinterpret_cast<ModuleEntryFunction>(CStaticSymbol::Find("DovuvaDuz_Startup_t"));
    EXPECT_NE(pfStartup, nullptr);
    if (pfStartup != nullptr) pfStartup(new (mdGetType<CDynamicModuleFile>()) CDynamicModuleFile);
    modCreateModule("GuiAugmentsTest");
    mdProcessModuleDeclarations("GuiAugmentsTest");
    modEndRegistration();
    mdUpdateDataTypes();
    return true;
  }();
  (void)bRegistered;
}

namespace {
CGuiObject *RefusedImplementation(void) { return nullptr; }
IGuiObject *RefusedHandle(void) { return nullptr; }
}  // namespace

// For the lifetime of this object the kind's factories give null, so a test can see what callers
// do when a creation fails. The named service must be the one that registers the kind, because the
// destructor restores the real factories by running its start function again.
CRefusedGuiKind::CRefusedGuiKind(const char *strKind, const char *strService)
    : rgk_idService(IDENT::FromText(strService)) {
  // Checked here because the destructor passes over a service it cannot find, which would leave
  // the kind refused for later tests.
  EXPECT_NE(svcFindService(rgk_idService), nullptr) << strService;
  guiRegisterObjectType(IDENT::FromText(strKind), IDENT(), &RefusedImplementation, &RefusedHandle,
                        &guiNoCreationBracket, nullptr, &guiNoClassSetUp);
}

CRefusedGuiKind::~CRefusedGuiKind(void) {
  CService *psvc = svcFindService(rgk_idService);
  if (psvc != nullptr && psvc->svc_pfStart != nullptr) psvc->svc_pfStart();
}

void AugmentFixture::SetUp(void) {
  AugmentRegisterTestMetadata();
  // The last argument 0 keeps a driver already chosen in the environment; otherwise SDL runs
  // without a display. It must be set before the GUI starts.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  filInitPaths();
  guiSetContentFolder(("$" + af_tt.Root()).c_str());
  // The root's handler is made by the root's class set-up, once per process,
  // while the handler table goes with every stop of the GUI: a later start
  // in the same process needs it made again, as the first start made it.
  static BOOL s_bStartedBefore = FALSE;
  const IDENT idRootHandler = IDENT::FromText("CommandHandler.RootNode");
  if (s_bStartedBefore && guiFindCommandHandler(idRootHandler) == nullptr) guiGetCommandHandler(idRootHandler);
  s_bStartedBefore = TRUE;
  guiStartup("AugmentFixture");
  // Set before the root is checked, so that TearDown still shuts the GUI down if the assertion
  // below ends SetUp early.
  af_bStarted = TRUE;
  af_pgnRoot = guiGetRootNode();
  ASSERT_NE(af_pgnRoot, nullptr);
  guiSetNodePlacementBox(af_pgnRoot, 0, 0, 800, 600);
  // The built-in font (5 pixels a character, 9 high) stands for the skin's.
  for (const char *strFont : {"Font.Default_Normal", "Font.Default_Bold", "Font.Default_Small"}) {
    guiRegisterFont(IDENT::FromText(strFont), Ptr<CFont>(fntCreateDefaultFont()));
  }
}

void AugmentFixture::TearDown(void) {
  // Lets go of keys and buttons a test may have left held; that state belongs to the window layer
  // and would carry over.
  HoldModifiers(0xFE000000u, FALSE);
  // Loose panels hang under no parent, so they are ended here, before the shutdown. Handles are
  // kept instead of pointers because a test may already have ended a panel; its handle then gives
  // null or a terminated node, and both are skipped.
  for (ULONG hgn : af_ahgnLoose) {
    CGuiNode *pgn = static_cast<CGuiNode *>(hdlHandleToPointer(hgn));
    if (pgn != nullptr && !guiIsNodeTerminated(pgn)) guiTerminateNode(pgn);
  }
  af_ahgnLoose.clear();
  if (af_bStarted) {
    af_bStarted = FALSE;
    guiShutdown();
    // The root's termination asks the loop to end: take the quit it posts.
    for (INDEX i = 0; i < 4 && guiIsExitRequested(); i++) {
      // Stops when the message pass reports an end; the limit of four passes keeps a lasting exit
      // request from looping forever.
      if (!guiProcessMessages()) break;
    }
  }
  guiSetContentFolder(nullptr);
  // Runs after the shutdown so that objects queued by the terminations above are freed before the
  // next test.
  guiRunDeferredDestruction();
  guiResetArguments();
  guiResetEventPurgeList();
}

CTestPanel *AugmentFixture::NewLoosePanel(std::initializer_list<const char *> astrWatched) {
  CTestPanel *ptp = new (mdGetType<CTestPanel>()) CTestPanel;
  ITestPanel *ptpi = new (mdGetType<ITestPanel>()) ITestPanel;
  ptpi->goi_id = IDENT::FromText("Node.TestPanel");
  // A panel is a pair, the implementation and the handle object with its identifier; linking lets
  // one be found from the other.
  guiLinkObject(ptp, ptpi);
  for (const char *str : astrWatched) ptp->tp_astrWatched.push_back(str);
  af_ahgnLoose.push_back(hdlPointerToHandle(ptp));
  return ptp;
}

void AugmentFixture::HoldModifiers(ULONG ulModifiers, BOOL bDown) {
  const struct {
    ULONG ulBit;
    SLONG slScanCode;
    SLONG slButton;
  } amod[] = {{WND_MOD_CONTROL, 0x1D, 0}, {WND_MOD_ALT, 0x38, 0},  {WND_MOD_SHIFT, 0x2A, 0}, {WND_MOD_SPACE, 0x39, 0},
              {WND_MOD_LBUTTON, 0, 1},    {WND_MOD_MBUTTON, 0, 2}, {WND_MOD_RBUTTON, 0, 3}};
  for (const auto &m : amod) {
    if (!(ulModifiers & m.ulBit)) continue;
    // An entry is either a key or a button, and button 0 marks a key: WND_MOD_SHIFT notes scan
    // code 0x2A, WND_MOD_RBUTTON notes button 3. Several bits can be passed at once.
    if (m.slButton != 0) {
      wndNoteButton(m.slButton, bDown);
    } else {
      wndNoteKey(m.slScanCode, bDown);
    }
  }
}

CTestPanel *AugmentFixture::NewPanel(const Box2l &box, CGuiNode *pgnParent,
                                     std::initializer_list<const char *> astrWatched) {
  CTestPanel *ptp = NewLoosePanel(astrWatched);
  // NewLoosePanel has just put this panel's handle last in the list. It is taken out again because
  // a panel in the tree ends with its parent.
  af_ahgnLoose.pop_back();
  guiSetNodeParent(ptp, pgnParent != nullptr ? pgnParent : af_pgnRoot);
  guiSetNodePlacementBox(ptp, box.x0, box.y0, box.x1, box.y1);
  return ptp;
}

// The window layer's idle event is what runs the idle sequence of a
// windowed GUI; the windowless pass runs the same sequence directly.
void AugmentFixture::Idle(void) {
  // The caller's mode is saved and put back, with a latch after each change, so the borrowed
  // windowless mode lasts only for this one idle pass.
  const BOOL bWindowless = gui_bWindowlessMode;
  gui_bWindowlessMode = TRUE;
  guiLatchWindowlessMode();
  guiRunIdle(FALSE);
  gui_bWindowlessMode = bWindowless;
  guiLatchWindowlessMode();
}

// Key and Press call the controllers directly, so work scheduled for after the dispatch waits
// until a test calls this, such as giving the focus back after Escape.
void AugmentFixture::RunAfterDispatch(void) { guiRunScheduledActions(SAO_AFTER); }
