/*
 * Checks the texts that describe a texture: the warnings of the anomaly report, the short
 * description and the usage row. The report goes to the log, so the fixture writes a mark, runs
 * the report and takes the lines behind the mark. Which check runs depends on the global level
 * tex_iReportAnomalies, which the fixture sets for each report and restores after each test.
 */
#include "platform/textures/texture_report.h"

#include <string>
#include <vector>

#include "core/log/console.h"
#include "platform/textures/texture_upload.h"
#include "tests/core/ident/log_lines.h"
#include "tests/platform/textures/texture_test_support.h"

#include <gtest/gtest.h>

namespace {
class TextureReport : public ::testing::Test {
protected:
  // Initialised when the fixture is built, before a test can change the level; TearDown puts it
  // back so that later tests see the old one.
  INDEX tr_iSavedLevel = tex_iReportAnomalies;
  void SetUp() override { RegisterTextureTestTypes(); }
  void TearDown() override { tex_iReportAnomalies = tr_iSavedLevel; }

  // The warnings the report gives at the level.
  std::vector<std::string> Report(CBaseTexture *ptex, INDEX iLevel) {
    tex_iReportAnomalies = iLevel;
    conLog("--- report mark ---\n");
    texReportContent(ptex, "T.tex");
    std::vector<std::string> astr = LoggedLines();
    // The search runs backwards to find the newest mark, because the log still holds the lines of
    // earlier reports. The decrement inside the condition lets the unsigned index stop at 0
    // without wrapping.
    for (size_t i = astr.size(); i-- > 0;) {
      if (astr[i] == "--- report mark ---") return std::vector<std::string>(astr.begin() + i + 1, astr.end());
    }
    return astr;
  }
};

// Red rises by 4, green falls by 4 and blue rises by 2, so no two pixels match: pixel 1 with alpha
// 0xFF is 0xFF04FB02. The count must not exceed 64, since 4 x 64 = 256 no longer fits a channel.
std::vector<ULONG> Distinct(INDEX ct, ULONG ulAlpha) {
  std::vector<ULONG> aul(static_cast<size_t>(ct));
  for (INDEX i = 0; i < ct; i++) {
    const ULONG ul = ULONG(i) * 4;
    aul[size_t(i)] = ulAlpha << 24 | ul << 16 | (255 - ul) << 8 | ul / 2;
  }
  return aul;
}
}  // namespace

TEST_F(TextureReport, EachLevelRunsItsCheck) {
  Ptr<CStaticTexture> ptexSmall = NewTexture(7, 9, TXF_RGBA8, TXF_MIPMAPS, Distinct(63, 0xFF));
  Ptr<CStaticTexture> ptex16 = NewTexture(8, 8, TXF_RGB5, TXF_MIPMAPS, Distinct(64, 0xFF));
  Ptr<CStaticTexture> ptexClear = NewTexture(8, 8, TXF_RGBA8, TXF_MIPMAPS, Distinct(64, 0x00));
  Ptr<CStaticTexture> ptexOne = NewTexture(8, 8, TXF_RGB8, TXF_CONSTANT, std::vector<ULONG>(64, 0xFF336699));
  Ptr<CStaticTexture> ptexGray = NewTexture(8, 8, TXF_RGB8, TXF_MIPMAPS, std::vector<ULONG>(64, 0xFF808080));
  // One gray differs by a single step, so the image is no longer of one color but still all gray.
  ptexGray->GetPixels(FALSE)[5] = 0xFF7F7F7F;
  const struct {
    CBaseTexture *ptex;
    INDEX iLevel;
    std::vector<std::string> astr;
  } acase[] = {
      {ptexSmall, 1, {"Texture \"T.tex\" is very very small (7x9); is something wrong with it?"}},
      {ptex16, 1, {"Texture \"T.tex\" is in 16-bit format; probable gradient banding!"}},
      {ptexOne, 2, {"Texture \"T.tex\" is constant and cannot be downscaled; is this intentional?"}},
      {ptexOne, 3, {"Texture \"T.tex\" doesn't have mipmaps; 99% of textures need mipmaps - is this the 1% case?!"}},
      {ptexClear, 9, {"Texture \"T.tex\" has 100% unused space in alpha channel!"}},
      {ptexOne, 7, {"Texture \"T.tex\" has 100% unused space in color channels!"}},
      {ptexOne, 6, {"Texture \"T.tex\" has only one color; is it really needed?"}},
      {ptexGray, 6, {"Texture \"T.tex\" is should be in one of grayscale formats!"}},
      {ptex16, 6, {}},
  };
  for (const auto &c : acase) {
    std::vector<std::string> astr = Report(c.ptex, c.iLevel);
    // Comparing the counts catches extra warnings too; the loop below stops at the shorter list.
    EXPECT_EQ(astr.size(), c.astr.size()) << c.iLevel;
    for (size_t i = 0; i < astr.size() && i < c.astr.size(); i++) {
      EXPECT_NE(astr[i].find(c.astr[i]), std::string::npos) << astr[i];
    }
  }
  EXPECT_EQ(tex_iReportAnomalies, 6);
  // Light maps get none of the later checks.
  ptexOne->SetFlags(TXF_LIGHTMAP);
  // The same texture at the same level gave a warning in the table above.
  EXPECT_TRUE(Report(ptexOne, 7).empty());
  // The pixels the report needed are gone again.
  EXPECT_EQ(ptexOne->tx_pulPixels, nullptr);
}

TEST_F(TextureReport, DescriptionAndUsageRow) {
  Ptr<CStaticTexture> ptex = NewTexture();
  ptex->Create(256, 128, TXF_RGBc, TXF_MIPMAPS);
  const std::string str = ptex->GetInfoText().Text();
  EXPECT_EQ(str.rfind("256x128 (", 0), 0u) << str;
  EXPECT_EQ(str.substr(str.size() - 6), "KB), C") << str;
  ptex->Create(16, 16, TXF_RGBA8, TXF_CUBEMAP | TXF_CONSTANT | TXF_RESIDENT);
  const std::string strAll = ptex->GetInfoText().Text();
  EXPECT_EQ(strAll.substr(strAll.find(')')), "), A, NoMips, Cube, Const, Resident");
  CResourceUsageInfo rui;
  ptex->GetUsageInfo(rui);
  EXPECT_STREQ(rui.rui_strCSVFile.Text(), "TextureRelated.csv");
  EXPECT_STREQ(rui.rui_strHeader.Text(),
               "Size [KB], Width, Height,   Alpha,   Compr, MipMaps, Frames,  CubeMap,  Constant,  Resident");
  const std::string strRow = rui.rui_strValues.Text();
  // The first nine characters hold the size column, whose number is left out of the comparison.
  EXPECT_EQ(strRow.substr(9), ",    16,     16,   Alpha, NoCompr,  NoMips,      1,     Cube,     Const,  Rsdnt");
}
