// The folder page on the offscreen window: the required space, the typed
// folder, the checks before Next, and the folder chooser, injected and the
// installer's own.

#include <string>

#include "core/files/virtual_paths.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/decorators/scroll_decorator.h"
#include "gui/augments/panels/work_panel.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/text/edit_control.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/drawing/text_adapter.h"
#include "installer/dialogs/folder_browser.h"
#include "installer/dialogs/folder_page.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/scoped_hook.h"

namespace {
// The folder FakeChooser was last opened with. It is copied before the answer overwrites the same
// string.
std::string _strChooserStart;
// What FakeChooser answers with; null plays a cancelled chooser. It is a global, so a test sets it
// before each browse it cares about.
const char *_strChooserAnswer = nullptr;

// The folder goes in and out through one argument, so a cancel returns FALSE with the start folder
// left in it untouched.
BOOL FakeChooser(CWString &wstrFolder, const CHAR *) {
  _strChooserStart = CString::FromWide(wstrFolder.Text()).Text();
  if (_strChooserAnswer == nullptr) return FALSE;
  wstrFolder = CWString::FromUTF8(_strChooserAnswer);
  return TRUE;
}

// Tests make a page with MakePage, put text in its box with Type, call the page's own handlers
// directly and read the result back from the DestinationFolder setting.
class FolderPage : public InstallerFixture {
protected:
  // A folder page named "Page" with the global settings given.
  CInsDlgFolder *MakePage(std::initializer_list<std::pair<const char *, const char *>> aGlobals,
                          const char *strForbidden = "") {
    // Tests call this again for each case of a loop, and the window must be started only once.
    if (!if_bWindow) StartWindow();
    if_pins->SetSetting("Page.Class", "CInsDlgFolder");
    if_pins->SetSetting("Page.Next", "Second");
    if_pins->SetSetting("Page.ForbiddenFile", strForbidden);
    // Settings go in before CreateDialog, as the tests read the page's labels and edit box
    // straight after it.
    for (const auto &g : aGlobals) if_pins->SetSetting(g.first, g.second);
    if_pins->CreateDialog("Page");
    // The cast is unchecked and holds only because Page.Class names CInsDlgFolder above. A null
    // dialog stays null.
    return static_cast<CInsDlgFolder *>(if_pins->GetDialog());
  }
  static std::string Caption(const Handle<CBaseControl> &h) { return h.Get()->GetCaption().Text(); }
  // Replaces the whole text at once instead of playing keys, so nothing from an earlier case is
  // left in the box.
  static void Type(CInsDlgFolder *pdlg, const std::string &str) {
    guiAsEditControl(pdlg->dlg_pebFolder.Get())->SetText(str.c_str());
  }
  // The setting holds folders in virtual form while the edit box shows native ones:
  // "$/tmp/Product/" against "/tmp/Product/". Expected paths in the temporary tree are converted
  // here first.
  std::string Virtual(const std::string &strNative) { return filNativeToVirtualPath(strNative.c_str()).Text(); }
  std::string Destination(void) { return if_pins->GetSetting("DestinationFolder").Text(); }
};
}  // namespace

TEST_F(FolderPage, RequiredSpaceAndItsLine) {
  // Units count in steps of 1024 and in either case: 512kB is 524288 bytes, half of 1048576, hence
  // 0.50MB. A bare number is bytes, so 1000 shows as 0.00MB.
  const struct {
    const char *strSetting;
    SQUAD sqBytes;
    const char *strLine;
  } acase[] = {
      {"2600MB", SQUAD(2600) * 1048576, "Space required: 2600.00MB"},
      {"1mb", 1048576, "Space required: 1.00MB"},
      {"512kB", 524288, "Space required: 0.50MB"},
      {"1000", 1000, "Space required: 0.00MB"},
  };
  for (const auto &c : acase) {
    EXPECT_EQ(insParseRequiredSpace(c.strSetting), c.sqBytes) << c.strSetting;
    CInsDlgFolder *pdlg = MakePage({{"RequiredSpace", c.strSetting}, {"DestinationFolder", "$/proc/"}});
    ASSERT_NE(pdlg, nullptr);
    EXPECT_EQ(pdlg->dlg_sqSpaceRequired, c.sqBytes);
    EXPECT_EQ(Caption(pdlg->dlg_plblSpaceRequired), c.strLine);
  }
}

TEST_F(FolderPage, ATypedFolderGainsItsSlashAndBecomesTheDestination) {
  if_tt.MakeFolder("Games");
  // The <Root> mark is replaced by the Root setting, giving "$/tmp/Product", and the missing slash
  // is added as the page is made.
  CInsDlgFolder *pdlg = MakePage({{"RequiredSpace", "0"}, {"DestinationFolder", "<Root>Product"}, {"Root", "$/tmp/"}});
  EXPECT_EQ(Destination(), "$/tmp/Product/");
  EXPECT_EQ(std::string(guiAsEditControl(pdlg->dlg_pebFolder.Get())->GetText().Text()), "/tmp/Product/");
  // Capturing starts after the page is made, so the count below leaves out what creation wrote
  // about the setting and proves that Next stores it once.
  CConsoleCapture cc;
  Type(pdlg, if_tt.Path("Games"));
  EXPECT_TRUE(pdlg->CanGoNext());
  EXPECT_EQ(Destination(), Virtual(if_tt.Path("Games")) + "/");
  EXPECT_EQ(cc.Count("DestinationFolder"), 1u);
  // Back keeps what was typed as well.
  Type(pdlg, "/tmp/Other");
  EXPECT_TRUE(pdlg->OnGoBack());
  EXPECT_EQ(Destination(), "$/tmp/Other/");
}

