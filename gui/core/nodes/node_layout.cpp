/*
 * Keeps three queues of nodes waiting for invalidation, layout or child sorting, and empties each
 * in a pass of its own. A layout gathers records for the nodes involved, down through the children
 * for a resize pass or up through parents and placement targets for a single node, then computes
 * each node after those it depends on. All of it shares one state, whose flag keeps a second
 * layout from starting inside a running one. Boxes become invalid as soon as a resize is queued
 * and stay so until one of the two layouts fills them. The box conversions and hit tests at the
 * end read those results, while reordering a child feeds the sort queue.
 */
#include "gui/core/nodes/node_layout.h"

#include <algorithm>

#include "core/errors/code_guard.h"
#include "core/modules/service.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"

namespace {
// The small step serves dependency lists and the queues of a stopped service; the large one serves
// the queues while the service runs.
constexpr INDEX LAYOUT_GROW_STEP = 16;
constexpr INDEX LAYOUT_RUNNING_GROW_STEP = 16384;

struct LayoutRecord {
  // Sort key of the layout order: a record ends with a larger key than every record that depends
  // on it.
  SLONG lr_slKey = 1;
  // The part of the key already added to the dependencies; only the difference is passed on in the
  // next round.
  SLONG lr_slPropagated = 0;
  CGuiNode *lr_pgn = nullptr;
  // Indices into ls_alr of the records that must be laid out before this one.
  CStaticStackArray<SLONG> lr_aslDependencies;
};

enum LayoutDirection { LD_DOWNWARD, LD_UPWARD };

struct LayoutState {
  CStaticStackArray<CGuiNode *> ls_apgnInvalidate;
  CStaticStackArray<CGuiNode *> ls_apgnResize;
  CStaticStackArray<CGuiNode *> ls_apgnSort;
  // Starts with the nodes asked for and grows while ExpandWorkList walks it; may hold duplicates,
  // which get no second record.
  CStaticStackArray<CGuiNode *> ls_apgnWork;
  CStaticStackArray<LayoutRecord> ls_alr;
  CStaticStackArray<INDEX> ls_aiOrder;  // records in layout order
  BOOL ls_bLayingOut = FALSE;
  BOOL ls_bInCycle = FALSE;  // laying out records whose placements form a cycle
};

LayoutState &State(void) {
  static LayoutState ls;
  return ls;
}

// Any value other than the invalidate and resize flags selects the sort queue.
CStaticStackArray<CGuiNode *> &QueueOf(ULONG ulFlag) {
  LayoutState &ls = State();
  switch (ulFlag) {
    case GNF_QUEUED_INV: return ls.ls_apgnInvalidate;
    case GNF_QUEUED_RES: return ls.ls_apgnResize;
    default: return ls.ls_apgnSort;
  }
}

ULONG &Flags(CGuiNode *pgn) { return pgn->gn_pgnp->gnp_ulFlags; }
// The comparison yields exactly 0 or 1, which FindDescendantIn relies on when it compares the
// result with its round.
BOOL IsSelfHidden(CGuiNode *pgn) { return (Flags(pgn) & GNF_HIDDEN) != 0; }

// The flag on the node mirrors its membership in the queue, so a node is queued at most once
// without a search. Whoever takes an entry out must clear the flag, or the node could not be
// queued again.
void Enqueue(CGuiNode *pgn, ULONG ulFlag) {
  if (guiIsObjectTerminated(pgn)) return;
  if (Flags(pgn) & ulFlag) return;
  QueueOf(ulFlag).Push(pgn);
  Flags(pgn) |= ulFlag;
}

// A queue's entries moved out for one pass; nodes queued while the pass runs
// wait for the next. The storage goes back to the queue when it stayed empty.
class CTakenQueue {
public:
  explicit CTakenQueue(ULONG ulFlag) : tq_ulFlag(ulFlag) {
    CStaticStackArray<CGuiNode *> &apgnQueue = QueueOf(ulFlag);
    tq_apgn.SetGrowStep(apgnQueue.ssa_ctGrowStep);
    tq_apgn.Swap(apgnQueue);
    apgnQueue.ssa_ctGrowStep = tq_apgn.ssa_ctGrowStep;
    // Cleared before the pass handles anything, so that a handler can queue the same node again
    // for the next pass.
    for (INDEX i = 0; i < tq_apgn.Count(); i++) Flags(tq_apgn[i]) &= ~tq_ulFlag;
  }
  ~CTakenQueue(void) {
    CStaticStackArray<CGuiNode *> &apgnQueue = QueueOf(tq_ulFlag);
    if (apgnQueue.Count() == 0) {
      // Emptied first, so that the swap hands back storage alone and not the entries already
      // handled.
      tq_apgn.ssa_ctUsed = 0;
      apgnQueue.Swap(tq_apgn);
    }
  }
  CTakenQueue(const CTakenQueue &) = delete;
  CTakenQueue &operator=(const CTakenQueue &) = delete;
  INDEX Count(void) const { return tq_apgn.Count(); }
  CGuiNode *operator[](INDEX i) const { return tq_apgn[i]; }

private:
  ULONG tq_ulFlag;
  CStaticStackArray<CGuiNode *> tq_apgn;
};

// Set while a resize pass or an on-demand layout runs; cleared on every exit.
class CLayoutScope {
public:
  CLayoutScope(void) { State().ls_bLayingOut = TRUE; }
  ~CLayoutScope(void) {
    LayoutState &ls = State();
    // Setting the counts to zero keeps the storage for the next layout, and is why ExpandWorkList
    // sets every field of a record it pushes.
    ls.ls_alr.ssa_ctUsed = 0;
    ls.ls_apgnWork.ssa_ctUsed = 0;
    ls.ls_aiOrder.ssa_ctUsed = 0;
    ls.ls_bLayingOut = FALSE;
    ls.ls_bInCycle = FALSE;
  }
  CLayoutScope(const CLayoutScope &) = delete;
  CLayoutScope &operator=(const CLayoutScope &) = delete;
};

// A linear search that returns -1 for a node without a record; it also serves as the visited test
// of ExpandWorkList.
INDEX FindRecord(CGuiNode *pgn) {
  const CStaticStackArray<LayoutRecord> &alr = State().ls_alr;
  for (INDEX i = 0; i < alr.Count(); i++) {
    if (alr[i].lr_pgn == pgn) return i;
  }
  return -1;
}

// A negative index stands for a node outside this layout and is ignored. Duplicates are dropped so
// that a parent that is also a placement target receives the key of its dependent only once.
void AddDependency(LayoutRecord &lr, INDEX iRecord) {
  if (iRecord < 0) return;
  for (INDEX i = 0; i < lr.lr_aslDependencies.Count(); i++) {
    if (lr.lr_aslDependencies[i] == iRecord) return;
  }
  lr.lr_aslDependencies.Push(iRecord);
}

// Turns the work list into records, one for each node reached. Terminated and hidden nodes get
// none and are not walked further, so a layout started from a hidden node alone ends with no
// records.
void ExpandWorkList(LayoutDirection ld) {
  LayoutState &ls = State();
  // Index by index: the walk appends to the list it walks.
  for (INDEX i = 0; i < ls.ls_apgnWork.Count(); i++) {
    CGuiNode *pgn = ls.ls_apgnWork[i];
    if (guiIsObjectTerminated(pgn) || (Flags(pgn) & (GNF_HIDDEN | GNF_HIDDENBP)) || FindRecord(pgn) >= 0) continue;
    LayoutRecord &lr = ls.ls_alr.Push();
    lr.lr_slKey = 1;
    lr.lr_slPropagated = 0;
    lr.lr_pgn = pgn;
    lr.lr_aslDependencies.ssa_ctUsed = 0;
    lr.lr_aslDependencies.SetGrowStep(LAYOUT_GROW_STEP);
    switch (ld) {
      case LD_DOWNWARD: {
        const CDynamicContainer<CGuiNode> &cgn = pgn->gn_pgnp->gnp_cgnChildNodes;
        for (INDEX iChild = 0; iChild < cgn.Count(); iChild++) {
          if (!IsSelfHidden(cgn[iChild])) ls.ls_apgnWork.Push(cgn[iChild]);
        }
        break;
      }
      case LD_UPWARD: {
        if (pgn->gn_pgnp->gnp_pgnParent != nullptr) ls.ls_apgnWork.Push(pgn->gn_pgnp->gnp_pgnParent);
        guiCollectPlacementTargets(pgn, ls.ls_apgnWork);
        break;
      }
    }
  }
}

// Runs after all records exist, because a parent or target may have been recorded later than the
// node that depends on it.
void CollectDependencies(void) {
  CStaticStackArray<LayoutRecord> &alr = State().ls_alr;
  CStaticStackArray<CGuiNode *> apgnTargets;
  for (INDEX i = 0; i < alr.Count(); i++) {
    CGuiNode *pgn = alr[i].lr_pgn;
    if (pgn->gn_pgnp->gnp_pgnParent != nullptr) AddDependency(alr[i], FindRecord(pgn->gn_pgnp->gnp_pgnParent));
    apgnTargets.ssa_ctUsed = 0;
    guiCollectPlacementTargets(pgn, apgnTargets);
    for (INDEX iTarget = 0; iTarget < apgnTargets.Count(); iTarget++) {
      AddDependency(alr[i], FindRecord(apgnTargets[iTarget]));
    }
  }
}

// Each key becomes 1 plus the keys of the records that depend on it. With a
// cycle of dependencies the keys never settle: the sweeps stop after as many
// rounds as there are records (enough for any chain), and FALSE is returned.
BOOL PropagateKeys(void) {
  CStaticStackArray<LayoutRecord> &alr = State().ls_alr;
  for (INDEX iRound = 0; iRound <= alr.Count(); iRound++) {
    BOOL bChanged = FALSE;
    for (INDEX i = 0; i < alr.Count(); i++) {
      LayoutRecord &lr = alr[i];
      const SLONG slDelta = lr.lr_slKey - lr.lr_slPropagated;
      if (slDelta == 0 || lr.lr_aslDependencies.Count() == 0) continue;
      for (INDEX iDep = 0; iDep < lr.lr_aslDependencies.Count(); iDep++) {
        alr[lr.lr_aslDependencies[iDep]].lr_slKey += slDelta;
      }
      lr.lr_slPropagated = lr.lr_slKey;
      bChanged = TRUE;
    }
    if (!bChanged) return TRUE;
  }
  return FALSE;
}

// One invalid value is enough to need a layout, since guiComputeNodeBoxes fills all three
// together.
BOOL HasInvalidBoxes(CGuiNode *pgn) {
  const CGNodePrivate &gnp = *pgn->gn_pgnp;
  return gnp.gnp_boxAbsolute == GUI_INVALID_BOX || gnp.gnp_boxClient == GUI_INVALID_BOX ||
         gnp.gnp_vLogicalSize == GUI_INVALID_SIZE;
}

void RunLayoutCore(LayoutDirection ld) {
  LayoutState &ls = State();
  ExpandWorkList(ld);
  CollectDependencies();
  ls.ls_aiOrder.ssa_ctUsed = 0;
  for (INDEX i = 0; i < ls.ls_alr.Count(); i++) ls.ls_aiOrder.Push(i);
  if (PropagateKeys()) {
    // Larger keys first; equal keys never depend on each other. A hidden
    // node's layout leaves nothing to order.
    if (ls.ls_aiOrder.Count() > 1) {
      INDEX *piBegin = &ls.ls_aiOrder[0];
      std::stable_sort(piBegin, piBegin + ls.ls_aiOrder.Count(),
                       [&ls](INDEX a, INDEX b) { return ls.ls_alr[a].lr_slKey > ls.ls_alr[b].lr_slKey; });
    }
  } else {
    // A cycle of placements: laid out in record order, reported once here;
    // the reads of boxes not laid out yet within it report nothing more.
    CODEGUARD_FAILS(false);
    ls.ls_bInCycle = TRUE;
  }
  for (INDEX i = 0; i < ls.ls_aiOrder.Count(); i++) {
    CGuiNode *pgn = ls.ls_alr[ls.ls_aiOrder[i]].lr_pgn;
    // A node whose boxes were already filled on demand is not computed again, but it stays in the
    // order and so still gets its resize notice from guiRunResizePass.
    if (HasInvalidBoxes(pgn)) guiComputeNodeBoxes(pgn);
  }
  ls.ls_bInCycle = FALSE;
}

// Searches depth first below the node, which is not tested itself. At each level the visible
// children and their subtrees come before the hidden ones, so a visible match wins over a hidden
// sibling. A match deep under an earlier child wins over a later sibling.
CGuiNode *FindDescendantIn(CGuiNode *pgn, IDENT id, BOOL bRecursive, BOOL bIncludeHidden) {
  const CDynamicContainer<CGuiNode> &cgn = pgn->gn_pgnp->gnp_cgnChildNodes;
  for (INDEX iRound = 0; iRound < (bIncludeHidden ? 2 : 1); iRound++) {
    const BOOL bHiddenRound = iRound == 1;
    for (INDEX i = 0; i < cgn.Count(); i++) {
      if (IsSelfHidden(cgn[i]) != bHiddenRound) continue;
      if (cgn[i]->gn_pgnp->gnp_idIdentifier == id) return cgn[i];
      if (!bRecursive) continue;
      CGuiNode *pgnFound = FindDescendantIn(cgn[i], id, bRecursive, bIncludeHidden);
      if (pgnFound != nullptr) return pgnFound;
    }
  }
  return nullptr;
}

void StartGNodeMisc(void) {
  for (ULONG ulFlag : {ULONG(GNF_QUEUED_INV), ULONG(GNF_QUEUED_RES), ULONG(GNF_QUEUED_SRT)}) {
    QueueOf(ulFlag).SetGrowStep(LAYOUT_RUNNING_GROW_STEP);
  }
}

void StopGNodeMisc(void) {
  for (ULONG ulFlag : {ULONG(GNF_QUEUED_INV), ULONG(GNF_QUEUED_RES), ULONG(GNF_QUEUED_SRT)}) {
    CStaticStackArray<CGuiNode *> &apgn = QueueOf(ulFlag);
    // A flag left set would make Enqueue refuse the node after the service starts again.
    for (INDEX i = 0; i < apgn.Count(); i++) Flags(apgn[i]) &= ~ulFlag;
    apgn.Clear();
    apgn.SetGrowStep(LAYOUT_GROW_STEP);
  }
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcGNodeMisc, "GNodeMisc", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartGNodeMisc,
            &StopGNodeMisc)

void guiQueueInvalidate(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  Enqueue(pgn, GNF_QUEUED_INV);
}

void guiQueueResize(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  // Tested here as well as in Enqueue, because the boxes of a terminated node must not be
  // invalidated either.
  if (guiIsObjectTerminated(pgn)) return;
  Enqueue(pgn, GNF_QUEUED_RES);
  // Done even when the node was queued already: an on-demand layout may have filled its boxes
  // since then.
  guiInvalidateNodeBoxes(pgn);
}

void guiQueueSortChildren(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  Enqueue(pgn, GNF_QUEUED_SRT);
}

// The queues hold plain pointers, so this takes a node out of each queue whose flag it carries.
// The last entry fills the gap, which does not keep the order of the rest; one removal is enough
// because Enqueue admits no duplicates.
void guiDequeueNode(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  for (ULONG ulFlag : {ULONG(GNF_QUEUED_INV), ULONG(GNF_QUEUED_RES), ULONG(GNF_QUEUED_SRT)}) {
    if (!(Flags(pgn) & ulFlag)) continue;
    CStaticStackArray<CGuiNode *> &apgn = QueueOf(ulFlag);
    for (INDEX i = apgn.Count() - 1; i >= 0; i--) {
      if (apgn[i] != pgn) continue;
      apgn[i] = apgn[apgn.Count() - 1];
      apgn.ssa_ctUsed--;
      break;
    }
    Flags(pgn) &= ~ulFlag;
  }
}

void guiInvalidateNodeBoxes(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  CGNodePrivate &gnp = *pgn->gn_pgnp;
  // Stops only when all three values are invalid, which spares walking the same subtree again on
  // repeated requests. A partly invalid node is still reset along with its visible children.
  if (gnp.gnp_boxAbsolute == GUI_INVALID_BOX && gnp.gnp_boxClient == GUI_INVALID_BOX &&
      gnp.gnp_vLogicalSize == GUI_INVALID_SIZE) {
    return;
  }
  gnp.gnp_boxAbsolute = GUI_INVALID_BOX;
  gnp.gnp_boxClient = GUI_INVALID_BOX;
  gnp.gnp_vLogicalSize = GUI_INVALID_SIZE;
  for (INDEX i = 0; i < gnp.gnp_cgnChildNodes.Count(); i++) {
    if (!IsSelfHidden(gnp.gnp_cgnChildNodes[i])) guiInvalidateNodeBoxes(gnp.gnp_cgnChildNodes[i]);
  }
}

void guiRunResizePass(void) {
  LayoutState &ls = State();
  if (CODEGUARD_FAILS(!ls.ls_bLayingOut)) return;
  if (ls.ls_apgnResize.Count() == 0) return;
  // Filled before the scope ends, because leaving the scope empties the records and their order.
  CStaticStackArray<CGuiNode *> apgnLaidOut;
  {
    const CLayoutScope lsc;
    const CTakenQueue tq(GNF_QUEUED_RES);
    for (INDEX i = 0; i < tq.Count(); i++) ls.ls_apgnWork.Push(tq[i]);
    RunLayoutCore(LD_DOWNWARD);
    for (INDEX i = 0; i < ls.ls_aiOrder.Count(); i++) apgnLaidOut.Push(ls.ls_alr[ls.ls_aiOrder[i]].lr_pgn);
  }
  // After the layout: a handler that reads boxes sees them computed.
  const IDENT idResized = IDENT::FromText("Event.Resized");
  for (INDEX i = 0; i < apgnLaidOut.Count(); i++) {
    // By now the layout flag is cleared and the queue is back in place, so a handler may trigger
    // an on-demand layout or queue further resizes for the next pass.
    apgnLaidOut[i]->OnResized();
    guiSendMessage(apgnLaidOut[i], idResized);
  }
}

// Lays out the node together with whatever it depends on, and sends no resize notices. Within a
// cycle it returns quietly; during any other layout the call trips the code guard, since it means
// a box was needed before its turn.
void guiUpdateNodeLayout(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  LayoutState &ls = State();
  if (ls.ls_bInCycle) return;
  if (CODEGUARD_FAILS(!ls.ls_bLayingOut)) return;
  const CLayoutScope lsc;
  ls.ls_apgnWork.Push(pgn);
  RunLayoutCore(LD_UPWARD);
  // No record means that the node is terminated or hidden, and its boxes were left as they were.
  CODEGUARD_FAILS(ls.ls_alr.Count() > 0);
}

// Computes one node from its placement; the caller must have laid out its parent and placement
// targets first. The new values are stored together at the end, so the old boxes stay in the node
// while the virtual calls run.
void guiComputeNodeBoxes(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  CGNodePrivate &gnp = *pgn->gn_pgnp;
  Box2l box;
  pgn->ComputeBox(box);
  // The client box starts as the whole node with its origin at zero: a box of {10, 20, 110, 70}
  // gives {0, 0, 100, 50}. Each visible child may then adjust it in turn, seeing what the children
  // before it left.
  Box2l boxClient = {0, 0, box.x1 - box.x0, box.y1 - box.y0};
  const Vector2l vKeptOffset = gnp.gnp_vPhysicalOffset;
  // The offset reads as invalid until the final size is known; the kept value is then handed to
  // ClampPhysicalOffset to be fitted to the new boxes.
  gnp.gnp_vPhysicalOffset = GUI_INVALID_SIZE;
  for (INDEX i = 0; i < gnp.gnp_cgnChildNodes.Count(); i++) {
    if (!IsSelfHidden(gnp.gnp_cgnChildNodes[i])) gnp.gnp_cgnChildNodes[i]->AdjustParentClientBox(boxClient);
  }
  Vector2l vLogical;
  guiCalculateLogicalSize(vLogical, pgn, boxClient);
  Vector2l vOffset;
  pgn->ClampPhysicalOffset(vOffset, boxClient, vLogical, vKeptOffset);
  gnp.gnp_boxAbsolute = box;
  gnp.gnp_boxClient = boxClient;
  gnp.gnp_vLogicalSize = vLogical;
  gnp.gnp_vPhysicalOffset = vOffset;
}

// Appends to the list without clearing it. Edges without a coordinate add nothing, and several
// edges may add the same target.
void guiCollectPlacementTargets(CGuiNode *pgn, CStaticStackArray<CGuiNode *> &apgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  const CGNodeRect &rc = pgn->gn_pgnp->gnp_rcRelative;
  for (INDEX iEdge = 0; iEdge < 4; iEdge++) {
    CGNodeCoord *pgnc = rc.GetCoord(iEdge);
    if (pgnc != nullptr) pgnc->CollectTargets(apgn);
  }
}

void guiSortChildren(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  CDynamicContainer<CGuiNode> &cgn = pgn->gn_pgnp->gnp_cgnChildNodes;
  struct KeyedChild {
    SLONG kc_slKey;
    CGuiNode *kc_pgn;
  };
  // The children as the sort begins: a priority handler may change the list.
  const INDEX ct = cgn.Count();
  CStaticStackArray<KeyedChild> akc;
  // The base key falls with the position, so without boosts the present order stays. With three
  // children the keys are 3, 2, 1; a boost of 2 for the last gives 3, 2, 3, and the stable sort
  // puts it right after the first.
  for (INDEX i = 0; i < ct; i++) akc.Push() = {ct - i, cgn[i]};
  for (INDEX i = 0; i < ct; i++) akc[i].kc_slKey += guiBoostNodePriority(akc[i].kc_pgn);
  if (akc.Count() == 0) return;
  KeyedChild *pkcBegin = &akc[0];
  std::stable_sort(pkcBegin, pkcBegin + akc.Count(),
                   [](const KeyedChild &a, const KeyedChild &b) { return a.kc_slKey > b.kc_slKey; });
  // A priority handler may have changed the list; only its members return,
  // and one it attached meanwhile stays, after the sorted ones.
  CStaticStackArray<CGuiNode *> apgnNow;
  for (INDEX i = 0; i < cgn.Count(); i++) apgnNow.Push(cgn[i]);
  cgn.ssa_ctUsed = 0;
  for (INDEX i = 0; i < akc.Count(); i++) {
    // The parent test drops children that a handler detached, and the search keeps a child from
    // entering twice.
    if (akc[i].kc_pgn->gn_pgnp->gnp_pgnParent == pgn && cgn.Find(akc[i].kc_pgn) < 0) cgn.Add(akc[i].kc_pgn);
  }
  for (INDEX i = 0; i < apgnNow.Count(); i++) {
    if (cgn.Find(apgnNow[i]) < 0) cgn.Add(apgnNow[i]);
  }
}

void guiRunOrderPass(void) {
  if (State().ls_apgnSort.Count() == 0) return;
  const CTakenQueue tq(GNF_QUEUED_SRT);
  const IDENT idUpdateOrder = IDENT::FromText("Message.UpdateOrder");
  for (INDEX i = 0; i < tq.Count(); i++) {
    guiSortChildren(tq[i]);
    CStaticStackArray<CGuiNode *> apgn;
    // Works on a separate list of the children, so that a handler that changes the hierarchy does
    // not disturb the loop.
    guiGetChildren(tq[i], apgn);
    for (INDEX iChild = 0; iChild < apgn.Count(); iChild++) guiSendMessage(apgn[iChild], idUpdateOrder);
  }
}

void guiRunInvalidatePass(void) {
  if (State().ls_apgnInvalidate.Count() == 0) return;
  const CTakenQueue tq(GNF_QUEUED_INV);
  const IDENT idInvalidate = IDENT::FromText("Message.Invalidate");
  for (INDEX i = 0; i < tq.Count(); i++) {
    // A node may be terminated after it was queued, even by a handler run earlier in this pass.
    if (guiIsObjectTerminated(tq[i])) continue;
    // Bubbles up until a node handles it; an unhandled request is dropped.
    for (CGuiNode *pgn = tq[i]; pgn != nullptr; pgn = pgn->gn_pgnp->gnp_pgnParent) {
      if (guiSendMessage(pgn, idInvalidate)) break;
    }
  }
}

// Moves the node's box into root space. The box is taken as relative to the parent: a non-client
// node sits in the parent's own space, any other in its client-logical space. Only the origin is
// converted and the size is kept, so {10, 20, 110, 70} with its origin mapped to (210, 120)
// becomes {210, 120, 310, 170}.
void guiGetNodeTranslatedBox(Box2l &boxOut, CGuiNode *pgn) {
  boxOut = GUI_INVALID_BOX;
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  Box2l box;
  guiGetNodeAbsoluteBox(box, pgn);
  Vector2l vOrigin = {box.x0, box.y0};
  CGuiNode *pgnParent = pgn->gn_pgnp->gnp_pgnParent;
  if (pgnParent != nullptr) {
    const Vector2l vInParent = vOrigin;
    if (pgn->IsNonClient()) {
      guiNodeToRoot(vOrigin, pgnParent, vInParent);
    } else {
      guiClientToRoot(vOrigin, pgnParent, vInParent);
    }
  }
  boxOut = {vOrigin.x, vOrigin.y, vOrigin.x + (box.x1 - box.x0), vOrigin.y + (box.y1 - box.y0)};
}

void guiGetNodeTranslatedClientBox(Box2l &boxOut, CGuiNode *pgn) {
  boxOut = GUI_INVALID_BOX;
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  Box2l boxTranslated;
  Box2l boxClient;
  guiGetNodeTranslatedBox(boxTranslated, pgn);
  guiGetNodeClientBox(boxClient, pgn);
  // The client box is relative to the node's own corner, so both its corners are offset by the
  // translated origin: {2, 20, 98, 48} in a node at (200, 100) gives {202, 120, 298, 148}.
  boxOut = {boxTranslated.x0 + boxClient.x0, boxTranslated.y0 + boxClient.y0, boxTranslated.x0 + boxClient.x1,
            boxTranslated.y0 + boxClient.y1};
}

// Appends each node under the point, a parent before its children. Children are walked from back
// to front, so the last entry belongs to the front-most branch that was hit. A child reaching
// outside its parent is not found there, because a miss on the parent ends the search.
void guiHitTest(CGuiNode *pgn, CStaticStackArray<CGuiNode *> &apgn, const Vector2l &vPoint) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  Box2l box;
  guiGetNodeTranslatedBox(box, pgn);
  if (!guiIsPointInBox(box, vPoint)) return;
  apgn.Push(pgn);
  const CDynamicContainer<CGuiNode> &cgn = pgn->gn_pgnp->gnp_cgnChildNodes;
  for (INDEX i = cgn.Count() - 1; i >= 0; i--) {
    if (!IsSelfHidden(cgn[i]) && !guiIsObjectTerminated(cgn[i])) guiHitTest(cgn[i], apgn, vPoint);
  }
}

