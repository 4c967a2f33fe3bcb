/*
 * Connects the capture, drag, info-tip and timer services to nodes. One adapter each for mouse,
 * keyboard, drag source and drop target lives from service start to stop; tips and timers are
 * allocated per request. Captures hold plain pointers and must be released before their node goes,
 * while the others hold a handle and look the node up when called. A requested tip waits in the
 * pending list until a show function takes it, and is then held by the tip manager or deleted.
 */
#include "gui/core/nodes/node_services.h"

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/controls/basic/base_control.h"
#include "gui/core/drawing/cursor_augment.h"
#include "gui/core/gui_args.h"
#include "gui/core/gui_loop.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"

namespace {
// The adapter pointers are null before the service starts and after it stops, which is how the
// functions below tell that it is not running.
struct NodeHandlers {
  CGNodeDragSource *nh_pgndsSource = nullptr;  // owned while the service runs
  CGNodeDropTarget *nh_pgndtTarget = nullptr;
  CGNodeMouseCapture *nh_pgnmcMouse = nullptr;
  CGNodeKeyboardCapture *nh_pgnkcKeyboard = nullptr;
  CStaticStackArray<CNodeInfoTip *> nh_apnitPending;  // requests not yet taken

  NodeHandlers(void) { nh_apnitPending.SetGrowStep(16); }
};

NodeHandlers &Handlers(void) {
  // Constructed at the first call, so it can be asked for even when the service has not started.
  static NodeHandlers nh;
  return nh;
}

template <class C> void DeleteAdapter(C *&pc) {
  if (pc != nullptr) memDeleteObject(pc);
  // Cleared through the reference, so later guards see that the adapter is gone instead of using a
  // deleted object.
  pc = nullptr;
}

// Goes through CObject, the type that HandleOf passes in, so the two casts must be changed
// together. Callers take a null result as a node that is gone.
CGuiNode *NodeOf(ULONG hgn) { return static_cast<CGuiNode *>(static_cast<CObject *>(hdlHandleToPointer(hgn))); }

ULONG HandleOf(CGuiNode *pgn) { return hdlPointerToHandle(static_cast<CObject *>(pgn)); }

void StartNodeHandlers(void) {
  NodeHandlers &nh = Handlers();
  nh.nh_pgndsSource = new (mdGetType<CGNodeDragSource>()) CGNodeDragSource;
  nh.nh_pgndtTarget = new (mdGetType<CGNodeDropTarget>()) CGNodeDropTarget;
  nh.nh_pgnmcMouse = new (mdGetType<CGNodeMouseCapture>()) CGNodeMouseCapture;
  nh.nh_pgnkcKeyboard = new (mdGetType<CGNodeKeyboardCapture>()) CGNodeKeyboardCapture;
}

void StopNodeHandlers(void) {
  NodeHandlers &nh = Handlers();
  // A drag still running would end through a deleted source. Captures of
  // nodes ended when the root's termination released its nodes.
  if (guiIsDragging() && nh.nh_pgndsSource != nullptr && nh.nh_pgndsSource->nds_hgnSource != 0) guiCancelDataDrag();
  // The adapters go only after the cancellation above, which may still call the source. That test
  // needs a nonzero source handle, so a drag begun by some other source is left alone.
  DeleteAdapter(nh.nh_pgndsSource);
  DeleteAdapter(nh.nh_pgndtTarget);
  DeleteAdapter(nh.nh_pgnmcMouse);
  DeleteAdapter(nh.nh_pgnkcKeyboard);
}

// Sends the message to the node with the arguments pushed by the caller.
BOOL SendToNode(ULONG hgn, const char *strMessage) {
  CGuiNode *pgn = NodeOf(hgn);
  if (CODEGUARD_FAILS(pgn != nullptr)) return FALSE;
  return guiSendMessage(pgn, IDENT::FromText(strMessage));
}

// Fills the gap with the last entry, so the order is not kept: taking B out of A, B, C, D leaves
// A, D, C. A tip that is not in the list is ignored.
void RemovePending(CNodeInfoTip *pnit) {
  CStaticStackArray<CNodeInfoTip *> &apnit = Handlers().nh_apnitPending;
  for (INDEX i = 0; i < apnit.Count(); i++) {
    if (apnit[i] != pnit) continue;
    apnit[i] = apnit[apnit.Count() - 1];
    apnit.RemoveAt(apnit.Count() - 1);
    return;
  }
}

// The node's pending tip, following the node unless a box is given.
CNodeInfoTip *TakeForShow(CGuiNode *pgn, const Box2l *pbox, Box2l &boxTrigger) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  CNodeInfoTip *pnit = guiTakeNodeInfoTip(pgn);
  if (CODEGUARD_FAILS(pnit != nullptr)) return nullptr;
  // Remembered for CNodeInfoTip::Update, which moves the trigger area along with the node only
  // when no box was given.
  pnit->nit_bFollowsNode = pbox == nullptr;
  if (pbox != nullptr) {
    boxTrigger = *pbox;
  } else {
    guiGetNodeTranslatedBox(boxTrigger, pgn);
  }
  return pnit;
}

