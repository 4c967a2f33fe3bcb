/*
 * Turns requests into changes of each group's active node and sends the messages that go with
 * them. guiRequestActivation queues a request and, unless the engine is busy, drains the queue
 * through Activate, then empties the groups the run did not reach, then seeks nodes for groups
 * without one, and repeats while that queues more. All functions share one ActivationEngine, and a
 * group needs its record from guiAddActivationGroupRecord before a node can become active in it.
 * Message handlers may change the table and the augments, so group records are looked up again
 * once messages have run.
 */
#include "gui/augments/activation/activation_requests.h"

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/activation/keyboard_focus_augment.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/augments/activation/master_augment.h"
#include "gui/augments/panels/node_preview.h"
#include "gui/core/gui_args.h"
#include "gui/core/gui_startup.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/scheduled_actions.h"

namespace {
// State of the one engine. The touched list holds the groups a run has settled: activated, queued,
// or found to have a suitable active node nearby. The pass list holds only the groups in which
// Activate succeeded. Both last for a whole run of guiRequestActivation, over all its drains, and
// are cleared at its end.
struct ActivationEngine {
  CStaticStackArray<CActiveNode> ae_aanTable;
  CStaticStackArray<CNodeToActivate> ae_antaQueue;
  CStaticStackArray<CNodeToActivate> ae_antaProposals;
  CStaticStackArray<CNodeToActivate> ae_antaHistory;  // oldest first
  CStaticStackArray<IDENT> ae_aidTouched;
  CStaticStackArray<IDENT> ae_aidPass;
  BOOL ae_bBusy = FALSE;
  ULONG ae_ulAge = 0;
  BOOL ae_bPreview = FALSE;

