/*
 * Creates, resizes, presents and destroys canvases through the back end's call table, gfx_ftAPI.
 * While full-screen, requests for a window canvas share gfx_pcvMain once it exists, and resizing
 * and destroying leave it alone. Presents go through gfxSwapBuffers, which only queues the canvas
 * after gfxDeferSwaps(TRUE); gfxDeferSwaps(FALSE) then sends the queue back through it in screen
 * order. The full-screen picture settings are clamped and turned into a gamma ramp, which is
 * rebuilt only when a key made from their bits changes.
 */
#include "platform/gfx/canvas.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/containers/static_stack_array.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/profiler/profiler.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/occlusion_queries.h"
#include "platform/textures/texture_upload.h"
#include "platform/window/window.h"

CCanvas *gfx_pcvMain = nullptr;
SLONG gfx_slGammaKey = -1;
UWORD gfx_auwGammaRamp[3 * 256] = {};
ULONG gfx_ulFrameNumber = 1;

FLOAT gfx_fBrightness = 0.0f;
FLOAT gfx_fContrast = 1.0f;
FLOAT gfx_fGamma = 1.0f;
FLOAT gfx_fRedBias = 1.0f;
FLOAT gfx_fGreenBias = 1.0f;
FLOAT gfx_fBlueBias = 1.0f;
INDEX gfx_iLevels = 256;
INDEX gfx_iFinish = 0;
INDEX gfx_iWaitVSyncs = 0;

namespace {
BOOL gfx_bCollectSwaps = FALSE;

// Built on first use, so the grow step is set before the first push.
CStaticStackArray<CCanvas *> &Collected(void) {
  static CStaticStackArray<CCanvas *> s_apcv = [] {
    CStaticStackArray<CCanvas *> a;
    a.SetGrowStep(16);
    return a;
  }();
  return s_apcv;
}

BOOL IsFullScreen(void) { return (gfx_ulCapabilities & GFX_CAP_FULLSCREEN) != 0; }

// A value that is not a number becomes the lower bound.
void ClampSetting(FLOAT &f, FLOAT fMin, FLOAT fMax) {
  // Negated because each comparison with NaN is false: a plain f < fMin would let NaN through.
  if (!(f >= fMin)) {
    f = fMin;
  } else if (f > fMax) {
    f = fMax;
  }
}

void ClampSetting(INDEX &i, INDEX iMin, INDEX iMax) {
  if (i < iMin) {
    i = iMin;
  } else if (i > iMax) {
    i = iMax;
  }
}

// The float's raw bit pattern, copied because reading it through a cast pointer would break the
// aliasing rules.
SLONG Bits(FLOAT f) {
  SLONG sl;
  std::memcpy(&sl, &f, sizeof(sl));
  return sl;
}

void ResetCounters(CCanvas *pcv) {
  pcv->cv_ctFramesPresented = 0;
  pcv->cv_tmRateTimestamp = Time();
  pcv->cv_fFramesPerSecond = 0.0f;
  pcv->cv_ctFramesSinceMeasurement = 0;
}

PIX WindowWidth(const Box2l &box) { return box.x1 - box.x0; }
PIX WindowHeight(const Box2l &box) { return box.y1 - box.y0; }
}  // namespace

CCanvas::~CCanvas(void) {
  if (cv_pcbBuffer != nullptr) {
    // The back end goes first, while cv_pcbBuffer still points to the record; an off-screen canvas
    // has none and skips this.
    gfx_ftAPI.DestroyCanvasBuffer(this);
    gfxFreeCanvasBuffer(cv_pcbBuffer);
    cv_pcbBuffer = nullptr;
  }
  delete cv_pdpDrawPort;
  cv_pdpDrawPort = nullptr;
  if (gfx_pcvCurrent == this) gfx_pcvCurrent = nullptr;
  if (gfx_pdpCurrent != nullptr && gfx_pdpCurrent->dp_pcvCanvas == this) {
    gfx_pdpCurrent = nullptr;
    gfx_ulDrawPortCRC = 0;
  }
  CStaticStackArray<CCanvas *> &apcv = Collected();
  for (INDEX i = 0; i < apcv.Count(); i++) {
    // Blanked, not removed: gfxDeferSwaps may be walking the list by index, and it skips null
    // entries.
    if (apcv[i] == this) apcv[i] = nullptr;
  }
  if (gfx_pcvMain == this) gfx_pcvMain = nullptr;
}

