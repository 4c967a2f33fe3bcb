#pragma once
// Modifier keys, shortcut codes and the cursor as the GUI uses them.

#include "core/ident/ident.h"
#include "core/math/vector.h"

// Modifier bits: 31 Control, 30 Alt, 29 Shift, 28 Space, 27 left, 26 right,
// 25 middle button (WND_MOD_* of platform/window/keyboard_state.h).
ULONG guiGetModifierKeys(void);
// The same without the mouse buttons.
ULONG guiGetCommandModifiers(void);
// The key with the modifiers held, except the key's own modifier bit.
ULONG guiMakeShortcutKey(SLONG slKey);

void guiSetCursorPosition(const Vector2l &v);
// When the cursor is visible: remembers its position and hides it.
void guiHideCursorKeepPosition(void);
// When the cursor is hidden: moves it back to the remembered position and
// shows it.
void guiShowCursorRestorePosition(void);

// The cursor position when it lies at least 35 pixels inside every edge of
// the main work panel; otherwise the cursor moves to the panel's centre,
// which is returned. Without a work panel, the cursor position.
Vector2l guiKeepCursorInWorkPanel(void);
// Shows the registered cursor ("Cursor.Arrow" for the empty identifier)
// while the mouse is over one of the engine's windows.
void guiSetCursorShape(IDENT idCursor);
// Asks the engine window under the cursor to look at the mouse again (data
// drags).
void guiPokeWindowAtCursor(void);
