#include <cstdlib>
#include <string>
#include <vector>

#include "core/meta/types/declare.h"
#include "core/objects/ptr.h"
#include "core/translation/translation.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/controls/basic/button_control.h"
#include "gui/controls/basic/holder_control.h"
#include "gui/controls/basic/image_control.h"
#include "gui/dialogs/common/message_box.h"
#include "gui/core/nodes/creation_hooks.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/drawing/window_augment.h"
#include "gui/augments/state/dialog_augment.h"
#include "gui/augments/panels/work_panel.h"
#include "os/os_events.h"
#include "os/os_window.h"
#include "platform/gfx/gfx_api.h"
#include "platform/window/window.h"
#include "platform/textures/tga_file_type.h"
#include "tests/gui/controls/dialog_fixture.h"
#include "tests/gui/dialogs/dialog_run_fixture.h"
#include "tests/support/fresh_process.h"
#include "tests/support/x_server.h"

// A box that notes its accepts and which control had the focus then.
class CCountingMessageBox : public CMessageBoxDlg {
public:
  MD_DECLARE_TYPE()
  INDEX cmb_ctAccepts = 0;
  std::string cmb_strFocusedAtAccept;
  BOOL OnAccept(void) override {
    cmb_ctAccepts++;
    CBaseControl *pbc = guiGetFocusedControl();
    cmb_strFocusedAtAccept = pbc != nullptr ? pbc->GetCaption().Text() : "";
    return CMessageBoxDlg::OnAccept();
  }
};

MD_DECLARATIONS(GuiAugmentsTest) {
  MD_CLASS(CCountingMessageBox, CMessageBoxDlg, 1)
  MD_END_CLASS()
}

namespace {
// What a box looked like once its host was made.
struct BoxSnapshot {
  INDEX bs_ctBoxes = 0;
  std::string bs_strCaption;
  std::vector<std::string> bs_astrButtons;
  std::vector<Box2l> bs_aboxButtons;
  IDENT bs_idIcon;
  Box2l bs_boxAbsolute;
  Vector2l bs_vClient;
};

BoxSnapshot *&CurrentSnapshot(void) {
  static BoxSnapshot *pbs = nullptr;
  return pbs;
}

void Collect(CGuiNode *pgn, BoxSnapshot &bs) {
  CStaticStackArray<CGuiNode *> apgn;
  guiGetChildren(pgn, apgn);
  for (INDEX i = 0; i < apgn.Count(); i++) {
    CGuiNode *pgnChild = apgn[i];
    // The title bar's close button is no answer of the box.
    if (guiIsObjectOfType(pgnChild, mdGetType<CButtonControl>()) &&
        guiIsObjectOfType(pgn, mdGetType<CHolderControl>())) {
      bs.bs_astrButtons.push_back(static_cast<CButtonControl *>(pgnChild)->GetCaption().Text());
      Box2l box;
      guiGetNodeAbsoluteBox(box, pgnChild);
      bs.bs_aboxButtons.push_back(box);
    } else if (guiIsObjectOfType(pgnChild, mdGetType<CImageControl>())) {
      bs.bs_idIcon = static_cast<CImageControl *>(pgnChild)->ic_idImage;
    }
    Collect(pgnChild, bs);
  }
}

// Runs at the end of every panel's creation, after the box built itself.
void SnapshotHost(void *, IGuiObject *pgoi) {
  BoxSnapshot *pbs = CurrentSnapshot();
  if (pbs == nullptr) return;
  CGuiNode *pgn = guiGetNode(pgoi);
  *pbs = BoxSnapshot();
  pbs->bs_ctBoxes = 1;
  pbs->bs_strCaption = ICaptionAugment::GetText(guiGetCaptionAugment(pgn)).Text();
  Collect(pgn, *pbs);
  guiGetNodeAbsoluteBox(pbs->bs_boxAbsolute, pgn);
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, pgn);
  pbs->bs_vClient = Vector2l(boxClient.x1 - boxClient.x0, boxClient.y1 - boxClient.y0);
}

