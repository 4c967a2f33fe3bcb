#pragma once
// The network object and the online service as this process sees them:
// process-wide pointers that a network layer sets while it runs (nothing in
// this system does), the role queries over them, the forwarding of demo
// capture and messages, and the connection check that reacts to a lost
// cable. Without an object the process is neither server nor client, and a
// forwarding call reports the missing object once.

#include "core/strings/string.h"
#include "core/types.h"
#include "engine/rcon/handle_remap.h"
#include "engine/rcon/network_check.h"

class CNetworkMessage;

// The role of the communication interface.
enum EComInterfaceType : SLONG {
  CIT_NOT_INITIALIZED = 0,
  CIT_CLIENT = 1,
  CIT_SERVER = 2,
};

class INetworkLayer {
public:
  ULONG nl_ulDemoAvatar = 0;      // written into a demo's header
  CHandleRemapTable nl_hrtRemap;  // remote handles to local ones

  virtual ~INetworkLayer() = default;
  // The index under which the layer transmits the text.
  virtual INDEX GetStringIndex(const CString &str) = 0;
  virtual void EndSession(void) = 0;
  virtual INDEX Disconnect(void) = 0;
  virtual BOOL IsHost(void) = 0;
  virtual BOOL IsServer(void) = 0;
  virtual BOOL IsClient(void) = 0;
  virtual BOOL IsParticipant(void) = 0;
  virtual BOOL IsObserver(void) = 0;
  virtual BOOL CanCaptureDemo(void) = 0;
  virtual BOOL HasSession(void) = 0;
  // The message is taken over before the call returns; the caller keeps it.
  virtual void SendMessage(CNetworkMessage *pnmMessage) = 0;
  virtual void StartDemoCapture(void) = 0;
  virtual void StopDemoCapture(void) = 0;
  virtual void UpdateSession(void) = 0;
  // The object with this weak handle was deleted on this side.
  virtual void OnObjectDeleted(ULONG ulHandle) = 0;
};

// Values of the online service's status word.
enum : INDEX {
  ONS_SIGNING_IN_1 = 1,
  ONS_SIGNING_IN_2 = 2,
  ONS_SIGNED_IN = 3,
};

class IOnlineService {
public:
  INDEX ios_iStatus = 0;

  virtual ~IOnlineService() = default;
  virtual void SignOut(void) = 0;
  virtual void SetOpenSlots(BOOL bPublicFree, BOOL bPrivateFree) = 0;
  virtual void SetSlotCounts(INDEX ctPublic, INDEX ctUsedPublic, INDEX ctPrivate, INDEX ctUsedPrivate) = 0;
  virtual void Update(void) = 0;
};

// Set by a network layer while its objects exist; null otherwise.
extern INetworkLayer *net_pnlNetworkObject;
extern IOnlineService *onl_posOnlineService;

INetworkLayer *netGetNetworkObject(void);
BOOL netIsServer(void);
BOOL netIsClient(void);
BOOL netIsObserver(void);
BOOL netIsClientSide(void);
// -1 without a network object.
INDEX netGetStringIndex(const CString &str);
void netStartDemoCapture(void);
void netStopDemoCapture(void);
void netSendMessage(CNetworkMessage *pnm);
// The network object's Disconnect on a client; 0 otherwise.
INDEX cliDisconnect(void);

BOOL onlIsSignedIn(void);
BOOL onlIsSigningIn(void);
void onlSignOut(void);
void onlSetOpenSlots(BOOL bPublicFree, BOOL bPrivateFree);
void onlSetSlotCounts(INDEX ctPublic, INDEX ctUsedPublic, INDEX ctPrivate, INDEX ctUsedPrivate);
void onlUpdate(void);

// Whether the sockets layer is ready for the telnet protocol. A network
// layer sets it; nothing in this system does.
BOOL netSocketsReady(void);
void netSetSocketsReady(BOOL bReady);

// Console variables the network layer reads (here only the cable flag is).
extern BOOL onl_bAutoLogin;
extern FLOAT onl_fVoiceThroughSpeakersVolume;
extern BOOL onl_bCheckForUpdates;
extern INDEX net_bBlockStockCleanup;
extern INDEX net_bCablePluggedIn;
extern FLOAT net_fUpdateTimeLimit;
extern BOOL net_bDebuggingEnabled;
extern BOOL net_bClientsMayPause;
extern INDEX cli_iBPSQualityTreshold;
extern INDEX cli_iHighQualityBPS;
extern INDEX cli_iLowQualityBPS;
extern INDEX cli_iMaxBPS;
extern INDEX cli_iMaxOutBPS;
extern CString ser_strBanList;
extern SLONG net_slUDPBlockSize;
extern SLONG net_slMaxPacketSize;
extern INDEX net_iCompression;
extern BOOL net_bLookupHostNames;
extern BOOL net_bUseLatencyEmulation;
extern FLOAT net_fDropPackets;
extern FLOAT net_fBandwidthInterval;
extern FLOAT net_fEnumerationInterval;
extern FLOAT net_fMaxEnumerationAge;
extern INDEX net_iEnumerationSpread;
extern BOOL net_bReportPackets;
extern BOOL net_bReportICMPErrors;
extern BOOL net_bReportCommErrors;
extern BOOL net_bReportSocketErrors;
extern BOOL net_bReportUnknownErrors;
extern BOOL net_bReportMiscErrors;
extern ULONG net_ulServerAddress;
extern UWORD net_uwServerPort;
extern CString net_strLocalHost;
extern CString net_strConnectPassword;
extern CString net_strAdminPassword;
extern CString net_strVIPPassword;
extern CString net_strObserverPassword;
extern INDEX net_iVIPReserve;
extern INDEX net_iMaxObservers;
extern INDEX net_iMaxClients;
extern FLOAT net_fConnectionTimeout;
extern FLOAT net_fProblemsTimeout;
extern FLOAT net_fDisconnectPeriod;
extern FLOAT net_fMessageDelayLimit;
extern ULONG net_ulMaxUpdateDuration;
extern INDEX net_ctUpdateTimeCheckStep;
extern FLOAT net_fRelevantTestsInterval;
extern FLOAT net_fMaxRelevantDistance;
