/*
 * Draws the skin's cursor strip, icon sheets and small pictures pixel by pixel. The CSkinImage
 * shapes all end in Set, which clips to the canvas and overwrites the pixel, alpha included,
 * without blending. A new canvas is all zero, so whatever is not drawn stays transparent, and
 * outlines come from painting a larger shape first and a smaller one over it. The icon sheets are
 * driven by tables whose entries DrawIcon turns into shapes; the cursors and remaining pictures
 * call the shapes directly.
 */
#include "tools/skin/skin_images.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// The top byte is alpha, so all of these are fully opaque.
constexpr uint32_t BLACK = 0xFF000000;
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr uint32_t GREY = 0xFF808080;
constexpr uint32_t DARK = 0xFF404040;
constexpr uint32_t BLUE = 0xFF2040A0;
constexpr uint32_t RED = 0xFFC02020;
constexpr uint32_t GREEN = 0xFF20A040;
constexpr uint32_t YELLOW = 0xFFF0C020;
constexpr uint32_t FOLDER = 0xFFE8C060;

// Each value selects a case in DrawIcon, which has no default: a new shape without a case there
// would draw nothing.
enum Shape {
  SH_DOWN,
  SH_UP,
  SH_RIGHT,
  SH_LEFT,
  SH_CROSS,
  SH_BOX,
  SH_BAR,
  SH_CHECK,
  SH_PLUS,
  SH_MINUS,
  SH_CIRCLE,
  SH_TRIANGLE,
  SH_TILE
};

// One icon's place on its sheet, in pixels from the top-left corner. ulColor is the main colour
// only: plus and minus always get a GREY frame, circles and triangles a BLACK rim, and tiles a
// DARK edge.
struct IconRect {
  int x, y, w, h;
  Shape eShape;
  uint32_t ulColor;
};

// The rectangles of the GUI's icon sheet and what each shows.
const IconRect GUI_ICONS[] = {
    {0, 0, 8, 4, SH_DOWN, BLACK},
    {8, 0, 8, 4, SH_UP, BLACK},
    {16, 0, 4, 8, SH_RIGHT, BLACK},
    {24, 0, 4, 8, SH_LEFT, BLACK},
    {0, 8, 7, 4, SH_DOWN, GREY},
    {8, 8, 7, 4, SH_UP, GREY},
    {16, 8, 4, 7, SH_RIGHT, GREY},
    {24, 8, 4, 7, SH_LEFT, GREY},
    {0, 16, 7, 4, SH_DOWN, BLUE},
    {8, 16, 7, 4, SH_UP, BLUE},
    {16, 16, 4, 7, SH_RIGHT, BLUE},
    {24, 16, 4, 7, SH_LEFT, BLUE},
    {64, 0, 8, 7, SH_CROSS, BLACK},
    {80, 0, 8, 8, SH_BOX, BLACK},
    {96, 0, 10, 10, SH_BAR, BLACK},
    {112, 0, 10, 10, SH_CHECK, BLACK},
    {64, 16, 8, 7, SH_CROSS, GREY},
    {80, 16, 10, 10, SH_BOX, GREY},
    {96, 16, 10, 10, SH_BAR, GREY},
    {112, 16, 10, 10, SH_CHECK, GREY},
    {0, 32, 11, 11, SH_PLUS, BLACK},
    {16, 32, 11, 11, SH_MINUS, BLACK},
    {32, 32, 11, 11, SH_PLUS, BLUE},
    {48, 32, 11, 11, SH_MINUS, BLUE},
    {64, 32, 10, 10, SH_TILE, GREY},
    {80, 32, 8, 8, SH_PLUS, GREEN},
    {88, 32, 8, 8, SH_MINUS, RED},
    {80, 40, 8, 8, SH_DOWN, BLACK},
    {88, 40, 8, 8, SH_UP, BLACK},
    {0, 48, 16, 16, SH_TILE, BLUE},
    {16, 48, 16, 16, SH_TILE, YELLOW},
    {0, 96, 32, 32, SH_TRIANGLE, YELLOW},
    {32, 96, 32, 32, SH_CIRCLE, BLUE},
    {64, 96, 32, 32, SH_CIRCLE, RED},
    {96, 96, 32, 32, SH_CIRCLE, GREEN},
    {64, 48, 16, 16, SH_TILE, GREEN},
    {48, 48, 16, 16, SH_TILE, RED},
    {80, 48, 16, 16, SH_TILE, GREY},
    {96, 48, 16, 16, SH_TILE, BLUE},
    {112, 48, 16, 16, SH_TILE, DARK},
    {0, 64, 16, 16, SH_TILE, WHITE},
    {16, 64, 16, 16, SH_TILE, GREY},
    {64, 64, 10, 10, SH_CHECK, GREEN},
    {96, 64, 16, 16, SH_CIRCLE, RED},
    {112, 64, 16, 16, SH_TILE, BLUE},
    {0, 80, 16, 16, SH_CIRCLE, WHITE},
    {16, 80, 12, 12, SH_TILE, DARK},
    {28, 80, 12, 12, SH_UP, DARK},
    {40, 80, 12, 12, SH_TILE, FOLDER},
    {52, 80, 12, 12, SH_LEFT, DARK},
    {64, 80, 12, 12, SH_RIGHT, DARK},
    {76, 80, 12, 12, SH_CIRCLE, WHITE},
    {88, 80, 12, 12, SH_TILE, GREY},
    {100, 80, 12, 12, SH_CIRCLE, BLUE},
    {112, 80, 12, 12, SH_TILE, YELLOW},
    // The radio button's on and off images.
    {99, 35, 11, 11, SH_CIRCLE, BLACK},
    {115, 35, 11, 11, SH_CIRCLE, WHITE},
};