CStaticStackArray<CString> Buttons(std::initializer_list<const char *> astr) {
  CStaticStackArray<CString> astrButtons;
  for (const char *str : astr) astrButtons.Push(CString(str));
  return astrButtons;
}

class MessageBox : public DialogFixture {
protected:
  void SetUp(void) override {
    DialogFixture::SetUp();
    static const BOOL bHooked = [] {
      guiRegisterCreationHook(Id("Panel.Base"), nullptr, &SnapshotHost);
      return TRUE;
    }();
    (void)bHooked;
    CurrentSnapshot() = &mb_bs;
    WindowedRoot();
  }
  void TearDown(void) override {
    CurrentSnapshot() = nullptr;
    DialogFixture::TearDown();
  }
  BoxSnapshot mb_bs;
};
}  // namespace

TEST_F(MessageBox, TheCaptionIsTheGivenTextElseTheApplicationTitle) {
  QueueKey(SC_ESCAPE);
  EXPECT_EQ(guiMessageBox("", "Text", IDENT(), Buttons({"&Ok"}), 0, 0), 0);
  EXPECT_EQ(mb_bs.bs_strCaption, guiGetApplicationTitle().Text());
  EXPECT_NE(mb_bs.bs_strCaption, "");
  QueueKey(SC_ESCAPE);
  guiMessageBox("Question", "Text", IDENT(), Buttons({"&Ok"}), 0, 0);
  EXPECT_EQ(mb_bs.bs_strCaption, "Question");
}

TEST_F(MessageBox, TheFlaggedFormAnswersTheFlagOfTheButtonChosen) {
  struct Case {
    ULONG ulFlags;
    ULONG ulDefault;
    SLONG slKey;
    MessageBoxFlags mbfExpected;
  };
  // clang-format off
  const Case acase[] = {
    {0x21,  0,          SC_ENTER,  MBF_OK},
    {0x21,  0,          SC_SPACE,  MBF_OK},      // the focused button itself
    {0x21,  0,          SC_ESCAPE, MBF_OK},      // its only button is the escape one too
    {0x10E, MBF_NO,     SC_ENTER,  MBF_NO},
    {0x10E, MBF_NO,     SC_SPACE,  MBF_NO},
    {0x10E, MBF_NO,     SC_ESCAPE, MBF_CANCEL},
    {0x10C, 0,          SC_ENTER,  MBF_YES},     // no default named: the first button
    {0x10C, MBF_YES,    SC_ESCAPE, MBF_NO},
    {0x3,   MBF_CANCEL, SC_ENTER,  MBF_CANCEL},
    {0x3,   MBF_OK,     SC_ESCAPE, MBF_CANCEL},
    {0x0,   MBF_OK,     SC_ENTER,  MBF_CANCEL},  // no such set: no buttons at all
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << std::hex << c.ulFlags << " key " << c.slKey);
    QueueKey(c.slKey);
    EXPECT_EQ(guiMessageBoxF("Caption", "Text", c.ulFlags, c.ulDefault), c.mbfExpected);
    EXPECT_EQ(mb_bs.bs_ctBoxes, 1);
  }
}

TEST_F(MessageBox, IconsAndTranslatedButtonTexts) {
  QueueKey(SC_ESCAPE);
  guiMessageBoxF("", "Text", MBF_YESNOCANCEL | MBF_QUESTION_IMG, MBF_NO);
  EXPECT_EQ(mb_bs.bs_idIcon, Id("Icon.Question"));
  EXPECT_EQ(mb_bs.bs_astrButtons, (std::vector<std::string>{"&Yes", "&No", "&Cancel"}));

  const std::string strTable = "$" + af_tt.Path("ui.tbl");
  af_tt.WriteFile("ui.tbl", "1\nDovuvaDuz.ButtonYes=&Ja\n");
  strLoadTransTable(strTable.c_str());
  QueueKey(SC_ESCAPE);
  const MessageBoxFlags mbf = guiMessageBoxF("", "Text", MBF_YESNO | MBF_STOP_IMG, MBF_YES);
  strUnloadTransTable(strTable.c_str());
  EXPECT_EQ(mbf, MBF_NO);
  EXPECT_EQ(mb_bs.bs_idIcon, Id("Icon.Stop"));
  EXPECT_EQ(mb_bs.bs_astrButtons, (std::vector<std::string>{"&Ja", "&No"}));
}

