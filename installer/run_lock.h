#pragma once
// One setup or uninstaller of a product at a time: both change the same
// folder, record, shortcuts and registry values, and a second run beside the
// first breaks what either of them leaves.

#include "core/types.h"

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
// ends; a missing folder is made for it. FALSE when another run holds it or
// a symbolic link has its name: the user has been told then, and nothing was
// changed. A lock that cannot be made at all (a folder this user may not
// write) is logged and not held against the run, whose own steps then meet
// the same refusal.
BOOL insTakeDestinationLock(const CHAR *strFolder);
constexpr const CHAR *INS_DESTINATION_LOCK = "Installation.lock";
// Deletes the lock's file while still holding it, then lets the lock go:
// nothing of the run is left, and the folder can go. At the process's end
// this happens by itself.
void insReleaseDestinationLock(void);
// Whether the lock made the folder; strFound is then the folder it found on
// the way (the first that existed), which undoing the installation's folder
// goes back to.
BOOL insFolderMadeForLock(const CHAR *strFolder, CString &strFound);
// A killed run made the folder the lock holds, from the folder found then:
// this run counts as having made it.
void insAdoptMadeFolder(const CHAR *strFolder, const CHAR *strFound);

// The lock of a folder this run does not work in, taken while a killed run
// there is taken back. FALSE when another run holds it or a link has its
// name: that folder is then left alone. The killed run's lock file goes at
// once (its folder may go with the run), the lock is held until the end.
class COtherFolderLock {
public:
  COtherFolderLock(void) = default;
  ~COtherFolderLock(void);
  COtherFolderLock(const COtherFolderLock &) = delete;
  COtherFolderLock &operator=(const COtherFolderLock &) = delete;
  BOOL Take(const CHAR *strFolder);

private:
  SLONG ofl_hFile = -1;
};
