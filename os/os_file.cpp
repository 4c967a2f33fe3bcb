/*
 * Wraps the POSIX file calls for native paths and bare descriptors, turning failures into errno
 * values, negated where the result is otherwise a descriptor or a count. A descriptor from an open
 * or lock function belongs to the caller, who hands it to the positioned reads and writes, the
 * sync and finally the close. Locking opens by name, locks the descriptor, then checks that the
 * name still leads to it. Successful creations, deletions and renames are reported through
 * osFileDone, and the fault hook is asked before the disk is touched. Those two hooks are the only
 * state kept between calls.
 */
#include "os/os_file.h"
#include "os/os_file_info.h"
#include "os/os_file_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Both hooks are plain globals read without synchronisation, so they need to be set before other
// threads start using files.
OsFileFaultHook os_pfFileFault = nullptr;
OsFileDoneHook os_pfFileDone = nullptr;

namespace {
// The hook answers with a positive errno or 0; callers that return a descriptor negate it.
SLONG InjectedFault(INDEX iPoint) { return os_pfFileFault != nullptr ? os_pfFileFault(iPoint) : 0; }
}  // namespace

// Works on a status already fetched, so look-ups by path, by descriptor and beneath a held folder
// all give the same fields.
void osFillFileInfo(const struct stat &st, OsFileInfo &ofi) {
  ofi.ofi_bDirectory = S_ISDIR(st.st_mode);
  ofi.ofi_bSymlink = S_ISLNK(st.st_mode);
  // The permission bits alone: access() would grant root everything.
  ofi.ofi_bReadOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  ofi.ofi_slSize = SQUAD(st.st_size);
  ofi.ofi_slModifiedSec = SQUAD(st.st_mtim.tv_sec);
  ofi.ofi_slModifiedNsec = SLONG(st.st_mtim.tv_nsec);
  ofi.ofi_slChangedSec = SQUAD(st.st_ctim.tv_sec);
  ofi.ofi_slChangedNsec = SLONG(st.st_ctim.tv_nsec);
  ofi.ofi_uqDevice = UQUAD(st.st_dev);
  ofi.ofi_uqInode = UQUAD(st.st_ino);
}

// The checks after the open look at the descriptor, not at the path again, so what was checked is
// what the caller gets.
SLONG osFileOpen(const char *strPath, INDEX iMode, SQUAD *pslSize) {
  // Non-blocking so that a named pipe cannot hang the open; it is refused below.
  int iFlags = O_CLOEXEC | O_NONBLOCK;
  if ((iMode & OFM_NOFOLLOW) != 0) iFlags |= O_NOFOLLOW;
  // OFM_OPENALWAYS with OFM_NOFOLLOW is 0x102; masking leaves 2, which picks the case below. An
  // unknown base mode ends in -EINVAL before the disk is touched.
  const INDEX iBase = iMode & ~INDEX(OFM_NOFOLLOW);
  switch (iBase) {
    case OFM_READ: iFlags |= O_RDONLY; break;
    case OFM_CREATE: iFlags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case OFM_OPENALWAYS: iFlags |= O_WRONLY | O_CREAT; break;
    // O_EXCL never follows a link at the name either.
    case OFM_CREATENEW: iFlags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW; break;
    default: return -EINVAL;
  }
  // Asked before the open, so an injected fault neither creates nor truncates anything.
  if (iBase != OFM_READ) {
    const SLONG slFault = InjectedFault(OFF_CREATE);
    if (slFault != 0) return -slFault;
  }
  int hFile;
  do {
    hFile = open(strPath, iFlags, 0666);
  } while (hFile < 0 && errno == EINTR);
  if (hFile < 0) return -errno;
  struct stat st;
  int iError = 0;
  if (fstat(hFile, &st) != 0) {
    iError = errno;
  } else if (!S_ISREG(st.st_mode)) {
    // A folder can be opened for reading, so it has to be refused here; opened for writing, it
    // already fails in open.
    iError = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  }
  if (iError != 0) {
    // The error was saved first because close may overwrite errno.
    close(hFile);
    return -iError;
  }
  if (pslSize != nullptr) *pslSize = SQUAD(st.st_size);
  if (iBase != OFM_READ) osFileDone(OFD_MADE, strPath);
  return hFile;
}

