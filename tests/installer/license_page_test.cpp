// The licence page on the offscreen window: the text of the locale's file,
// Next held until the user accepts, the choice written at once, and the
// files the page refuses to show.

#include <string>

#include "core/translation/translation.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/controls/basic/radio_control.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "installer/dialogs/license_page.h"
#include "os/os_message_box.h"
#include "tests/installer/installer_fixture.h"

namespace {
// Codes passed to QueueKey below: on the licence page SC_A selects the accepting item and SC_D
// goes back to the refusing one.
constexpr SLONG SC_A = 0x1E;
constexpr SLONG SC_D = 0x20;

class LicensePage : public InstallerFixture {
protected:
  void SetUp(void) override {
    InstallerFixture::SetUp();
    // The current locale is a global that TheLocalesVariantIsShown overwrites, so it is kept here
    // and put back in TearDown; otherwise later tests in the process would run under the last
    // case's locale.
    lp_strLocale = str_strCurrentLocale;
    if_tt.WriteFile("License.txt", "Plain terms.");
  }
  void TearDown(void) override {
    str_strCurrentLocale = lp_strLocale;
    InstallerFixture::TearDown();
  }
  // A licence page named "Page" with its settings, made in the started window.
  CInsDlgLicense *MakePage(std::initializer_list<std::pair<const char *, const char *>> aKeys) {
    // The window is started once per test, so the case loops can call this repeatedly and get a
    // new page in the same window.
    if (!if_bWindow) StartWindow();
    if_pins->SetSetting("Page.Class", "CInsDlgLicense");
    if_pins->SetSetting("Page.LicenseFile", "License.txt");
    // The caller's keys go in after the defaults, so {"LicenseFile", "Huge.txt"} replaces
    // License.txt. Settings stay in if_pins between calls: a key set by one case holds until
    // another sets it again.
    for (const auto &key : aKeys) if_pins->SetSetting(std::string("Page.").append(key.first).c_str(), key.second);
    if_pins->CreateDialog("Page");
    return static_cast<CInsDlgLicense *>(if_pins->GetDialog());
  }
  // The selected item's value, or -1 for none.
  static INDEX SelectedValue(CInsDlgLicense *pdlg) {
    // The control stores the selected item's id, so it is first turned into an index; a negative
    // index means no such item and must not reach the array.
    CRadioControl *prc = guiGetTypedImpl<CRadioControl>(pdlg->GetAccept());
    const INDEX iItem = prc->FindItem(prc->rc_idSelected);
    return iItem >= 0 ? prc->rc_ariItems[iItem].ri_iValue : -1;
  }
  static BOOL NextEnabled(CInsDlgLicense *pdlg) { return guiIsControlEnabled(pdlg->dlg_pbtnNext.Get()); }
  static std::string Text(CInsDlgLicense *pdlg) { return pdlg->dlg_plblLicense.Get()->GetCaption().Text(); }
  std::string Accepted(void) { return if_pins->GetSetting("Page.Accepted").Text(); }

  CString lp_strLocale;
};

// The box a fatal error shows goes to standard error, where the death test
// reads it.
void PrintBox(const char *strCaption, const char *strText) { fprintf(stderr, "[box %s] %s", strCaption, strText); }
}  // namespace

// Just "1" counts as accepted. For "yes" the page selects the item of value 0, disables Next and
// rewrites the setting to "0", all before any input.
TEST_F(LicensePage, AcceptedChoosesTheItemAndNext) {
  const struct {
    const char *strAccepted;
    INDEX iSelected;
    BOOL bNext;
  } acase[] = {{"1", 1, TRUE}, {"", 0, FALSE}, {"0", 0, FALSE}, {"yes", 0, FALSE}};
  for (const auto &c : acase) {
    CInsDlgLicense *pdlg = MakePage({{"Next", "Second"}, {"Accepted", c.strAccepted}});
    ASSERT_NE(pdlg, nullptr);
    EXPECT_EQ(SelectedValue(pdlg), c.iSelected) << c.strAccepted;
    EXPECT_EQ(NextEnabled(pdlg), c.bNext) << c.strAccepted;
    EXPECT_EQ(Accepted(), c.iSelected == 1 ? "1" : "0") << c.strAccepted;
    EXPECT_EQ(Text(pdlg), "Plain terms.");
  }
  // The choice lies below the text, inside the page.
  CInsDlgLicense *pdlg = static_cast<CInsDlgLicense *>(if_pins->GetDialog());
  // The boxes are read after a layout pass, since they depend on it. y grows downwards, so the
  // text's lower edge y1 may at most touch the choice's upper edge y0.
  guiRunResizePass();
  Box2l boxText, boxChoice;
  guiGetNodeAbsoluteBox(boxText, pdlg->dlg_plblLicense.Get());
  guiGetNodeAbsoluteBox(boxChoice, pdlg->dlg_prcAccept.Get());
  EXPECT_LE(boxText.y1, boxChoice.y0);
  EXPECT_EQ(boxChoice.y1 - boxChoice.y0, 30);
}

