/*
 * Makes the object type "EventController.Keyboard" known under "EventController.Base" when its
 * service starts. StartKeyboardController builds no controller itself: it hands over one factory
 * for the implementation object and one for the handle. The metadata derives both classes from
 * their event controller counterparts and adds no members.
 */
#include "gui/core/keyboard_controller.h"

#include "core/meta/declare.h"
#include "core/modules/service.h"
#include "gui/core/type_registry.h"

namespace {
CGuiObject *NewImplementation(void) { return new (mdGetType<CKeyboardController>()) CKeyboardController; }
IGuiObject *NewHandle(void) { return new (mdGetType<IKeyboardController>()) IKeyboardController; }

void StartKeyboardController(void) {
  guiRegisterObjectType(IDENT::FromText("EventController.Keyboard"), IDENT::FromText("EventController.Base"),
                        &NewImplementation, &NewHandle, &guiNoCreationBracket, nullptr, &guiNoClassSetUp);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcKeyboardController, "KeyboardController", "DovuvaDUZ", 0, 10, SST_AUTOMATIC,
            &StartKeyboardController, nullptr)

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IKeyboardController, IEventController, 1)
  MD_END_CLASS()
  MD_CLASS(CKeyboardController, CEventController, 1)
  MD_END_CLASS()
}
