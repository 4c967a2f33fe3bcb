/*
 * Checks how a requested display mode falls back when the display does not offer it, and what gets
 * logged on the way. A list of modes owned by the fixture takes the place of the real display's,
 * and Set returns only the lines logged by its own call.
 */
#include "platform/window/display_modes.h"

#include <string>
#include <vector>

#include "core/log/console.h"
#include "os/os_display_modes.h"
#include "tests/core/ident/log_lines.h"

#include <gtest/gtest.h>

namespace {
// The display offers the fixture's modes; nothing is switched.
class DisplayModeTest : public ::testing::Test {
protected:
  std::vector<OsDisplayMode> dm_admModes;
  // The system layer is given a pointer to the member, not a copy, so a test can assign new modes
  // at any time and they count at once.
  void SetUp() override { os_padmTestDisplayModes = &dm_admModes; }
  // Cleared before the fixture and its list are destroyed, which would leave the pointer dangling.
  void TearDown() override { os_padmTestDisplayModes = nullptr; }

  // The lines logged while the mode is set, and the result.
  std::vector<std::string> Set(PIX pixW, PIX pixH, INDEX iBits, INDEX iRate, BOOL &bSet) {
    conLog("--- display mode mark ---\n");
    GfxDisplayMode dm;
    dm.dm_pixWidth = pixW;
    dm.dm_pixHeight = pixH;
    dm.dm_iBitsPerPixel = iBits;
    dm.dm_iRefreshRate = iRate;
    bSet = gfxSetDisplayMode(dm);
    std::vector<std::string> astr = LoggedLines();
    // The search runs backwards because earlier calls left marks of their own, and the last one
    // belongs to this call. The test and decrement in one step let the unsigned index reach 0
    // without wrapping.
    for (size_t i = astr.size(); i-- > 0;) {
      if (astr[i] == "--- display mode mark ---") return std::vector<std::string>(astr.begin() + i + 1, astr.end());
    }
    return astr;
  }
};
}  // namespace

TEST_F(DisplayModeTest, RefreshRateAndDepthFallBack) {
  const struct {
    std::vector<OsDisplayMode> admOffered;
    PIX pixW, pixH;
    INDEX iBits, iRate;
    BOOL bSet;
    std::vector<std::string> astrLog;
  } acase[] = {
      // 85 Hz is not offered: one warning, then the system's rate.
      {{{800, 600, 32, 60}},
       800,
       600,
       32,
       85,
       TRUE,
       {"CDS: 85 Hz refresh rate is not supported.", "  CDS: mode set to 800x600x32"}},
      // No 32-bit mode: the 24-bit one.
      {{{800, 600, 24, 60}}, 800, 600, 32, 0, TRUE, {"  CDS: mode set to 800x600x24"}},
      {{{640, 480, 16, 60}, {640, 480, 15, 75}},
       640,
       480,
       16,
       75,
       TRUE,
       {"CDS: 75 Hz refresh rate is not supported.", "  CDS: mode set to 640x480x16"}},
      // Other depths are the system's choice.
      {{{1024, 768, 24, 60}}, 1024, 768, 8, 0, TRUE, {"  CDS: mode set to 1024x768x0"}},
      {{{800, 600, 32, 60}}, 12345, 600, 32, 0, FALSE, {"CDS error: DISP_CHANGE_BADMODE"}},
  };
  for (const auto &c : acase) {
    dm_admModes = c.admOffered;
    // Neither TRUE nor FALSE, so the value seen below can only have come from the call.
    BOOL bSet = -1;
    EXPECT_EQ(Set(c.pixW, c.pixH, c.iBits, c.iRate, bSet), c.astrLog) << c.pixW << "x" << c.iBits;
    EXPECT_EQ(bSet, c.bSet);
  }
}

TEST_F(DisplayModeTest, ResetIsLogged) {
  gfxResetDisplayMode();
  EXPECT_EQ(LoggedLines().back(), "  CDS: mode reset to original desktop settings");
}

TEST_F(DisplayModeTest, ModesComeFromTheDisplay) {
  dm_admModes = {{320, 200, 32, 70}};
  std::vector<OsDisplayMode> adm;
  osListDisplayModes(0, adm);
  ASSERT_EQ(adm.size(), 1u);
  EXPECT_EQ(adm[0].dm_slRefreshRate, 70);
  // The system's own display offers no such size.
  os_padmTestDisplayModes = nullptr;
  // With the list taken away the real display is asked, and it must refuse the size instead of
  // switching.
  EXPECT_EQ(osSetFullScreenMode(nullptr, 12345, 54321, 32, 0), ODM_BADMODE);
}
