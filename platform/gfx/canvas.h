#pragma once
// Canvases: surfaces that the back end renders into and presents (a
// window's client area, the main surface of a full-screen display, or an
// off-screen surface), each owning the draw port that covers it; presenting
// frames with the picture settings, and batching the presents of several
// windows.

#include <cstddef>

#include "core/time/time.h"
#include "platform/gfx/gfx_types.h"

class CDrawPort;
class COSWindow;
struct CCanvasBuffer;

class CCanvas {
public:
  CDrawPort *cv_pdpDrawPort = nullptr;    // owned; covers the whole canvas
  CCanvasBuffer *cv_pcbBuffer = nullptr;  // owned through the back end
  PIX cv_pixWidth = 0;
  PIX cv_pixHeight = 0;
  void *cv_pvWindow = nullptr;  // the COSWindow, or an off-screen canvas's handle
  INDEX cv_ctFramesPresented = 0;
  Time cv_tmRateTimestamp;  // 0 = never measured
  FLOAT cv_fFramesPerSecond = 0.0f;
  INDEX cv_ctFramesSinceMeasurement = 0;

  CCanvas(void) = default;
  CCanvas(const CCanvas &) = delete;
  CCanvas &operator=(const CCanvas &) = delete;
  // Destroys the back buffer and the draw port and forgets the canvas
  // wherever the graphics state refers to it.
  virtual ~CCanvas(void);
  // Tells the back end to draw into this canvas, unless it already does.
  virtual void MakeCurrent(void);
  virtual INDEX GetReserved(void) { return -1; }
  virtual FLOAT GetFramesPerSecond(void) { return 0.0f; }
  virtual BOOL IsValid(void) { return TRUE; }

  // Canvases live in the engine heap.
  static void *operator new(size_t size);
  static void operator delete(void *pv);

  // The window record, or null for none.
  COSWindow *GetWindow(void) const { return static_cast<COSWindow *>(cv_pvWindow); }
};

// A window's canvas answers its measured presentation rate.
class CWindowCanvas : public CCanvas {
public:
  FLOAT GetFramesPerSecond(void) override { return cv_fFramesPerSecond; }
};

// The full-screen display's single surface.
class CMainCanvas : public CCanvas {};

class COffscreenCanvas : public CCanvas {};

// Full-screen: the main canvas, now for this window. Otherwise a new window
// canvas of the window's client size, or null when the back end makes no
// buffer.
CCanvas *gfxCreateCanvas(COSWindow *pwnd, GfxColorFormat eDepthFormat);
// Null when the back end makes no off-screen buffer.
CCanvas *gfxCreateOffscreenCanvas(PIX pixWidth, PIX pixHeight, SLONG slA, GfxColorFormat eFormat, SLONG slB);
// The texture an off-screen canvas renders into: the handle its back end
// returned for it (0 for none).
ULONG gfxGetCanvasTexture(CCanvas *pcv);
// Makes a window canvas follow its window's size; FALSE while its port is
// current or when the back end cannot resize (retried later).
BOOL gfxResizeCanvas(CCanvas *pcv);
// Not the main canvas while full-screen.
void gfxDestroyCanvas(CCanvas *pcv);
// Presents the canvas (null: the current one); full-screen presents the
// main canvas with the picture settings applied.
void gfxSwapBuffers(CCanvas *pcv, ULONG ulFlags);
// TRUE collects presents; FALSE presents the collected canvases top to
// bottom, left to right, and stops collecting.
void gfxDeferSwaps(BOOL bCollect);

// Three arrays of 256 entries (red, green, blue) for the picture settings.
void gfxBuildGammaRamp(UWORD *puwRamp, FLOAT fGamma, FLOAT fBrightness, FLOAT fContrast, FLOAT fRed, FLOAT fGreen,
                       FLOAT fBlue, INDEX iLevels);
// Rebuilds and sends the gamma table when the settings changed and the back
// end has one.
void gfxUpdateGammaRamp(FLOAT fGamma, FLOAT fBrightness, FLOAT fContrast, FLOAT fRed, FLOAT fGreen, FLOAT fBlue,
                        INDEX iLevels);

// The main canvas, made by graphics start-up.
extern CCanvas *gfx_pcvMain;
// The change detector of the picture settings; -1 rebuilds on next present.
extern SLONG gfx_slGammaKey;
extern UWORD gfx_auwGammaRamp[3 * 256];
// Raised once per present.
extern ULONG gfx_ulFrameNumber;

// Picture settings.
extern FLOAT gfx_fBrightness;
extern FLOAT gfx_fContrast;
extern FLOAT gfx_fGamma;
extern FLOAT gfx_fRedBias;
extern FLOAT gfx_fGreenBias;
extern FLOAT gfx_fBlueBias;
extern INDEX gfx_iLevels;
extern INDEX gfx_iFinish;
extern INDEX gfx_iWaitVSyncs;
