#pragma once
// Reading a small file whole.

#include "core/types.h"

#include <string>

enum OsReadResult {
  ORR_READ = 0,
  ORR_MISSING,  // the file does not exist
  ORR_FAILED,   // it exists but cannot be read
};
OsReadResult osReadWholeFile(const std::string &strPath, std::string &strText);

// TRUE when the whole file was read.
inline BOOL osReadTextFile(const std::string &strPath, std::string &strText) {
  return osReadWholeFile(strPath, strText) == ORR_READ;
}
