/*
 * Passes command lines and polls from a front end to the client protocol and hands the records
 * that come back to the registered callbacks. Both outgoing kinds are built as memory streams that
 * start with the record kind and leave through SendRecord. Without a protocol, sending and
 * dispatching do nothing and the status reads as not connected. Engine exceptions caught on the
 * way end as console warnings.
 */
#include "engine/rcon/rcon_client.h"

#include "core/errors/exception.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/profiler/profiler.h"
#include "engine/rcon/rcon_protocol.h"

using QuorvelEngine::CException;

CString CRConClient::GetStatusText(void) {
  return rcc_pProtocol != nullptr ? rcc_pProtocol->GetStatusText() : CString("Not connected");
}

BOOL CRConClient::IsConnected(void) { return rcc_pProtocol != nullptr && rcc_pProtocol->IsConnected(); }

BOOL CRConClient::IsBusy(void) { return rcc_pProtocol != nullptr && rcc_pProtocol->IsBusy(); }

// rcc_pProtocol must not be null here; SendCommand and Poll test it first.
void CRConClient::SendRecord(CStream &strm) {
  try {
    rcc_pProtocol->Send(strm);
  } catch (const CException &ex) {
    conWarning("%1\n", ex.GetMessage());
  }
}

void CRConClient::SendCommand(const CString &strCommand) {
  if (rcc_pProtocol == nullptr) return;
  try {
    CStream strm;
    strm.OpenMemory();
    rconWriteULONG(strm, RMK_COMMAND);
    rconWriteString(strm, strCommand);
    SendRecord(strm);
  } catch (const CException &ex) {
    conWarning("%1\n", ex.GetMessage());
  }
}

void CRConClient::Poll(void) {
  if (rcc_pProtocol == nullptr) return;
  try {
    CStream strm;
    strm.OpenMemory();
    rconWriteULONG(strm, RMK_POLL);
    SendRecord(strm);
  } catch (const CException &ex) {
    conWarning("%1\n", ex.GetMessage());
  }
}

void CRConClient::Update(void) {
  // The flag is read once so that begin and end stay paired even if it changes during Dispatch.
  const BOOL bProfile = prf_bShowProfiler;
  if (bProfile) prfBeginScope("RConClient", 0.0f);
  Dispatch();
  if (bProfile) prfEndScope();
}

void CRConClient::Dispatch(void) {
  if (rcc_pProtocol == nullptr) return;
  rcc_pProtocol->Update();
  for (;;) {
    // Each record gets a fresh stream, so bytes the callbacks leave unread do not reach the next
    // one. An exception skips the remaining callbacks for this record, and the loop goes on.
    CStream strm;
    if (!rcc_pProtocol->Receive(strm)) return;
    try {
      const ULONG ulKind = rconReadULONG(strm);
      // The callbacks share the stream: what one reads, the next does not.
      for (INDEX i = 0; i < rcc_apcbCallbacks.Count(); i++) {
        rcc_apcbCallbacks[i]->rcbr_pfCallback(rcc_apcbCallbacks[i]->rcbr_pvUserData, ulKind, strm);
      }
    } catch (const CException &ex) {
      conWarning("%1\n", ex.GetMessage());
    }
  }
}

void CRConClient::RemoveCallback(RConReplyCallback pfCallback, void *pvUserData) {
  for (INDEX i = 0; i < rcc_apcbCallbacks.Count(); i++) {
    RConReplyCallbackRecord *prcbr = rcc_apcbCallbacks[i];
    if (prcbr->rcbr_pfCallback != pfCallback || prcbr->rcbr_pvUserData != pvUserData) continue;
    const INDEX iLast = rcc_apcbCallbacks.Count() - 1;
    // The last record fills the gap: removing the first of A, B, C leaves C, B.
    rcc_apcbCallbacks[i] = rcc_apcbCallbacks[iLast];
    rcc_apcbCallbacks.RemoveAt(iLast);
    delete prcbr;
    return;
  }
}

void CRConClient::DeleteProtocol(void) {
  if (rcc_pProtocol != nullptr) memDeleteObject(rcc_pProtocol);
  rcc_pProtocol = nullptr;
}
