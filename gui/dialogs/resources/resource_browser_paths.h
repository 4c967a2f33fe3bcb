#pragma once
// Browser paths: the one kind of text with which the resource browser names
// everything it shows. "@" is the top (the root folder, the empty path, and
// the custom trees); "$/" the top of the disks; disk paths are virtual paths
// (folders end with "/"); "<tree file>/dir/.../" names a custom directory;
// "file|" a file as a container of resources and "file|name" one of them.
// Comparisons ignore ASCII case. The functions keep no state of their own.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/meta/types/meta_pointer.h"
#include "core/strings/string.h"

enum ResourcePathKind : INDEX {
  RPK_TOP = 0,          // "@"
  RPK_DISK = 1,         // disk and resource-file paths, "$/" and the empty path among them
  RPK_CUSTOM_TREE = 2,  // begins with "<"
};

// Classification and naming.
BOOL guiIsResourceRootPath(const char *strPath);
BOOL guiIsDriveRootPath(const char *strPath);
ResourcePathKind guiGetResourcePathKind(const char *strPath);
// TRUE for a place the browser can open: an existing folder or custom
// directory, a "file|" path, "@" and the empty path; FALSE for plain files.
BOOL guiResourcePathExists(const char *strPath);
CString guiGetResourcePathRoot(const char *strPath);
// With bTop, the parent of the root folder is "@".
CString guiGetResourcePathParent(const char *strPath, BOOL bTop);
CString guiGetResourcePathName(const char *strPath);
CString guiGetResourcePathDisplayPath(const char *strPath);
IDENT guiGetResourcePathIcon(const char *strPath, BOOL bChecked);

// Listing and searching.
BOOL guiListResourcePath(const char *strPath, const CString &strFileMask, CStaticStackArray<CString> &astrList);
// Appends a new CString (the caller's, made by type) per matching file.
BOOL guiFindResourceFiles(const char *strPath, const CString &strFileMask, CStaticStackArray<CMetaPointer> &ampFound);

// Editing; the browser saves the custom trees after a change succeeded.
BOOL guiCreateResourceDirectory(const char *strParentPath, const char *strName, CString &strNewPath);
BOOL guiAddFileToCustomDirectory(const char *strDirectoryPath, const char *strFilePath);
BOOL guiRenameCustomDirectory(const char *strPath, const char *strNewName, CString &strNewPath);
BOOL guiCopyToCustomTree(const char *strSourcePath, const char *strTargetPath);
BOOL guiDeleteFromCustomTree(const char *strParentPath, const char *strItemPath);