  ActivationEngine(void) {
    ae_aanTable.SetGrowStep(16);
    ae_antaQueue.SetGrowStep(16);
    ae_antaProposals.SetGrowStep(16);
    ae_antaHistory.SetGrowStep(16);
    ae_aidTouched.SetGrowStep(16);
    ae_aidPass.SetGrowStep(16);
  }
};

ActivationEngine &Engine(void) {
  static ActivationEngine ae;
  return ae;
}

// Sets the busy flag and gives the old state back on every way out.
class BusyScope {
public:
  // Saving the old value makes nesting work: a deactivation inside a drain gives back TRUE, so the
  // drain stays protected, while one called from outside gives back FALSE.
  BusyScope(void) : bs_bSaved(Engine().ae_bBusy) { Engine().ae_bBusy = TRUE; }
  ~BusyScope(void) { Engine().ae_bBusy = bs_bSaved; }
  BusyScope(const BusyScope &) = delete;
  BusyScope &operator=(const BusyScope &) = delete;

private:
  BOOL bs_bSaved;
};

// The "Message." identifiers of a change go out for whichever group changes; the "Event." ones
// follow only when that group is the default group of the node's augment.
struct ActivationMessages {
  IDENT am_idPleaseShow = IDENT::FromStaticText("Message.PleaseShowNode");
  IDENT am_idActivated = IDENT::FromStaticText("Message.NodeActivatedInGroup");
  IDENT am_idActivate = IDENT::FromStaticText("Event.Activate");
  IDENT am_idPreDeactivated = IDENT::FromStaticText("Message.NodePreDeactivatedInGroup");
  IDENT am_idPreDeactivate = IDENT::FromStaticText("Event.PreDeactivate");
  IDENT am_idDeactivated = IDENT::FromStaticText("Message.NodeDeactivatedInGroup");
  IDENT am_idDeactivate = IDENT::FromStaticText("Event.Deactivate");
  IDENT am_idPreviewBorder = IDENT::FromStaticText("Border.ActiveNodePreview");
  IDENT am_idPreviewIdent = IDENT::FromStaticText("Ident.ActiveNodePreview");
};

const ActivationMessages &Messages(void) {
  static const ActivationMessages am;
  return am;
}

// Handles are weak, so a node destroyed since the handle was stored comes back as null. Callers
// that must tell "no node" from "node gone" compare the handle itself with 0, as IsAlreadyActive
// does.
CGuiNode *NodeOf(ULONG hgn) { return static_cast<CGuiNode *>(hdlHandleToPointer(hgn)); }
ULONG HandleOfNode(CGuiNode *pgn) { return pgn != nullptr ? hdlPointerToHandle(pgn) : 0; }

INDEX FindRecord(IDENT idGroup) {
  CStaticStackArray<CActiveNode> &aan = Engine().ae_aanTable;
  for (INDEX i = 0; i < aan.Count(); i++) {
    if (aan[i].an_idGroup == idGroup) return i;
  }
  return -1;
}

BOOL Contains(const CStaticStackArray<IDENT> &aid, IDENT id) {
  for (INDEX i = 0; i < aid.Count(); i++) {
    if (aid[i] == id) return TRUE;
  }
  return FALSE;
}

void AddOnce(CStaticStackArray<IDENT> &aid, IDENT id) {
  if (!Contains(aid, id)) aid.Push(id);
}

// The group's record of the node's augment, or null.
CActivationGroup *GroupOfNode(CGuiNode *pgn, IDENT idGroup) {
  CActivationAugment *paa = guiGetActivationAugmentImpl(pgn);
  return paa != nullptr ? paa->FindGroup(idGroup) : nullptr;
}

// A node without an augment, or whose augment lacks the group, counts as not taking part.
BOOL AutoActivates(CGuiNode *pgn, IDENT idGroup) {
  const CActivationGroup *pag = GroupOfNode(pgn, idGroup);
  return pag != nullptr && pag->ag_bAutoActivate;
}

// Sends the message with the group's name and a reference to the other node
// of the change (or a null reference).
void SendChange(CGuiNode *pgn, IDENT idMessage, IDENT idGroup, CGuiNode *pgnOther) {
  // Handlers get the group's name first and the other node second. The arguments are popped only
  // after the send, so they stay in place while the handlers run.
  guiPushArguments();
  guiPushArgumentString(idGroup.GetText());
  guiPushArgumentHandle(guiMakeObjectReference(pgnOther));
  guiSendMessage(pgn, idMessage);
  guiPopArguments();
}

// One node belongs to the other through parents and masters.
BOOL Related(CGuiNode *pgnA, CGuiNode *pgnB) {
  return guiFindMasterNode(pgnA, pgnB, TRUE) || guiFindMasterNode(pgnB, pgnA, TRUE);
}

// A node the current drain may activate: unrelated to none of the nodes
// that this drain activated or still means to activate in groups they
// propagate in.
BOOL IsCompatible(CGuiNode *pgn) {
  // Asked by the searches and by Propagate before they pick a node. A request made directly is not
  // tested here, so it can activate a node unrelated to the others of the run.
  ActivationEngine &ae = Engine();
  for (INDEX i = 0; i < ae.ae_aidPass.Count(); i++) {
    // The pass list stores groups, not nodes, so the node compared is the one active now, even if
    // a later request of the same run replaced the first.
    const IDENT idGroup = ae.ae_aidPass[i];
    const INDEX iRecord = FindRecord(idGroup);
    if (CODEGUARD_FAILS(iRecord >= 0)) return FALSE;
    CGuiNode *pgnOther = NodeOf(ae.ae_aanTable[iRecord].an_hgnNode);
    // The node itself is no obstacle to its own activation in a further group, and a node that
    // does not propagate in its group puts no limit on the others.
    if (pgnOther == nullptr || pgnOther == pgn || !AutoActivates(pgnOther, idGroup)) continue;
    if (!Related(pgn, pgnOther)) return FALSE;
  }
  // Queued nodes count as well. Two nodes queued one after the other by the same search must
  // therefore be related, although neither is active yet.
  for (INDEX i = 0; i < ae.ae_antaQueue.Count(); i++) {
    const CNodeToActivate nta = ae.ae_antaQueue[i];
    CGuiNode *pgnOther = NodeOf(nta.nta_hgnNode);
    if (pgnOther == nullptr || pgnOther == pgn || !AutoActivates(pgnOther, nta.nta_idGroup)) continue;
    if (!Related(pgn, pgnOther)) return FALSE;
  }
  return TRUE;
}

enum SearchDirection : SLONG { SD_UP = 0, SD_DOWN = 1 };

CGuiNode *FindActive(CGuiNode *pgn, IDENT idGroup, SearchDirection sd) {
  if (pgn == nullptr) return nullptr;
  // The start node is tested too. An active node that is not compatible does not end the search;
  // it goes on past it.
  if (guiIsNodeActiveInGroup(pgn, idGroup) && IsCompatible(pgn)) return pgn;
  switch (sd) {
    case SD_UP: {
      // The master's whole chain is searched before the parent's, so an active node reached
      // through the master wins over one reached through the parent.
      CGuiNode *pgnFound = FindActive(guiGetNodeMaster(pgn), idGroup, SD_UP);
      if (pgnFound == nullptr) pgnFound = FindActive(guiGetNodeParent(pgn), idGroup, SD_UP);
      return pgnFound;
    }
    case SD_DOWN: {
      // Depth first in the order of the visible children: a match deep below the first child is
      // found before the second child itself.
      CStaticStackArray<CGuiNode *> apgn;
      guiGetVisibleChildren(pgn, apgn);
      for (INDEX i = 0; i < apgn.Count(); i++) {
        CGuiNode *pgnFound = FindActive(apgn[i], idGroup, SD_DOWN);
        if (pgnFound != nullptr) return pgnFound;
      }
      return nullptr;
    }
  }
  return nullptr;
}

BOOL HasActiveNear(CGuiNode *pgn, IDENT idGroup) {
  return FindActive(pgn, idGroup, SD_UP) != nullptr || FindActive(pgn, idGroup, SD_DOWN) != nullptr;
}

// A node that may take the group: iPass augmented nodes that do not may be
// passed on the way (the search ends at the next one); bNeedFocus asks for
// a keyboard focus augment.
CGuiNode *FindCandidate(CGuiNode *pgn, IDENT idGroup, SearchDirection sd, INDEX iPass, BOOL bNeedFocus) {
  if (pgn == nullptr) return nullptr;
  // Nodes without an augment and locked nodes are walked through without using up iPass.
  if (guiGetActivationAugment(pgn) != nullptr && !guiIsNodeLocked(pgn)) {
    const BOOL bFocusOk = !bNeedFocus || guiGetKeyboardFocusAugment(pgn) != nullptr;
    if (bFocusOk && AutoActivates(pgn, idGroup) && IsCompatible(pgn)) return pgn;
    // With iPass 1, the first unlocked augmented node that does not fit lowers it to 0, and a
    // second one that does not fit ends this branch. The count is passed by value, so each child's
    // branch has its own allowance.
    if (iPass == 0) return nullptr;
    iPass--;
  }
  switch (sd) {
    // Unlike FindActive, the way up follows parents only, not masters.
    case SD_UP: return FindCandidate(guiGetNodeParent(pgn), idGroup, SD_UP, iPass, bNeedFocus);
    case SD_DOWN: {
      CStaticStackArray<CGuiNode *> apgn;
      guiGetVisibleChildren(pgn, apgn);
      for (INDEX i = 0; i < apgn.Count(); i++) {
        CGuiNode *pgnFound = FindCandidate(apgn[i], idGroup, SD_DOWN, iPass, bNeedFocus);
        if (pgnFound != nullptr) return pgnFound;
      }
      return nullptr;
    }
  }
  return nullptr;
}

// The drain is running: the request waits in the queue.
void Queue(CGuiNode *pgn, IDENT idGroup) {
  CNodeToActivate nta;
  nta.nta_idGroup = idGroup;
  nta.nta_hgnNode = HandleOfNode(pgn);
  Engine().ae_antaQueue.Push(nta);
}

void Propagate(CGuiNode *pgn, CActivationAugment *paa) {
  ActivationEngine &ae = Engine();
  // A copy: the remembered nodes may change while messages run.
  const CStaticStackArray<CNodeToActivate> antaRemembered = paa->aa_ntaActive;
  // Newest first: guiDeactivateNode appends the node it remembers, so the last entry is the group
  // left most recently. Its node is queued first, and older entries must then be compatible with
  // it.
  for (INDEX i = antaRemembered.Count() - 1; i >= 0; i--) {
    const IDENT idGroup = antaRemembered[i].nta_idGroup;
    CGuiNode *pgnRemembered = NodeOf(antaRemembered[i].nta_hgnNode);
    if (Contains(ae.ae_aidTouched, idGroup) || guiIsNodeTerminated(pgnRemembered) || guiIsNodeLocked(pgnRemembered)) {
      continue;
    }
    // A suitable active node above or below keeps the group. Marking the group as touched is what
    // saves that node from DeactivateUnconnected.
    if (HasActiveNear(pgn, idGroup)) {
      // A remembered node that is hidden, incompatible or no longer below pgn leaves the group
      // untouched, so the second loop may still find another node for it.
      AddOnce(ae.ae_aidTouched, idGroup);
    } else if (guiIsNodeDescendantOf(pgnRemembered, pgn, TRUE) && !guiIsNodeHidden(pgnRemembered) &&
               IsCompatible(pgnRemembered)) {
      Queue(pgnRemembered, idGroup);
      AddOnce(ae.ae_aidTouched, idGroup);
    }
  }
  for (INDEX i = 0; i < ae.ae_aanTable.Count(); i++) {
    const IDENT idGroup = ae.ae_aanTable[i].an_idGroup;
    if (Contains(ae.ae_aidTouched, idGroup)) continue;
    if (HasActiveNear(pgn, idGroup)) {
      AddOnce(ae.ae_aidTouched, idGroup);
      continue;
    }
    // The search starts at pgn itself. If pgn does not fit, it uses up the single pass, and the
    // next unlocked augmented ancestor must fit or the group gets nothing here.
    CGuiNode *pgnCandidate = FindCandidate(pgn, idGroup, SD_UP, 1, FALSE);
    if (pgnCandidate != nullptr) {
      Queue(pgnCandidate, idGroup);
      AddOnce(ae.ae_aidTouched, idGroup);
    }
  }
}

void RecordHistory(CGuiNode *pgn, IDENT idGroup) {
  CStaticStackArray<CNodeToActivate> &anta = Engine().ae_antaHistory;
  CNodeToActivate nta;
  nta.nta_idGroup = idGroup;
  nta.nta_hgnNode = HandleOfNode(pgn);
  // Entries are not merged, so a node activated repeatedly appears repeatedly. With 64 entries
  // kept, the 65th push drops the oldest.
  anta.Push(nta);
  while (anta.Count() > ACTIVATION_HISTORY_SIZE) anta.RemoveAt(0);
}

// Whether the node may take the group now; a node that cannot is refused
// before the group's current node is touched, so a failed request leaves
// the group as it was.
BOOL CanActivate(CGuiNode *pgn, IDENT idGroup, CGuiNode *pgnPrevious) {
  const CActivationGroup *pag = GroupOfNode(pgn, idGroup);
  if (CODEGUARD_FAILS(pag != nullptr && !pag->ag_bState)) return FALSE;
  if (guiIsNodeLocked(pgn)) return FALSE;
  if (guiIsNodeHidden(pgn)) {
    // The node, or whoever handles its message, gets one chance to show it. The state is read
    // again afterwards, since the message may also have terminated the node.
    SendChange(pgn, Messages().am_idPleaseShow, idGroup, pgnPrevious);
    if (guiIsNodeTerminated(pgn) || guiIsNodeHidden(pgn)) return FALSE;
  }
  return TRUE;
}

// Returns TRUE when the group changed hands or was emptied; Drain counts these successes to decide
// whether the follow-up passes run.
BOOL Activate(CGuiNode *pgn, IDENT idGroup) {
  ActivationEngine &ae = Engine();
  const ActivationMessages &am = Messages();
  INDEX iRecord = FindRecord(idGroup);
  if (CODEGUARD_FAILS(iRecord >= 0)) return FALSE;
  CGuiNode *pgnPrevious = NodeOf(ae.ae_aanTable[iRecord].an_hgnNode);
  // A null node empties the group without marking it as touched or propagating, so it brings no
  // other node forward by itself.
  if (pgn == nullptr) {
    if (pgnPrevious != nullptr) guiDeactivateNode(guiGetActivationAugment(pgnPrevious), nullptr, idGroup);
    return TRUE;
  }
  if (!CanActivate(pgn, idGroup, pgnPrevious)) return FALSE;
  // Showing the node may have hidden, and so deactivated, the old one.
  pgnPrevious = NodeOf(ae.ae_aanTable[FindRecord(idGroup)].an_hgnNode);
  if (pgnPrevious != nullptr && pgnPrevious != pgn) {
    guiDeactivateNode(guiGetActivationAugment(pgnPrevious), pgn, idGroup);
  }
  // Messages ran: look everything up again.
  CActivationAugment *paa = guiGetActivationAugmentImpl(pgn);
  CActivationGroup *pag = paa != nullptr ? paa->FindGroup(idGroup) : nullptr;
  iRecord = FindRecord(idGroup);
  if (CODEGUARD_FAILS(pag != nullptr && !pag->ag_bState && iRecord >= 0)) return FALSE;
  // Table and state are set before any message goes out, so a handler that asks for the group's
  // active node already gets the new one.
  ae.ae_aanTable[iRecord].an_hgnNode = HandleOfNode(pgn);
  ae.ae_aanTable[iRecord].an_ulActivationAge = ae.ae_ulAge;
  pag->ag_bState = TRUE;
  // The options are copied because the sends below may move the array that pag points into.
  const CActivationGroup ag = *pag;
  const BOOL bDefault = paa->aa_idDefaultGroup == idGroup;
  if (ae.ae_bPreview) guiGivePreviewBorder(pgn, am.am_idPreviewBorder, am.am_idPreviewIdent);
  if (ag.ag_bAutoActivate && !ag.ag_bHierarchyOnly) RecordHistory(pgn, idGroup);
  SendChange(pgn, am.am_idActivated, idGroup, pgnPrevious);
  if (bDefault) SendChange(pgn, am.am_idActivate, idGroup, pgnPrevious);
  // The boost counts toward the sibling priority only while the node is active, so the parent has
  // to sort its children again at this point.
  if (ag.ag_iPriorityBoost != 0) {
    CGuiNode *pgnParent = guiGetNodeParent(pgn);
    if (pgnParent != nullptr) guiUpdateChildOrder(pgnParent);
  }
  // Both marks must precede Propagate: the touched mark keeps it from seeking another node for
  // this same group, and the pass mark makes its choices compatible with pgn.
  AddOnce(ae.ae_aidTouched, idGroup);
  AddOnce(ae.ae_aidPass, idGroup);
  paa = guiGetActivationAugmentImpl(pgn);
  if (paa != nullptr && !guiIsNodeTerminated(pgn)) Propagate(pgn, paa);
  return TRUE;
}

BOOL IsAlreadyActive(const CNodeToActivate &nta) {
  const INDEX iRecord = FindRecord(nta.nta_idGroup);
  const ULONG hgnActive = iRecord >= 0 ? Engine().ae_aanTable[iRecord].an_hgnNode : 0;
  CGuiNode *pgnActive = NodeOf(hgnActive);
  CGuiNode *pgnWanted = NodeOf(nta.nta_hgnNode);
  // A request for a node that is gone by now asks for nothing.
  if (pgnWanted == nullptr && nta.nta_hgnNode != 0) return TRUE;
  // Two nulls are equal as well: emptying a group that is already empty does nothing and counts as
  // no success.
  return pgnActive == pgnWanted;
}

INDEX Drain(void) {
  ActivationEngine &ae = Engine();
  INDEX ctSuccess = 0;
  while (ae.ae_antaQueue.Count() > 0) {
    ae.ae_bBusy = TRUE;
    // Copied and removed before it runs, because handlers may push further requests and so move
    // the array. The loop picks those up in the order they came.
    const CNodeToActivate nta = ae.ae_antaQueue[0];
    ae.ae_antaQueue.RemoveAt(0);
    if (!IsAlreadyActive(nta) && Activate(NodeOf(nta.nta_hgnNode), nta.nta_idGroup)) ctSuccess++;
  }
  ae.ae_bBusy = FALSE;
  return ctSuccess;
}

// Takes the active node from every group the run did not touch, provided that node has
// auto-deactivation set for the group; otherwise the node keeps it.
void DeactivateUnconnected(void) {
  ActivationEngine &ae = Engine();
  for (INDEX i = 0; i < ae.ae_aanTable.Count(); i++) {
    // A copy, since the messages of the deactivation may add records and move the table.
    const CActiveNode an = ae.ae_aanTable[i];
    CGuiNode *pgn = NodeOf(an.an_hgnNode);
    if (pgn == nullptr || Contains(ae.ae_aidTouched, an.an_idGroup)) continue;
    const CActivationGroup *pag = GroupOfNode(pgn, an.an_idGroup);
    if (pag != nullptr && pag->ag_bAutoDeactivate) {
      guiDeactivateNode(guiGetActivationAugment(pgn), nullptr, an.an_idGroup);
    }
  }
}

// Looks below the active nodes of the touched groups for a node to fill each empty, untouched
// group. At most one node is queued per group, and the next drain activates it.
void AutoActivateEmptyGroups(void) {
  ActivationEngine &ae = Engine();
  for (INDEX i = 0; i < ae.ae_aanTable.Count(); i++) {
    const CActiveNode an = ae.ae_aanTable[i];
    if (NodeOf(an.an_hgnNode) != nullptr || Contains(ae.ae_aidTouched, an.an_idGroup)) continue;
    for (INDEX t = 0; t < ae.ae_aidTouched.Count(); t++) {
      const IDENT idTouched = ae.ae_aidTouched[t];
      const INDEX iRecord = FindRecord(idTouched);
      if (CODEGUARD_FAILS(iRecord >= 0)) continue;
      CGuiNode *pgnTouched = NodeOf(ae.ae_aanTable[iRecord].an_hgnNode);
      // A touched group may be empty or held by a node that does not propagate; neither offers a
      // starting point for the search.
      if (pgnTouched == nullptr || idTouched == an.an_idGroup || !AutoActivates(pgnTouched, idTouched)) continue;
      // A candidate with a keyboard focus augment is preferred; only when this subtree has none is
      // the search repeated without that demand. Both come before the next touched group is tried.
      CGuiNode *pgnCandidate = FindCandidate(pgnTouched, an.an_idGroup, SD_DOWN, 1, TRUE);
      if (pgnCandidate == nullptr) pgnCandidate = FindCandidate(pgnTouched, an.an_idGroup, SD_DOWN, 1, FALSE);
      if (pgnCandidate != nullptr) {
        Queue(pgnCandidate, an.an_idGroup);
        break;
      }
    }
  }
}

void RestoreNow(void) {
  IMouseController *pimc = guiGetMouseController();
  // A copy: the request changes the history.
  const CStaticStackArray<CNodeToActivate> anta = Engine().ae_antaHistory;
  // From the newest entry back, and only the first usable one is requested. With history A, B, C
  // and C hidden, B is requested and A is not looked at.
  for (INDEX i = anta.Count() - 1; i >= 0; i--) {
    CGuiNode *pgn = NodeOf(anta[i].nta_hgnNode);
    // A node closed since (a page the wizard replaced) is passed over.
    if (pgn == nullptr || guiIsNodeTerminated(pgn) || guiIsNodeLocked(pgn) || guiIsNodeHidden(pgn)) continue;
    if (pimc != nullptr && !pimc->IsNodeAllowed(pgn, MET_MOUSE_MOVE)) continue;
    guiRequestActivation(pgn, anta[i].nta_idGroup);
    return;
  }
}

ULONG RestoreDeferred(void *) {
  RestoreNow();
  return TRUE;
}
}  // namespace

