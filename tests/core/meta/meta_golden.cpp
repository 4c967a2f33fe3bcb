/*
 * Turns bytes into hex text and back, so that tests can state and compare binary data as readable
 * strings.
 */
#include "tests/core/meta/meta_golden.h"

std::string GoldenHex(const std::string &strBytes) {
  static const char achHex[] = "0123456789abcdef";
  std::string str;
  // Unsigned, since a negative char shifted right would index before the digit table.
  for (unsigned char ub : strBytes) {
    str += achHex[ub >> 4];
    str += achHex[ub & 0xF];
  }
  return str;
}

namespace {
int DigitOf(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}
}  // namespace

std::string GoldenBytes(const char *strHex) {
  std::string str;
  // Holds the first digit of a pair, or -1 between pairs; a single digit left at the end is
  // dropped.
  int iHigh = -1;
  for (const char *pch = strHex; *pch != 0; pch++) {
    const int iDigit = DigitOf(*pch);
    if (iDigit < 0) continue;
    if (iHigh < 0) {
      iHigh = iDigit;
    } else {
      str += char(iHigh << 4 | iDigit);
      iHigh = -1;
    }
  }
  return str;
}

