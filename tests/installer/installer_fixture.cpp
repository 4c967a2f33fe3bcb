#include "tests/installer/installer_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <deque>

#include "core/files/virtual_paths.h"
#include "core/format/print.h"
#include "core/memory/memory.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_linking.h"
#include "core/modules/module.h"
#include "core/meta/types/builtin_types.h"
#include "core/modules/dynamic_module.h"
#include "core/resources/meta_file_type.h"
#include "engine/core/engine_metadata.h"
#include "gui/augments/state/dialog_augment.h"
#include "gui/augments/panels/work_panel.h"
#include "gui/controls/basic/button_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/basic/holder_control.h"
#include "gui/dialogs/common/message_box.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/nodes/creation_hooks.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "installer/startup.h"
#include "os/os_events.h"
#include "os/os_window.h"
#include "platform/textures/tga_file_type.h"
#include "platform/window/message_pump.h"
#include "platform/window/window.h"

namespace {
InstallerFixture *_pifCurrent = nullptr;
std::deque<std::function<void()>> _apfSteps;
ULONG _hgnLastBox = 0;  // weak handle of the last message box's host

// Runs the next step at an idle of the GUI; the step is taken off first, so
// that a step that opens a modal run finds the following one in that run.
// A script that ran out while a page still waits would hang the test: after
// this many idle passes without a step the window closes, which ends every
// modal run, and the test fails.
constexpr INDEX IDLE_LIMIT = 20000;
INDEX _ctIdleWithoutStep = 0;

void RunStep(void *) {
  // The steps stand in for the user's input, so every idle pass is followed
  // by another instead of a wait for input that never comes. The wake also
  // lets what a step scheduled for after a pass (a pressed button's answer)
  // run: the idle pass's own turn for it is over.
  guiWakeMessageLoop();
  if (_apfSteps.empty()) {
    if (++_ctIdleWithoutStep == IDLE_LIMIT) {
      ADD_FAILURE() << "the test's steps ran out while the installer waited";
      if (guiGetRootNode() != nullptr) guiCloseNode(guiGetRootNode(), TRUE);
    }
    return;
  }
  _ctIdleWithoutStep = 0;
  std::function<void()> pf = _apfSteps.front();
  _apfSteps.pop_front();
  pf();
}

void CollectButtons(CGuiNode *pgn, std::vector<CButtonControl *> &apbc) {
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(pgn, apgn);
  for (INDEX i = 0; i < apgn.Count(); i++) {
    // The title bar's close button is no answer of the box.
    if (guiIsObjectOfType(apgn[i], mdGetType<CButtonControl>()) &&
        guiIsObjectOfType(pgn, mdGetType<CHolderControl>())) {
      apbc.push_back(static_cast<CButtonControl *>(apgn[i]));
    }
    CollectButtons(apgn[i], apbc);
  }
}

// Notes every message box as it is made.
void NoteBox(void *, IGuiObject *pgoi) {
  CGuiNode *pgn = guiGetNode(pgoi);
  IDialogAugment *pda = guiGetDialogAugment(pgn);
  if (pda == nullptr || _pifCurrent == nullptr) return;
  CMessageBoxDlg *pmb =
      dynamic_cast<CMessageBoxDlg *>(static_cast<CDialogAugment *>(guiGetObjectImpl(pda))->da_pdlgDialog.Get());
  if (pmb == nullptr) return;
  _hgnLastBox = hdlPointerToHandle(pgn);
  ShownBox sb;
  sb.sb_strText = pmb->mbd_strText.Text();
  std::vector<CButtonControl *> apbc;
  CollectButtons(pgn, apbc);
  for (CButtonControl *pbc : apbc) sb.sb_astrButtons.push_back(pbc->GetCaption().Text());
  guiGetNodeTranslatedBox(sb.sb_boxOnDesktop, pgn);
  _pifCurrent->if_asbBoxes.push_back(sb);
}
}  // namespace

// The root's handler is made by the root's class set-up, once per process,
// while the handler table goes with every stop of the GUI: a later start in
// the same process needs it made again.
static void PrepareGuiStart(void) {
  static BOOL s_bStartedBefore = FALSE;
  const IDENT idRootHandler = IDENT::FromText("CommandHandler.RootNode");
  if (s_bStartedBefore && guiFindCommandHandler(idRootHandler) == nullptr) guiGetCommandHandler(idRootHandler);
  s_bStartedBefore = TRUE;
}

MD_DECLARATIONS(InstallerTest) {
  MD_CLASS(CInsDlgTestPage, CInstallerDialog, 1)
  MD_END_CLASS()
}

void CInsDlgTestPage::Run(void) {
  CInstallerInstance *pins = GetSettings();
  pins->SetSetting("Visited", pins->GetSetting("Visited") + dlg_strName + ",");
  INDEX ctRuns = 0;
  strScanF(GetSetting("Runs"), "%1", &ctRuns);
  ctRuns++;
  SetSetting("Runs", strPrintF("%1", ctRuns));
  strScanF(GetSetting(strPrintF("Result%1", ctRuns)), "%1", &dlg_iResult);
  dlg_strTarget = GetSetting(strPrintF("Target%1", ctRuns));
}

