/*
 * Brings the GUI up and down and answers for the objects that live in between: the root node, the
 * event controllers and the title. Start-up raises the service group, creates the root, registers
 * preferences, commands and defaults, then makes the controllers and hooks deferred destruction
 * and tick handlers into the message loop's callback lists. Shut-down terminates the root and
 * controllers, destroys what was deferred, unhooks the callbacks and lowers the service group
 * last. The root is held by weak handle, the controllers by plain pointers that shut-down sets
 * back to null.
 */
#include "gui/core/gui_startup.h"

#include "core/errors/code_guard.h"
#include "core/handles/handles.h"
#include "core/modules/service.h"
#include "core/time/tick_handlers.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/activation/hover_augment.h"
#include "gui/augments/activation/modal_augment.h"
#include "gui/augments/panels/work_panel.h"
#include "gui/core/input/command_controller.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/settings/editor_preferences.h"
#include "gui/core/gui_defaults.h"
#include "gui/core/gui_loop.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/core/settings/gui_preferences.h"
#include "gui/core/input/keyboard_controller.h"
#include "gui/core/meta_functions.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/root_node.h"
#include "gui/core/type_registry.h"
#include "gui/dialogs/debugger/gui_debugger_commands.h"
#include "gui/dialogs/textures/texture_tools.h"
#include "gui/dialogs/resources/thumbnails_preferences.h"
#include "platform/textures/texture.h"
#include "platform/window/cursor.h"
#include "platform/window/window.h"

