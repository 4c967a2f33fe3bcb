// The file protocol between a server and a client that reaches the server's
// root by its absolute path. Time-outs are reached by setting the stored
// times back.

#include <filesystem>
#include <string>
#include <vector>

#include "core/memory/memory.h"
#include "core/time/tick_handlers.h"
#include "core/time/timer.h"
#include "engine/rcon/file_protocol.h"
#include "engine/rcon/rcon_server.h"
#include "tests/core/files/files_test_util.h"
#include "tests/engine/rcon/rcon_test_support.h"

namespace {
// The command handler is a plain function with no object to write to, so the commands it sees are
// kept here. SetUp empties the list for each test.
std::vector<std::string> g_astrCommands;

BOOL RecordCommand(const CString &strCommand) {
  g_astrCommands.push_back(strCommand.Text());
  return TRUE;
}

// Lets a test move a stored time into the past and reach a time-out without waiting.
Time SecondsAgo(FLOAT fSeconds) { return timSubTime(timGetCurrentTime(), Time::FromSeconds(fSeconds)); }

// Starts the client's service for each test; the server's is left to the test, because some need
// it absent or its folder prepared first.
class RConFile : public RConServerTest {
protected:
  CRootedTree rf_rt;
  CFileRConClientProtocol *rf_pfcp = nullptr;

  void SetUp() override {
    RConServerTest::SetUp();
    g_astrCommands.clear();
    rconAddCommandHandler(&RecordCommand);
    StartService("Service.RConClient_File");
  }
  void TearDown() override {
    if (rf_pfcp != nullptr) memDeleteObject(rf_pfcp);
    RConServerTest::TearDown();
  }
  // Call it once per test: it replaces rf_pfcp, and TearDown deletes only the last client made.
  CFileRConClientProtocol &Client(void) {
    rf_pfcp = new (mdGetType<CFileRConClientProtocol>()) CFileRConClientProtocol;
    return *rf_pfcp;
  }
  // The server's file protocol, the only protocol running.
  CFileRConServerProtocol &Server(void) {
    // Needs Service.RConServer_File to be running, since it takes the first protocol without a
    // check.
    return *static_cast<CFileRConServerProtocol *>(rcon_prcsvServer->rcsv_aprcspProtocols[0]);
  }
  // Ticks the server and updates the client until the client holds a record
  // of the kind, collecting what it receives.
  std::vector<ReceivedRecord> ExchangeUntil(ULONG ulKind) {
    std::vector<ReceivedRecord> arr;
    // Gives up after 50 rounds and returns what has come so far, so a lost record fails the
    // caller's checks and does not hang the test. Client() must have been called before.
    for (int i = 0; i < 50 && CountKind(arr, ulKind) == 0; i++) {
      timCallTickHandlers();
      rf_pfcp->Update();
      for (const ReceivedRecord &rr : ReceiveAll(*rf_pfcp)) arr.push_back(rr);
    }
    return arr;
  }
  std::string Folder(void) const { return rf_rt.Path("Temp/RCon/File/"); }
};
}  // namespace

