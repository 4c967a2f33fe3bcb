// The network layer's queries and forwarding with and without a network
// object, and the connection check.

#include <string>
#include <vector>

#include "core/meta/types/declare.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/script/script_stack.h"
#include "engine/rcon/network_layer.h"
#include "engine/rcon/network_records.h"
#include "engine/world/project_params.h"
#include "tests/engine/rcon/rcon_test_support.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/fake_network_layer.h"

namespace {
// Stands in as the current project and keeps each posted message as its text, a space and the
// argument, for example "Message.Network.ConnectionLost 0", so that tests can compare the messages
// and their order.
class CRecordingProject : public CProjectInstance {
public:
  std::vector<std::string> rp_astrMessages;
  void PostMessage(const char *strMessage, INDEX iArgument) override {
    rp_astrMessages.push_back(std::string(strMessage) + " " + std::to_string(iArgument));
  }
};

class NetworkLayer : public RConServerTest {
protected:
  CRecordingProject nl_rp;
  CProjectInstance *nl_ppiSaved = nullptr;
  void SetUp() override {
    RConServerTest::SetUp();
    // The connection check posts to the current project, so the recording one takes its place. The
    // former pointer must be put back in TearDown, because nl_rp dies with the fixture.
    nl_ppiSaved = prj_ppiCurrent;
    prj_ppiCurrent = &nl_rp;
  }
  void TearDown() override {
    prj_ppiCurrent = nl_ppiSaved;
    // The cable flag is a global that one of the tests clears; left at 0 it would carry over into
    // the next test.
    net_bCablePluggedIn = 1;
    RConServerTest::TearDown();
  }
};
}  // namespace

TEST_F(NetworkLayer, WithoutObjectsNothingIsAServerOrClientAndDisconnectDoesNothing) {
  EXPECT_FALSE(netIsServer() || netIsClient() || netIsObserver() || netIsClientSide());
  EXPECT_EQ(cliDisconnect(), 0);
  EXPECT_EQ(CallConsoleIndex("cliDisconnect"), 0);
  EXPECT_FALSE(onlIsSignedIn() || onlIsSigningIn());
  EXPECT_FALSE(netSocketsReady());
  // The counter is created just before the call, so the one guard it sees comes from asking for a
  // string index without a network object, which answers -1.
  CCodeGuardCounter cgc;
  EXPECT_EQ(netGetStringIndex("abc"), -1);
  EXPECT_EQ(cgc.Count(), 1);
  netCheckConnection();
  EXPECT_TRUE(nl_rp.rp_astrMessages.empty());
}

TEST_F(NetworkLayer, TheConsoleDisconnectReachesAClientOnly) {
  CInstalledNetworkLayer nl;
  // An installed layer is not enough: until it says it is a client, the console call returns 0 and
  // the layer's disconnect is not reached.
  EXPECT_EQ(CallConsoleIndex("cliDisconnect"), 0);
  EXPECT_EQ(nl.fnl_ctDisconnect, 0);
  nl.fnl_bClient = TRUE;
  EXPECT_TRUE(netIsClient() && netIsClientSide() && !netIsServer());
  // The console gets the network object's answer.
  EXPECT_EQ(CallConsoleIndex("cliDisconnect"), 1);
  EXPECT_EQ(nl.fnl_ctDisconnect, 1);
  // The answer rises from 1 to 2 with the second call, which shows that the direct call reaches
  // the same object as the console call and passes its answer on.
  EXPECT_EQ(cliDisconnect(), 2);
  nl.fnl_bClient = FALSE;
  nl.fnl_bHost = TRUE;
  EXPECT_TRUE(netIsServer());
  // Without a network object the same function gives -1, so the 4 comes from the installed layer.
  EXPECT_EQ(netGetStringIndex("abcd"), 4);
}

