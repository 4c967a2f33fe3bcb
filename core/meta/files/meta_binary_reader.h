#pragma once
// The binary form's reader: little-endian 32-bit integers, length-prefixed
// strings, four-byte tags; labels are not stored.
//
// Items are a few bytes each, and every read of a stream takes the file
// mutex and finds its sector: the reader takes the stream's bytes a block at
// a time and hands items out of that block. GetPos tells where the items
// stand; the stream is put back there when the reader goes.

#include <cstring>

#include "core/meta/files/meta_format.h"
#include "core/meta/files/meta_reader.h"

class CBinaryMetaReader final : public CMetaReader {
public:
  explicit CBinaryMetaReader(CStream *pstrm) : CMetaReader(pstrm) { mr_pubNext = mr_pubEnd = bmr_aubBlock; }
  ~CBinaryMetaReader(void) override;

  SLONG ReadHeader(void) override;
  void Finish(void) override;
  void ReadInt(const char *strLabel, SLONG &slValue) override;
  void ReadString(const char *strLabel, CString &strValue) override;
  void ReadKind(const char *strLabel, SLONG &slKind) override;
  void ReadRaw(const char *strLabel, void *pvBuffer, SLONG ctBytes) override;
  void BeginBlock(const char *strLabel, const char *strTag) override;
  void EndBlock(void) override {}
  void BeginList(const char *strLabel, const char *strTag, SLONG &ctCount) override;
  void EndList(void) override {}
  BOOL Recognise(void) override;
  [[noreturn]] void Error(const char *strMessage) override;
  BOOL ReadsRawBlocks(void) const override { return TRUE; }
  SLONG GetBytesPerStoredByte(void) const override { return 1; }
  SLONG GetPos(void) override;

  // Reads four bytes and errors unless they are the tag.
  void ExpectTag(const char *strTag);

private:
  static constexpr SLONG BMR_BLOCK_SIZE = 2048;
  // Bytes taken from the stream; [mr_pubNext, mr_pubEnd) of them are not
  // handed out yet.
  UBYTE bmr_aubBlock[BMR_BLOCK_SIZE];

  SLONG Held(void) const { return SLONG(mr_pubEnd - mr_pubNext); }
  // The next ctBytes bytes of the items.
  void Take(void *pvBuffer, SLONG ctBytes) {
    if (ctBytes <= Held()) {
      std::memcpy(pvBuffer, mr_pubNext, size_t(ctBytes));
      mr_pubNext += ctBytes;
      return;
    }
    TakeBeyondBlock(static_cast<UBYTE *>(pvBuffer), ctBytes);
  }
  void TakeBeyondBlock(UBYTE *pubBuffer, SLONG ctBytes);
};
