#pragma once
// The modifier keys and buttons as the pump last saw them, and the text that
// the last key press typed.

#include "core/containers/static_stack_array.h"
#include "core/types.h"

constexpr ULONG WND_MOD_CONTROL = 0x80000000u;
constexpr ULONG WND_MOD_ALT = 0x40000000u;
constexpr ULONG WND_MOD_SHIFT = 0x20000000u;
constexpr ULONG WND_MOD_SPACE = 0x10000000u;
constexpr ULONG WND_MOD_LBUTTON = 0x08000000u;
constexpr ULONG WND_MOD_RBUTTON = 0x04000000u;
constexpr ULONG WND_MOD_MBUTTON = 0x02000000u;

ULONG wndGetModifierState(void);
// Appends the UTF-8 bytes typed by the last key press; FALSE when it typed
// nothing or Control or Alt is down.
BOOL wndGetTypedText(CStaticStackArray<CHAR> &achText);

// The pump's record of a key (set-1 scan code) or mouse button (1 left,
// 2 middle, 3 right) going down or up.
void wndNoteKey(SLONG slScanCode, BOOL bDown);
void wndNoteButton(SLONG slButton, BOOL bDown);
