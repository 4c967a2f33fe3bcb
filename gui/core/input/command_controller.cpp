/*
 * Decides whether a command router may act by asking the command regulators active in the command
 * controller's top scope. The two public checks differ only in the filter they hand to IsAllowed,
 * which turns the handle into its controller, collects the regulators and stops at the first that
 * refuses. Both filters answer TRUE unless overridden, so a regulator restricts only what it
 * chooses to. The service's start function registers the controller type with its factories.
 */
#include "gui/core/input/command_controller.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/core/type_registry.h"

namespace {
CCommandController *ControllerOf(ICommandController *picc) {
  if (picc == nullptr) return nullptr;
  CGuiObject *pgo = picc->goi_pgo;
  // The type is checked before the cast, so a handle to another kind of object gives null instead
  // of a wrongly typed pointer.
  return guiIsObjectOfType(pgo, mdGetType<CCommandController>()) ? static_cast<CCommandController *>(pgo) : nullptr;
}

// The first refusal of the filter among the command regulators of the top
// scope decides.
template <BOOL (CCommandRegulator::*FILTER)(CCommandRouter *)>
BOOL IsAllowed(ICommandController *picc, CCommandRouter *pcr) {
  CCommandController *pcc = ControllerOf(picc);
  if (CODEGUARD_FAILS(pcc != nullptr && pcc->GetTopScope() != nullptr)) return TRUE;
  CStaticStackArray<ULONG> aher;
  pcc->GetActiveRegulators(aher, mdGetType<CCommandRegulator>());
  for (INDEX i = 0; i < aher.Count(); i++) {
    // Filters are virtual and may run any code, so the loop holds handles: a regulator gone by its
    // turn resolves to null and is skipped.
    CEventRegulator *per = guiRegulatorFromHandle(aher[i]);
    if (per != nullptr && !(static_cast<CCommandRegulator *>(per)->*FILTER)(pcr)) return FALSE;
  }
  // Also reached with no active command regulator, so an unregulated scope lets every router
  // through.
  return TRUE;
}

CGuiObject *NewImplementation(void) { return new (mdGetType<CCommandController>()) CCommandController; }
IGuiObject *NewHandle(void) { return new (mdGetType<ICommandController>()) ICommandController; }

void StartCommandController(void) {
  guiRegisterObjectType(IDENT::FromText("EventController.Command"), IDENT::FromText("EventController.Base"),
                        &NewImplementation, &NewHandle, &guiNoCreationBracket, nullptr, &guiNoClassSetUp);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcCommandController, "CommandController", "DovuvaDUZ", 0, 10, SST_AUTOMATIC,
            &StartCommandController, nullptr)

BOOL ICommandController::IsCommandRouterAllowed(CCommandRouter *pcr) {
  return IsAllowed<&CCommandRegulator::CommandFilter>(this, pcr);
}

BOOL ICommandController::IsShortcutRouterAllowed(CCommandRouter *pcr) {
  return IsAllowed<&CCommandRegulator::ShortcutFilter>(this, pcr);
}

CCommandRegulator::~CCommandRegulator(void) {}
BOOL CCommandRegulator::CommandFilter(CCommandRouter *) { return TRUE; }
BOOL CCommandRegulator::ShortcutFilter(CCommandRouter *) { return TRUE; }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(ICommandController, IEventController, 1)
  MD_END_CLASS()
  MD_CLASS(CCommandController, CEventController, 1)
  MD_END_CLASS()
  MD_CLASS(CCommandRegulator, CEventRegulator, 1)
  MD_END_CLASS()
}