TEST_F(NetworkLayer, AServerWithoutItsCableEndsItsSession) {
  CInstalledNetworkLayer nl;
  nl.fnl_bServer = TRUE;
  nl.fnl_bHasSession = TRUE;
  // With the cable in, the check only updates the session and posts nothing.
  netCheckConnection();
  EXPECT_EQ(nl.fnl_ctUpdateSession, 1);
  EXPECT_TRUE(nl_rp.rp_astrMessages.empty());

  net_bCablePluggedIn = 0;
  netCheckConnection();
  EXPECT_EQ(nl_rp.rp_astrMessages, (std::vector<std::string>{"Message.Network.CableDisconnected 0"}));
  EXPECT_EQ(nl.fnl_ctEndSession, 1);
  // Signed in to the online service: the connection is lost and signed out.
  CInstalledOnlineService os;
  os.ios_iStatus = ONS_SIGNED_IN;
  // The session flag is set again so that the second check has a session to end. The cable is
  // still out, but being signed in changes the message from CableDisconnected to ConnectionLost.
  nl.fnl_bHasSession = TRUE;
  netCheckConnection();
  EXPECT_EQ(nl_rp.rp_astrMessages.back(), "Message.Network.ConnectionLost 0");
  // The order counts: the service is updated before it is signed out.
  EXPECT_EQ(os.fos_astrCalls, (std::vector<std::string>{"Update", "SignOut"}));
  EXPECT_EQ(nl.fnl_ctEndSession, 2);
}

TEST(NetworkRecords, SlotsOfASession) {
  RegisterRConTestTypes();
  CNetworkSession *pns = new (mdGetType<CNetworkSession>()) CNetworkSession;
  // Eight public slots with none used: the host's slot leaves 7, which is the returned value, and
  // the public join leaves 6 free and 2 used.
  pns->SetSlots(8, 0, 0, 0);
  EXPECT_EQ(pns->TakeHostSlot(), 7);
  EXPECT_EQ(pns->nses_ctUsedPublic, 1);
  pns->JoinPublicSlot();
  EXPECT_EQ(pns->nses_ctFreePublic, 6);
  EXPECT_EQ(pns->nses_ctUsedPublic, 2);
  // No public slot left: the host takes a private one, even past zero.
  pns->SetSlots(1, 1, 0, 0);
  EXPECT_EQ(pns->TakeHostSlot(), -1);
  EXPECT_EQ(pns->nses_ctUsedPrivate, 1);
  // A signed-in online service hears the new counts.
  CInstalledOnlineService os;
  os.ios_iStatus = ONS_SIGNED_IN;
  pns->SetSlots(2, 0, 1, 0);
  pns->JoinPrivateSlot();
  // SetSlots reports nothing by itself: the first call recorded already counts the private join in
  // its last number. The slot counts go out before the open slots.
  EXPECT_EQ(os.fos_astrCalls, (std::vector<std::string>{"SetSlotCounts 2 0 1 1", "SetOpenSlots 1 0"}));
  memDeleteObject(pns);
}

TEST(NetworkRecords, StatisticsHaveAnEntryPerMessageTypeUpTo254) {
  RegisterRConTestTypes();
  const CNetworkStats ns;
  // Index 254 is the last valid one, hence 255 entries. The ASSERT stops the test before the
  // indexed reads below if the array is shorter.
  ASSERT_EQ(ns.ns_antsMessageTypeVolume.Count(), 255);
  EXPECT_STREQ(ns.ns_ntsTotalVolume.nts_strName.Text(), "Total");
  EXPECT_STREQ(ns.ns_antsMessageTypeVolume[3].nts_strName.Text(), "Challenge response");
  EXPECT_STREQ(ns.ns_antsMessageTypeVolume[19].nts_strName.Text(), "Post world change");
  EXPECT_STREQ(ns.ns_antsMessageTypeVolume[20].nts_strName.Text(), "");
  EXPECT_EQ(net_slMaxPacketSize, net_slUDPBlockSize + 3);
  EXPECT_NE(mdFindMetaGlobal("net_nsNetStats"), nullptr);
}
