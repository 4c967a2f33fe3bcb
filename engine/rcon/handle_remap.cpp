/*
 * Pairs each remote weak handle with a local one and finds the pair from either side. The pairs
 * sit in one array, and the two hash indexes hold only entry numbers into it, so a lookup hashes
 * the handle and then compares it with the array's entry. An unknown remote handle creates a pair,
 * while an unknown local handle does not.
 */
#include "engine/rcon/handle_remap.h"

#include "core/handles/handles.h"
#include "engine/rcon/network_layer.h"

INDEX CHandleRemapTable::FindByRemote(ULONG ulRemote) {
  return hrt_hiByRemote.Find(hdlHashHandle(ulRemote),
                             [&](INDEX iEntry) { return hrt_ahpEntries[iEntry].hre_ulRemote == ulRemote; });
}

INDEX CHandleRemapTable::FindByLocal(ULONG ulLocal) {
  return hrt_hiByLocal.Find(hdlHashHandle(ulLocal),
                            [&](INDEX iEntry) { return hrt_ahpEntries[iEntry].hre_ulLocal == ulLocal; });
}

void CHandleRemapTable::IndexByRemote(INDEX iEntry) {
  hrt_hiByRemote.Insert(iEntry, hdlHashHandle(hrt_ahpEntries[iEntry].hre_ulRemote));
}

void CHandleRemapTable::IndexByLocal(INDEX iEntry) {
  hrt_hiByLocal.Insert(iEntry, hdlHashHandle(hrt_ahpEntries[iEntry].hre_ulLocal));
}

ULONG netMapRemoteHandle(ULONG ulRemote) {
  if (ulRemote == 0) return 0;
  INetworkLayer *pnl = netGetNetworkObject();
  if (CODEGUARD_FAILS(pnl != nullptr)) return 0;
  CHandleRemapTable &hrt = pnl->nl_hrtRemap;
  const INDEX iFound = hrt.FindByRemote(ulRemote);
  if (iFound >= 0) return hrt.hrt_ahpEntries[iFound].hre_ulLocal;
  HandleRemapEntry &hre = hrt.hrt_ahpEntries.Push();
  hre.hre_ulRemote = ulRemote;
  hre.hre_ulLocal = hdlAllocateHandle();
  hre.hre_ulReserved = 0;
  const ULONG ulLocal = hre.hre_ulLocal;
  const INDEX iEntry = hrt.hrt_ahpEntries.Count() - 1;
  // Both handles must be stored in the entry by now, because the index calls read their keys from
  // it.
  hrt.IndexByRemote(iEntry);
  hrt.IndexByLocal(iEntry);
  return ulLocal;
}

ULONG netMapLocalHandle(ULONG ulLocal) {
  INetworkLayer *pnl = netGetNetworkObject();
  if (CODEGUARD_FAILS(pnl != nullptr)) return 0;
  const INDEX iFound = pnl->nl_hrtRemap.FindByLocal(ulLocal);
  // A miss leaves the table unchanged.
  return iFound >= 0 ? pnl->nl_hrtRemap.hrt_ahpEntries[iFound].hre_ulRemote : 0;
}
