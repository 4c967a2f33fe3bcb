/*
 * Manages client nodes under one manager node, either cascaded or with one maximized and the
 * others hidden. A client augment announces its node to the parent by message when attached, when
 * the parent changes and on termination; the manager augment listens for these on its own node and
 * keeps a record per client. While a client is registered, its activation, maximize, restore and
 * show requests are routed to the manager too. Maximize and Restore are exact counterparts and
 * must stay so, and Maximize requires that no client is maximized yet. The activation history
 * supplies the successor when a maximized client leaves.
 */
#include "gui/augments/docking/shift_manager_augment.h"

#include <bit>

#include "core/ident/ident_text.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/commands/action_stock_augment.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/state/blocker_augment.h"
#include "gui/core/gui_args.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/nodes/node_functions.h"

namespace {
const char *const MANAGER_DESC = "Desc.ShiftManagerAugment";
const char *const CLIENT_DESC = "Desc.ShiftClientAugment";
const char *const MAXIMIZE_ACTION = "StockAction.ShiftClient_MaximizeItem";
const char *const MINIMIZE_ACTION = "StockAction.ShiftClient_MinimizeItem";

// Each new client covers two thirds of the manager's area, 20 pixels further
// right and down than the one before.
const FLOAT CASCADE_RATIO = std::bit_cast<FLOAT>(0x3F2AAAABu);
constexpr SLONG CASCADE_STEP = 20;

IDENT ManagerKind(void) { return Id("Augment.ShiftManager"); }
IDENT ClientKind(void) { return Id("Augment.ShiftClient"); }

// The context is the manager itself, since its subscriptions on its own node and on the clients
// pass this.
CShiftManagerAugment *Manager(void *pvManager) { return static_cast<CShiftManagerAugment *>(pvManager); }
CGuiNode *Node(CGuiObject *pgo) { return static_cast<CGuiNode *>(pgo); }

void StartShiftManagerAugment(void) {
  guiRegisterAugmentType<CShiftManagerAugment, IShiftManagerAugment>(ManagerKind());
}
void StartShiftClientAugment(void) { guiRegisterAugmentType<CShiftClientAugment, IShiftClientAugment>(ClientKind()); }

// Sends the message with a metadata pointer to the node as argument 0.
void SendWithNode(CGuiNode *pgnTo, const char *strMessage, CGuiNode *pgnArgument) {
  // The push and the pop must stay paired around the send. OnAddShiftClient and
  // OnRemoveShiftClient read the node back from argument 0.
  guiPushArguments();
  guiPushArgumentPointer(guiMakeMetaPointer(pgnArgument));
  guiSendMessage(pgnTo, Id(strMessage));
  guiPopArguments();
}

// The states a maximized client has blocked, in blocking order.
INDEX MaximizedStates(const CShiftManagerAugment *psma, const char *astrOut[4]) {
  // Returns 2, or 4 with the decorator states, which is all the caller's array holds. Maximize
  // blocks this list and Restore unblocks it, each asking anew, so sma_bForbidenDecorators has to
  // keep its value while a client is maximized; otherwise the two lists differ.
  INDEX ct = 0;
  astrOut[ct++] = "NodeState.Movable";
  astrOut[ct++] = "NodeState.Resizable";
  if (psma->sma_bForbidenDecorators) {
    astrOut[ct++] = "NodeState.ForbidenTitleBar";
    astrOut[ct++] = "NodeState.ForbidenBorders";
  }
  return ct;
}

// ---- the manager's own node

ULONG OnAddShiftClient(void *pvManager, CGuiObject *) {
  // The argument is read first and checked after, as guiArgumentsOk tells whether the reading
  // worked. A failed check returns 0 and registers nothing.
  CGuiNode *pgnClient = guiNodeFromPointer(guiGetArgumentPointer(0));
  if (CODEGUARD_FAILS(guiArgumentsOk())) return 0;
  if (CODEGUARD_FAILS(pgnClient != nullptr)) return 0;
  return Manager(pvManager)->AddClient(pgnClient);
}

ULONG OnRemoveShiftClient(void *pvManager, CGuiObject *) {
  CGuiNode *pgnClient = guiNodeFromPointer(guiGetArgumentPointer(0));
  if (CODEGUARD_FAILS(guiArgumentsOk())) return 0;
  if (CODEGUARD_FAILS(pgnClient != nullptr)) return 0;
  return Manager(pvManager)->RemoveClient(pgnClient);
}

// The three system events on the manager's node differ only in the node method they hand to
// ForceSystemPass; its result becomes the callback's.
ULONG OnManagerIdle(void *pvManager, CGuiObject *) { return Manager(pvManager)->ForceSystemPass(&CGuiNode::Idle); }
ULONG OnManagerPreIdle(void *pvManager, CGuiObject *) {
  return Manager(pvManager)->ForceSystemPass(&CGuiNode::PreIdle);
}
ULONG OnManagerUpdate(void *pvManager, CGuiObject *) { return Manager(pvManager)->ForceSystemPass(&CGuiNode::Update); }

struct Subscription {
  const char *s_strEvent;
  GuiSimpleCallback s_pf;
};
// Walked on attaching and again on detaching, so an entry added here is also unsubscribed.
const Subscription MANAGER_SUBSCRIPTIONS[] = {
    {"Event.Idle", &OnManagerIdle},
    {"Event.PreIdle", &OnManagerPreIdle},
    {"Event.Update", &OnManagerUpdate},
    {"Message.AddShiftClient", &OnAddShiftClient},
    {"Message.RemoveShiftClient", &OnRemoveShiftClient},
};

// ---- each client node, while it is registered

ULONG OnClientActivate(void *pvManager, CGuiObject *pgo) {
  Manager(pvManager)->TrackActivation(Node(pgo));
  return 1;
}

ULONG OnClientDeactivate(void *, CGuiObject *) { return 1; }

// A request to show a client is answered by making it the maximized one, which Switch can do only
// while some client is maximized.
ULONG OnClientPleaseShow(void *pvManager, CGuiObject *pgo) { return Manager(pvManager)->Switch(Node(pgo)); }

ULONG OnClientMaximize(void *pvManager, CGuiObject *pgo) {
  Manager(pvManager)->Maximize(Node(pgo));
  return 1;
}

ULONG OnClientMinimize(void *pvManager, CGuiObject *pgo) {
  if (CODEGUARD_FAILS(Manager(pvManager)->FindClient(Node(pgo)) >= 0)) return 0;
  return 1;
}

ULONG OnClientRestore(void *pvManager, CGuiObject *pgo) {
  Manager(pvManager)->Restore(Node(pgo));
  return 1;
}

const Subscription CLIENT_SUBSCRIPTIONS[] = {
    {"Event.Activate", &OnClientActivate},           {"Event.Deactivate", &OnClientDeactivate},
    {"Message.PleaseShowNode", &OnClientPleaseShow}, {"Message.MaximizeNode", &OnClientMaximize},
    {"Message.MinimizeNode", &OnClientMinimize},     {"Message.RestoreNode", &OnClientRestore},
};

// ---- the client augment

ULONG OnClientTerminate(void *pvClient, CGuiObject *pgo);
ULONG OnClientParentChanged(void *pvClient, CGuiObject *pgo);

void UnsubscribeClientAugment(CShiftClientAugment *psca, CGuiNode *pgn) {
  guiUnsubscribeEvent(pgn, Id("Event.Terminate"), psca, &OnClientTerminate);
  guiUnsubscribeEvent(pgn, Id("Event.ParentChanged"), psca, &OnClientParentChanged);
}

// Tells the parent while the node can still name it, so that the manager drops its record and
// subscriptions. A node without a parent has no one to tell.
ULONG OnClientTerminate(void *pvClient, CGuiObject *pgo) {
  CGuiNode *pgn = Node(pgo);
  CGuiNode *pgnParent = guiGetNodeParent(pgn);
  if (pgnParent != nullptr) SendWithNode(pgnParent, "Message.RemoveShiftClient", pgn);
  UnsubscribeClientAugment(static_cast<CShiftClientAugment *>(pvClient), pgn);
  return 1;
}

ULONG OnClientParentChanged(void *, CGuiObject *pgo) {
  // Both arguments are read before anything is sent, because SendWithNode pushes arguments of its
  // own.
  CGuiNode *pgnOld = guiNodeFromPointer(guiGetArgumentPointer(0));
  CGuiNode *pgnNew = guiNodeFromPointer(guiGetArgumentPointer(1));
  if (CODEGUARD_FAILS(guiArgumentsOk())) return 0;
  CGuiNode *pgn = Node(pgo);
  // The old parent comes first, so the client leaves one manager before it joins the next. Either
  // may be null: a first parent gives only the add, a lost one only the remove.
  if (pgnOld != nullptr) SendWithNode(pgnOld, "Message.RemoveShiftClient", pgn);
  if (pgnNew != nullptr) SendWithNode(pgnNew, "Message.AddShiftClient", pgn);
  return 1;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcShiftManagerAugment, "ShiftManagerAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartShiftManagerAugment, nullptr)
SVC_SERVICE(DovuvaDuz, gui_svcShiftClientAugment, "ShiftClientAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartShiftClientAugment, nullptr)

CShiftManagerAugment::CShiftManagerAugment(void) {
  goa_idIdentifier = ManagerKind();
  sma_ascrRecords.SetGrowStep(16);
  sma_cgnLastActive.SetGrowStep(16);
}

// Subscribes only; children already present are not searched. Clients are registered through
// messages, so the manager augment has to be attached before theirs to receive them.
BOOL CShiftManagerAugment::OnAttachedToNode(CGuiNode *pgn) {
  for (const Subscription &s : MANAGER_SUBSCRIPTIONS) {
    guiSubscribeEvent(pgn, Id(s.s_strEvent), this, s.s_pf, MANAGER_DESC);
  }
  return TRUE;
}

void CShiftManagerAugment::OnDetachedFromNode(CGuiNode *pgn) {
  for (const Subscription &s : MANAGER_SUBSCRIPTIONS) guiUnsubscribeEvent(pgn, Id(s.s_strEvent), this, s.s_pf);
}

INDEX CShiftManagerAugment::FindClient(CGuiNode *pgnClient) const {
  // Without this, null would match a record whose client is gone, as its handle also yields null.
  if (pgnClient == nullptr) return -1;
  for (INDEX i = 0; i < sma_ascrRecords.Count(); i++) {
    if (sma_ascrRecords[i].scr_hgnClient.Get() == pgnClient) return i;
  }
  return -1;
}

// The first hit is the only one, since Maximize refuses to start while another record is
// maximized.
INDEX CShiftManagerAugment::FindMaximized(void) const {
  for (INDEX i = 0; i < sma_ascrRecords.Count(); i++) {
    if (sma_ascrRecords[i].scr_scsState == SCS_MAXIMIZED) return i;
  }
  return -1;
}

// The caller has checked the node for null. The record is complete before the client is placed,
// maximized or announced, because Maximize looks it up.
BOOL CShiftManagerAugment::AddClient(CGuiNode *pgnClient) {
  for (const Subscription &s : CLIENT_SUBSCRIPTIONS) {
    guiSubscribeEvent(pgnClient, Id(s.s_strEvent), this, s.s_pf, MANAGER_DESC);
  }
  CShiftClientRecord &scr = sma_ascrRecords.Push();
  scr.scr_rcRestore = CGNodeRect();
  scr.scr_scsState = SCS_NORMAL;
  scr.scr_hgnClient = pgnClient;
  const INDEX ctClients = sma_ascrRecords.Count();
  if (!sma_bManualPlacements) {
    // The count includes the new client, so the first gets offset 0 and the third (3 - 1) * 20 =
    // 40. The same offset goes on all four edges, which moves the client without changing its
    // size. It follows the present count: after one of three leaves, the next one gets 40 again.
    const SLONG slOffset = (ctClients - 1) * CASCADE_STEP;
    guiApplyNodePlacement(
        pgnClient,
        CGNodeRect(CGNCRatio(0.0f, slOffset, GNCM_LOGICAL), CGNCRatio(0.0f, slOffset, GNCM_LOGICAL),
                   CGNCRatio(CASCADE_RATIO, slOffset, GNCM_LOGICAL), CGNCRatio(CASCADE_RATIO, slOffset, GNCM_LOGICAL)));
  }
  IActionStockAugment *pasa = guiAddActionStockAugment(pgnClient);
  // The action keeps its identifier, while Maximize and Restore exchange the message it sends. As
  // the default action it therefore toggles between the two.
  IActionStockAugment::AddAction(pasa, "Ma&ximize", Id("Message.MaximizeNode"), nullptr, Id("Icon.Maximize_Enabled"),
                                 Id(MAXIMIZE_ACTION));
  IActionStockAugment::AddAction(pasa, "Mi&nimize", Id("Message.MinimizeNode"), nullptr, Id("Icon.Minimize_Enabled"),
                                 Id(MINIMIZE_ACTION));
  IActionStockAugment::SetDefaultAction(pasa, Id(MAXIMIZE_ACTION));
  // A newcomer joins the others that Maximize has hidden; Restore will show it with them.
  if (FindMaximized() >= 0 && !guiIsNodeHiddenSelf(pgnClient)) guiHideNode(pgnClient);
  // Applies to a sole client, so none can be maximized already. sma_bMaximizeClients carries over
  // from the last removal: if the client that left was maximized, the next first one is too.
  if (sma_bAutoMaximize && sma_bMaximizeClients && ctClients == 1) Maximize(pgnClient);
  if (sma_bAutoActivate) IActivationAugment::RequestActivation(guiGetActivationAugment(pgnClient), IDENT());
  // Sent last, so that a receiver finds the client recorded, placed and, where that applies,
  // maximized.
  SendWithNode(gna_pgnNode, "Message.ShiftClientAdded", pgnClient);
  return TRUE;
}

void CShiftManagerAugment::Maximize(CGuiNode *pgnClient) {
  if (CODEGUARD_FAILS(FindClient(pgnClient) >= 0)) return;
  // Switch meets this condition by calling Restore first, RemoveClient by restoring the client
  // that leaves.
  if (CODEGUARD_FAILS(FindMaximized() < 0)) return;
  // By index, each time read again: the messages below may change the list.
  for (INDEX i = 0; i < sma_ascrRecords.Count(); i++) {
    CGuiNode *pgn = sma_ascrRecords[i].scr_hgnClient.Get();
    if (pgn == nullptr) continue;
    if (pgn != pgnClient) {
      if (!guiIsNodeHiddenSelf(pgn)) guiHideNode(pgn);
      // Forgets the hidden client as the last active one, but leaves it in sma_cgnLastActive,
      // where it can still be chosen as successor.
      if (sma_hgnLastActiveClient.Get() == pgn) sma_hgnLastActiveClient = nullptr;
      continue;
    }
    // Has to be read before the full area is applied, or Restore would have nothing but the full
    // area to go back to.
    sma_ascrRecords[i].scr_rcRestore = guiGetNodePlacement(pgn);
    sma_ascrRecords[i].scr_scsState = SCS_MAXIMIZED;
    guiApplyNodePlacement(pgn, grcFullArea);
    IActionStockAugment::SetMessage(guiGetActionStockAugment(pgn), Id(MAXIMIZE_ACTION), Id("Message.RestoreNode"));
    const char *astrStates[4];
    const INDEX ctStates = MaximizedStates(this, astrStates);
    for (INDEX iState = 0; iState < ctStates; iState++) guiBlockState(pgn, Id(astrStates[iState]));
    // The state, placement, action and blocked states are all set by now, so the receiver sees a
    // finished change.
    guiSendMessage(pgn, Id("Message.ShiftClientMaximized"));
  }
}

// Undoes Maximize for this client and shows the others. A registered client that is not maximized
// is left alone without a report.
void CShiftManagerAugment::Restore(CGuiNode *pgnClient) {
  const INDEX iClient = FindClient(pgnClient);
  if (CODEGUARD_FAILS(iClient >= 0)) return;
  if (sma_ascrRecords[iClient].scr_scsState != SCS_MAXIMIZED) return;
  for (INDEX i = 0; i < sma_ascrRecords.Count(); i++) {
    CGuiNode *pgn = sma_ascrRecords[i].scr_hgnClient.Get();
    if (pgn == nullptr) continue;
    if (pgn != pgnClient) {
      // Each other client that is hidden is shown, whatever hid it; the records do not note who
      // did.
      if (guiIsNodeHiddenSelf(pgn)) guiShowNode(pgn);
      continue;
    }
    // From here on FindMaximized no longer finds this client, which is what lets Switch and
    // RemoveClient maximize another one next.
    sma_ascrRecords[i].scr_scsState = SCS_NORMAL;
    // Taken by value, so the placing below does not depend on the record staying where it is.
    const CGNodeRect rcRestore = sma_ascrRecords[i].scr_rcRestore;
    guiApplyNodePlacement(pgn, rcRestore);
    IActionStockAugment::SetMessage(guiGetActionStockAugment(pgn), Id(MAXIMIZE_ACTION), Id("Message.MaximizeNode"));
    const char *astrStates[4];
    const INDEX ctStates = MaximizedStates(this, astrStates);
    for (INDEX iState = 0; iState < ctStates; iState++) guiUnblockState(pgn, Id(astrStates[iState]));
    guiSendMessage(pgn, Id("Message.ShiftClientRestored"));
  }
}

BOOL CShiftManagerAugment::Switch(CGuiNode *pgnClient) {
  const INDEX iMaximized = FindMaximized();
  if (CODEGUARD_FAILS(iMaximized >= 0)) return FALSE;
  // Must precede Maximize, which refuses while a client is maximized. With A maximized and B asked
  // for, this shows all clients and Maximize then hides A again. Asking for A itself restores and
  // maximizes it anew, with both messages sent.
  Restore(sma_ascrRecords[iMaximized].scr_hgnClient.Get());
  Maximize(pgnClient);
  return TRUE;
}

void CShiftManagerAugment::TrackActivation(CGuiNode *pgnClient) {
  sma_hgnLastActiveClient = pgnClient;
  // Moves the client to the end instead of adding it twice, so the last entry is the most recent:
  // A, B, C becomes B, C, A when A is activated. The ordered removal keeps the rest in sequence.
  if (sma_cgnLastActive.Find(pgnClient) >= 0) sma_cgnLastActive.RemoveOrdered(pgnClient);
  sma_cgnLastActive.Add(pgnClient);
}

BOOL CShiftManagerAugment::RemoveClient(CGuiNode *pgnClient) {
  if (CODEGUARD_FAILS(FindClient(pgnClient) >= 0)) return FALSE;
  // Done before a successor is chosen, or the leaving client, often the most recent one, could
  // succeed itself.
  if (sma_cgnLastActive.Find(pgnClient) >= 0) sma_cgnLastActive.RemoveOrdered(pgnClient);
  const INDEX iMaximized = FindMaximized();
  if (iMaximized >= 0 && sma_ascrRecords[iMaximized].scr_hgnClient.Get() == pgnClient) {
    // Needs the record, so it runs before the removal below. It also clears the maximized state,
    // without which Maximize would refuse the successor.
    Restore(pgnClient);
    if (sma_cgnLastActive.Count() > 0) {
      // The most recently activated of those left: with history A, B, C and C leaving, it is B. If
      // no remaining client was ever activated there is no successor, and the clients stay as
      // Restore showed them.
      CGuiNode *pgnSuccessor = sma_cgnLastActive[sma_cgnLastActive.Count() - 1];
      if (sma_bAutoMaximize) Maximize(pgnSuccessor);
      if (sma_bAutoActivate) IActivationAugment::RequestActivation(guiGetActivationAugment(pgnSuccessor), IDENT());
    }
    // Remembers for AddClient whether the client that left was maximized.
    sma_bMaximizeClients = TRUE;
  } else {
    sma_bMaximizeClients = FALSE;
  }
  if (sma_hgnLastActiveClient.Get() == pgnClient) sma_hgnLastActiveClient = nullptr;
  for (const Subscription &s : CLIENT_SUBSCRIPTIONS) guiUnsubscribeEvent(pgnClient, Id(s.s_strEvent), this, s.s_pf);
  // The steps above may have moved the record.
  const INDEX iClient = FindClient(pgnClient);
  // Looked up again instead of reusing an earlier index, and skipped if the record has gone
  // already.
  if (iClient >= 0) {
    sma_ascrRecords[iClient].scr_rcRestore = CGNodeRect();
    sma_ascrRecords.RemoveAt(iClient);
  }
  // Sent after the record is gone, so FindClient no longer finds the client while the receivers
  // run.
  SendWithNode(gna_pgnNode, "Message.ShiftClientRemoved", pgnClient);
  return TRUE;
}

// Calls the given method on each living client but the maximized one, that is, on those Maximize
// has hidden. With the flag off or no client maximized it calls nothing and returns FALSE.
BOOL CShiftManagerAugment::ForceSystemPass(BOOL (CGuiNode::*pfPass)(void)) {
  if (!sma_bForceSystemEvents) return FALSE;
  const INDEX iMaximized = FindMaximized();
  if (iMaximized < 0) return FALSE;
  CGuiNode *pgnMaximized = sma_ascrRecords[iMaximized].scr_hgnClient.Get();
  for (INDEX i = 0; i < sma_ascrRecords.Count(); i++) {
    CGuiNode *pgn = sma_ascrRecords[i].scr_hgnClient.Get();
    if (pgn != nullptr && pgn != pgnMaximized) (pgn->*pfPass)();
  }
  return TRUE;
}

CShiftClientAugment::CShiftClientAugment(void) { goa_idIdentifier = ClientKind(); }

BOOL CShiftClientAugment::OnAttachedToNode(CGuiNode *pgn) {
  CGuiNode *pgnParent = guiGetNodeParent(pgn);
  // A node without a parent is registered later, when OnClientParentChanged reports its first one.
  if (pgnParent != nullptr) SendWithNode(pgnParent, "Message.AddShiftClient", pgn);
  guiSubscribeEvent(pgn, Id("Event.Terminate"), this, &OnClientTerminate, CLIENT_DESC);
  guiSubscribeEvent(pgn, Id("Event.ParentChanged"), this, &OnClientParentChanged, CLIENT_DESC);
  return TRUE;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(ShiftClientState, 0)
    MD_VALUE(SCS_NORMAL, "Normal")
    MD_VALUE(SCS_MAXIMIZED, "Maximized")
    MD_VALUE(SCS_MINIMIZED, "Minimized")
  MD_END_ENUM()
  MD_STRUCT(CShiftClientRecord, 1)
    MD_MEMBER(CGNodeRect, scr_rcRestore, 1, 0)
    MD_MEMBER(ShiftClientState, scr_scsState, 2, 0)
    MD_MEMBER(Handle<CGuiNode>, scr_hgnClient, 3, 0)
  MD_END_CLASS()
  MD_CLASS(IShiftManagerAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CShiftManagerAugment, CGNAugment, 1)
    MD_MEMBER(BOOL, sma_bAutoActivate, 1, 0)
    MD_MEMBER(BOOL, sma_bAutoMaximize, 2, 0)
    MD_MEMBER(BOOL, sma_bMaximizeClients, 3, 0)
    MD_MEMBER(BOOL, sma_bManualPlacements, 4, 0)
    MD_MEMBER(BOOL, sma_bForceSystemEvents, 5, 0)
    MD_MEMBER(BOOL, sma_bForbidenDecorators, 6, 0)
    MD_MEMBER(CStaticStackArray<CShiftClientRecord>, sma_ascrRecords, 7, 0)
    MD_MEMBER(Handle<CGuiNode>, sma_hgnLastActiveClient, 8, 0)
    MD_MEMBER(CDynamicContainer<CGuiNode>, sma_cgnLastActive, 9, 0)
  MD_END_CLASS()
  MD_CLASS(IShiftClientAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CShiftClientAugment, CGNAugment, 1)
  MD_END_CLASS()
}
