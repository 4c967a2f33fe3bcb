/*
 * Keeps the slot counts of a session, copies set-up values into an online session and holds the
 * process-wide traffic statistics. Each join or leave moves one slot between the free and used
 * counts of its kind and then reports the counts to the online service, while SetSlots and
 * TakeHostSlot change them without a report. The metadata block at the end declares the record
 * types and registers the two global records.
 */
#include "engine/rcon/network_records.h"

#include "core/meta/types/declare.h"
#include "engine/rcon/network_layer.h"

CPacketBufferStats net_pbsLatencyEmulation;

namespace {
// Names of the per-type entries; the rest have none.
const char *const net_astrMessageTypeNames[] = {
    "Invalid",        "Connect request", "Challenge request",  "Challenge response", "Connect response",
    "Disconnect",     "Session params",  "Handle remap list",  "Module index",       "String index",
    "Create entity",  "Delete entity",   "Update entity",      "Initial update",     "Reliable RPC",
    "Unreliable RPC", "Keepalive",       "Reliable keepalive", "Pre world change",   "Post world change",
};
}  // namespace

// The totals themselves are not kept; ReportSlots rebuilds them as used plus free. With 8 public
// slots and 3 used, 5 are stored as free. A used count above its total gives a negative free
// count.
void CNetworkSession::SetSlots(INDEX ctPublic, INDEX ctUsedPublic, INDEX ctPrivate, INDEX ctUsedPrivate) {
  nses_ctFreePublic = ctPublic - ctUsedPublic;
  nses_ctUsedPublic = ctUsedPublic;
  nses_ctFreePrivate = ctPrivate - ctUsedPrivate;
  nses_ctUsedPrivate = ctUsedPrivate;
}

INDEX CNetworkSession::TakeHostSlot(void) {
  if (HasFreePublicSlot()) {
    nses_ctUsedPublic = 1;
    return --nses_ctFreePublic;
  }
  nses_ctUsedPrivate = 1;
  return --nses_ctFreePrivate;
}

void CNetworkSession::ReportSlots(void) {
  // While signed out nothing is sent, though the local counts have already changed. A join or
  // leave moves one slot between used and free, so the totals sent here stay the same.
  if (onlIsSignedIn()) {
    onlSetSlotCounts(nses_ctUsedPublic + nses_ctFreePublic, nses_ctUsedPublic, nses_ctUsedPrivate + nses_ctFreePrivate,
                     nses_ctUsedPrivate);
  }
  if (onlIsSignedIn()) onlSetOpenSlots(HasFreePublicSlot(), HasFreePrivateSlot());
}

// No check for a free slot is made here: the caller has to ask HasFreePublicSlot first, or the
// free count goes below zero.
void CNetworkSession::JoinPublicSlot(void) {
  nses_ctFreePublic--;
  nses_ctUsedPublic++;
  ReportSlots();
}

void CNetworkSession::LeavePublicSlot(void) {
  nses_ctFreePublic++;
  nses_ctUsedPublic--;
  ReportSlots();
}

void CNetworkSession::JoinPrivateSlot(void) {
  nses_ctFreePrivate--;
  nses_ctUsedPrivate++;
  ReportSlots();
}

void CNetworkSession::LeavePrivateSlot(void) {
  nses_ctFreePrivate++;
  nses_ctUsedPrivate--;
  ReportSlots();
}

// Session values without a counterpart in osi, such as ons_iValue1 and ons_iValue3, keep what they
// had.
void COnlineSession::SetInfo(OnlineSessionInfo osi) {
  ons_wstrText1 = CWString::FromUTF8(osi.osi_strText1);
  ons_iValue2 = osi.osi_iValue2;
  ons_strText = osi.osi_strText;
  ons_wstrText2 = CWString::FromUTF8(osi.osi_strText2);
  ons_iValue4 = osi.osi_iValue4;
}

CNetworkStats::CNetworkStats(void) {
  ns_ntsTotalVolume.nts_strName = "Total";
  for (INDEX i = 0; i < NET_MESSAGE_TYPE_STATS; i++) {
    // An entry is pushed for every index, named or not, so that its position equals the message
    // type: entry 14 is "Reliable RPC", as NMT_RELIABLE_RPC is 14. The name table must therefore
    // follow the order of the enum. Entries 20 to 254 stay unnamed.
    CNetTrafficStats &nts = ns_antsMessageTypeVolume.Push();
    const INDEX ctNamed = INDEX(sizeof(net_astrMessageTypeNames) / sizeof(net_astrMessageTypeNames[0]));
    if (i < ctNamed) nts.nts_strName = net_astrMessageTypeNames[i];
  }
}

CNetworkStats &netGetNetStats(void) {
  // Built on the first call, so the metadata registration below can take its address whatever the
  // order of static initialisation.
  static CNetworkStats ns;
  return ns;
}