TEST_F(FolderPage, TextThatIsNotAFullFolderIsRefused) {
  CInsDlgFolder *pdlg = MakePage({{"RequiredSpace", "0"}, {"DestinationFolder", "$/tmp/Product/"}});
  // Nothing at all, a path without a leading slash, and one of 4097 characters, too long to be
  // taken.
  const std::string astrTexts[] = {"", "relative/folder", "/" + std::string(4096, 'a')};
  for (const std::string &strText : astrTexts) {
    Type(pdlg, strText);
    // The answer is given ahead, because CanGoNext shows its box and waits for it within the call.
    AnswerBox(0);
    EXPECT_FALSE(pdlg->CanGoNext()) << strText.size();
    EXPECT_EQ(Destination(), "$/tmp/Product/");
  }
  // One box for each refused text. The check is fatal because the lines below index into the list.
  ASSERT_EQ(if_asbBoxes.size(), 3u);
  EXPECT_EQ(if_asbBoxes[0].sb_strText, "Please enter a full folder path.");
  EXPECT_EQ(if_asbBoxes[0].sb_astrButtons, (std::vector<std::string>{"&Ok"}));
}

TEST_F(FolderPage, FreeSpaceDecidesTheLineAndNext) {
  // A folder whose disk reports no free space at all.
  const IDENT idRed = IDENT::FromText("Color.Red");
  // With nothing free, 0 is just enough and 1 byte is the smallest shortfall, so the two cases sit
  // on either side of the limit.
  for (const char *strRequired : {"0", "1"}) {
    const BOOL bEnough = strRequired[0] == '0';
    CInsDlgFolder *pdlg = MakePage({{"RequiredSpace", strRequired}, {"DestinationFolder", "$/proc/"}});
    ICaptionAugment *pca = guiGetCaptionAugment(pdlg->dlg_plblSpaceAvailable.Get());
    const CCaptionAugment *pcaImpl = static_cast<CCaptionAugment *>(guiGetObjectImpl(pca));
    EXPECT_EQ(Caption(pdlg->dlg_plblSpaceAvailable), "Space available: 0.00MB");
    // Compares two truths: the line must be red when space is short and must not be red when it
    // suffices.
    EXPECT_EQ(pcaImpl->ca_taAdapter.ta_tai->tai_idColor == idRed, !bEnough) << strRequired;
    EXPECT_EQ(ICaptionAugment::GetFont(pca), IDENT::FromText(bEnough ? "Font.Default_Normal" : "Font.Default_Bold"));
    // Only the short case shows a box, which is why exactly one is counted after both rounds.
    if (!bEnough) AnswerBox(0);
    EXPECT_EQ(pdlg->CanGoNext(), bEnough) << strRequired;
  }
  ASSERT_EQ(if_asbBoxes.size(), 1u);
  // rfind from position 0 matches only at the start, so the rest of the message is left open.
  EXPECT_EQ(if_asbBoxes[0].sb_strText.rfind("There is not enough space to install there.", 0), 0u);
}

TEST_F(FolderPage, AForbiddenFileRefusesNext) {
  if_tt.MakeFolder("Game");
  // The folder is given without its last slash. The forbidden name resolves to Game/Old.exe only
  // once the page has added it.
  CInsDlgFolder *pdlg = MakePage({{"RequiredSpace", "0"}, {"DestinationFolder", Virtual(if_tt.Path("Game")).c_str()}},
                                 "<DestinationFolder>Old.exe");
  EXPECT_TRUE(pdlg->CanGoNext());
  // The file appears after the page was made and passed once, so the second refusal shows that the
  // check runs anew at each Next.
  if_tt.WriteFile("Game/Old.exe", "x");
  AnswerBox(0);
  EXPECT_FALSE(pdlg->CanGoNext());
  ASSERT_EQ(if_asbBoxes.size(), 1u);
  EXPECT_EQ(if_asbBoxes[0].sb_strText, "That version of the application is not compatible with this patch.");
}

TEST_F(FolderPage, AChosenFolderKeepsTheProductFolderBelowIt) {
  CScopedHook shChooser(ins_pfChooseFolder, &FakeChooser);
  // The last part, "Product", is held back: the chooser starts at "/tmp/Games/", and the answer
  // "/srv/picked" gets "Product/" put below it.
  CInsDlgFolder *pdlg = MakePage({{"RequiredSpace", "0"}, {"DestinationFolder", "$/tmp/Games/Product/"}});
  _strChooserAnswer = "/srv/picked";
  pdlg->OnBrowse(nullptr);
  EXPECT_EQ(_strChooserStart, "/tmp/Games/");
  EXPECT_EQ(Destination(), "$/srv/picked/Product/");
  // Cancelled: nothing changes.
  _strChooserAnswer = nullptr;
  pdlg->OnBrowse(nullptr);
  EXPECT_EQ(Destination(), "$/srv/picked/Product/");
}

