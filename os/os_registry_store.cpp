/*
 * Keeps each registry root as one text file in a common folder and changes it by read, update and
 * replace. An update holds an exclusive lock on a separate lock file while the callback edits the
 * current text, then renames a finished temporary file into place. Reading takes no lock here: the
 * rename leaves either the old file or the new one under the name.
 */
#include "os/os_registry_store.h"

#include "os/os_environment.h"
#include "os/os_file.h"
#include "os/os_text_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {
std::string FilePath(const std::string &strRoot) { return osGetRegistryFolder() + "/" + strRoot + ".reg"; }

// Creates the folder and its missing parents, private to the user.
bool MakeFolders(const std::string &strFolder) {
  // For "/a/b" this makes "/a" at i = 2 and "/a/b" at i = 4; starting at 1 passes over the leading
  // slash.
  for (size_t i = 1; i <= strFolder.size(); i++) {
    if (i != strFolder.size() && strFolder[i] != '/') continue;
    const std::string strPart = strFolder.substr(0, i);
    if (mkdir(strPart.c_str(), 0700) == 0) {
      osFileDone(OFD_MADE, strPart.c_str());
    } else if (errno != EEXIST) {
      return false;
    }
  }
  // EEXIST also comes back for a plain file of that name, so the end result is checked.
  struct stat st;
  return stat(strFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const std::string &strText) {
  size_t iDone = 0;
  while (iDone < strText.size()) {
    const ssize_t ct = write(fd, strText.data() + iDone, strText.size() - iDone);
    if (ct < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    iDone += size_t(ct);
  }
  return true;
}

// Writes a temporary file beside the target, flushes it and renames it over
// the target; on any failure the target stays as it was.
bool ReplaceFile(const std::string &strFolder, const std::string &strPath, const std::string &strText) {
  std::string strTemp = strPath + ".XXXXXX";
  const int fd = mkostemp(strTemp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  osFileDone(OFD_MADE, strTemp.c_str());
  struct stat st;
  bool bOk = WriteAll(fd, strText);
  // mkostemp creates the file with mode 0600; an existing target's permission bits are carried
  // over, a new target keeps 0600.
  if (bOk && stat(strPath.c_str(), &st) == 0) bOk = fchmod(fd, st.st_mode & 07777) == 0;
  // The data must reach the disk before the rename, or a crash could leave the name on an
  // incomplete file.
  bOk = bOk && fsync(fd) == 0;
  bOk = (close(fd) == 0) && bOk;
  bOk = bOk && rename(strTemp.c_str(), strPath.c_str()) == 0;
  if (!bOk) {
    if (unlink(strTemp.c_str()) == 0) osFileDone(OFD_GONE, strTemp.c_str());
    return false;
  }
  osFileDone(OFD_GONE, strTemp.c_str());
  osFileDone(OFD_MADE, strPath.c_str());
  // The rename itself must survive a crash too.
  const int fdFolder = open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fdFolder >= 0) {
    fsync(fdFolder);
    close(fdFolder);
  }
  return true;
}
}  // namespace

std::string osGetRegistryFolder(void) {
  const char *strDir = osGetEnv("QUORVEL_REGISTRY_DIR");
  if (strDir != nullptr && strDir[0] != 0) return strDir;
  return osGetConfigFolder() + "/quorvel/registry";
}

BOOL osReadRegistryFile(const std::string &strRoot, std::string &strText) {
  return osReadTextFile(FilePath(strRoot), strText);
}

BOOL osUpdateRegistryFile(const std::string &strRoot, OsRegistryUpdater pfUpdate, void *pvUser) {
  const std::string strFolder = osGetRegistryFolder();
  if (!MakeFolders(strFolder)) return FALSE;
  const std::string strPath = strFolder + "/" + strRoot + ".reg";
  // The lock needs its own file: each update renames a new file over the .reg, so a lock taken
  // there would stay with the replaced one.
  const std::string strLock = strFolder + "/" + strRoot + ".lock";

  const int fdLock = open(strLock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fdLock < 0) return FALSE;
  osFileDone(OFD_MADE, strLock.c_str());
  int iLocked;
  while ((iLocked = flock(fdLock, LOCK_EX)) != 0 && errno == EINTR) {}
  BOOL bResult = FALSE;
  std::string strText;
  if (iLocked == 0 && osReadWholeFile(strPath, strText) != ORR_FAILED && pfUpdate(strText, pvUser)) {
    bResult = ReplaceFile(strFolder, strPath, strText) ? TRUE : FALSE;
  }
  // Closing the descriptor releases the lock.
  close(fdLock);
  return bResult;
}
