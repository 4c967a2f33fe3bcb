/*
 * Checks how global settings and texture flags decide the filter, format, size and ownership of an
 * uploaded texture. The tests write the settings directly, so each value they change has to be put
 * back; the fixture does this for most of them. Tests that look at calls open a
 * ScopedRecordingGfx, the one that compares texel addresses uses the unrecorded software table,
 * and the progress window test starts the graphics API for real.
 */
#include "platform/textures/texture_upload.h"

#include "core/color/color.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/texture_objects.h"
#include "platform/textures/image_processing.h"
#include "platform/textures/texture_content.h"
#include "platform/window/window.h"
#include "tests/platform/textures/texture_test_support.h"

#include <gtest/gtest.h>

// The setting is read as three decimal digits, each limited on its own. 999 becomes 222, while 0
// and -5 both become 10 because the middle digit does not go below 1.
TEST(TextureUploadFiltering, DigitsAreNormalisedIntoAFilter) {
  const INDEX iSaved = tex_iFiltering, iSavedAnisotropy = tex_iAnisotropy;
  const FLOAT fSavedBias = tex_fLODBias;
  const GfxCapabilities gcSaved = gfx_gcCapabilities;
  struct Case {
    INDEX iSetting, iNormalised;
    GfxTexFilter eFilter;
  } acase[] = {
      {22, 22, GFX_BILINEAR_BILINEAR_LINEAR}, {122, 122, GFX_NEAREST_BILINEAR_LINEAR},
      {210, 210, GFX_BILINEAR_NEAREST_NONE},  {999, 222, GFX_BILINEAR_BILINEAR_LINEAR},
      {0, 10, GFX_NEAREST_NEAREST_NONE},      {-5, 10, GFX_NEAREST_NEAREST_NONE},
  };
  for (const Case &c : acase) {
    tex_iFiltering = c.iSetting;
    // The function returns the filter's enum value less 200, and also writes the corrected digits
    // back to tex_iFiltering.
    EXPECT_EQ(texNormalizeFiltering(), INDEX(c.eFilter) - 200) << c.iSetting;
    EXPECT_EQ(tex_iFiltering, c.iNormalised) << c.iSetting;
    EXPECT_EQ(tex_eCurrentFilter, c.eFilter);
  }
  // The device limits apply to the other two settings: anisotropy 16 drops to 4, and the bias
  // range of 2 works in both directions, so -3 becomes -2.
  gfx_gcCapabilities.gc_iMaxAnisotropy = 4;
  gfx_gcCapabilities.gc_fLODBiasRange = 2.0f;
  tex_iAnisotropy = 16;
  tex_fLODBias = -3.0f;
  texNormalizeFiltering();
  EXPECT_EQ(tex_iAnisotropy, 4);
  EXPECT_EQ(tex_fLODBias, -2.0f);
  tex_iFiltering = iSaved;
  tex_iAnisotropy = iSavedAnisotropy;
  tex_fLODBias = fSavedBias;
  gfx_gcCapabilities = gcSaved;
  // tex_eCurrentFilter was not saved; normalising the restored settings derives it again for later
  // tests.
  texNormalizeFiltering();
}

// An acquired API texture and an upload's storage format read the API format
// the same way: every colour format with a storage twin maps to it, the rest
// to none.
TEST(TextureUploadFormats, EachAPIFormatHasItsStorageFormatOrNone) {
  const struct {
    GfxColorFormat eAPI;
    TexFormat eStorage;
  } acase[] = {
      {GFX_RGB8, TXF_RGB8},   {GFX_RGBA8, TXF_RGBA8}, {GFX_RGB5, TXF_RGB5},   {GFX_RGB5A1, TXF_RGB5A1},
      {GFX_RGBA4, TXF_RGBA4}, {GFX_LA8, TXF_LA8},     {GFX_L8, TXF_L8},       {GFX_A8, TXF_A8},
      {GFX_RGBc, TXF_RGBc},   {GFX_RGBcA, TXF_RGBcA}, {GFX_RGBAc, TXF_RGBAc}, {GFX_RGBA16, TXF_NONE},
      {GFX_YUV, TXF_NONE},    {GFX_D32, TXF_NONE},    {GFX_YV12, TXF_NONE},
  };
  for (const auto &c : acase) EXPECT_EQ(texFormatOfAPIFormat(c.eAPI), c.eStorage) << c.eAPI;
  // Row 1 reduces RGB8 to RGB5, the same pairing the quality test below expects from a real
  // upload. Having no format stays having no format.
  EXPECT_EQ(texGetUploadTexFormat(1, TXF_RGB8), TXF_RGB5);
  EXPECT_EQ(texGetUploadTexFormat(0, TXF_NONE), TXF_NONE);
}

