#include "core/files/native_case.h"

#include "core/files/virtual_paths.h"
#include "core/threads/mutex.h"
#include "os/os_dir.h"
#include "os/os_file.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Folders kept at most; the cache starts over when it is full.
constexpr size_t CT_MAX_FOLDERS = 256;

// Looked up by views as well: every archive entry opened asks about its
// folders, and building a string per question cost more than the question.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view str) const { return std::hash<std::string_view>{}(str); }
};
template <class Value> using NameMap = std::unordered_map<std::string, Value, NameHash, std::equal_to<>>;

struct FolderNames {
  SQUAD fn_slModifiedSec = 0;
  SLONG fn_slModifiedNsec = 0;
  SQUAD fn_slListedSec = 0;
  NameMap<std::string> fn_mapNames;  // folded -> on disk
};

struct CaseCache {
  CMutex cc_mx;
  NameMap<FolderNames> cc_mapFolders;
};

CaseCache &Cache(void) {
  static CaseCache _cc;
  return _cc;
}

// A name folded to lower case, on the stack unless it is long.
class CFoldedName {
public:
  explicit CFoldedName(std::string_view str) {
    char *pch = fo_achShort;
    if (str.size() > sizeof(fo_achShort)) {
      fo_strLong.resize(str.size());
      pch = fo_strLong.data();
    }
    for (size_t i = 0; i < str.size(); i++) {
      const char ch = str[i];
      pch[i] = ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch;
    }
    fo_str = std::string_view(pch, str.size());
  }
  CFoldedName(const CFoldedName &) = delete;
  CFoldedName &operator=(const CFoldedName &) = delete;
  std::string_view View(void) const { return fo_str; }

private:
  char fo_achShort[128];
  std::string fo_strLong;
  std::string_view fo_str;
};

std::string Fold(const std::string &str) { return std::string(CFoldedName(str).View()); }

