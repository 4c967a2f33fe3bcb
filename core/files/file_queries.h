#pragma once
// Questions about virtual paths that look at the disk and at the mounted
// archives, folder creation and numbered file names. Queries never throw: a
// missing file gives false or -1.

#include "core/strings/string.h"
#include "core/time/time.h"

// On disk (every ".module" name counts) or in a mounted archive.
BOOL filFileExists(const CHAR *strPath);
BOOL filFileExistsInArchive(const CHAR *strPath);
// An archive folder: found, and the path ends with "/".
BOOL filArchiveDirectoryExists(const CHAR *strPath);
// A disk folder, or else an archive folder.
BOOL filDirectoryExists(const CHAR *strPath);
// The permission bits (rwxrwxrwx) that the archive entry of the path
// carries; 0 when no mounted archive holds it or its archiver recorded none.
ULONG filGetArchiveFileMode(const CHAR *strPath);
// Bytes, or -1 when the file is neither in an archive nor on disk.
SQUAD filGetFileSize(const CHAR *strPath);
// The archive entry's time or the disk file's last-write time; throws a
// CFileException when there is neither.
Time filGetFileTime_t(const CHAR *strPath);

// When the disk file last changed, its name included (a rename sets it), in
// nanoseconds since 1970 UTC; -1 when it is not on disk.
SQUAD filGetDiskChangeTime(const CHAR *strPath);
// Whether the path, on disk and followed through every link on its way,
// is the file or folder strReached or lies inside that folder, by the files'
// identity, not their spelling.
BOOL filPathReaches(const CHAR *strPath, const CHAR *strReached);

// Creates a folder (path ending "/") and every missing folder above it.
BOOL filCreateDirectoryPath(const CHAR *strFolder);
// The first free name of the form folder + name + number + extension, the
// number written with ctDigits digits: "Temp/Dump_0000.log" with 4 digits
// gives "Temp/Dump_0000.log", then "Temp/Dump_0001.log" ...
CString filGetNumberedFileName(const CHAR *strBase, INDEX ctDigits);
