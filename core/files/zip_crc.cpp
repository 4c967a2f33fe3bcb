#include "core/files/zip_crc.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__)

#define CRC_TARGET __attribute__((target("pclmul,sse4.1")))

CRC_TARGET inline __m128i Load(const UBYTE *pub) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(pub)); }

// One lane moved on by the distance that the constants stand for, added to
// the next data.
CRC_TARGET inline __m128i Fold(__m128i vLane, __m128i vK, __m128i vNext) {
  const __m128i vLow = _mm_clmulepi64_si128(vLane, vK, 0x00);
  const __m128i vHigh = _mm_clmulepi64_si128(vLane, vK, 0x11);
  return _mm_xor_si128(_mm_xor_si128(vHigh, vLow), vNext);
}

#define CRC_TARGET_WIDE __attribute__((target("pclmul,sse4.1,avx512f,vpclmulqdq")))

CRC_TARGET_WIDE inline __m512i LoadWide(const UBYTE *pub) { return _mm512_loadu_si512(pub); }

CRC_TARGET_WIDE inline __m512i FoldWide(__m512i vLanes, __m512i vK, __m512i vNext) {
  const __m512i vLow = _mm512_clmulepi64_epi128(vLanes, vK, 0x00);
  const __m512i vHigh = _mm512_clmulepi64_epi128(vLanes, vK, 0x11);
  return _mm512_ternarylogic_epi64(vLow, vHigh, vNext, 0x96);
}

// The same folding 256 bytes at a time, in four 512-bit registers of four
// lanes each, while at least 256 bytes are left; the lanes are then folded
// into the four of the narrow loop (avx[0] the first). ct is at least 256.
CRC_TARGET_WIDE void FoldWideBlocks(const UBYTE *&pub, size_t &ct, uint32_t ulCRC, __m128i avx[4]) {
  // Lanes 2048 bits apart, then 512.
  const __m512i vK2048 = _mm512_set_epi64(0x01322d1430, 0x011542778a, 0x01322d1430, 0x011542778a, 0x01322d1430,
                                          0x011542778a, 0x01322d1430, 0x011542778a);
  const __m512i vK512 = _mm512_set_epi64(0x01c6e41596, 0x0154442bd4, 0x01c6e41596, 0x0154442bd4, 0x01c6e41596,
                                         0x0154442bd4, 0x01c6e41596, 0x0154442bd4);
  __m512i v0 = _mm512_xor_si512(LoadWide(pub), _mm512_zextsi128_si512(_mm_cvtsi32_si128(int(ulCRC))));
  __m512i v1 = LoadWide(pub + 64);
  __m512i v2 = LoadWide(pub + 128);
  __m512i v3 = LoadWide(pub + 192);
  pub += 256;
  ct -= 256;
  for (; ct >= 256; pub += 256, ct -= 256) {
    v0 = FoldWide(v0, vK2048, LoadWide(pub));
    v1 = FoldWide(v1, vK2048, LoadWide(pub + 64));
    v2 = FoldWide(v2, vK2048, LoadWide(pub + 128));
    v3 = FoldWide(v3, vK2048, LoadWide(pub + 192));
  }
  v0 = FoldWide(v0, vK512, v1);
  v0 = FoldWide(v0, vK512, v2);
  v0 = FoldWide(v0, vK512, v3);
  _mm512_storeu_si512(avx, v0);
}

bool CanFoldWide(void) {
  static const bool s_bCan = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq");
  return s_bCan;
}

// Folds 64 bytes at a time into four 128-bit lanes, then the lanes into one,
// then 128 bits to 32 with a Barrett reduction. The constants are powers of x
// modulo the reflected CRC-32 polynomial; ct is a multiple of 16, at least 64.
// The CRC goes in and out without zlib's pre and post inversion.
CRC_TARGET uint32_t FoldCRC32(const UBYTE *pub, size_t ct, uint32_t ulCRC) {
  alignas(16) static const uint64_t aulK1K2[2] = {0x0154442bd4, 0x01c6e41596};
  alignas(16) static const uint64_t aulK3K4[2] = {0x01751997d0, 0x00ccaa009e};
  alignas(16) static const uint64_t aulK5[2] = {0x0163cd6124, 0};
  alignas(16) static const uint64_t aulPoly[2] = {0x01db710641, 0x01f7011641};

  __m128i v1, v2, v3, v4;
  if (ct >= 256 && CanFoldWide()) {
    __m128i avx[4];
    FoldWideBlocks(pub, ct, ulCRC, avx);
    v1 = avx[0];
    v2 = avx[1];
    v3 = avx[2];
    v4 = avx[3];
  } else {
    v1 = _mm_xor_si128(Load(pub), _mm_cvtsi32_si128(int(ulCRC)));
    v2 = Load(pub + 16);
    v3 = Load(pub + 32);
    v4 = Load(pub + 48);
    pub += 64;
    ct -= 64;
  }
  __m128i vK = _mm_load_si128(reinterpret_cast<const __m128i *>(aulK1K2));
  for (; ct >= 64; pub += 64, ct -= 64) {
    v1 = Fold(v1, vK, Load(pub));
    v2 = Fold(v2, vK, Load(pub + 16));
    v3 = Fold(v3, vK, Load(pub + 32));
    v4 = Fold(v4, vK, Load(pub + 48));
  }
  vK = _mm_load_si128(reinterpret_cast<const __m128i *>(aulK3K4));
  v1 = Fold(v1, vK, v2);
  v1 = Fold(v1, vK, v3);
  v1 = Fold(v1, vK, v4);
  for (; ct >= 16; pub += 16, ct -= 16) v1 = Fold(v1, vK, Load(pub));

  // 128 bits to 64.
  const __m128i vMask32 = _mm_setr_epi32(~0, 0, ~0, 0);
  __m128i v = _mm_xor_si128(_mm_srli_si128(v1, 8), _mm_clmulepi64_si128(v1, vK, 0x10));
  vK = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(aulK5));
  v = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(v, vMask32), vK, 0x00), _mm_srli_si128(v, 4));

  // Barrett reduction to 32 bits.
  vK = _mm_load_si128(reinterpret_cast<const __m128i *>(aulPoly));
  __m128i vQ = _mm_clmulepi64_si128(_mm_and_si128(v, vMask32), vK, 0x10);
  vQ = _mm_clmulepi64_si128(_mm_and_si128(vQ, vMask32), vK, 0x00);
  return uint32_t(_mm_extract_epi32(_mm_xor_si128(v, vQ), 1));
}

bool CanFold(void) {
  static const bool s_bCan = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return s_bCan;
}

#endif

// Shorter runs cost less through the table than the folding's set-up.
constexpr size_t CT_FOLD_MIN = 64;

}  // namespace

ULONG zipCRC32(ULONG ulCRC, const UBYTE *pub, size_t ct) {
#if defined(__x86_64__)
  if (ct >= CT_FOLD_MIN && CanFold()) {
    const size_t ctFolded = ct & ~size_t(15);
    ulCRC = ~FoldCRC32(pub, ctFolded, ~uint32_t(ulCRC));
    pub += ctFolded;
    ct -= ctFolded;
  }
#endif
  if (ct == 0) return ulCRC;
  return ULONG(crc32_z(uLong(ulCRC), pub, z_size_t(ct)));
}