TEST_F(MessageBox, TheClientBoxFollowsTheTextTheIconAndTheButtons) {
  texRegisterTGALoader();
  RegisterIcon("Icon.TestTall", 32, 69, 0xFF00FF00u);
  struct Case {
    INDEX ctChars;
    INDEX ctButtons;
    const char *strIcon;
    Vector2l vClient;
  };
  // The fixture's font is 5 pixels a character and 9 high; the label keeps a
  // margin of 10 all round. The boxes leave an even remainder in the main
  // window, since centring gives an odd one to the box.
  // clang-format off
  const Case acase[] = {
    {5,  1, "",              {260, 85}},  // the least box
    {5,  4, "",              {4 * 78 + 90 + 20, 85}},
    {60, 1, "",              {60 * 5 + 20 + 20, 85}},
    {60, 1, "Icon.TestTall", {32 + 60 * 5 + 20 + 20, 69 + 52}},
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << c.ctChars << " characters, " << c.ctButtons << " buttons " << c.strIcon);
    CStaticStackArray<CString> astrButtons;
    for (INDEX i = 0; i < c.ctButtons; i++) astrButtons.Push(CString("B"));
    QueueKey(SC_ESCAPE);
    guiMessageBox("", std::string(size_t(c.ctChars), 'x').c_str(), Id(c.strIcon), astrButtons, 0, 0);
    EXPECT_EQ(mb_bs.bs_vClient, c.vClient);
  }
}

TEST_F(MessageBox, ABoxWiderThanTheMainWindowIsCutToIt) {
  guiSetNodePlacementBox(af_pgnRoot, 0, 0, 640, 480);
  QueueKey(SC_ENTER);
  EXPECT_EQ(guiMessageBox("", std::string(400, 'x').c_str(), IDENT(), Buttons({"&Ok"}), 0, 0), 0);
  const Box2l &box = mb_bs.bs_boxAbsolute;
  EXPECT_GE(box.x0, 0);
  EXPECT_GE(box.y0, 0);
  EXPECT_LE(box.x1, 640);
  EXPECT_LE(box.y1, 480);
  EXPECT_GT(box.x1 - box.x0, 600);
}

TEST_F(MessageBox, EnterOnTheFocusedDefaultButtonEndsTheBoxOnce) {
  Ptr<CCountingMessageBox> pmb(new (mdGetType<CCountingMessageBox>()) CCountingMessageBox);
  pmb->mbd_strText = "Proceed?";
  pmb->mbd_astrButtons = Buttons({"&Yes", "&No"});
  pmb->mbd_iDefault = 1;
  pmb->mbd_iEscape = 0;
  ASSERT_NE(pmb->CreateHost(Box2l(0, 0, 100, 100), "Caption", IDENT(),
                            DHS_PANEL_BORDER | DHS_FIXED_SIZE | DHS_TITLE_BAR | DHS_SCROLL | DHS_MODAL |
                                DHS_PERSISTENT_PLACEMENT | DHS_FULL_SCREEN,
                            Id("Panel.Base"), nullptr),
            nullptr);
  pmb->ActivateHost();
  QueueKey(SC_ENTER);
  pmb->DoModal();
  RunAfterDispatch();
  EXPECT_EQ(pmb->cmb_ctAccepts, 1);
  EXPECT_EQ(pmb->cmb_strFocusedAtAccept, "&No");
  EXPECT_EQ(pmb->mbd_iResult, 1);
  EXPECT_EQ(pmb->GetHostNode(), nullptr);
}

