#include "os/os_dir.h"

#include "os/os_file.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <memory>

SLONG osCreateDirectory(const char *strPath) {
  // Tests play the refusals that no folder's permissions give their root.
  const SLONG slFault = os_pfFileFault != nullptr ? os_pfFileFault(OFF_MAKE_FOLDER) : 0;
  if (slFault != 0) return slFault;
  if (mkdir(strPath, 0777) != 0) return errno;
  osFileDone(OFD_MADE, strPath);
  return 0;
}

SLONG osRemoveDirectory(const char *strPath) {
  if (rmdir(strPath) != 0) return errno;
  osFileDone(OFD_GONE, strPath);
  return 0;
}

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

namespace {
// Bytes of entries read at a time, as much as a directory stream reads.
constexpr size_t CT_LIST_BUFFER = 32768;

struct DescriptorCloser {
  int dc_h;
  ~DescriptorCloser() { close(dc_h); }
};
}  // namespace

SLONG osListDirectory(const char *strPath, OsDirCallback pfCallback, void *pvData) {
  // The entries are read straight from the descriptor: a directory stream
  // first looks at the folder's information, a system call more per listing.
  const int hDir = open(strPath, O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
  if (hDir < 0) return errno;
  const DescriptorCloser dc{hDir};
  const std::unique_ptr<char[]> pachEntries(new char[CT_LIST_BUFFER]);
  for (;;) {
    const ssize_t ctRead = getdents64(hDir, pachEntries.get(), CT_LIST_BUFFER);
    if (ctRead < 0 && errno == EINTR) continue;
    if (ctRead < 0) return errno;
    if (ctRead == 0) return 0;
    for (ssize_t iAt = 0; iAt < ctRead;) {
      const struct dirent64 *pde = reinterpret_cast<const struct dirent64 *>(pachEntries.get() + iAt);
      iAt += pde->d_reclen;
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
  }
}

SQUAD osGetFreeSpace(const char *strPath) {
  struct statvfs svfs;
  if (statvfs(strPath, &svfs) != 0) return -errno;
  return SQUAD(svfs.f_bavail) * SQUAD(svfs.f_frsize);
}
