#pragma once
// Runs checks in a new process that runs only the current test, from its
// start, as ctest runs every test: for checks of state that lives as long as
// the process and that no fixture can give back (the weak-handle table's first
// slot, a code-guard site's single report, the registries before anything
// else registered). The checks' failures are reported by the test.
//
//   TEST(WeakHandle, FirstSlotIsOne) {
//     ExpectInFreshProcess([] { EXPECT_EQ(SlotOf(hdlPointerToHandle(NewBlock())), 1); });
//   }

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

inline void ExpectInFreshProcess(const std::function<void()> &fnChecks) {
  // The "threadsafe" style starts the test binary again for the one test
  // instead of forking this process with what earlier tests left in it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // The child's failure messages go where the parent shows them.
        std::fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        fnChecks();
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}
