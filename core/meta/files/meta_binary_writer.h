#pragma once
// The binary form of metadata files: labels vanish, tags are four bytes,
// integers and counts are 32-bit little-endian, nothing is padded.

#include "core/meta/files/meta_format.h"

class CStream;

class CBinaryMetaWriter : public CMetaWriter {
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

private:
  void WriteTag(const CHAR *strTag);
};

// The informative version text of the binary header.
CString mdGetMetaVersionText(void);