namespace {
class TextureUpload : public ::testing::Test {
protected:
  // These initialisers run when the fixture is constructed, before SetUp and the test body, so
  // they hold the values from before the test. TearDown also runs after a failed ASSERT has left
  // the body early.
  INDEX tu_aiSaved[7] = {tex_iQuality, lmp_iQuality, tex_iMaxSize,        lmp_iMaxSize,
                         tex_iBaseMip, lmp_iBaseMip, tex_bColorizeMipmaps};
  GfxCapabilities tu_gcSaved = gfx_gcCapabilities;
  void SetUp() override { RegisterTextureTestTypes(); }
  void TearDown() override {
    // Saved values and addresses are paired by index, so both lists must keep the same order and
    // length.
    INDEX *apiVars[7] = {&tex_iQuality, &lmp_iQuality, &tex_iMaxSize,        &lmp_iMaxSize,
                         &tex_iBaseMip, &lmp_iBaseMip, &tex_bColorizeMipmaps};
    for (INDEX i = 0; i < 7; i++) *apiVars[i] = tu_aiSaved[i];
    gfx_gcCapabilities = tu_gcSaved;
  }
};
}  // namespace

TEST_F(TextureUpload, QualityRowAndSizePickTheAPIFormat) {
  ScopedRecordingGfx srg;
  gfx_gcCapabilities.gc_iMaxTextureSize = 4096;
  // Row 3 depends on size as well: RGBA8 becomes RGBAc at 4 x 4 but RGBA4 at 2 x 2. Quality 7 is
  // out of range and acts as row 3.
  const struct {
    INDEX iQuality;
    PIX pixSize;
    TexFormat eFormat;
    GfxColorFormat eExpected;
  } acase[] = {
      {0, 4, TXF_RGBA8, GFX_RGBA8}, {1, 4, TXF_RGB8, GFX_RGB5},   {2, 4, TXF_RGBA4, GFX_RGBA8},
      {3, 4, TXF_RGBA8, GFX_RGBAc}, {3, 2, TXF_RGBA8, GFX_RGBA4}, {7, 2, TXF_RGB8, GFX_RGB5},
  };
  for (const auto &c : acase) {
    tex_iQuality = c.iQuality;
    Ptr<CStaticTexture> ptex =
        NewTexture(c.pixSize, c.pixSize, c.eFormat, TXF_MIPMAPS, std::vector<ULONG>(size_t(c.pixSize * c.pixSize), 1));
    // Emptying the log leaves only the creation that this Upload causes, so entry 0 belongs to the
    // current case.
    srg.Calls().rtc_aCreates.clear();
    ptex->Upload();
    ASSERT_EQ(srg.Calls().rtc_aCreates.size(), 1u);
    EXPECT_EQ(srg.Calls().rtc_aCreates[0].rc_eFormat, c.eExpected) << c.iQuality << " " << c.pixSize;
    EXPECT_NE(ptex->tx_ulAPITexture, 0u);
  }
  EXPECT_EQ(tex_iQuality, 3);  // clamped and written back
}