// Members not listed here, such as the slot counts of a session and pbs_tmReserved, are not
// declared to the metadata.
MD_DECLARATIONS(Engine) {
  MD_ENUM(EOnlineFriendStatus, 1)
    MD_VALUE(OFS_OFFLINE, "")
    MD_VALUE(OFS_ONLINE, "")
    MD_VALUE(OFS_PLAYING, "")
    MD_VALUE(OFS_JOINABLE, "")
    MD_VALUE(OFS_RECEIVED_FRIEND_REQUEST, "")
    MD_VALUE(OFS_SENT_FRIEND_REQUEST, "")
    MD_VALUE(OFS_RECEIVED_INVITE, "")
    MD_VALUE(OFS_SENT_INVITE, "")
    MD_VALUE(OFS_INVITE_ACCEPTED, "")
    MD_VALUE(OFS_INVITE_REJECTED, "")
    MD_VALUE(OFS_HAS_VOICE, "")
    MD_VALUE(OFS_MUTED, "")
  MD_END_ENUM()

  MD_CLASS(COnlineFriendData, CObject, 2)
    MD_MEMBER(EOnlineFriendStatus, ofd_ofsStatus, 1, 0)
    MD_MEMBER(CString, ofd_strName, 2, 0)
    MD_MEMBER(CString, ofd_strCurrentTitle, 3, 0)
  MD_END_CLASS()
  MD_CLASS(CNetworkSession, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(COnlineSession, CNetworkSession, 1)
  MD_END_CLASS()

  MD_STRUCT(CNetTrafficStats, 1)
    MD_MEMBER(INDEX, nts_ctCount, 1, 0)
    MD_MEMBER(ULONG, nts_ulUncompressed, 2, 0)
    MD_MEMBER(ULONG, nts_ulDataReduced, 3, 0)
    MD_MEMBER(ULONG, nts_ulCompressed, 4, 0)
    MD_MEMBER(CString, nts_strName, 5, 0)
  MD_END_CLASS()
  MD_STRUCT(CDataReductionStats, 1)
    MD_MEMBER(INDEX, drs_ctUBYTE4bit, 1, 0)
    MD_MEMBER(INDEX, drs_ctUBYTE8bit, 2, 0)
    MD_MEMBER(INDEX, drs_ctUWORD8bit, 3, 0)
    MD_MEMBER(INDEX, drs_ctUWORD16bit, 4, 0)
    MD_MEMBER(INDEX, drs_ctULONG8bit, 5, 0)
    MD_MEMBER(INDEX, drs_ctULONG16bit, 6, 0)
    MD_MEMBER(INDEX, drs_ctULONG24bit, 7, 0)
    MD_MEMBER(INDEX, drs_ctULONG32bit, 8, 0)
    MD_MEMBER(INDEX, drs_ctFLOAT, 9, 0)
    MD_MEMBER(INDEX, drs_ctFLOATChanged, 10, 0)
    MD_MEMBER(INDEX, drs_ctBOOL, 11, 0)
    MD_MEMBER(INDEX, drs_ctHANDLEVAL, 12, 0)
    MD_MEMBER(INDEX, drs_ctStringIndex, 13, 0)
  MD_END_CLASS()
  MD_STRUCT(CNetworkStats, 1)
    MD_MEMBER(CNetTrafficStats, ns_ntsTotalVolume, 1, 0)
    MD_MEMBER(FLOAT, ns_fCompressionRatio, 2, 0)
    MD_MEMBER(FLOAT, ns_fAdaptiveCompressionRatio, 3, 0)
    MD_MEMBER(ULONG, ns_ulNumPackets, 4, 0)
    MD_MEMBER(ULONG, ns_ulAvgPacketSize, 5, 0)
    MD_MEMBER(ULONG, ns_ulMessageOverhead, 6, 0)
    MD_MEMBER(INDEX, ns_ctZeroSizedUpdates, 7, 0)
    MD_MEMBER(CStaticStackArray<CNetTrafficStats>, ns_antsMessageTypeVolume, 8, 0)
    MD_MEMBER(CDataReductionStats, ns_drsDataStats, 9, 0)
    MD_MEMBER(ULONG[256], ns_aulByteValueStats, 10, 0)
  MD_END_CLASS()
  MD_STRUCT(CPacketBufferStats, 1)
    MD_MEMBER(FLOAT, pbs_fLatencyLimit, 1, 0)
    MD_MEMBER(FLOAT, pbs_fLatencyVariation, 2, 0)
    MD_MEMBER(SLONG, pbs_slBandwidthLimit, 3, 0)
  MD_END_CLASS()

  MD_GLOBAL(CNetworkStats, "net_nsNetStats", &netGetNetStats(), 0, "Network stats")
  MD_VARIABLE(CPacketBufferStats, net_pbsLatencyEmulation, 0)
}
