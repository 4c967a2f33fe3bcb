// The driver's pictures of the sample's pages: what they show is what the
// window showed. The text measures come from this process's own window
// set-up, which registers the same skin fonts as the installer.

#include <filesystem>

#include "gui/core/drawing/text_measure.h"
#include "tests/installer/end_to_end_fixture.h"
#include "tests/installer/installer_fixture.h"

class InstallerEndToEndPictures : public InstallerFixture, public CSampleRunner {
public:
  void SetUp(void) override {
    InstallerFixture::SetUp();
    Prepare();
  }
  void TearDown(void) override {
    Restore(HasFailure());
    InstallerFixture::TearDown();
  }
};

// The licence page's picture holds the licence's first line, in the skin's
// normal font, where the page puts its text: inside the bordered area that
// starts 35 pixels from the window's left and 10 below the 60-pixel header.
TEST_F(InstallerEndToEndPictures, TheLicencePageShowsItsText) {
  StartWindow();
  const std::string strPictures = e2e_tt.Path("pictures");
  const DrivenRun dr = Drive(Package(), {},
                             "page DlgLanguage\n"
                             "key Enter\n"
                             "page DlgWelcome\n"
                             "key Enter\n"
                             "page DlgLicense\n"
                             "key Escape\n"
                             "box Are you sure\n"
                             "key Alt+Y\n"
                             "page DlgFailed\n"
                             "key Enter\n",
                             strPictures);
  ASSERT_EQ(dr.dr_iExitCode, 0);
  for (const char *strName : {"01-DlgLanguage.bmp", "02-DlgWelcome.bmp", "04-DlgFailed.bmp"}) {
    EXPECT_TRUE(std::filesystem::exists(strPictures + "/" + strName)) << strName;
  }
  const E2EPicture pic = E2ELoadPicture(strPictures + "/03-DlgLicense.bmp");
  ASSERT_EQ(pic.pic_iWidth, 500);
  ASSERT_EQ(pic.pic_iHeight, 375);

  // The text area: right of the borders, below the top one, left of the
  // scroll bar.
  constexpr int X_AREA = 38, X_AREA_END = 440, Y_AREA = 73;
  int yTop = Y_AREA;
  while (yTop < 120 && !pic.RowHasInk(yTop, X_AREA, X_AREA_END)) yTop++;
  EXPECT_GE(yTop, 74);
  EXPECT_LE(yTop, 82);
  const int yBottom = yTop + guiGetTextHeight("Q", IDENT::FromText("Font.Default_Normal"));

  // Each word's ink begins where the font's widths of the text before it
  // put it (a pixel either way for the letters' own left edges).
  const std::vector<std::string> astrWords = {"QUORVEL", "SAMPLE", "LICENCE", "AGREEMENT"};
  std::vector<int> aiStarts;
  bool bInWord = false;
  int ctBlank = 0;
  for (int x = X_AREA; x < X_AREA_END; x++) {
    const bool bInk = pic.ColumnHasInk(x, yTop, yBottom);
    if (bInk && !bInWord) aiStarts.push_back(x);
    if (bInk) {
      bInWord = true;
      ctBlank = 0;
    } else if (++ctBlank >= 5) {
      bInWord = false;
    }
  }
  ASSERT_EQ(aiStarts.size(), astrWords.size());
  EXPECT_GE(aiStarts[0], 39);
  EXPECT_LE(aiStarts[0], 42);
  std::string strBefore;
  for (size_t i = 1; i < astrWords.size(); i++) {
    strBefore += astrWords[i - 1] + " ";
    const SLONG slExpected = guiGetTextWidth(strBefore.c_str(), IDENT::FromText("Font.Default_Normal"));
    EXPECT_NEAR(aiStarts[i] - aiStarts[0], slExpected, 1) << astrWords[i];
  }
}