TEST_F(TextureUpload, UploadSkipsTopLevelsAndKeepsAMatchingTexture) {
  ScopedRecordingGfx srg;
  gfx_gcCapabilities.gc_iMaxTextureSize = 4096;
  std::vector<ULONG> aul(128 * 128);
  // Every pixel differs, so texels taken from the wrong level or offset cannot compare equal.
  for (size_t i = 0; i < aul.size(); i++) aul[i] = 0xFF000000 | ULONG(i);
  Ptr<CStaticTexture> ptex = NewTexture(128, 128, TXF_RGBA8, TXF_MIPMAPS, aul);
  tex_iMaxSize = 6;  // 64 x 64 at most
  ptex->Upload();
  ASSERT_EQ(srg.Calls().rtc_aCreates.size(), 1u);
  EXPECT_EQ(srg.Calls().rtc_aCreates[0].rc_pixWidth, 64);
  // The API texture's top level is the texture's level 1.
  const GfxTextureRecord *ptr = gfxGetTextureRecord(ptex->tx_ulAPITexture);
  ASSERT_NE(ptr, nullptr);
  std::vector<ULONG> aulLevel1(64 * 64);
  // The expected level is computed here from the original pixels, independently of the chain
  // inside the texture.
  imgHalveImage(aul.data(), aulLevel1.data(), 128, 128);
  EXPECT_EQ(std::vector<ULONG>(ptr->tr_pulTexels, ptr->tr_pulTexels + 64 * 64), aulLevel1);
  // Uploading again at the same size and format keeps the API texture.
  const ULONG ulHandle = ptex->tx_ulAPITexture;
  ptex->Upload();
  EXPECT_EQ(ptex->tx_ulAPITexture, ulHandle);
  // A change of size makes it anew.
  tex_iMaxSize = 7;
  ptex->Upload();
  // The list holds exactly one handle, which also proves that the second upload, at an unchanged
  // size, deleted nothing.
  EXPECT_EQ(srg.Calls().rtc_aulDeleted, std::vector<ULONG>{ulHandle});
  EXPECT_EQ(srg.Calls().rtc_aCreates.back().rc_pixWidth, 128);
  // Released content goes after the upload.
  ptex->SetFlags(TXF_RELEASE);
  ptex->Upload();
  // The release flag works once: the upload empties the content and clears the flag.
  EXPECT_EQ(ptex->tx_aubContent.Count(), 0);
  EXPECT_FALSE(ptex->GetFlags() & TXF_RELEASE);
}

