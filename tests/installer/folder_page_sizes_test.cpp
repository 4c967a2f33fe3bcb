// Sizes on the folder page: a required space too large for 64 bits, and a
// folder with more subfolders than the chooser lists.

#include <limits>
#include <string>

#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/augments/panels/work_panel.h"
#include "installer/dialogs/folder_browser.h"
#include "installer/dialogs/folder_page.h"
#include "tests/installer/installer_fixture.h"

namespace {
class FolderPageSizes : public InstallerFixture {};
}  // namespace

// A requirement beyond 64 bits is the largest one, which no disk meets,
// never a number wrapped to a small one.
TEST_F(FolderPageSizes, HugeRequiredSpaceSaturates) {
  constexpr SQUAD sqMax = std::numeric_limits<SQUAD>::max();
  const struct {
    const char *strSetting;
    SQUAD sqBytes;
  } acase[] = {
      {"8796093022207MB", SQUAD(8796093022207) * 1048576},
      {"8796093022208MB", sqMax},
      {"9007199254740992kB", sqMax},
      {"99999999999999999999", sqMax},
      {"99999999999999999999MB", sqMax},
      {"-99999999999999999999", -sqMax},
      {"9223372036854775807", sqMax},
      {" +12kB", 12288},
  };
  for (const auto &c : acase) EXPECT_EQ(insParseRequiredSpace(c.strSetting), c.sqBytes) << c.strSetting;
}

// The chooser lists the first thousand subfolders in its own order, whatever
// order the listing gives, and says how many more there are.
TEST_F(FolderPageSizes, ChooserSortsBeforeItCuts) {
  // Listings ignore case; the chooser orders by bytes, so the capitals come
  // first there and last in the listing.
  for (INDEX i = 0; i < 1000; i++) {
    char ach[16];
    snprintf(ach, sizeof(ach), "Many/n%04d", int(i));
    if_tt.MakeFolder(ach);
  }
  for (INDEX i = 0; i < 5; i++) if_tt.MakeFolder("Many/Z" + std::to_string(i));
  StartWindow();
  const auto Caption = [](const std::string &strId) {
    CBaseControl *pbc = guiFindControlAnywhere(guiGetMainWorkPanel(), IDENT::FromText(strId.c_str()));
    return pbc != nullptr ? std::string(pbc->GetCaption().Text()) : std::string("(none)");
  };
  std::string strFirst, strLast, strBeyond, strLeftOut;
  Step([&] {
    strFirst = Caption("Ident.FolderChooserEntry1");
    strLast = Caption("Ident.FolderChooserEntry1000");
    strBeyond = Caption("Ident.FolderChooserEntry1001");
    strLeftOut = Caption("Ident.FolderChooserLeftOut");
    guiExecuteControl(guiFindControlAnywhere(guiGetMainWorkPanel(), IDENT::FromText("Ident.FolderChooserCancel")));
  });
  CWString wstrFolder = CWString::FromUTF8(if_tt.Path("Many").c_str());
  EXPECT_FALSE(insRunFolderChooser(wstrFolder, "Destination folder"));
  EXPECT_EQ(strFirst, "Z0");
  EXPECT_EQ(strLast, "n0994");
  EXPECT_EQ(strBeyond, "(none)");
  EXPECT_EQ(strLeftOut, "(5 more folders not shown)");
}
