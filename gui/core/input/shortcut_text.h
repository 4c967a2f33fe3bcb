#pragma once
// The text of a shortcut code as menus, tips and the command lists show it
// ("Ctrl+Alt+F4"), in a long form and a compact one ("ca" and "F4"), and
// the text the key being handled typed.

#include "core/containers/static_stack_array.h"
#include "core/strings/string.h"
#include "core/types.h"

// The modifier text ("Ctrl+Shift+Alt", or "csa" short) and the key's long
// or short name. The Space and mouse-button bits are not shown. A code
// without key bits leaves the key text as it is.
void guiGetShortcutParts(ULONG ulCode, CString &strKey, CString &strModifiers, BOOL bShort);
// The long parts joined: "Ctrl+S", or the key name alone.
CString guiGetShortcutText(ULONG ulCode);
// Appends the UTF-8 text that the key message being handled typed.
void guiGetTypedText(CStaticStackArray<CHAR> &achText);