void guiHitTestFromRoot(CStaticStackArray<CGuiNode *> &apgn, const Vector2l &vPoint) {
  CGuiNode *pgnRoot = guiGetRootNode();
  if (pgnRoot == nullptr || guiIsObjectTerminated(pgnRoot)) return;
  guiHitTest(pgnRoot, apgn, vPoint);
}

BOOL guiIsCursorOverNode(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return FALSE;
  // Comes before the box is read, because a hidden or terminated node cannot be laid out on
  // demand.
  if ((Flags(pgn) & (GNF_HIDDEN | GNF_HIDDENBP)) || guiIsObjectTerminated(pgn)) return FALSE;
  Box2l box;
  guiGetNodeTranslatedBox(box, pgn);
  return guiIsPointInBox(box, guiGetCursorPosition());
}

// Measures the space that the children's fixed edges need, never less than the size of the given
// box. It reads placements rather than boxes, so the children need no layout first. With a box of
// 100 by 50 and a child fixed at -10, 0, 150, 40 the result is 160 by 50.
void guiGetChildrenExtent(Vector2l &vOut, CGuiNode *pgn, const Box2l &box) {
  vOut = GUI_INVALID_SIZE;
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  SLONG slMinX = 0;
  SLONG slMinY = 0;
  SLONG slMaxX = box.x1 - box.x0;
  SLONG slMaxY = box.y1 - box.y0;
  const CDynamicContainer<CGuiNode> &cgn = pgn->gn_pgnp->gnp_cgnChildNodes;
  for (INDEX i = 0; i < cgn.Count(); i++) {
    if (cgn[i] == nullptr || IsSelfHidden(cgn[i])) continue;
    const CGNodeRect &rc = cgn[i]->gn_pgnp->gnp_rcRelative;
    SLONG aslValue[4];
    for (INDEX iEdge = 0; iEdge < 4; iEdge++) {
      const CGNodeCoord *pgnc = rc.GetCoord(iEdge);
      aslValue[iEdge] = pgnc != nullptr ? pgnc->GetFixedValue() : GNC_NO_VALUE;
    }
    // Near edges can only lower the minimum and far edges only raise the maximum; an edge without
    // a fixed value has no effect.
    if (aslValue[0] != GNC_NO_VALUE) slMinX = std::min(slMinX, aslValue[0]);
    if (aslValue[1] != GNC_NO_VALUE) slMinY = std::min(slMinY, aslValue[1]);
    if (aslValue[2] != GNC_NO_VALUE) slMaxX = std::max(slMaxX, aslValue[2]);
    if (aslValue[3] != GNC_NO_VALUE) slMaxY = std::max(slMaxY, aslValue[3]);
  }
  vOut = {slMaxX - slMinX, slMaxY - slMinY};
}

