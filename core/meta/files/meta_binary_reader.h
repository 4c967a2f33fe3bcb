#pragma once
// The binary form's reader: little-endian 32-bit integers, length-prefixed
// strings, four-byte tags; labels are not stored.

#include "core/meta/files/meta_format.h"
#include "core/meta/files/meta_reader.h"

class CBinaryMetaReader : public CMetaReader {
public:
  explicit CBinaryMetaReader(CStream *pstrm) : CMetaReader(pstrm) {}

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

  // Reads four bytes and errors unless they are the tag.
  void ExpectTag(const char *strTag);
};
