/*
 * Checks how fonts look up, measure, draw and store their glyphs. The plain fixture pairs the
 * built-in default font with a fresh font instance, and the tests attach one to the other through
 * SetFont before they use it. The printing fixture adds a window, the software back end and a
 * canvas, so that printed text can be read back pixel by pixel and compared with the font's own
 * texture. The current font instance is global state, which is why fixtures and tests set and
 * clear it explicitly. The last tests write a font to a file, read it back, and look at the
 * metadata of its class.
 */
#include "platform/gfx/font.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/meta/files/object_files.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_operations.h"
#include "core/resources/meta_file_type.h"
#include "core/resources/resource_file.h"
#include "tests/support/temp_tree.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/text.h"
#include "platform/window/window.h"
#include "tests/platform/gfx/gfx_test_types.h"

#include <gtest/gtest.h>

namespace {
class FontTest : public ::testing::Test {
protected:
  Ptr<CFont> ft_pfnt;
  CFontInstance *ft_pfi = nullptr;
  void SetUp() override {
    RegisterGfxTestTypes();
    ft_pfnt = fntCreateDefaultFont();
    ft_pfi = new (mdGetType<CFontInstance>()) CFontInstance;
  }
  // Deleting the instance while it is still current works because the deletion itself clears the
  // current font, as DestroyingTheCurrentInstanceLeavesNone checks. The call after it clears an
  // instance that some test made current on its own.
  void TearDown() override {
    memDeleteObject(ft_pfi);
    gfuSetFont(nullptr);
  }
  // Turns the returned glyph pointer into its index in the font's array. This needs ft_pfi to
  // carry ft_pfnt: with another font, or with a null result from an empty one, the subtraction
  // would have no meaning.
  INDEX Glyph(INDEX iCharacter) { return INDEX(ft_pfi->GetCharacter(iCharacter) - &ft_pfnt->fnt_afcFontCharacters[0]); }
};
}  // namespace

TEST_F(FontTest, BuiltInFontLooksUpGlyphs) {
  ft_pfi->SetFont(ft_pfnt);
  // From the space to '}' the glyph index is the character code less 31, so 'A' (65) gives 34 and
  // '}' (125) gives 94. '~', the tab, and codes outside the 127 table entries, negative ones
  // included, fall back to glyph 0.
  const std::pair<INDEX, INDEX> aCases[] = {{' ', 1},  {'!', 2}, {'A', 34}, {'}', 94}, {'~', 0},
                                            {'\t', 0}, {127, 0}, {300, 0},  {-1, 0}};
  for (const auto &c : aCases) EXPECT_EQ(Glyph(c.first), c.second) << c.first;
  EXPECT_EQ(ft_pfnt->fnt_afcFontCharacters.Count(), 96);
  EXPECT_EQ(ft_pfnt->fnt_aiCharacterLUT.Count(), 127);
  // Entry 95 carries no texture index, so the picture loop below stops at 94.
  EXPECT_EQ(ft_pfnt->fnt_afcFontCharacters[95].fc_sbTexIndex, -1);
  // Every picture lies in one of the texture's three rows.
  for (INDEX i = 0; i < 95; i++) {
    const CFontCharacter &fc = ft_pfnt->fnt_afcFontCharacters[i];
    EXPECT_TRUE(fc.fc_slTexOffsetY == 0 || fc.fc_slTexOffsetY == 9 || fc.fc_slTexOffsetY == 18) << i;
    EXPECT_LE(fc.fc_slTexOffsetX + fc.fc_slTexCharSizeX, 128) << i;
    EXPECT_TRUE(fc.fc_slTexCharSizeX >= 1 && fc.fc_slTexCharSizeX <= 5) << i;
    // The character cell is 5 pixels wide, so the picture's left offset plus its width must stay
    // within it. FontPrintTest relies on this when it compares 5 columns for each character.
    EXPECT_LE(fc.fc_slScrCellOffsetX + fc.fc_slTexCharSizeX, 5) << i;
  }
  EXPECT_EQ(ft_pfnt->fnt_ptexFont->GetFormat(), TXF_A8);
  EXPECT_TRUE(ft_pfnt->fnt_ptexFont->IsConstant());
}

