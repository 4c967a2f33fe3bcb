/*
 * Brings the real GUI up and down around each test. The paths and the content folder are set
 * before start-up, and the folder is reset only after shutdown, so both phases work inside the
 * temporary tree.
 */
#include "tests/gui/core/gui_fixture.h"

#include <cstdlib>
#include <vector>

#include "core/files/virtual_paths.h"
#include "tests/support/tga_writer.h"
#include "gui/core/drawing/gui_cursors.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"

void GuiFixture::SetUp(void) {
  GuiCoreTest::SetUp();
  // The final 0 keeps a driver already set in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  filInitPaths();
  guiSetContentFolder(Content().c_str());
  BeforeStartup();
  guiStartup("GuiFixture");
  gf_bStarted = TRUE;
  // The arrow the default skin gives, so that showing the cursor finds one.
  gf_tt.WriteFile("Arrow.tga", tgaEncode(std::vector<uint32_t>(32 * 32, 0xFF000000u), 32, 32, 32, TGA_TOP_LEFT, false));
  RegisterCursor("Cursor.Arrow");
}

void GuiFixture::RegisterCursor(const char *strName) const {
  guiRegisterCursor(strName, ("$" + gf_tt.Path("Arrow.tga")).c_str(), {0, 0}, {0, 0});
}

void GuiFixture::TearDown(void) {
  ShutDown();
  guiSetContentFolder(nullptr);
  GuiCoreTest::TearDown();
}

std::string GuiFixture::Content(void) const { return "$" + gf_tt.Root(); }

void GuiFixture::ShutDown(void) {
  if (!gf_bStarted) return;
  // Cleared first, so a second call, such as TearDown's after a test's own, returns at once.
  gf_bStarted = FALSE;
  guiShutdown();
  if (guiIsExitRequested()) {
    EXPECT_TRUE(ConsumeQuit());
  }
}

BOOL GuiFixture::ConsumeQuit(void) {
  // Bounded, so a quit that never arrives fails the test instead of hanging it.
  for (INDEX i = 0; i < 4; i++) {
    if (!guiProcessMessages()) return TRUE;
  }
  return FALSE;
}