// A tip that was taken but not shown, and that the tip manager does not
// hold, belongs to nobody.
IInfoTipPanel *ShownOrDiscarded(CNodeInfoTip *pnit, IInfoTipPanel *pitp) {
  // The show call is an argument of this function and so has finished by now; asking earlier would
  // find the tip not yet held and delete it.
  if (!guiIsInfoTipHeld(pnit)) memDeleteObject(pnit);
  return pitp;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcGNodeHandlers, "GNodeHandlers", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartNodeHandlers,
            &StopNodeHandlers)

void CGNodeMouseCapture::OnMouse(MouseEventType met) {
  if (CODEGUARD_FAILS(gnmc_pgnCapturer != nullptr)) return;
  Vector2l vClient;
  // The event carries no position, so the cursor is read at delivery and converted from root
  // coordinates.
  guiRootToClient(vClient, gnmc_pgnCapturer, guiGetCursorPosition());
  gnmc_pgnCapturer->OnMouse(met, vClient);
}

// guiSetMouseCapture insists on a null capturer, so without this reset the next capture would be
// refused.
void CGNodeMouseCapture::OnCaptureReleased(void) { gnmc_pgnCapturer = nullptr; }

BOOL CGNodeMouseCapture::AllowNode(CGuiNode *pgn, MouseEventType) { return pgn == gnmc_pgnCapturer; }

void CGNodeMouseCapture::GetCursor(IDENT &idCursor) {
  // The identifier stays empty when there is no capturer or the capturer has no cursor augment.
  idCursor = IDENT();
  if (gnmc_pgnCapturer == nullptr) return;
  ICursorAugment *pica = guiGetCursorAugment(gnmc_pgnCapturer);
  if (pica != nullptr) idCursor = ICursorAugment::GetCursorType(pica);
}

void CGNodeKeyboardCapture::OnKey(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) {
  if (CODEGUARD_FAILS(gnkc_pbcCapturer != nullptr)) return;
  gnkc_pbcCapturer->Keyboard(ket, slKey, slRepeat);
}

void CGNodeKeyboardCapture::OnCaptureReleased(void) { gnkc_pbcCapturer = nullptr; }

BOOL CGNodeDragSource::BeginDataDrag(void) { return SendToNode(nds_hgnSource, "Message.BeginDataDrag"); }

void CGNodeDragSource::EndDataDrag(void) {
  SendToNode(nds_hgnSource, "Message.EndDataDrag");
  // Cleared after the message, which needs the handle to find the node, and whatever the message
  // returned. Zero also tells StopNodeHandlers that no node drag is running.
  nds_hgnSource = 0;
}

BOOL CGNodeDropTarget::DropData(void) { return SendToNode(nds_hgnTarget, "Message.DropData"); }

// Frees the slot for the next guiSetNodeDropTarget.
void CGNodeDropTarget::OnTargetReleased(void) { nds_hgnTarget = 0; }

BOOL CNodeInfoTip::Create(void) { return SendToNode(nit_hgnNode, "Message.CreateInfoTip"); }

BOOL CNodeInfoTip::Update(void) {
  CGuiNode *pgn = NodeOf(nit_hgnNode);
  if (CODEGUARD_FAILS(pgn != nullptr)) return FALSE;
  // When the message returns FALSE the update ends here and the trigger box stays as it was.
  if (!guiSendMessage(pgn, IDENT::FromText("Message.UpdateInfoTip"))) return FALSE;
  // A tip shown for a box of its own keeps that box.
  if (nit_bFollowsNode) guiGetNodeTranslatedBox(bit_pitiImp->iti_boxTrigger, pgn);
  return TRUE;
}

BOOL CNodeInfoTip::Destroy(void) {
  // The result is kept in a local because the handle must survive until the message is sent and be
  // cleared afterwards.
  const BOOL bResult = SendToNode(nit_hgnNode, "Message.DestroyInfoTip");
  nit_hgnNode = 0;
  return bResult;
}

BOOL CNodeInfoTip::IsSame(CBaseInfoTip *pbitOther) {
  if (CODEGUARD_FAILS(pbitOther != nullptr)) return FALSE;
  // The type is checked before the downcast, as the other tip may be of another class. Tips are
  // the same when their nodes are, even if their boxes differ.
  if (!guiIsObjectOfType(pbitOther, mdGetType<CNodeInfoTip>())) return FALSE;
  return static_cast<CNodeInfoTip *>(pbitOther)->nit_hgnNode == nit_hgnNode;
}

