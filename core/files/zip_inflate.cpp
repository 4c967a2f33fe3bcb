#include "core/files/zip_inflate.h"

#include <cstring>

#include <emmintrin.h>

namespace {

// A table entry: bits 0-7 the bits its code takes (the root's for a link to
// a subtable), 8-11 its kind, 12-16 the extra bits that follow it (a
// subtable's index bits for a link), 17-31 its value (the literal, the base
// length or distance, the subtable's offset).
enum : uint32_t {
  ZEK_LITERAL = 0,
  ZEK_LENGTH = 1,
  ZEK_END = 2,
  ZEK_LINK = 3,
  ZEK_INVALID = 4,
  ZEK_DISTANCE = 5,
};

constexpr uint32_t Entry(uint32_t ulKind, uint32_t ulExtra, uint32_t ulValue) {
  return (ulKind << 8) | (ulExtra << 12) | (ulValue << 17);
}
inline uint32_t EntryBits(uint32_t ul) { return ul & 0xFF; }
inline uint32_t EntryKind(uint32_t ul) { return (ul >> 8) & 0xF; }
inline uint32_t EntryExtra(uint32_t ul) { return (ul >> 12) & 0x1F; }
inline uint32_t EntryValue(uint32_t ul) { return ul >> 17; }

constexpr uint32_t ZE_INVALID = Entry(ZEK_INVALID, 0, 0) | 1;

constexpr uint16_t auwLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr UBYTE aubLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t auwDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                      33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                      1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr UBYTE aubDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block lists the lengths of its code-length code.
constexpr UBYTE aubCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

enum : INDEX { ZCT_LITLEN, ZCT_DIST, ZCT_CODELEN };

uint32_t SymbolEntry(INDEX iType, INDEX iSymbol) {
  switch (iType) {
    case ZCT_LITLEN:
      if (iSymbol < 256) return Entry(ZEK_LITERAL, 0, uint32_t(iSymbol));
      if (iSymbol == 256) return Entry(ZEK_END, 0, 0);
      if (iSymbol < 286) return Entry(ZEK_LENGTH, aubLengthExtra[iSymbol - 257], auwLengthBase[iSymbol - 257]);
      return Entry(ZEK_INVALID, 0, 0);
    case ZCT_DIST:
      if (iSymbol < 30) return Entry(ZEK_DISTANCE, aubDistExtra[iSymbol], auwDistBase[iSymbol]);
      return Entry(ZEK_INVALID, 0, 0);
    default: return Entry(ZEK_LITERAL, 0, uint32_t(iSymbol));
  }
}

// Builds the table of a canonical code from its lengths (0: unused). An
// over-full code is refused, and so is an incomplete one, except the single
// code of one bit that a block with one distance may have; a code without
// any symbol makes a table of invalid entries.
BOOL BuildTable(const UBYTE *aubLength, INDEX ctSymbols, INDEX iType, INDEX iRoot, uint32_t *aulTable,
                INDEX ctCapacity) {
  INDEX actCount[16] = {};
  for (INDEX i = 0; i < ctSymbols; i++) actCount[aubLength[i]]++;
  actCount[0] = 0;
  INDEX iMaxLength = 0;
  for (INDEX iLength = 1; iLength <= 15; iLength++) {
    if (actCount[iLength] > 0) iMaxLength = iLength;
  }
  const INDEX ctRoot = INDEX(1) << iRoot;
  for (INDEX i = 0; i < ctRoot; i++) aulTable[i] = ZE_INVALID;
  if (iMaxLength == 0) return TRUE;
  INDEX ctLeft = 1;
  for (INDEX iLength = 1; iLength <= 15; iLength++) {
    ctLeft = 2 * ctLeft - actCount[iLength];
    if (ctLeft < 0) return FALSE;
  }
  if (ctLeft > 0 && (iType == ZCT_CODELEN || iMaxLength != 1)) return FALSE;

  INDEX aiNextCode[16] = {};
  for (INDEX iLength = 1, iCode = 0; iLength <= 15; iLength++) {
    iCode = (iCode + actCount[iLength - 1]) << 1;
    aiNextCode[iLength] = iCode;
  }
  const INDEX iSubBits = iMaxLength > iRoot ? iMaxLength - iRoot : 0;
  const INDEX ctSub = INDEX(1) << iSubBits;
  INDEX iNextSub = ctRoot;
  for (INDEX iSymbol = 0; iSymbol < ctSymbols; iSymbol++) {
    const INDEX iLength = aubLength[iSymbol];
    if (iLength == 0) continue;
    const INDEX iCode = aiNextCode[iLength]++;
    // Codes are read from their first bit on, which is the lowest of the
    // bit buffer: the table is indexed by the code reversed.
    uint32_t ulReversed = 0;
    for (INDEX i = 0; i < iLength; i++) ulReversed |= uint32_t((iCode >> i) & 1) << (iLength - 1 - i);
    const uint32_t ulEntry = SymbolEntry(iType, iSymbol) | uint32_t(iLength);
    if (iLength <= iRoot) {
      for (uint32_t i = ulReversed; i < uint32_t(ctRoot); i += uint32_t(1) << iLength) aulTable[i] = ulEntry;
      continue;
    }
    const uint32_t ulPrefix = ulReversed & uint32_t(ctRoot - 1);
    uint32_t ulLink = aulTable[ulPrefix];
    if (EntryKind(ulLink) != ZEK_LINK) {
      if (iNextSub + ctSub > ctCapacity) return FALSE;
      for (INDEX i = 0; i < ctSub; i++) aulTable[iNextSub + i] = ZE_INVALID;
      ulLink = Entry(ZEK_LINK, uint32_t(iSubBits), uint32_t(iNextSub)) | uint32_t(iRoot);
      aulTable[ulPrefix] = ulLink;
      iNextSub += ctSub;
    }
    uint32_t *pulSub = aulTable + EntryValue(ulLink);
    for (uint32_t i = ulReversed >> iRoot; i < uint32_t(ctSub); i += uint32_t(1) << (iLength - iRoot)) {
      pulSub[i] = ulEntry;
    }
  }
  return TRUE;
}

// The entry of the code at the bottom of the bits (at least the table's
// longest code of them).
inline uint32_t Lookup(const uint32_t *aulTable, INDEX iRoot, uint64_t ullBits) {
  uint32_t ulEntry = aulTable[ullBits & ((uint64_t(1) << iRoot) - 1)];
  if (EntryKind(ulEntry) == ZEK_LINK) {
    ulEntry = aulTable[EntryValue(ulEntry) + ((ullBits >> iRoot) & ((uint64_t(1) << EntryExtra(ulEntry)) - 1))];
  }
  return ulEntry;
}

inline uint64_t LowBits(uint64_t ull, uint32_t ct) { return ull & ((uint64_t(1) << ct) - 1); }

// Copies a match of ct bytes from slDistance back; the source may overlap
// the destination. Writes up to ZIF_SLACK bytes past the end when bWide.
inline void CopyMatch(UBYTE *pubOut, SLONG slDistance, SLONG ct, BOOL bWide) {
  const UBYTE *pubFrom = pubOut - slDistance;
  if (bWide && slDistance >= 16) {
    UBYTE *pubEnd = pubOut + ct;
    do {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(pubOut),
                       _mm_loadu_si128(reinterpret_cast<const __m128i *>(pubFrom)));
      pubFrom += 16;
      pubOut += 16;
    } while (pubOut < pubEnd);
    return;
  }
  if (bWide && slDistance >= 8) {
    UBYTE *pubEnd = pubOut + ct;
    do {
      uint64_t ull;
      std::memcpy(&ull, pubFrom, 8);
      std::memcpy(pubOut, &ull, 8);
      pubFrom += 8;
      pubOut += 8;
    } while (pubOut < pubEnd);
    return;
  }
  if (slDistance == 1) {
    std::memset(pubOut, *pubFrom, size_t(ct));
    return;
  }
  for (SLONG i = 0; i < ct; i++) pubOut[i] = pubFrom[i];
}

}  // namespace

