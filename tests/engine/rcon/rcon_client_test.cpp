// The client front end over no protocol, the local protocol and a file
// protocol that timed out.

#include <string>
#include <vector>

#include "core/memory/memory.h"
#include "core/time/tick_handlers.h"
#include "core/time/timer.h"
#include "engine/rcon/file_protocol.h"
#include "engine/rcon/local_protocol.h"
#include "engine/rcon/rcon_client.h"
#include "tests/core/files/files_test_util.h"
#include "tests/engine/rcon/rcon_test_support.h"

namespace {
// Holds the kind of every reply but the text of console lines only, so the two vectors can differ
// in length.
struct Seen {
  std::vector<ULONG> s_aulKinds;
  std::vector<std::string> s_astrLines;
};

// Reads the payload of console lines only, as a console window does.
void OnReply(void *pvSeen, ULONG ulKind, CStream &strm) {
  Seen &s = *static_cast<Seen *>(pvSeen);
  s.s_aulKinds.push_back(ulKind);
  if (ulKind != RMK_CONSOLE_TEXT) return;
  // The kind has been read before the callback runs, so the stream stands at the line's type. That
  // word must be consumed to reach the text.
  rconReadULONG(strm);
  s.s_astrLines.push_back(rconReadString(strm).Text());
}

using RConClient = RConServerTest;
}  // namespace

TEST_F(RConClient, WithoutAProtocolEveryCallIsANoOp) {
  CRConClient rcc;
  rcc.SendCommand("say");
  rcc.Poll();
  rcc.Update();
  EXPECT_STREQ(rcc.GetStatusText().Text(), "Not connected");
  EXPECT_FALSE(rcc.IsConnected());
  EXPECT_FALSE(rcc.IsBusy());
  // Deleting is allowed with no protocol set, so callers need no check of their own.
  rcc.DeleteProtocol();
}

TEST_F(RConClient, RepliesOfEveryKindReachTheCallbacks) {
  StartService("Service.RConServer_Local");
  CRConClient rcc;
  CLocalRConClientProtocol *plcp = new (mdGetType<CLocalRConClientProtocol>()) CLocalRConClientProtocol;
  ASSERT_TRUE(plcp->Connect(""));
  // The client works with the protocol through this pointer from here on, and DeleteProtocol at
  // the end takes it away again, which returns the status to "Not connected".
  rcc.rcc_pProtocol = plcp;
  Seen s;
  rcc.rcc_apcbCallbacks.Push(new RConReplyCallbackRecord{&OnReply, &s});
  rcc.SendCommand("exec missing.cfg");
  rcc.Poll();
  // The server runs the command in its tick handler, and Update then hands the replies to the
  // callbacks. Without the tick there would be no finished command to deliver.
  timCallTickHandlers();
  rcc.Update();
  EXPECT_TRUE(rcc.IsConnected());
  ASSERT_FALSE(s.s_aulKinds.empty());
  // The done record closes the replies to a command, so it comes after the console lines, the
  // first of which echoes the command behind "> ".
  EXPECT_EQ(s.s_aulKinds.back(), ULONG(RMK_COMMAND_DONE));
  ASSERT_FALSE(s.s_astrLines.empty());
  EXPECT_EQ(s.s_astrLines[0], "> exec missing.cfg\n");
  // Removed, the callback hears nothing more.
  rcc.RemoveCallback(&OnReply, &s);
  EXPECT_EQ(rcc.rcc_apcbCallbacks.Count(), 0);
  const size_t ctKinds = s.s_aulKinds.size();
  // The same command is sent and run once more; only the removed callback makes the difference, so
  // the number of kinds must stay as it was.
  rcc.SendCommand("exec missing.cfg");
  timCallTickHandlers();
  rcc.Update();
  EXPECT_EQ(s.s_aulKinds.size(), ctKinds);
  rcc.DeleteProtocol();
  EXPECT_STREQ(rcc.GetStatusText().Text(), "Not connected");
}

TEST_F(RConClient, AFileClientThatTimedOutSaysSo) {
  CRootedTree rt;
  StartService("Service.RConServer_File");
  CRConClient rcc;
  CFileRConClientProtocol *pfcp = new (mdGetType<CFileRConClientProtocol>()) CFileRConClientProtocol;
  rcc.rcc_pProtocol = pfcp;
  ASSERT_TRUE(pfcp->Connect(rt.Root().c_str()));
  EXPECT_TRUE(rcc.IsConnected());
  // Dating the last transmission six seconds back lets Update find the timeout without the test
  // having to wait for it.
  pfcp->fcp_tmLastTransmit = timSubTime(timGetCurrentTime(), Time::FromSeconds(6.0f));
  rcc.Update();
  EXPECT_FALSE(rcc.IsConnected());
  EXPECT_STREQ(rcc.GetStatusText().Text(), "Connection timed out.");
  rcc.DeleteProtocol();
  // Stopped here while the rooted tree still exists; the fixture's TearDown runs only after rt has
  // been destroyed.
  StopService("Service.RConServer_File");
}