namespace {
const char *const GUI_GROUP = "Group.DovuvaDUZ";

struct GuiStartupState {
  CString gss_strTitle = "(none)";
  ULONG gss_hRoot = 0;  // weak handle of the root's implementation
  IGuiObject *gss_pgoiMouse = nullptr;
  IGuiObject *gss_pgoiKeyboard = nullptr;
  IGuiObject *gss_pgoiCommand = nullptr;
};

GuiStartupState &State(void) {
  static GuiStartupState gss;
  return gss;
}

// Deferred destruction waits while a modal run is on the stack: its loop
// still uses the objects it terminated.
void RunDeferredDestructionWhenIdle(void *) {
  if (guiGetModalDepth() == 0) guiRunDeferredDestruction();
}

void RunTickHandlers(void *) { timCallTickHandlers(); }

// A controller made by identifier, kept only when its handle is of the
// expected class.
IGuiObject *CreateController(const char *strType, CDataType *pdtHandle) {
  IGuiObject *pgoi = guiCreateObject(IDENT::FromText(strType));
  // This test is what makes the static casts in the controller getters valid. On failure the
  // stored pointer stays null, and the getter returns null.
  if (pgoi == nullptr || !guiIsObjectOfType(pgoi, pdtHandle)) return nullptr;
  guiBeginObjectCreation(pgoi);
  guiEndObjectCreation(pgoi);
  // Pushed only after creation has ended, so the scope never holds a half-made controller.
  IEventController::PushScope(static_cast<IEventController *>(pgoi));
  return pgoi;
}

// Takes the pointer by reference to null it, so a second call does nothing and the getters stop
// handing out a terminated object.
void ForgetController(IGuiObject *&pgoi) {
  if (pgoi == nullptr) return;
  // Leaves the scope before termination, so no event is routed to a controller that is going away.
  IEventController::PopScope(static_cast<IEventController *>(pgoi));
  guiTerminateObject(guiGetObjectImpl(pgoi));
  pgoi = nullptr;
}

// The application's commands: each answers TRUE.
ULONG ExitApplication(void *) {
  CGuiNode *pgnRoot = guiGetRootNode();
  // Asks the root to close, whereas DestroyApplication terminates the panel and the root outright.
  if (pgnRoot != nullptr) guiCloseNode(pgnRoot, TRUE);
  return TRUE;
}

ULONG DestroyApplication(void *) {
  CGuiNode *pgnPanel = guiGetMainWorkPanel();
  if (pgnPanel != nullptr) guiTerminateObject(pgnPanel);
  // Fetched only after the panel is terminated: the weak handle gives null if the root went with
  // it.
  CGuiNode *pgnRoot = guiGetRootNode();
  if (pgnRoot != nullptr) guiTerminateObject(pgnRoot);
  return TRUE;
}

// The pointer to member lets one function serve each preference toggle. Without a preferences
// object nothing changes, though the command still answers TRUE.
void Flip(BOOL CGuiPreferences::*pbMember) {
  CGuiPreferences *pgp = guiGetGuiPreferences();
  if (pgp != nullptr) pgp->*pbMember = !(pgp->*pbMember);
}

ULONG ToggleMetaDataCodeNames(void *) {
  Flip(&CGuiPreferences::gp_bForceMDCodeNames);
  return TRUE;
}

ULONG ToggleMetaTreeModifiers(void *) {
  Flip(&CGuiPreferences::gp_bUseMetaTreeModifiers);
  return TRUE;
}

ULONG ToggleDataPathRouters(void *) {
  Flip(&CGuiPreferences::gp_bUseDataPathRouters);
  return TRUE;
}

ULONG ToggleFocusedControlPreview(void *) {
  guiToggleActiveNodePreview();
  return TRUE;
}

ULONG ToggleHoveredControlPreview(void *) {
  guiToggleHoveredNodePreview();
  return TRUE;
}

struct ApplicationCommand {
  const char *ac_strCommand;
  const char *ac_strCaption;
  ULONG ac_ulShortcut;
  GuiCommandExecute ac_pfExecute;
};

// The first two shortcut codes differ in the single bit 0x80000000, so take care when editing
// them: one wrong digit makes exit and destroy share a shortcut.
const ApplicationCommand _aacCommands[] = {
    {"Command.ExitApplication", "Exit application", 0x40000054, &ExitApplication},
    {"Command.DestroyApplication", "Destroy application", 0xC0000054, &DestroyApplication},
    {"ToggleMetaDataCodeNames", "Toggle meta data code names", 0xE0000042, &ToggleMetaDataCodeNames},
    {"ToggleMetaTreeModifiers", "Toggle meta tree modifiers", 0xE0000046, &ToggleMetaTreeModifiers},
    {"ToggleDataPathRouters", "Toggle data path routers", 0xE0000023, &ToggleDataPathRouters},
    {"ToggleFocusedControlPreview", "Toggle focused control preview", 0xE0000033, &ToggleFocusedControlPreview},
    {"ToggleHoveredControlPreview", "Toggle hovered control preview", 0xE0000035, &ToggleHoveredControlPreview},
};

void RegisterApplicationCommands(void) {
  CCommandHandler *pchSuper = guiGetSuperCommandHandler();
  // Each command is registered before the shortcut that names it. The null after the execute
  // function means that no enabling test is given, unlike Command.CustomMetaFunction in
  // guiStartup, which passes one.
  for (const ApplicationCommand &ac : _aacCommands) {
    guiRegisterCommand(pchSuper, ac.ac_strCommand, ac.ac_strCaption, "", ac.ac_pfExecute, nullptr);
    guiRegisterShortcut(pchSuper, ac.ac_strCommand, "", ac.ac_ulShortcut, CAE_KEYPRESS, nullptr);
  }
}

void RegisterTextureTools(void) {
  guiRegisterMetaFunction(mdGetType<CTexture>(), "Recreate", &guiRecreateTextureFunction, nullptr);
  guiRegisterMetaFunction(mdGetType<CTexture>(), "View", &guiViewTextureFunction, nullptr);
}
}  // namespace

