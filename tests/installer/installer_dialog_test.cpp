// The base of the installer's pages: settings by page name, icons, fonts
// and colours made from settings, Enter, Escape and the window's close.

#include "core/log/console.h"
#include "gui/augments/panels/work_panel.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/drawing/gui_colors.h"
#include "gui/core/input/gui_focus.h"
#include "gui/core/drawing/gui_fonts.h"
#include "gui/core/drawing/gui_icons.h"
#include "gui/core/nodes/node_functions.h"
#include "installer/dialogs/wizard_page.h"
#include "platform/gfx/font.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/console_capture.h"

namespace {
// A path below the root folder; the fixture links the built skin's "Content" there.
const char *const PREVIEW = "Content/QuorvelEditor2/Gui/Default/DirectoryPreview.tga";

class InstallerDialog : public InstallerFixture {
protected:
  // Makes a page named "X", so settings that start with "X." belong to it. The class setting has
  // to be there before CreateDialog, which takes the page's class from it. The window is started
  // only on the first call, and a caller that needs the derived type casts the result itself.
  CInstallerDialog *Page(const char *strClass = "CInstallerDialog") {
    if (!if_bWindow) StartWindow();
    if_pins->SetSetting("X.Class", strClass);
    if_pins->CreateDialog("X");
    return if_pins->GetDialog();
  }
  void Set(const char *strName, const std::string &strValue) { if_pins->SetSetting(strName, strValue.c_str()); }
};
}  // namespace

TEST_F(InstallerDialog, IconsComeFromThePageSettingElseTheGlobalOne) {
  CInstallerDialog *pdlg = Page();
  Set("LargeLogo", std::string(PREVIEW) + ",10x10");
  // The spaces around the path and the size must not matter: the expected box is still 100x60.
  Set("X.LargeLogo", std::string(" ") + PREVIEW + " , 100x60");
  Set("Logo", std::string(PREVIEW) + ",20x8");
  Set("X.Logo", "");
  // A width of 9000 and a height of -5 are not usable, and the expected box is empty.
  Set("Huge", std::string(PREVIEW) + ",9000x-5");
  struct Case {
    const char *strKey;
    // Shows which setting won, as the icon is registered under that setting's full name.
    const char *strIdent;
    Box2l boxRect;
  } const acases[] = {
      {"LargeLogo", "X.LargeLogo", {0, 0, 100, 60}},
      {"Logo", "Logo", {0, 0, 20, 8}},  // an empty page value counts as none
      {"Huge", "Huge", {0, 0, 0, 0}},
  };
  for (const Case &c : acases) {
    const IDENT idIcon = pdlg->GetIcon(c.strKey);
    EXPECT_EQ(std::string(idIcon.GetText()), c.strIdent);
    EXPECT_EQ(guiGetIcon(idIcon).gi_boxRect, c.boxRect) << c.strKey;
  }
  // Registered once: a changed value keeps the first icon.
  Set("X.LargeLogo", std::string(PREVIEW) + ",5x5");
  // The value now says 5x5, but the icon registered earlier under "X.LargeLogo" is found first and
  // keeps its 100x60.
  EXPECT_EQ(guiGetIcon(pdlg->GetIcon("LargeLogo")).gi_boxRect, Box2l(0, 0, 100, 60));
  // No setting at all: no identifier, and nothing registered.
  EXPECT_EQ(pdlg->GetIcon("Nothing"), IDENT());
  EXPECT_FALSE(guiIsIconRegistered(IDENT::FromText("X.Nothing")));
  EXPECT_EQ(pdlg->GetFont("Nothing"), IDENT());
}

