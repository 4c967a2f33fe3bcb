/*
 * Records what a dialog's host held when it ended, and drives the dialog while it runs. SetUp
 * points Current() at the test's record. From then on a creation hook subscribes to the terminate
 * event of new Panel.Base nodes, and the handler fills the record when the ending node hosts a
 * dialog. The input is arranged before the dialog runs: QueueText fills the event queue, and
 * PressButtonWhenShown leaves an idle callback that waits for that queue to empty and for a host
 * to appear.
 */
#include "tests/gui/dialogs/dialog_run_fixture.h"

#include <cstring>

#include "core/meta/types/data_type.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/state/dialog_augment.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/text/edit_control.h"
#include "gui/core/nodes/creation_hooks.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/nodes/node_functions.h"
#include "os/os_events.h"
#include "os/os_window.h"
#include "platform/window/window.h"

namespace {
constexpr SLONG SC_TYPING = 0x1E;

// One slot shared by the hook, the event handler and the fixture. Null means no test is recording,
// and the first two then do nothing.
DialogSeen *&Current(void) {
  static DialogSeen *pds = nullptr;
  return pds;
}

// The host's controls, read when it ends: by then the dialog sized it.
ULONG SeeHostAtEnd(void *, CGuiObject *pgo) {
  DialogSeen *pds = Current();
  CGuiNode *pgn = static_cast<CGuiNode *>(pgo);
  if (pds == nullptr || guiGetDialogAugment(pgn) == nullptr) return 0;
  *pds = DialogSeen{pds->ds_ctDialogs + 1, "", {0, 0}, {}};
  pds->ds_strCaption = ICaptionAugment::GetText(guiGetCaptionAugment(pgn)).Text();
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, pgn);
  pds->ds_vClient = Vector2l(boxClient.x1 - boxClient.x0, boxClient.y1 - boxClient.y0);
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(pgn, apgn);
  for (INDEX i = 0; i < apgn.Count(); i++) {
    CBaseControl *pbc = guiAsControl(apgn[i]);
    if (pbc == nullptr) continue;
    SeenControl sc;
    sc.sc_strClass = pbc->mdGetDataType()->GetName().GetText();
    sc.sc_strText = guiAsEditControl(pbc) != nullptr ? guiGetEditControlText(pbc).Text() : pbc->GetCaption().Text();
    // A child's box is kept in its parent's client space.
    guiGetNodeAbsoluteBox(sc.sc_box, pbc);
    pds->ds_ascControls.push_back(sc);
  }
  return 0;
}

void WatchPanel(void *, IGuiObject *pgoi) {
  if (Current() == nullptr) return;
  guiSubscribeEvent(guiGetNode(pgoi), IDENT::FromText("Event.Terminate"), nullptr, &SeeHostAtEnd, "Desc.DialogRun");
}

// Runs on each idle until it finds its target. An empty caption marks the work as done, so the
// callback can stay registered afterwards.
void PressButton(void *pvCaption) {
  std::string &strCaption = *static_cast<std::string *>(pvCaption);
  // After the input queued for the dialog.
  if (osEventPending()) return;
  CGuiNode *pgnHost = strCaption.empty() ? nullptr : FindDialogHost(guiGetRootNode());
  if (pgnHost == nullptr) return;
  if (strCaption == CLOSE_FROM_OUTSIDE) {
    // Emptied before the close, as before the press below, so that an idle reached from inside
    // that call does not act a second time.
    strCaption.clear();
    guiCloseNode(pgnHost, FALSE);
    return;
  }
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(pgnHost, apgn);
  for (INDEX i = 0; i < apgn.Count(); i++) {
    CBaseControl *pbc = guiAsControl(apgn[i]);
    if (pbc == nullptr || strcmp(pbc->mdGetDataType()->GetName().GetText(), "CButtonControl") != 0) continue;
    if (pbc->GetCaption() != strCaption.c_str()) continue;
    strCaption.clear();
    guiExecuteControl(pbc);
    return;
  }
}

void PushKey(SLONG slScanCode, BOOL bDown, const char *strText) {
  OsEvent oe;
  oe.oe_eType = bDown ? OSE_KEY_DOWN : OSE_KEY_UP;
  oe.oe_slScanCode = slScanCode;
  oe.oe_ulWindowID = osWindowID(wndGetMainWindow()->Native());
  ASSERT_TRUE(osEventPush(oe));
  if (strText == nullptr) return;
  OsEvent oeText;
  oeText.oe_eType = OSE_TEXT;
  oeText.oe_ulWindowID = oe.oe_ulWindowID;
  std::strncpy(oeText.oe_achText, strText, OS_EVENT_TEXT_SIZE - 1);
  ASSERT_TRUE(osEventPush(oeText));
}
}  // namespace

// Depth first, the node itself before its children, so an outer host is found ahead of one nested
// in it.
CGuiNode *FindDialogHost(CGuiNode *pgn) {
  if (guiGetDialogAugment(pgn) != nullptr) return pgn;
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(pgn, apgn);
  for (INDEX i = 0; i < apgn.Count(); i++) {
    CGuiNode *pgnHost = FindDialogHost(apgn[i]);
    if (pgnHost != nullptr) return pgnHost;
  }
  return nullptr;
}

std::vector<SeenControl> DialogSeen::OfClass(const std::string &strClass) const {
  std::vector<SeenControl> asc;
  for (const SeenControl &sc : ds_ascControls) {
    if (sc.sc_strClass == strClass) asc.push_back(sc);
  }
  return asc;
}

void DialogRun::SetUp(void) {
  DialogFixture::SetUp();
  // The static makes the hook register once per process, however many tests run; it outlives each
  // of them.
  static const BOOL bHooked = [] {
    guiRegisterCreationHook(Id("Panel.Base"), nullptr, &WatchPanel);
    return TRUE;
  }();
  (void)bHooked;
  Current() = &dr_ds;
  WindowedRoot();
}

void DialogRun::TearDown(void) {
  // The callback holds a pointer to this fixture's string, so it has to go before the fixture
  // does.
  guiRemoveIdleCallback(&PressButton, &dr_strButton);
  Current() = nullptr;
  DialogFixture::TearDown();
}

void DialogRun::QueueText(const std::string &strText) {
  for (char ch : strText) {
    const char achText[2] = {ch, 0};
    // The scan code is the same for each character and only the text differs: "ab" queues down,
    // "a", up, down, "b", up.
    PushKey(SC_TYPING, TRUE, achText);
    PushKey(SC_TYPING, FALSE, nullptr);
  }
}

void DialogRun::PressButtonWhenShown(const std::string &strCaption) {
  // Removed first, so a second call replaces the caption without registering the callback twice.
  guiRemoveIdleCallback(&PressButton, &dr_strButton);
  dr_strButton = strCaption;
  guiAddIdleCallback(&PressButton, &dr_strButton);
}
