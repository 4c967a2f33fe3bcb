/*
 * Gives a node the keyboard while it is active, through a regulator made at activation and deleted
 * at deactivation. Attaching subscribes to both events with the augment as context; OnActivate
 * then makes the regulator and installs it on the keyboard controller, and its Key passes keys on
 * to the node. Deactivation, detaching and destruction all end in RemoveRegulator. They share the
 * pointer kfa_pfkrRegulator, where null means that nothing is installed.
 */
#include "gui/augments/activation/keyboard_focus_augment.h"

#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_startup.h"

namespace {
const char *const DESC = "Desc.KeyboardFocusAugment";

IDENT Kind(void) { return IDENT::FromText("Augment.KeyboardFocus"); }

struct FocusEvents {
  IDENT fe_idActivate = IDENT::FromStaticText("Event.Activate");
  IDENT fe_idDeactivate = IDENT::FromStaticText("Event.Deactivate");
};

const FocusEvents &Events(void) {
  static const FocusEvents fe;
  return fe;
}

void StartKeyboardFocusAugment(void) { guiRegisterAugmentType<CKeyboardFocusAugment, IKeyboardFocusAugment>(Kind()); }

// The context is the augment that OnAttachedToNode passed as this, so the cast needs no type test.
ULONG OnActivate(void *pvAugment, CGuiObject *pgo) {
  CKeyboardFocusAugment *pkfa = static_cast<CKeyboardFocusAugment *>(pvAugment);
  // A second activation with no deactivation between would overwrite the augment's pointer to the
  // installed regulator, and RemoveRegulator could no longer find it.
  if (CODEGUARD_FAILS(pkfa->kfa_pfkrRegulator == nullptr)) return FALSE;
  CFocusKeyboardRegulator *pfkr = new (mdGetType<CFocusKeyboardRegulator>()) CFocusKeyboardRegulator;
  pfkr->fkr_hgnTarget = hdlPointerToHandle(pgo);
  pkfa->kfa_pfkrRegulator = pfkr;
  IEventController::AddRegulator(guiGetKeyboardController(), pfkr, KEYBOARD_FOCUS_PRIORITY, TRUE);
  return TRUE;
}

ULONG OnDeactivate(void *pvAugment, CGuiObject *pgo) {
  CKeyboardFocusAugment *pkfa = static_cast<CKeyboardFocusAugment *>(pvAugment);
  if (CODEGUARD_FAILS(pkfa->kfa_pfkrRegulator != nullptr)) return FALSE;
  // The regulator goes only when the deactivated node is the one it serves.
  if (CODEGUARD_FAILS(hdlHandleToPointer(pkfa->kfa_pfkrRegulator->fkr_hgnTarget) == pgo)) return FALSE;
  pkfa->RemoveRegulator();
  return TRUE;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcKeyboardFocusAugment, "KeyboardFocusAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartKeyboardFocusAugment, nullptr)

SLONG CFocusKeyboardRegulator::Key(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) {
  // The handle is weak: a node freed in the meantime reads as null, and the key is refused instead
  // of reaching freed memory.
  CGuiNode *pgn = static_cast<CGuiNode *>(hdlHandleToPointer(fkr_hgnTarget));
  if (CODEGUARD_FAILS(pgn != nullptr)) return FALSE;
  IKeyboardController *pikc = guiGetKeyboardController();
  // The controller is asked for each key, so holding the focus does not override its refusal.
  if (pikc == nullptr || !pikc->IsNodeAllowed(pgn)) return FALSE;
  return pgn->Keyboard(ket, slKey, slRepeat);
}

CKeyboardFocusAugment::CKeyboardFocusAugment(void) { goa_idIdentifier = Kind(); }

CKeyboardFocusAugment::~CKeyboardFocusAugment(void) { RemoveRegulator(); }

BOOL CKeyboardFocusAugment::OnAttachedToNode(CGuiNode *pgn) {
  guiSubscribeEvent(pgn, Events().fe_idActivate, this, &OnActivate, DESC);
  guiSubscribeEvent(pgn, Events().fe_idDeactivate, this, &OnDeactivate, DESC);
  return TRUE;
}

void CKeyboardFocusAugment::OnDetachedFromNode(CGuiNode *pgn) {
  guiUnsubscribeEvent(pgn, Events().fe_idActivate, this, &OnActivate);
  guiUnsubscribeEvent(pgn, Events().fe_idDeactivate, this, &OnDeactivate);
  // Without its subscriptions the augment would never hear the deactivation
  // that takes the regulator away: it would keep the keys for good.
  RemoveRegulator();
}

// May run twice, as when the destructor follows a detach: the pointer is cleared early, and the
// second call returns at the null test.
void CKeyboardFocusAugment::RemoveRegulator(void) {
  CFocusKeyboardRegulator *pfkr = kfa_pfkrRegulator;
  if (pfkr == nullptr) return;
  kfa_pfkrRegulator = nullptr;
  IKeyboardController *pikc = guiGetKeyboardController();
  // The regulator comes off before it is deleted, so the controller does not keep a dangling
  // pointer. Without a controller only the delete remains.
  if (pikc != nullptr) IEventController::RemoveRegulator(pikc, pfkr);
  memDeleteObject(pfkr);
}

IKeyboardFocusAugment *guiGetKeyboardFocusAugment(CGuiNode *pgn) {
  return guiGetNodeAugmentOfKind<IKeyboardFocusAugment>(pgn, Kind());
}

IKeyboardFocusAugment *guiAddKeyboardFocusAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetKeyboardFocusAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<IKeyboardFocusAugment>(pgn, Kind());
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CFocusKeyboardRegulator, CKeyboardRegulator, 1)
    MD_MEMBER(ULONG, fkr_hgnTarget, 1, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(IKeyboardFocusAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CKeyboardFocusAugment, CGNAugment, 1)
  MD_END_CLASS()
}