SQUAD NowSeconds(void) {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void AddName(const OsDirEntry &ode, void *pvData) {
  auto &mapNames = *static_cast<NameMap<std::string> *>(pvData);
  const std::string strName(ode.ode_strName);
  auto [it, bNew] = mapNames.emplace(Fold(strName), strName);
  if (!bNew && strName < it->second) it->second = strName;
}

void ListFolder(const std::string &strFolder, const OsFileInfo &ofi, FolderNames &fn) {
  fn.fn_mapNames.clear();
  fn.fn_slModifiedSec = ofi.ofi_slModifiedSec;
  fn.fn_slModifiedNsec = ofi.ofi_slModifiedNsec;
  fn.fn_slListedSec = NowSeconds();
  osListDirectory(strFolder.c_str(), AddName, &fn.fn_mapNames);
}

// The name in the folder that equals the component ignoring case, or empty;
// the folder's information has just been read.
std::string FindInListedFolder(const std::string &strListed, const OsFileInfo &ofi, std::string_view strComponent) {
  const CFoldedName fnFolded(strComponent);
  const std::string_view strFolded = fnFolded.View();
  CaseCache &cc = Cache();
  CMutexLocker ml(&cc.cc_mx, TRUE);
  if (cc.cc_mapFolders.size() >= CT_MAX_FOLDERS && cc.cc_mapFolders.find(strListed) == cc.cc_mapFolders.end()) {
    cc.cc_mapFolders.clear();
  }
  auto [it, bNew] = cc.cc_mapFolders.try_emplace(strListed);
  FolderNames &fn = it->second;
  const BOOL bListedNow =
      bNew || fn.fn_slModifiedSec != ofi.ofi_slModifiedSec || fn.fn_slModifiedNsec != ofi.ofi_slModifiedNsec;
  if (bListedNow) ListFolder(strListed, ofi, fn);
  auto itName = fn.fn_mapNames.find(strFolded);
  // A change within the clock's granularity of an earlier listing may not
  // have moved the folder's time: such a listing is not trusted for a miss.
  // One made just now has nothing to miss.
  if (itName == fn.fn_mapNames.end() && !bListedNow && fn.fn_slListedSec <= fn.fn_slModifiedSec + 1) {
    ListFolder(strListed, ofi, fn);
    itName = fn.fn_mapNames.find(strFolded);
  }
  return itName != fn.fn_mapNames.end() ? itName->second : std::string();
}

// The same for a folder not looked at yet.
std::string FindInFolder(const std::string &strFolder, const std::string &strComponent) {
  const std::string strListed = strFolder.empty() ? std::string(".") : strFolder;
  OsFileInfo ofi;
  if (osGetFileInfo(strListed.c_str(), ofi, TRUE) != 0 || !ofi.ofi_bDirectory) return std::string();
  return FindInListedFolder(strListed, ofi, strComponent);
}

BOOL IsFolderCached(std::string_view strFolder) {
  CaseCache &cc = Cache();
  CMutexLocker ml(&cc.cc_mx, TRUE);
  return cc.cc_mapFolders.find(strFolder) != cc.cc_mapFolders.end();
}

BOOL Exists(const std::string &strPath) {
  OsFileInfo ofi;
  return osGetFileInfo(strPath.c_str(), ofi, FALSE) == 0;
}

// A folder path, which ends in the separator: the separator makes even the
// look that does not follow links resolve the last one.
BOOL IsFolder(const std::string &strFolder, OsFileInfo &ofi) {
  return osGetFileInfo(strFolder.c_str(), ofi, TRUE) == 0 && ofi.ofi_bDirectory;
}

// What a cached folder's names, as they were listed, say of the next
// component of a path through it.
struct CachedVerdict {
  size_t cv_ctFolder = 0;  // the folder's length in the path, separator included
  BOOL cv_bLacks = FALSE;  // the folder lacks the next component in any case
  SQUAD cv_slModifiedSec = 0;
  SLONG cv_slModifiedNsec = 0;
  BOOL cv_bTrustedForMiss = FALSE;
};

// What the nearest cached folder on the plain path says of the next
// component; false when no folder on the way is cached. The root folder
// alone is never asked, as in the search below.
BOOL NearestCachedFolder(std::string_view strPlain, CachedVerdict &cv) {
  CaseCache &cc = Cache();
  CMutexLocker ml(&cc.cc_mx, TRUE);
  for (size_t iSeparator = strPlain.rfind(FIL_NATIVE_SEPARATOR, strPlain.size() - 1);
       iSeparator != std::string_view::npos && iSeparator > 0;
       iSeparator = strPlain.rfind(FIL_NATIVE_SEPARATOR, iSeparator - 1)) {
    const auto it = cc.cc_mapFolders.find(strPlain.substr(0, iSeparator + 1));
    if (it == cc.cc_mapFolders.end()) continue;
    size_t iNextEnd = strPlain.find(FIL_NATIVE_SEPARATOR, iSeparator + 1);
    if (iNextEnd == std::string_view::npos) iNextEnd = strPlain.size();
    const CFoldedName fnNext(strPlain.substr(iSeparator + 1, iNextEnd - iSeparator - 1));
    const FolderNames &fn = it->second;
    cv.cv_ctFolder = iSeparator + 1;
    cv.cv_bLacks = fn.fn_mapNames.find(fnNext.View()) == fn.fn_mapNames.end();
    cv.cv_slModifiedSec = fn.fn_slModifiedSec;
    cv.cv_slModifiedNsec = fn.fn_slModifiedNsec;
    cv.cv_bTrustedForMiss = fn.fn_slListedSec > fn.fn_slModifiedSec + 1;
    return TRUE;
  }
  return FALSE;
}

// Whether the nearest cached folder on the path, looked at again, lacks the
// next component in any case: then nothing below it exists, which spares
// looking at the path itself (opening an archive entry asks the disk first).
// Only plain paths qualify, whose folders are their own leading parts; the
// cached names hold no "." or "..".
BOOL FolderOnTheWayLacksNext(std::string_view strPath) {
  size_t iEnd = strPath.size();
  if (iEnd > 1 && strPath[iEnd - 1] == FIL_NATIVE_SEPARATOR) iEnd--;
  const std::string_view strPlain(strPath.data(), iEnd);
  // No empty component but a leading one, no "." or "..".
  for (size_t iStart = 0; iStart <= strPlain.size();) {
    size_t iStop = strPlain.find(FIL_NATIVE_SEPARATOR, iStart);
    if (iStop == std::string_view::npos) iStop = strPlain.size();
    const std::string_view strPart = strPlain.substr(iStart, iStop - iStart);
    if ((strPart.empty() && iStart > 0) || strPart == "." || strPart == "..") return FALSE;
    iStart = iStop + 1;
  }
  CachedVerdict cv;
  if (!NearestCachedFolder(strPlain, cv) || !cv.cv_bLacks) return FALSE;
  // Every archive entry opened comes here: the folder's path is written on
  // the stack unless it is long.
  char achFolder[256];
  std::string strLong;
  const char *strFolder = achFolder;
  if (cv.cv_ctFolder < sizeof(achFolder)) {
    strPlain.copy(achFolder, cv.cv_ctFolder);
    achFolder[cv.cv_ctFolder] = 0;
  } else {
    strLong.assign(strPlain.substr(0, cv.cv_ctFolder));
    strFolder = strLong.c_str();
  }
  OsFileInfo ofi;
  if (osGetFileInfo(strFolder, ofi, TRUE) != 0 || !ofi.ofi_bDirectory) return FALSE;
  // Unchanged since a listing that is trusted for a miss: the names just
  // looked at are the folder's.
  if (cv.cv_bTrustedForMiss && ofi.ofi_slModifiedSec == cv.cv_slModifiedSec &&
      ofi.ofi_slModifiedNsec == cv.cv_slModifiedNsec) {
    return TRUE;
  }
  const size_t iNextEnd = std::min(strPlain.find(FIL_NATIVE_SEPARATOR, cv.cv_ctFolder), strPlain.size());
  return FindInListedFolder(std::string(strFolder), ofi, strPlain.substr(cv.cv_ctFolder, iNextEnd - cv.cv_ctFolder))
      .empty();
}

// A path that reaches no file: empty, or under the forbidden root.
BOOL ReachesNothing(const CHAR *strNative) {
  return strNative == nullptr || strNative[0] == 0 || strHasPrefixExact(strNative, FIL_FORBIDDEN_ROOT);
}

// The rest of the search, for a path that no cached folder on the way rules
// out.
CString ResolveSearched(const CHAR *strNative, INDEX &iExists) {
  const std::string strPath(strNative);
  if (Exists(strPath)) {
    iExists = 1;
    return CString(strNative);
  }

  // Split into the leading separator, the components and a final separator.
  const BOOL bAbsolute = strPath[0] == FIL_NATIVE_SEPARATOR;
  const BOOL bFolder = strPath.size() > 1 && strPath.back() == FIL_NATIVE_SEPARATOR;
  std::vector<std::string> astrParts;
  size_t iStart = 0;
  while (iStart <= strPath.size()) {
    size_t iEnd = strPath.find(FIL_NATIVE_SEPARATOR, iStart);
    if (iEnd == std::string::npos) iEnd = strPath.size();
    if (iEnd > iStart) astrParts.push_back(strPath.substr(iStart, iEnd - iStart));
    iStart = iEnd + 1;
  }
  const std::string strLead = bAbsolute ? std::string(1, FIL_NATIVE_SEPARATOR) : std::string();

  auto Prefix = [&](size_t ctParts) {
    std::string str = strLead;
    for (size_t i = 0; i < ctParts; i++) {
      str += astrParts[i];
      str += FIL_NATIVE_SEPARATOR;
    }
    return str;
  };
  // The prefix and the components from iPart on as written.
  auto WithRest = [&](std::string strResult, size_t iPart) {
    for (; iPart < astrParts.size(); iPart++) {
      strResult += astrParts[iPart];
      if (iPart + 1 < astrParts.size()) strResult += FIL_NATIVE_SEPARATOR;
    }
    if (bFolder && !strResult.empty() && strResult.back() != FIL_NATIVE_SEPARATOR) strResult += FIL_NATIVE_SEPARATOR;
    return CString(strResult.c_str());
  };

  // The longest prefix that exists as written: usually all but the last.
  size_t ctExisting = astrParts.empty() ? 0 : astrParts.size() - 1;
  if (ctExisting > 1 && !IsFolderCached(Prefix(ctExisting))) {
    // Looking up the folders costs a look each. A folder further up whose
    // names are cached and lack the next component, in any case, ends the
    // search at once: nothing below it can exist.
    for (size_t ct = ctExisting - 1; ct > 0; ct--) {
      const std::string strFolder = Prefix(ct);
      if (!IsFolderCached(strFolder)) continue;
      OsFileInfo ofi;
      if (IsFolder(strFolder, ofi) && FindInListedFolder(strFolder, ofi, astrParts[ct]).empty()) {
        iExists = 0;
        return WithRest(strFolder, ct);
      }
      break;
    }
  }
  OsFileInfo ofiFolder;
  BOOL bFolderSeen = ctExisting > 0 && IsFolder(Prefix(ctExisting), ofiFolder);
  while (!bFolderSeen && ctExisting > 0) {
    ctExisting--;
    bFolderSeen = ctExisting > 0 && IsFolder(Prefix(ctExisting), ofiFolder);
  }

  std::string strResult = Prefix(ctExisting);
  size_t iPart = ctExisting;
  for (; iPart < astrParts.size(); iPart++) {
    // The folder found above has been looked at already.
    const std::string strOnDisk = iPart == ctExisting && bFolderSeen
                                      ? FindInListedFolder(strResult, ofiFolder, astrParts[iPart])
                                      : FindInFolder(strResult, astrParts[iPart]);
    if (strOnDisk.empty()) {
      // The folder holds nothing of that name, or is no folder.
      iExists = 0;
      break;
    }
    strResult += strOnDisk;
    if (iPart + 1 < astrParts.size()) strResult += FIL_NATIVE_SEPARATOR;
  }
  return WithRest(strResult, iPart);
}

}  // namespace

CString filResolveNativePath(const CHAR *strNative, INDEX &iExists) {
  iExists = -1;
  if (ReachesNothing(strNative)) return CString();
  if (FolderOnTheWayLacksNext(strNative)) {
    iExists = 0;
    return CString(strNative);
  }
  return ResolveSearched(strNative, iExists);
}

BOOL filNativePathExists(const CHAR *strNative) {
  if (ReachesNothing(strNative) || FolderOnTheWayLacksNext(strNative)) return FALSE;
  INDEX iExists = -1;
  const CString strDisk = ResolveSearched(strNative, iExists);
  if (iExists >= 0) return iExists == 1;
  OsFileInfo ofi;
  return osGetFileInfo(strDisk, ofi, FALSE) == 0;
}

CString filFindNativePath(const CHAR *strNative) {
  INDEX iExists;
  return filResolveNativePath(strNative, iExists);
}

void filClearNativeCaseCache(void) {
  CaseCache &cc = Cache();
  CMutexLocker ml(&cc.cc_mx, TRUE);
  cc.cc_mapFolders.clear();
}
