#pragma once
// The console history's lines, oldest first and without line feeds, for tests that check what was logged.

#include <string>
#include <vector>

#include "core/log/console.h"
#include "tests/support/console_capture.h"

inline std::vector<std::string> LoggedLines(void) {
  std::vector<std::string> astr = ConsoleHistory(1 << 20);
  for (std::string &str : astr) {
    while (!str.empty() && str.back() == '\n') str.pop_back();
  }
  return astr;
}

inline size_t CountLinesWith(const std::vector<std::string> &astr, const char *strPart) {
  size_t ct = 0;
  for (const std::string &str : astr) ct += str.find(strPart) != std::string::npos;
  return ct;
}
