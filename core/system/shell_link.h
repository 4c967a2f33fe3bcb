#pragma once
// Shortcut files, built as bytes for the caller to write: a shell link in the
// documented binary format (".lnk"), or a freedesktop desktop entry
// (".desktop"), the launcher a Linux desktop shows.

#include "core/types.h"

#include <string>

struct SysShellLink {
  std::string sl_strTarget;       // native path of what the link starts
  std::string sl_strArguments;    // command-line arguments; empty for none
  std::string sl_strDescription;  // the tooltip or comment
  std::string sl_strIconFile;     // native path; empty for the target's own icon
  INDEX sl_iIcon = 0;             // icon index within the icon file
  std::string sl_strName;         // the name a desktop entry shows
  BOOL sl_bAddress = FALSE;       // the target is a web address, not a path
};

// The shell-link file: header, link info with the local base path, and the
// description, arguments and icon location as Unicode strings.
std::string sysBuildShellLink(const SysShellLink &sl);
// The desktop entry: "Type=Application" with a quoted "Exec" line when
// bExecutable, else "Type=Link" with the target's file URL (or, for an
// address, the address itself).
std::string sysBuildDesktopEntry(const SysShellLink &sl, BOOL bExecutable);
