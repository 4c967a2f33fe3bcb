#include <cstring>
#include <emmintrin.h>

#include "core/errors/code_guard.h"
#include "os/os_window.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"
#include "platform/window/window_state.h"

namespace {
struct ComposeTarget {
  ULONG *ct_pul;
  SLONG ct_slWidth, ct_slHeight;
};

Box2l Intersect(const Box2l &a, const Box2l &b) {
  return {a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1, a.y1 < b.y1 ? a.y1 : b.y1};
}

// A run of background pixels, four at a time: a window not painted yet is
// all background, and it is composed and shown as it is made and shown.
void FillBackground(ULONG *pul, SLONG ct) {
  const __m128i vBackground = _mm_set1_epi32(int(WND_BACKGROUND_COLOR));
  SLONG i = 0;
  for (; i + 4 <= ct; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i *>(pul + i), vBackground);
  for (; i < ct; i++) pul[i] = WND_BACKGROUND_COLOR;
}

// Draws a window whose client origin lies at vOrigin of the target, within
// the clip box, then its visible children back to front, each clipped by it.
void ComposeWindow(const ComposeTarget &ct, COSWindow *pwnd, Vector2l vOrigin, Box2l boxClip) {
  const SLONG slW = pwnd->wnd_boxClient.x1 - pwnd->wnd_boxClient.x0;
  const SLONG slH = pwnd->wnd_boxClient.y1 - pwnd->wnd_boxClient.y0;
  boxClip = Intersect(boxClip, {vOrigin.x, vOrigin.y, vOrigin.x + slW, vOrigin.y + slH});
  const BOOL bFrame = pwnd->wnd_bHasFrame && !(pwnd->wnd_ulFlags & WCF_PLAIN);
  // Within the clip, the frame covers the columns up to its width and the
  // rows up to its height; the background fills the rest. Each row is one
  // copy of the frame's row and one fill.
  const SLONG slFrameX1 = bFrame ? vOrigin.x + pwnd->wnd_slFrameWidth : boxClip.x0;
  const SLONG slFrameY1 = bFrame ? vOrigin.y + pwnd->wnd_slFrameHeight : boxClip.y0;
  for (SLONG y = boxClip.y0; y < boxClip.y1; y++) {
    ULONG *pulRow = ct.ct_pul + size_t(y) * size_t(ct.ct_slWidth);
    SLONG x = boxClip.x0;
    if (y < slFrameY1 && x < slFrameX1) {
      const SLONG xEnd = slFrameX1 < boxClip.x1 ? slFrameX1 : boxClip.x1;
      const ULONG *pulFrame = &pwnd->wnd_aulFrame[(y - vOrigin.y) * pwnd->wnd_slFrameWidth + (x - vOrigin.x)];
      std::memcpy(pulRow + x, pulFrame, size_t(xEnd - x) * sizeof(ULONG));
      x = xEnd;
    }
    FillBackground(pulRow + x, boxClip.x1 - x);
  }
  const CStaticStackArray<COSWindow *> &apwnd = wndState().wls_apwndZOrder;
  for (INDEX i = 0; i < apwnd.Count(); i++) {
    COSWindow *pwndChild = apwnd[i];
    if (pwndChild->wnd_pwndParent != pwnd || !(pwndChild->wnd_ulFlags & WCF_VISIBLE)) continue;
    const Vector2l vChild = {vOrigin.x + pwndChild->wnd_boxClient.x0, vOrigin.y + pwndChild->wnd_boxClient.y0};
    ComposeWindow(ct, pwndChild, vChild, boxClip);
  }
}
}  // namespace

namespace {
// The system window's composed area, sized to its client; null when it has
// nothing to show into.
COSWindow *PrepareComposed(COSWindow *pwnd) {
  COSWindow *pwndTop = wndTopLevelOf(pwnd);
  if (pwndTop == nullptr || pwndTop->Native() == nullptr) return nullptr;
  const SLONG slW = pwndTop->wnd_boxClient.x1 - pwndTop->wnd_boxClient.x0;
  const SLONG slH = pwndTop->wnd_boxClient.y1 - pwndTop->wnd_boxClient.y0;
  if (slW <= 0 || slH <= 0) return nullptr;
  CStaticStackArray<ULONG> &aul = pwndTop->wnd_aulComposed;
  aul.Reserve(slW * slH);
  if (aul.Count() < slW * slH) aul.ssa_ctUsed = slW * slH;
  pwndTop->wnd_slComposedWidth = slW;
  pwndTop->wnd_slComposedHeight = slH;
  return pwndTop;
}

void Present(COSWindow *pwndTop) {
  osWindowPresent(pwndTop->Native(), &pwndTop->wnd_aulComposed[0], pwndTop->wnd_slComposedWidth,
                  pwndTop->wnd_slComposedHeight);
}

// A system window whose new frame covers its whole client and that shows no
// child windows composes to that frame alone.
BOOL FrameIsWholeComposition(COSWindow *pwnd, SLONG slWidth, SLONG slHeight) {
  if (pwnd->wnd_pwndParent != nullptr || (pwnd->wnd_ulFlags & WCF_PLAIN)) return FALSE;
  if (slWidth < pwnd->wnd_boxClient.x1 - pwnd->wnd_boxClient.x0) return FALSE;
  if (slHeight < pwnd->wnd_boxClient.y1 - pwnd->wnd_boxClient.y0) return FALSE;
  const CStaticStackArray<COSWindow *> &apwnd = wndState().wls_apwndZOrder;
  for (INDEX i = 0; i < apwnd.Count(); i++) {
    if (apwnd[i]->wnd_pwndParent == pwnd && (apwnd[i]->wnd_ulFlags & WCF_VISIBLE)) return FALSE;
  }
  return TRUE;
}
}  // namespace

