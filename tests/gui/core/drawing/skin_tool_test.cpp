// The default skin as the skin tool writes it at build time.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/files/virtual_paths.h"
#include "core/log/console.h"
#include "core/resources/meta_file_type.h"
#include "core/resources/resource_proxy.h"
#include "core/resources/stock.h"
#include "gui/core/drawing/gui_cursors.h"
#include "gui/core/gui_defaults.h"
#include "gui/core/drawing/gui_fonts.h"
#include "gui/core/drawing/gui_icons.h"
#include "gui/core/gui_startup.h"
#include "platform/gfx/font.h"
#include "platform/gfx/text.h"
#include "platform/textures/tga_file_type.h"
#include "tests/gui/core/gui_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/fresh_process.h"
#include "tests/support/ident_text.h"
#include "tools/skin/skin_writer.h"

namespace {
// Each name serves both as the path below the skin folder and as the identifier the font is
// registered under. The last one, index 3, must stay the fixed-width font, because a test below
// picks it by that index.
const char *const FONT_FILES[4] = {"Fonts/Tahoma8.fnt", "Fonts/Tahoma8B.fnt", "Fonts/Large/Tahoma8B.fnt",
                                   "Fonts/CourierNew10.fnt"};

// A started GUI whose root folder is the skin tool's output.
class SkinTool : public GuiFixture {
protected:
  // Start-up registers the defaults from the skin, as the installer's does.
  void BeforeStartup(void) override {
    // The loader and the file type have to be in place before start-up, which already reads files
    // from the skin.
    texRegisterTGALoader();
    resCreateMetaFileType();
    // The root folder is shared by the whole process, so the old one is kept for the teardown to
    // put back.
    st_strOldRoot = filGetRootDirectory().Text();
    filSetRootDirectory(QUORVEL_SKIN_DIR);
    // Capturing begins before start-up, so that messages from registering the defaults are counted
    // too.
    st_pcc = std::make_unique<CConsoleCapture>();
  }
  void TearDown(void) override {
    // The GUI stops first, while the capture and the skin's root folder are still in place.
    GuiFixture::TearDown();
    st_pcc.reset();
    filSetRootDirectory(st_strOldRoot.c_str());
  }
  static std::string Skin(const char *strFile) { return std::string(SKIN_DEFAULT_FOLDER) + strFile; }

  std::string st_strOldRoot;
  std::unique_ptr<CConsoleCapture> st_pcc;
};

std::string ReadAll(const std::filesystem::path &path) {
  // Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an
  // empty string, so one missing from the second run differs from any first file that has content.
  std::ifstream ifs(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(ifs), std::istreambuf_iterator<char>());
}
}  // namespace

TEST_F(SkinTool, EveryCursorIconAndFontRegistersWithoutAWarning) {
  // The resource stock keeps what an earlier test failed to load under the
  // same names: the checks run where this test runs alone.
  ExpectInFreshProcess([&] {
    // This is the capture opened before start-up, so the counts below cover the default
    // registrations as well as the ones made here.
    CConsoleCapture &cc = *st_pcc;
    guiRegisterIcon(Id("InstallerImage.Folder"), Skin("DirectoryPreview.tga").c_str(), 0, 0, 32, 32);
    guiRegisterIcon(Id("Icon.Console.Info"), Skin("ConsoleIcons.tga").c_str(), 0, 0, 8, 8);
    guiRegisterIcon(Id("Image.Radio_On"), Skin("NewGuiIcons.tga").c_str(), 99, 35, 11, 11);
    for (const char *strFont : FONT_FILES) {
      EXPECT_NE(guiRegisterFontFile(Id(strFont), Skin(strFont).c_str()), nullptr) << strFont;
    }
    // Counted before the lookups that follow, because asking for an unregistered icon writes a
    // message of its own.
    EXPECT_EQ(cc.Count(CMT_WARNING, ""), 0u) << cc.Text();
    EXPECT_EQ(cc.Count(CMT_ERROR, ""), 0u) << cc.Text();
    // Nothing in this test registers these cursors, so finding them shows that start-up did; the
    // same goes for the icons below, apart from the folder picture.
    for (const char *strCursor : {"Cursor.Arrow", "Cursor.IBeam", "Cursor.DragMove"}) {
      EXPECT_NE(guiFindCursor(Id(strCursor)), nullptr) << strCursor;
    }
    const GuiIcon giExe = guiGetIcon(Id(".exe icon"));
    ASSERT_NE(giExe.gi_ptexTexture.Get(), nullptr);
    // The width is that of the whole sheet, not of the icon's rectangle.
    EXPECT_EQ(giExe.gi_ptexTexture->GetWidth(), 128);
    const GuiIcon giWarning = guiGetIcon(Id("Icon.Warning"));
    ASSERT_NE(giWarning.gi_ptexTexture.Get(), nullptr);
    EXPECT_EQ(giWarning.gi_ptexTexture->GetWidth(), 128);
    EXPECT_NE(guiGetIcon(Id("Icon.Patern_Diagonal")).gi_ptexTexture.Get(), nullptr);
    EXPECT_NE(guiGetIcon(Id("InstallerImage.Folder")).gi_ptexTexture.Get(), nullptr);
  });
}

