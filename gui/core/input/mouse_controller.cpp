/*
 * Runs each mouse event through the regulators, then twice through the node tree, then through the
 * regulators again. Between the two tree passes it brings activation, sizes, order and hover up to
 * date, so that the nodes handle the event in the settled state. The same regulators can refuse a
 * node the mouse and name a cursor, but a cursor pushed on the top scope goes before theirs.
 * Regulators are carried as handles and looked up one at a time, because handling an event may
 * delete them.
 */
#include "gui/core/input/mouse_controller.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/activation/hover_augment.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/drawing/shown_cursor.h"
#include "gui/core/type_registry.h"
#include "platform/window/cursor.h"

namespace {
CMouseController *ControllerOf(IMouseController *pimc) {
  if (pimc == nullptr) return nullptr;
  CGuiObject *pgo = pimc->goi_pgo;
  return guiIsObjectOfType(pgo, mdGetType<CMouseController>()) ? static_cast<CMouseController *>(pgo) : nullptr;
}

// Regulators are asked one by one: each answer may change the scope, or
// delete a regulator not yet asked.
void GetMouseRegulators(CMouseController *pmc, CStaticStackArray<ULONG> &aher) {
  pmc->GetActiveRegulators(aher, mdGetType<CMouseRegulator>());
}

CMouseRegulator *MouseRegulatorAt(const CStaticStackArray<ULONG> &aher, INDEX i) {
  // The cast relies on the list having been gathered for CMouseRegulator only. The result is null
  // for a regulator that has gone since.
  return static_cast<CMouseRegulator *>(guiRegulatorFromHandle(aher[i]));
}

CMouseRegulatorScope *TopScope(CMouseController *pmc) {
  CRegulatorScope *prs = pmc->GetTopScope();
  // The type is checked because the cursor stack exists only in the mouse kind of scope; callers
  // have to handle null.
  return guiIsObjectOfType(prs, mdGetType<CMouseRegulatorScope>()) ? static_cast<CMouseRegulatorScope *>(prs) : nullptr;
}

CGuiObject *NewImplementation(void) { return new (mdGetType<CMouseController>()) CMouseController; }
IGuiObject *NewHandle(void) { return new (mdGetType<IMouseController>()) IMouseController; }

void StartMouseController(void) {
  guiRegisterObjectType(IDENT::FromText("EventController.Mouse"), IDENT::FromText("EventController.Base"),
                        &NewImplementation, &NewHandle, &guiNoCreationBracket, nullptr, &guiNoClassSetUp);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcMouseController, "MouseController", "DovuvaDUZ", 0, 10, SST_AUTOMATIC,
            &StartMouseController, nullptr)

SLONG IMouseController::HandleMouseEvent(MouseEventType met) {
  CMouseController *pmc = ControllerOf(this);
  if (CODEGUARD_FAILS(pmc != nullptr)) return 0;
  CStaticStackArray<ULONG> aher;
  GetMouseRegulators(pmc, aher);
  for (INDEX i = 0; i < aher.Count(); i++) {
    CMouseRegulator *pmr = MouseRegulatorAt(aher, i);
    const SLONG slResult = pmr != nullptr ? pmr->PreMouse(met) : 0;
    // A swallowed event skips everything below: the tree, the layout and hover passes, the cursor
    // update and the post pass.
    if (slResult != 0) return slResult;
  }
  CGuiNode *pgnRoot = guiGetRootNode();
  if (pgnRoot == nullptr || guiIsObjectTerminated(pgnRoot)) return 0;
  Vector2l vRoot;
  // The position is converted once, so both tree passes get the same point even if the cursor
  // moves while the event is handled.
  guiRootToNode(vRoot, pgnRoot, guiGetCursorPosition());
  pgnRoot->PreMouse(met, vRoot);
  // These steps must stay between the two tree passes: the hover update comes after the resize and
  // order passes, and Mouse runs after them all.
  guiProposeActivation();
  guiRunResizePass();
  guiRunOrderPass();
  guiUpdateHover();
  pgnRoot->Mouse(met, vRoot);
  guiUpdateCursor();
  aher.Clear();
  // Gathered afresh, because the first pass and the tree may have changed the scope; the old list
  // could name regulators that are no longer active and miss new ones.
  GetMouseRegulators(pmc, aher);
  for (INDEX i = 0; i < aher.Count(); i++) {
    CMouseRegulator *pmr = MouseRegulatorAt(aher, i);
    const SLONG slResult = pmr != nullptr ? pmr->PostMouse(met) : 0;
    if (slResult != 0) return slResult;
  }
  return 1;
}

BOOL IMouseController::IsNodeAllowed(CGuiNode *pgn, MouseEventType met) {
  CMouseController *pmc = ControllerOf(this);
  if (CODEGUARD_FAILS(pmc != nullptr)) return TRUE;
  // An acquired mouse or a locked node is refused at once, without asking a regulator.
  if (wndIsMouseAcquired() || guiIsNodeLocked(pgn)) return FALSE;
  if (CODEGUARD_FAILS(pmc->GetTopScope() != nullptr)) return TRUE;
  CStaticStackArray<ULONG> aher;
  GetMouseRegulators(pmc, aher);
  for (INDEX i = 0; i < aher.Count(); i++) {
    CMouseRegulator *pmr = MouseRegulatorAt(aher, i);
    if (pmr != nullptr && !pmr->AllowNode(pgn, met)) return FALSE;
  }
  return TRUE;
}

IDENT IMouseController::GetCursor(void) {
  CMouseController *pmc = ControllerOf(this);
  if (CODEGUARD_FAILS(pmc != nullptr)) return IDENT();
  CMouseRegulatorScope *pmrs = TopScope(pmc);
  if (pmrs != nullptr && pmrs->mrs_aidCursorStack.Count() > 0) {
    // With A and then B pushed this gives B, and A again after one pop. An empty identifier on top
    // is returned as it is, and the regulators are not asked.
    return pmrs->mrs_aidCursorStack[pmrs->mrs_aidCursorStack.Count() - 1];
  }
  CStaticStackArray<ULONG> aher;
  GetMouseRegulators(pmc, aher);
  for (INDEX i = 0; i < aher.Count(); i++) {
    CMouseRegulator *pmr = MouseRegulatorAt(aher, i);
    if (pmr == nullptr) continue;
    IDENT idCursor;
    pmr->GetCursor(idCursor);
    // The order of the list is the priority: the first regulator to name a cursor wins.
    if (idCursor != IDENT()) return idCursor;
  }
  return IDENT();
}

void IMouseController::PushCursor(IDENT idCursor) {
  CMouseController *pmc = ControllerOf(this);
  if (CODEGUARD_FAILS(pmc != nullptr)) return;
  CMouseRegulatorScope *pmrs = TopScope(pmc);
  if (CODEGUARD_FAILS(pmrs != nullptr)) return;
  // The cursor belongs to the scope on top now. It is out of force while another scope covers this
  // one, and the matching pop must come when this scope is on top again.
  pmrs->mrs_aidCursorStack.Push(idCursor);
}

void IMouseController::PopCursor(void) {
  CMouseController *pmc = ControllerOf(this);
  if (CODEGUARD_FAILS(pmc != nullptr)) return;
  CMouseRegulatorScope *pmrs = TopScope(pmc);
  if (CODEGUARD_FAILS(pmrs != nullptr)) return;
  CStaticStackArray<IDENT> &aid = pmrs->mrs_aidCursorStack;
  if (aid.Count() > 0) aid.RemoveAt(aid.Count() - 1);
}

CRegulatorScope *CMouseController::CreateScope(void) {
  // The scope has to be of this type, or TopScope would give null and cursors could not be pushed.
  return new (mdGetType<CMouseRegulatorScope>()) CMouseRegulatorScope;
}

CMouseRegulator::~CMouseRegulator(void) {}
SLONG CMouseRegulator::PreMouse(MouseEventType) { return 0; }
SLONG CMouseRegulator::PostMouse(MouseEventType) { return 0; }
BOOL CMouseRegulator::AllowNode(CGuiNode *, MouseEventType) { return TRUE; }
// Writing the empty identifier makes the search go on to the next regulator.
void CMouseRegulator::GetCursor(IDENT &idCursor) { idCursor = IDENT(); }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IMouseController, IEventController, 1)
  MD_END_CLASS()
  MD_CLASS(CMouseController, CEventController, 1)
  MD_END_CLASS()
  MD_CLASS(CMouseRegulatorScope, CRegulatorScope, 1)
    MD_MEMBER(CStaticStackArray<IDENT>, mrs_aidCursorStack, 1, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(CMouseRegulator, CEventRegulator, 1)
  MD_END_CLASS()
}