TEST_F(MessageBox, TheButtonsAreCentredInTheirRowAndTheBoxInTheMainWindow) {
  QueueKey(SC_ESCAPE);
  guiMessageBox("", "Hello there", IDENT(), Buttons({"&Yes", "&No"}), 0, 0);
  ASSERT_EQ(mb_bs.bs_aboxButtons.size(), 2u);
  const Box2l &boxLeft = mb_bs.bs_aboxButtons[0];
  const Box2l &boxRight = mb_bs.bs_aboxButtons[1];
  EXPECT_EQ(boxLeft.x0, mb_bs.bs_vClient.x - boxRight.x1);
  EXPECT_LT(boxLeft.x1, boxRight.x0);
  EXPECT_EQ(boxLeft.y1 - boxLeft.y0, 22);
  const Box2l &box = mb_bs.bs_boxAbsolute;
  EXPECT_EQ(box.x0, 800 - box.x1);
  EXPECT_EQ(box.y0, 600 - box.y1);
}

namespace {
// What the first idle step of a box's run saw of its host; boxes are on the
// desktop (the root's space), whatever space each node is placed in.
struct HostSeen {
  BOOL hs_bFound = FALSE;
  BOOL hs_bUnderWorkPanel = FALSE;
  COSWindow *hs_pwndParent = nullptr;
  BOOL hs_bNative = TRUE;
  Box2l hs_boxHost = {0, 0, 0, 0};         // the host
  Box2l hs_boxPanelClient = {0, 0, 0, 0};  // the work panel's client area
  BOOL hs_bCentreInFrame = FALSE;          // the host's centre lies in the main window's shown frame
  ULONG hs_ulOwn = 0;                      // the host's own frame at its centre
  ULONG hs_ulComposed = 1;                 // the main window's shown frame at the same place
  ULONG hs_ulOutside = 0;                  // the main window's shown frame beside the box
};

void LookAtHost(HostSeen &hs) {
  hs.hs_bFound = TRUE;
  CGuiNode *pgnHost = FindDialogHost(guiGetRootNode());
  COSWindow *pwnd = pgnHost != nullptr ? guiFindNodeWindow(pgnHost) : nullptr;
  COSWindow *pwndMain = wndGetMainWindow();
  CGuiNode *pgnPanel = guiGetMainWorkPanel();
  if (pgnHost == nullptr || pgnPanel == nullptr || pwnd == nullptr || pwnd == pwndMain) return;
  hs.hs_bUnderWorkPanel = guiGetNodeParent(pgnHost) == pgnPanel;
  guiGetNodeTranslatedBox(hs.hs_boxHost, pgnHost);
  Box2l boxClient;
  guiGetNodeClientBox(boxClient, pgnPanel);
  Vector2l vClient;
  guiNodeToRoot(vClient, pgnPanel, Vector2l(boxClient.x0, boxClient.y0));
  hs.hs_boxPanelClient = Box2l(vClient.x, vClient.y, vClient.x + boxClient.x1 - boxClient.x0,
                               vClient.y + boxClient.y1 - boxClient.y0);
  hs.hs_pwndParent = pwnd->wnd_pwndParent;
  hs.hs_bNative = pwnd->Native() != nullptr;
  // The child window's box is in the main window's client space.
  const Box2l &box = pwnd->wnd_boxClient;
  const SLONG x = (box.x0 + box.x1) / 2, y = (box.y0 + box.y1) / 2;
  if (!pwnd->wnd_bHasFrame || hs.hs_bNative || pwndMain->wnd_aulComposed.Count() == 0) return;
  hs.hs_bCentreInFrame =
      x >= 0 && y >= 0 && x < pwndMain->wnd_slComposedWidth && y < pwndMain->wnd_slComposedHeight;
  if (!hs.hs_bCentreInFrame) return;
  hs.hs_ulOwn = pwnd->wnd_aulFrame[(y - box.y0) * pwnd->wnd_slFrameWidth + (x - box.x0)];
  hs.hs_ulComposed = pwndMain->wnd_aulComposed[y * pwndMain->wnd_slComposedWidth + x];
  hs.hs_ulOutside = pwndMain->wnd_aulComposed[2 * pwndMain->wnd_slComposedWidth + 2];
}

// Looks at the host at the first idle step of the box's run, then ends the
// run with Escape.
void LookAtHostOnce(void *pvSeen) {
  HostSeen &hs = *static_cast<HostSeen *>(pvSeen);
  if (hs.hs_bFound) return;
  LookAtHost(hs);
  OsEvent oe;
  for (BOOL bDown : {TRUE, FALSE}) {
    oe.oe_eType = bDown ? OSE_KEY_DOWN : OSE_KEY_UP;
    oe.oe_slScanCode = SC_ESCAPE;
    oe.oe_ulWindowID = osWindowID(wndGetMainWindow()->Native());
    osEventPush(oe);
  }
}

// Shows a box of the text and its run's look at its host.
HostSeen ShowBox(const char *strText) {
  HostSeen hs;
  guiAddIdleCallback(&LookAtHostOnce, &hs);
  const INDEX iAnswer = guiMessageBox("", strText, IDENT(), Buttons({"&Yes", "&No"}), 0, 1);
  guiRemoveIdleCallback(&LookAtHostOnce, &hs);
  EXPECT_EQ(iAnswer, 1);
  return hs;
}

// The installer's set-up: a main work panel with its canvas and no window
// over the root, placed on the desktop as the installer centres it, away
// from the desktop's origin.
class MessageBoxHost : public DialogFixture {
protected:
  void SetUp(void) override {
    DialogFixture::SetUp();
    OsEvent oe;
    while (osEventPending() && osEventPoll(oe)) {}
    gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
    df_bWindowed = TRUE;
  }
  void Panel(const Box2l &box) {
    IWorkPanel *pwp = guiCreateMainWorkPanel(box, "Setup", WPF_CANVAS | WPF_FIXED_SIZE);
    ASSERT_NE(pwp, nullptr);
    guiRunResizePass();
  }
};

class MessageBoxPlacement : public MessageBoxHost {};

// The box lies inside the panel's client area, centred in it.
void ExpectInsideAndCentred(const HostSeen &hs, const std::string &strCase) {
  const Box2l &boxHost = hs.hs_boxHost;
  const Box2l &boxPanel = hs.hs_boxPanelClient;
  EXPECT_GE(boxHost.x0, boxPanel.x0) << strCase;
  EXPECT_GE(boxHost.y0, boxPanel.y0) << strCase;
  EXPECT_LE(boxHost.x1, boxPanel.x1) << strCase;
  EXPECT_LE(boxHost.y1, boxPanel.y1) << strCase;
  EXPECT_LE(std::abs((boxHost.x0 - boxPanel.x0) - (boxPanel.x1 - boxHost.x1)), 1) << strCase;
  EXPECT_LE(std::abs((boxHost.y0 - boxPanel.y0) - (boxPanel.y1 - boxHost.y1)), 1) << strCase;
  // The box shows in the main window's frame, not the panel's background.
  EXPECT_TRUE(hs.hs_bCentreInFrame) << strCase;
  EXPECT_EQ(hs.hs_ulComposed, hs.hs_ulOwn) << strCase;
  EXPECT_NE(hs.hs_ulOwn, hs.hs_ulOutside) << strCase;
}
}  // namespace

