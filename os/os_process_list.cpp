/*
 * Builds the process list by walking the numeric entries of /proc, or takes it from the provider
 * held in a file-wide pointer when one is set. The filter applies on both routes: before the
 * command name is read for /proc, and afterwards on a provider's finished list. A process that
 * ends midway is skipped, or keeps an empty title.
 */
#include "os/os_process_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {
OSProcessListProvider _pfProvider = nullptr;

// The first line of a small file of /proc (its first 255 bytes at most);
// empty when it cannot be read. One read, no stream: the file is a line.
std::string ReadFirstLine(const std::string &strPath) {
  const int hFile = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (hFile < 0) return std::string();
  char ach[255];
  ssize_t ct;
  do {
    ct = read(hFile, ach, sizeof(ach));
  } while (ct < 0 && errno == EINTR);
  close(hFile);
  if (ct <= 0) return std::string();
  std::string str(ach, size_t(ct));
  const size_t iLineFeed = str.find('\n');
  if (iLineFeed != std::string::npos) str.resize(iLineFeed);
  while (!str.empty() && str.back() == '\r') str.pop_back();
  return str;
}

void ListFromProc(std::vector<OSRunningProcess> &arp, OSProcessFilter pfWanted, void *pvData) {
  DIR *pdir = opendir("/proc");
  if (pdir == nullptr) return;
  const pid_t pidSelf = getpid();
  while (dirent *pde = readdir(pdir)) {
    char *pchEnd = nullptr;
    const long lPid = strtol(pde->d_name, &pchEnd, 10);
    // An entry such as "12ab" stops strtol at the "a" and is skipped, as is "self", where no digit
    // is read.
    if (pchEnd == pde->d_name || *pchEnd != 0 || lPid <= 0 || lPid == pidSelf) continue;
    const std::string strFolder = std::string("/proc/") + pde->d_name;
    char achExe[PATH_MAX];
    // readlink writes no terminating zero, so one byte is kept free for the one added below.
    const ssize_t ct = readlink((strFolder + "/exe").c_str(), achExe, sizeof(achExe) - 1);
    if (ct <= 0) continue;
    achExe[ct] = 0;
    if (pfWanted != nullptr && !pfWanted(achExe, pvData)) continue;
    OSRunningProcess rp;
    rp.rp_slProcess = lPid;
    rp.rp_strExecutable.assign(achExe, size_t(ct));
    rp.rp_strTitle = ReadFirstLine(strFolder + "/comm");
    arp.push_back(rp);
  }
  closedir(pdir);
}
}  // namespace

void osListRunningProcesses(std::vector<OSRunningProcess> &arp, OSProcessFilter pfWanted, void *pvData) {
  arp.clear();
  if (_pfProvider == nullptr) {
    ListFromProc(arp, pfWanted, pvData);
    return;
  }
  _pfProvider(arp);
  if (pfWanted == nullptr) return;
  std::vector<OSRunningProcess> arpWanted;
  for (OSRunningProcess &rp : arp) {
    // The filter sees the path before the move takes the entry's strings; rejected entries go when
    // the list is replaced.
    if (pfWanted(rp.rp_strExecutable.c_str(), pvData)) arpWanted.push_back(std::move(rp));
  }
  arp = std::move(arpWanted);
}

void osSetProcessListProvider(OSProcessListProvider pf) { _pfProvider = pf; }
