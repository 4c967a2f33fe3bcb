#pragma once
// Files by native path: open, positioned reads and writes, sync, close,
// attributes, delete and rename. Every call that can fail returns the error
// number (errno) it failed with, 0 on success; calls that return a count or a
// descriptor return the negated error number instead.

#include "core/types.h"

#include <cstddef>
#include <cstdio>

enum : INDEX {
  OFM_READ = 0,        // an existing file, for reading
  OFM_CREATE = 1,      // created or truncated, for writing
  OFM_OPENALWAYS = 2,  // created when missing, content kept, for writing
  OFM_CREATENEW = 3,   // created only when nothing (not even a link) has the name (EEXIST), for writing
  // Added to a mode: a symbolic link at the name is refused (ELOOP) instead
  // of followed. Links among the folders of the path are still followed.
  OFM_NOFOLLOW = 0x100,
};

// A descriptor, or -errno. Only regular files open: a folder gives -EISDIR.
// The open looks at the file: its size then goes to pslSize when given.
SLONG osFileOpen(const char *strPath, INDEX iMode, SQUAD *pslSize = nullptr);
// A new file for writing, created only when nothing (not even a dangling
// symbolic link) has the name, with the permission bits ulMode: a
// descriptor, or -errno (EEXIST when the name is taken).
SLONG osFileCreateExclusive(const char *strPath, ULONG ulMode);
// Opens (creating when missing with the permission bits ulMode, never
// through a symbolic link: ELOOP) the file and takes an exclusive lock on it
// that lasts until the descriptor is closed or the process ends: the
// descriptor, -EWOULDBLOCK when another holds the lock, or -errno. An
// existing file is opened for reading only, which is all a lock needs, so
// that a user who may not write it can still test it. The lock is on the
// file that has the name when it is taken: one deleted or replaced meanwhile
// is not held against anyone.
SLONG osFileLockExclusive(const char *strPath, ULONG ulMode = 0600);
// Deletes the locked file while its lock is still held, when the name still
// leads to it (not to a file put there since): 0 or errno.
SLONG osFileDeleteLocked(SLONG hFile, const char *strPath);
// A log file by the C runtime's mode text ("a", "w", "r", each optionally
// with "+"), never opened through a symbolic link at its name: the stream,
// or null with the error number in slError (ELOOP for a link).
FILE *osFileOpenStreamNoFollow(const char *strPath, const char *strMode, SLONG &slError);
// Gives the open file the permission bits: 0 or errno.
SLONG osFileChangeMode(SLONG hFile, ULONG ulMode);
// 0 or errno; the descriptor is gone either way.
SLONG osFileClose(SLONG hFile);
// The size in bytes, or -errno.
SQUAD osFileGetSize(SLONG hFile);
// Reads up to ct bytes at the offset; fewer only at the end of the file.
// The count read, or -errno.
SQUAD osFileReadAt(SLONG hFile, void *pvBuffer, size_t ct, SQUAD slOffset);
// Writes all ct bytes at the offset: 0 or errno.
SLONG osFileWriteAt(SLONG hFile, const void *pvBuffer, size_t ct, SQUAD slOffset);
// Makes the written data durable: 0 or errno.
SLONG osFileSync(SLONG hFile);

// What the system knows about a path.
struct OsFileInfo {
  BOOL ofi_bDirectory = FALSE;
  BOOL ofi_bSymlink = FALSE;   // only when links are not followed
  BOOL ofi_bReadOnly = FALSE;  // no write permission bit at all
  SQUAD ofi_slSize = 0;
  SQUAD ofi_slModifiedSec = 0;  // last modification, seconds since 1970 UTC
  SLONG ofi_slModifiedNsec = 0;
  SQUAD ofi_slChangedSec = 0;  // last change of the file or its name (a rename too)
  SLONG ofi_slChangedNsec = 0;
  UQUAD ofi_uqDevice = 0;  // the file's identity on this machine
  UQUAD ofi_uqInode = 0;
};
// 0 or errno (ENOENT when there is no such path). bFollowLinks false looks
// at a symbolic link itself.
SLONG osGetFileInfo(const char *strPath, OsFileInfo &ofi, BOOL bFollowLinks);

SLONG osDeleteFile(const char *strPath);
// A regular file this process may execute.
BOOL osIsExecutableFile(const char *strPath);
// Sets the permission bits (rwxrwxrwx); 0 or errno.
SLONG osSetFileMode(const char *strPath, ULONG ulMode);
// Never replaces an existing destination (EEXIST).
SLONG osRenameNoReplace(const char *strSource, const char *strDestination);
// Atomically replaces the destination with the source.
SLONG osRenameReplace(const char *strSource, const char *strDestination);

// Fault injection for tests: when set, called before each write, sync and
// close of a file, before a file is opened for writing, and before a folder
// is made (osCreateDirectory); a non-zero result is taken as the error of
// that call.
enum : INDEX {
  OFF_WRITE = 0,
  OFF_SYNC = 1,
  OFF_CLOSE = 2,
  OFF_CREATE = 3,
  OFF_MAKE_FOLDER = 4,
};
typedef SLONG (*OsFileFaultHook)(INDEX iPoint);
extern OsFileFaultHook os_pfFileFault;

// Told after each change a file operation made on disk succeeded: a file
// made (OFD_MADE, also a folder or a new name a rename gave), a name gone
// (OFD_GONE: deleted, a folder removed, or the old name of a rename), with
// the native path of that name. Filled only by tests, to stop a run at an
// exact step; every layer that changes the disk reports through osFileDone.
enum : INDEX {
  OFD_MADE = 0,
  OFD_GONE = 1,
};
typedef void (*OsFileDoneHook)(INDEX iChange, const char *strPath);
extern OsFileDoneHook os_pfFileDone;
inline void osFileDone(INDEX iChange, const char *strPath) {
  if (os_pfFileDone != nullptr) os_pfFileDone(iChange, strPath);
}