// The rectangles of the file icons sheet.
const IconRect FILE_ICONS[] = {
    {80, 16, 16, 16, SH_TILE, GREY},   {96, 16, 16, 16, SH_TILE, BLUE}, {0, 0, 16, 16, SH_TILE, FOLDER},
    {32, 16, 16, 16, SH_TILE, YELLOW}, {0, 16, 16, 16, SH_TILE, GREEN}, {48, 16, 16, 16, SH_TILE, BLUE},
    {16, 16, 16, 16, SH_TILE, DARK},   {64, 16, 16, 16, SH_TILE, RED},  {48, 0, 16, 16, SH_TILE, WHITE},
    {64, 0, 16, 16, SH_CROSS, RED},    {16, 0, 16, 16, SH_TILE, GREEN}, {32, 0, 16, 16, SH_TILE, WHITE},
};

// Triangles take x + w and y + h as their far edges, while lines include their end pixel and so
// stop at w - 1 and h - 1. Halving by 2.0 keeps the tip centred when the width is odd: for w = 7
// it lies at x + 3.5.
void DrawIcon(CSkinImage &si, const IconRect &ir) {
  const int x = ir.x, y = ir.y, w = ir.w, h = ir.h;
  const uint32_t ul = ir.ulColor;
  switch (ir.eShape) {
    case SH_DOWN: si.FillTriangle(x, y, x + w, y, x + w / 2.0, y + h, ul); break;
    case SH_UP: si.FillTriangle(x, y + h, x + w, y + h, x + w / 2.0, y, ul); break;
    case SH_RIGHT: si.FillTriangle(x, y, x, y + h, x + w, y + h / 2.0, ul); break;
    case SH_LEFT: si.FillTriangle(x + w, y, x + w, y + h, x, y + h / 2.0, ul); break;
    case SH_CROSS:
      si.Line(x, y, x + w - 1, y + h - 1, ul);
      si.Line(x + w - 1, y, x, y + h - 1, ul);
      break;
    case SH_BOX:
      si.FrameRect(x, y, w, h, ul);
      // Thickens the frame's top edge to two rows.
      si.FillRect(x, y, w, 2, ul);
      break;
    case SH_BAR: si.FillRect(x + 1, y + h - 3, w - 2, 2, ul); break;
    case SH_CHECK:
      // The second stroke starts on the pixel where the first ends, so the tick has no gap. In a
      // 10 x 10 icon it runs from (1, 5) to (3, 8) and on to (9, 1).
      si.Line(x + 1, y + h / 2, x + w / 3, y + h - 2, ul);
      si.Line(x + w / 3, y + h - 2, x + w - 1, y + 1, ul);
      break;
    case SH_PLUS:
      si.FrameRect(x, y, w, h, GREY);
      // The bars keep two pixels clear of the icon's edge. An 11 x 11 icon has them exactly in the
      // middle, at row and column 5; with an even size they sit just past the middle.
      si.FillRect(x + 2, y + h / 2, w - 4, 1, ul);
      si.FillRect(x + w / 2, y + 2, 1, h - 4, ul);
      break;
    case SH_MINUS:
      si.FrameRect(x, y, w, h, GREY);
      si.FillRect(x + 2, y + h / 2, w - 4, 1, ul);
      break;
    case SH_CIRCLE:
      // The radius comes from the width alone, so the rectangle should be square. The smaller disc
      // on top leaves a rim one pixel wide.
      si.FillCircle(x + w / 2.0, y + h / 2.0, w / 2.0, BLACK);
      si.FillCircle(x + w / 2.0, y + h / 2.0, w / 2.0 - 1, ul);
      break;
    case SH_TRIANGLE:
      si.FillTriangle(x + w / 2.0, y, x, y + h, x + w, y + h, BLACK);
      si.FillTriangle(x + w / 2.0, y + 3, x + 3, y + h - 1, x + w - 3, y + h - 1, ul);
      break;
    case SH_TILE:
      si.FillRect(x, y, w, h, ul);
      si.FrameRect(x, y, w, h, DARK);
      break;
  }
}

