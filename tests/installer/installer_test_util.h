#pragma once
// Helpers shared by the installer's tests.

#include "installer/installer_instance.h"
#include "tests/core/files/files_test_util.h"

#include <unistd.h>

#include <string>

// The name a file grows under while this process installs it.
inline std::string PartName(const std::string &strPath) {
  return strPath + ".quorvel-part-" + std::to_string(getpid());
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
