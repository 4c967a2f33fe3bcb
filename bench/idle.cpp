// CPU time per wall second while the message loop waits with nothing to do,
// against a bare wait on the system's event queue; and the same for a modal
// run of the GUI (an idle installer page or message box) against the GUI's
// idle main loop, both woken by one timer.

#include "bench/support/gui_metadata.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_linking.h"
#include "core/modules/dynamic_module.h"
#include "core/modules/dynamic_module_symbols.h"
#include "core/modules/module.h"
#include "core/files/virtual_paths.h"
#include "engine/core/engine_metadata.h"
#include "gui/augments/activation/modal_augment.h"
#include "gui/augments/panels/plain_node.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/drawing/window_augment.h"
#include "os/os_events.h"
#include "platform/window/message_pump.h"
#include "platform/window/window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
constexpr SLONG WAIT_MS = 50;
// Each measured GUI loop runs this long, woken by the timer every WAIT_MS.
constexpr std::chrono::milliseconds GUI_RUN(4 * WAIT_MS);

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

double _dLayer = 0, _dBare = 0, _dMainLoop = 0, _dModalRun = 0;
SLONG _slLayerTimer = -1;

void BM_LayerIdle(benchmark::State &state) {
  wndInitialize();
  static COSWindow *pwnd = [] {
    COSWindow *pwndMain = wndCreateWindow(nullptr, "Idle", {0, 0, 64, 64}, WCF_APPWINDOW, WRM_CLIENT);
    wndSetMainWindow(pwndMain);
    // The wait blocks until the timer is due.
    _slLayerTimer = wndSetTimer(FLOAT(WAIT_MS) / 1000.0f, 2);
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

// The metadata as the engine start-up registers it, the GUI module through
// its own start entry.
// The started GUI with the root in the main window, a page under it that
// runs modally, and the timer that wakes both loops.
struct IdleGui {
  CGuiNode *ig_pgnPage = nullptr;
  IModalAugment *ig_pma = nullptr;

  IdleGui(void) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    bench::RegisterGuiMetadata();
    filInitPaths();
    // Nothing of the profile is read or written.
    guiSetContentFolder("");
    guiStartup("IdleBench");
    CGuiNode *pgnRoot = guiGetRootNode();
    guiSetNodePlacementBox(pgnRoot, 0, 0, 320, 240);
    IWindowAugment *piwa = guiAddWindowAugment(pgnRoot);
    COSWindow *pwnd = IWindowAugment::CreateWindow(piwa, WCF_APPWINDOW | WCF_VISIBLE, "IdleBench", TRUE);
    wndSetMainWindow(pwnd);
    if (_slLayerTimer >= 0) wndKillTimer(_slLayerTimer);
    wndSetTimer(FLOAT(WAIT_MS) / 1000.0f, 2);
    ig_pgnPage = guiGetNode(guiCreatePlainNode(pgnRoot, grcFullArea, IDENT()));
    ig_pma = guiAddModalAugment(ig_pgnPage);
    guiRunResizePass();
  }
};

IdleGui &Gui(void) {
  static IdleGui ig;
  return ig;
}

std::chrono::steady_clock::time_point _tpRunEnd;

// Ends the page's run once its time is up.
ULONG EndRunWhenDue(void *pvAugment, CGuiObject *) {
  if (std::chrono::steady_clock::now() >= _tpRunEnd) IModalAugment::SetModeless(static_cast<IModalAugment *>(pvAugment));
  return 0;
}

void BM_GuiMainLoopIdle(benchmark::State &state) {
  Gui();
  _dMainLoop = MeasureIdle(state, [] {
    const auto tpEnd = std::chrono::steady_clock::now() + GUI_RUN;
    while (std::chrono::steady_clock::now() < tpEnd) {
      guiProcessMessages();
      guiRunIdle(TRUE);
    }
  });
}

void BM_GuiModalRunIdle(benchmark::State &state) {
  IdleGui &ig = Gui();
  guiSubscribeEvent(ig.ig_pgnPage, IDENT::FromText("Message.UpdateModalData"), ig.ig_pma, &EndRunWhenDue);
  _dModalRun = MeasureIdle(state, [&ig] {
    _tpRunEnd = std::chrono::steady_clock::now() + GUI_RUN;
    IModalAugment::RunModal(ig.ig_pma);
  });
  guiUnsubscribeEvent(ig.ig_pgnPage, IDENT::FromText("Message.UpdateModalData"), ig.ig_pma, &EndRunWhenDue);
}
}  // namespace

BENCHMARK(BM_LayerIdle)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareWait)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GuiMainLoopIdle)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GuiModalRunIdle)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("idle CPU per wall second: layer %.5f, bare wait %.5f, ratio %.2f\n", _dLayer, _dBare,
              _dBare > 0 ? _dLayer / _dBare : 0.0);
  std::printf("idle CPU per wall second: modal run %.5f, main loop %.5f, ratio %.2f (goal <= 1.2)\n", _dModalRun,
              _dMainLoop, _dMainLoop > 0 ? _dModalRun / _dMainLoop : 0.0);
  benchmark::Shutdown();
  return 0;
}