TEST_F(SkinTool, EachFontPrintsWithGlyphsInsideItsTexture) {
  for (const char *strFont : FONT_FILES) {
    CFontInstance *pfi = guiRegisterFontFile(Id(strFont), Skin(strFont).c_str());
    ASSERT_NE(pfi, nullptr) << strFont;
    CFont *pfnt = pfi->GetFont();
    ASSERT_NE(pfnt, nullptr);
    ASSERT_NE(pfnt->fnt_ptexFont.Get(), nullptr);
    const SLONG slW = SLONG(pfnt->fnt_ptexFont->GetWidth()), slH = SLONG(pfnt->fnt_ptexFont->GetHeight());
    // Two ASCII letters, one with a descender, and 0xE9, the accented "é", which lies outside
    // ASCII.
    for (INDEX iCode : {INDEX('A'), INDEX('g'), INDEX(0xE9)}) {
      const CFontCharacter *pfc = pfi->GetCharacter(iCode);
      ASSERT_NE(pfc, nullptr);
      EXPECT_GT(pfc->fc_slTexCharSizeX, 0) << strFont << " " << iCode;
      EXPECT_GE(pfc->fc_slTexOffsetX, 0);
      EXPECT_GE(pfc->fc_slTexOffsetY, 0);
      // Offset plus size is the edge just past the glyph, so it may equal the texture's width or
      // height but not exceed it.
      EXPECT_LE(pfc->fc_slTexOffsetX + pfc->fc_slTexCharSizeX, slW);
      EXPECT_LE(pfc->fc_slTexOffsetY + pfc->fc_slTexCharSizeY, slH);
      EXPECT_GT(pfc->fc_ulScrCellWidth, 0u);
    }
    // 'g' reaches below the base line, 'A' does not.
    const CFontCharacter *pfcA = pfi->GetCharacter('A'), *pfcG = pfi->GetCharacter('g');
    // Offset plus glyph height is the bottom edge within the cell, and y grows downwards, so the
    // larger sum is the lower glyph.
    EXPECT_GT(pfcG->fc_slScrCellOffsetY + pfcG->fc_slTexCharSizeY, pfcA->fc_slScrCellOffsetY + pfcA->fc_slTexCharSizeY);
    EXPECT_GT(gfuGetTextWidth("Ag", pfi), 0.0f);
  }
  // The fixed font's advances are all equal.
  CFontInstance *pfiFixed = guiGetFont(Id(FONT_FILES[3]));
  // The loop above registered this font under its path, which is why the lookup by name finds it.
  // The digit '0' is the yardstick for narrow, wide and blank characters alike.
  for (INDEX iCode : {'i', 'W', '.', ' ', 'm'}) {
    EXPECT_EQ(pfiFixed->GetCharacter(iCode)->fc_ulScrCellWidth, pfiFixed->GetCharacter('0')->fc_ulScrCellWidth);
  }
  // For a font with equal advances the fixed width must be that same advance.
  EXPECT_EQ(pfiFixed->GetFixedWidth(), PIX(pfiFixed->GetCharacter('0')->fc_ulScrCellWidth));
}

// A character the font lacks ("日", U+20000's first half, the replacement
// of a sequence that could not be read) prints as a box as wide as an "M",
// as the edit box draws it; a control takes a space's room and shows nothing.
TEST_F(SkinTool, AMissingCharacterPrintsAsABox) {
  for (const char *strFont : FONT_FILES) {
    CFontInstance *pfi = guiRegisterFontFile(Id(strFont), Skin(strFont).c_str());
    ASSERT_NE(pfi, nullptr) << strFont;
    const CFontCharacter *pfcM = pfi->GetCharacter('M'), *pfcSpace = pfi->GetCharacter(' ');
    // 0xD840 is the high surrogate of U+20000: 0x20000 - 0x10000 = 0x10000, shifted right by 10
    // gives 0x40, and 0xD800 is added. 0x1F is checked here and not with the controls below, as it
    // too must give the visible box.
    for (INDEX iCode : {INDEX(0x65E5), INDEX(0xD840), INDEX(0x1F)}) {
      const CFontCharacter *pfc = pfi->GetCharacter(iCode);
      EXPECT_EQ(pfc->fc_ulScrCellWidth, pfcM->fc_ulScrCellWidth) << strFont << " " << iCode;
      EXPECT_GT(pfc->fc_slTexCharSizeX, 0) << strFont << " " << iCode;
      // Compares addresses: a missing character must not fall back to the space's entry.
      EXPECT_NE(pfc, pfcSpace);
    }
    // Tab, line feed and carriage return share the very entry of the space, not just its width.
    for (INDEX iCode : {INDEX(9), INDEX(10), INDEX(13)}) EXPECT_EQ(pfi->GetCharacter(iCode), pfcSpace) << iCode;
  }
}

// Writes the skin again into a temporary folder and compares it byte by byte with the one from the
// build, so any output that varies from run to run fails here.
TEST_F(SkinTool, ASecondRunGivesIdenticalFiles) {
  const std::string strOut = gf_tt.Path("Skin");
  std::string strError;
  ASSERT_TRUE(skinWriteAll(strOut, strError)) << strError;
  const std::filesystem::path pathFirst = std::filesystem::path(QUORVEL_SKIN_DIR) / SKIN_DEFAULT_FOLDER;
  const std::filesystem::path pathSecond = std::filesystem::path(strOut) / SKIN_DEFAULT_FOLDER;
  INDEX ctFiles = 0;
  for (const auto &de : std::filesystem::recursive_directory_iterator(pathFirst)) {
    if (!de.is_regular_file()) continue;
    // The path relative to the first tree is what finds the counterpart in the second.
    const std::filesystem::path pathRelative = std::filesystem::relative(de.path(), pathFirst);
    // Comparing inside EXPECT_TRUE keeps binary contents out of the failure text, which shows just
    // the path.
    EXPECT_TRUE(ReadAll(de.path()) == ReadAll(pathSecond / pathRelative)) << pathRelative;
    ctFiles++;
  }
  // Without this count an empty first folder would pass. The number has to follow when the skin
  // tool writes more or fewer files.
  EXPECT_EQ(ctFiles, 10);
}