TEST_F(FontTest, FixedWidthFollowsTheFont) {
  EXPECT_EQ(ft_pfi->GetFixedWidth(), 0);
  ft_pfi->SetFont(ft_pfnt);
  // SetFont leaves -1 in the field, yet GetFixedWidth already answers with the font's 5. The field
  // and the getter may therefore differ until a change notification writes the real width.
  EXPECT_EQ(ft_pfi->fi_pixFixedWidth, -1);
  EXPECT_EQ(ft_pfi->GetFixedWidth(), 5);
  // Through the metadata system: the font's width, or 0 without a font.
  ft_pfi->fi_pixFixedWidth = 3;
  // The stale 3 must give way to the font's 5. The notification names the owner's type, the owner,
  // the member's type and the member's address, so it has to follow the change of the member.
  mdNotifyChange(mdGetType<CFontInstance>(), static_cast<CObject *>(ft_pfi), mdGetType<Ptr<CFont>>(),
                 &ft_pfi->fi_pfFont);
  EXPECT_EQ(ft_pfi->fi_pixFixedWidth, 5);
  ft_pfi->fi_pfFont.Reset();
  mdNotifyChange(mdGetType<CFontInstance>(), static_cast<CObject *>(ft_pfi), mdGetType<Ptr<CFont>>(),
                 &ft_pfi->fi_pfFont);
  EXPECT_EQ(ft_pfi->fi_pixFixedWidth, 0);
}

TEST_F(FontTest, BrokenLookUpsAndEmptyFontsDrawTheFirstGlyphOrNothing) {
  ft_pfi->SetFont(ft_pfnt);
  // 500 lies beyond the 96 glyphs, so the look-up must check the table's value as well as the
  // character, and answer with glyph 0.
  ft_pfnt->fnt_aiCharacterLUT['A'] = 500;
  EXPECT_EQ(Glyph('A'), 0);
  // A font without glyphs has no first glyph to fall back to: the look-up yields null and the
  // measured width is 0.
  Ptr<CFont> pfntEmpty(new (mdGetType<CFont>()) CFont);
  ft_pfi->SetFont(pfntEmpty);
  EXPECT_EQ(ft_pfi->GetCharacter('A'), nullptr);
  EXPECT_EQ(gfuGetTextExtent("AB", ft_pfi).x, -0.0f + 0.0f);
}

TEST_F(FontTest, DestroyingTheCurrentInstanceLeavesNone) {
  CFontInstance *pfi = new (mdGetType<CFontInstance>()) CFontInstance;
  gfuSetFont(pfi);
  memDeleteObject(pfi);
  EXPECT_EQ(gfuGetFont(), nullptr);
}

TEST_F(FontTest, TextMeasurement) {
  ft_pfi->SetFont(ft_pfnt);
  ft_pfi->fi_slTracking = 1;
  ft_pfi->fi_fShadowFactorX = 0.5f;
  ft_pfi->fi_fShadowFactorY = 0.25f;
  ft_pfi->fi_fAspect = 2.0f;
  ft_pfi->fi_fScale = 1.5f;
  ft_pfi->fi_ulFlags = FNT_BOLD;
  // Bold adds a fifth of the 5 pixel width per character, here 1. The longer line of "abc\nd" then
  // has 3 of tracking, 15 of glyphs, 4 of bold and 0.5 of shadow, 22.5 together, which aspect and
  // scale turn into 67.5.
  const FLOAT fBold = 0.2f * 5;
  const FLOAT fLine = 9 * 1.5f * 2.0f;
  EXPECT_EQ(gfuGetTextExtent("ab\n", ft_pfi).y, fLine + 0.25f);
  EXPECT_EQ(gfuGetTextExtent("ab\n\n", ft_pfi).y, 2 * fLine + 0.25f);
  // The line feed counts as a character of its line with its bold extra.
  EXPECT_EQ(gfuGetTextExtent("abc\nd", ft_pfi).x, ((4 - 1) * 1 + 15 + 4 * fBold + 0.5f) * 2.0f * 1.5f);
  EXPECT_EQ(gfuGetTextExtent("abc\nd", ft_pfi).y, 2 * fLine + 0.25f);
  ft_pfi->fi_ulFlags = FNT_ITALIC;
  // An empty string still counts as one line. Its tracking term is (0 - 1) * 1, so the width is
  // (0.5 - 1) * 3 = -1.5 plus the italic slant of 3, which makes 1.5. A null string has no height
  // at all.
  EXPECT_EQ(gfuGetTextExtent("", ft_pfi).x, (0.5f - 1.0f) * 2.0f * 1.5f + 5 * 2.0f * 1.5f * 0.2f);
  EXPECT_EQ(gfuGetTextExtent("", ft_pfi).y, fLine + 0.25f);
  EXPECT_EQ(gfuGetTextExtent(nullptr, ft_pfi).y, 0.0f);
  // Without an instance, the current one; without either, nothing.
  EXPECT_EQ(gfuGetTextExtent("a", nullptr).x, 0.0f);
  gfuSetFont(ft_pfi);
  EXPECT_GT(gfuGetTextWidth("a", nullptr), 0.0f);
}

