#include "gui/core/settings/user_profiles.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/files/file_queries.h"
#include "core/files/replacing_file.h"
#include "core/files/stream.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/text/utf8.h"
#include "gui/core/gui_loop.h"

namespace {
const char *const PROFILE_DEFAULT = "Default";
const char *const PROFILE_FILE = "CurrentProfile.txt";

CString &CurrentProfile(void) {
  static CString str;
  return str;
}

// The first line of the current-profile file as UTF-8, decoded by its
// byte-order mark. Reading stops one byte past the longest name allowed, so a
// huge file costs no more than a short one; bTooLong tells it happened. The
// units become UTF-8 as every wide text does (CString::FromWide): a surrogate
// without its partner is the replacement character, never a byte sequence
// that no decoder reads back; bHeldNul tells a NUL unit was read.
CString ReadFirstLine(const char *strFile, BOOL &bTooLong, BOOL &bHeldNul) {
  CStream strm;
  strm.Open(strFile);
  strm.DetectTextEncoding();
  std::vector<WCHAR> awcLine;
  INDEX ctBytes = 0;
  bTooLong = FALSE;
  bHeldNul = FALSE;
  WCHAR wc = 0;
  while (strm.ReadFoldedChar(wc) && wc != '\n') {
    if (wc == 0) {
      bHeldNul = TRUE;
      continue;
    }
    awcLine.push_back(wc);
    // Each unit, paired or not, takes as many bytes as its own encoding.
    CHAR achUTF8[4];
    INDEX ct = 0;
    strEncodeUTF8Char(wc, achUTF8, ct);
    ctBytes += ct;
    if (ctBytes > GUI_MAX_PROFILE_NAME) {
      bTooLong = TRUE;
      break;
    }
  }
  awcLine.push_back(0);
  return CString::FromWide(awcLine.data());
}

// A name becomes part of a path: it may not climb out of the profiles folder
// or hold characters a folder name cannot.
BOOL IsUsableProfileName(const std::string &strName) {
  if (strName.find('/') != std::string::npos || strName.find('\\') != std::string::npos) return FALSE;
  if (strName.find("..") != std::string::npos) return FALSE;
  for (const char ch : strName) {
    if (UBYTE(ch) < 0x20 || ch == 0x7F) return FALSE;
  }
  return TRUE;
}

CString ReadCurrentProfileName(const CString &strFile) {
  BOOL bTooLong = FALSE;
  BOOL bHeldNul = FALSE;
  CString strName;
  try {
    strName = ReadFirstLine(strFile.Text(), bTooLong, bHeldNul);
  } catch (const QuorvelEngine::CException &ex) {
    conError("Can't read name of current profile (%1). Using default name\n", ex.GetMessage());
    return PROFILE_DEFAULT;
  }
  strTrimSpaces(strName);
  // An empty name has no folder: the run would neither read nor keep the
  // user's preferences, and the file would stay empty for every later run.
  if (bTooLong || bHeldNul || strName.IsEmpty() || !IsUsableProfileName(strName.Text())) {
    conWarning("Profile name in '%1' is not usable. Using default name\n", strFile);
    return PROFILE_DEFAULT;
  }
  return strName;
}

void StartUserProfiles(void) {
  // A run that finds no profiles folder has no profile, whatever an earlier
  // run of the service chose.
  CurrentProfile() = CString();
  const CString strProfiles = guiGetProfilesFolder();
  if (strProfiles.IsEmpty()) return;
  const CString strFile = strProfiles + PROFILE_FILE;
  if (!filFileExists(strFile.Text())) {
    CurrentProfile() = PROFILE_DEFAULT;
    return;
  }
  CurrentProfile() = ReadCurrentProfileName(strFile);
}

void StopUserProfiles(void) {
  const CString strProfiles = guiGetProfilesFolder();
  if (CurrentProfile().IsEmpty() || strProfiles.IsEmpty()) return;
  try {
    filCreateDirectoryPath(strProfiles.Text());
    const CString &strName = CurrentProfile();
    filSaveReplacing((strProfiles + PROFILE_FILE).Text(), strName.Text(), SLONG(strLen(strName)));
  } catch (const QuorvelEngine::CException &ex) {
    conWarning("%1\n", ex.GetMessage());
  }
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcUserProfiles, "UserProfiles", "DovuvaDUZ", 0, 0, SST_AUTOMATIC, &StartUserProfiles,
            &StopUserProfiles)

CString guiGetCurrentProfileName(void) { return CurrentProfile(); }

CString guiGetProfilesFolder(void) {
  const CString strContent = guiGetContentFolder();
  if (strContent.IsEmpty()) return CString();
  return strContent + "Profiles/";
}

CString guiGetProfileFolder(const char *strProfile) {
  if (strProfile == nullptr || strProfile[0] == 0) return CString();
  const CString strProfiles = guiGetProfilesFolder();
  if (strProfiles.IsEmpty()) return CString();
  return strProfiles + strProfile + "/";
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(BrowserViewStyle, 0)
    MD_VALUE(BVS_FILE, "File")
    MD_VALUE(BVS_THUMBNAILS_ONLY, "Thumbnails only")
    MD_VALUE(BVS_THUMBNAILS_DETAIL, "Thumbnails details")
    MD_VALUE(BVS_THUMBNAILS_MAX, "Thumbnails max, details")
  MD_END_ENUM()

  MD_STRUCT(CExtendedPath, 1)
    MD_MEMBER(CString, ep_strVirtualDir, 1, 0)
    MD_MEMBER(CString, ep_strPhysicalPath, 2, 0)
  MD_END_CLASS()

  MD_STRUCT(CResourceBrowserInstanceData, 1)
    MD_MEMBER(IDENT, rbid_idBrowserID, 1, 0)
    MD_MEMBER(BrowserViewStyle, rbid_vvsBrowserViewStyle, 2, 0)
    MD_MEMBER(SLONG, rbid_slIconWidth, 3, 0)
    MD_MEMBER(SLONG, rbid_slIconHeight, 4, 0)
    MD_MEMBER(CExtendedPath, rbid_epExtendedPath, 5, 0)
    MD_MEMBER(CString, rbid_strCustomExtMask, 6, 0)
  MD_END_CLASS()
}
