#pragma once
// Writes TGA files for tests and tools: true colour, 24 or 32 bits,
// uncompressed (type 2) or run-length (type 10, packets running across row
// ends), from any origin corner. Free of the test framework, so that tools
// link it too.

#include <cstdint>
#include <string>
#include <vector>

enum TgaOrigin { TGA_BOTTOM_LEFT = 0, TGA_BOTTOM_RIGHT = 1, TGA_TOP_LEFT = 2, TGA_TOP_RIGHT = 3 };

// The file's bytes for pixels 0xAARRGGBB given top row first, left to right.
std::string tgaEncode(const std::vector<uint32_t> &aulPixels, int iWidth, int iHeight, int iBits, TgaOrigin eOrigin,
                      bool bRunLength);
