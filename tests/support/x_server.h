#pragma once
// A real X server for the tests that need one: the test processes run on the
// off-screen driver, so such a test starts its own Xvfb and runs its checks
// in a child process of the same executable on that server.
//
//   TEST(Thing, OnX) {
//     const std::string strXvfb = FindOnPath("Xvfb");
//     if (strXvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): ... goes untested";
//     XServer xs;
//     const std::string strDisplay = xs.Start(strXvfb);
//     ASSERT_FALSE(strDisplay.empty()) << "Xvfb did not start";
//     EXPECT_EQ(RunOnXServer(strDisplay, "THING_ON_X_CHILD", "ThingOnXChild.*"), 0);
//   }
//   TEST(ThingOnXChild, OnTheServer) {
//     if (std::getenv("THING_ON_X_CHILD") == nullptr) GTEST_SKIP() << "runs inside Thing.OnX";
//     ...
//   }

#include <sys/types.h>

#include <string>

// The executable of the name on PATH; empty when there is none.
std::string FindOnPath(const char *strName);

// The Xvfb of one test (640 by 480 pixels), on a display it chose itself
// among the free ones; stopped when the object goes.
class XServer {
public:
  XServer(void) = default;
  XServer(const XServer &) = delete;
  XServer &operator=(const XServer &) = delete;
  ~XServer(void);
  // The display's name (":N"), or empty when the server did not start.
  std::string Start(const std::string &strXvfb);

private:
  pid_t xs_pid = -1;
};

// Runs this executable again with only the tests of the filter, on the
// display, with the environment variable strChildMark set to 1; the child's
// exit status (128 + the signal when a signal ended it, -1 when it did not
// start).
int RunOnXServer(const std::string &strDisplay, const char *strChildMark, const char *strFilter);
