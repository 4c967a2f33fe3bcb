#include "os/os_crash.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <thread>

namespace {
// The bounds the C library reports for the calling thread.
void LibraryBounds(UQUAD &uqLow, UQUAD &uqHigh) {
  uqLow = uqHigh = 0;
  pthread_attr_t attr;
  ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
  void *pvStack = nullptr;
  size_t ctStack = 0;
  ASSERT_EQ(pthread_attr_getstack(&attr, &pvStack, &ctStack), 0);
  pthread_attr_destroy(&attr);
  uqLow = reinterpret_cast<UQUAD>(pvStack);
  uqHigh = uqLow + ctStack;
}

// Remembered, reported, forgotten: the remembered bounds are the library's
// and hold the caller's frame.
void ExpectLibraryBounds(void) {
  UQUAD uqLow = 0, uqHigh = 0, uqLibLow = 0, uqLibHigh = 0;
  osRememberStackBounds();
  osGetStackBounds(uqLow, uqHigh);
  LibraryBounds(uqLibLow, uqLibHigh);
  EXPECT_EQ(uqLow, uqLibLow);
  EXPECT_EQ(uqHigh, uqLibHigh);
  const UQUAD uqHere = reinterpret_cast<UQUAD>(__builtin_frame_address(0));
  EXPECT_LT(uqLow, uqHere);
  EXPECT_GT(uqHigh, uqHere);
  osForgetStackBounds();
  osGetStackBounds(uqLow, uqHigh);
  EXPECT_EQ(uqLow, 0u);
  EXPECT_EQ(uqHigh, 0u);
}
}  // namespace

TEST(OsStackBounds, TheMainThreadAndOthersGetTheLibrarysBounds) {
  ExpectLibraryBounds();
  std::thread th(ExpectLibraryBounds);
  th.join();
}
