#pragma once
// The records of mounted archives: one CZipArchive per archive (or candidate
// region of a file), one CZipEntry per file entry.

#include "core/files/zip_source.h"
#include "core/strings/string.h"

// Kind flags of an entry.
constexpr ULONG ZEF_STORED = 1 << 0;         // otherwise deflated
constexpr ULONG ZEF_HEADER_UNREAD = 1 << 2;  // the data position is still the local header's

class CZipArchive {
public:
  // Open on the archive's file while the archive is mounted; null otherwise.
  CZipSource *za_psrc = nullptr;
  // The virtual path as queued; empty for a record whose search found nothing.
  CString za_strName;
  // Before the open: the end of the region to search (0 = the whole file).
  // After a successful open: the file offset at which the archive begins.
  SLONG za_slStart = 0;
  // 0 for an archive at the very start of its file, otherwise the archive's
  // place counted from the end of the file (1 = the last one).
  SLONG za_iChain = 0;
  // Where entry data must end: the central directory's offset from the
  // archive start. Data reaching past it belongs to no entry.
  SLONG za_slDataEnd = 0;

  CZipArchive(void) = default;
  ~CZipArchive(void);
  CZipArchive(const CZipArchive &) = delete;
  CZipArchive &operator=(const CZipArchive &) = delete;
  static void *operator new(size_t size);
  static void operator delete(void *pv);

  // Drops the source.
  void Close(void);
};

class CZipEntry {
public:
  CZipArchive *ze_pzaArchive = nullptr;  // null for the root and folder records
  CString ze_strName;
  ULONG ze_ulPackedSize = 0;
  ULONG ze_ulSize = 0;
  // Relative to the archive start: the local header's offset until the
  // entry is first opened, the data's offset afterwards.
  ULONG ze_ulDataPos = 0;
  ULONG ze_ulCRC = 0;
  ULONG ze_ulFlags = 0;
  UWORD ze_uwDate = 0;
  UWORD ze_uwTime = 0;
  ULONG ze_ulUnixMode = 0;  // permission bits; 0 unless a Unix system made it
};
