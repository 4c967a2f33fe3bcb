/*
 * Makes the command controller known to the GUI object registry as "EventController.Command", a
 * child type of "EventController.Base". The automatic service runs the registration, which hands
 * over one factory for the CCommandController implementation and one for its ICommandController
 * handle.
 */
#include "gui/core/command_controller.h"

#include "core/meta/declare.h"
#include "core/modules/service.h"
#include "gui/core/type_registry.h"

// Neutral until the command controller exists: every router is allowed.
BOOL ICommandController::IsCommandRouterAllowed(CCommandRouter *) { return TRUE; }

// Neutral until the command controller exists: every router is allowed.
BOOL ICommandController::IsShortcutRouterAllowed(CCommandRouter *) { return TRUE; }

namespace {
CGuiObject *NewImplementation(void) { return new (mdGetType<CCommandController>()) CCommandController; }
IGuiObject *NewHandle(void) { return new (mdGetType<ICommandController>()) ICommandController; }

// The two factories must stay in this order, implementation first and handle second, as they
// return different base types, CGuiObject and IGuiObject.
void StartCommandController(void) {
  guiRegisterObjectType(IDENT::FromText("EventController.Command"), IDENT::FromText("EventController.Base"),
                        &NewImplementation, &NewHandle, &guiNoCreationBracket, nullptr, &guiNoClassSetUp);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcCommandController, "CommandController", "DovuvaDUZ", 0, 10, SST_AUTOMATIC,
            &StartCommandController, nullptr)

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(ICommandController, IEventController, 1)
  MD_END_CLASS()
  MD_CLASS(CCommandController, CEventController, 1)
  MD_END_CLASS()
}
