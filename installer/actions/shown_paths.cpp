/*
 * Turns the engine's "$/..." paths into plain "/..." ones, singly or inside a message.
 */
#include "installer/actions/shown_paths.h"

#include "core/format/print.h"

#include <cstring>
#include <string>

CString insQuotedPath(const CHAR *strPath) {
  const CString strNative = std::strncmp(strPath, "$/", 2) == 0 ? CString(strPath + 1) : CString(strPath);
  return strPrintF("%1", strFmt(strNative, "q"));
}

CString insWithNativePaths(const CHAR *strMessage) {
  std::string str = strMessage;
  for (size_t i = str.find("$/"); i != std::string::npos; i = str.find("$/", i + 1)) {
    // "US$/month" keeps its "$", because an "S" stands before it.
    if (i == 0 || std::strchr(" (\"'", str[i - 1]) != nullptr) str.erase(i, 1);
  }
  return CString(str.c_str());
}
