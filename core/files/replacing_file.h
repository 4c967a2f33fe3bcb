#pragma once
// Writing a file that replaces a stored one (records, preferences,
// settings): the content goes to a temporary file beside it, which is
// flushed, made durable and closed with every error checked, and only then
// renamed over the old file. A failure at any step leaves the old file whole
// and is thrown.
//
//   CReplacingFile rf;
//   rf.Open("Data/Settings.txt");
//   rf.rf_strm.PutString("...");
//   rf.Commit();

#include "core/files/stream.h"

class CReplacingFile {
public:
  CStream rf_strm;         // write the new content here
  CString rf_strPath;      // the file to replace (virtual)
  CString rf_strTempPath;  // where the content goes first (virtual)

  CReplacingFile(void) = default;
  // Not committed: the temporary file is removed, the old file stays.
  ~CReplacingFile(void);
  CReplacingFile(const CReplacingFile &) = delete;
  CReplacingFile &operator=(const CReplacingFile &) = delete;

  // Opens the temporary file for writing; refuses a read-only file as
  // CStream::Open does.
  void Open(const CHAR *strPath);
  // Closes the temporary file with errors checked and renames it over the
  // old file.
  void Commit(void);

private:
  void Discard(void);
};

// Replaces the file with the bytes through a temporary file.
void filSaveReplacing(const CHAR *strPath, const void *pvData, SLONG ctBytes);