// The call that finds the engine idle does the whole run; calls made by handlers during it only
// add to the queue and return at once.
void guiRequestActivation(CGuiNode *pgn, IDENT idGroup) {
  ActivationEngine &ae = Engine();
  Queue(pgn, idGroup);
  if (ae.ae_bBusy) return;
  INDEX ctSuccess = 0;
  for (;;) {
    // The count adds up over the rounds, so zero means that nothing has succeeded in the whole
    // run. A run of refused or needless requests thus leaves the other groups alone.
    ctSuccess += Drain();
    if (ctSuccess == 0) break;
    // Drain has cleared the flag. It is set again around each follow-up pass so that requests from
    // handlers, and from the pass itself, wait for the next round.
    ae.ae_bBusy = TRUE;
    DeactivateUnconnected();
    ae.ae_bBusy = FALSE;
    // Requests made during the deactivations are drained before empty groups are filled, so they
    // take precedence over an automatic choice.
    if (ae.ae_antaQueue.Count() > 0) continue;
    ae.ae_bBusy = TRUE;
    AutoActivateEmptyGroups();
    ae.ae_bBusy = FALSE;
    if (ae.ae_antaQueue.Count() == 0) break;
  }
  ae.ae_aidTouched.Clear();
  ae.ae_aidPass.Clear();
  // Grows once per run, so all activations of a run share an age: with the counter at 5, the
  // requested node and those it brings along all record 5, and the next run records 6.
  ae.ae_ulAge++;
}

