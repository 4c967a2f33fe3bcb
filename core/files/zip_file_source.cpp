/*
 * Serves an archive's bytes by absolute offset from one stream. Reads and prefetches first move
 * the stream's shared position, so calls must not interleave.
 */
#include "core/files/zip_file_source.h"

#include "core/files/file_stream.h"

CZipFileSource::CZipFileSource(const CHAR *strPath) {
  zfs_strm.Open(strPath, "r");
  zfs_pfs = dynamic_cast<CFileStreamWin32 *>(zfs_strm.strm_pimp);
}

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

SLONG CZipFileSource::ViewAt(SLONG slOffset, SLONG ctMax, const UBYTE *&pub) {
  // With no disk file behind the stream this gives 0, and RefillInput then copies through ReadAt.
  return zfs_pfs != nullptr ? zfs_pfs->ViewSector(slOffset, ctMax, pub) : 0;
}
