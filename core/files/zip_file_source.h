#pragma once
// An archive's bytes read through a stream opened on its file by virtual
// path. Used under the file-system mutex only.

#include "core/files/stream.h"
#include "core/files/zip_source.h"

class CFileStreamWin32;

class CZipFileSource : public CZipSource {
public:
  CStream zfs_strm;
  // The stream's implementation when it is a disk file, whose sector
  // buffers can be looked at in place; null otherwise.
  CFileStreamWin32 *zfs_pfs = nullptr;

  // Opens the file for reading; throws when it cannot be opened.
  explicit CZipFileSource(const CHAR *strPath);
  SLONG GetSize(void) override;
  void ReadAt(SLONG slOffset, void *pvBuffer, SLONG ctBytes) override;
  void Prefetch(SLONG slOffset, SLONG ctBytes) override;
  // The rest of the sector at the offset, in the sector buffer.
  SLONG ViewAt(SLONG slOffset, SLONG ctMax, const UBYTE *&pub) override;
};
