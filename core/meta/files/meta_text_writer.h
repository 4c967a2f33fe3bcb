#pragma once
// The text form of metadata files: one item per line, indented by nesting,
// for people to read and edit. Text is written byte for byte: UTF-8
// sequences and tabs stay as they are, only the string escapes apply, and
// every line ends in CR LF.

#include "core/meta/files/meta_format.h"

#include <string>

class CStream;

class CTextMetaWriter : public CMetaWriter {
public:
  INDEX tmw_iIndent = 0;          // open groups (one more inside a string)
  BOOL tmw_bAtLineStart = FALSE;  // the next text begins a line
  CStream *tmw_pstrm;

  explicit CTextMetaWriter(CStream *pstrm) : tmw_pstrm(pstrm) {}

  void WriteHeader(void) override;
  void Finish(void) override;
  void WriteInt(const CHAR *strLabel, SLONG slValue) override;
  void WriteRaw(const CHAR *strLabel, const void *pvBytes, SLONG ctBytes) override;
  void WriteKind(const CHAR *strLabel, SLONG slKind) override;
  void WriteString(const CHAR *strLabel, const CString &strText) override;
  void BeginBlock(const CHAR *strLabel, const CHAR *strTag) override;
  void EndBlock(void) override;
  void BeginList(const CHAR *strLabel, const CHAR *strTag, SLONG ctCount) override;
  void EndList(void) override;

private:
  // One print step: the indentation change d (negative before the text,
  // positive after it) and the text; an empty text only changes the level.
  void Print(INDEX iDelta, const CHAR *pchText, INDEX ctChars);
  void Print(INDEX iDelta, const std::string &strText) { Print(iDelta, strText.data(), INDEX(strText.size())); }
};
