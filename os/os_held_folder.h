#pragma once
// A folder held open for as long as a run changes it, and every change made
// in it relative to that hold, never by a path string: names are resolved
// beneath the folder by the kernel, so that no symbolic link and no ".."
// leads a change out of it, and what a name leads to cannot change between a
// check and the change that follows. Names are relative to the held folder,
// "/"-separated. Calls that can fail return the error number (errno), 0 on
// success; calls that return a descriptor return the negated error number
// instead. A symbolic link on the way or at the name gives ELOOP, a way out
// of the folder EXDEV.

#include "core/types.h"
#include "os/os_file.h"

#include <cstdio>
#include <string>
#include <vector>

// What a file was when it was placed, to tell whether the name still leads
// to it; -1 where not known.
struct OsFileStamp {
  SQUAD ofs_slSize = -1;
  SQUAD ofs_slTime = -1;  // last modification, nanoseconds since 1970 UTC
};

class COsHeldFolder {
public:
  COsHeldFolder(void) = default;
  ~COsHeldFolder(void);
  COsHeldFolder(const COsHeldFolder &) = delete;
  COsHeldFolder &operator=(const COsHeldFolder &) = delete;

  // Holds the folder at the native path; a path that is itself a link (or
  // passes links) holds the folder behind it. 0 or errno.
  SLONG Hold(const char *strPath);
  void Release(void);
  BOOL IsHeld(void) const { return hf_hFolder >= 0; }
  // Whether the two hold one folder (reached by two paths, a link among them).
  BOOL HoldsSameFolderAs(const COsHeldFolder &hf) const;
  // Whether the held folder was removed since it was held.
  BOOL WasRemoved(void) const;
  // The native path the folder was held by, without a trailing "/".
  const std::string &GetPath(void) const { return hf_strPath; }
  // The native path of a name, as a user reads it.
  std::string PathOf(const std::string &strName) const;

  // The name as it is on disk: each part the exact name when there is one,
  // else the one entry whose name matches it ignoring ASCII case. 0 (also
  // when nothing matches from some part on: those parts stay as given) or
  // errno. With bResolveLeaf FALSE the last part stays exactly as given
  // (a name the caller makes itself), and no folder is searched for it.
  // With pslInfo, what the name found is, as GetInfo tells it, where the
  // search looked at it anyway: 0 and pofi filled, or ENOENT; -1 where it
  // did not look.
  SLONG FindName(const std::string &strName, std::string &strOnDisk, BOOL bResolveLeaf = TRUE,
                 SLONG *pslInfo = nullptr, OsFileInfo *pofi = nullptr) const;
  // The names in the folder (relative to the held one; "" for the held one
  // itself), without "." and "..": 0 or errno.
  SLONG ListFolder(const std::string &strFolder, std::vector<std::string> &astrNames) const;
  // What the name itself is (a link is looked at, not followed).
  SLONG GetInfo(const std::string &strName, OsFileInfo &ofi) const;

  // A new file, only when nothing (not even a link) has the name, with
  // exactly the permission bits ulMode: a descriptor for writing, or -errno.
  SLONG CreateFile(const std::string &strName, ULONG ulMode);
  // An existing regular file for reading: a descriptor or -errno; its size
  // goes to pslSize when given.
  SLONG OpenForReading(const std::string &strName, SQUAD *pslSize = nullptr) const;
  // A file written where it lies (appended to, or bReplace: emptied first),
  // made when missing with the bits ulMode: a descriptor for writing, or
  // -errno. A file with more than one name is refused (EMLINK): writing it
  // would change what the other names show.
  SLONG OpenInPlace(const std::string &strName, BOOL bReplace, ULONG ulMode, SQUAD *pslSize = nullptr);
  // Deletes the name, only while it is the file stamped (size and
  // modification time; ESTALE when not, EISDIR for a folder). With no stamp
  // given (null), any file but a folder goes.
  SLONG DeleteFile(const std::string &strName, const OsFileStamp *pofs);
  // Gives the file the new name: never over an existing name (EEXIST), or,
  // with bReplace, over the file there in one step.
  SLONG Rename(const std::string &strOld, const std::string &strNew, BOOL bReplace);
  SLONG MakeFolder(const std::string &strName);
  // Removes an empty folder (ENOTEMPTY when it is not).
  SLONG RemoveFolder(const std::string &strName);
  // Opens (creating when missing, with exactly the bits ulMode) the file and
  // takes an exclusive lock on it that lasts until the descriptor is closed,
  // as osFileLockExclusive does, beneath the held folder: the descriptor,
  // -EWOULDBLOCK when another holds the lock, or -errno.
  SLONG LockFile(const std::string &strName, ULONG ulMode);
  // Deletes the locked file while its lock is held, when the name still
  // leads to it: 0 or errno.
  SLONG DeleteLocked(SLONG hFile, const std::string &strName);
  // Makes the folder's entries (a rename in it) durable.
  SLONG SyncFolder(const std::string &strFolder) const;
  // Makes the held folder's volume durable.
  SLONG SyncVolume(void) const;

private:
  // The folder that holds the name, opened beneath the held one (O_PATH
  // unless bList), and the name's last part: a descriptor or -errno.
  SLONG OpenParent(const std::string &strName, std::string &strLeaf, BOOL bList = FALSE) const;

  SLONG hf_hFolder = -1;
  std::string hf_strPath;
};

// Whether the stamp is what the file information shows.
BOOL osStampMatches(const OsFileStamp &ofs, const OsFileInfo &ofi);
// The stamp of what the file information shows.
OsFileStamp osStampOf(const OsFileInfo &ofi);

// A stream of the C runtime (mode text "a", "w" or "r") on the open file,
// which it then owns: null with the error number in slError, the descriptor
// closed.
FILE *osFileStreamOfDescriptor(SLONG hFile, const char *strMode, SLONG &slError);
