#pragma once
// The binary form of metadata files: labels vanish, tags are four bytes,
// integers and counts are 32-bit little-endian, nothing is padded.
//
// Items are a few bytes each: they gather in a block that goes to the stream
// when it is full, at Finish and at Flush.

#include <cstring>

#include "core/meta/files/meta_format.h"

class CStream;

class CBinaryMetaWriter final : public CMetaWriter {
public:
  CStream *bmw_pstrm;

  explicit CBinaryMetaWriter(CStream *pstrm) : bmw_pstrm(pstrm) {}

  // Magic, byte-order mark, format version and the core's version text.
  void WriteHeader(void) override;
  // The end marker.
  void Finish(void) override;
  void WriteInt(const CHAR *strLabel, SLONG slValue) override;
  void WriteRaw(const CHAR *strLabel, const void *pvBytes, SLONG ctBytes) override;
  void WriteKind(const CHAR *strLabel, SLONG slKind) override;
  void WriteString(const CHAR *strLabel, const CString &strText) override;
  void BeginBlock(const CHAR *strLabel, const CHAR *strTag) override;
  void EndBlock(void) override {}
  void BeginList(const CHAR *strLabel, const CHAR *strTag, SLONG ctCount) override;
  void EndList(void) override {}
  void Flush(void) override;

  // WriteInt, WriteRaw and WriteString in line, for the values of every
  // object of a write.
  void PutInt(SLONG slValue) {
    if (bmw_ctBlock <= BMW_BLOCK_SIZE - 4) {
      mdPutLE32(bmw_aubBlock + bmw_ctBlock, ULONG(slValue));
      bmw_ctBlock += 4;
      return;
    }
    WriteInt("", slValue);
  }
  void PutRaw(const void *pvBytes, SLONG ctBytes) {
    if (ctBytes > 0) Put(pvBytes, ctBytes);
  }
  void PutString(const CString &strText) {
    const INDEX ctChars = strText.Length();
    PutInt(ctChars);
    if (ctChars > 0) Put(strText.Text(), ctChars);
  }

private:
  static constexpr SLONG BMW_BLOCK_SIZE = 2048;
  UBYTE bmw_aubBlock[BMW_BLOCK_SIZE];
  SLONG bmw_ctBlock = 0;

  void Put(const void *pvBytes, SLONG ctBytes) {
    if (ctBytes <= BMW_BLOCK_SIZE - bmw_ctBlock) {
      std::memcpy(bmw_aubBlock + bmw_ctBlock, pvBytes, size_t(ctBytes));
      bmw_ctBlock += ctBytes;
      return;
    }
    PutBeyondBlock(pvBytes, ctBytes);
  }
  void PutBeyondBlock(const void *pvBytes, SLONG ctBytes);
  void WriteTag(const CHAR *strTag);
};

// The informative version text of the binary header.
CString mdGetMetaVersionText(void);
