#include "engine/rcon/network_layer.h"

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
