#pragma once
// The shell folders an installer asks the registry for (the desktop and the
// programs menu, the user's own and everyone's), answered from the desktop's
// user folders when the registry store holds no value for them.

#include "core/system/registry_store.h"

// TRUE and the native folder when the key is a shell-folder key ("...\Shell
// Folders" or "...\User Shell Folders") and the value one of the known folders.
BOOL sysGetDefaultShellFolder(RegRootKey rrk, const std::string &strKey, const std::string &strName,
                              std::string &strFolder);

// The user folder named by XDG_<strKind>_DIR in the user-dirs file, else
// $HOME/strDefault.
std::string sysGetUserFolder(const std::string &strKind, const std::string &strDefault);