void wndRecompose(COSWindow *pwnd) {
  COSWindow *pwndTop = PrepareComposed(pwnd);
  if (pwndTop == nullptr) return;
  const ComposeTarget ct = {&pwndTop->wnd_aulComposed[0], pwndTop->wnd_slComposedWidth, pwndTop->wnd_slComposedHeight};
  ComposeWindow(ct, pwndTop, {0, 0}, {0, 0, ct.ct_slWidth, ct.ct_slHeight});
  Present(pwndTop);
}

void **wndGetDC(COSWindow *pwnd) {
  if (CODEGUARD_FAILS(wndIsLayerWindow(pwnd))) return nullptr;
  *pwnd->wnd_ppvDC = pwnd;
  return pwnd->wnd_ppvDC;
}

void wndReleaseDC(COSWindow *pwnd) {
  if (CODEGUARD_FAILS(wndIsLayerWindow(pwnd))) return;
  *pwnd->wnd_ppvDC = nullptr;
}

void wndCopyFrame(COSWindow *pwnd, const ULONG *pulPixels, SLONG slWidth, SLONG slHeight) {
  if (CODEGUARD_FAILS(wndIsLayerWindow(pwnd) && *pwnd->wnd_ppvDC != nullptr)) return;
  if (CODEGUARD_FAILS(pulPixels != nullptr && slWidth > 0 && slHeight > 0)) return;
  CStaticStackArray<ULONG> &aul = pwnd->wnd_aulFrame;
  aul.Reserve(slWidth * slHeight);
  if (aul.Count() < slWidth * slHeight) aul.ssa_ctUsed = slWidth * slHeight;
  pwnd->wnd_slFrameWidth = slWidth;
  pwnd->wnd_slFrameHeight = slHeight;
  pwnd->wnd_bHasFrame = TRUE;
  COSWindow *pwndTop = FrameIsWholeComposition(pwnd, slWidth, slHeight) ? PrepareComposed(pwnd) : nullptr;
  if (pwndTop == nullptr) {
    std::memcpy(&aul[0], pulPixels, size_t(slWidth) * size_t(slHeight) * sizeof(ULONG));
    wndRecompose(pwnd);
    return;
  }
  // Each row of the frame goes to the window, to the composition and, when
  // they take it as it is, to the system window's pixels while it is at
  // hand, instead of composing from the kept frame and copying the
  // composition afterwards.
  const SLONG slW = pwndTop->wnd_slComposedWidth, slH = pwndTop->wnd_slComposedHeight;
  ULONG *pulComposed = &pwndTop->wnd_aulComposed[0];
  SLONG slPitch = 0, slShownW = 0, slShownH = 0;
  ULONG *pulShown = osWindowGetPixels(pwndTop->Native(), slPitch, slShownW, slShownH);
  if (pulShown != nullptr) {
    slShownW = slShownW < slW ? slShownW : slW;
    slShownH = slShownH < slH ? slShownH : slH;
  }
  for (SLONG y = 0; y < slHeight; y++) {
    const ULONG *pulRow = pulPixels + size_t(y) * size_t(slWidth);
    std::memcpy(&aul[size_t(y) * size_t(slWidth)], pulRow, size_t(slWidth) * sizeof(ULONG));
    if (y < slH) std::memcpy(pulComposed + size_t(y) * size_t(slW), pulRow, size_t(slW) * sizeof(ULONG));
    if (pulShown != nullptr && y < slShownH && slShownW > 0) {
      std::memcpy(pulShown + size_t(y) * size_t(slPitch), pulRow, size_t(slShownW) * sizeof(ULONG));
    }
  }
  if (pulShown != nullptr) {
    osWindowShowPixels(pwndTop->Native());
  } else {
    Present(pwndTop);
  }
}