TEST_F(FolderPage, TheInstallersChooserIsDrivenByKeysAndClicks) {
  for (const char *strFolder : {"Base/Alpha", "Base/Beta/Deep"}) if_tt.MakeFolder(strFolder);
  CInsDlgFolder *pdlg =
      MakePage({{"RequiredSpace", "0"}, {"DestinationFolder", (Virtual(if_tt.Path("Base")) + "/Product/").c_str()}});
  // Looks the control up afresh at each use, since the chooser's controls exist only while it is
  // open; null when there is none.
  const auto Control = [](const char *strId) {
    return guiFindControlAnywhere(guiGetMainWorkPanel(), IDENT::FromText(strId));
  };
  // Escape leaves it without a choice.
  Step([] { QueueKey(SC_ESCAPE); });
  pdlg->OnBrowse(nullptr);
  EXPECT_EQ(Destination(), Virtual(if_tt.Path("Base")) + "/Product/");
  // Clicks: into "Beta" (after ".." and "Alpha"), up with "..", into "Beta"
  // again, Select.
  Box2l boxChooser, boxPanel;
  std::string strShown;
  // Steps are only queued here and run in order inside OnBrowse below, while the chooser is open.
  // The variables they fill must therefore outlive that call.
  Step([&] {
    CBaseControl *pbcPath = Control("Ident.FolderChooserPath");
    // A failure here leaves this step only, not the test; the queued steps after it still run.
    ASSERT_NE(pbcPath, nullptr);
    strShown = guiAsEditControl(pbcPath)->GetText().Text();
    // Layout is brought up to date first, or the boxes read next could be stale.
    guiRunResizePass();
    guiGetNodeAbsoluteBox(boxChooser, guiGetNodeParent(pbcPath));
    guiGetNodeClientBox(boxPanel, guiGetMainWorkPanel());
    guiExecuteControl(Control("Ident.FolderChooserEntry2"));
  });
  Step([&] { guiExecuteControl(Control("Ident.FolderChooserEntry0")); });
  // "Beta" holds only "Deep", so inside it there is no entry 2. This click works only if ".."
  // really led back to "Base".
  Step([&] { guiExecuteControl(Control("Ident.FolderChooserEntry2")); });
  Step([&] { guiExecuteControl(Control("Ident.FolderChooserSelect")); });
  pdlg->OnBrowse(nullptr);
  // Stays empty if the first step never ran, so this also proves that the steps were played.
  EXPECT_EQ(strShown, if_tt.Path("Base/"));
  EXPECT_EQ(Destination(), Virtual(if_tt.Path("Base/Beta")) + "/Product/");
  // The chooser lay inside the main window's work panel.
  EXPECT_GE(boxChooser.x0, 0);
  EXPECT_GE(boxChooser.y0, 0);
  // The panel's box is turned into a width, as the chooser's box is measured from 0.
  EXPECT_LE(boxChooser.x1, boxPanel.x1 - boxPanel.x0);
  EXPECT_LE(boxChooser.y1, boxPanel.y1 - boxPanel.y0);
  // Choosing must also take the chooser's controls out of the panel.
  EXPECT_EQ(Control("Ident.FolderChooserPath"), nullptr);
}

namespace {
// Adds nothing to FolderPage and only gives the test below a suite name of its own.
class InstallerTextInputLongFolder : public FolderPage {};
}  // namespace

// A folder far wider than its box: the box keeps one line without a scroll
// bar, and the text moves so that the caret at its end stays in sight.
TEST_F(InstallerTextInputLongFolder, OneLineScrolledToTheCaret) {
  // 124 characters without a space, already ending in a slash, so the page has nothing to add.
  const std::string strLong = "/" + std::string(40, 'a') + "/" + std::string(40, 'b') + "/" + std::string(40, 'c') + "/";
  CInsDlgFolder *pdlg = MakePage({{"RequiredSpace", "0"}, {"DestinationFolder", ("$" + strLong).c_str()}});
  ASSERT_NE(pdlg, nullptr);
  CEditControl *pec = guiAsEditControl(pdlg->dlg_pebFolder.Get());
  ASSERT_NE(pec, nullptr);
  EXPECT_TRUE(pec->ec_bSingleLine);
  EXPECT_EQ(guiGetScrollDecorator(pec, IDENT()), nullptr);
  pec->SetCursorPos(pec->GetText().Length());
  Vector2l vOffset;
  guiGetNodePhysicalOffset(vOffset, pec);
  // Only the direction is checked, since the distance depends on the font and the width of the
  // box.
  EXPECT_GT(vOffset.x, 0);
  EXPECT_EQ(vOffset.y, 0);
}
