/*
 * Offers a key event to the active keyboard regulators, then to the shortcuts, then to the
 * activators under the super command router, and stops early when a regulator or a shortcut takes
 * it. The same regulators, together with the node lock, decide whether a node may receive keys.
 * Both paths first turn the interface object into its implementation and carry the regulators as
 * handles, so one that has gone by its turn is skipped.
 */
#include "gui/core/input/keyboard_controller.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/state/locker_augment.h"
#include "gui/core/input/command_router.h"
#include "gui/core/input/gui_commands.h"
#include "gui/core/type_registry.h"

namespace {
// Gives null both for a null interface object and for one whose implementation has another type,
// so callers need a single test.
CKeyboardController *ControllerOf(IKeyboardController *pikc) {
  if (pikc == nullptr) return nullptr;
  CGuiObject *pgo = pikc->goi_pgo;
  return guiIsObjectOfType(pgo, mdGetType<CKeyboardController>()) ? static_cast<CKeyboardController *>(pgo) : nullptr;
}

CGuiObject *NewImplementation(void) { return new (mdGetType<CKeyboardController>()) CKeyboardController; }
IGuiObject *NewHandle(void) { return new (mdGetType<IKeyboardController>()) IKeyboardController; }

void StartKeyboardController(void) {
  guiRegisterObjectType(IDENT::FromText("EventController.Keyboard"), IDENT::FromText("EventController.Base"),
                        &NewImplementation, &NewHandle, &guiNoCreationBracket, nullptr, &guiNoClassSetUp);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcKeyboardController, "KeyboardController", "DovuvaDUZ", 0, 10, SST_AUTOMATIC,
            &StartKeyboardController, nullptr)

SLONG IKeyboardController::HandleKeyboardEvent(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) {
  CKeyboardController *pkc = ControllerOf(this);
  if (CODEGUARD_FAILS(pkc != nullptr)) return 0;
  CStaticStackArray<ULONG> aher;
  pkc->GetActiveRegulators(aher, mdGetType<CKeyboardRegulator>());
  for (INDEX i = 0; i < aher.Count(); i++) {
    CEventRegulator *per = guiRegulatorFromHandle(aher[i]);
    if (per == nullptr) continue;
    const SLONG slResult = static_cast<CKeyboardRegulator *>(per)->Key(ket, slKey, slRepeat);
    if (slResult != 0) return slResult;
  }
  // Only the result 1 ends the event here; with any other the activators still see the key.
  if (guiDispatchShortcut(ket, slKey, slRepeat) == 1) return 1;
  CCommandRouter *pcrSuper = guiGetSuperCommandRouter();
  if (!CODEGUARD_FAILS(pcrSuper != nullptr)) CCommandRouter::HandleActivators(pcrSuper, ket, slKey, slRepeat);
  return 1;
}

BOOL IKeyboardController::IsNodeAllowed(CGuiNode *pgn) {
  CKeyboardController *pkc = ControllerOf(this);
  if (CODEGUARD_FAILS(pkc != nullptr)) return TRUE;
  // The lock is tested before the regulators, so none of them can allow a locked node.
  if (guiIsNodeLocked(pgn)) return FALSE;
  if (CODEGUARD_FAILS(pkc->GetTopScope() != nullptr)) return TRUE;
  CStaticStackArray<ULONG> aher;
  pkc->GetActiveRegulators(aher, mdGetType<CKeyboardRegulator>());
  for (INDEX i = 0; i < aher.Count(); i++) {
    CEventRegulator *per = guiRegulatorFromHandle(aher[i]);
    // One refusal is enough, and a regulator that has gone has no say.
    if (per != nullptr && !static_cast<CKeyboardRegulator *>(per)->AllowNode(pgn)) return FALSE;
  }
  return TRUE;
}

// The destructor is pure virtual, yet derived destructors call it, so it needs this body.
CKeyboardRegulator::~CKeyboardRegulator(void) {}
SLONG CKeyboardRegulator::Key(KeyboardEventType, SLONG, SLONG) { return 0; }
BOOL CKeyboardRegulator::AllowNode(CGuiNode *) { return TRUE; }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IKeyboardController, IEventController, 1)
  MD_END_CLASS()
  MD_CLASS(CKeyboardController, CEventController, 1)
  MD_END_CLASS()
  MD_CLASS(CKeyboardRegulator, CEventRegulator, 1)
  MD_END_CLASS()
}
