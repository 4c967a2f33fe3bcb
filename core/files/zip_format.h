#pragma once
// The ZIP records as the archive reader uses them: little-endian fields at
// fixed offsets, one volume, stored and deflated entries. Offsets inside an
// archive count from the archive's own start, which lets archives be placed
// back to back after other data.

#include "core/types.h"

constexpr ULONG ZIP_END_SIGNATURE = 0x06054B50;
constexpr ULONG ZIP_DIR_SIGNATURE = 0x02014B50;
constexpr ULONG ZIP_LOCAL_SIGNATURE = 0x04034B50;

// Fixed parts of the records; names, extra fields and comments follow them.
constexpr SLONG ZIP_END_SIZE = 22;
constexpr SLONG ZIP_DIR_HEADER_SIZE = 46;
constexpr SLONG ZIP_LOCAL_HEADER_SIZE = 30;

// How far before the end of a region the end record is looked for.
constexpr SLONG ZIP_END_SEARCH_RANGE = 131072;
// The tail read first, where the record of an archive without a long
// comment lies.
constexpr SLONG ZIP_END_TAIL_READ = 4096;
constexpr INDEX ZIP_MAX_NAME_LENGTH = 512;

constexpr UWORD ZIP_METHOD_STORED = 0;
constexpr UWORD ZIP_METHOD_DEFLATED = 8;

inline UWORD zipGet16(const UBYTE *pub) { return UWORD(pub[0] | pub[1] << 8); }
inline ULONG zipGet32(const UBYTE *pub) {
  return ULONG(pub[0]) | ULONG(pub[1]) << 8 | ULONG(pub[2]) << 16 | ULONG(pub[3]) << 24;
}

// The end-of-central-directory record.
struct ZipEndRecord {
  UWORD zer_uwDisk = 0;
  UWORD zer_uwDirDisk = 0;
  UWORD zer_uwEntriesHere = 0;
  SWORD zer_swEntries = 0;  // signed: a count above 32767 reads as negative
  ULONG zer_ulDirSize = 0;
  ULONG zer_ulDirOffset = 0;
};
// From the 22 bytes of the record, signature included.
ZipEndRecord zipParseEndRecord(const UBYTE *pubRecord);

// The fields of one central directory header that the reader keeps.
struct ZipDirHeader {
  UWORD zdh_uwMethod = 0;
  UWORD zdh_uwTime = 0;
  UWORD zdh_uwDate = 0;
  ULONG zdh_ulCRC = 0;
  ULONG zdh_ulPackedSize = 0;
  ULONG zdh_ulSize = 0;
  SLONG zdh_slNameLength = 0;  // read as signed 16-bit
  SLONG zdh_slExtraLength = 0;
  SLONG zdh_slCommentLength = 0;
  ULONG zdh_ulLocalOffset = 0;
  UWORD zdh_uwMadeBy = 0;  // high byte: the system that made the entry (3 = Unix)
  ULONG zdh_ulExternalAttributes = 0;
};
// From the 46 bytes of the header, signature included.
ZipDirHeader zipParseDirHeader(const UBYTE *pubHeader);

// The offset of the last end-record signature whose whole record lies in
// the block, searching no lower than slLowest; -1 when there is none.
SLONG zipFindEndSignature(const UBYTE *pubBlock, SLONG ctBlock, SLONG slLowest);

// Whether an entry name may become a virtual path: no NUL, no backslash, no
// leading "/" or "$", and no ".." folder step (which would leave the root).
BOOL zipIsSafeEntryName(const CHAR *pchName, INDEX ctName);