namespace {
// Printing through the software back end into a 160 x 60 window canvas.
class FontPrintTest : public FontTest {
protected:
  COSWindow *fp_pwnd = nullptr;
  CCanvas *fp_pcv = nullptr;
  // The order matters: the window must exist and be the main one before the back end starts, and
  // the canvas needs both. Clearing to opaque black gives the pixel tests a known background.
  void SetUp() override {
    FontTest::SetUp();
    wndInitialize();
    fp_pwnd = wndCreateWindow(nullptr, "Main", {0, 0, 160, 60}, WCF_APPWINDOW, WRM_CLIENT);
    wndSetMainWindow(fp_pwnd);
    gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
    fp_pcv = gfxCreateCanvas(fp_pwnd, GFX_DMAIN);
    ASSERT_NE(fp_pcv, nullptr);
    gfxBeginDrawPort(fp_pcv->cv_pdpDrawPort, TRUE);
    gfx_ftAPI.CullFace(GFX_NONE);
    gfuSetBlendType(GFU_BT_TRANSLUCENT);
    gfxClearColor(0xFF000000);
    ft_pfi->SetFont(ft_pfnt);
    gfuSetFont(ft_pfi);
  }
  // Takes things down in reverse: the draw port is let go before its canvas is destroyed, and the
  // font is released while the back end that serves its texture is still running. The window goes
  // last.
  void TearDown() override {
    gfxEmptyDrawPortStack();
    gfxSetDrawPort(nullptr);
    gfxDestroyCanvas(fp_pcv);
    FontTest::TearDown();
    ft_pfnt.Reset();
    gfxShutdown();
    wndDestroyWindow(fp_pwnd);
  }
  // The row stride 160 is the window's width, so this holds for canvases of that width alone.
  ULONG At(PIX x, PIX y) const { return fp_pcv->cv_pcbBuffer->cb_pulPixels[y * 160 + x]; }
};

// The picture of a glyph as texels of the font's texture.
bool TexelSet(CFont *pfnt, const CFontCharacter &fc, INDEX iColumn, INDEX iRow) {
  // The texture is 128 texels wide, and a texel belongs to the glyph when its top byte, the alpha,
  // is not zero.
  const ULONG *pul = pfnt->fnt_ptexFont->GetPixels(TRUE);
  return (pul[(fc.fc_slTexOffsetY + iRow) * 128 + fc.fc_slTexOffsetX + iColumn] >> 24) != 0;
}
}  // namespace

TEST_F(FontPrintTest, PrintedPixelsAreTheGlyphPictures) {
  gfuPrintText("Hi!", {10.0f, 20.0f, 0.0f}, 0xFFFFFFFF);
  PIX pixPen = 10;
  for (char ch : std::string("Hi!")) {
    const CFontCharacter &fc = *ft_pfi->GetCharacter(ch);
    for (INDEX iRow = 0; iRow < 9; iRow++) {
      for (INDEX iColumn = 0; iColumn < 5; iColumn++) {
        // Maps a cell column to a picture column. With an offset of 1 and a width of 3, cell
        // columns 1 to 3 show picture columns 0 to 2, while 0 and 4 must stay background.
        const INDEX iPicture = iColumn - fc.fc_slScrCellOffsetX;
        const bool bSet = iPicture >= 0 && iPicture < fc.fc_slTexCharSizeX && TexelSet(ft_pfnt, fc, iPicture, iRow);
        EXPECT_EQ(At(pixPen + iColumn, 20 + iRow), bSet ? 0xFFFFFFFFu : 0xFF000000u)
            << ch << " at " << iColumn << "," << iRow;
      }
    }
    pixPen += 5;
  }
  // Without a current instance nothing is drawn.
  gfxClearColor(0xFF000000);
  gfuSetFont(nullptr);
  gfuPrintText("Hi!", {10.0f, 20.0f, 0.0f}, 0xFFFFFFFF);
  const ULONG *pul = fp_pcv->cv_pcbBuffer->cb_pulPixels;
  EXPECT_EQ(std::count(pul, pul + 160 * 60, 0xFF000000u), 160 * 60);
}

