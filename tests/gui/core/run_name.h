#pragma once
// Names of one run of a test: RunName("Border.Ring") is "Border.Ring#17" in
// the seventeenth test the process started, the same for every call within
// that test. For what a test registers where the program keeps it until it
// ends (borders, creation hooks, object types, a run level reached) or says
// once (a warning printed once): a test that runs again in the same process,
// repeated or after another that used the name, meets none of it.

#include <gtest/gtest.h>

#include <string>

#include "core/ident/ident.h"

namespace run_name_detail {
inline long &TestsStarted(void) {
  static long ct = 0;
  return ct;
}

class CTestStartCounter : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo &) override { TestsStarted()++; }
};

// Registered once for the program, before main runs the tests.
inline const bool rn_bCounting = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new CTestStartCounter);
  return true;
}();
}  // namespace run_name_detail

inline std::string RunName(const char *strName) {
  static_cast<void>(run_name_detail::rn_bCounting);
  return std::string(strName) + "#" + std::to_string(run_name_detail::TestsStarted());
}

inline IDENT RunId(const char *strName) { return IDENT::FromText(RunName(strName).c_str()); }
