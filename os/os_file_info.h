#pragma once
// What the system's file status says, as the OS layer gives it: shared by
// the look-ups by path and those beneath a held folder.

#include "os/os_file.h"

#include <sys/stat.h>

void osFillFileInfo(const struct stat &st, OsFileInfo &ofi);
