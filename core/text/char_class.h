#pragma once
// Character classes and case folding. Only ASCII letters fold in 8-bit text
// (and, in UTF-16, the letters up to U+050F); only the space and the line feed
// separate words; 0x1F stands for any character that cannot be shown.

#include "core/types.h"

#include <array>

typedef char16_t WCHAR;  // one UTF-16 unit

// Class bits, one byte per character.
enum CharClassBits : UBYTE {
  CCB_TEXT = 0x01,         // may appear in displayed text
  CCB_ALPHA = 0x02,        // letter
  CCB_UPPER = 0x04,        // upper-case letter
  CCB_LOWER = 0x08,        // lower-case letter
  CCB_DIGIT = 0x10,        // decimal digit (or other number)
  CCB_SPACE = 0x20,        // separates words
  CCB_PUNCTUATION = 0x40,  // punctuation or symbol
  CCB_GRAPHIC = 0x80,      // has a visible glyph
};

// The character that replaces what cannot be represented.
constexpr CHAR STR_REPLACEMENT_CHAR = 0x1F;

namespace QuorvelEngine {
constexpr UBYTE ByteClass(int i) {
  if (i == 0x00 || i == 0x1F) return 0x01;
  if (i == 0x0A) return 0x21;
  if (i < 0x20) return 0x00;
  if (i == 0x20) return 0xA1;
  if (i >= '0' && i <= '9') return 0x91;
  if (i >= 'A' && i <= 'Z') return 0x87;
  if (i >= 'a' && i <= 'z') return 0x8B;
  if (i < 0x7F) return 0xC1;
  return 0x00;
}
template <typename F> constexpr std::array<UBYTE, 256> MakeByteTable(F f) {
  std::array<UBYTE, 256> a{};
  for (int i = 0; i < 256; i++) a[i] = UBYTE(f(i));
  return a;
}
}  // namespace QuorvelEngine

inline constexpr std::array<UBYTE, 256> str_aubCharClass = QuorvelEngine::MakeByteTable(QuorvelEngine::ByteClass);
inline constexpr std::array<UBYTE, 256> str_aubLowerCase =
    QuorvelEngine::MakeByteTable([](int i) { return i >= 'A' && i <= 'Z' ? i + 32 : i; });
inline constexpr std::array<UBYTE, 256> str_aubUpperCase =
    QuorvelEngine::MakeByteTable([](int i) { return i >= 'a' && i <= 'z' ? i - 32 : i; });

inline ULONG strHasCharClass(CHAR ch, ULONG ulMask) {
  UBYTE ub = UBYTE(ch);
  return ub >= 0x80 ? 0 : (str_aubCharClass[ub] & ulMask);
}
inline BOOL strIsTextChar(CHAR ch) { return strHasCharClass(ch, CCB_TEXT) != 0; }
inline BOOL strIsAlpha(CHAR ch) { return strHasCharClass(ch, CCB_ALPHA) != 0; }
inline BOOL strIsDigit(CHAR ch) { return strHasCharClass(ch, CCB_DIGIT) != 0; }
inline BOOL strIsSpace(CHAR ch) { return strHasCharClass(ch, CCB_SPACE) != 0; }
inline BOOL strIsGraphic(CHAR ch) { return strHasCharClass(ch, CCB_GRAPHIC) != 0; }
BOOL strIsWideGraphic(WCHAR wc);

inline CHAR strToLower(CHAR ch) { return CHAR(str_aubLowerCase[UBYTE(ch)]); }
inline CHAR strToUpper(CHAR ch) { return CHAR(str_aubUpperCase[UBYTE(ch)]); }
// Folds through the wide lower-case table; units above it are their own lower case.
WCHAR strWideToLower(WCHAR wc);

// The character itself when it may appear in text, else the replacement.
inline CHAR strMakeTextChar(CHAR ch) { return strIsTextChar(ch) ? ch : STR_REPLACEMENT_CHAR; }
// 8-bit character to UTF-16 unit: tab becomes a space; 0x7F and up and
// non-text characters become the replacement.
WCHAR strWidenChar(CHAR ch);
// UTF-16 unit to 8-bit character by the same rule.
CHAR strNarrowChar(WCHAR wc);
