#pragma once
// Operations that change or inspect the disk. They take virtual paths unless
// the name says "native"; every name is matched on disk ignoring ASCII case.
// Failures of changes throw a CSimpleException whose translated message ends
// with the system's text for the error; queries answer through their result.

#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"
#include "core/time/time.h"

// The running executable's full native path.
CString filGetModuleFileName(void);
const CHAR *filGetNativeSeparator(void);

// Creates one folder; false when it cannot.
BOOL filCreateNativeDirectory(const CHAR *strNative);
// A disk folder (a final separator does not matter); when the disk knows no
// such path at all, a folder of the mounted archives.
BOOL filNativeDirectoryExists(const CHAR *strNative);
// A file or folder on disk; every ".module" name counts as existing.
BOOL filFileExistsOnDisk(const CHAR *strPath);
// Exists and has no write permission bit at all.
BOOL filIsFileReadOnly(const CHAR *strPath);

void filDeleteFile(const CHAR *strPath);
// Removes an empty folder.
void filDeleteDirectory(const CHAR *strPath);
// Removes a folder with everything in it, from the disk only. A symbolic
// link inside is removed itself and never followed.
void filDeleteDirectoryTree(const CHAR *strFolder);
// Moves a file, never replacing an existing destination; the destination's
// folders are created first.
void filRenameFile(const CHAR *strSource, const CHAR *strDestination);

// The last-write time; false when the file cannot be found.
BOOL filGetNativeFileTime(const CHAR *strPath, Time &tmFile);
// Bytes available on the volume that holds the path (or its nearest existing
// folder); 0 when unknown.
SQUAD filGetDiskFreeSpace(const CHAR *strPath);
// The fixed drives as virtual paths: the one root "$/".
CStaticStackArray<CString> filGetDriveRoots(void);
// The folder's entries on disk as virtual paths (folders end "/") whose
// whole path matches the pattern, sorted by name.
CStaticStackArray<CString> filListDiskDirectory(const CHAR *strFolder, const CHAR *strPattern);
// The module libraries of the folder as "Bin/" + name + ".module".
CStaticStackArray<CString> filListModules(const CHAR *strFolder);

// The native path of a virtual one as it is on disk (see native_case.h).
CString filGetDiskPath(const CHAR *strVirtual);
