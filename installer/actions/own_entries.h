#pragma once
// Whether an entry of a journal or an installation record is the
// installation's own. Both files lie in a folder others may write, so what
// they list is evidence of what a run made, never a command: an entry is
// taken back only where the installation itself could have made it, and
// anything else is left in place, logged and noted for the last page.

#include "core/strings/string.h"
#include "core/types.h"

#include <vector>

// The folder of the installation being taken back (virtual, ending "/"):
// the folder of an unfinished installation being taken back, else the
// folder of the record an uninstallation loaded, else the destination.
CString insInstallationFolder(void);
// While an unfinished installation in another folder than the destination
// is taken back, that folder is the installation's; "" ends that.
void insSetFolderTakenBack(const CHAR *strFolder);

// Whether the path lies under the folder (virtual) with no symbolic link
// between them: the folder itself may be a link, nothing below it may be.
BOOL insLiesUnderWithoutLinks(const CHAR *strPath, const CHAR *strFolder);

// The entries left in place so far by the undo pass running now, as the
// user reads them; the pass clears the list when it starts.
std::vector<CString> &insRefusedEntries(void);
// Names as a page lists them: the first few, then "...".
CString insNamesForPage(const std::vector<CString> &astrNames);
// Leaves the entry: logs why, notes it, and throws CUndoRefusedException.
[[noreturn]] void insRefuseEntry(const CHAR *strEntry, const CHAR *strWhy);

// Each throws through insRefuseEntry when the entry is not the
// installation's own.
// A file the installation placed: under its folder with no link on the way,
// and still the file it placed (size and modification time as recorded; an
// entry that recorded neither proves nothing).
void insRequireOwnFile(const CHAR *strPath, SQUAD sqPlacedSize, SQUAD sqPlacedTime);
// One of the installation's own files of a fixed name ("Installation.dat",
// ...): that name, inside the installation with no link on the way.
void insRequireOwnFixedFile(const CHAR *strPath, const CHAR *strName);
// A folder that an undo may remove: inside the installation or a shell
// folder a shortcut goes to.
void insRequireOwnFolder(const CHAR *strPath);
// A shortcut at a name the ini files declare.
void insRequireDeclaredShortcut(const CHAR *strLinkFile);
// A registry value the ini files declare.
void insRequireDeclaredRegistryValue(const CHAR *strKey);
// The backup an undo may bring back: the entry's, when it is one of the
// names derived from the file for its backups. Any other name in the entry
// is noted and left alone, and nothing is brought back. "" when the entry
// kept none.
CString insOwnBackupOf(const CHAR *strPath, const CHAR *strRecordedBackup);