TEST_F(MessageBoxHost, TheBoxIsAChildOfTheMainWindowAndPaintsIntoItsFrame) {
  Panel({300, 200, 700, 500});
  const HostSeen hs = ShowBox("Proceed?");
  ASSERT_TRUE(hs.hs_bFound);
  EXPECT_TRUE(hs.hs_bUnderWorkPanel);
  EXPECT_EQ(hs.hs_pwndParent, wndGetMainWindow());
  EXPECT_FALSE(hs.hs_bNative);
  EXPECT_TRUE(hs.hs_bCentreInFrame);
  EXPECT_EQ(hs.hs_ulComposed, hs.hs_ulOwn);
  // The box shows, not the work panel's background.
  EXPECT_NE(hs.hs_ulOwn, hs.hs_ulOutside);
}

TEST_F(MessageBoxPlacement, TheBoxIsCentredInTheWindowWhereverTheWindowStands) {
  struct Case {
    Box2l boxPanel;
    const char *strText;
  } const acases[] = {
      {{0, 0, 400, 300}, "Proceed?"},
      // As the installer centres a 400 by 300 window on an 1000 by 700 desktop.
      {{300, 200, 700, 500}, "Proceed?"},
      {{417, 333, 818, 634}, "Proceed?"},
      // A window smaller than the box the text wants: the box is cut to it.
      {{250, 150, 530, 270},
       "A question long enough to want more room than this small window gives it, so that the box is cut to the "
       "window and must still lie inside it."},
  };
  for (const Case &c : acases) {
    const std::string strCase = "panel at " + std::to_string(c.boxPanel.x0) + "," + std::to_string(c.boxPanel.y0);
    TearDown();
    SetUp();
    Panel(c.boxPanel);
    const HostSeen hs = ShowBox(c.strText);
    ASSERT_TRUE(hs.hs_bFound) << strCase;
    ASSERT_TRUE(hs.hs_bUnderWorkPanel) << strCase;
    ExpectInsideAndCentred(hs, strCase);
  }
}

