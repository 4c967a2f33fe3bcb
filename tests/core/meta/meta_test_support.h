#pragma once
// Helpers shared by the metadata tests.

#include <string>
#include <vector>

#include "core/log/console.h"
#include "core/meta/types/data_type_kinds.h"

// The console's history, oldest line first.
inline std::string ConsoleText(void) {
  std::vector<std::string> astrLines;
  for (INDEX i = 0;; i++) {
    ULONG ulType = 0;
    CString strText;
    conGetHistoryLine(i, ulType, strText);
    if (ulType == 0) break;
    astrLines.push_back(strText.Text());
  }
  std::string strAll;
  for (auto it = astrLines.rbegin(); it != astrLines.rend(); ++it) strAll += *it;
  return strAll;
}

inline size_t CountOccurrences(const std::string &strText, const std::string &strPart) {
  size_t ct = 0;
  for (size_t i = strText.find(strPart); i != std::string::npos; i = strText.find(strPart, i + 1)) ct++;
  return ct;
}

// A type record on the engine heap, charged to its own class.
template <class R, class... Args>
R *NewTypeRecord(const Args &...args) {
  return new (mdGetType<R>()) R(args...);
}
