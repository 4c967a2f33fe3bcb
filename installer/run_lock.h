#pragma once
// One setup or uninstaller of a product at a time: both change the same
// folder, record, shortcuts and registry values, and a second run beside the
// first breaks what either of them leaves.

#include "core/strings/string.h"
#include "core/types.h"

#include <functional>
#include <memory>

class COsHeldFolder;

// The program's own run takes the lock; a run without this call (a test's)
// does not.
void insUseRunLock(void);
// Takes the product's lock for the rest of the process (it goes with the
// process, however it ends). FALSE when another run of the product holds it;
// that run has been named to the user in a message box then. A lock that
// cannot be made at all is logged and not held against the run; a product
// without a name ("ProductNameShort", else "ProductNameLong") takes none.
BOOL insTakeRunLock(void);

// One setup or uninstaller in a folder at a time, of any user: the per-user
// lock above cannot see another user's run. The lock is the file
// "Installation.lock" in the folder (virtual, ending "/"), made readable to
// everyone so that another user can test it, and held until the process
// ends; a missing folder is made for it. FALSE when it cannot be taken:
// another run holds it, a symbolic link has its name, or anything else
// keeps it from being locked (a folder or a pipe at its name, a folder this
// user may not write); with bTell the user has been told then, and nothing
// was changed. A folder that cannot be made is logged and not held against
// the run, whose own steps then meet the same refusal. A folder the lock
// makes is given to fnNoteMadeFolder (the folder, and the folder found on
// the way) before the lock file is made in it; when that returns FALSE the
// folder goes again and the lock is not taken (nobody was told then). A
// lock still held on a folder that was removed since is let go first.
using InsNoteMadeFolder = std::function<BOOL(const CHAR *strFolder, const CHAR *strFound)>;
BOOL insTakeDestinationLock(const CHAR *strFolder, BOOL bTell = TRUE, const InsNoteMadeFolder &fnNoteMadeFolder = {});
constexpr const CHAR *INS_DESTINATION_LOCK = "Installation.lock";
// Deletes the lock's file while still holding the lock, so that the folder
// can go; the lock itself is held on until it is let go.
void insDeleteDestinationLockFile(void);
// Deletes the lock's file (when still there) and lets the lock go: nothing
// of the run is left. At the process's end this happens by itself.
void insReleaseDestinationLock(void);
// Whether the lock made the folder; strFound is then the folder it found on
// the way (the first that existed), which undoing the installation's folder
// goes back to.
BOOL insFolderMadeForLock(const CHAR *strFolder, CString &strFound);
// A killed run made the folder the lock holds, from the folder found then:
// this run counts as having made it.
void insAdoptMadeFolder(const CHAR *strFolder, const CHAR *strFound);

// The lock of a folder this run does not work in, held while a killed run
// there is taken back. FALSE when it cannot be taken (another run holds
// it, a link or anything else that is no lock file has its name): that
// folder is then left alone. A missing lock file is made; the lock file goes
// when the lock is let go only when this run made it or the killed run's
// journal was found to be this user's (MayDelete), and before that when the
// folder it lies in is about to go (DeleteLockFile).
class COtherFolderLock {
public:
  COtherFolderLock(void) = default;
  ~COtherFolderLock(void);
  COtherFolderLock(const COtherFolderLock &) = delete;
  COtherFolderLock &operator=(const COtherFolderLock &) = delete;
  BOOL Take(const CHAR *strFolder);
  void MayDelete(void) { ofl_bMayDelete = TRUE; }
  // Deletes the lock file while the lock is still held.
  void DeleteLockFile(void);

private:
  SLONG ofl_hFile = -1;
  CString ofl_strNative;
  // The folder, held while the lock is: the lock file is deleted beneath it.
  std::shared_ptr<COsHeldFolder> ofl_phfFolder;
  BOOL ofl_bMayDelete = FALSE;
  BOOL ofl_bDeleted = FALSE;
};