// An arrow with its point at the hot spot.
void Arrow(CSkinImage &si, int x0, int hx, int hy) {
  // The larger white triangle goes first, so that the black one leaves a light outline that shows
  // on dark backgrounds. x0 is the left edge of the cursor's cell, and hx and hy count from the
  // cell's corner.
  si.FillTriangle(x0 + hx, hy - 1, x0 + hx, hy + 18, x0 + hx + 13, hy + 13, WHITE);
  si.FillTriangle(x0 + hx + 1, hy + 2, x0 + hx + 1, hy + 15, x0 + hx + 10, hy + 12, BLACK);
}

// dx and dy give the direction as -1, 0 or 1, and the ends lie eight pixels from the hot spot
// along each axis used. For x0 = 128, hot spot (14, 11) and direction (1, 0), the line runs from
// (134, 11) to (150, 11).
void DoubleArrow(CSkinImage &si, int x0, int hx, int hy, int dx, int dy) {
  const int ax = x0 + hx - dx * 8, ay = hy - dy * 8, bx = x0 + hx + dx * 8, by = hy + dy * 8;
  si.Line(ax, ay, bx, by, BLACK);
  // Adding 0.5 turns a pixel's index into its centre, so the disc sits squarely on the line's end.
  si.FillCircle(ax + 0.5, ay + 0.5, 2.5, BLACK);
  si.FillCircle(bx + 0.5, by + 0.5, 2.5, BLACK);
}
}  // namespace

void CSkinImage::Set(int x, int y, uint32_t ul) {
  // Pixels off the canvas are dropped, so shapes may run over its edge without checks of their
  // own.
  if (x < 0 || y < 0 || x >= si_iWidth || y >= si_iHeight) return;
  si_aulPixels[size_t(y) * si_iWidth + x] = ul;
}

// Covers x to x + w - 1 and y to y + h - 1; a width or height of zero or less draws nothing.
void CSkinImage::FillRect(int x, int y, int w, int h, uint32_t ul) {
  for (int j = y; j < y + h; j++) {
    for (int i = x; i < x + w; i++) Set(i, j, ul);
  }
}

// The frame lies inside the rectangle, so it covers the outermost pixels of a FillRect of the same
// size.
void CSkinImage::FrameRect(int x, int y, int w, int h, uint32_t ul) {
  FillRect(x, y, w, 1, ul);
  FillRect(x, y + h - 1, w, 1, ul);
  FillRect(x, y, 1, h, ul);
  FillRect(x + w - 1, y, 1, h, ul);
}

// Both end points are drawn. Stepping once per pixel of the longer axis leaves no gaps: (0, 0) to
// (7, 6) takes seven steps and sets eight pixels.
void CSkinImage::Line(int x0, int y0, int x1, int y1, uint32_t ul) {
  const int ct = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= ct; i++) {
    // When both ends coincide, this avoids dividing zero by zero and draws the single point.
    const double t = ct == 0 ? 0.0 : double(i) / ct;
    Set(int(std::lround(x0 + (x1 - x0) * t)), int(std::lround(y0 + (y1 - y0) * t)), ul);
  }
}

// Tests the centre of every pixel on the canvas, so the cost depends on the canvas and not on the
// radius.
void CSkinImage::FillCircle(double dCX, double dCY, double dRadius, uint32_t ul) {
  for (int y = 0; y < si_iHeight; y++) {
    for (int x = 0; x < si_iWidth; x++) {
      const double dx = x + 0.5 - dCX, dy = y + 0.5 - dCY;
      if (dx * dx + dy * dy <= dRadius * dRadius) Set(x, y, ul);
    }
  }
}

void CSkinImage::FillTriangle(double ax, double ay, double bx, double by, double cx, double cy, uint32_t ul) {
  // The sign tells on which side of the line from (x0, y0) to (x1, y1) the point lies; zero means
  // on it.
  auto Edge = [](double x0, double y0, double x1, double y1, double px, double py) {
    return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
  };
  const int x0 = int(std::floor(std::min({ax, bx, cx}))), x1 = int(std::ceil(std::max({ax, bx, cx})));
  const int y0 = int(std::floor(std::min({ay, by, cy}))), y1 = int(std::ceil(std::max({ay, by, cy})));
  for (int y = y0; y < y1; y++) {
    for (int x = x0; x < x1; x++) {
      const double px = x + 0.5, py = y + 0.5;
      const double e0 = Edge(ax, ay, bx, by, px, py), e1 = Edge(bx, by, cx, cy, px, py),
                   e2 = Edge(cx, cy, ax, ay, px, py);
      // Accepting all signs alike, positive or negative, lets the corners come in either turning
      // order. Points on an edge count as inside: (0, 0), (8, 0), (4, 4) fills rows of 8, 6, 4 and
      // 2 pixels.
      if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) Set(x, y, ul);
    }
  }
}

