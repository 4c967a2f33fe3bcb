#pragma once
// The control fixture with a window over the root that takes system input
// queued beforehand, so that a dialog's modal run meets the input in its own
// pump as a user's keys would reach it.

#include "tests/gui/controls/control_fixture.h"

// Set-1 scan codes of the keys the dialog suites press.
constexpr SLONG SC_ESCAPE = 0x01;
constexpr SLONG SC_ENTER = 0x1C;
constexpr SLONG SC_SPACE = 0x39;

class DialogFixture : public ControlFixture {
protected:
  void TearDown(void) override;
  // The root in a window of its own, made the main window; what earlier
  // tests left queued is dropped.
  void WindowedRoot(void);
  // Queues a press and a release of the key for the root's window.
  static void QueueKey(SLONG slScanCode);

  BOOL df_bWindowed = FALSE;
};