namespace {
// Whether the name still leads to the open file itself.
BOOL NameLeadsTo(int hFile, const char *strPath) {
  // Device and inode together identify a file. The name is looked at with lstat, so a link put
  // there counts as a different file, and a failed look counts as no match.
  struct stat stOpen, stNamed;
  return fstat(hFile, &stOpen) == 0 && lstat(strPath, &stNamed) == 0 && stOpen.st_dev == stNamed.st_dev &&
         stOpen.st_ino == stNamed.st_ino;
}

// Creating exclusively first tells a new file from an existing one: only a new one gets the mode
// bits and is reported as made.
int OpenForLock(const char *strPath, ULONG ulMode) {
  // Non-blocking: a named pipe at the name cannot hang the open.
  const int iCommon = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  int hFile;
  do {
    hFile = open(strPath, O_RDONLY | O_CREAT | O_EXCL | iCommon, mode_t(ulMode));
  } while (hFile < 0 && errno == EINTR);
  if (hFile >= 0) {
    // The creation mode passes through the umask.
    fchmod(hFile, mode_t(ulMode));
    osFileDone(OFD_MADE, strPath);
    return hFile;
  }
  if (errno != EEXIST) return -errno;
  do {
    hFile = open(strPath, O_RDONLY | iCommon);
  } while (hFile < 0 && errno == EINTR);
  return hFile >= 0 ? hFile : -errno;
}
}  // namespace