TEST_F(LicensePage, NextWaitsUntilTheUserAcceptsByTheAccelerator) {
  CInsDlgLicense *pdlg = MakePage({{"Next", "Second"}});
  ASSERT_NE(pdlg, nullptr);
  std::vector<std::string> astrSeen;
  // The steps are queued here and run in order inside Run(). Each records the state left by the
  // previous key before queueing its own: "0 blocked", then "1 next" after A, then "0 blocked"
  // after D.
  Step([&] {
    astrSeen.push_back(Accepted() + (NextEnabled(pdlg) ? " next" : " blocked"));
    QueueKey(SC_A);
  });
  Step([&] {
    astrSeen.push_back(Accepted() + (NextEnabled(pdlg) ? " next" : " blocked"));
    QueueKey(SC_D);
  });
  Step([&] {
    astrSeen.push_back(Accepted() + (NextEnabled(pdlg) ? " next" : " blocked"));
    QueueKey(SC_A);
  });
  // The last A is not recorded; that the press on Next ends the page with IDR_NEXT shows it took
  // effect.
  Press([](CInstallerDialog *p) { return static_cast<CInsDlgLicense *>(p)->dlg_pbtnNext.Get(); });
  pdlg->Run();
  EXPECT_EQ(astrSeen, (std::vector<std::string>{"0 blocked", "1 next", "0 blocked"}));
  EXPECT_EQ(pdlg->dlg_iResult, IDR_NEXT);
  EXPECT_EQ(Accepted(), "1");
}

// DEU has a file with its suffix, while ENU has none and falls back to License.txt. The locale has
// to be set before the page is made, because the text is checked without running it.
TEST_F(LicensePage, TheLocalesVariantIsShown) {
  if_tt.WriteFile("License_DEU.txt", "Deutsche Bedingungen.");
  const struct {
    const char *strLocale;
    const char *strText;
  } acase[] = {{"DEU", "Deutsche Bedingungen."}, {"ENU", "Plain terms."}};
  for (const auto &c : acase) {
    str_strCurrentLocale = c.strLocale;
    CInsDlgLicense *pdlg = MakePage({});
    ASSERT_NE(pdlg, nullptr);
    EXPECT_EQ(Text(pdlg), c.strText) << c.strLocale;
  }
}

TEST_F(LicensePage, AMissingOrHugeFileEndsTheInstaller) {
  // The threadsafe style runs the test binary again for each death test, instead of continuing in
  // a bare fork of this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // One byte over the limit: with the 1048576 bytes the message names, the file has 1048577.
  if_tt.WriteFile("Huge.txt", std::string(size_t(INS_MAX_LICENSE_SIZE) + 1, 'x'));
  const struct {
    const char *strFile;
    const char *strMessage;
  } acase[] = {
      {"Missing.txt", "\\[box .*\\] .*Missing\\.txt"},
      {"Huge.txt", "\\[box .*\\] The license file is larger than 1048576 bytes\\. \\(.*Huge\\.txt\\)"},
      {"", "\\[box .*\\] "},
  };
  for (const auto &c : acase) {
    // The hook is set inside the statement, so it is replaced only in the child process. The child
    // must both exit with code 1 and print a box matching the pattern; for the empty file name any
    // box text will do.
    EXPECT_EXIT(
        {
          os_pfMessageBoxHook = &PrintBox;
          MakePage({{"LicenseFile", c.strFile}});
        },
        ::testing::ExitedWithCode(1), c.strMessage)
        << c.strFile;
  }
}
