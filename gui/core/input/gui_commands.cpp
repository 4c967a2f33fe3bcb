/*
 * Sends command and shortcut requests to the super command router. Each function fetches the
 * router afresh and gives an empty or zero answer without one; otherwise the router's walk does
 * the work.
 */
#include "gui/core/input/gui_commands.h"

#include "core/log/console.h"
#include "gui/core/input/command_router.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/settings/gui_preferences.h"

namespace {
// Only a press looks at the repeat count: 0 gives CAE_KEYPRESS, 1 or more CAE_KEYHELD.
CommandActivationEvent ActivationOf(KeyboardEventType ket, SLONG slRepeat) {
  switch (ket) {
    case KET_KEY_PRESS: return slRepeat != 0 ? CAE_KEYHELD : CAE_KEYPRESS;
    case KET_KEY_RELEASE: return CAE_KEYRELEASE;
    case KET_NONE: return CAE_INVALID;
  }
  return CAE_INVALID;
}
}  // namespace

SLONG guiExecuteCommand(IDENT idCommand) {
  CCommandRouter *pcr = guiGetSuperCommandRouter();
  if (pcr == nullptr) return 0;
  const SLONG slResult = CCommandRouter::ExecuteCommand(pcr, idCommand);
  // The router's 0 means nobody handled it. A missing router has already returned above, so it
  // logs nothing.
  if (slResult == 0 && guiShowUnhandledCommands()) conWarning("Command '%1' not handled\n", idCommand.GetText());
  return slResult;
}

SLONG guiIsCommandEnabled(const char *strCommand) {
  CCommandRouter *pcr = guiGetSuperCommandRouter();
  if (pcr == nullptr) return 0;
  return CCommandRouter::IsCommandEnabled(pcr, IDENT::FromText(strCommand != nullptr ? strCommand : ""));
}

ULONG guiFindShortcutCode(IDENT idCommand) {
  CCommandRouter *pcr = guiGetSuperCommandRouter();
  if (pcr == nullptr) return 0;
  const SLONG slCode = CCommandRouter::FindShortcutCode(pcr, idCommand);
  // -1 must be caught before the cast, which would turn it into 0xFFFFFFFF and look like a real
  // code.
  return slCode == -1 ? 0 : ULONG(slCode);
}

CString guiGetCommandTooltip(IDENT idCommand) {
  CString strTooltip;
  CCommandRouter *pcr = guiGetSuperCommandRouter();
  if (pcr != nullptr) CCommandRouter::GetTooltip(pcr, idCommand, strTooltip);
  return strTooltip;
}

SLONG guiDispatchShortcut(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) {
  CCommandRouter *pcr = guiGetSuperCommandRouter();
  if (pcr == nullptr) return 0;
  // The modifiers are read now, at dispatch, not taken from the event.
  return CCommandRouter::HandleShortcut(pcr, guiMakeShortcutKey(slKey), ActivationOf(ket, slRepeat));
}
