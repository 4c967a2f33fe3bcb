#include "os/os_process_list.h"

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {
OSProcessListProvider _pfProvider = nullptr;

// The first line of a small file of /proc; empty when it cannot be read.
std::string ReadFirstLine(const std::string &strPath) {
  FILE *pf = fopen(strPath.c_str(), "r");
  if (pf == nullptr) return std::string();
  char ach[256];
  std::string str;
  if (fgets(ach, sizeof(ach), pf) != nullptr) str = ach;
  fclose(pf);
  while (!str.empty() && (str.back() == '\n' || str.back() == '\r')) str.pop_back();
  return str;
}

void ListFromProc(std::vector<OSRunningProcess> &arp) {
  DIR *pdir = opendir("/proc");
  if (pdir == nullptr) return;
  const pid_t pidSelf = getpid();
  while (dirent *pde = readdir(pdir)) {
    char *pchEnd = nullptr;
    const long lPid = strtol(pde->d_name, &pchEnd, 10);
    if (pchEnd == pde->d_name || *pchEnd != 0 || lPid <= 0 || lPid == pidSelf) continue;
    const std::string strFolder = std::string("/proc/") + pde->d_name;
    char achExe[PATH_MAX];
    const ssize_t ct = readlink((strFolder + "/exe").c_str(), achExe, sizeof(achExe) - 1);
    if (ct <= 0) continue;
    OSRunningProcess rp;
    rp.rp_slProcess = lPid;
    rp.rp_strExecutable.assign(achExe, size_t(ct));
    rp.rp_strTitle = ReadFirstLine(strFolder + "/comm");
    arp.push_back(rp);
  }
  closedir(pdir);
}
}  // namespace

void osListRunningProcesses(std::vector<OSRunningProcess> &arp) {
  arp.clear();
  if (_pfProvider != nullptr) {
    _pfProvider(arp);
  } else {
    ListFromProc(arp);
  }
}

void osSetProcessListProvider(OSProcessListProvider pf) { _pfProvider = pf; }
