#pragma once
// The process's mapping list (/proc/self/maps), walked in address order
// without allocating: callers may hold the allocation lock, or run before
// the heap exists.

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

// One line of the list: "start-end perms ...".
struct OsMapping {
  uintptr_t om_ulStart;
  uintptr_t om_ulEnd;
  bool om_bAccess;  // any of r, w, x
};

// Calls fn with each mapping until it returns true; false when the list
// cannot be read.
template <typename Fn> bool osForEachMapping(Fn fn) {
  const auto HexDigit = [](char ch) -> int {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
  };
  int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char achBuffer[4096];
  OsMapping om{0, 0, false};
  int iField = 0;  // 0 start, 1 end, 2 permissions, 3 rest of the line
  int ctPerm = 0;
  bool bStop = false;
  while (!bStop) {
    ssize_t ct = read(fd, achBuffer, sizeof(achBuffer));
    if (ct < 0 && errno == EINTR) continue;
    if (ct <= 0) break;
    for (ssize_t i = 0; i < ct && !bStop; i++) {
      char ch = achBuffer[i];
      if (ch == '\n') {
        if (iField >= 2 && ctPerm >= 3) bStop = fn(om);
        om = OsMapping{0, 0, false};
        iField = 0;
        ctPerm = 0;
        continue;
      }
      switch (iField) {
        case 0:
          if (ch == '-')
            iField = 1;
          else if (HexDigit(ch) >= 0)
            om.om_ulStart = om.om_ulStart * 16 + uintptr_t(HexDigit(ch));
          break;
        case 1:
          if (ch == ' ')
            iField = 2;
          else if (HexDigit(ch) >= 0)
            om.om_ulEnd = om.om_ulEnd * 16 + uintptr_t(HexDigit(ch));
          break;
        case 2:
          if (ch == ' ') {
            iField = 3;
          } else if (ctPerm < 3) {
            if (ch != '-') om.om_bAccess = true;
            ctPerm++;
          }
          break;
        default: break;
      }
    }
  }
  close(fd);
  return true;
}
