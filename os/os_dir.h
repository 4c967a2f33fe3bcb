#pragma once
// Folders by native path: create, remove, list, make a rename in them
// durable, and the free space of the volume that holds a path. Calls that can
// fail return the error number (errno), 0 on success.

#include "core/types.h"

SLONG osCreateDirectory(const char *strPath);
// Removes an empty folder.
SLONG osRemoveDirectory(const char *strPath);
// Makes the folder's entries (a rename or creation in it) durable.
SLONG osSyncDirectory(const char *strPath);
// Makes everything written to the volume that holds the folder durable.
SLONG osSyncVolume(const char *strPath);

// One folder entry; "." and ".." are never reported.
struct OsDirEntry {
  const char *ode_strName;
  BOOL ode_bDirectory;  // a folder, or a symbolic link to one
  BOOL ode_bSymlink;    // the entry itself is a symbolic link
};
typedef void (*OsDirCallback)(const OsDirEntry &ode, void *pvData);
// Calls the callback for every entry, in the system's order: 0 or errno when
// the folder cannot be read.
SLONG osListDirectory(const char *strPath, OsDirCallback pfCallback, void *pvData);

// Bytes available to the caller on the volume of the path, or -errno.
SQUAD osGetFreeSpace(const char *strPath);
