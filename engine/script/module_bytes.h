#pragma once
// The bytes of a compiled module's file as its reader takes them: straight
// from the memory that holds them, a number or a text at a time, rather than
// through a call into the stream for every one. A file runs to megabytes of
// small fields, and each such call copied a few bytes.
//
// Whatever cannot be read (the bytes end first, a chunk is not the one
// expected) is read again through the stream from the same place, so that
// the failure is the stream's own, word for word.

#include <cstring>
#include <vector>

#include "core/files/chunk_id.h"
#include "core/files/stream.h"
#include "core/ident/ident.h"
#include "core/strings/string.h"

class CModuleBytes {
public:
  // The bytes from the stream's position to its end: those it holds at hand,
  // or else a copy read once.
  explicit CModuleBytes(CStream &strm);
  CModuleBytes(const CModuleBytes &) = delete;
  CModuleBytes &operator=(const CModuleBytes &) = delete;

  const UBYTE *Begin(void) const { return mb_pubBegin; }
  SLONG Size(void) const { return SLONG(mb_pubEnd - mb_pubBegin); }
  SLONG Left(void) const { return SLONG(mb_pubEnd - mb_pubAt); }
  // Moves to a place counted from the first byte, within them.
  void SetOffset(SLONG sl) { mb_pubAt = mb_pubBegin + sl; }

  SLONG Long(void) {
    if (Left() < 4) Reread(4);
    const UBYTE *pub = mb_pubAt;
    mb_pubAt += 4;
    return SLONG(ULONG(pub[0]) | (ULONG(pub[1]) << 8) | (ULONG(pub[2]) << 16) | (ULONG(pub[3]) << 24));
  }
  UBYTE Byte(void) {
    if (Left() < 1) Reread(1);
    return *mb_pubAt++;
  }
  // ct bytes, ct not negative, taken where they lie: valid while this lives.
  const UBYTE *Take(SLONG ct) {
    if (Left() < ct) Reread(ct);
    const UBYTE *pub = mb_pubAt;
    mb_pubAt += ct;
    return pub;
  }
  void Read(void *pv, SLONG ct) {
    if (ct > 0) memcpy(pv, Take(ct), size_t(ct));
  }
  CChunkID ChunkID(void) {
    CChunkID cid;
    memcpy(cid.cid_ID, Take(4), 4);
    return cid;
  }
  void Expect(const CChunkID &cid) {
    if (Left() < 4 || memcmp(mb_pubAt, cid.cid_ID, 4) != 0) RereadChunk(cid);
    mb_pubAt += 4;
  }
  // A short string: a 16-bit little-endian length, then the text's bytes.
  void Text(CString &str) {
    const SLONG ct = TextLength();
    if (ct == 0) {
      str.Clear();
    } else {
      str = CString(reinterpret_cast<const CHAR *>(Take(ct)), ct);
    }
  }
  CString Text(void) {
    CString str;
    Text(str);
    return str;
  }
  // A short string as an identifier, as IDENT::FromText of its text.
  IDENT Ident(void);

  // The stream moved behind the bytes taken, as if it had read them.
  void Finish(void);

private:
  CStream &mb_strm;
  SLONG mb_slStart;  // the stream's position of the first byte
  const UBYTE *mb_pubBegin = nullptr;
  const UBYTE *mb_pubAt = nullptr;
  const UBYTE *mb_pubEnd = nullptr;
  std::vector<UBYTE> mb_aubCopy;  // when the stream holds none at hand
  BOOL mb_bInPlace = FALSE;

  SLONG TextLength(void) {
    if (Left() < 2) RereadText();
    const SLONG ct = SLONG(mb_pubAt[0]) | (SLONG(mb_pubAt[1]) << 8);
    if (Left() - 2 < ct) RereadText();
    mb_pubAt += 2;
    return ct;
  }
  // The stream set to the current place, to fail there itself.
  void Rewind(void);
  [[noreturn]] void Reread(SLONG ct);
  [[noreturn]] void RereadChunk(const CChunkID &cid);
  [[noreturn]] void RereadText(void);
};
