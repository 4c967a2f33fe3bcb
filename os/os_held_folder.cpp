/*
 * Carries out file operations on names beneath a folder held open by descriptor, so they stay in
 * that folder even when its path is renamed or replaced. Hold must succeed first; until then
 * operations on names fail with EBADF. Most of them let OpenParent open the folder part of the
 * name, with the kernel refusing links and ways out, and then act on the last part relative to
 * that descriptor. FindName turns a name as written into its spelling on disk. The path text kept
 * beside the descriptor serves only to report changes, not to reach files.
 */
#include "os/os_held_folder.h"
#include "os/os_file.h"
#include "os/os_file_info.h"
#include "os/os_file_lock.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>

namespace {
// Gives a positive errno or 0; the functions here that return a descriptor negate it.
SLONG InjectedFault(INDEX iPoint) { return os_pfFileFault != nullptr ? os_pfFileFault(iPoint) : 0; }

// Beneath the descriptor, with no link anywhere on the way: the kernel
// refuses both in the same step that opens.
int OpenBeneath(int hFolder, const char *strName, int iFlags) {
  struct open_how oh;
  // The mode field stays 0, as openat2 demands for flags without O_CREAT. Files are therefore
  // created with openat in a parent opened here, not by this function.
  std::memset(&oh, 0, sizeof(oh));
  oh.flags = UQUAD(iFlags | O_CLOEXEC);
  oh.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  long lResult;
  do {
    lResult = syscall(SYS_openat2, hFolder, strName, &oh, sizeof(oh));
  } while (lResult < 0 && errno == EINTR);
  return lResult < 0 ? -errno : int(lResult);
}

// Closes a folder descriptor on every way out of a function. It may also carry a negated error
// number, which callers read from d_h and the destructor skips. A copy would close the same
// descriptor twice.
struct Descriptor {
  int d_h;
  ~Descriptor() {
    if (d_h >= 0) close(d_h);
  }
};

BOOL SameNameIgnoringCase(const char *strA, const std::string &strB) {
  // The lengths are compared first, as strncasecmp alone would take "foobar" for a match of "foo".
  return std::strlen(strA) == strB.size() && strncasecmp(strA, strB.c_str(), strB.size()) == 0;
}

// The entry of the folder whose name matches ignoring ASCII case: "" when
// none does.
std::string FindEntryIgnoringCase(int hFolder, const std::string &strPart) {
  // Needs a descriptor opened for reading, as O_PATH cannot be listed, and one not listed before,
  // because each read moves its position on. If several names differ only in case, the first in
  // the folder's own order wins.
  constexpr size_t CT_BUFFER = 32768;
  const std::unique_ptr<char[]> pach(new char[CT_BUFFER]);
  for (;;) {
    const long ctRead = syscall(SYS_getdents64, hFolder, pach.get(), CT_BUFFER);
    if (ctRead < 0 && errno == EINTR) continue;
    // The end of the folder and a read error both count as no match.
    if (ctRead <= 0) return std::string();
    for (long iAt = 0; iAt < ctRead;) {
      const struct dirent64 *pde = reinterpret_cast<const struct dirent64 *>(pach.get() + iAt);
      // Records vary in length, so each one's own d_reclen leads to the next.
      iAt += pde->d_reclen;
      if (SameNameIgnoringCase(pde->d_name, strPart)) return pde->d_name;
    }
  }
}

// The folder part of a name: "" for a name in the held folder itself.
std::string FolderOf(const std::string &strName) {
  // "a/b/c" gives "a/b".
  const size_t iSlash = strName.rfind('/');
  return iSlash == std::string::npos ? std::string() : strName.substr(0, iSlash);
}

BOOL IsPlainPart(const std::string &str) {
  return !str.empty() && str != "." && str != ".." && str.find('/') == std::string::npos;
}

// A name of plain parts only: no empty part, no "." or "..".
BOOL IsPlainPath(const std::string &str) {
  // The <= grants one more pass after a final slash: for "a/" iAt becomes 2, the size, and the
  // empty part found there gives FALSE. An empty name fails the same way, while "a" leaves iAt at
  // 2, past its size of 1, and ends the loop.
  for (size_t iAt = 0; iAt <= str.size();) {
    size_t iEnd = str.find('/', iAt);
    if (iEnd == std::string::npos) iEnd = str.size();
    if (!IsPlainPart(str.substr(iAt, iEnd - iAt))) return FALSE;
    iAt = iEnd + 1;
  }
  return TRUE;
}
}  // namespace

