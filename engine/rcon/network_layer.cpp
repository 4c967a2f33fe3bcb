/*
 * Answers what network role this process has and forwards calls to two process-wide objects, the
 * network layer and the online service, either of which may be absent. The role queries and the
 * online calls quietly treat a missing object as "no" or as nothing to do, while the forwarding
 * net calls report it through CODEGUARD_FAILS and return. netCheckConnection brings both objects
 * together, updating the online service first and then ending or updating the network session. The
 * console variables are defined here with their defaults and registered at the end.
 */
#include "engine/rcon/network_layer.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "engine/world/project_params.h"

INetworkLayer *net_pnlNetworkObject = nullptr;
IOnlineService *onl_posOnlineService = nullptr;

namespace {
// Just a stored answer: no code here opens or tests a socket, and the two accessors below are the
// way to it from other files.
BOOL net_bSocketsReady = FALSE;
}  // namespace

// Constants both, so that the packet size follows the block size whatever
// order the translation units start in.
constexpr SLONG NET_UDP_BLOCK_SIZE = 1000;

BOOL onl_bAutoLogin = FALSE;
FLOAT onl_fVoiceThroughSpeakersVolume = 0.9f;
BOOL onl_bCheckForUpdates = TRUE;
INDEX net_bBlockStockCleanup = 0;
// Only 0 counts as unplugged in netCheckConnection. The default of 1 keeps sessions running when
// nothing ever sets the flag.
INDEX net_bCablePluggedIn = 1;
FLOAT net_fUpdateTimeLimit = 2.0f;
BOOL net_bDebuggingEnabled = FALSE;
BOOL net_bClientsMayPause = FALSE;
INDEX cli_iBPSQualityTreshold = 110000;
INDEX cli_iHighQualityBPS = 10000;
INDEX cli_iLowQualityBPS = 6000;
INDEX cli_iMaxBPS = 6000;
INDEX cli_iMaxOutBPS = 5000;
CString ser_strBanList;
SLONG net_slUDPBlockSize = NET_UDP_BLOCK_SIZE;
// Starts at 1000 + 3 = 1003. It is a variable of its own, so changing net_slUDPBlockSize at run
// time does not move it.
SLONG net_slMaxPacketSize = NET_UDP_BLOCK_SIZE + 3;
INDEX net_iCompression = 1;
BOOL net_bLookupHostNames = FALSE;
BOOL net_bUseLatencyEmulation = FALSE;
FLOAT net_fDropPackets = 0.0f;
FLOAT net_fBandwidthInterval = 1.0f;
FLOAT net_fEnumerationInterval = 1.0f;
FLOAT net_fMaxEnumerationAge = 3.0f;
INDEX net_iEnumerationSpread = 5;
BOOL net_bReportPackets = FALSE;
BOOL net_bReportICMPErrors = FALSE;
BOOL net_bReportCommErrors = TRUE;
BOOL net_bReportSocketErrors = TRUE;
BOOL net_bReportUnknownErrors = TRUE;
BOOL net_bReportMiscErrors = FALSE;
ULONG net_ulServerAddress = 0;
UWORD net_uwServerPort = 25600;
CString net_strLocalHost;
CString net_strConnectPassword;
CString net_strAdminPassword;
CString net_strVIPPassword;
CString net_strObserverPassword;
INDEX net_iVIPReserve = 0;
INDEX net_iMaxObservers = 16;
INDEX net_iMaxClients = 0;
FLOAT net_fConnectionTimeout = 15.0f;
FLOAT net_fProblemsTimeout = 15.0f;
FLOAT net_fDisconnectPeriod = 2.0f;
FLOAT net_fMessageDelayLimit = 2.0f;
ULONG net_ulMaxUpdateDuration = 3;
INDEX net_ctUpdateTimeCheckStep = 30;
FLOAT net_fRelevantTestsInterval = 2.0f;
// Still a finite number, a little below the single-precision maximum of about 3.4e38.
FLOAT net_fMaxRelevantDistance = 3.0e38f;

INetworkLayer *netGetNetworkObject(void) { return net_pnlNetworkObject; }

// A host counts as a server here. netCheckConnection asks the layer's IsServer directly instead,
// so being a host is not enough for its cable test.
BOOL netIsServer(void) {
  INetworkLayer *pnl = netGetNetworkObject();
  return pnl != nullptr && (pnl->IsServer() || pnl->IsHost());
}

BOOL netIsClient(void) {
  INetworkLayer *pnl = netGetNetworkObject();
  return pnl != nullptr && pnl->IsClient();
}

