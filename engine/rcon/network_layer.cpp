#include "engine/rcon/network_layer.h"

#include "core/errors/code_guard.h"

INetworkLayer *net_pnlNetworkObject = nullptr;

INetworkLayer *netGetNetworkObject(void) { return net_pnlNetworkObject; }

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

BOOL netIsClientSide(void) {
  INetworkLayer *pnl = netGetNetworkObject();
  return pnl != nullptr && (pnl->IsClient() || pnl->IsObserver());
}

INDEX netGetStringIndex(const CString &str) {
  INetworkLayer *pnl = netGetNetworkObject();
  if (CODEGUARD_FAILS(pnl != nullptr)) return -1;
  return pnl->GetStringIndex(str);
}

void netSendMessage(CNetworkMessage *pnmMessage) {
  INetworkLayer *pnl = netGetNetworkObject();
  if (CODEGUARD_FAILS(pnl != nullptr)) return;
  pnl->SendMessage(pnmMessage);
}

// Neutral until the remap table exists.
ULONG netMapLocalHandle(ULONG) { return 0; }
