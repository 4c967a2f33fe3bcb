/*
 * Uses an flock on the executable's own file to mark a temporary copy as in use. The starter takes
 * the lock through a descriptor it leaves open for the started copy to inherit, and the copy then
 * marks that descriptor close-on-exec so that its own children do not carry it on. A later cleanup
 * deletes a leftover only after winning the same lock without waiting. Files are compared by
 * device and inode, because a path can lead to another file from one call to the next.
 */
#include "os/os_running_copy.h"

#include "os/os_file.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool SameFile(const struct stat &stA, const struct stat &stB) {
  return stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
}

// O_NOFOLLOW makes a symbolic link at the path fail with ELOOP, and O_NONBLOCK keeps the open from
// waiting when a FIFO stands there.
int OpenNoFollow(const char *strPath, int iExtra) {
  int hFile;
  do {
    hFile = open(strPath, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | iExtra);
  } while (hFile < 0 && errno == EINTR);
  return hFile;
}

// Gives EWOULDBLOCK at once while another open of the file holds the lock.
int TryLock(int hFile) {
  int iLocked;
  while ((iLocked = flock(hFile, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
  return iLocked == 0 ? 0 : errno;
}
}  // namespace

SLONG osLockCopyForStart(SLONG hCopy, const char *strPath) {
  // Inherited on purpose: the started copy holds the lock from its first
  // instruction on, with no moment in which a cleanup could take it. Read
  // only: a program open for writing cannot be started.
  const int hFile = OpenNoFollow(strPath, 0);
  if (hFile < 0) return errno;
  struct stat stCopy, stOpen;
  int iError = fstat(int(hCopy), &stCopy) != 0 || fstat(hFile, &stOpen) != 0 ? errno
               : SameFile(stCopy, stOpen)                                    ? 0
                                                                             : EAGAIN;
  // An flock belongs to the open file description, which a forked child shares, so it lasts until
  // the last descriptor of it is closed.
  if (iError == 0) iError = TryLock(hFile);
  if (iError != 0) close(hFile);
  // The descriptor stays open until this process ends.
  return iError;
}

void osKeepCopyLockToSelf(void) {
  // The link leads to the running file itself, even after its name was deleted.
  struct stat stSelf;
  if (stat("/proc/self/exe", &stSelf) != 0) return;
  DIR *pdir = opendir("/proc/self/fd");
  if (pdir == nullptr) return;
  const int hList = dirfd(pdir);
  while (const dirent *pde = readdir(pdir)) {
    char *pchEnd = nullptr;
    const long hFile = strtol(pde->d_name, &pchEnd, 10);
    // Skips "." and "..", which are no numbers, and the descriptor this listing itself uses.
    if (pchEnd == pde->d_name || *pchEnd != 0 || hFile == hList) continue;
    struct stat st;
    if (fstat(int(hFile), &st) != 0 || !SameFile(st, stSelf)) continue;
    const int iFlags = fcntl(int(hFile), F_GETFD);
    if (iFlags >= 0) fcntl(int(hFile), F_SETFD, iFlags | FD_CLOEXEC);
  }
  closedir(pdir);
}

SLONG osDeleteLeftoverCopy(const char *strPath, ULONG ulMode) {
  struct stat stName;
  if (lstat(strPath, &stName) != 0) return errno;
  // The mask takes in the set-ID and sticky bits too, so a file with an extra one of them does not
  // match.
  if (!S_ISREG(stName.st_mode) || stName.st_uid != geteuid() || stName.st_nlink != 1 ||
      ULONG(stName.st_mode & 07777) != ulMode) {
    return EPERM;
  }
  const int hFile = OpenNoFollow(strPath, O_CLOEXEC);
  if (hFile < 0) return errno;
  struct stat stOpen;
  int iError = fstat(hFile, &stOpen) != 0 ? errno : SameFile(stOpen, stName) ? 0 : EAGAIN;
  if (iError == 0) iError = TryLock(hFile);
  // Held, the name is deleted only while it still leads to the locked file.
  if (iError == 0) iError = lstat(strPath, &stName) != 0 ? errno : SameFile(stOpen, stName) ? 0 : EAGAIN;
  // Unlinked before the close gives up the lock, so no start can lock the file in between.
  if (iError == 0) iError = unlink(strPath) == 0 ? 0 : errno;
  close(hFile);
  if (iError == 0) osFileDone(OFD_GONE, strPath);
  return iError;
}

SLONG osDeleteOwnExecutable(const char *strPath) {
  struct stat stSelf, stName;
  if (stat("/proc/self/exe", &stSelf) != 0) return errno;
  if (lstat(strPath, &stName) != 0) return errno;
  // lstat does not follow a symbolic link, so a link to the running program is refused as well.
  if (!S_ISREG(stName.st_mode) || !SameFile(stSelf, stName)) return EPERM;
  if (unlink(strPath) != 0) return errno;
  osFileDone(OFD_GONE, strPath);
  return 0;
}
