#pragma once
// The one way the installer and the uninstaller change the disk in the
// installation folder and the shortcut folders: each of those folders is held
// open for the whole run, and every change is made beneath it, by a name
// relative to it, never by a path string that a link or a ".." could lead
// elsewhere between a check and the change. A path that lies in none of them
// is not changed at all.

#include "core/strings/string.h"
#include "core/types.h"
#include "os/os_held_folder.h"

#include <string>

// A path (virtual) as the door reaches it: the held folder it lies in and its
// name beneath it as it is on disk (its case resolved once, so that what is
// checked and what is changed are one name).
struct InsDoorName {
  COsHeldFolder *dn_phf = nullptr;
  std::string dn_strName;
  // The name's native path, as a user reads it.
  CString Shown(void) const;
};

// 0 with the door's name filled, or errno: EXDEV when the path lies in no
// folder the run may change, ENOENT when that folder is not there (yet).
SLONG insDoorFind(const CHAR *strVirtual, InsDoorName &dn);
// Throws a CFileException (the message and the path) when insDoorFind fails.
InsDoorName insDoorRequire(const CHAR *strMessage, const CHAR *strVirtual);
// insDoorFind and insDoorRequire for one of the installer's own derived
// names (part files, backups, kept changed files): the installer makes
// them itself, exactly as named, so their last part is taken as given and
// never for a user's file whose name differs from it only in case.
SLONG insDoorFindOwn(const CHAR *strVirtual, InsDoorName &dn);
InsDoorName insDoorRequireOwn(const CHAR *strMessage, const CHAR *strVirtual);
// insDoorRequire, and what the name found is (slInfo 0 with ofi filled, or
// errno), in one look where the search looks at it anyway.
InsDoorName insDoorRequireInfo(const CHAR *strMessage, const CHAR *strVirtual, OsFileInfo &ofi, SLONG &slInfo);
// Whether the path lies beneath a folder the run may change.
BOOL insDoorReaches(const CHAR *strVirtual);
// 0 when the path lies beneath a folder the run may change with no link on
// its way and no ".." leading out (its own name may be a link; folders not
// made yet count as on its way); else EXDEV or ELOOP; ENOENT when that
// folder is not there (yet).
SLONG insDoorCheckWay(const CHAR *strVirtual);
// Throws a CFileException naming the path when insDoorCheckWay refuses it:
// nothing is written where its undo could not reach.
void insDoorRequireWay(const CHAR *strVirtual);
// Throws a CFileException naming the path when a symbolic link has the name
// of one of the installer's own files, or lies on the way to it.
void insDoorRefuseLinkAt(const CHAR *strVirtual);
// Whether the two paths are one name beneath one held folder.
BOOL insDoorSameName(const CHAR *strA, const CHAR *strB);
// The held folders are let go (the run ends, or a test's run does).
void insDoorCloseAll(void);

// A file the installer writes in place (its journals and log): the
// descriptor, or -errno (EMLINK when the file has other names, ELOOP when a
// link has its name).
SLONG insDoorOpenInPlace(const CHAR *strVirtual, BOOL bReplace, ULONG ulMode, SQUAD *pslSize = nullptr);
// Deletes one of the installer's own files of a fixed name: 0 or errno.
SLONG insDoorDeleteOwnFile(const CHAR *strVirtual);

// The first of the installer's derived names for the file (strSuffix, then
// strSuffix + "-2", "-3", ...) that nothing has on disk (found as
// insDoorFindOwn finds it): the name a user's own file has is never taken
// for the installer's. Virtual; "" when none of the first thousand is free.
CString insDoorFreeDerivedName(const CHAR *strVirtual, const CHAR *strSuffix);
// Whether the name (virtual) is one of the names insDoorFreeDerivedName
// gives for the file.
BOOL insIsDerivedName(const CHAR *strDerived, const CHAR *strVirtual, const CHAR *strSuffix);