// Compares size and modification time only; the contents are not read.
BOOL osStampMatches(const OsFileStamp &ofs, const OsFileInfo &ofi) {
  const OsFileStamp ofsNow = osStampOf(ofi);
  return ofs.ofs_slSize == ofsNow.ofs_slSize && ofs.ofs_slTime == ofsNow.ofs_slTime;
}

OsFileStamp osStampOf(const OsFileInfo &ofi) {
  OsFileStamp ofs;
  ofs.ofs_slSize = ofi.ofi_slSize;
  // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
  ofs.ofs_slTime = ofi.ofi_slModifiedSec * 1000000000 + ofi.ofi_slModifiedNsec;
  return ofs;
}

COsHeldFolder::~COsHeldFolder(void) { Release(); }

// Lets go of the former folder first, so a failed call leaves nothing held.
SLONG COsHeldFolder::Hold(const char *strPath) {
  Release();
  int hFolder;
  do {
    // O_PATH needs no read permission on the folder, but such a descriptor serves only as a
    // starting point and for fstat. Listing and syncing therefore open the folder again.
    hFolder = open(strPath, O_PATH | O_DIRECTORY | O_CLOEXEC);
  } while (hFolder < 0 && errno == EINTR);
  if (hFolder < 0) return errno;
  hf_hFolder = hFolder;
  // Trailing slashes are cut so that PathOf adds just one: "/a/b//" becomes "/a/b", while "/"
  // stays.
  hf_strPath = strPath;
  while (hf_strPath.size() > 1 && hf_strPath.back() == '/') hf_strPath.pop_back();
  return 0;
}

// Harmless to call twice: the descriptor is set to -1 once closed.
void COsHeldFolder::Release(void) {
  if (hf_hFolder >= 0) close(hf_hFolder);
  hf_hFolder = -1;
  hf_strPath.clear();
}

BOOL COsHeldFolder::HoldsSameFolderAs(const COsHeldFolder &hf) const {
  // Compared with itself, a folder is the same only if one is held at all. Otherwise both
  // descriptors are open, so neither inode number can have been reused for another folder.
  if (&hf == this) return hf_hFolder >= 0;
  struct stat stThis, stOther;
  return hf_hFolder >= 0 && hf.hf_hFolder >= 0 && fstat(hf_hFolder, &stThis) == 0 && fstat(hf.hf_hFolder, &stOther) == 0 &&
         stThis.st_dev == stOther.st_dev && stThis.st_ino == stOther.st_ino;
}

BOOL COsHeldFolder::WasRemoved(void) const {
  struct stat st;
  // A removed folder lives on while it is held, but with no links left. A rename keeps its link
  // count, so it does not count as removal.
  return hf_hFolder >= 0 && fstat(hf_hFolder, &st) == 0 && st.st_nlink == 0;
}

// Built from the path given to Hold, which does not follow a later rename of the folder.
std::string COsHeldFolder::PathOf(const std::string &strName) const {
  return strName.empty() ? hf_strPath : hf_strPath + "/" + strName;
}

