#pragma once
// Helpers shared by the installer's tests.

#include "core/files/virtual_paths.h"
#include "installer/actions/copy_file_action.h"
#include "installer/actions/shortcut_action.h"
#include "installer/installer_instance.h"
#include "tests/core/files/files_test_util.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

// The name a file grows under while this process installs it.
inline std::string PartName(const std::string &strPath) {
  return strPath + ".quorvel-part-" + std::to_string(getpid());
}

// The copy as a record holds it once it placed the file now at its
// destination: placed, with the file's size and modification time.
inline void StampAsPlaced(CInstallActionCopyFile &ia) {
  ia.ia_iPlaced = 1;
  struct stat st;
  if (lstat(filVirtualToNativePath(ia.ia_strDstFile).Text(), &st) != 0) return;
  ia.ia_sqPlacedSize = SQUAD(st.st_size);
  ia.ia_sqPlacedTime = SQUAD(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// A shortcut the ini files declare (as "Shortcut<i>"), placed at the link
// file (virtual).
inline CInstallActionCreateShortcut *NewPlacedShortcut(CInstallerInstance &ins, INDEX i, const std::string &strLink) {
  ins.SetSetting(("Shortcut" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".LinkFile").c_str(),
                 strLink.c_str());
  auto *pia = new (mdGetType<CInstallActionCreateShortcut>()) CInstallActionCreateShortcut;
  pia->SetLinkFile(strLink.c_str());
  pia->ia_iaCreateDir.ia_strPathFound = pia->ia_iaCreateDir.ia_strPath;
  pia->ia_iPlaced = 1;
  return pia;
}

// The settings in assignment order as "name=value;".
inline std::string SettingsListing(const CSettingsStore &sts) {
  std::string str;
  for (INDEX i = sts.First(); i >= 0; i = sts.Next(i)) {
    str += std::string(sts.Entry(i).se_strName.Text()) + "=" + sts.Entry(i).se_strValue.Text() + ";";
  }
  return str;
}

// The UTF-8 text as UTF-16 bytes with the byte-order mark of that order.
inline std::string Utf16Bytes(const std::string &strUtf8, bool bBigEndian) {
  const CWString wstr = CWString::FromUTF8(strUtf8.c_str());
  std::string strBytes = bBigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (INDEX i = 0; i < wstr.Length(); i++) {
    const WCHAR wc = wstr.Text()[i];
    const char chHigh = char(wc >> 8), chLow = char(wc & 0xFF);
    strBytes += bBigEndian ? std::string{chHigh, chLow} : std::string{chLow, chHigh};
  }
  return strBytes;
}
