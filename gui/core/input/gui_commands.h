#pragma once
// Commands and shortcuts asked from anywhere in the GUI: walks of the super
// command router.

#include "core/ident/ident.h"
#include "core/strings/string.h"
#include "gui/core/input/input_event_types.h"

// The command walk; 0 when nobody handled the command (logged when the
// preferences ask for it) and without a super router.
SLONG guiExecuteCommand(IDENT idCommand);
// The enabled-test walk; 0 without a super router.
SLONG guiIsCommandEnabled(const char *strCommand);
// The shortcut-code walk; a blocked walk and a missing router give 0.
ULONG guiFindShortcutCode(IDENT idCommand);
// The tooltip walk; empty without a router.
CString guiGetCommandTooltip(IDENT idCommand);
// The shortcut walk with the key and the modifiers held: a press is
// "key press", a repeated press "key held", a release "key release".
SLONG guiDispatchShortcut(KeyboardEventType ket, SLONG slKey, SLONG slRepeat);