void CNodeInfoTip::Discard(void) {
  // Must come before the deletion, or the pending list could keep a dangling pointer. For a tip
  // already taken it does nothing. The object is gone when this returns.
  RemovePending(this);
  memDeleteObject(this);
}

SLONG CNodeTimer::OnElapsed(IDENT idTimer) {
  CGuiNode *pgn = NodeOf(nt_hgnNode);
  if (CODEGUARD_FAILS(pgn != nullptr)) return 0;
  guiPushArguments();
  guiPushArgumentString(idTimer.GetText());
  guiSendMessage(pgn, IDENT::FromText("Message.Timer"));
  guiPopArguments();
  // Returns 1 once the message is sent, whatever the handler answered; 0 means that the node was
  // gone.
  return 1;
}

BOOL guiSetMouseCapture(CGuiNode *pgn, BOOL bHiddenCursor) {
  if (guiIsMouseCaptured()) return FALSE;
  CGNodeMouseCapture *pgnmc = Handlers().nh_pgnmcMouse;
  if (CODEGUARD_FAILS(pgnmc != nullptr && pgnmc->gnmc_pgnCapturer == nullptr && pgn != nullptr)) return FALSE;
  // Set before the capture begins, so that a callback made during the start already finds its
  // node.
  pgnmc->gnmc_pgnCapturer = pgn;
  guiBeginMouseCapture(pgnmc, bHiddenCursor);
  return TRUE;
}

CGuiNode *guiGetMouseCaptureNode(void) {
  CGNodeMouseCapture *pgnmc = Handlers().nh_pgnmcMouse;
  if (CODEGUARD_FAILS(pgnmc != nullptr)) return nullptr;
  return pgnmc->gnmc_pgnCapturer;
}

CGNodeKeyboardCapture *guiGetNodeKeyboardCapture(void) { return Handlers().nh_pgnkcKeyboard; }

void guiReleaseNodeCaptures(CGuiNode *pgn) {
  NodeHandlers &nh = Handlers();
  // Without the service (nodes of a GUI that is not running) nobody holds a
  // capture through it.
  if (pgn == nullptr || nh.nh_pgnmcMouse == nullptr || nh.nh_pgnkcKeyboard == nullptr) return;
  // Also a capture that a modal run suspended: it must not outlive its node.
  if (nh.nh_pgnmcMouse->gnmc_pgnCapturer == pgn) guiReleaseMouseCaptureOf(nh.nh_pgnmcMouse);
  if (nh.nh_pgnkcKeyboard->gnkc_pbcCapturer != nullptr && nh.nh_pgnkcKeyboard->gnkc_pbcCapturer == pgn) {
    guiReleaseKeyboardCaptureOf(nh.nh_pgnkcKeyboard);
  }
}

void guiBeginNodeDataDrag(CGuiNode *pgn, SLONG slAllowedEffects, SLONG slDefaultEffect) {
  CGNodeDragSource *pgnds = Handlers().nh_pgndsSource;
  if (CODEGUARD_FAILS(pgnds != nullptr && pgn != nullptr)) return;
  // Set before the drag begins, because BeginDataDrag needs the handle to reach the node. A
  // refused drag clears it again.
  pgnds->nds_hgnSource = HandleOf(pgn);
  if (!guiBeginDataDrag(pgnds, slAllowedEffects, slDefaultEffect)) pgnds->nds_hgnSource = 0;
}

void guiSetNodeDropTarget(CGuiNode *pgn) {
  CGNodeDropTarget *pgndt = Handlers().nh_pgndtTarget;
  if (CODEGUARD_FAILS(pgndt != nullptr && pgn != nullptr)) return;
  // The first live target keeps the slot until it is released and later calls are ignored. A
  // target whose node is gone does not block a new one.
  if (NodeOf(pgndt->nds_hgnTarget) != nullptr) return;
  pgndt->nds_hgnTarget = HandleOf(pgn);
  if (!guiSetDropTarget(pgndt)) pgndt->nds_hgnTarget = 0;
}

void guiRequestNodeInfoTip(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return;
  CNodeInfoTip *pnit = new (mdGetType<CNodeInfoTip>()) CNodeInfoTip;
  pnit->nit_hgnNode = HandleOf(pgn);
  // Listed before filing, so that a show call or a discard that happens during the filing finds
  // the tip.
  Handlers().nh_apnitPending.Push() = pnit;
  guiFileInfoTipRequest(pnit);
}

CNodeInfoTip *guiTakeNodeInfoTip(CGuiNode *pgn) {
  const ULONG hgn = HandleOf(pgn);
  CStaticStackArray<CNodeInfoTip *> &apnit = Handlers().nh_apnitPending;
  for (INDEX i = 0; i < apnit.Count(); i++) {
    CNodeInfoTip *pnit = apnit[i];
    if (pnit->nit_hgnNode != hgn) continue;
    // The removal reorders the array being scanned, so the loop must end here. The caller now owns
    // the tip; a node with several requests gives up one per call.
    RemovePending(pnit);
    return pnit;
  }
  return nullptr;
}

