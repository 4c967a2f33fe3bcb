/*
 * Reads a file in pieces of up to 8192 bytes until read returns 0, and tells a missing file from
 * an unreadable one.
 */
#include "os/os_text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

OsReadResult osReadWholeFile(const std::string &strPath, std::string &strText) {
  strText.clear();
  const int fd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ORR_MISSING : ORR_FAILED;
  char achBuffer[8192];
  for (;;) {
    const ssize_t ct = read(fd, achBuffer, sizeof(achBuffer));
    if (ct == 0) break;
    if (ct < 0) {
      if (errno == EINTR) continue;
      close(fd);
      // Drops what was read so far, so a failure never hands out part of a text.
      strText.clear();
      return ORR_FAILED;
    }
    strText.append(achBuffer, size_t(ct));
  }
  close(fd);
  return ORR_READ;
}