void InstallerRegisterMetadata(void) {
  static const bool bRegistered = [] {
    mdRegisterBuiltInTypes();
    // The file handlers the application run and the engine start-up make.
    resCreateMetaFileType();
    modCreateModuleFileType();
    texRegisterTGALoader();
    mdRegisterCoreMetadata();
    mdRegisterEngineMetadata();
    filInitPaths();
    insRegisterModule();
    insLoadGuiModule();
    modCreateModule("InstallerTest");
    mdProcessModuleDeclarations("InstallerTest");
    modEndRegistration();
    mdUpdateDataTypes();
    guiRegisterCreationHook(IDENT::FromText("Panel.Base"), nullptr, &NoteBox);
    return true;
  }();
  (void)bRegistered;
}

void InstallerFixture::SetUp(void) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("QUORVEL_REGISTRY_DIR", if_tt.Path("registry").c_str(), 1);
  InstallerRegisterMetadata();
  filSetRootDirectory(if_tt.Root().c_str());
  // The skin the build made stands where the installer's data has it.
  if (!if_tt.Exists("Content")) {
    ASSERT_EQ(symlink(QUORVEL_SKIN_DIR "Content", if_tt.Path("Content").c_str()), 0);
  }
  _pifCurrent = this;
  _apfSteps.clear();
  _ctIdleWithoutStep = 0;
  if_asbBoxes.clear();
  guiAddIdleCallback(&RunStep, nullptr);
  if_pins = new (mdGetType<CInstallerInstance>()) CInstallerInstance;
}

void InstallerFixture::TearDown(void) {
  guiRemoveIdleCallback(&RunStep, nullptr);
  _apfSteps.clear();
  if (if_bWindow && guiGetRootNode() != nullptr) if_pins->Shutdown();
  if (if_pins->ins_pdlgDialog != nullptr) {
    if_pins->ins_pdlgDialog->Close();
    if_pins->ins_pdlgDialog = nullptr;
  }
  // The root's termination asks the loop to end: take the quit it posts.
  for (INDEX i = 0; i < 4 && guiIsExitRequested(); i++) {
    if (!guiProcessMessages()) break;
  }
  OsEvent oe;
  while (osEventPending() && osEventPoll(oe)) {}
  if (wndGetMainWindow() != nullptr) wndDestroyMainWindow();
  while (wndGetWindowCount() > 0) wndDestroyWindow(wndGetWindow(wndGetWindowCount() - 1));
  guiSetContentFolder(nullptr);
  guiRunDeferredDestruction();
  guiResetArguments();
  guiResetEventPurgeList();
  memDeleteObject(if_pins);
  if_pins = nullptr;
  _pifCurrent = nullptr;
}

void InstallerFixture::WriteIni(const std::string &strName, const std::string &strText) {
  if_tt.WriteFile(strName, strText);
}

void InstallerFixture::StartWindow(void) {
  PrepareGuiStart();
  if_bWindow = TRUE;
  if_pins->SetupWindow();
}

void InstallerFixture::RunInstaller(void) {
  PrepareGuiStart();
  if_bWindow = TRUE;
  if_pins->Run();
}

void InstallerFixture::Step(std::function<void()> pf) { _apfSteps.push_back(pf); }

void InstallerFixture::AnswerBox(INDEX iButton) {
  Step([iButton] {
    CGuiNode *pgn = static_cast<CGuiNode *>(hdlHandleToPointer(_hgnLastBox));
    ASSERT_NE(pgn, nullptr);
    std::vector<CButtonControl *> apbc;
    CollectButtons(pgn, apbc);
    ASSERT_LT(size_t(iButton), apbc.size());
    guiExecuteControl(apbc[size_t(iButton)]);
  });
}

BOOL InstallerFixture::AnswerBoxNow(INDEX iButton) {
  CGuiNode *pgn = static_cast<CGuiNode *>(hdlHandleToPointer(_hgnLastBox));
  if (pgn == nullptr) return FALSE;
  std::vector<CButtonControl *> apbc;
  CollectButtons(pgn, apbc);
  if (size_t(iButton) >= apbc.size()) return FALSE;
  _hgnLastBox = 0;
  guiExecuteControl(apbc[size_t(iButton)]);
  return TRUE;
}

void InstallerFixture::Press(CBaseControl *(*pfControl)(CInstallerDialog *)) {
  Step([this, pfControl] {
    CInstallerDialog *pdlg = if_pins->GetDialog();
    ASSERT_NE(pdlg, nullptr);
    CBaseControl *pbc = pfControl(pdlg);
    ASSERT_NE(pbc, nullptr);
    guiExecuteControl(pbc);
  });
}

void InstallerFixture::QueueKey(SLONG slScanCode) {
  for (BOOL bDown : {TRUE, FALSE}) {
    OsEvent oe;
    oe.oe_eType = bDown ? OSE_KEY_DOWN : OSE_KEY_UP;
    oe.oe_slScanCode = slScanCode;
    oe.oe_ulWindowID = osWindowID(wndGetMainWindow()->Native());
    ASSERT_TRUE(osEventPush(oe));
  }
}