void guiDeactivateNode(IActivationAugment *paaHandle, CGuiNode *pgnSuccessor, IDENT idGroup) {
  ActivationEngine &ae = Engine();
  const ActivationMessages &am = Messages();
  BusyScope bs;
  CActivationAugment *paa = guiAugmentOf<CActivationAugment>(paaHandle);
  CGuiNode *pgn = paa != nullptr ? paa->gna_pgnNode : nullptr;
  const IDENT idResolved = paa != nullptr ? paa->ResolveGroup(idGroup) : IDENT();
  const CActivationGroup *pag = paa != nullptr ? paa->FindGroup(idResolved) : nullptr;
  const INDEX iRecord = FindRecord(idResolved);
  // The augment's own state and the table must agree that this node holds the group; otherwise
  // nothing is sent or changed.
  if (CODEGUARD_FAILS(pgn != nullptr && pag != nullptr && pag->ag_bState && iRecord >= 0 &&
                      NodeOf(ae.ae_aanTable[iRecord].an_hgnNode) == pgn)) {
    return;
  }
  const CActivationGroup ag = *pag;
  const BOOL bDefault = paa->aa_idDefaultGroup == idResolved;
  // Sent while the node still counts as active, in contrast to the deactivated messages below,
  // which go out after the table and the state are cleared.
  SendChange(pgn, am.am_idPreDeactivated, idResolved, pgnSuccessor);
  if (bDefault) SendChange(pgn, am.am_idPreDeactivate, idResolved, pgnSuccessor);
  // Messages ran: find the records again.
  const INDEX iRecordNow = FindRecord(idResolved);
  // Cleared only if the table still names this node, so a change made by a handler is not
  // overwritten.
  if (iRecordNow >= 0 && NodeOf(ae.ae_aanTable[iRecordNow].an_hgnNode) == pgn)
    ae.ae_aanTable[iRecordNow].an_hgnNode = 0;
  CActivationAugment *paaNow = guiGetActivationAugmentImpl(pgn);
  CActivationGroup *pagNow = paaNow != nullptr ? paaNow->FindGroup(idResolved) : nullptr;
  if (pagNow != nullptr) pagNow->ag_bState = FALSE;
  SendChange(pgn, am.am_idDeactivated, idResolved, pgnSuccessor);
  if (bDefault) SendChange(pgn, am.am_idDeactivate, idResolved, pgnSuccessor);
  if (ag.ag_bAutoActivate) {
    // Only the nearest ancestor with an augment remembers the node, whether or not that augment
    // has the group. Propagate reads this when that ancestor is activated again.
    for (CGuiNode *pgnUp = guiGetNodeParent(pgn); pgnUp != nullptr; pgnUp = guiGetNodeParent(pgnUp)) {
      CActivationAugment *paaUp = guiGetActivationAugmentImpl(pgnUp);
      if (paaUp == nullptr) continue;
      CStaticStackArray<CNodeToActivate> &anta = paaUp->aa_ntaActive;
      // One entry per group: the old one goes and the new one is appended, which keeps the list
      // ordered from oldest to newest. Going backwards keeps the remaining indices valid while
      // removing.
      for (INDEX i = anta.Count() - 1; i >= 0; i--) {
        if (anta[i].nta_idGroup == idResolved) anta.RemoveAt(i);
      }
      CNodeToActivate nta;
      nta.nta_idGroup = idResolved;
      nta.nta_hgnNode = HandleOfNode(pgn);
      anta.Push(nta);
      break;
    }
  }
  if (ae.ae_bPreview) guiTakePreviewBorder(pgn, am.am_idPreviewIdent);
  if (ag.ag_iPriorityBoost != 0) {
    CGuiNode *pgnParent = guiGetNodeParent(pgn);
    if (pgnParent != nullptr) guiUpdateChildOrder(pgnParent);
  }
}