void CCanvas::MakeCurrent(void) {
  if (gfx_pcvCurrent != this) gfx_ftAPI.MakeCanvasCurrent(this, -1);
}

void *CCanvas::operator new(size_t size) { return memAllocate(size, nullptr); }

void CCanvas::operator delete(void *pv) { memFree(pv); }

CCanvas *gfxCreateCanvas(COSWindow *pwnd, GfxColorFormat eDepthFormat) {
  if (IsFullScreen() && gfx_pcvMain != nullptr) {
    // Only the window changes; size, buffer and draw port stay, and the rate measurement starts
    // afresh.
    gfx_pcvMain->cv_pvWindow = pwnd;
    ResetCounters(gfx_pcvMain);
    return gfx_pcvMain;
  }
  // Made before the canvas, so a refusal leaves nothing to undo.
  CCanvasBuffer *pcb = gfx_ftAPI.CreateCanvasBuffer(pwnd, eDepthFormat);
  if (pcb == nullptr) return nullptr;
  const Box2l box = wndGetRect(pwnd);
  CCanvas *pcv = new CWindowCanvas;
  pcv->cv_pcbBuffer = pcb;
  pcv->cv_pixWidth = WindowWidth(box);
  pcv->cv_pixHeight = WindowHeight(box);
  pcv->cv_pvWindow = pwnd;
  pcv->cv_pdpDrawPort = new CDrawPort(pcv);
  return pcv;
}

CCanvas *gfxCreateOffscreenCanvas(PIX pixWidth, PIX pixHeight, SLONG slA, GfxColorFormat eFormat, SLONG slB) {
  void *pvHandle = nullptr;
  if (!gfx_ftAPI.CreateOffscreenBuffer(pixWidth, pixHeight, slA, eFormat, slB, &pvHandle)) return nullptr;
  CCanvas *pcv = new COffscreenCanvas;
  pcv->cv_pixWidth = pixWidth;
  pcv->cv_pixHeight = pixHeight;
  // The handle takes the place of the window pointer, so GetWindow has no meaning for this canvas.
  pcv->cv_pvWindow = pvHandle;
  pcv->cv_pdpDrawPort = new CDrawPort(pcv);
  return pcv;
}

ULONG gfxGetCanvasTexture(CCanvas *pcv) {
  if (pcv == nullptr) return 0;
  // The handle is a number stored in the pointer itself, so it is converted and not dereferenced.
  return ULONG(reinterpret_cast<uintptr_t>(pcv->cv_pvWindow));
}

BOOL gfxResizeCanvas(CCanvas *pcv) {
  if (IsFullScreen() || pcv == nullptr) return TRUE;
  const Box2l box = wndGetRect(pcv->GetWindow());
  const PIX pixWidth = WindowWidth(box), pixHeight = WindowHeight(box);
  if (pixWidth == pcv->cv_pixWidth && pixHeight == pcv->cv_pixHeight) return TRUE;
  // Never resized while drawn into.
  if (gfx_pdpCurrent != nullptr && gfx_pdpCurrent->dp_pcvCanvas == pcv) return FALSE;
  // Without this, the next MakeCurrent would find the canvas already current and not tell the back
  // end about it again.
  if (gfx_pcvCurrent == pcv) gfx_pcvCurrent = nullptr;
  delete pcv->cv_pdpDrawPort;
  pcv->cv_pdpDrawPort = nullptr;
  // On failure the old size stays recorded, so the next call sees the difference and tries again;
  // until one succeeds the canvas has no draw port.
  if (!gfx_ftAPI.ResizeCanvasBuffer(pcv)) return FALSE;
  pcv->cv_pixWidth = pixWidth;
  pcv->cv_pixHeight = pixHeight;
  pcv->cv_pdpDrawPort = new CDrawPort(pcv);
  return TRUE;
}

