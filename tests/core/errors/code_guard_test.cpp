#include "core/errors/code_guard.h"

#include <gtest/gtest.h>

namespace {
int Guarded(const int *pi) {
  if (CODEGUARD_FAILS(pi != nullptr)) return -1;
  return *pi;
}
}  // namespace

TEST(ExceptionsCodeGuard, NeutralResultAndReportOncePerSite) {
  testing::internal::CaptureStderr();
  int i = 7;
  EXPECT_EQ(Guarded(&i), 7);
  for (int n = 0; n < 10; n++) EXPECT_EQ(Guarded(nullptr), -1);
  std::string strOut = testing::internal::GetCapturedStderr();
  size_t ct = 0;
  for (size_t pos = 0; (pos = strOut.find("Code guard was activated", pos)) != std::string::npos; pos++) ct++;
  EXPECT_EQ(ct, 1u);
}