namespace {
const char *const X_CHILD_MARK = "QUORVEL_X_MESSAGE_BOX_CHILD";
}  // namespace

// On a real X server the main window stands where the installer put it on
// the screen, and the box's pixels are in what that window shows.
TEST(MessageBoxPlacementOnX, TheBoxShowsInsideAWindowAwayFromTheScreenOrigin) {
  const std::string strXvfb = FindOnPath("Xvfb");
  if (strXvfb.empty()) {
    GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the box on a real X server goes untested";
  }
  XServer xs;
  const std::string strDisplay = xs.Start(strXvfb);
  ASSERT_FALSE(strDisplay.empty()) << "Xvfb did not start";
  EXPECT_EQ(RunOnXServer(strDisplay, X_CHILD_MARK, "MessageBoxPlacementOnXChild.*"), 0);
}

class MessageBoxPlacementOnXChild : public MessageBoxHost {
protected:
  void SetUp(void) override {
    if (std::getenv(X_CHILD_MARK) == nullptr) GTEST_SKIP() << "runs inside MessageBoxPlacementOnX, on its own X server";
    MessageBoxHost::SetUp();
  }
};

// Run only by the test above, on its server (640 by 480 pixels).
TEST_F(MessageBoxPlacementOnXChild, OnTheServer) {
  ASSERT_TRUE(osVideoHasDisplay());
  Panel({170, 110, 570, 410});
  COSWindow *pwndMain = wndGetMainWindow();
  ASSERT_NE(pwndMain, nullptr);
  ASSERT_NE(pwndMain->Native(), nullptr);
  const HostSeen hs = ShowBox("Proceed?");
  ASSERT_TRUE(hs.hs_bFound);
  EXPECT_FALSE(hs.hs_bNative);
  EXPECT_EQ(hs.hs_pwndParent, pwndMain);
  ExpectInsideAndCentred(hs, "on X");
}

TEST(MessageBoxUnshown, ABoxThatCannotBeMadeAnswersTheEscapeButton) {
  ExpectInFreshProcess([] {
    AugmentRegisterTestMetadata();
    // No GUI runs: there is no panel to host the box.
    EXPECT_EQ(guiMessageBox("", "Delete everything?", IDENT(), Buttons({"&Yes", "&No"}), 0, 1), 1);
    EXPECT_EQ(guiMessageBoxF("", "Delete everything?", MBF_YESNO, MBF_YES), MBF_NO);
  });
}