void CZipInflate::Reset(void) {
  zf_ullBits = 0;
  zf_ctBits = 0;
  zf_ctPadded = 0;
  zf_iMode = ZFM_HEADER;
  zf_bFinal = FALSE;
  zf_ctStored = 0;
  zf_ctMatch = 0;
  zf_slDistance = 0;
}

BOOL CZipInflate::HasInput(void) {
  while (zf_pubIn == zf_pubInEnd) {
    if (zf_pfnMoreInput == nullptr || !zf_pfnMoreInput(zf_pvHook)) return FALSE;
  }
  return TRUE;
}

// At least ctBits in the bit buffer (at most 32), a byte at a time. Past the
// input's end zero bytes stand in, so that a last code shorter than the
// longest can be looked up; taking any of them is damage (see Drop).
BOOL CZipInflate::Need(INDEX ctBits) {
  while (zf_ctBits < ctBits) {
    UBYTE ub = 0;
    if (HasInput()) {
      ub = *zf_pubIn++;
    } else {
      zf_ctPadded += 8;
    }
    zf_ullBits = LowBits(zf_ullBits, uint32_t(zf_ctBits)) | (uint64_t(ub) << zf_ctBits);
    zf_ctBits += 8;
  }
  return TRUE;
}

BOOL CZipInflate::Drop(INDEX ctBits) {
  zf_ullBits >>= ctBits;
  zf_ctBits -= ctBits;
  return zf_ctBits >= zf_ctPadded;
}