TEST_F(FontPrintTest, ShadowedTextDrawsInBatches) {
  // Static because a lambda that captures can't become a plain function pointer for the table. It
  // is cleared first, as it outlives a repeated run of the test.
  static std::vector<INDEX> actDrawn;
  actDrawn.clear();
  void (*pfDraw)(GfxPrimitive, INDEX, INDEX) = gfx_ftAPI.DrawArrays;
  gfx_ftAPI.DrawArrays = [](GfxPrimitive, INDEX ct, INDEX) { actDrawn.push_back(ct); };
  ft_pfi->fi_fShadowDistance = 1.0f;
  gfuPrintText(std::string(200, 'x').c_str(), {0.0f, 0.0f, 0.0f}, 0xFFFFFFFF);
  gfx_ftAPI.DrawArrays = pfDraw;
  // The counts add up to 400, two for each of the 200 characters, since the shadow is drawn as
  // well. A batch ends at 160, and the rest of 80 goes out last.
  EXPECT_EQ(actDrawn, (std::vector<INDEX>{160, 160, 80}));
}

TEST_F(FontTest, FontFilesReadBackTheSameFont) {
  resCreateMetaFileType();
  CTempTree tt;
  const std::string strPath = "$" + tt.Path("Default.fnt");
  {
    CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
    prf->SetFileName(strPath.c_str());
    prf->AddResource(fntCreateDefaultFont(), -1);
    mdSaveObjectToFile(strPath.c_str(), CMetaPointer(mdGetType<CResourceFile>(), prf));
    memDeleteObject(prf);
  }
  const CMetaPointer mp = mdLoadObjectFromFile(strPath.c_str());
  ASSERT_TRUE(mp.IsValid());
  CResourceFile *prf = static_cast<CResourceFile *>(static_cast<CObject *>(mp.mp_pvObject));
  // pres keeps the resource referenced while pfnt, a bare pointer, is used below. It is therefore
  // released after the second instance is gone and before the resource file is deleted.
  Ptr<CResource> pres = prf->GetDefaultResource();
  CFont *pfnt = static_cast<CFont *>(pres.Get());
  ASSERT_NE(pfnt, nullptr);
  ASSERT_EQ(pfnt->fnt_afcFontCharacters.Count(), 96);
  ASSERT_EQ(pfnt->fnt_aiCharacterLUT.Count(), 127);
  for (INDEX i = 0; i < 96; i++) {
    const CFontCharacter &fcA = pfnt->fnt_afcFontCharacters[i], &fcB = ft_pfnt->fnt_afcFontCharacters[i];
    EXPECT_TRUE(fcA.fc_slTexOffsetX == fcB.fc_slTexOffsetX && fcA.fc_slTexOffsetY == fcB.fc_slTexOffsetY &&
                fcA.fc_slTexCharSizeX == fcB.fc_slTexCharSizeX && fcA.fc_slScrCellOffsetX == fcB.fc_slScrCellOffsetX &&
                fcA.fc_ulScrCellWidth == fcB.fc_ulScrCellWidth && fcA.fc_sbTexIndex == fcB.fc_sbTexIndex)
        << i;
  }
  for (INDEX i = 0; i < 127; i++) EXPECT_EQ(pfnt->fnt_aiCharacterLUT[i], ft_pfnt->fnt_aiCharacterLUT[i]) << i;
  ASSERT_NE(pfnt->fnt_ptexFont.Get(), nullptr);
  const ULONG *pulA = pfnt->fnt_ptexFont->GetPixels(TRUE), *pulB = ft_pfnt->fnt_ptexFont->GetPixels(TRUE);
  ASSERT_NE(pulA, nullptr);
  EXPECT_TRUE(std::equal(pulA, pulA + 128 * 32, pulB));
  CFontInstance *pfi = new (mdGetType<CFontInstance>()) CFontInstance;
  pfi->SetFont(pfnt);
  ft_pfi->SetFont(ft_pfnt);
  EXPECT_EQ(gfuGetTextWidth("Hello,\nworld", pfi), gfuGetTextWidth("Hello,\nworld", ft_pfi));
  memDeleteObject(pfi);
  pres.Reset();
  memDeleteObject(prf);
}

// The editor's data is a member of the font as far as the metadata knows,
// under its number, and is never stored.
TEST_F(FontTest, TheEditDataIsAMemberThatIsNotStored) {
  const CDataType_Struct *pdts = static_cast<const CDataType_Struct *>(static_cast<CDataType *>(mdGetType<CFont>()));
  const CDataType_StructMember *psm = nullptr;
  // Finds the member by its name and keeps a pointer into the metadata's own array, so nothing
  // here has to be freed.
  for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
    if (std::string(pdts->dts_asmMembers[i].GetName()) == "fnt_pefEdit") psm = &pdts->dts_asmMembers[i];
  }
  ASSERT_NE(psm, nullptr);
  EXPECT_STREQ(psm->sm_idID.GetText(), "10");
  EXPECT_NE(psm->sm_ulFlags & SMF_DONTSAVE, 0u);
}