BOOL netIsObserver(void) {
  INetworkLayer *pnl = netGetNetworkObject();
  return pnl != nullptr && pnl->IsObserver();
}

// Wider than netIsClient, which leaves observers out; code that must treat both alike asks this
// one.
BOOL netIsClientSide(void) {
  INetworkLayer *pnl = netGetNetworkObject();
  return pnl != nullptr && (pnl->IsClient() || pnl->IsObserver());
}

INDEX netGetStringIndex(const CString &str) {
  INetworkLayer *pnl = netGetNetworkObject();
  if (CODEGUARD_FAILS(pnl != nullptr)) return -1;
  return pnl->GetStringIndex(str);
}

void netStartDemoCapture(void) {
  INetworkLayer *pnl = netGetNetworkObject();
  // One guard covers a missing object and a layer that cannot capture; the order of the test keeps
  // CanCaptureDemo from being called through a null pointer.
  if (CODEGUARD_FAILS(pnl != nullptr && pnl->CanCaptureDemo())) return;
  pnl->StartDemoCapture();
}

void netStopDemoCapture(void) {
  INetworkLayer *pnl = netGetNetworkObject();
  // Unlike the start, a stop asks for no capability and is forwarded whenever there is an object,
  // whether or not a capture was started.
  if (CODEGUARD_FAILS(pnl != nullptr)) return;
  pnl->StopDemoCapture();
}

void netSendMessage(CNetworkMessage *pnm) {
  INetworkLayer *pnl = netGetNetworkObject();
  if (CODEGUARD_FAILS(pnl != nullptr)) return;
  pnl->SendMessage(pnm);
}

INDEX cliDisconnect(void) {
  // A true answer also proves that the object exists, so the next line can use it without a check.
  // A server or a mere observer gets 0 and is not disconnected.
  if (!netIsClient()) return 0;
  return netGetNetworkObject()->Disconnect();
}

void netCheckConnection(void) {
  // Comes before the null test, so the online service is updated even without a network object,
  // and the sign-in tests below see its status after the update.
  onlUpdate();
  INetworkLayer *pnl = netGetNetworkObject();
  if (pnl == nullptr) return;
  // An object in none of these three roles ignores the cable flag and goes on to the session
  // update below.
  if ((pnl->IsServer() || pnl->IsClient() || pnl->IsParticipant()) && net_bCablePluggedIn == 0) {
    // A sign-in still in progress is treated like a finished one: the user is told that the
    // connection was lost and is signed out. Otherwise only the cable is mentioned.
    if (onlIsSignedIn() || onlIsSigningIn()) {
      prjPostMessage("Message.Network.ConnectionLost", 0);
      onlSignOut();
    } else {
      prjPostMessage("Message.Network.CableDisconnected", 0);
    }
    // The session ends after the message and the sign-out, and it is not updated in the same call
    // because the update belongs to the other branch.
    if (pnl->HasSession()) pnl->EndSession();
  } else if (pnl->HasSession()) {
    pnl->UpdateSession();
  }
}

// This and onlIsSigningIn only read the status field, which the service itself keeps current. They
// are never both true for one status, and the initial 0 makes both false.
BOOL onlIsSignedIn(void) {
  return onl_posOnlineService != nullptr && onl_posOnlineService->ios_iStatus == ONS_SIGNED_IN;
}

BOOL onlIsSigningIn(void) {
  return onl_posOnlineService != nullptr && (onl_posOnlineService->ios_iStatus == ONS_SIGNING_IN_1 ||
                                             onl_posOnlineService->ios_iStatus == ONS_SIGNING_IN_2);
}

// A missing online service is no error: this and the calls below do nothing then and report
// nothing.
void onlSignOut(void) {
  if (onl_posOnlineService != nullptr) onl_posOnlineService->SignOut();
}

void onlSetOpenSlots(BOOL bPublicFree, BOOL bPrivateFree) {
  if (onl_posOnlineService != nullptr) onl_posOnlineService->SetOpenSlots(bPublicFree, bPrivateFree);
}

void onlSetSlotCounts(INDEX ctPublic, INDEX ctUsedPublic, INDEX ctPrivate, INDEX ctUsedPrivate) {
  if (onl_posOnlineService != nullptr) {
    onl_posOnlineService->SetSlotCounts(ctPublic, ctUsedPublic, ctPrivate, ctUsedPrivate);
  }
}

void onlUpdate(void) {
  if (onl_posOnlineService != nullptr) onl_posOnlineService->Update();
}