// Starts at the parent, so a node is not its own descendant. Without bRecursive only the direct
// parent is compared.
BOOL guiIsNodeDescendantOf(CGuiNode *pgn, CGuiNode *pgnAncestor, BOOL bRecursive) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return FALSE;
  for (CGuiNode *pgnParent = guiGetNodeParent(pgn); pgnParent != nullptr; pgnParent = guiGetNodeParent(pgnParent)) {
    if (pgnParent == pgnAncestor) return TRUE;
    if (!bRecursive) return FALSE;
  }
  return FALSE;
}

// Moves the node among its siblings: to index 0 for GNO_FRONT, to the end for GNO_BACK or null,
// otherwise directly before pgnWhere.
void guiSetNodeOrder(CGuiNode *pgn, CGuiNode *pgnWhere) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  CGuiNode *pgnParent = pgn->gn_pgnp->gnp_pgnParent;
  if (CODEGUARD_FAILS(pgnParent != nullptr)) return;
  CDynamicContainer<CGuiNode> &cgn = pgnParent->gn_pgnp->gnp_cgnChildNodes;
  if (pgnWhere == GNO_FRONT) {
    if (cgn.Count() > 1 && cgn[0] == pgn) return;
    cgn.RemoveOrdered(pgn);
    if (cgn.Count() > 0) {
      cgn.Push();
      for (INDEX i = cgn.Count() - 1; i > 0; i--) cgn[i] = cgn[i - 1];
      cgn[0] = pgn;
    } else {
      cgn.Add(pgn);
    }
  } else if (pgnWhere == GNO_BACK || pgnWhere == nullptr) {
    cgn.RemoveOrdered(pgn);
    cgn.Add(pgn);
  } else {
    // The node itself cannot be the reference, since it leaves the list before the reference is
    // looked up again.
    if (CODEGUARD_FAILS(pgnWhere != pgn)) return;
    if (CODEGUARD_FAILS(cgn.Find(pgnWhere) >= 0)) return;
    cgn.RemoveOrdered(pgn);
    // Looked up after the removal, which may have shifted it. Moving A before C in A, B, C leaves
    // B, C with C at index 1, and the insertion gives B, A, C.
    const INDEX iWhere = cgn.Find(pgnWhere);
    cgn.Push();
    for (INDEX i = cgn.Count() - 1; i > iWhere; i--) cgn[i] = cgn[i - 1];
    cgn[iWhere] = pgn;
  }
  // The new position only sets the base keys; the next order pass applies the priority boosts and
  // tells the children.
  guiQueueSortChildren(pgnParent);
}

CGuiNode *guiFindDescendant(CGuiNode *pgn, IDENT id, BOOL bRecursive, BOOL bIncludeHidden) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  return FindDescendantIn(pgn, id, bRecursive, bIncludeHidden);
}

// Entries taken over by a running pass are no longer counted, only those waiting for the next one.
INDEX guiGetLayoutQueueCount(ULONG ulQueueFlag) { return QueueOf(ulQueueFlag).Count(); }