TEST_F(InstallerDialog, FontsAndColours) {
  CInstallerDialog *pdlg = Page();
  Set("X.Face", "Content/QuorvelEditor2/Gui/Default/Fonts/Tahoma8B.fnt");
  const IDENT idFont = pdlg->GetFont("Face");
  EXPECT_EQ(std::string(idFont.GetText()), "X.Face");
  CFontInstance *pfi = guiGetFont(idFont);
  ASSERT_NE(pfi, nullptr);
  EXPECT_EQ(pfi->fi_fCharFixSpacing, -10.0f);
  EXPECT_EQ(pfi->fi_slTracking, -3);
  // Asking again gives the same identifier and the same font instance, not a second one.
  EXPECT_EQ(pdlg->GetFont("Face"), idFont);
  EXPECT_EQ(guiGetFont(idFont), pfi);

  Set("Ink", "0x80112233");
  // The value names a colour, so GetColor returns that name itself. A number such as Ink's is
  // registered under the setting's name instead.
  Set("X.Named", "Color.White");
  Set("X.Bad", "0xZZ");
  EXPECT_EQ(std::string(pdlg->GetColor("Named").GetText()), "Color.White");
  EXPECT_EQ(std::string(pdlg->GetColor("Ink").GetText()), "Ink");
  EXPECT_EQ(guiGetColor(IDENT::FromText("Ink")), COLOR(0x80112233u));
  // Has to exist before the lookups, or their warnings would not be counted.
  CConsoleCapture cc;
  for (const char *strKey : {"Bad", "Unset"}) {
    const IDENT idColor = pdlg->GetColor(strKey);
    // A value that cannot be read and a missing setting both end in the same fallback colour, with
    // one warning for each.
    EXPECT_EQ(guiGetColor(idColor), COLOR(0xFF000000u)) << strKey;
  }
  EXPECT_EQ(cc.Count(CMT_WARNING, "X.Bad"), 1u);
  EXPECT_EQ(cc.Count(CMT_WARNING, "Unset"), 1u);
}

TEST_F(InstallerDialog, ACloseRequestCancelsThePageAndTheWindowStays) {
  CInstallerDialog *pdlg = Page();
  // Queued before Run, because Run does not return until the page has a result; the step is
  // carried out at an idle pass inside it. The close without force reports FALSE, as the window is
  // not closed.
  Step([pdlg] { EXPECT_FALSE(guiCloseNode(pdlg->GetHostNode(), FALSE)); });
  pdlg->Run();
  EXPECT_EQ(pdlg->dlg_iResult, IDR_CANCEL);
  // The page's own node is gone, while the main panel is still there for a next page.
  EXPECT_EQ(pdlg->GetHostNode(), nullptr);
  EXPECT_NE(guiGetMainWorkPanel(), nullptr);
}

TEST_F(InstallerDialog, EnterExecutesOnlyAFocusedEnabledButton) {
  // The cast holds because Page was given this class name.
  CInsDlgWizard *pdlg = static_cast<CInsDlgWizard *>(Page("CInsDlgWizard"));
  Set("X.Next", "Y");
  Set("X.Back", "W");
  pdlg->dlg_strBack = "W";
  pdlg->dlg_strNext = "Y";
  // Comes after both targets are set, since the buttons follow from them.
  pdlg->UpdateButtons();
  // A disabled button that has the focus: Enter does nothing.
  guiDisableControl(pdlg->dlg_pbtnNext.Get());
  // Queued ahead of Run, so that its loop takes the key while the disabled Next button is the
  // target. The step then finds no result yet, moves the focus to Back and queues a second Enter,
  // which ends the page.
  QueueKey(SC_ENTER);
  Step([pdlg] {
    EXPECT_EQ(pdlg->dlg_iResult, IDR_NONE);
    guiSetFocusedControl(pdlg->dlg_pbtnBack.Get());
    QueueKey(SC_ENTER);
  });
  pdlg->Run();
  EXPECT_EQ(pdlg->dlg_iResult, IDR_BACK);
  // The target is Back's page "W" and not "Y", so it was the focused button that ran.
  EXPECT_EQ(std::string(pdlg->dlg_strTarget.Text()), "W");
}