CSkinImage skinDrawCursors(void) {
  // Cursor n owns the columns from 32 * n. Nothing clips to a cell, so each shape has to stay
  // within its own 32 columns.
  CSkinImage si(13 * 32, 32);
  Arrow(si, 0, 8, 6);                                          // arrow
  si.FillTriangle(32 + 4, 4, 32 + 20, 4, 32 + 12, 14, BLACK);  // wait: an hourglass
  si.FillTriangle(32 + 4, 24, 32 + 20, 24, 32 + 12, 14, BLACK);
  si.FillRect(64 + 11, 2, 1, 21, BLACK);  // I-beam
  si.FillRect(64 + 8, 2, 7, 1, BLACK);
  si.FillRect(64 + 8, 22, 7, 1, BLACK);
  DoubleArrow(si, 96, 11, 13, 0, 1);    // size north-south
  DoubleArrow(si, 128, 14, 11, 1, 0);   // size west-east
  DoubleArrow(si, 160, 11, 11, 1, 1);   // size north-west to south-east
  DoubleArrow(si, 192, 10, 11, -1, 1);  // size south-west to north-east
  DoubleArrow(si, 224, 13, 13, 0, 1);   // size all
  DoubleArrow(si, 224, 13, 13, 1, 0);
  si.FillRect(256 + 7, 3, 3, 12, BLACK);  // hand: a finger and a palm
  si.FillRect(256 + 5, 12, 11, 10, BLACK);
  si.FillCircle(288 + 15.5, 16.5, 9, BLACK);  // forbid
  // Writing 0 cuts the disc back to transparent and leaves a ring two pixels wide; the slash must
  // therefore come after it.
  si.FillCircle(288 + 15.5, 16.5, 7, 0);
  si.Line(288 + 10, 11, 288 + 21, 22, BLACK);
  for (int i = 0; i < 3; i++) {  // drag link, copy and move
    const int x0 = 320 + 32 * i;
    Arrow(si, x0, 4, 3);
    si.FrameRect(x0 + 16, 18, 10, 10, BLACK);
    // The box beside the arrow tells the three apart: a slash for link, a plus for copy, and an
    // empty box for move.
    if (i == 0) si.Line(x0 + 18, 26, x0 + 24, 20, BLACK);
    if (i == 1) {
      si.FillRect(x0 + 18, 22, 7, 1, BLACK);
      si.FillRect(x0 + 21, 19, 1, 7, BLACK);
    }
  }
  return si;
}

CSkinImage skinDrawGuiIcons(void) {
  CSkinImage si(128, 128);
  for (const IconRect &ir : GUI_ICONS) DrawIcon(si, ir);
  return si;
}

CSkinImage skinDrawConsoleIcons(void) {
  // Info, warning, error, log, debug, trace.
  const uint32_t aul[6] = {BLUE, YELLOW, RED, GREY, GREEN, DARK};
  CSkinImage si(48, 8);
  // Each disc is centred in its 8-pixel cell. The radius of 3.5 fills columns 1 to 6, which leaves
  // one clear column on either side.
  for (int i = 0; i < 6; i++) si.FillCircle(8 * i + 4.0, 4.0, 3.5, aul[i]);
  return si;
}

CSkinImage skinDrawDirectoryPreview(void) {
  CSkinImage si(32, 32);
  si.FillRect(2, 6, 12, 4, FOLDER);
  // The body overlaps the tab's last row, and the frame then draws its top edge there, separating
  // the two.
  si.FillRect(2, 9, 28, 19, FOLDER);
  si.FrameRect(2, 9, 28, 19, DARK);
  return si;
}

CSkinImage skinDrawPattern(void) {
  CSkinImage si(16, 16);
  for (int y = 0; y < 16; y++) {
    // The stripes repeat every four pixels, which divides 16 evenly, so copies laid side by side
    // join without a seam.
    for (int x = 0; x < 16; x++) si.Set(x, y, (x + y) % 4 == 0 ? 0xFF7F7F7F : 0x00000000);
  }
  return si;
}

CSkinImage skinDrawFileIcons(void) {
  CSkinImage si(128, 32);
  for (const IconRect &ir : FILE_ICONS) DrawIcon(si, ir);
  return si;
}
