#pragma once
// The common case of text reading, shared by the stream implementations that
// hold their bytes at hand: a line of printable ASCII (0x20 to 0x7E, which
// reads the same in ANSI and UTF-8) that lies whole, its end included, in
// one piece of bytes. Anything else (another byte, a line end at the
// piece's edge) is left to the character-wise reading.

#include "core/types.h"

#include <emmintrin.h>

// Bytes looked at for a whole line before the character-wise reading takes
// over; most lines are shorter.
constexpr SLONG FIL_PLAIN_LINE_PIECE = 256;

// How many leading bytes of the piece are printable ASCII, sixteen at a time.
inline SLONG filPlainRunLength(const UBYTE *pub, SLONG ct) {
  const __m128i vLow = _mm_set1_epi8(0x1F);
  const __m128i vHigh = _mm_set1_epi8(0x7F);
  SLONG i = 0;
  for (; i + 16 <= ct; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pub + i));
    // Bytes of 0x80 and up are negative as signed bytes and fail the first test.
    const __m128i vPlain = _mm_and_si128(_mm_cmpgt_epi8(v, vLow), _mm_cmplt_epi8(v, vHigh));
    const unsigned uMask = unsigned(_mm_movemask_epi8(vPlain));
    if (uMask != 0xFFFFu) return i + SLONG(__builtin_ctz(~uMask));
  }
  while (i < ct && pub[i] > 0x1F && pub[i] < 0x7F) i++;
  return i;
}

// Whether the piece starts with such a line: its length without the end,
// and the bytes it takes with its end (CR, LF, CR LF or LF CR).
inline BOOL filFindPlainLine(const UBYTE *pub, SLONG ct, SLONG &ctLine, SLONG &ctConsumed) {
  const SLONG ctPlain = filPlainRunLength(pub, ct);
  if (ctPlain + 1 >= ct) return FALSE;
  const UBYTE ub = pub[ctPlain];
  if (ub != 13 && ub != 10) return FALSE;
  const UBYTE ubNext = pub[ctPlain + 1];
  const BOOL bPair = (ub == 13 && ubNext == 10) || (ub == 10 && ubNext == 13);
  ctLine = ctPlain;
  ctConsumed = ctPlain + 1 + (bPair ? 1 : 0);
  return TRUE;
}
