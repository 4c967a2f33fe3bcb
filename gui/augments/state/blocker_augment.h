#pragma once
// Blocked node states ("Augment.Blocker"): named states of a node
// ("NodeState.Movable", "NodeState.ForbidenTitleBar", "NodeState.ForbidenBorders",
// "BlockState.InaccessibleItem", ...) that independent parts block and
// unblock. Each state counts its blocks; the node hears "Message.StateBlocked"
// when the first block arrives and "Message.StateUnblocked" when the last one
// goes, the state's name as argument 0.

#include "core/containers/element_type.h"
#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "gui/core/nodes/gui_augment.h"

class CGuiNode;

class CBlockedState {
public:
  IDENT bs_idState;
  INDEX bs_ctBlockCount = 0;  // blocked while above 0
};

template <> struct ContainerElementType<CBlockedState> {
  static CDataType *Get(void) { return md_pdtTypeOf<CBlockedState>; }
};

class IBlockerAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null or foreign handle, an empty state, or
  // unblocking a state that is not blocked is a report and changes nothing.
  static void BlockState(IBlockerAugment *pba, IDENT idState);
  static void UnblockState(IBlockerAugment *pba, IDENT idState);
  static BOOL IsStateBlocked(IBlockerAugment *pba, IDENT idState);
};

class CBlockerAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  // Unique by state; an unblocked state keeps its entry with count 0.
  CStaticStackArray<CBlockedState> ba_absStates;

  CBlockerAugment(void);
  CBlockedState *FindState(IDENT idState);
};

IBlockerAugment *guiGetBlockerAugment(CGuiNode *pgn);
// A null node or one that has a blocker is a report and null.
IBlockerAugment *guiAddBlockerAugment(CGuiNode *pgn);
// Gives the node a blocker augment first when it has none.
void guiBlockState(CGuiNode *pgn, IDENT idState);
// A node without a blocker augment is a report.
void guiUnblockState(CGuiNode *pgn, IDENT idState);
// FALSE for a node without a blocker augment; creates nothing.
BOOL guiIsStateBlocked(CGuiNode *pgn, IDENT idState);
