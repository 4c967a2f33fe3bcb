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

// Whether the process whose executable is at the path is asked about.
typedef BOOL (*OSProcessFilter)(const char *strExecutable, void *pvData);

// Every process but this one whose executable can be read; another user's
// process, which cannot be read, is left out. With a filter, so are the
// processes it does not want, and their command names are not read at all:
// a machine runs hundreds of processes and the caller looks for a few.
void osListRunningProcesses(std::vector<OSRunningProcess> &arp, OSProcessFilter pfWanted = nullptr,
                            void *pvData = nullptr);

// Tests put a list of their own in place of the system's; null restores it.
typedef void (*OSProcessListProvider)(std::vector<OSRunningProcess> &arp);
void osSetProcessListProvider(OSProcessListProvider pf);