void gfxDestroyCanvas(CCanvas *pcv) {
  if (pcv == nullptr) return;
  if (pcv == gfx_pcvMain && IsFullScreen()) return;
  delete pcv;
}

void gfxSwapBuffers(CCanvas *pcv, ULONG ulFlags) {
  if (IsFullScreen()) {
    // Clamped before the ramp is built, which divides by gamma and by the level count; the clamped
    // values stay in the settings.
    ClampSetting(gfx_fBrightness, -0.9f, 0.9f);
    ClampSetting(gfx_fContrast, 0.1f, 10.0f);
    ClampSetting(gfx_fGamma, 0.1f, 10.0f);
    ClampSetting(gfx_fRedBias, 0.0f, 10.0f);
    ClampSetting(gfx_fGreenBias, 0.0f, 10.0f);
    ClampSetting(gfx_fBlueBias, 0.0f, 10.0f);
    ClampSetting(gfx_iLevels, 2, 256);
    gfxUpdateGammaRamp(gfx_fGamma, gfx_fBrightness, gfx_fContrast, gfx_fRedBias, gfx_fGreenBias, gfx_fBlueBias,
                       gfx_iLevels);
    pcv = gfx_pcvMain;
  } else if (pcv == nullptr) {
    pcv = gfx_pcvCurrent;
  }
  if (pcv == nullptr) return;
  if (gfx_bCollectSwaps) {
    // The caller's flags are dropped here: gfxDeferSwaps passes 0 for the first canvas it presents
    // and 1 for the later ones. A canvas pushed twice is presented twice.
    Collected().Push(pcv);
    return;
  }
  // Closes the profiler section also when presenting throws.
  std::optional<CProfileSampleManual> opsm;
  if (prf_bShowProfiler) {
    prfBeginScope("gfxSwapBuffers()", 0.0f);
    opsm.emplace();
  }
  ClampSetting(gfx_iFinish, 0, 3);
  // Setting 3 finishes before the present and setting 2 after it; 0 and 1 do neither, and a
  // gfx_iWaitVSyncs of 1 or more turns both off.
  if (gfx_iFinish == 3 && gfx_iWaitVSyncs < 1) gfx_ftAPI.Finish(FALSE);
  gfx_ftAPI.Present(pcv, ulFlags);
  if (gfx_iFinish == 2 && gfx_iWaitVSyncs < 1) gfx_ftAPI.Finish(FALSE);
  prfUpdateFPS(pcv->cv_fFramesPerSecond, pcv->cv_tmRateTimestamp, pcv->cv_ctFramesSinceMeasurement);
  gfx_ulDrawPortCRC = 0;
  pcv->cv_ctFramesPresented++;
  gfx_ulFrameNumber++;
  texNormalizeFiltering();
  gfxUpdateOcclusionQueries();
}

void gfxDeferSwaps(BOOL bCollect) {
  if (bCollect) {
    gfx_bCollectSwaps = TRUE;
    return;
  }
  // Cleared before the loop, or gfxSwapBuffers would push the canvases straight back into the
  // queue.
  gfx_bCollectSwaps = FALSE;
  CStaticStackArray<CCanvas *> &apcv = Collected();
  const INDEX ct = apcv.Count();
  ULONG ulFlags = 0;
  // Each round picks the topmost remaining window, then the leftmost: windows at (800, 0), (0,
  // 600) and (0, 0) are presented as (0, 0), (800, 0), (0, 600). Equal positions keep their queue
  // order.
  for (INDEX iRound = 0; iRound < ct; iRound++) {
    INDEX iBest = -1;
    Box2l boxBest = {0, 0, 0, 0};
    for (INDEX i = 0; i < apcv.Count(); i++) {
      if (apcv[i] == nullptr) continue;
      const COSWindow *pwnd = apcv[i]->GetWindow();
      // A canvas without a window is ordered as if it sat at the origin.
      const Box2l box = pwnd != nullptr ? wndGetRect(const_cast<COSWindow *>(pwnd)) : Box2l{0, 0, 0, 0};
      if (iBest < 0 || box.y0 < boxBest.y0 || (box.y0 == boxBest.y0 && box.x0 < boxBest.x0)) {
        iBest = i;
        boxBest = box;
      }
    }
    if (iBest < 0) break;
    CCanvas *pcv = apcv[iBest];
    // Taken out before presenting, so that no later round picks it again.
    apcv[iBest] = nullptr;
    gfxSwapBuffers(pcv, ulFlags);
    ulFlags = 1;
  }
  while (apcv.Count() > 0) apcv.RemoveAt(apcv.Count() - 1);
}

