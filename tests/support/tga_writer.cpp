/*
 * Encodes a picture as a TGA file in a string: an 18-byte header, then the pixels. These are first
 * put into the order the origin corner asks for, so that both the plain and the run-length path
 * simply walk one list, and runs may cross row ends.
 */
#include "tests/support/tga_writer.h"

#include <algorithm>

namespace {
void PutPixel(std::string &str, uint32_t ul, int ctBytes) {
  for (int i = 0; i < ctBytes; i++) str.push_back(char((ul >> (8 * i)) & 0xFF));
}
}  // namespace

std::string tgaEncode(const std::vector<uint32_t> &aulPixels, int iWidth, int iHeight, int iBits, TgaOrigin eOrigin,
                      bool bRunLength) {
  const int ctBytes = iBits / 8;
  std::string str(18, '\0');
  str[2] = char(bRunLength ? 10 : 2);
  str[12] = char(iWidth & 0xFF);
  str[13] = char(iWidth >> 8);
  str[14] = char(iHeight & 0xFF);
  str[15] = char(iHeight >> 8);
  str[16] = char(iBits);
  // The origin goes into bits 4 and 5, the number of alpha bits below: top left with 32 bits gives
  // 0x28.
  str[17] = char(eOrigin << 4 | (ctBytes == 4 ? 8 : 0));
  // The pixels in file order.
  const bool bBottomUp = eOrigin == TGA_BOTTOM_LEFT || eOrigin == TGA_BOTTOM_RIGHT;
  const bool bRightToLeft = eOrigin == TGA_BOTTOM_RIGHT || eOrigin == TGA_TOP_RIGHT;
  std::vector<uint32_t> aulFile;
  for (int y = 0; y < iHeight; y++) {
    const int iRow = bBottomUp ? iHeight - 1 - y : y;
    for (int x = 0; x < iWidth; x++) {
      const int iColumn = bRightToLeft ? iWidth - 1 - x : x;
      aulFile.push_back(aulPixels[size_t(iRow) * iWidth + iColumn]);
    }
  }
  if (!bRunLength) {
    for (uint32_t ul : aulFile) PutPixel(str, ul, ctBytes);
    return str;
  }
  // At 24 bits alpha is not written, so pixels differing only there count as equal.
  const uint32_t ulMask = ctBytes == 4 ? 0xFFFFFFFF : 0x00FFFFFF;
  size_t i = 0;
  while (i < aulFile.size()) {
    size_t ctRun = 1;
    while (i + ctRun < aulFile.size() && ctRun < 128 && ((aulFile[i + ctRun] ^ aulFile[i]) & ulMask) == 0) ctRun++;
    if (ctRun >= 2) {
      // The count is stored less one: three equal pixels give 0x82 and one pixel.
      str.push_back(char(0x80 | (ctRun - 1)));
      PutPixel(str, aulFile[i], ctBytes);
      i += ctRun;
      continue;
    }
    // Raw pixels up to the next repetition.
    size_t ctRaw = 1;
    while (i + ctRaw < aulFile.size() && ctRaw < 128 &&
           !(i + ctRaw + 1 < aulFile.size() && ((aulFile[i + ctRaw] ^ aulFile[i + ctRaw + 1]) & ulMask) == 0)) {
      ctRaw++;
    }
    // For A B C C the raw packet stops before the pair: 0x01 A B, then 0x81 C.
    str.push_back(char(ctRaw - 1));
    for (size_t k = 0; k < ctRaw; k++) PutPixel(str, aulFile[i + k], ctBytes);
    i += ctRaw;
  }
  return str;
}
