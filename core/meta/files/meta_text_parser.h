#pragma once
// The text form's reader: one item per line, labels checked ignoring ASCII
// case, indentation and blank lines ignored. Lines are taken from the stream
// as bytes, so that text the writer kept unchanged (UTF-8, tabs) reads back
// unchanged.

#include <string>

#include "core/meta/files/meta_format.h"
#include "core/meta/files/meta_reader.h"

class CTextMetaReader : public CMetaReader {
public:
  CString tmr_strLine;  // the current line, trimmed
  INDEX tmr_iLine = 0;  // lines read plus 1, once the header is read

  explicit CTextMetaReader(CStream *pstrm) : CMetaReader(pstrm) {}

  SLONG ReadHeader(void) override;
  void Finish(void) override { EndBlock(); }
  void ReadInt(const char *strLabel, SLONG &slValue) override;
  void ReadString(const char *strLabel, CString &strValue) override;
  void ReadKind(const char *strLabel, SLONG &slKind) override;
  void ReadRaw(const char *strLabel, void *pvBuffer, SLONG ctBytes) override;
  void BeginBlock(const char *strLabel, const char *strTag) override;
  void EndBlock(void) override;
  void BeginList(const char *strLabel, const char *strTag, SLONG &ctCount) override;
  void EndList(void) override;
  BOOL Recognise(void) override;
  [[noreturn]] void Error(const char *strMessage) override;
  BOOL ReadsRawBlocks(void) const override { return FALSE; }
  SLONG GetBytesPerStoredByte(void) const override { return 2; }

private:
  std::string tmr_strBytes;  // scratch of the line reader
  // The next line that is not blank, trimmed; throws at the end of the stream.
  void NextLine(void);
  // One line of the stream without its line end.
  void ReadStreamLine(void);
  // The current line after the label and a colon; errors with the message
  // (formatted with the label) when they do not begin the line.
  const char *AfterLabelAndColon(const char *strLabel, const char *strError);
};
