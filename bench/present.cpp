// Presenting a 1024 x 768 software canvas: the back end's Present (the
// window layer's frame copy into the window) against a plain memcpy of the
// same bytes.

#include "bench/support/frame_copy.h"
#include "bench/support/ratio_reporter.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/window/window.h"

#include <cstring>
#include <vector>

namespace {
constexpr PIX W = 1024, H = 768;

void BM_Present(benchmark::State &state) {
  wndInitialize();
  COSWindow *pwnd = wndCreateWindow(nullptr, "Present", {0, 0, W, H}, WCF_APPWINDOW | WCF_VISIBLE, WRM_CLIENT);
  wndSetMainWindow(pwnd);
  gfxInitialize(GFX_API_SWR, 0, 0, 32, 0, 0);
  CCanvas *pcv = gfxCreateCanvas(pwnd, GFX_DMAIN);
  std::memset(pcv->cv_pcbBuffer->cb_pulPixels, 0x7F, size_t(W) * H * 4);
  for (auto _ : state) {
    gfx_ftAPI.Present(pcv, 0);
    benchmark::DoNotOptimize(pwnd->wnd_aulFrame[0]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
  gfxDestroyCanvas(pcv);
  gfxShutdown();
  wndDestroyWindow(pwnd);
}

void BM_Memcpy(benchmark::State &state) { bench::CopyFrames(state, W, H); }
}  // namespace

BENCHMARK(BM_Present)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return bench::RunWithRatios(argc, argv, {{"BM_Present", "BM_Memcpy"}}); }
