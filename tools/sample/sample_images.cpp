/*
 * Composes three fixed-size pictures from gradients, star fields, a ring mark and flat shapes.
 * Each is painted back to front on its own canvas, since later pixels replace earlier ones and the
 * order of calls decides what shows. Chance enters through DrawStars alone, so the small logo
 * needs no seed.
 */
#include "tools/sample/sample_images.h"

#include <cmath>

#include "tools/sample/sample_random.h"

namespace {
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr uint32_t RING = 0xFFF0B030;
constexpr uint32_t RING_DARK = 0xFFB07010;
constexpr uint32_t PANEL = 0xFF182838;
constexpr uint32_t PANEL_EDGE = 0xFF4A6A8A;

// The difference is taken as int, so it may be negative and channels can fall as well as rise:
// 0x10 to 0x1E at 0.5 gives 16 + 14 * 0.5 = 23.
uint8_t Mix(uint8_t ubA, uint8_t ubB, double dT) { return uint8_t(std::lround(ubA + (ubB - ubA) * dT)); }

// Opaque colour between two, t from 0 to 1.
uint32_t Blend(uint32_t ulA, uint32_t ulB, double dT) {
  const uint8_t r = Mix(uint8_t(ulA >> 16), uint8_t(ulB >> 16), dT);
  const uint8_t g = Mix(uint8_t(ulA >> 8), uint8_t(ulB >> 8), dT);
  const uint8_t b = Mix(uint8_t(ulA), uint8_t(ulB), dT);
  return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

// Top to bottom from one colour to the other.
void VerticalGradient(CSkinImage &si, uint32_t ulTop, uint32_t ulBottom) {
  for (int y = 0; y < si.si_iHeight; y++) {
    // Dividing by height - 1 makes the last row exactly ulBottom; the image must be at least two
    // rows high.
    si.FillRect(0, y, si.si_iWidth, 1, Blend(ulTop, ulBottom, double(y) / (si.si_iHeight - 1)));
  }
}

// The product's mark: a ring with a tail, like a "Q", around the centre.
void DrawMark(CSkinImage &si, double dCX, double dCY, double dRadius, uint32_t ulInside) {
  si.FillCircle(dCX, dCY, dRadius, RING_DARK);
  si.FillCircle(dCX, dCY, dRadius * 0.9, RING);
  // The disc of ulInside hides the background, so the colour is chosen to suit each picture.
  si.FillCircle(dCX, dCY, dRadius * 0.62, ulInside);
  const double d = dRadius * 0.45;
  si.FillTriangle(dCX + d * 0.6, dCY + d * 0.4, dCX + d * 1.6, dCY + d * 2.2, dCX + d * 1.1, dCY + d * 0.6, RING);
}

// A field of small lights, placed by the seed.
void DrawStars(CSkinImage &si, uint32_t ulSeed, int ct, int iTop, int iBottom) {
  CSampleRandom rnd(ulSeed);
  for (int i = 0; i < ct; i++) {
    const int x = int(rnd.Next() % uint32_t(si.si_iWidth));
    const int y = iTop + int(rnd.Next() % uint32_t(iBottom - iTop));
    // The sum stays within 0x9F to 0xDE, so the multiplication copies it into all three channels
    // without a carry.
    const uint32_t ulGlow = 0xFF000000u | (0x9Fu + (rnd.Next() & 0x3F)) * 0x010101u;
    si.Set(x, y, ulGlow);
    if ((rnd.Next() & 7) == 0) {
      si.Set(x + 1, y, ulGlow);
      si.Set(x, y + 1, ulGlow);
    }
  }
}
}  // namespace

CSkinImage smpDrawLogo(uint32_t ulSeed) {
  CSkinImage si(163, 330);
  VerticalGradient(si, 0xFF10203C, 0xFF1E6A78);
  DrawStars(si, ulSeed, 90, 0, 330);
  DrawMark(si, 81.5, 110.0, 46.0, 0xFF14304A);
  // A band of ground along the bottom.
  for (int x = 0; x < si.si_iWidth; x++) {
    // The wave keeps the ground's top between rows 272 and 288. Drawn last, it covers the stars
    // there.
    const int iTop = 280 + int(std::lround(8.0 * std::sin(x / 17.0)));
    si.FillRect(x, iTop, 1, si.si_iHeight - iTop, 0xFF0C1A24);
  }
  return si;
}

CSkinImage smpDrawSmallLogo(void) {
  CSkinImage si(48, 48);
  si.FillRect(0, 0, 48, 48, WHITE);
  DrawMark(si, 22.0, 22.0, 17.0, WHITE);
  return si;
}

CSkinImage smpDrawMenu(uint32_t ulSeed) {
  CSkinImage si(500, 375);
  VerticalGradient(si, 0xFF0E1830, 0xFF2A5C6E);
  // The changed seed gives the menu a different star field from the logo's.
  DrawStars(si, ulSeed ^ 0x9E3779B9u, 260, 0, 375);
  DrawMark(si, 150.0, 180.0, 90.0, 0xFF163650);
  si.FillRect(290, 140, 180, 150, PANEL);
  si.FrameRect(290, 140, 180, 150, PANEL_EDGE);
  // Lines under the three buttons.
  for (int y : {182, 232, 282}) si.Line(306, y, 454, y, PANEL_EDGE);
  return si;
}