BOOL CZipInflate::ReadBlockHeader(void) {
  Need(3);
  zf_bFinal = BOOL(zf_ullBits & 1);
  const INDEX iType = INDEX((zf_ullBits >> 1) & 3);
  if (!Drop(3)) return FALSE;
  if (iType == 0) {
    if (!Drop(zf_ctBits & 7)) return FALSE;
    Need(32);
    const uint32_t ulLength = uint32_t(zf_ullBits & 0xFFFF);
    const uint32_t ulCheck = uint32_t((zf_ullBits >> 16) & 0xFFFF);
    if (!Drop(32) || ulLength != (~ulCheck & 0xFFFF)) return FALSE;
    zf_ctStored = SLONG(ulLength);
    zf_iMode = ZFM_STORED;
    return TRUE;
  }
  if (iType == 1) {
    UBYTE aubLength[288 + 32];
    for (INDEX i = 0; i < 288; i++) aubLength[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    for (INDEX i = 288; i < 320; i++) aubLength[i] = 5;
    BuildTable(aubLength, 288, ZCT_LITLEN, ZIF_LITLEN_ROOT, zf_aulLitLen, ZIF_LITLEN_TABLE);
    BuildTable(aubLength + 288, 32, ZCT_DIST, ZIF_DIST_ROOT, zf_aulDist, ZIF_DIST_TABLE);
    zf_iMode = ZFM_CODES;
    return TRUE;
  }
  if (iType == 2 && ReadDynamicCodes()) {
    zf_iMode = ZFM_CODES;
    return TRUE;
  }
  return FALSE;
}

BOOL CZipInflate::ReadDynamicCodes(void) {
  Need(14);
  const INDEX ctLitLen = INDEX(zf_ullBits & 31) + 257;
  const INDEX ctDist = INDEX((zf_ullBits >> 5) & 31) + 1;
  const INDEX ctCodeLen = INDEX((zf_ullBits >> 10) & 15) + 4;
  if (!Drop(14) || ctLitLen > 286 || ctDist > 30) return FALSE;
  UBYTE aubCodeLen[19] = {};
  for (INDEX i = 0; i < ctCodeLen; i++) {
    Need(3);
    aubCodeLen[aubCodeLengthOrder[i]] = UBYTE(zf_ullBits & 7);
    if (!Drop(3)) return FALSE;
  }
  uint32_t aulCodeLen[1 << 7];
  if (!BuildTable(aubCodeLen, 19, ZCT_CODELEN, 7, aulCodeLen, 1 << 7)) return FALSE;
  UBYTE aubLength[286 + 30];
  const INDEX ctAll = ctLitLen + ctDist;
  for (INDEX i = 0; i < ctAll;) {
    Need(7);
    const uint32_t ulEntry = aulCodeLen[zf_ullBits & 127];
    if (EntryKind(ulEntry) != ZEK_LITERAL || !Drop(INDEX(EntryBits(ulEntry)))) return FALSE;
    const INDEX iSymbol = INDEX(EntryValue(ulEntry));
    if (iSymbol < 16) {
      aubLength[i++] = UBYTE(iSymbol);
      continue;
    }
    INDEX ctRepeat = 0;
    UBYTE ubLength = 0;
    if (iSymbol == 16) {
      if (i == 0) return FALSE;
      Need(2);
      ctRepeat = 3 + INDEX(zf_ullBits & 3);
      ubLength = aubLength[i - 1];
      if (!Drop(2)) return FALSE;
    } else if (iSymbol == 17) {
      Need(3);
      ctRepeat = 3 + INDEX(zf_ullBits & 7);
      if (!Drop(3)) return FALSE;
    } else {
      Need(7);
      ctRepeat = 11 + INDEX(zf_ullBits & 127);
      if (!Drop(7)) return FALSE;
    }
    if (i + ctRepeat > ctAll) return FALSE;
    while (ctRepeat-- > 0) aubLength[i++] = ubLength;
  }
  // A block that cannot end is damaged.
  if (aubLength[256] == 0) return FALSE;
  return BuildTable(aubLength, ctLitLen, ZCT_LITLEN, ZIF_LITLEN_ROOT, zf_aulLitLen, ZIF_LITLEN_TABLE) &&
         BuildTable(aubLength + ctLitLen, ctDist, ZCT_DIST, ZIF_DIST_ROOT, zf_aulDist, ZIF_DIST_TABLE);
}

INDEX CZipInflate::DecodeCodes(UBYTE *pubBuffer, SLONG &iOut, SLONG iLimit) {
  // What is left of a match the room cut.
  if (zf_ctMatch > 0) {
    const SLONG ct = zf_ctMatch < iLimit - iOut ? zf_ctMatch : iLimit - iOut;
    CopyMatch(pubBuffer + iOut, zf_slDistance, ct, FALSE);
    iOut += ct;
    zf_ctMatch -= ct;
    if (zf_ctMatch > 0) return ZIF_OK;
  }
  for (;;) {
    const INDEX iResult = DecodeFast(pubBuffer, iOut, iLimit);
    if (iResult == ZIF_BAD) return ZIF_BAD;
    if (iResult == ZIF_END) {
      zf_iMode = ZFM_HEADER;
      return ZIF_END;
    }
    // Near the room's end or the input's: one symbol with each bit asked
    // for, a match cut where the room ends; then on at full speed when the
    // input was only at a piece's end.
    if (iOut >= iLimit) return ZIF_OK;
    Need(15);
    uint32_t ulEntry = Lookup(zf_aulLitLen, ZIF_LITLEN_ROOT, zf_ullBits);
    if (!Drop(INDEX(EntryBits(ulEntry)))) return ZIF_BAD;
    const uint32_t ulKind = EntryKind(ulEntry);
    if (ulKind == ZEK_LITERAL) {
      pubBuffer[iOut++] = UBYTE(EntryValue(ulEntry));
      continue;
    }
    if (ulKind == ZEK_END) {
      zf_iMode = ZFM_HEADER;
      return ZIF_END;
    }
    if (ulKind != ZEK_LENGTH) return ZIF_BAD;
    Need(5);
    const SLONG ctLength = SLONG(EntryValue(ulEntry) + LowBits(zf_ullBits, EntryExtra(ulEntry)));
    if (!Drop(INDEX(EntryExtra(ulEntry)))) return ZIF_BAD;
    Need(15);
    ulEntry = Lookup(zf_aulDist, ZIF_DIST_ROOT, zf_ullBits);
    if (EntryKind(ulEntry) != ZEK_DISTANCE || !Drop(INDEX(EntryBits(ulEntry)))) return ZIF_BAD;
    Need(13);
    const SLONG slDistance = SLONG(EntryValue(ulEntry) + LowBits(zf_ullBits, EntryExtra(ulEntry)));
    if (!Drop(INDEX(EntryExtra(ulEntry))) || slDistance > iOut) return ZIF_BAD;
    const SLONG ct = ctLength < iLimit - iOut ? ctLength : iLimit - iOut;
    CopyMatch(pubBuffer + iOut, slDistance, ct, FALSE);
    iOut += ct;
    zf_ctMatch = ctLength - ct;
    zf_slDistance = slDistance;
    if (zf_ctMatch > 0) return ZIF_OK;
  }
}

// Whole symbols while room for a literal and the longest match and input
// for the longest symbols lie at hand: the bits are refilled a word at a time (bits above the
// count are the next input bytes, or zero), and no check of room or input is
// needed within a symbol. ZIF_OK when either runs short.
INDEX CZipInflate::DecodeFast(UBYTE *pubBuffer, SLONG &iOut, SLONG iLimit) {
  if (zf_ctPadded != 0 || iLimit - iOut < 259) return ZIF_OK;
  uint64_t ullBits = zf_ullBits;
  INDEX ctBits = zf_ctBits;
  const UBYTE *pubIn = zf_pubIn;
  const UBYTE *pubInEnd = zf_pubInEnd;
  const uint32_t *aulLitLen = zf_aulLitLen;
  const uint32_t *aulDist = zf_aulDist;
  // In locals: a write through the byte pointers could alias anything else.
  UBYTE *pubOut = pubBuffer + iOut;
  // Room for a literal and the longest match.
  const UBYTE *pubOutLast = pubBuffer + iLimit - 259;
  INDEX iResult = ZIF_OK;
  // The root entry of the next code is looked up as soon as its bits are
  // known, so that the lookup's wait overlaps the copy of a match and the
  // refill; it holds when at least the root's bits were there.
  constexpr uint64_t ullRootMask = (uint64_t(1) << ZIF_LITLEN_ROOT) - 1;
  uint32_t ulNext = aulLitLen[ullBits & ullRootMask];
  INDEX ctBitsAtNext = ctBits;
  while (pubOut <= pubOutLast && pubInEnd - pubIn >= 16) {
    uint64_t ullWord;
    std::memcpy(&ullWord, pubIn, 8);
    ullBits |= ullWord << ctBits;
    pubIn += (63 - ctBits) >> 3;
    ctBits |= 56;
    uint32_t ulEntry = ctBitsAtNext >= ZIF_LITLEN_ROOT ? ulNext : aulLitLen[ullBits & ullRootMask];
    if (EntryKind(ulEntry) == ZEK_LINK) {
      ulEntry =
          aulLitLen[EntryValue(ulEntry) + ((ullBits >> ZIF_LITLEN_ROOT) & ((uint64_t(1) << EntryExtra(ulEntry)) - 1))];
    }
    ullBits >>= EntryBits(ulEntry);
    ctBits -= INDEX(EntryBits(ulEntry));
    uint32_t ulKind = EntryKind(ulEntry);
    if (ulKind == ZEK_LITERAL) {
      *pubOut++ = UBYTE(EntryValue(ulEntry));
      // At least 41 bits are left: enough for the next code without a
      // refill.
      ulEntry = Lookup(aulLitLen, ZIF_LITLEN_ROOT, ullBits);
      ullBits >>= EntryBits(ulEntry);
      ctBits -= INDEX(EntryBits(ulEntry));
      ulKind = EntryKind(ulEntry);
      if (ulKind == ZEK_LITERAL) {
        *pubOut++ = UBYTE(EntryValue(ulEntry));
        ulNext = aulLitLen[ullBits & ullRootMask];
        ctBitsAtNext = ctBits;
        continue;
      }
      if (ulKind != ZEK_LENGTH) {
        iResult = ulKind == ZEK_END ? ZIF_END : ZIF_BAD;
        break;
      }
      // The length's extra bits and the distance's take up to 33 more.
      std::memcpy(&ullWord, pubIn, 8);
      ullBits |= ullWord << ctBits;
      pubIn += (63 - ctBits) >> 3;
      ctBits |= 56;
    } else if (ulKind != ZEK_LENGTH) {
      iResult = ulKind == ZEK_END ? ZIF_END : ZIF_BAD;
      break;
    }
    const SLONG ctLength = SLONG(EntryValue(ulEntry) + LowBits(ullBits, EntryExtra(ulEntry)));
    ullBits >>= EntryExtra(ulEntry);
    ctBits -= INDEX(EntryExtra(ulEntry));
    ulEntry = Lookup(aulDist, ZIF_DIST_ROOT, ullBits);
    ullBits >>= EntryBits(ulEntry);
    ctBits -= INDEX(EntryBits(ulEntry));
    if (EntryKind(ulEntry) != ZEK_DISTANCE) {
      iResult = ZIF_BAD;
      break;
    }
    const SLONG slDistance = SLONG(EntryValue(ulEntry) + LowBits(ullBits, EntryExtra(ulEntry)));
    ullBits >>= EntryExtra(ulEntry);
    ctBits -= INDEX(EntryExtra(ulEntry));
    if (slDistance > pubOut - pubBuffer) {
      iResult = ZIF_BAD;
      break;
    }
    ulNext = aulLitLen[ullBits & ullRootMask];
    ctBitsAtNext = ctBits;
    CopyMatch(pubOut, slDistance, ctLength, TRUE);
    pubOut += ctLength;
  }
  zf_ullBits = ullBits;
  zf_ctBits = ctBits;
  zf_pubIn = pubIn;
  iOut = SLONG(pubOut - pubBuffer);
  return iResult;
}

INDEX CZipInflate::Decode(UBYTE *pubBuffer, SLONG &iOut, SLONG iLimit) {
  while (iOut < iLimit) {
    switch (zf_iMode) {
      case ZFM_HEADER:
        if (zf_bFinal) {
          zf_iMode = ZFM_DONE;
          return ZIF_END;
        }
        if (!ReadBlockHeader()) {
          zf_iMode = ZFM_BAD;
          return ZIF_BAD;
        }
        break;
      case ZFM_STORED:
        while (zf_ctStored > 0 && iOut < iLimit) {
          // The whole bytes in the bit buffer come first.
          if (zf_ctBits >= 8) {
            pubBuffer[iOut++] = UBYTE(zf_ullBits);
            zf_ctStored--;
            if (!Drop(8)) {
              zf_iMode = ZFM_BAD;
              return ZIF_BAD;
            }
            continue;
          }
          if (!HasInput()) {
            zf_iMode = ZFM_BAD;
            return ZIF_BAD;
          }
          SLONG ct = SLONG(zf_pubInEnd - zf_pubIn);
          if (ct > zf_ctStored) ct = zf_ctStored;
          if (ct > iLimit - iOut) ct = iLimit - iOut;
          std::memcpy(pubBuffer + iOut, zf_pubIn, size_t(ct));
          zf_pubIn += ct;
          iOut += ct;
          zf_ctStored -= ct;
        }
        if (zf_ctStored == 0) zf_iMode = ZFM_HEADER;
        break;
      case ZFM_CODES: {
        const INDEX iResult = DecodeCodes(pubBuffer, iOut, iLimit);
        if (iResult == ZIF_BAD) {
          zf_iMode = ZFM_BAD;
          return ZIF_BAD;
        }
        break;
      }
      case ZFM_DONE: return ZIF_END;
      default: return ZIF_BAD;
    }
  }
  // The room is full; a stream whose last block ends exactly here says so.
  if (zf_iMode == ZFM_HEADER && zf_bFinal) {
    zf_iMode = ZFM_DONE;
    return ZIF_END;
  }
  return ZIF_OK;
}
