#pragma once
// The data records of the network game layer: a session with its slot
// bookkeeping, the online session and friend records, and the traffic
// statistics counted per message type. A network layer would fill them;
// here they exist for scripts, the console and metadata files.

#include "core/containers/static_stack_array.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/object.h"
#include "core/strings/string.h"
#include "core/strings/wstring.h"
#include "core/time/time.h"

enum EOnlineFriendStatus : ULONG {
  OFS_OFFLINE = 0,
  OFS_ONLINE = 1,
  OFS_PLAYING = 2,
  OFS_JOINABLE = 4,
  OFS_RECEIVED_FRIEND_REQUEST = 8,
  OFS_SENT_FRIEND_REQUEST = 16,
  OFS_RECEIVED_INVITE = 32,
  OFS_SENT_INVITE = 64,
  OFS_INVITE_ACCEPTED = 128,
  OFS_INVITE_REJECTED = 256,
  OFS_HAS_VOICE = 512,
  OFS_MUTED = 1024,
};

class COnlineFriendData : public CObject {
public:
  MD_DECLARE_TYPE()
  EOnlineFriendStatus ofd_ofsStatus = OFS_OFFLINE;
  CString ofd_strName;
  CString ofd_strCurrentTitle;
};

struct NetworkAddress {
  ULONG na_ulAddress = 0;
  UWORD na_uwPort = 0;
  UWORD na_uwReserved = 0;
};

class CNetworkSession : public CObject {
public:
  MD_DECLARE_TYPE()
  NetworkAddress nses_naAddress;
  INDEX nses_ctFreePublic = 0;
  INDEX nses_ctUsedPublic = 0;
  INDEX nses_ctFreePrivate = 0;
  INDEX nses_ctUsedPrivate = 0;
  CString nses_strName;

  virtual BOOL IsBasicSession(void) { return TRUE; }
  virtual NetworkAddress GetAddress(void) { return nses_naAddress; }
  // Free slots are the totals less the used ones.
  virtual void SetSlots(INDEX ctPublic, INDEX ctUsedPublic, INDEX ctPrivate, INDEX ctUsedPrivate);
  // The host's slot is set, not added: a public one while one is free, else
  // a private one (even past zero). Returns the new free count of that kind.
  virtual INDEX TakeHostSlot(void);
  virtual BOOL HasFreePublicSlot(void) { return nses_ctFreePublic > 0; }
  virtual void JoinPublicSlot(void);
  virtual void LeavePublicSlot(void);
  virtual BOOL HasFreePrivateSlot(void) { return nses_ctFreePrivate > 0; }
  virtual void JoinPrivateSlot(void);
  virtual void LeavePrivateSlot(void);

private:
  // Tells a signed-in online service the new counts.
  void ReportSlots(void);
};

// What an online session's set-up carries.
struct OnlineSessionInfo {
  const char *osi_strText1 = "";  // UTF-8
  INDEX osi_iValue2 = 0;
  CString osi_strText;
  const char *osi_strText2 = "";  // UTF-8
  INDEX osi_iValue4 = 0;
};

class COnlineSession : public CNetworkSession {
public:
  MD_DECLARE_TYPE()
  INDEX ons_iValue1 = 0;
  CWString ons_wstrText1;
  INDEX ons_iValue2 = -1;
  CString ons_strText;
  CWString ons_wstrText2;
  INDEX ons_iValue3 = 3;
  INDEX ons_iValue4 = 0;
  INDEX ons_iValue5 = 0;
  INDEX ons_iValue6 = 1;
  INDEX ons_iValue7 = 9999;
  INDEX ons_iValue8 = 0;
  INDEX ons_iValue9 = 1;

  BOOL IsBasicSession(void) override { return FALSE; }
  NetworkAddress GetAddress(void) override { return NetworkAddress(); }
  virtual void SetInfo(OnlineSessionInfo osi);
  virtual INDEX GetValue6(void) { return ons_iValue6; }
  virtual INDEX GetValue7(void) { return ons_iValue7; }
  virtual INDEX GetValue8(void) { return ons_iValue8; }
  virtual INDEX GetValue9(void) { return ons_iValue9; }
};

class CNetTrafficStats {
public:
  INDEX nts_ctCount = 0;
  ULONG nts_ulUncompressed = 0;
  ULONG nts_ulDataReduced = 0;
  ULONG nts_ulCompressed = 0;
  CString nts_strName;
};

class CDataReductionStats {
public:
  INDEX drs_ctUBYTE4bit = 0;
  INDEX drs_ctUBYTE8bit = 0;
  INDEX drs_ctUWORD8bit = 0;
  INDEX drs_ctUWORD16bit = 0;
  INDEX drs_ctULONG8bit = 0;
  INDEX drs_ctULONG16bit = 0;
  INDEX drs_ctULONG24bit = 0;
  INDEX drs_ctULONG32bit = 0;
  INDEX drs_ctFLOAT = 0;
  INDEX drs_ctFLOATChanged = 0;
  INDEX drs_ctBOOL = 0;
  INDEX drs_ctHANDLEVAL = 0;
  INDEX drs_ctStringIndex = 0;
};

// Per-type entries: message types 0 to 254.
constexpr INDEX NET_MESSAGE_TYPE_STATS = 255;

class CNetworkStats {
public:
  CNetTrafficStats ns_ntsTotalVolume;
  FLOAT ns_fCompressionRatio = 0.0f;
  FLOAT ns_fAdaptiveCompressionRatio = 0.0f;
  ULONG ns_ulNumPackets = 0;
  ULONG ns_ulAvgPacketSize = 0;
  ULONG ns_ulMessageOverhead = 0;
  INDEX ns_ctZeroSizedUpdates = 0;
  CStaticStackArray<CNetTrafficStats> ns_antsMessageTypeVolume;
  CDataReductionStats ns_drsDataStats;
  ULONG ns_aulByteValueStats[256] = {};

  CNetworkStats(void);
};

class CPacketBufferStats {
public:
  FLOAT pbs_fLatencyLimit = 0.0f;
  FLOAT pbs_fLatencyVariation = 0.0f;
  SLONG pbs_slBandwidthLimit = 0;
  Time pbs_tmReserved;  // the network layer's
};

// The process's statistics, "net_nsNetStats" to the console.
CNetworkStats &netGetNetStats(void);
extern CPacketBufferStats net_pbsLatencyEmulation;
