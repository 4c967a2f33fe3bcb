#pragma once
// Decoding of raw deflate data (the compression of archive entries) into a
// caller's linear buffer that holds the output before it, so that the line
// reader scans the bytes where they were produced. Matches are copied a word
// at a time, the bits come from a 64-bit buffer refilled a word at a time, and
// the codes are looked up in two-level tables: the archive's text inflates in
// about half the time of a byte-wise copy loop.
//
// Decoding stops wherever the room given ends (in the middle of a match or a
// stored block) and goes on from there in the next call. The input is pulled
// through a hook when the piece at hand is used up; damaged data of any kind
// (bad codes, distances before the output's start, truncated data) is
// reported, never read or written outside the buffers.

#include "core/types.h"

#include <cstdint>

// Bytes that a call may write behind the room it was given (matches are
// copied a word at a time): the buffer must have them after its limit.
constexpr SLONG ZIF_SLACK = 16;
// The farthest back a match may reach: the buffer must hold at least that
// much output before the write position, or all of it while it is shorter.
constexpr SLONG ZIF_DICTIONARY = 32768;

enum : INDEX {
  ZIF_OK = 0,    // the room is full
  ZIF_END = 1,   // the last block ended; nothing more will be produced
  ZIF_BAD = -1,  // the data is damaged or ends early
};

// Entries of the code tables: a root table indexed by the next bits, with
// subtables for the longer codes.
constexpr INDEX ZIF_LITLEN_ROOT = 10;
constexpr INDEX ZIF_DIST_ROOT = 8;
constexpr INDEX ZIF_LITLEN_TABLE = (1 << ZIF_LITLEN_ROOT) + 288 * (1 << (15 - ZIF_LITLEN_ROOT));
constexpr INDEX ZIF_DIST_TABLE = (1 << ZIF_DIST_ROOT) + 32 * (1 << (15 - ZIF_DIST_ROOT));

class CZipInflate {
public:
  // The compressed bytes at hand; the hook points these at the next ones
  // and returns FALSE when there are none.
  const UBYTE *zf_pubIn = nullptr;
  const UBYTE *zf_pubInEnd = nullptr;
  BOOL (*zf_pfnMoreInput)(void *pvHook) = nullptr;
  void *zf_pvHook = nullptr;

  // Back to the start of a stream; the input and hook stay as they are.
  void Reset(void);
  // Decodes into pubBuffer from iOut up to iLimit, where pubBuffer[0, iOut)
  // is the output produced before (see ZIF_DICTIONARY) and ZIF_SLACK bytes
  // of room follow iLimit. iOut is moved behind what was produced.
  INDEX Decode(UBYTE *pubBuffer, SLONG &iOut, SLONG iLimit);

private:
  enum : INDEX { ZFM_HEADER, ZFM_STORED, ZFM_CODES, ZFM_DONE, ZFM_BAD };
  uint64_t zf_ullBits = 0;
  INDEX zf_ctBits = 0;
  INDEX zf_ctPadded = 0;  // zero bits added at the top after the input ended
  INDEX zf_iMode = ZFM_HEADER;
  BOOL zf_bFinal = FALSE;
  SLONG zf_ctStored = 0;  // bytes left of a stored block
  SLONG zf_ctMatch = 0;   // bytes left of a match cut by the room's end
  SLONG zf_slDistance = 0;
  uint32_t zf_aulLitLen[ZIF_LITLEN_TABLE];
  uint32_t zf_aulDist[ZIF_DIST_TABLE];

  // Whether input is at hand, after asking the hook for more when not.
  BOOL HasInput(void);
  BOOL Need(INDEX ctBits);
  BOOL Drop(INDEX ctBits);
  BOOL ReadBlockHeader(void);
  BOOL ReadDynamicCodes(void);
  INDEX DecodeCodes(UBYTE *pubBuffer, SLONG &iOut, SLONG iLimit);
  INDEX DecodeFast(UBYTE *pubBuffer, SLONG &iOut, SLONG iLimit);
};
