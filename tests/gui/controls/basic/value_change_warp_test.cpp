/*
 * Checks that moving the cursor from code reaches the panel under it as a single mouse event.
 */
#include <gtest/gtest.h>

#include "gui/core/input/gui_input.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "os/os_events.h"
#include "platform/window/cursor.h"
#include "tests/gui/controls/dialog_fixture.h"

namespace {
class ValueChangeWarp : public DialogFixture {};
}  // namespace

TEST_F(ValueChangeWarp, OneWarpIsOneMotionEvent) {
  WindowedRoot();
  CTestPanel *ptp = NewPanel({0, 0, 800, 600});
  // Handles waiting messages before the count is taken.
  guiProcessMessages();
  const INDEX ctBefore = ptp->tp_ctMouse;
  wndSetCursorPos({300, 200});
  guiProcessMessages();
  // A second round would bring in a late duplicate.
  guiProcessMessages();
  EXPECT_EQ(ptp->tp_ctMouse - ctBefore, 1);
  EXPECT_EQ(guiGetCursorPosition(), (Vector2l{300, 200}));
}
