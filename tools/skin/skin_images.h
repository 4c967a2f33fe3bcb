#pragma once
// Pictures drawn by code for the default skin: a canvas of 0xAARRGGBB pixels
// with the few shapes the cursors and icons are made of.

#include <cstdint>
#include <string>
#include <vector>

class CSkinImage {
public:
  int si_iWidth;
  int si_iHeight;
  std::vector<uint32_t> si_aulPixels;  // top row first

  CSkinImage(int iWidth, int iHeight)
      : si_iWidth(iWidth), si_iHeight(iHeight), si_aulPixels(size_t(iWidth) * iHeight) {}

  void Set(int x, int y, uint32_t ul);
  void FillRect(int x, int y, int w, int h, uint32_t ul);
  void FrameRect(int x, int y, int w, int h, uint32_t ul);
  void Line(int x0, int y0, int x1, int y1, uint32_t ul);
  // Inside the circle of the centre (in half pixels) and radius.
  void FillCircle(double dCX, double dCY, double dRadius, uint32_t ul);
  // Inside the triangle (pixel centres tested).
  void FillTriangle(double ax, double ay, double bx, double by, double cx, double cy, uint32_t ul);
};

// The thirteen 32 x 32 cursors side by side (416 x 32), alpha 0 or 255.
CSkinImage skinDrawCursors(void);
// Every icon rectangle of the GUI and the radio images, 128 x 128.
CSkinImage skinDrawGuiIcons(void);
// Six 8 x 8 console message icons, 48 x 8.
CSkinImage skinDrawConsoleIcons(void);
// A 32 x 32 folder.
CSkinImage skinDrawDirectoryPreview(void);
// A 16 x 16 diagonal hatch.
CSkinImage skinDrawPattern(void);
// The file icons sheet, 128 x 32 (a power of two wide).
CSkinImage skinDrawFileIcons(void);