void guiRecordActivationProposal(CGuiNode *pgn, IDENT idGroup) {
  CStaticStackArray<CNodeToActivate> &anta = Engine().ae_antaProposals;
  for (INDEX i = 0; i < anta.Count(); i++) {
    if (anta[i].nta_idGroup == idGroup) {
      // Replaced in place, so the group keeps the position of its first proposal.
      anta[i].nta_hgnNode = HandleOfNode(pgn);
      return;
    }
  }
  CNodeToActivate nta;
  nta.nta_idGroup = idGroup;
  nta.nta_hgnNode = HandleOfNode(pgn);
  anta.Push(nta);
}

void guiProposeActivation(void) {
  ActivationEngine &ae = Engine();
  // Taken first: requests below may record new proposals.
  CStaticStackArray<CNodeToActivate> antaProposals;
  antaProposals.Swap(ae.ae_antaProposals);
  CStaticStackArray<CNodeToActivate> antaOrdered;
  for (INDEX i = 0; i < antaProposals.Count(); i++) {
    const CNodeToActivate nta = antaProposals[i];
    CGuiNode *pgn = NodeOf(nta.nta_hgnNode);
    // After the leading run of entries that are its ancestors.
    INDEX iRun = 0;
    while (iRun < antaOrdered.Count() && guiIsNodeDescendantOf(pgn, NodeOf(antaOrdered[iRun].nta_hgnNode), TRUE)) {
      iRun++;
    }
    if (iRun == 0) {
      antaOrdered.Push(nta);
      continue;
    }
    antaOrdered.Push(nta);
    // The push above only makes room. With three entries and iRun 1, the count becomes 4, slots 3
    // and 2 take over from 2 and 1, and slot 1 receives the new entry. Working from the end keeps
    // an entry from being overwritten before it is moved.
    for (INDEX j = antaOrdered.Count() - 1; j > iRun; j--) antaOrdered[j] = antaOrdered[j - 1];
    antaOrdered[iRun] = nta;
  }
  for (INDEX i = antaOrdered.Count() - 1; i >= 0; i--) {
    CGuiNode *pgn = NodeOf(antaOrdered[i].nta_hgnNode);
    if (pgn == nullptr) continue;
    IActivationAugment *paa = guiGetActivationAugment(pgn);
    if (CODEGUARD_FAILS(paa != nullptr)) continue;
    // Tested at this late point because an earlier request of this loop may already have activated
    // the node through propagation.
    if (!IActivationAugment::IsActiveInGroup(paa, antaOrdered[i].nta_idGroup)) {
      IActivationAugment::RequestActivation(paa, antaOrdered[i].nta_idGroup);
    }
  }
}

