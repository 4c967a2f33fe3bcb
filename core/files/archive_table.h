#pragma once
// What the file system asks of the mounted archives. The archive layer
// installs its table when it mounts; until then no archive is mounted and
// every lookup finds nothing. The table's operations take the file-system
// mutex (filGetMutex, core/files/file_mutex.h) themselves. Entry streams
// derive from CStreamImp and keep filBytesRead counting only the bytes they
// deliver (filCountBytesRead with a negative count takes back bookkeeping
// reads).

#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"

class CStreamImp;

class CArchiveTable {
public:
  virtual ~CArchiveTable(void) {}
  // The index of the entry of that path (files, and folders ending "/"), or
  // -1. The empty path names the root folder.
  virtual INDEX FindEntry(const CHAR *strPath) = 0;
  // Entries are sorted by name, ASCII case ignored.
  virtual INDEX GetEntryCount(void) = 0;
  virtual CString GetEntryName(INDEX iEntry) = 0;
  // The uncompressed size.
  virtual SLONG GetEntrySize(INDEX iEntry) = 0;
  // DOS date in the high 16 bits, DOS time in the low 16 bits.
  virtual ULONG GetEntryTime(INDEX iEntry) = 0;
  // The permission bits (rwxrwxrwx) the archiving system recorded for the
  // entry; 0 when it recorded none (an archive made elsewhere than on Unix).
  virtual ULONG GetEntryUnixMode(INDEX) { return 0; }
  // The files directly in the folder whose name with extension matches the
  // pattern.
  virtual void ListFiles(const CHAR *strFolder, const CHAR *strPattern, CStaticStackArray<CString> &astrOut) = 0;
  // The folder's sub-folders whose whole path matches the pattern.
  virtual void ListFolders(const CHAR *strFolder, const CHAR *strPattern, CStaticStackArray<CString> &astrOut) = 0;
  // A new implementation reading the entry; throws when it cannot be opened.
  virtual CStreamImp *OpenEntry(const CHAR *strPath) = 0;
};

// The table stays owned by the archive layer; null uninstalls it.
void filSetArchiveTable(CArchiveTable *pat);
CArchiveTable *filGetArchiveTable(void);
