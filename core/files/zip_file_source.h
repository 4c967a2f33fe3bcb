#pragma once
// An archive's bytes read through a stream opened on its file by virtual
// path. Used under the file-system mutex only.

#include "core/files/stream.h"
#include "core/files/zip_source.h"

class CZipFileSource : public CZipSource {
public:
  CStream zfs_strm;

  // Opens the file for reading; throws when it cannot be opened.
  explicit CZipFileSource(const CHAR *strPath);
  SLONG GetSize(void) override;
  void ReadAt(SLONG slOffset, void *pvBuffer, SLONG ctBytes) override;
  void Prefetch(SLONG slOffset, SLONG ctBytes) override;
};