void guiRestoreActivation(BOOL bDeferred) {
  if (bDeferred) {
    // The node is chosen when the callback runs, not now, so nodes closed, hidden or activated in
    // between are taken into account.
    guiScheduleCallback(&RestoreDeferred, nullptr, nullptr, SAO_AFTER);
    return;
  }
  RestoreNow();
}

CGuiNode *guiGetActiveNodeInGroup(IDENT idGroup) {
  const INDEX iRecord = FindRecord(idGroup);
  return iRecord >= 0 ? NodeOf(Engine().ae_aanTable[iRecord].an_hgnNode) : nullptr;
}

void guiListActivationGroups(CStaticStackArray<IDENT> &aidGroups) {
  const CStaticStackArray<CActiveNode> &aan = Engine().ae_aanTable;
  for (INDEX i = 0; i < aan.Count(); i++) aidGroups.Push(aan[i].an_idGroup);
}

ULONG guiGetActivationAge(void) { return Engine().ae_ulAge; }

// The age outlasts the activation, since a deactivation clears only the node. A result of 0 can
// also mean a group last activated in the very first run, as the counter starts at 0.
ULONG guiGetGroupActivationAge(IDENT idGroup) {
  const INDEX iRecord = FindRecord(idGroup);
  return iRecord >= 0 ? Engine().ae_aanTable[iRecord].an_ulActivationAge : 0;
}