// Owns the descriptor on failure and closes it, so callers must not close it again. On success it
// stays open, and closing it later gives up the lock.
SLONG osLockOpenedFile(SLONG hFile) {
  struct stat st;
  int iError = fstat(hFile, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? 0 : EINVAL;
  if (iError == 0) {
    int iLocked;
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting.
    while ((iLocked = flock(hFile, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
    if (iLocked != 0) iError = errno;
  }
  if (iError == 0) return 0;
  close(hFile);
  return -iError;
}

SLONG osFileLockExclusive(const char *strPath, ULONG ulMode) {
  // A holder that deletes the file as it finishes lets another take the
  // name's next file meanwhile: the lock counts only while the name still
  // leads to the locked file.
  for (INDEX iTry = 0; iTry < 8; iTry++) {
    // Say this call opens inode 10 while its holder deletes it and another process makes inode 11
    // under the name. The lock on 10 then succeeds but guards nothing, so it is closed and the
    // next try opens 11.
    const int hFile = OpenForLock(strPath, ulMode);
    if (hFile < 0) return hFile;
    const SLONG slLocked = osLockOpenedFile(hFile);
    if (slLocked != 0) return slLocked;
    if (NameLeadsTo(hFile, strPath)) return hFile;
    close(hFile);
  }
  return -EAGAIN;
}

// The descriptor stays open, so the lock lasts until the caller closes it.
SLONG osFileDeleteLocked(SLONG hFile, const char *strPath) {
  if (!NameLeadsTo(int(hFile), strPath)) return ENOENT;
  if (unlink(strPath) != 0) return errno;
  osFileDone(OFD_GONE, strPath);
  return 0;
}

FILE *osFileOpenStreamNoFollow(const char *strPath, const char *strMode, SLONG &slError) {
  slError = 0;
  const BOOL bPlus = std::strchr(strMode, '+') != nullptr;
  // fdopen does not truncate or create, so the flags must carry the whole meaning of the mode
  // text: "a+" becomes O_RDWR, O_CREAT and O_APPEND.
  int iFlags = O_NOFOLLOW | O_CLOEXEC;
  switch (strMode[0]) {
    case 'r': iFlags |= bPlus ? O_RDWR : O_RDONLY; break;
    case 'w': iFlags |= (bPlus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': iFlags |= (bPlus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: slError = EINVAL; return nullptr;
  }
  int hFile;
  do {
    hFile = open(strPath, iFlags, 0666);
  } while (hFile < 0 && errno == EINTR);
  if (hFile < 0) {
    slError = errno;
    return nullptr;
  }
  if (strMode[0] != 'r') osFileDone(OFD_MADE, strPath);
  FILE *pfile = fdopen(hFile, strMode);
  if (pfile == nullptr) {
    slError = errno;
    // A failed fdopen leaves the descriptor open. After success the stream owns it and fclose
    // closes it.
    close(hFile);
  }
  return pfile;
}

SLONG osFileCreateExclusive(const char *strPath, ULONG ulMode) {
  int hFile;
  do {
    hFile = open(strPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(ulMode));
  } while (hFile < 0 && errno == EINTR);
  if (hFile < 0) return -errno;
  // The creation mode passes through the umask; the caller asked for these
  // bits exactly.
  if (fchmod(hFile, mode_t(ulMode)) != 0) {
    // O_EXCL proved the file to be this call's own, so removing it leaves the name as free as
    // before.
    const int iError = errno;
    close(hFile);
    unlink(strPath);
    return -iError;
  }
  osFileDone(OFD_MADE, strPath);
  return hFile;
}

SLONG osFileChangeMode(SLONG hFile, ULONG ulMode) { return fchmod(hFile, mode_t(ulMode)) == 0 ? 0 : errno; }

SLONG osFileClose(SLONG hFile) {
  // Asked before the close but returned only after it, so an injected fault still frees the
  // descriptor. A real close error takes precedence.
  const SLONG slFault = InjectedFault(OFF_CLOSE);
  // Retrying close after EINTR could close a descriptor another thread got.
  if (close(hFile) != 0 && errno != EINTR) return errno;
  return slFault;
}

SQUAD osFileGetSize(SLONG hFile) {
  struct stat st;
  if (fstat(hFile, &st) != 0) return -errno;
  return SQUAD(st.st_size);
}

// pread may return less than asked, so it repeats until ct bytes or the end: 100 bytes wanted
// where 60 remain gives 60, then 0, and the result is 60. An error drops the count already read.
SQUAD osFileReadAt(SLONG hFile, void *pvBuffer, size_t ct, SQUAD slOffset) {
  size_t ctDone = 0;
  while (ctDone < ct) {
    const ssize_t ctNow =
        pread(hFile, static_cast<char *>(pvBuffer) + ctDone, ct - ctDone, off_t(slOffset + SQUAD(ctDone)));
    if (ctNow < 0) {
      if (errno == EINTR) continue;
      return -errno;
    }
    if (ctNow == 0) break;
    ctDone += size_t(ctNow);
  }
  return SQUAD(ctDone);
}

SLONG osFileWriteAt(SLONG hFile, const void *pvBuffer, size_t ct, SQUAD slOffset) {
  const SLONG slFault = InjectedFault(OFF_WRITE);
  if (slFault != 0) return slFault;
  size_t ctDone = 0;
  while (ctDone < ct) {
    const ssize_t ctNow =
        pwrite(hFile, static_cast<const char *>(pvBuffer) + ctDone, ct - ctDone, off_t(slOffset + SQUAD(ctDone)));
    if (ctNow < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // No progress without an error would otherwise loop forever.
    if (ctNow == 0) return EIO;
    ctDone += size_t(ctNow);
  }
  return 0;
}

SLONG osFileSync(SLONG hFile) {
  const SLONG slFault = InjectedFault(OFF_SYNC);
  if (slFault != 0) return slFault;
  return fsync(hFile) == 0 ? 0 : errno;
}

// On failure ofi is left untouched.
SLONG osGetFileInfo(const char *strPath, OsFileInfo &ofi, BOOL bFollowLinks) {
  struct stat st;
  const int iResult = bFollowLinks ? stat(strPath, &st) : lstat(strPath, &st);
  if (iResult != 0) return errno;
  osFillFileInfo(st, ofi);
  return 0;
}

SLONG osDeleteFile(const char *strPath) {
  if (unlink(strPath) != 0) return errno;
  osFileDone(OFD_GONE, strPath);
  return 0;
}

namespace {
// Reports the old name gone before the new one made, and returns 0 so that it can end a return
// expression.
SLONG Moved(const char *strSource, const char *strDestination) {
  osFileDone(OFD_GONE, strSource);
  osFileDone(OFD_MADE, strDestination);
  return 0;
}

SLONG RenameNoReplace(const char *strSource, const char *strDestination) {
  if (renameat2(AT_FDCWD, strSource, AT_FDCWD, strDestination, RENAME_NOREPLACE) == 0) return 0;
  // These two mean that the flag or the call is not supported. Any other error, EEXIST included,
  // is the real answer.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // The file system cannot refuse to replace by itself. A hard link fails
  // atomically on an existing destination; where there are no hard links
  // (or for folders), check first and accept the small window.
  struct stat st;
  if (lstat(strSource, &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) {
    // For a moment both names lead to the file; unlinking the old one completes the move.
    if (link(strSource, strDestination) == 0) return unlink(strSource) == 0 ? 0 : errno;
    // Other link errors, such as a file system without hard links, fall through to the check
    // below.
    if (errno == EEXIST) return EEXIST;
  }
  if (lstat(strDestination, &st) == 0) return EEXIST;
  return rename(strSource, strDestination) == 0 ? 0 : errno;
}
}  // namespace

SLONG osRenameNoReplace(const char *strSource, const char *strDestination) {
  const SLONG slError = RenameNoReplace(strSource, strDestination);
  return slError != 0 ? slError : Moved(strSource, strDestination);
}

BOOL osIsExecutableFile(const char *strPath) {
  struct stat st;
  // Folders need ruling out because for them X_OK means they may be searched.
  return stat(strPath, &st) == 0 && S_ISREG(st.st_mode) && access(strPath, X_OK) == 0;
}

SLONG osSetFileMode(const char *strPath, ULONG ulMode) {
  // The mask drops the set-ID and sticky bits.
  return chmod(strPath, mode_t(ulMode & 0777)) == 0 ? 0 : errno;
}

SLONG osRenameReplace(const char *strSource, const char *strDestination) {
  return rename(strSource, strDestination) == 0 ? Moved(strSource, strDestination) : errno;
}