IInfoTipPanel *guiShowRegisteredInfoTip(CGuiNode *pgn, IDENT idTip, const InfoTipArguments &ita, const Box2l *pbox) {
  Box2l boxTrigger;
  CNodeInfoTip *pnit = TakeForShow(pgn, pbox, boxTrigger);
  if (pnit == nullptr) return nullptr;
  return ShownOrDiscarded(pnit, guiShowRegisteredTip(pnit, idTip, ita, boxTrigger));
}

IInfoTipPanel *guiShowTypeInfoTip(CGuiNode *pgn, const CMetaPointer &mpObject, const InfoTipArguments &ita,
                                  const Box2l *pbox) {
  Box2l boxTrigger;
  CNodeInfoTip *pnit = TakeForShow(pgn, pbox, boxTrigger);
  if (pnit == nullptr) return nullptr;
  return ShownOrDiscarded(pnit, guiShowTypeTip(pnit, mpObject.mp_pdtType, ita, boxTrigger));
}

IInfoTipPanel *guiShowTextInfoTip(CGuiNode *pgn, const char *strText, const Box2l *pbox) {
  Box2l boxTrigger;
  CNodeInfoTip *pnit = TakeForShow(pgn, pbox, boxTrigger);
  if (pnit == nullptr) return nullptr;
  return ShownOrDiscarded(pnit, guiShowTextTip(pnit, strText, boxTrigger));
}

void guiSetNodeTimer(CGuiNode *pgn, FLOAT fInterval, IDENT idTimer) {
  if (guiGetWindowlessMode()) return;
  // A timer is identified by its identifier together with its owner, so two nodes may use the same
  // identifier but one node may not use it twice.
  if (CODEGUARD_FAILS(pgn != nullptr && guiFindTimer(idTimer, pgn) == nullptr)) return;
  CNodeTimer *pnt = new (mdGetType<CNodeTimer>()) CNodeTimer;
  pnt->nt_hgnNode = HandleOf(pgn);
  guiSetTimer(pnt, fInterval, idTimer, pgn);
  // Refused by the timers (a bad interval or identifier, no window): not kept.
  if (guiFindTimer(idTimer, pgn) != pnt) memDeleteObject(pnt);
}

void guiKillNodeTimer(CGuiNode *pgn, IDENT idTimer) {
  if (guiGetWindowlessMode()) return;
  CBaseTimer *pbt = guiFindTimer(idTimer, pgn);
  // The owner may also have a timer of another class under this identifier; only a CNodeTimer may
  // be deleted here. Killing a timer that does not exist fails the guard.
  if (CODEGUARD_FAILS(pbt != nullptr && guiIsObjectOfType(pbt, mdGetType<CNodeTimer>()))) return;
  // Killed before it is deleted, so that the timers no longer refer to it.
  guiKillTimer(pbt, idTimer);
  memDeleteObject(pbt);
}

void guiKillNodeTimers(CGuiNode *pgn) {
  IDENT idTimer;
  // The search starts afresh after each deletion, so no position in the timer list has to survive
  // one. It also fills idTimer, which the kill needs.
  for (CBaseTimer *pbt; (pbt = guiFindOwnerTimer(pgn, mdGetType<CNodeTimer>(), idTimer)) != nullptr;) {
    guiKillTimer(pbt, idTimer);
    memDeleteObject(pbt);
  }
}

MD_DECLARATIONS(DovuvaDuz) {
  // Members are listed by the names and types the classes declare, so renaming or retyping a field
  // means changing its entry here as well.
  MD_CLASS(CGNodeMouseCapture, CMouseCapture, 1)
    MD_MEMBER(CGuiNode *, gnmc_pgnCapturer, 1, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(CGNodeKeyboardCapture, CKeyboardCapture, 1)
    MD_MEMBER(CBaseControl *, gnkc_pbcCapturer, 1, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(CGNodeDragSource, CDragSource, 1)
    MD_MEMBER(ULONG, nds_hgnSource, 1, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(CGNodeDropTarget, CDropTarget, 1)
    MD_MEMBER(ULONG, nds_hgnTarget, 1, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(CNodeInfoTip, CBaseInfoTip, 1)
    MD_MEMBER(ULONG, nit_hgnNode, 1, SMF_DONTSAVE)
    MD_MEMBER(BOOL, nit_bFollowsNode, 2, 0)
  MD_END_CLASS()
  MD_CLASS(CNodeTimer, CBaseTimer, 1)
    MD_MEMBER(ULONG, nt_hgnNode, 1, SMF_DONTSAVE)
  MD_END_CLASS()
}
