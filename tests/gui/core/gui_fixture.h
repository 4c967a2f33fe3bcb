#pragma once
// A started GUI for suites that need the real start-up: the offscreen video
// driver, a temporary content folder (so preferences land there), guiStartup
// in SetUp and guiShutdown in TearDown, after which the exit request that
// the root's termination makes is consumed, so the next test starts clean.

#include "tests/gui/core/gui_core_test_support.h"
#include "tests/support/temp_tree.h"

class GuiFixture : public GuiCoreTest {
protected:
  void SetUp(void) override;
  void TearDown(void) override;
  // Runs once the paths are set, just before the GUI starts.
  virtual void BeforeStartup(void) {}
  // The content folder as a virtual path ("$/tmp/.../").
  std::string Content(void) const;
  // Registers a cursor under the name (the arrow's image), as the default
  // skin registers its cursors, so that showing it finds one.
  void RegisterCursor(const char *strName) const;
  // Shuts the GUI down now (TearDown then does nothing more of it).
  void ShutDown(void);
  // Runs the outermost pump until the quit message arrived; TRUE when it did
  // within a few runs.
  static BOOL ConsumeQuit(void);

  CTempTree gf_tt;
  BOOL gf_bStarted = FALSE;
};
