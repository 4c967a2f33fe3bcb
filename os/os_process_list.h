#pragma once
// The programs that run on this machine, for the installer's check of
// applications that must be closed first. Linux has no window titles to
// enumerate; a process's command name stands in for its title.

#include "core/types.h"

#include <string>
#include <vector>

struct OSRunningProcess {
  SQUAD rp_slProcess = 0;
  std::string rp_strExecutable;  // the program's path (/proc/<pid>/exe)
  std::string rp_strTitle;       // the command name (/proc/<pid>/comm)
};

// Every process but this one whose executable can be read; another user's
// process, which cannot be read, is left out.
void osListRunningProcesses(std::vector<OSRunningProcess> &arp);

// Tests put a list of their own in place of the system's; null restores it.
typedef void (*OSProcessListProvider)(std::vector<OSRunningProcess> &arp);
void osSetProcessListProvider(OSProcessListProvider pf);