void guiStartup(const char *strTitle) {
  GuiStartupState &gss = State();
  wndInitialize();
  gss.gss_strTitle = strTitle;
  // Latched before the root node exists, so the whole run sees one mode even if the variable is
  // changed later.
  guiLatchWindowlessMode();
  // The group rises in two steps, 10 and then 20. Shut-down mirrors them: back to 10 while objects
  // are still being destroyed, and to -1 at the end.
  svcSetGroupRunLevel(IDENT::FromText(GUI_GROUP), 10);
  svcSetGroupRunLevel(IDENT::FromText(GUI_GROUP), 20);

  IGuiObject *pgoiRoot = guiCreateRootNode();
  // Without a root, start-up ends here: no controllers, commands or callbacks are registered, and
  // the root and controller getters return null.
  if (CODEGUARD_FAILS(pgoiRoot != nullptr)) return;
  // The handle is that of the implementation, not of the IGuiObject that creation returned,
  // because guiGetRootNode casts the result to CGuiNode.
  gss.gss_hRoot = hdlPointerToHandle(guiGetNode(pgoiRoot));

  guiRegisterGuiPreferences();
  guiRegisterThumbnailsPreferences();
  guiRegisterActiveNodesCommand();
  guiRegisterGNodeSpyCommand();
  guiRegisterMemoryTrackerCommands();
  guiRegisterCommandListCommand();
  guiRegisterLightConfigPreferences();
  guiRegisterGuiDefaults();

  gss.gss_pgoiMouse = CreateController("EventController.Mouse", mdGetType<IMouseController>());
  gss.gss_pgoiKeyboard = CreateController("EventController.Keyboard", mdGetType<IKeyboardController>());
  gss.gss_pgoiCommand = CreateController("EventController.Command", mdGetType<ICommandController>());

  guiRegisterMacroCompileLogPreferences();
  RegisterTextureTools();
  guiRegisterCommand(guiGetSuperCommandHandler(), "Command.CustomMetaFunction", "Custom meta function", "",
                     &guiExecuteCustomMetaFunction, &guiIsCustomMetaFunctionEnabled);

  // Removal matches both function and user data, so guiShutdown must pass the same null for these
  // two callbacks.
  guiAddIdleCallback(&RunDeferredDestructionWhenIdle, nullptr);
  guiAddUpdateCallback(&RunTickHandlers, nullptr);
  RegisterApplicationCommands();
}

void guiShutdown(void) {
  GuiStartupState &gss = State();
  CGuiNode *pgnRoot = guiGetRootNode();
  // The root may already be terminated, by DestroyApplication for instance, yet not destroyed, so
  // its handle still resolves. The test prevents a second termination.
  if (pgnRoot != nullptr && !guiIsObjectTerminated(pgnRoot)) guiTerminateObject(pgnRoot);
  svcSetGroupRunLevel(IDENT::FromText(GUI_GROUP), 10);
  ForgetController(gss.gss_pgoiMouse);
  ForgetController(gss.gss_pgoiKeyboard);
  ForgetController(gss.gss_pgoiCommand);
  // Called directly, because the idle callback would need another pass. This skips the modal depth
  // test, so no modal loop may still be on the stack here.
  guiRunDeferredDestruction();
  // A later start-up adds them again; a pass after shut-down has no GUI to
  // run them for.
  guiRemoveIdleCallback(&RunDeferredDestructionWhenIdle, nullptr);
  guiRemoveUpdateCallback(&RunTickHandlers, nullptr);
  // The preferences' section owns the object and goes with the service.
  guiForgetGuiPreferences();
  guiForgetEditorPreferences();
  // Stops the services only after the objects above are destroyed and the preference pointers
  // forgotten, so neither outlives what it depends on.
  svcSetGroupRunLevel(IDENT::FromText(GUI_GROUP), -1);
  gss.gss_hRoot = 0;
}

// Resolved on every call. Code that can terminate the root should ask again afterwards instead of
// keeping the pointer.
CGuiNode *guiGetRootNode(void) { return static_cast<CGuiNode *>(hdlHandleToPointer(State().gss_hRoot)); }

IMouseController *guiGetMouseController(void) { return static_cast<IMouseController *>(State().gss_pgoiMouse); }

IKeyboardController *guiGetKeyboardController(void) {
  return static_cast<IKeyboardController *>(State().gss_pgoiKeyboard);
}

ICommandController *guiGetCommandController(void) { return static_cast<ICommandController *>(State().gss_pgoiCommand); }

// Shut-down does not reset the title, so the last one given stays readable until the next
// start-up.
CString guiGetApplicationTitle(void) { return State().gss_strTitle; }

Vector2l guiGetCursorPosition(void) { return wndGetCursorPos(); }
