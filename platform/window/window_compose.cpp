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

ULONG *CWindowPixels::Own(INDEX ct) {
  if (wp_aulOwn.Count() < ct) {
    wp_aulOwn.Clear();
    wp_aulOwn.New(ct);
  }
  wp_pulPixels = ct > 0 ? &wp_aulOwn[0] : nullptr;
  wp_ctPixels = ct;
  wp_bShared = FALSE;
  return wp_pulPixels;
}

void CWindowPixels::Share(ULONG *pul, INDEX ct) {
  wp_pulPixels = pul;
  wp_ctPixels = ct;
  wp_bShared = TRUE;
}

void CWindowPixels::Keep(void) {
  if (!wp_bShared) return;
  const ULONG *pulShared = wp_pulPixels;
  ULONG *pulOwn = Own(wp_ctPixels);
  if (pulOwn != nullptr) std::memcpy(pulOwn, pulShared, size_t(wp_ctPixels) * sizeof(ULONG));
}

namespace {
// The system window's composed area, sized to its client: the system
// window's own pixels where they take ours as they are, so that what is
// composed is shown without a copy; null when it has nothing to show into.
COSWindow *PrepareComposed(COSWindow *pwnd) {
  COSWindow *pwndTop = wndTopLevelOf(pwnd);
  if (pwndTop == nullptr || pwndTop->Native() == nullptr) return nullptr;
  const SLONG slW = pwndTop->wnd_boxClient.x1 - pwndTop->wnd_boxClient.x0;
  const SLONG slH = pwndTop->wnd_boxClient.y1 - pwndTop->wnd_boxClient.y0;
  if (slW <= 0 || slH <= 0) return nullptr;
  SLONG slPitch = 0, slShownW = 0, slShownH = 0;
  ULONG *pulShown = osWindowGetPixels(pwndTop->Native(), slPitch, slShownW, slShownH);
  if (pulShown != nullptr && slPitch == slW && slShownW == slW && slShownH == slH) {
    pwndTop->wnd_aulComposed.Share(pulShown, slW * slH);
  } else {
    pwndTop->wnd_aulComposed.Own(slW * slH);
  }
  pwndTop->wnd_slComposedWidth = slW;
  pwndTop->wnd_slComposedHeight = slH;
  return pwndTop;
}

void Present(COSWindow *pwndTop) {
  if (pwndTop->wnd_aulComposed.IsShared()) {
    osWindowShowPixels(pwndTop->Native());
    return;
  }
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
  // A frame that shares the composition's pixels is read while they are
  // composed anew, and the system may let go of its pixels when asked for
  // them again: the frame takes a copy of its own first.
  COSWindow *pwndTop = wndTopLevelOf(pwnd);
  if (pwndTop != nullptr) pwndTop->wnd_aulFrame.Keep();
  pwndTop = PrepareComposed(pwnd);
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
  const INDEX ctPixels = slWidth * slHeight;
  const size_t sizeRow = size_t(slWidth) * sizeof(ULONG);
  pwnd->wnd_slFrameWidth = slWidth;
  pwnd->wnd_slFrameHeight = slHeight;
  pwnd->wnd_bHasFrame = TRUE;
  // The frame is written anew whole, so pixels it shares need no keeping.
  COSWindow *pwndTop = FrameIsWholeComposition(pwnd, slWidth, slHeight) ? PrepareComposed(pwnd) : nullptr;
  if (pwndTop == nullptr) {
    std::memcpy(pwnd->wnd_aulFrame.Own(ctPixels), pulPixels, sizeRow * size_t(slHeight));
    wndRecompose(pwnd);
    return;
  }
  const SLONG slW = pwndTop->wnd_slComposedWidth, slH = pwndTop->wnd_slComposedHeight;
  ULONG *pulComposed = &pwndTop->wnd_aulComposed[0];
  if (slWidth == slW && slHeight == slH) {
    // The frame is the composition as it is: it is copied once, where it is
    // shown, and kept there.
    std::memcpy(pulComposed, pulPixels, sizeRow * size_t(slHeight));
    pwnd->wnd_aulFrame.Share(pulComposed, ctPixels);
  } else {
    std::memcpy(pwnd->wnd_aulFrame.Own(ctPixels), pulPixels, sizeRow * size_t(slHeight));
    for (SLONG y = 0; y < slH; y++) {
      std::memcpy(pulComposed + size_t(y) * size_t(slW), pulPixels + size_t(y) * size_t(slWidth),
                  size_t(slW) * sizeof(ULONG));
    }
  }
  Present(pwndTop);
}
