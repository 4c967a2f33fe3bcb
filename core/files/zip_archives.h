#pragma once
// The mounted archives: the list of archive records (the executable's
// appended archives and the root folder's group files ".gro") and one sorted
// table of entries shared by all of them, in which the file system looks
// paths up. Every operation takes the file-system mutex (filGetMutex).
//
// After mounting, entry 0 is the root record (empty name, no archive), and
// the table holds a record for every folder that occurs in an entry's path
// ("a/" and "a/b/" for "a/b/c.txt").

#include "core/containers/static_stack_array.h"
#include "core/files/zip_entry.h"

// Appends a record for the file (a virtual path) to the archive list.
void filQueueArchive(const CHAR *strPath);
// Opens every queued record that is not open yet, also the records that the
// walk itself queues for archives further back in a file. Throws one
// CSimpleException listing the message of every archive that failed, one a
// line; a failed archive adds no entries.
void filOpenQueuedArchives(void);

// The index of the entry (file or folder) of the path, -1 when there is none;
// the empty path finds the root record.
INDEX filFindArchiveEntry(const CHAR *strPath);
// The index in the folder table, -1 when there is none.
INDEX filFindArchiveFolder(const CHAR *strPath);
INDEX filGetArchiveEntryCount(void);
INDEX filGetArchiveFolderCount(void);
CString filGetArchiveEntryName(INDEX iEntry);
CString filGetArchiveFolderName(INDEX iFolder);
// The uncompressed size; 0 for folders.
SLONG filGetArchiveEntrySize(INDEX iEntry);
// DOS date in the high 16 bits, DOS time in the low 16 bits.
ULONG filGetArchiveEntryTime(INDEX iEntry);
// The entry's permission bits when a Unix system made it, else 0.
ULONG filGetArchiveEntryUnixMode(INDEX iEntry);

// The start offset of the first archive record with that chain number (1 =
// the last archive of its file, 2 = the one before it), or -1.
SLONG filGetArchiveStart(SLONG iChain);
// The same, only among the archives appended to the executable.
SLONG filGetAttachedArchiveOffset(SLONG iChain);

// The files directly in the folder whose file name matches the pattern.
CStaticStackArray<CString> filListArchiveFiles(const CHAR *strFolder, const CHAR *strPattern);
// The folder's sub-folders whose path matches the pattern.
CStaticStackArray<CString> filListArchiveFolders(const CHAR *strFolder, const CHAR *strPattern);

// The start-up routine: sets up the paths from the running executable and
// mounts as below, by the core options "attachedzip" and "nozips".
void filMountArchives(void);
// The start-up routine, for an executable at the given native path whose
// paths are set up already: mounts its appended archives (bAttachedZip) and
// the root folder's group files (bGroupFiles), sorts the table, installs it
// as the file system's archive table and loads the replacement list. Never
// fails: archive errors are logged.
void filMountArchivesFor(const CHAR *strExecutable, BOOL bAttachedZip, BOOL bGroupFiles);
// The same as the core main does it: the appended archives with the core option
// "attachedzip", the group files unless "nozips".
void filMountArchivesByCoreOptions(const CHAR *strExecutable);

// Closes every archive and empties the list and the tables (at exit, and
// between tests).
void filUnmountArchives(void);

// Copies of the entry for an entry stream; reads the local header on the
// first open and caches the data's offset in the table. Throws "File not
// found: %1" when the path is not an entry. Call under the mutex.
CZipEntry filOpenArchiveEntry(const CHAR *strPath);
