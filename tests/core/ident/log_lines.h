#pragma once
// The console history's lines, oldest first and without line feeds, for tests that check what was logged.

#include <string>
#include <vector>

#include "core/log/console.h"

inline std::vector<std::string> LoggedLines(void) {
  std::vector<std::string> astr;
  for (INDEX iLine = 0;; iLine++) {
    ULONG ulType = 0;
    CString strText;
    conGetHistoryLine(iLine, ulType, strText);
    if (ulType == 0) break;
    std::string str = strText.Text();
    while (!str.empty() && str.back() == '\n') str.pop_back();
    astr.insert(astr.begin(), str);
  }
  return astr;
}

inline size_t CountLinesWith(const std::vector<std::string> &astr, const char *strPart) {
  size_t ct = 0;
  for (const std::string &str : astr) ct += str.find(strPart) != std::string::npos;
  return ct;
}
