/*
 * Reads the owner, type, mode and size of a path, and makes folders with chosen permission bits,
 * reporting each one made.
 */
#include "os/os_file_owner.h"

#include "os/os_file.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

SLONG osGetFileOwnership(const char *strPath, OsFileOwnership &ofo) {
  struct stat st;
  if (lstat(strPath, &st) != 0) return errno;
  ofo.ofo_bOwnedByUser = st.st_uid == geteuid();
  // Drops the file type bits but keeps the set-ID and sticky bits.
  ofo.ofo_ulMode = ULONG(st.st_mode & 07777);
  ofo.ofo_bDirectory = S_ISDIR(st.st_mode);
  ofo.ofo_bRegular = S_ISREG(st.st_mode);
  ofo.ofo_slSize = SQUAD(st.st_size);
  return 0;
}

SLONG osCreateDirectoryWithMode(const char *strPath, ULONG ulMode) {
  if (mkdir(strPath, mode_t(ulMode & 07777)) != 0) return errno;
  osFileDone(OFD_MADE, strPath);
  return 0;
}