TEST_F(TextureUpload, TheSoftwareBackEndTakesOverAWholeChainTheUploadOwns) {
  // Content that goes after the upload, and what packed content is unpacked
  // into, become the API texture's texels instead of being copied; content
  // that stays, and chains whose top is skipped, are copied. The texels are
  // the same either way.
  ScopedSoftwareTextures sst;
  gfx_gcCapabilities.gc_iMaxTextureSize = 4096;
  enum Taken { CONTENT, INFLATED, OTHER };
  // The 64 x 64 chain has 4096 + 1024 + 256 + 64 + 16 + 4 + 1 = 5461 texels. A maximum size of 5
  // allows 32 x 32, so the top is skipped and reading starts at texel 4096, with 1365 texels left
  // in a chain or 1024 in a single level.
  const struct {
    const char *strWhat;
    ULONG ulFlags;
    bool bPacked, bChecked;  // packed; inflated by the file check beforehand
    INDEX iMaxSize;
    Taken eTaken;
    size_t iFirstTexel, ctTexels;
  } acase[] = {
      {"released content", TXF_MIPMAPS | TXF_RELEASE, false, false, 11, CONTENT, 0, 5461},
      {"released flat content", TXF_RELEASE, false, false, 11, CONTENT, 0, 4096},
      {"kept content", TXF_MIPMAPS, false, false, 11, OTHER, 0, 5461},
      {"released content, top skipped", TXF_MIPMAPS | TXF_RELEASE, false, false, 5, OTHER, 4096, 1365},
      {"packed", TXF_MIPMAPS, true, false, 11, OTHER, 0, 5461},
      {"packed, inflated", TXF_MIPMAPS | TXF_RELEASE, true, true, 11, INFLATED, 0, 5461},
      {"packed flat, inflated", 0, true, true, 11, INFLATED, 0, 4096},
      {"packed flat, inflated, top skipped", 0, true, true, 5, OTHER, 4096, 1024},
  };
  std::vector<ULONG> aulChain(size_t(texGetChainPixels(64, 64)));
  // The multiplier is odd, so the products stay distinct within 24 bits and no two top level
  // pixels are equal.
  for (size_t i = 0; i < 64 * 64; i++) aulChain[i] = 0xFF000000 | ULONG(i * 0x010305 & 0xFFFFFF);
  imgMakeMipmaps(aulChain.data(), 64, 64, FALSE);
  for (const auto &c : acase) {
    Ptr<CStaticTexture> ptex = NewTexture(64, 64, TXF_RGBA8, c.ulFlags & TXF_MIPMAPS,
                                          std::vector<ULONG>(aulChain.begin(), aulChain.begin() + 64 * 64));
    if (c.bPacked) texPackContent(ptex);
    if (c.bChecked) texCheckStoredContent(ptex, "checked.tex");
    // The release flag is added last, after packing and checking, so that only the upload acts on
    // it.
    ptex->SetFlags(c.ulFlags & TXF_RELEASE);
    // The addresses are noted before the upload, which may take over or free the buffers.
    // Afterwards they are only compared, never read through.
    const UBYTE *pubContent = ptex->tx_aubContent.sa_pArray;
    const INDEX ctContent = ptex->tx_aubContent.Count();
    const UBYTE *pubInflated = ptex->tx_pubInflated;
    ASSERT_EQ(pubInflated != nullptr, c.bChecked) << c.strWhat;
    tex_iMaxSize = c.iMaxSize;
    ptex->Upload();
    const GfxTextureRecord *ptr = gfxGetTextureRecord(ptex->tx_ulAPITexture);
    ASSERT_NE(ptr, nullptr) << c.strWhat;
    EXPECT_EQ(std::vector<ULONG>(ptr->tr_pulTexels, ptr->tr_pulTexels + ptr->tr_ulBytes / 4),
              std::vector<ULONG>(aulChain.begin() + ptrdiff_t(c.iFirstTexel),
                                 aulChain.begin() + ptrdiff_t(c.iFirstTexel + c.ctTexels)))
        << c.strWhat;
    const UBYTE *pubTexels = reinterpret_cast<const UBYTE *>(ptr->tr_pulTexels);
    // A case marked OTHER must match neither address. Content that is packed but not yet inflated
    // falls here too, since tx_pubInflated was still null when it was noted.
    EXPECT_EQ(pubTexels == pubContent, c.eTaken == CONTENT) << c.strWhat;
    EXPECT_EQ(pubTexels == pubInflated, c.eTaken == INFLATED) << c.strWhat;
    EXPECT_EQ(ptex->tx_aubContent.Count(), (c.ulFlags & TXF_RELEASE) ? 0 : ctContent) << c.strWhat;
    // The inflated buffer is gone from the texture in every case, whether it was taken over or
    // copied.
    EXPECT_EQ(ptex->tx_pubInflated, nullptr) << c.strWhat;
  }
}

