// Linked into every test executable: before each test, what the program
// keeps once per process and a test may look at is made new again, so that a
// test sees the same whether it runs first, after others, shuffled or
// repeated: the code guard's record of sites that reported and the console's
// record of messages printed once.

#include <gtest/gtest.h>

#include "core/errors/code_guard.h"
#include "core/log/console.h"

namespace {
class CTestStartReset : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo &) override {
    dbgForgetCodeGuardReports();
    conForgetPrintedOnce();
  }
};

const bool tsr_bListening = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new CTestStartReset);
  return true;
}();
}  // namespace
