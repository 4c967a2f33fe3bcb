#pragma once
// The client side's front end: a console window drives a remote-console
// server through a client protocol with it. It sends command lines and
// polls, updates the protocol every frame and hands each record from the
// server to the registered callbacks.

#include "core/containers/static_stack_array.h"
#include "core/files/stream.h"
#include "core/strings/string.h"

class CBaseRConClientProtocol;

// The stream stands just after the record's kind.
typedef void (*RConReplyCallback)(void *pvUserData, ULONG ulKind, CStream &strm);

struct RConReplyCallbackRecord {
  RConReplyCallback rcbr_pfCallback = nullptr;
  void *rcbr_pvUserData = nullptr;
};

class CRConClient {
public:
  CBaseRConClientProtocol *rcc_pProtocol = nullptr;  // owned; null when none
  // Added by the front end (allocated with new); order not kept on removal.
  CStaticStackArray<RConReplyCallbackRecord *> rcc_apcbCallbacks;

  CRConClient(void) = default;
  // Frees the array, not the protocol and not records still registered: the
  // front end removes its callback and deletes the protocol first.
  ~CRConClient(void) = default;
  CRConClient(const CRConClient &) = delete;
  CRConClient &operator=(const CRConClient &) = delete;

  CString GetStatusText(void);
  BOOL IsConnected(void);
  BOOL IsBusy(void);
  void SendCommand(const CString &strCommand);
  void Poll(void);
  void Update(void);
  void RemoveCallback(RConReplyCallback pfCallback, void *pvUserData);
  void DeleteProtocol(void);

private:
  void SendRecord(CStream &strm);
  void Dispatch(void);
};