INDEX guiGetActivationHistoryCount(void) { return Engine().ae_antaHistory.Count(); }

// A valid index can still give null, when the node of that entry no longer exists.
CGuiNode *guiGetActivationHistoryNode(INDEX i) {
  const CStaticStackArray<CNodeToActivate> &anta = Engine().ae_antaHistory;
  if (CODEGUARD_FAILS(i >= 0 && i < anta.Count())) return nullptr;
  return NodeOf(anta[i].nta_hgnNode);
}

// Calling it again for a known group changes nothing, so its active node and age survive. A new
// record starts without a node and with age 0.
void guiAddActivationGroupRecord(IDENT idGroup) {
  if (FindRecord(idGroup) >= 0) return;
  CActiveNode an;
  an.an_idGroup = idGroup;
  Engine().ae_aanTable.Push(an);
}

void guiForgetActivationHistory(CGuiNode *pgn, IDENT idGroup) {
  CStaticStackArray<CNodeToActivate> &anta = Engine().ae_antaHistory;
  const ULONG hgn = HandleOfNode(pgn);
  for (INDEX i = anta.Count() - 1; i >= 0; i--) {
    if (anta[i].nta_idGroup == idGroup && anta[i].nta_hgnNode == hgn) anta.RemoveAt(i);
  }
}

BOOL guiIsActiveNodePreviewOn(void) { return Engine().ae_bPreview; }
// Only sets the switch that later activations and deactivations consult; borders of nodes that are
// already active are not changed here.
void guiSetActiveNodePreview(BOOL bOn) { Engine().ae_bPreview = bOn; }

// Sends no messages and leaves the state in the nodes' augments alone. The age counter is not
// reset and goes on from its last value.
void guiStopActivationEngine(void) {
  ActivationEngine &ae = Engine();
  ae.ae_aanTable.Clear();
  ae.ae_antaQueue.Clear();
  ae.ae_antaProposals.Clear();
  ae.ae_antaHistory.Clear();
  ae.ae_aidTouched.Clear();
  ae.ae_aidPass.Clear();
  ae.ae_bBusy = FALSE;
  ae.ae_bPreview = FALSE;
}
