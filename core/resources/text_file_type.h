#pragma once
// The handler of plain text files and script sources: anything whose first
// bytes are text loads into a CText. It is asked just before the metadata
// handler, so a metadata file in text form also loads as a text document.

#include "core/resources/resource_file_type.h"

// One above the lowest INDEX.
constexpr INDEX RES_TEXTFILE_PRIORITY = INDEX(0x80000001);
// How much of a file decides whether it is text.
constexpr SLONG TXT_RECOGNISE_BYTES = 256;

class CTextFileType : public CResourceFileType {
public:
  CTextFileType(void) { Register(); }
  INDEX GetLoadPriority(void) override { return RES_TEXTFILE_PRIORITY; }
  INDEX GetSavePriority(void) override { return RES_TEXTFILE_PRIORITY; }
  // TRUE when the file's default resource is a text.
  BOOL CanSave(CResourceFile *prf) override;
  // Texts are written by their editors; saving through the stock only
  // refreshes the file time.
  void Save(CResourceFile *) override {}
  BOOL MatchesName(const CString &) override { return TRUE; }
  BOOL Recognise(CStream &strm) override;
  CResourceFile *Load(CStream &strm) override;
  void FinalizeFile(CResourceFile *prf, INDEX iPlatform, const CString &strTargetName) override;
};

// Whether the first bytes are a byte-order mark or plain text; peeks only.
BOOL txtIsTextStream(CStream &strm);

// Creates the handler once; later calls return the same one.
CTextFileType *txtCreateTextFileType(void);
