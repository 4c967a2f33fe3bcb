// Demo recording: numbered names, the file's frame, and the console's start
// and stop through the server's wiring.

#include <string>

#include "engine/rcon/demo_recording.h"
#include "tests/core/files/files_test_util.h"
#include "tests/engine/rcon/rcon_test_support.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/fake_network_layer.h"

namespace {
// Each test works in its own rooted folder tree. TearDown ends a recording that a failed test may
// have left running, before the server is taken down.
class DemoRecording : public RConServerTest {
protected:
  CRootedTree dr_rt;
  void TearDown() override {
    demStopRecording();
    RConServerTest::TearDown();
  }
  // The three zeros are fixed, so i must be a single digit.
  std::string Demo(int i) const { return "Content/QuorvelYoq2/Demos/Demo_000" + std::to_string(i) + ".dem"; }
};
}  // namespace

TEST_F(DemoRecording, TheNextFreeNumberIsTaken) {
  dr_rt.WriteFile(Demo(0), "");
  dr_rt.WriteFile(Demo(1), "");
  EXPECT_STREQ(demMakeDemoFileName().Text(), Demo(2).c_str());
}

TEST_F(DemoRecording, TheConsoleRecordsAFrameOfTwentyEightBytesWithoutANetworkObject) {
  EXPECT_TRUE(CallConsole("macStartDemoRecording", ""));
  EXPECT_TRUE(demIsRecording);
  CLogMark lm;
  EXPECT_TRUE(CallConsole("macStartDemoRecording", "Other.dem"));
  EXPECT_EQ(lm.CountWith("already in progress"), 1u);
  // The second start is refused with a log line and must not open its file.
  EXPECT_FALSE(dr_rt.Exists("Other.dem"));
  EXPECT_TRUE(CallConsole("macStopDemoRecording"));
  EXPECT_FALSE(demIsRecording);
  const std::string strDemo = dr_rt.ReadFile(Demo(0));
  // Twelve bytes of start record, "TIME" with eight bytes, and "DMEN" make 28. An assertion, since
  // substr would throw on a file that is too short.
  ASSERT_EQ(strDemo.size(), 28u);
  // Without a network object the avatar field holds 16.
  EXPECT_EQ(strDemo.substr(0, 12), "DMSTAVTR" + Le32(16));
  EXPECT_EQ(strDemo.substr(12, 4), "TIME");
  EXPECT_EQ(strDemo.substr(24), "DMEN");
  // A stop while idle does nothing.
  demStopRecording();
  EXPECT_EQ(dr_rt.ReadFile(Demo(0)).size(), 28u);
}

TEST_F(DemoRecording, AClientRecordsItsAvatarAndDrivesTheCapture) {
  CInstalledNetworkLayer nl;
  nl.fnl_bClient = TRUE;
  nl.nl_ulDemoAvatar = 0x1234;
  demStartRecording("Client.dem");
  demStopRecording();
  EXPECT_EQ(nl.fnl_ctStartCapture, 1);
  EXPECT_EQ(nl.fnl_ctStopCapture, 1);
  // The same field as in the console's recording, now filled from the client's network layer.
  EXPECT_EQ(dr_rt.ReadFile("Client.dem").substr(4, 8), "AVTR" + Le32(0x1234));
}

TEST_F(DemoRecording, AFullFolderIsRefusedWithoutOverwriting) {
  // Takes each four-digit number. Only the last file has contents, so overwriting it would be
  // noticed.
  for (int i = 0; i <= 9999; i++) {
    char ach[64];
    std::snprintf(ach, sizeof(ach), "Content/QuorvelYoq2/Demos/Demo_%04d.dem", i);
    dr_rt.WriteFile(ach, i == 9999 ? "kept" : "");
  }
  CLogMark lm;
  demStartRecording("");
  EXPECT_FALSE(demIsRecording);
  // The refusal is logged once.
  EXPECT_EQ(lm.Lines().size(), 1u);
  EXPECT_EQ(dr_rt.ReadFile("Content/QuorvelYoq2/Demos/Demo_9999.dem"), "kept");
}
