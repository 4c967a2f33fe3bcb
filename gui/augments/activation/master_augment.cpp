/*
 * Stores a weak link from a node to a master node and answers whether one node is reached from
 * another. The static calls of IMasterAugment turn the interface pointer into the CMasterAugment
 * that holds the handle. guiGetNodeMaster reads the link and gives null for a node without the
 * augment, which lets guiFindMasterNode follow masters and parents from node to node. The modal
 * augment uses that walk to decide which nodes belong to its run.
 */
#include "gui/augments/activation/master_augment.h"

#include "core/containers/static_stack_array.h"
#include "core/handles/handles.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"

namespace {
IDENT Kind(void) { return IDENT::FromText("Augment.Master"); }

void StartMasterAugment(void) { guiRegisterAugmentType<CMasterAugment, IMasterAugment>(Kind()); }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcMasterAugment, "MasterAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartMasterAugment,
            nullptr)

CMasterAugment::CMasterAugment(void) { goa_idIdentifier = Kind(); }

void IMasterAugment::SetMaster(IMasterAugment *pma, CGuiNode *pgnMaster) {
  CMasterAugment *pmaImpl = guiAugmentOf<CMasterAugment>(pma);
  if (CODEGUARD_FAILS(pmaImpl != nullptr)) return;
  pmaImpl->ma_hgnMaster = pgnMaster != nullptr ? hdlPointerToHandle(pgnMaster) : 0;
}

CGuiNode *IMasterAugment::GetMaster(IMasterAugment *pma) {
  CMasterAugment *pmaImpl = guiAugmentOf<CMasterAugment>(pma);
  if (CODEGUARD_FAILS(pmaImpl != nullptr)) return nullptr;
  return static_cast<CGuiNode *>(hdlHandleToPointer(pmaImpl->ma_hgnMaster));
}

IMasterAugment *guiGetMasterAugment(CGuiNode *pgn) { return guiGetNodeAugmentOfKind<IMasterAugment>(pgn, Kind()); }

IMasterAugment *guiAddMasterAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetMasterAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<IMasterAugment>(pgn, Kind());
}

CGuiNode *guiGetNodeMaster(CGuiNode *pgn) {
  IMasterAugment *pma = pgn != nullptr ? guiGetMasterAugment(pgn) : nullptr;
  return pma != nullptr ? IMasterAugment::GetMaster(pma) : nullptr;
}

// The start node is not compared at the outset, so a caller that counts a node as belonging to
// itself must test that first, as the modal augment does.
BOOL guiFindMasterNode(CGuiNode *pgn, CGuiNode *pgnCandidate, BOOL bRecursive) {
  if (pgn == nullptr || pgnCandidate == nullptr) return FALSE;
  // Each node is visited once, so that masters set in a circle end the walk.
  CStaticStackArray<CGuiNode *> apgnSeen, apgnToVisit;
  apgnToVisit.Push(pgn);
  // With A and B as each other's master and no parents, A leads to B, B back to A, and A then
  // finds B already seen: the stack is empty and the walk ends.
  while (apgnToVisit.Count() > 0) {
    CGuiNode *pgnAt = apgnToVisit[apgnToVisit.Count() - 1];
    // Pops by lowering the count. pgnAt was copied out first, since the next Push reuses the slot.
    apgnToVisit.ssa_ctUsed--;
    for (CGuiNode *pgnNext : {guiGetNodeMaster(pgnAt), guiGetNodeParent(pgnAt)}) {
      if (pgnNext == nullptr) continue;
      if (pgnNext == pgnCandidate) return TRUE;
      // Without bRecursive nothing is pushed, so the loop ends after the node's own master and
      // parent.
      if (!bRecursive) continue;
      BOOL bSeen = FALSE;
      for (INDEX i = 0; i < apgnSeen.Count() && !bSeen; i++) bSeen = apgnSeen[i] == pgnNext;
      if (bSeen) continue;
      apgnSeen.Push(pgnNext);
      apgnToVisit.Push(pgnNext);
    }
  }
  return FALSE;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IMasterAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CMasterAugment, CGNAugment, 1)
    MD_MEMBER(ULONG, ma_hgnMaster, 1, SMF_DONTSAVE)
  MD_END_CLASS()
}
