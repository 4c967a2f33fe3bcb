#pragma once
// Virtual paths ("/"-separated; a trailing "/" names a folder) and file names.
// Comparisons ignore ASCII case. Every operation works on its arguments only.

#include "core/strings/string.h"

// The folder part including its final "/"; empty when there is no "/".
CString strGetPath(const char *strPath);
// The path without its folder part.
CString strGetFileNameExt(const char *strPath);
// The file name without folder and without extension.
CString strGetFileName(const char *strPath);
// The extension of the file name, "." included; empty when it has none.
CString strGetFileExt(const char *strPath);
// The name of the last folder of a path that ends in "/"; empty otherwise.
CString strGetLastDirName(const char *strPath);
// The path up to its last "." anywhere in it; unchanged when it has none.
CString strRemoveExt(const char *strPath);

// True for the characters allowed in file names; false for the terminator.
BOOL strIsValidFileNameChar(CHAR ch);
// True when every character is allowed (also for the empty name).
BOOL strIsValidFileName(const char *strName);
