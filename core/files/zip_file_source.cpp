#include "core/files/zip_file_source.h"

CZipFileSource::CZipFileSource(const CHAR *strPath) { zfs_strm.Open(strPath, "r"); }

SLONG CZipFileSource::GetSize(void) { return zfs_strm.GetSize(); }

void CZipFileSource::ReadAt(SLONG slOffset, void *pvBuffer, SLONG ctBytes) {
  if (ctBytes <= 0) return;
  zfs_strm.SetPos(slOffset);
  zfs_strm.Read(pvBuffer, ctBytes);
  // Bookkeeping: only what entry streams deliver counts as read.
  filCountBytesRead(-ctBytes);
}

void CZipFileSource::Prefetch(SLONG slOffset, SLONG ctBytes) {
  zfs_strm.SetPos(slOffset);
  zfs_strm.Prefetch(ctBytes);
}
