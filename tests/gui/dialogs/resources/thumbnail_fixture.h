#pragma once
// What the thumbnail and list-cell suites share: the started GUI with the
// virtual root in the test's own folder, images written there as TGA files,
// and the thumbnails' preferences put back after each test.

#include <cstdint>
#include <string>
#include <vector>

#include "core/files/virtual_paths.h"
#include "gui/dialogs/resources/thumbnail_cache.h"
#include "gui/dialogs/resources/thumbnails_preferences.h"
#include "platform/textures/tga_file_type.h"
#include "tests/gui/controls/control_fixture.h"
#include "tests/support/tga_writer.h"

constexpr uint32_t TF_RED = 0xFFFF0000u;
constexpr uint32_t TF_GREEN = 0xFF00FF00u;
constexpr uint32_t TF_BLUE = 0xFF0000FFu;

class ThumbnailFixture : public ControlFixture {
protected:
  void SetUp(void) override {
    ControlFixture::SetUp();
    // The cache lives as long as the program: a browser of an earlier test
    // may have filled it.
    guiFreeThumbnailCache();
    tf_strOldRoot = filGetRootDirectory().Text();
    filSetRootDirectory(af_tt.Root().c_str());
    texRegisterTGALoader();
    tf_ptbnp = guiGetThumbnailsPreferences();
    ASSERT_NE(tf_ptbnp, nullptr);
    tf_ptvSaved = Values(*tf_ptbnp);
    tf_ptbnp->tbnp_bAutoCache = TRUE;
  }
  void TearDown(void) override {
    guiFreeThumbnailCache();
    if (tf_ptbnp != nullptr) SetValues(*tf_ptbnp, tf_ptvSaved);
    filSetRootDirectory(tf_strOldRoot.c_str());
    ControlFixture::TearDown();
  }
  struct PreferenceValues {
    BOOL pv_bUse, pv_bAutoCache;
    PIX pv_pixSize;
    ULONG pv_ulMaxMemory, pv_ctMegsToFree;
  };
  static PreferenceValues Values(const CThumbnailsPreferences &tbnp) {
    return {tbnp.tbnp_bUseThumbnails, tbnp.tbnp_bAutoCache, tbnp.tbnp_pixThumbSize, tbnp.tbnp_ulMaxCachedMemory,
            tbnp.tbnp_ctMegsToFreeStock};
  }
  static void SetValues(CThumbnailsPreferences &tbnp, const PreferenceValues &pv) {
    tbnp.tbnp_bUseThumbnails = pv.pv_bUse;
    tbnp.tbnp_bAutoCache = pv.pv_bAutoCache;
    tbnp.tbnp_pixThumbSize = pv.pv_pixSize;
    tbnp.tbnp_ulMaxCachedMemory = pv.pv_ulMaxMemory;
    tbnp.tbnp_ctMegsToFreeStock = pv.pv_ctMegsToFree;
  }
  // A TGA under the virtual root; the pixel function gives 0xAARRGGBB.
  template <class Pixel>
  void WriteImage(const std::string &strFile, int iWidth, int iHeight, Pixel fnPixel, int iBits = 24) {
    std::vector<uint32_t> aul(size_t(iWidth) * size_t(iHeight));
    for (int y = 0; y < iHeight; y++) {
      for (int x = 0; x < iWidth; x++) aul[size_t(y) * size_t(iWidth) + size_t(x)] = fnPixel(x, y);
    }
    af_tt.WriteFile(strFile, tgaEncode(aul, iWidth, iHeight, iBits, TGA_TOP_LEFT, false));
  }
  void WriteImage(const std::string &strFile, int iWidth, int iHeight, uint32_t ulColor, int iBits = 24) {
    WriteImage(
        strFile, iWidth, iHeight, [ulColor](int, int) { return ulColor; }, iBits);
  }

  CThumbnailsPreferences *tf_ptbnp = nullptr;
  PreferenceValues tf_ptvSaved = {};
  std::string tf_strOldRoot;
};