BOOL netSocketsReady(void) { return net_bSocketsReady; }
void netSetSocketsReady(BOOL bReady) { net_bSocketsReady = bReady; }

// The two object pointers and the sockets flag are not registered, so they are reached only from
// code. A new console variable needs its own line here besides its definition above and its extern
// in the header.
MD_DECLARATIONS(Engine) {
  MD_ENUM(EComInterfaceType, 0)
    MD_VALUE(CIT_NOT_INITIALIZED, "")
    MD_VALUE(CIT_CLIENT, "")
    MD_VALUE(CIT_SERVER, "")
  MD_END_ENUM()

  MD_VARIABLE(BOOL, onl_bAutoLogin, 0)
  MD_VARIABLE(FLOAT, onl_fVoiceThroughSpeakersVolume, 0)
  MD_VARIABLE(BOOL, onl_bCheckForUpdates, 0)
  MD_VARIABLE(INDEX, net_bBlockStockCleanup, 0)
  MD_VARIABLE(INDEX, net_bCablePluggedIn, 0)
  MD_VARIABLE(FLOAT, net_fUpdateTimeLimit, 0)
  MD_VARIABLE(BOOL, net_bDebuggingEnabled, 0)
  MD_VARIABLE(BOOL, net_bClientsMayPause, 0)
  MD_VARIABLE(INDEX, cli_iBPSQualityTreshold, 0)
  MD_VARIABLE(INDEX, cli_iHighQualityBPS, 0)
  MD_VARIABLE(INDEX, cli_iLowQualityBPS, 0)
  MD_VARIABLE(INDEX, cli_iMaxBPS, 0)
  MD_VARIABLE(INDEX, cli_iMaxOutBPS, 0)
  MD_VARIABLE(CString, ser_strBanList, 0)
  MD_VARIABLE(SLONG, net_slUDPBlockSize, 0)
  MD_VARIABLE(SLONG, net_slMaxPacketSize, 0)
  MD_VARIABLE(INDEX, net_iCompression, 0)
  MD_VARIABLE(BOOL, net_bLookupHostNames, 0)
  MD_VARIABLE(BOOL, net_bUseLatencyEmulation, 0)
  MD_VARIABLE(FLOAT, net_fDropPackets, 0)
  MD_VARIABLE(FLOAT, net_fBandwidthInterval, 0)
  MD_VARIABLE(FLOAT, net_fEnumerationInterval, 0)
  MD_VARIABLE(FLOAT, net_fMaxEnumerationAge, 0)
  MD_VARIABLE(INDEX, net_iEnumerationSpread, 0)
  MD_VARIABLE(BOOL, net_bReportPackets, 0)
  MD_VARIABLE(BOOL, net_bReportICMPErrors, 0)
  MD_VARIABLE(BOOL, net_bReportCommErrors, 0)
  MD_VARIABLE(BOOL, net_bReportSocketErrors, 0)
  MD_VARIABLE(BOOL, net_bReportUnknownErrors, 0)
  MD_VARIABLE(BOOL, net_bReportMiscErrors, 0)
  MD_VARIABLE(ULONG, net_ulServerAddress, 0)
  MD_VARIABLE(UWORD, net_uwServerPort, 0)
  MD_VARIABLE(CString, net_strLocalHost, 0)
  MD_VARIABLE(CString, net_strConnectPassword, 0)
  MD_VARIABLE(CString, net_strAdminPassword, 0)
  MD_VARIABLE(CString, net_strVIPPassword, 0)
  MD_VARIABLE(CString, net_strObserverPassword, 0)
  MD_VARIABLE(INDEX, net_iVIPReserve, 0)
  MD_VARIABLE(INDEX, net_iMaxObservers, 0)
  MD_VARIABLE(INDEX, net_iMaxClients, 0)
  MD_VARIABLE(FLOAT, net_fConnectionTimeout, 0)
  MD_VARIABLE(FLOAT, net_fProblemsTimeout, 0)
  MD_VARIABLE(FLOAT, net_fDisconnectPeriod, 0)
  MD_VARIABLE(FLOAT, net_fMessageDelayLimit, 0)
  MD_VARIABLE(ULONG, net_ulMaxUpdateDuration, 0)
  MD_VARIABLE(INDEX, net_ctUpdateTimeCheckStep, 0)
  MD_VARIABLE(FLOAT, net_fRelevantTestsInterval, 0)
  MD_VARIABLE(FLOAT, net_fMaxRelevantDistance, 0)
}
