#pragma once
// The network object as this process sees it: a process-wide pointer that a
// network layer sets while it runs (nothing in this system does), and the
// role queries over it. Without an object the process is neither server nor
// client.

#include "core/strings/string.h"
#include "core/types.h"

class CNetworkMessage;

class INetworkLayer {
public:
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

// Set by a network layer while its object exists; null otherwise.
extern INetworkLayer *net_pnlNetworkObject;

INetworkLayer *netGetNetworkObject(void);
BOOL netIsServer(void);
BOOL netIsClient(void);
BOOL netIsObserver(void);
BOOL netIsClientSide(void);
// The index under which the network object transmits the text; without the
// object a code guard and -1.
INDEX netGetStringIndex(const CString &str);
// Hands the message to the network object, which takes it over before
// returning; without the object a code guard.
void netSendMessage(CNetworkMessage *pnmMessage);
// The other side's handle of a local object; 0 when it has none.
ULONG netMapLocalHandle(ULONG ulLocalHandle);
