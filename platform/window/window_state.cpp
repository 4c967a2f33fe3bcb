#include "platform/window/window_state.h"

#include <chrono>

WindowLayerState &wndState(void) {
  // Never destroyed: its arrays must not go back to a heap that static
  // destruction may already have torn down.
  static WindowLayerState &wls = *new WindowLayerState;
  return wls;
}

SQUAD wndNowMs(void) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
