#include "os/os_dir.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

SLONG osCreateDirectory(const char *strPath) { return mkdir(strPath, 0777) == 0 ? 0 : errno; }

SLONG osRemoveDirectory(const char *strPath) { return rmdir(strPath) == 0 ? 0 : errno; }

SLONG osSyncDirectory(const char *strPath) {
  const int hDir = open(strPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (hDir < 0) return errno;
  const SLONG slResult = fsync(hDir) == 0 ? 0 : errno;
  close(hDir);
  return slResult;
}

SLONG osSyncVolume(const char *strPath) {
  const int hDir = open(strPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (hDir < 0) return errno;
  const SLONG slResult = syncfs(hDir) == 0 ? 0 : errno;
  close(hDir);
  return slResult;
}

SLONG osListDirectory(const char *strPath, OsDirCallback pfCallback, void *pvData) {
  DIR *pdir = opendir(strPath);
  if (pdir == nullptr) return errno;
  const int hDir = dirfd(pdir);
  for (;;) {
    errno = 0;
    const struct dirent *pde = readdir(pdir);
    if (pde == nullptr) break;
    if (std::strcmp(pde->d_name, ".") == 0 || std::strcmp(pde->d_name, "..") == 0) continue;
    OsDirEntry ode{pde->d_name, FALSE, FALSE};
    struct stat st;
    ode.ode_bSymlink = pde->d_type == DT_LNK;
    if (pde->d_type == DT_UNKNOWN && fstatat(hDir, pde->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      ode.ode_bSymlink = S_ISLNK(st.st_mode);
      ode.ode_bDirectory = S_ISDIR(st.st_mode);
    } else {
      ode.ode_bDirectory = pde->d_type == DT_DIR;
    }
    // A link counts as a folder when it leads to one.
    if (ode.ode_bSymlink && fstatat(hDir, pde->d_name, &st, 0) == 0) ode.ode_bDirectory = S_ISDIR(st.st_mode);
    pfCallback(ode, pvData);
  }
  const SLONG slError = errno;
  closedir(pdir);
  return slError;
}

SQUAD osGetFreeSpace(const char *strPath) {
  struct statvfs svfs;
  if (statvfs(strPath, &svfs) != 0) return -errno;
  return SQUAD(svfs.f_bavail) * SQUAD(svfs.f_frsize);
}