TEST_F(TextureUpload, DownscaleCounts) {
  gfx_gcCapabilities.gc_iMaxTextureSize = 4096;
  // Each halving quarters the pixels: 4096 x 4096 is four times the 2048 x 2048 budget, so one
  // level goes. With base mip 4, 1024 drops four times to 64, where the 4096 pixel floor is just
  // reached. A maximum size of 5 takes 256 down to 32 in three steps.
  const struct {
    PIX pixSize;
    ULONG ulFlags;
    INDEX iBaseMip, iMaxSize, ctExpected;
  } acase[] = {
      {4096, 0, 0, 11, 1},             // budget 2048 x 2048 pixels
      {8192, TXF_CONSTANT, 0, 11, 1},  // only the device limit counts
      {8192, TXF_CONSTANT, 4, 11, 1},  // and base mips do not
      {1024, 0, 4, 11, 4},
      {64, 0, 4, 11, 0},  // 4096 pixels are never skipped
      {256, 0, 0, 5, 3},
  };
  for (const auto &c : acase) {
    Ptr<CStaticTexture> ptex = NewTexture();
    ptex->Create(c.pixSize, c.pixSize, TXF_RGBA8, c.ulFlags);
    EXPECT_EQ(texGetDownscaleCount(ptex, c.iBaseMip, c.iMaxSize, 4096), c.ctExpected) << c.pixSize;
  }
  // The pixel limit is inclusive: 10 x 10 fits in 100, but a limit of 99 forces one halving.
  EXPECT_EQ(texCountHalvings(100, 4096, 10, 10, 1), 0);
  EXPECT_EQ(texCountHalvings(99, 4096, 10, 10, 1), 1);
}

TEST_F(TextureUpload, UsedMemoryFollowsTheAPIFormat) {
  Ptr<CStaticTexture> ptex = NewTexture();
  ptex->Create(8, 8, TXF_RGBA8, TXF_MIPMAPS);
  tex_iQuality = 1;
  // Quality 1 stores RGBA8 in 2 bytes a texel, so the 85 texels of the chain take 170 bytes.
  EXPECT_EQ(ptex->GetUsedMemory(), (64 + 16 + 4 + 1) * 2);
  ptex->Create(8, 8, TXF_RGBA8, TXF_CUBEMAP | TXF_RESIDENT);
  // A resident texture counts twice: the API's copy, six top levels at 2 bytes a texel, makes 768,
  // and the kept content, six whole chains at 4 bytes, makes 2040. The content's chain counts even
  // without TXF_MIPMAPS.
  EXPECT_EQ(ptex->GetUsedMemory(), 64 * 2 * 6 + (64 + 16 + 4 + 1) * 4 * 6);
  ptex->Create(8, 8, TXF_NONE, 0);
  EXPECT_EQ(ptex->GetUsedMemory(), 0);
}

TEST_F(TextureUpload, BindingSetsWrapFilterAndBorder) {
  ScopedRecordingGfx srg;
  Ptr<CStaticTexture> ptex = NewTexture(4, 4, TXF_RGBA8, 0, std::vector<ULONG>(16, 7));
  ptex->SetWrapping(GFX_REPEAT, GFX_BORDER);
  ptex->SetBorderColor(0x11223344);
  // Upload was never called, so binding has to create the API texture itself.
  gfxSetTexture(1, ptex, 0);
  ASSERT_EQ(srg.Calls().rtc_aBinds.size(), 1u);
  EXPECT_EQ(srg.Calls().rtc_aBinds[0], (std::pair<INDEX, ULONG>(1, ptex->tx_ulAPITexture)));
  EXPECT_NE(ptex->tx_ulAPITexture, 0u);
  // The texture sets only U and V; the third mode, W, repeats V.
  EXPECT_EQ(srg.Calls().rtc_aeWraps, (std::vector<GfxTexWrap>{GFX_REPEAT, GFX_BORDER, GFX_BORDER}));
  EXPECT_EQ(srg.Calls().rtc_acolBorders, std::vector<COLOR>{0x11223344});
  // A V of 0 stands for U; no border wrap, no border colour.
  ptex->SetWrapping(GFX_CLAMP, GfxTexWrap(0));
  gfxSetTexture(0, ptex, 0);
  EXPECT_EQ(srg.Calls().rtc_acolBorders.size(), 1u);
  // Setting no texture adds no bind: the two logged ones come from the two calls with a texture.
  gfxSetTexture(0, nullptr, 0);
  EXPECT_EQ(srg.Calls().rtc_aBinds.size(), 2u);
}