TEST_F(RConFile, HandshakeAndACommandRoundTrip) {
  StartService("Service.RConServer_File");
  EXPECT_TRUE(rf_rt.Exists("Temp/RCon/File/ServerActive.rcon"));
  // The folder is how commands reach the server, so group and others must have no access to it.
  const std::filesystem::perms pm = std::filesystem::status(Folder()).permissions();
  EXPECT_EQ(pm & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);

  CFileRConClientProtocol &fcp = Client();
  ASSERT_TRUE(fcp.Connect(rf_rt.Root().c_str()));
  EXPECT_TRUE(fcp.IsConnected());
  CLogMark lm;
  // The spaces around the command are trimmed before it is run and echoed.
  SendCommand(fcp, "  say hello ");
  const std::vector<ReceivedRecord> arr = ExchangeUntil(RMK_COMMAND_DONE);
  EXPECT_EQ(g_astrCommands, (std::vector<std::string>{"say hello"}));
  EXPECT_TRUE(HasLine(arr, "> say hello\n"));
  EXPECT_EQ(CountKind(arr, RMK_COMMAND_DONE), 1u);
  // The log shows the ID in plain hexadecimal, while the session's name pads it to eight digits:
  // 0xABCD would be ABCD in one and 0000ABCD in the other.
  const CString strID = strPrintF("%1", strFmt(fcp.fcp_ulClientID, "X"));
  EXPECT_EQ(lm.CountWith(strPrintF("Client '%1' connected to RCon file server.", strID)), 1u);
  ASSERT_EQ(Server().rcsp_crcsSessions.Count(), 1);
  EXPECT_EQ(Server().rcsp_crcsSessions[0]->GetName(), strPrintF("%1", strFmt(fcp.fcp_ulClientID, "08X")));

  // Stopping the service takes the server's marker away; starting it again
  // clears what earlier runs left.
  StopService("Service.RConServer_File");
  EXPECT_FALSE(rf_rt.Exists("Temp/RCon/File/ServerActive.rcon"));
  rf_rt.WriteFile("Temp/RCon/File/Stale_C2S.rcon", "old");
  StartService("Service.RConServer_File");
  EXPECT_FALSE(rf_rt.Exists("Temp/RCon/File/Stale_C2S.rcon"));
}

// Two failures are told apart: a root that exists but has no server running in it, and a root that
// does not exist.
TEST_F(RConFile, AClientFindsNoServerOrNoRoot) {
  CTempTree ttIdle;
  CFileRConClientProtocol &fcp = Client();
  EXPECT_FALSE(fcp.Connect(ttIdle.Root().c_str()));
  EXPECT_STREQ(fcp.GetStatusText().Text(), "Server isn't running.");
  EXPECT_FALSE(fcp.Connect((ttIdle.Root() + "missing/").c_str()));
  EXPECT_STREQ(fcp.GetStatusText().Text(), "Can't find remote server.");
  EXPECT_FALSE(fcp.IsConnected());
}

// The server is started but not ticked after the connect, so nobody takes what the client wrote.
TEST_F(RConFile, AClientWhoseRecordIsNotTakenTimesOut) {
  StartService("Service.RConServer_File");
  CFileRConClientProtocol &fcp = Client();
  ASSERT_TRUE(fcp.Connect(rf_rt.Root().c_str()));
  fcp.Update();
  EXPECT_TRUE(fcp.IsConnected());
  // Six seconds is past the client's limit; the update before it shows that waiting alone does not
  // disconnect.
  fcp.fcp_tmLastTransmit = SecondsAgo(6.0f);
  fcp.Update();
  EXPECT_FALSE(fcp.IsConnected());
  EXPECT_STREQ(fcp.GetStatusText().Text(), "Connection timed out.");
}

TEST_F(RConFile, AVanishedClientIsDroppedOnlyWhileOutputWaitsForIt) {
  StartService("Service.RConServer_File");
  CFileRConClientProtocol &fcp = Client();
  ASSERT_TRUE(fcp.Connect(rf_rt.Root().c_str()));
  timCallTickHandlers();
  ASSERT_EQ(Server().rcsp_crcsSessions.Count(), 1);
  CFileRConSession &frcs = *static_cast<CFileRConSession *>(Server().rcsp_crcsSessions[0]);
  // Puts the last transmit 46 seconds back, past the session's limit, and makes both the session's
  // and the server's next check due, so that the following tick looks at the time-out at once.
  auto SetBack = [&] {
    frcs.frcs_tmLastTransmit = SecondsAgo(46.0f);
    frcs.frcs_tmNextCheck = SecondsAgo(1.0f);
    Server().fsp_tmNextCheck = SecondsAgo(1.0f);
  };
  // Nothing waits for the client: the session stays.
  SetBack();
  timCallTickHandlers();
  ASSERT_EQ(Server().rcsp_crcsSessions.Count(), 1);
  // A line waits (and one more behind the file the client never takes).
  conInfo("for the client\n");
  // Set back again, as the tick above may have moved the times on.
  SetBack();
  CLogMark lm;
  timCallTickHandlers();
  EXPECT_EQ(Server().rcsp_crcsSessions.Count(), 0);
  EXPECT_EQ(lm.CountWith("was disconnected from RCon file server"), 1u);
}