void gfxBuildGammaRamp(UWORD *puwRamp, FLOAT fGamma, FLOAT fBrightness, FLOAT fContrast, FLOAT fRed, FLOAT fGreen,
                       FLOAT fBlue, INDEX iLevels) {
  const FLOAT afBias[3] = {fRed, fGreen, fBlue};
  for (INDEX i = 0; i < 256; i++) {
    FLOAT v = FLOAT(i) * (1.0f / 255.0f);
    if (fGamma != 1.0f) v = std::pow(v, 1.0f / fGamma);
    // Contrast pivots on the middle: at contrast 2, 0.75 becomes 1.0 while 0.5 stays. Brightness
    // then shifts the whole curve.
    const FLOAT x = (v - 0.5f) * fContrast + 0.5f + fBrightness;
    // Quantised in double precision: 128/255 then lands just above a half
    // step, as in the reference ramp.
    const DOUBLE q = std::nearbyint(DOUBLE(x) * 65535.0 * iLevels / 65536.0) * (65536.0 / iLevels) / 65535.0;
    for (INDEX iChannel = 0; iChannel < 3; iChannel++) {
      DOUBLE d = std::nearbyint(q * afBias[iChannel] * 65535.0);
      if (!(d >= 0.0)) d = 0.0;
      // Reached even by neutral settings: at 256 levels, entry 1 becomes 257, then step 1 and 256,
      // but entry 255 rounds up to step 256 and so to 65536, which a UWORD cannot hold.
      if (d > 65535.0) d = 65535.0;
      puwRamp[iChannel * 256 + i] = UWORD(d);
    }
  }
}

void gfxUpdateGammaRamp(FLOAT fGamma, FLOAT fBrightness, FLOAT fContrast, FLOAT fRed, FLOAT fGreen, FLOAT fBlue,
                        INDEX iLevels) {
  if (!(gfx_ulCapabilities & GFX_CAP_GAMMATABLE)) return;
  // Sums wrap in 32 bits.
  const ULONG ulColors = ULONG(Bits(fBlue)) + ULONG(Bits(fRed)) - ULONG(Bits(fGreen));
  const ULONG ulShape = ULONG(Bits(fContrast)) + ULONG(Bits(fGamma)) - ULONG(Bits(fBrightness));
  // With neutral settings both colour and shape sums are plain integer arithmetic on bit patterns:
  // 0x3F800000 ^ 0x7F000000 ^ 256 gives 0x40800100.
  const SLONG slKey = SLONG(ulColors ^ ulShape ^ ULONG(iLevels));
  if (slKey == gfx_slGammaKey) return;
  gfx_slGammaKey = slKey;
  gfxBuildGammaRamp(gfx_auwGammaRamp, fGamma, fBrightness, fContrast, fRed, fGreen, fBlue, iLevels);
  gfx_ftAPI.SetGammaTable(gfx_auwGammaRamp);
}

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CProfileSampleManual, 1)
  MD_END_CLASS()
  MD_VARIABLE(FLOAT, gfx_fBrightness, 0)
  MD_VARIABLE(FLOAT, gfx_fContrast, 0)
  MD_VARIABLE(FLOAT, gfx_fGamma, 0)
  MD_VARIABLE(FLOAT, gfx_fRedBias, 0)
  MD_VARIABLE(FLOAT, gfx_fGreenBias, 0)
  MD_VARIABLE(FLOAT, gfx_fBlueBias, 0)
  MD_VARIABLE(INDEX, gfx_iLevels, 0)
  MD_VARIABLE(INDEX, gfx_iFinish, 0)
  MD_VARIABLE(INDEX, gfx_iWaitVSyncs, 0)
}
