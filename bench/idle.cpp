// CPU time per wall second while the message loop waits with nothing to do,
// against a bare wait on the system's event queue.

#include "os/os_events.h"
#include "platform/window/message_pump.h"
#include "platform/window/window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {
constexpr SLONG WAIT_MS = 50;

// CPU seconds per wall second over the iterations of a state.
template <class Wait> double MeasureIdle(benchmark::State &state, Wait fnWait) {
  double dCpu = 0, dWall = 0;
  for (auto _ : state) {
    const std::clock_t clkStart = std::clock();
    const auto tpStart = std::chrono::steady_clock::now();
    fnWait();
    dCpu += double(std::clock() - clkStart) / CLOCKS_PER_SEC;
    dWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - tpStart).count();
  }
  const double dRatio = dWall > 0 ? dCpu / dWall : 0;
  state.counters["cpu_per_wall"] = dRatio;
  return dRatio;
}

double _dLayer = 0, _dBare = 0;

void BM_LayerIdle(benchmark::State &state) {
  wndInitialize();
  static COSWindow *pwnd = [] {
    COSWindow *pwndMain = wndCreateWindow(nullptr, "Idle", {0, 0, 64, 64}, WCF_APPWINDOW, WRM_CLIENT);
    wndSetMainWindow(pwndMain);
    // The wait blocks until the timer is due.
    wndSetTimer(FLOAT(WAIT_MS) / 1000.0f, 2);
    return pwndMain;
  }();
  (void)pwnd;
  wndPumpMessages();
  _dLayer = MeasureIdle(state, [] {
    wndWaitForMessages(TRUE);
    wndPumpMessages();
  });
}

void BM_BareWait(benchmark::State &state) {
  _dBare = MeasureIdle(state, [] { osEventWait(WAIT_MS); });
}
}  // namespace

BENCHMARK(BM_LayerIdle)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareWait)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("idle CPU per wall second: layer %.5f, bare wait %.5f, ratio %.2f\n", _dLayer, _dBare,
              _dBare > 0 ? _dLayer / _dBare : 0.0);
  benchmark::Shutdown();
  return 0;
}
