/*
 * Makes the object type "EventController.Mouse" known under "EventController.Base" when its
 * service starts, handing over one factory for the implementation object and one for the handle.
 * IsNodeAllowed looks at neither the node nor the event type, so a null node is answered with TRUE
 * as well. The metadata adds no members to either class.
 */
#include "gui/core/mouse_controller.h"

#include "core/meta/declare.h"
#include "core/modules/service.h"
#include "gui/core/type_registry.h"

// Neutral until the mouse controller exists: every node is allowed.
BOOL IMouseController::IsNodeAllowed(CGuiNode *, MouseEventType) { return TRUE; }

namespace {
CGuiObject *NewImplementation(void) { return new (mdGetType<CMouseController>()) CMouseController; }
IGuiObject *NewHandle(void) { return new (mdGetType<IMouseController>()) IMouseController; }

void StartMouseController(void) {
  guiRegisterObjectType(IDENT::FromText("EventController.Mouse"), IDENT::FromText("EventController.Base"),
                        &NewImplementation, &NewHandle, &guiNoCreationBracket, nullptr, &guiNoClassSetUp);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcMouseController, "MouseController", "DovuvaDUZ", 0, 10, SST_AUTOMATIC,
            &StartMouseController, nullptr)

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IMouseController, IEventController, 1)
  MD_END_CLASS()
  MD_CLASS(CMouseController, CEventController, 1)
  MD_END_CLASS()
}
