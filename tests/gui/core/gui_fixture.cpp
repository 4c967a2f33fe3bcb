#include "tests/gui/core/gui_fixture.h"

#include <cstdlib>

#include "core/files/virtual_paths.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"

void GuiFixture::SetUp(void) {
  GuiCoreTest::SetUp();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  filInitPaths();
  guiSetContentFolder(Content().c_str());
  guiStartup("GuiFixture");
  gf_bStarted = TRUE;
}

void GuiFixture::TearDown(void) {
  ShutDown();
  guiSetContentFolder(nullptr);
  GuiCoreTest::TearDown();
}

std::string GuiFixture::Content(void) const { return "$" + gf_tt.Root(); }

void GuiFixture::ShutDown(void) {
  if (!gf_bStarted) return;
  gf_bStarted = FALSE;
  guiShutdown();
  if (guiIsExitRequested()) {
    EXPECT_TRUE(ConsumeQuit());
  }
}

BOOL GuiFixture::ConsumeQuit(void) {
  for (INDEX i = 0; i < 4; i++) {
    if (!guiProcessMessages()) return TRUE;
  }
  return FALSE;
}
