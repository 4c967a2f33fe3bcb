#pragma once
// Virtual paths: UTF-8, "/" separators, relative to the root folder unless
// they begin with "$", which marks an absolute native path ("$/home/x" is
// the native "/home/x"). A folder path ends with "/". Names compare ignoring
// ASCII case. "Bin/" + name + ".module" names a module's library in the
// executable's folder.
//
// The root, the executable's folder (native and virtual) and its file name
// are set once at start-up, before other threads run, and only read after.

#include "core/strings/string.h"

// The native separator.
constexpr CHAR FIL_NATIVE_SEPARATOR = '/';
// What the root folder becomes when the core option "norootdir" is set.
constexpr const CHAR *FIL_FORBIDDEN_ROOT = "<forbidden>";
// The file extension of a module's library on disk.
constexpr const CHAR *FIL_MODULE_LIBRARY_EXT = ".so";

CString filGetRootDirectory(void);
void filSetRootDirectory(const CHAR *strRoot);
// The executable's folder as a native path ending "/".
CString filGetBinaryHardPath(void);
// The executable's folder as a virtual path ("Bin/" or the "$" form).
CString filGetBinarySoftPath(void);
// The executable's file name.
CString filGetBinaryName(void);

CString filVirtualToNativePath(const CHAR *strVirtual);
CString filNativeToVirtualPath(const CHAR *strNative);
// The folder above a file or folder, as a virtual path; "$/" above the
// native root.
CString filGetParentDirectory(const CHAR *strVirtual);

// Sets the paths from the running executable's location and logs them.
void filInitPaths(void);
// The same for an executable at the given native path.
void filInitPathsForExecutable(const CHAR *strExecutable);