TEST_F(TextureUpload, ColorizedLevelsAreTintedByLevel) {
  // A 4 x 4 chain has 21 pixels: 0 to 15 are the top level, which must stay untinted, 16 to 19 are
  // the 2 x 2 level and 20 is the last.
  std::vector<ULONG> aul(size_t(texGetChainPixels(4, 4)));
  for (size_t i = 0; i < aul.size(); i++) aul[i] = 0xFF204060 + ULONG(i);
  std::vector<ULONG> aulOut(aul.size());
  texColorizeMipmaps(aul.data(), aulOut.data(), 4, 4, FALSE, GFX_RGBA8);
  EXPECT_EQ(std::vector<ULONG>(aulOut.begin(), aulOut.begin() + 16), std::vector<ULONG>(aul.begin(), aul.begin() + 16));
  // 16 pixels start at tint 9 (white), then 10 (black).
  for (size_t i = 16; i < 20; i++) EXPECT_EQ(aulOut[i], colLerp(aul[i], 0xFFFFFFFF, 192)) << i;
  EXPECT_EQ(aulOut[20], colLerp(aul[20], 0xFF000000, 192));
  // A 2 x 1 texture would start past the last tint; it stays on it.
  std::vector<ULONG> aulSmall = {0xFF808080, 0xFF808080, 0xFF808080};
  // Source and destination are the same buffer here, so tinting must also work in place. Pixel 2
  // is the 1 x 1 level.
  texColorizeMipmaps(aulSmall.data(), aulSmall.data(), 2, 1, FALSE, GFX_RGBA8);
  EXPECT_EQ(aulSmall[2], colLerp(0xFF808080, 0xFF000000, 192));
}

TEST_F(TextureUpload, ManyTexturesShowAProgressWindow) {
  wndInitialize();
  COSWindow *pwnd = wndCreateWindow(nullptr, "Main", {0, 0, 160, 120}, WCF_APPWINDOW, WRM_CLIENT);
  wndSetMainWindow(pwnd);
  gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
  // Only this test's textures are listed while it runs.
  CStaticStackArray<CTexture *> &aptex = texGetTextureList();
  // The list is copied and then emptied by its count, so that textures left by other code cannot
  // push the total over the threshold.
  CStaticStackArray<CTexture *> aptexOthers(aptex);
  aptex.ssa_ctUsed = 0;
  // A lambda stored as a plain function pointer cannot capture, so the counter and the wrapped
  // function are static. Both are assigned again before use because static initialisers run only
  // once.
  static INDEX ctCanvasBuffers = 0;
  static CCanvasBuffer *(*pfCreate)(COSWindow *, GfxColorFormat) = nullptr;
  pfCreate = gfx_ftAPI.CreateCanvasBuffer;
  gfx_ftAPI.CreateCanvasBuffer = [](COSWindow *pwnd, GfxColorFormat eDepth) {
    ctCanvasBuffers++;
    return pfCreate(pwnd, eDepth);
  };
  std::vector<Ptr<CStaticTexture>> aptexOurs;
  // The textures accumulate: nine upload without a progress window, and adding one more brings it
  // up.
  for (INDEX ct : {9, 10}) {
    while (INDEX(aptexOurs.size()) < ct) aptexOurs.push_back(NewTexture());
    ctCanvasBuffers = 0;
    const INDEX ctWindows = wndGetWindowCount();
    texUploadAllTextures();
    EXPECT_EQ(ctCanvasBuffers, ct > 9 ? 1 : 0) << ct;
    // An unchanged window count shows that the progress window is gone again when the upload
    // returns.
    EXPECT_EQ(wndGetWindowCount(), ctWindows);
  }
  EXPECT_EQ(gfxGetDrawPortStackDepth(), 0);
  gfx_ftAPI.CreateCanvasBuffer = pfCreate;
  // The test's own textures go first; otherwise restoring the saved list would drop the entries of
  // textures that are still alive.
  aptexOurs.clear();
  aptex = aptexOthers;
  gfxShutdown();
  wndDestroyWindow(pwnd);
}