// Splits "a/b/c" into the parent "a/b", returned as an open descriptor the caller must close, and
// the leaf "c". Only the leaf is checked here, since later calls use it without the kernel's
// beneath rule; the parent is left to OpenBeneath.
SLONG COsHeldFolder::OpenParent(const std::string &strName, std::string &strLeaf, BOOL bList) const {
  if (hf_hFolder < 0) return -EBADF;
  const size_t iSlash = strName.rfind('/');
  strLeaf = iSlash == std::string::npos ? strName : strName.substr(iSlash + 1);
  if (!IsPlainPart(strLeaf)) return -EINVAL;
  const std::string strParent = iSlash == std::string::npos ? "." : strName.substr(0, iSlash);
  // O_PATH is enough for acting on names within the parent; only listing it needs a readable
  // descriptor.
  return OpenBeneath(hf_hFolder, strParent.empty() ? "." : strParent.c_str(),
                     (bList ? O_RDONLY | O_NONBLOCK : O_PATH) | O_DIRECTORY);
}

// Tries the cheap ways first: the exact name, then its folder as written with only the leaf looked
// up, and last a walk part by part. A missing name is no error: the result is then the name to
// create, with the folders found spelled as on disk.
SLONG COsHeldFolder::FindName(const std::string &strName, std::string &strOnDisk, BOOL bResolveLeaf, SLONG *pslInfo,
                              OsFileInfo *pofi) const {
  if (hf_hFolder < 0) return EBADF;
  strOnDisk.clear();
  SLONG slInfoUnused;
  OsFileInfo ofiUnused;
  SLONG &slInfo = pslInfo != nullptr ? *pslInfo : slInfoUnused;
  OsFileInfo &ofi = pofi != nullptr ? *pofi : ofiUnused;
  // -1 means the status was not determined, 0 that ofi is filled, and ENOENT that nothing has the
  // name.
  slInfo = -1;
  struct stat st;
  // The exact name, there with no link on the way: nothing to resolve, in
  // one look (every file a run writes is found so once it is there).
  if (IsPlainPath(strName)) {
    if (bResolveLeaf) {
      // O_PATH with O_NOFOLLOW opens a link at the last part as itself, so the status can be that
      // of a link. Any failure here just leads on to the slower ways.
      const Descriptor dExact{OpenBeneath(hf_hFolder, strName.c_str(), O_PATH | O_NOFOLLOW)};
      if (dExact.d_h >= 0) {
        strOnDisk = strName;
        if (pslInfo != nullptr && fstat(dExact.d_h, &st) == 0) {
          osFillFileInfo(st, ofi);
          slInfo = 0;
        }
        return 0;
      }
    }
    // Its folder as written, and only the last part to resolve (as with a
    // new file of a run).
    const size_t iSlash = strName.rfind('/');
    const std::string strLeaf = iSlash == std::string::npos ? strName : strName.substr(iSlash + 1);
    // Matching the leaf means listing the folder, hence the readable open in that case.
    const Descriptor dFolder{OpenBeneath(hf_hFolder, iSlash == std::string::npos ? "." : strName.substr(0, iSlash).c_str(),
                                         (bResolveLeaf ? O_RDONLY | O_NONBLOCK : O_PATH) | O_DIRECTORY)};
    // The folder exists, the leaf is to stay as written and no status is wanted, so there is
    // nothing left to look at.
    if (dFolder.d_h >= 0 && !bResolveLeaf && pslInfo == nullptr) {
      strOnDisk = strName;
      return 0;
    }
    if (dFolder.d_h >= 0) {
      std::string strFound = strLeaf;
      SLONG slLeaf = fstatat(dFolder.d_h, strLeaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
      // For "Data/readme.txt" with README.TXT on disk, the exact look gives ENOENT, the search
      // finds the entry and the result is "Data/README.TXT". Without a match the leaf keeps the
      // spelling asked for.
      if (slLeaf == ENOENT && bResolveLeaf) {
        const std::string strMatch = FindEntryIgnoringCase(dFolder.d_h, strLeaf);
        if (!strMatch.empty()) {
          strFound = strMatch;
          slLeaf = fstatat(dFolder.d_h, strFound.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
        }
      }
      if (slLeaf == 0) osFillFileInfo(st, ofi);
      // Other errors say nothing about whether the name exists, so slInfo stays -1.
      if (slLeaf == 0 || slLeaf == ENOENT) slInfo = slLeaf;
      strOnDisk = iSlash == std::string::npos ? strFound : strName.substr(0, iSlash + 1) + strFound;
      return 0;
    }
  }
  // Reached when the name has unusual parts or its folder did not open as written. With Data/sub
  // on disk, "data/Sub/x" grows through "Data" and "Data/sub" to "Data/sub/x".
  size_t iAt = 0;
  while (iAt <= strName.size()) {
    size_t iEnd = strName.find('/', iAt);
    if (iEnd == std::string::npos) iEnd = strName.size();
    const std::string strPart = strName.substr(iAt, iEnd - iAt);
    iAt = iEnd + 1;
    // Doubled and outer slashes vanish: "a//b" gives "a/b".
    if (strPart.empty()) continue;
    std::string strFound = strPart;
    // Each step opens the part resolved so far from the held folder, so the rule against links and
    // ways out covers the whole prefix every time.
    const Descriptor dFolder{OpenBeneath(hf_hFolder, strOnDisk.empty() ? "." : strOnDisk.c_str(),
                                         O_RDONLY | O_NONBLOCK | O_DIRECTORY)};
    // Folders are matched whatever the caller chose; bResolveLeaf governs only the last part. A
    // part counts as last when no slash follows it.
    const BOOL bResolve = bResolveLeaf || iEnd < strName.size();
    if (dFolder.d_h >= 0 && bResolve && IsPlainPart(strPart) &&
        fstatat(dFolder.d_h, strPart.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
      const std::string strMatch = FindEntryIgnoringCase(dFolder.d_h, strPart);
      if (!strMatch.empty()) strFound = strMatch;
    }
    if (!strOnDisk.empty()) strOnDisk += '/';
    strOnDisk += strFound;
    // Below a missing folder the remaining parts are simply copied as written. Any other failure,
    // such as a link on the way, ends the walk.
    if (dFolder.d_h < 0 && dFolder.d_h != -ENOENT && dFolder.d_h != -ENOTDIR) return -dFolder.d_h;
  }
  return 0;
}

// Gives bare names in the folder's own order, unsorted. After a read error the list holds what was
// read up to then.
SLONG COsHeldFolder::ListFolder(const std::string &strFolder, std::vector<std::string> &astrNames) const {
  astrNames.clear();
  if (hf_hFolder < 0) return EBADF;
  const Descriptor dFolder{
      OpenBeneath(hf_hFolder, strFolder.empty() ? "." : strFolder.c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY)};
  if (dFolder.d_h < 0) return -dFolder.d_h;
  constexpr size_t CT_BUFFER = 32768;
  const std::unique_ptr<char[]> pach(new char[CT_BUFFER]);
  for (;;) {
    const long ctRead = syscall(SYS_getdents64, dFolder.d_h, pach.get(), CT_BUFFER);
    if (ctRead < 0 && errno == EINTR) continue;
    if (ctRead < 0) return errno;
    if (ctRead == 0) return 0;
    for (long iAt = 0; iAt < ctRead;) {
      const struct dirent64 *pde = reinterpret_cast<const struct dirent64 *>(pach.get() + iAt);
      iAt += pde->d_reclen;
      // Drops the "." and ".." entries.
      if (IsPlainPart(pde->d_name)) astrNames.emplace_back(pde->d_name);
    }
  }
}

SLONG COsHeldFolder::GetInfo(const std::string &strName, OsFileInfo &ofi) const {
  std::string strLeaf;
  const Descriptor dParent{OpenParent(strName, strLeaf)};
  if (dParent.d_h < 0) return -dParent.d_h;
  struct stat st;
  // A link at the name is described as itself.
  if (fstatat(dParent.d_h, strLeaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  osFillFileInfo(st, ofi);
  return 0;
}

SLONG COsHeldFolder::CreateFile(const std::string &strName, ULONG ulMode) {
  const SLONG slFault = InjectedFault(OFF_CREATE);
  if (slFault != 0) return -slFault;
  std::string strLeaf;
  const Descriptor dParent{OpenParent(strName, strLeaf)};
  if (dParent.d_h < 0) return dParent.d_h;
  int hFile;
  do {
    // The parent's descriptor is kept until the end, so the creation and a possible removal below
    // act in the same folder even if its path changes meanwhile.
    hFile = openat(dParent.d_h, strLeaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(ulMode));
  } while (hFile < 0 && errno == EINTR);
  if (hFile < 0) return -errno;
  // The creation mode passes through the umask; the bits asked are the bits given.
  if (fchmod(hFile, mode_t(ulMode)) != 0) {
    const int iError = errno;
    close(hFile);
    unlinkat(dParent.d_h, strLeaf.c_str(), 0);
    return -iError;
  }
  osFileDone(OFD_MADE, PathOf(strName).c_str());
  return hFile;
}

SLONG COsHeldFolder::OpenForReading(const std::string &strName, SQUAD *pslSize) const {
  if (hf_hFolder < 0) return -EBADF;
  // Non-blocking so that a named pipe cannot hang the open; it is refused below.
  const int hFile = OpenBeneath(hf_hFolder, strName.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
  if (hFile < 0) return hFile;
  struct stat st;
  const int iError = fstat(hFile, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? 0 : EINVAL;
  if (iError != 0) {
    close(hFile);
    return -iError;
  }
  if (pslSize != nullptr) *pslSize = SQUAD(st.st_size);
  return hFile;
}

// Opens a file for writing while keeping an existing one's identity and mode; ulMode applies only
// to a file made here. It alternates between creating and opening because the file may appear or
// vanish between the two, and gives up with -EAGAIN after eight rounds.
SLONG COsHeldFolder::OpenInPlace(const std::string &strName, BOOL bReplace, ULONG ulMode, SQUAD *pslSize) {
  const SLONG slFault = InjectedFault(OFF_CREATE);
  if (slFault != 0) return -slFault;
  std::string strLeaf;
  const Descriptor dParent{OpenParent(strName, strLeaf)};
  if (dParent.d_h < 0) return dParent.d_h;
  for (INDEX iTry = 0; iTry < 8; iTry++) {
    int hFile;
    do {
      hFile = openat(dParent.d_h, strLeaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(ulMode));
    } while (hFile < 0 && errno == EINTR);
    if (hFile >= 0) {
      fchmod(hFile, mode_t(ulMode));
      osFileDone(OFD_MADE, PathOf(strName).c_str());
      if (pslSize != nullptr) *pslSize = 0;
      return hFile;
    }
    if (errno != EEXIST) return -errno;
    do {
      // Opened without O_TRUNC, so a file refused below keeps its contents.
      hFile = openat(dParent.d_h, strLeaf.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (hFile < 0 && errno == EINTR);
    // Deleted between the two: made afresh.
    if (hFile < 0 && errno == ENOENT) continue;
    if (hFile < 0) return -errno;
    struct stat st;
    // A second hard link means that writing here would also change the file under its other name,
    // so it is refused with EMLINK.
    int iError = fstat(hFile, &st) != 0 ? errno
                 : S_ISDIR(st.st_mode)  ? EISDIR
                 : !S_ISREG(st.st_mode) ? EINVAL
                 : st.st_nlink > 1      ? EMLINK
                                        : 0;
    // Emptied only once it is known to be nobody else's file as well.
    if (iError == 0 && bReplace && ftruncate(hFile, 0) != 0) iError = errno;
    if (iError != 0) {
      close(hFile);
      return -iError;
    }
    // The status was taken before the truncation, so its size no longer holds for a replaced file.
    if (pslSize != nullptr) *pslSize = bReplace ? 0 : SQUAD(st.st_size);
    return hFile;
  }
  return -EAGAIN;
}

// With a stamp, the file goes only if it still has the size and time the caller saw; ESTALE tells
// that it changed. Without one, a link at the name is itself deleted.
SLONG COsHeldFolder::DeleteFile(const std::string &strName, const OsFileStamp *pofs) {
  std::string strLeaf;
  const Descriptor dParent{OpenParent(strName, strLeaf)};
  if (dParent.d_h < 0) return -dParent.d_h;
  struct stat st;
  if (fstatat(dParent.d_h, strLeaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (pofs != nullptr) {
    OsFileInfo ofi;
    osFillFileInfo(st, ofi);
    if (S_ISLNK(st.st_mode) || !osStampMatches(*pofs, ofi)) return ESTALE;
  }
  if (unlinkat(dParent.d_h, strLeaf.c_str(), 0) != 0) return errno;
  osFileDone(OFD_GONE, PathOf(strName).c_str());
  return 0;
}

SLONG COsHeldFolder::Rename(const std::string &strOld, const std::string &strNew, BOOL bReplace) {
  std::string strLeafOld, strLeafNew;
  const Descriptor dOld{OpenParent(strOld, strLeafOld)};
  if (dOld.d_h < 0) return -dOld.d_h;
  // A file and its part or backup lie in one folder: it is opened once.
  const BOOL bOneFolder = FolderOf(strOld) == FolderOf(strNew);
  // For one shared folder the -1 is just a placeholder, which the destructor ignores.
  const Descriptor dNew{bOneFolder ? -1 : OpenParent(strNew, strLeafNew)};
  if (!bOneFolder && dNew.d_h < 0) return -dNew.d_h;
  if (bOneFolder) {
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole name is the leaf;
    // "a/x" gives "x".
    strLeafNew = strNew.substr(strNew.rfind('/') + 1);
    if (!IsPlainPart(strLeafNew)) return EINVAL;
  }
  const int hNewFolder = bOneFolder ? dOld.d_h : dNew.d_h;
  // With flags of 0 this is a plain rename that replaces atomically; with RENAME_NOREPLACE an
  // existing target gives EEXIST.
  if (renameat2(dOld.d_h, strLeafOld.c_str(), hNewFolder, strLeafNew.c_str(), bReplace ? 0 : RENAME_NOREPLACE) != 0) {
    return errno;
  }
  osFileDone(OFD_GONE, PathOf(strOld).c_str());
  osFileDone(OFD_MADE, PathOf(strNew).c_str());
  return 0;
}

SLONG COsHeldFolder::MakeFolder(const std::string &strName) {
  const SLONG slFault = InjectedFault(OFF_MAKE_FOLDER);
  // Positive, unlike in CreateFile, because this function returns an error number and no
  // descriptor.
  if (slFault != 0) return slFault;
  std::string strLeaf;
  const Descriptor dParent{OpenParent(strName, strLeaf)};
  if (dParent.d_h < 0) return -dParent.d_h;
  if (mkdirat(dParent.d_h, strLeaf.c_str(), 0777) != 0) return errno;
  osFileDone(OFD_MADE, PathOf(strName).c_str());
  return 0;
}

SLONG COsHeldFolder::RemoveFolder(const std::string &strName) {
  std::string strLeaf;
  const Descriptor dParent{OpenParent(strName, strLeaf)};
  if (dParent.d_h < 0) return -dParent.d_h;
  // AT_REMOVEDIR makes this an rmdir: a folder with entries or a plain file is refused.
  if (unlinkat(dParent.d_h, strLeaf.c_str(), AT_REMOVEDIR) != 0) return errno;
  osFileDone(OFD_GONE, PathOf(strName).c_str());
  return 0;
}

namespace {
// Whether the name in the folder still leads to the open file itself.
BOOL NameLeadsTo(int hFolder, const std::string &strLeaf, int hFile) {
  struct stat stOpen, stNamed;
  return fstat(hFile, &stOpen) == 0 && fstatat(hFolder, strLeaf.c_str(), &stNamed, AT_SYMLINK_NOFOLLOW) == 0 &&
         stOpen.st_dev == stNamed.st_dev && stOpen.st_ino == stNamed.st_ino;
}

// Knows only the leaf, so it hands bMade back for LockFile to report the creation with the full
// path.
int OpenForLock(int hFolder, const std::string &strLeaf, ULONG ulMode, BOOL &bMade) {
  // Non-blocking: a named pipe at the name cannot hang the open.
  const int iCommon = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  int hFile;
  do {
    hFile = openat(hFolder, strLeaf.c_str(), O_RDONLY | O_CREAT | O_EXCL | iCommon, mode_t(ulMode));
  } while (hFile < 0 && errno == EINTR);
  bMade = hFile >= 0;
  if (hFile >= 0) {
    fchmod(hFile, mode_t(ulMode));
    return hFile;
  }
  if (errno != EEXIST) return -errno;
  do {
    hFile = openat(hFolder, strLeaf.c_str(), O_RDONLY | iCommon);
  } while (hFile < 0 && errno == EINTR);
  return hFile >= 0 ? hFile : -errno;
}
}  // namespace

SLONG COsHeldFolder::LockFile(const std::string &strName, ULONG ulMode) {
  std::string strLeaf;
  const Descriptor dParent{OpenParent(strName, strLeaf)};
  if (dParent.d_h < 0) return dParent.d_h;
  // A holder that deletes the file as it finishes lets another take the
  // name's next file meanwhile: the lock counts only while the name still
  // leads to the locked file.
  for (INDEX iTry = 0; iTry < 8; iTry++) {
    BOOL bMade = FALSE;
    const int hFile = OpenForLock(dParent.d_h, strLeaf, ulMode, bMade);
    if (hFile < 0) return hFile;
    if (bMade) osFileDone(OFD_MADE, PathOf(strName).c_str());
    const SLONG slLocked = osLockOpenedFile(hFile);
    // osLockOpenedFile has already closed the descriptor here, whereas a name that leads elsewhere
    // needs the close below.
    if (slLocked != 0) return slLocked;
    if (NameLeadsTo(dParent.d_h, strLeaf, hFile)) return hFile;
    close(hFile);
  }
  return -EAGAIN;
}

SLONG COsHeldFolder::DeleteLocked(SLONG hFile, const std::string &strName) {
  std::string strLeaf;
  const Descriptor dParent{OpenParent(strName, strLeaf)};
  if (dParent.d_h < 0) return -dParent.d_h;
  // Another file may have taken the name since the lock, and that one must stay. The caller still
  // has to close hFile.
  if (!NameLeadsTo(dParent.d_h, strLeaf, int(hFile))) return ENOENT;
  if (unlinkat(dParent.d_h, strLeaf.c_str(), 0) != 0) return errno;
  osFileDone(OFD_GONE, PathOf(strName).c_str());
  return 0;
}

SLONG COsHeldFolder::SyncFolder(const std::string &strFolder) const {
  if (hf_hFolder < 0) return EBADF;
  // fsync refuses an O_PATH descriptor, so even the held folder itself is opened again for
  // reading.
  const Descriptor d{OpenBeneath(hf_hFolder, strFolder.empty() ? "." : strFolder.c_str(), O_RDONLY | O_DIRECTORY)};
  if (d.d_h < 0) return -d.d_h;
  return fsync(d.d_h) == 0 ? 0 : errno;
}

SLONG COsHeldFolder::SyncVolume(void) const {
  if (hf_hFolder < 0) return EBADF;
  const Descriptor d{OpenBeneath(hf_hFolder, ".", O_RDONLY | O_DIRECTORY)};
  if (d.d_h < 0) return -d.d_h;
  // Flushes the whole file system the folder lies on, not just what is beneath it.
  return syncfs(d.d_h) == 0 ? 0 : errno;
}

// Takes over the descriptor whatever happens: the stream closes it on fclose, and a failure closes
// it here, so the caller must not. strMode has to suit the way the descriptor was opened, and "w"
// does not truncate.
FILE *osFileStreamOfDescriptor(SLONG hFile, const char *strMode, SLONG &slError) {
  slError = 0;
  FILE *pfile = fdopen(int(hFile), strMode);
  if (pfile == nullptr) {
    slError = errno;
    close(int(hFile));
  }
  return pfile;
}
