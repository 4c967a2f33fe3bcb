/*
 * Keeps a block count for each named state of a node and tells the node when a state changes
 * between free and blocked. The gui functions at the end take a node, find its augment and pass
 * the call to the static methods, which work on the handle. Those look the state up in the
 * augment's array, change its count and send a message only at the first block and the last
 * unblock.
 */
#include "gui/augments/state/blocker_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/core/gui_args.h"

namespace {
IDENT Kind(void) { return IDENT::FromText("Augment.Blocker"); }

void StartBlockerAugment(void) { guiRegisterAugmentType<CBlockerAugment, IBlockerAugment>(Kind()); }

// The arguments are pushed for this one message and popped after it, so the two calls must stay
// paired around the send.
void SendStateMessage(CGuiNode *pgn, const char *strMessage, IDENT idState) {
  guiPushArguments();
  guiPushArgumentString(idState.GetText());
  guiSendMessage(pgn, IDENT::FromText(strMessage));
  guiPopArguments();
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcBlockerAugment, "BlockerAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartBlockerAugment, nullptr)

CBlockerAugment::CBlockerAugment(void) {
  goa_idIdentifier = Kind();
  ba_absStates.SetGrowStep(1);
}

// A linear search. A hit may have count 0, so finding an entry does not mean that the state is
// blocked.
CBlockedState *CBlockerAugment::FindState(IDENT idState) {
  for (INDEX i = 0; i < ba_absStates.Count(); i++) {
    if (ba_absStates[i].bs_idState == idState) return &ba_absStates[i];
  }
  return nullptr;
}

void IBlockerAugment::BlockState(IBlockerAugment *pba, IDENT idState) {
  CBlockerAugment *pbaImpl = guiAugmentOf<CBlockerAugment>(pba);
  if (CODEGUARD_FAILS(pbaImpl != nullptr)) return;
  if (CODEGUARD_FAILS(idState != IDENT())) return;
  CBlockedState *pbs = pbaImpl->FindState(idState);
  if (pbs == nullptr) {
    // A state gets an entry only when the search found none, which keeps the array unique by
    // state.
    pbs = &pbaImpl->ba_absStates.Push();
    pbs->bs_idState = idState;
  }
  // Two blocks take the count to 1 and then 2, and only the first sends the message. The count is
  // raised before the send, so a handler that asks already sees the state as blocked.
  if (++pbs->bs_ctBlockCount == 1) SendStateMessage(pbaImpl->gna_pgnNode, "Message.StateBlocked", idState);
}

void IBlockerAugment::UnblockState(IBlockerAugment *pba, IDENT idState) {
  CBlockerAugment *pbaImpl = guiAugmentOf<CBlockerAugment>(pba);
  if (CODEGUARD_FAILS(pbaImpl != nullptr)) return;
  CBlockedState *pbs = idState != IDENT() ? pbaImpl->FindState(idState) : nullptr;
  // Catches an empty state, one that was never blocked and one whose count is back at 0, so the
  // count cannot fall below 0.
  if (CODEGUARD_FAILS(pbs != nullptr && pbs->bs_ctBlockCount > 0)) return;
  // After two blocks, the first unblock leaves 1 and is silent; the second reaches 0 and sends.
  if (--pbs->bs_ctBlockCount == 0) SendStateMessage(pbaImpl->gna_pgnNode, "Message.StateUnblocked", idState);
}

BOOL IBlockerAugment::IsStateBlocked(IBlockerAugment *pba, IDENT idState) {
  CBlockerAugment *pbaImpl = guiAugmentOf<CBlockerAugment>(pba);
  if (CODEGUARD_FAILS(pbaImpl != nullptr)) return FALSE;
  if (CODEGUARD_FAILS(idState != IDENT())) return FALSE;
  const CBlockedState *pbs = pbaImpl->FindState(idState);
  return pbs != nullptr && pbs->bs_ctBlockCount > 0;
}

IBlockerAugment *guiGetBlockerAugment(CGuiNode *pgn) { return guiGetNodeAugmentOfKind<IBlockerAugment>(pgn, Kind()); }

IBlockerAugment *guiAddBlockerAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetBlockerAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<IBlockerAugment>(pgn, Kind());
}

void guiBlockState(CGuiNode *pgn, IDENT idState) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  IBlockerAugment *pba = guiGetBlockerAugment(pgn);
  if (pba == nullptr) pba = guiAddBlockerAugment(pgn);
  IBlockerAugment::BlockState(pba, idState);
}

void guiUnblockState(CGuiNode *pgn, IDENT idState) {
  // A null node ends in the same report as a node without the augment.
  IBlockerAugment *pba = pgn != nullptr ? guiGetBlockerAugment(pgn) : nullptr;
  if (CODEGUARD_FAILS(pba != nullptr)) return;
  IBlockerAugment::UnblockState(pba, idState);
}

BOOL guiIsStateBlocked(CGuiNode *pgn, IDENT idState) {
  // Unlike guiUnblockState, a null node is no report here and simply reads as not blocked.
  IBlockerAugment *pba = pgn != nullptr ? guiGetBlockerAugment(pgn) : nullptr;
  return pba != nullptr && IBlockerAugment::IsStateBlocked(pba, idState);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CBlockedState, 1)
    MD_MEMBER(IDENT, bs_idState, 1, 0)
    MD_MEMBER(INDEX, bs_ctBlockCount, 2, 0)
  MD_END_CLASS()
  MD_CLASS(IBlockerAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CBlockerAugment, CGNAugment, 1)
    MD_MEMBER(CStaticStackArray<CBlockedState>, ba_absStates, 1, 0)
  MD_END_CLASS()
}