// A record counts only under its final name. Until then it may be half written, so the server must
// neither run it nor remove it.
TEST_F(RConFile, ARecordUnderItsTemporaryNameIsNeverRead) {
  StartService("Service.RConServer_File");
  CFileRConClientProtocol &fcp = Client();
  ASSERT_TRUE(fcp.Connect(rf_rt.Root().c_str()));
  // Waits until the server has answered, so that a session exists which would read this client's
  // file.
  ExchangeUntil(RMK_CONSOLE_TEXT);
  const std::string strC2S = strPrintF("Temp/RCon/File/%1_C2S.rcon", strFmt(fcp.fcp_ulClientID, "08X")).Text();
  rf_rt.WriteFile(strC2S + ".tmp", Le32(RMK_COMMAND) + StringField("half written"));
  for (int i = 0; i < 5; i++) timCallTickHandlers();
  EXPECT_TRUE(g_astrCommands.empty());
  EXPECT_TRUE(rf_rt.Exists(strC2S + ".tmp"));
}

TEST_F(RConFile, AnOversizedRecordFileIsDeletedUnread) {
  StartService("Service.RConServer_File");
  CFileRConClientProtocol &fcp = Client();
  ASSERT_TRUE(fcp.Connect(rf_rt.Root().c_str()));
  ExchangeUntil(RMK_CONSOLE_TEXT);
  const std::string strC2S = strPrintF("Temp/RCon/File/%1_C2S.rcon", strFmt(fcp.fcp_ulClientID, "08X")).Text();
  // The text alone is 128 KiB, and the kind and the string field's own bytes come on top.
  const std::string strCommand(131072, 'x');
  rf_rt.WriteFile(strC2S, Le32(RMK_COMMAND) + StringField(strCommand));
  CLogMark lm;
  timCallTickHandlers();
  // The file has to go even though it is refused, or it would be met again on later ticks.
  EXPECT_FALSE(rf_rt.Exists(strC2S));
  EXPECT_TRUE(g_astrCommands.empty());
  EXPECT_EQ(lm.CountWith("deleted unread"), 1u);
}

TEST_F(RConFile, AFolderOthersCanWriteIsNotServed) {
  // The folder must exist with open permissions before the service starts, since that is when the
  // server decides whether to serve it.
  rf_rt.MakeFolder("Temp/RCon/File");
  std::filesystem::permissions(Folder(), std::filesystem::perms::all);
  CLogMark lm;
  StartService("Service.RConServer_File");
  EXPECT_EQ(lm.CountWith("does not serve"), 1u);
  EXPECT_FALSE(rf_rt.Exists("Temp/RCon/File/ServerActive.rcon"));
  // A client that wrote its records there anyway is not heard.
  rf_rt.WriteFile("Temp/RCon/File/NewClient.rcon", "");
  rf_rt.WriteFile("Temp/RCon/File/0000ABCD_C2S.rcon", Le32(RMK_COMMAND) + StringField("intruder"));
  timCallTickHandlers();
  EXPECT_TRUE(g_astrCommands.empty());
  // The protocol object exists even when it does not serve, so its empty session list can be
  // checked.
  EXPECT_EQ(Server().rcsp_crcsSessions.Count(), 0);
  // Files in a folder that is not served are left where they are.
  EXPECT_TRUE(rf_rt.Exists("Temp/RCon/File/0000ABCD_C2S.rcon"));
}
