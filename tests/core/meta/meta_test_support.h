#pragma once
// Helpers shared by the metadata tests.

#include <string>
#include <vector>

#include "core/log/console.h"
#include "core/meta/types/data_type_kinds.h"
#include "tests/support/console_capture.h"

// The console's history, oldest line first.
inline std::string ConsoleText(void) { return ConsoleHistoryText(1 << 20); }

inline size_t CountOccurrences(const std::string &strText, const std::string &strPart) {
  size_t ct = 0;
  for (size_t i = strText.find(strPart); i != std::string::npos; i = strText.find(strPart, i + 1)) ct++;
  return ct;
}

// A type record on the engine heap, charged to its own class.
template <class R, class... Args> R *NewTypeRecord(const Args &...args) { return new (mdGetType<R>()) R(args...); }
