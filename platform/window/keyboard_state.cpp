/*
 * Keeps one bit per tracked key or button in the shared window state, and derives the modifier
 * mask from those bits on demand. The pump notes a press or release before it posts the matching
 * message, so handlers of that message already see the new state.
 */
#include "platform/window/keyboard_state.h"

#include "platform/window/window_state.h"

namespace {
ULONG KeyBitOf(SLONG slScanCode) {
  switch (slScanCode) {
    case 0x1D: return WND_KEYBIT_LCONTROL;
    case 0x11D: return WND_KEYBIT_RCONTROL;
    case 0x38: return WND_KEYBIT_LALT;
    case 0x138: return WND_KEYBIT_RALT;
    case 0x2A: return WND_KEYBIT_LSHIFT;
    case 0x36: return WND_KEYBIT_RSHIFT;
    case 0x39: return WND_KEYBIT_SPACE;
    default: return 0;
  }
}

ULONG ButtonBitOf(SLONG slButton) {
  switch (slButton) {
    case 1: return WND_KEYBIT_LBUTTON;
    case 2: return WND_KEYBIT_MBUTTON;
    case 3: return WND_KEYBIT_RBUTTON;
    default: return 0;
  }
}

// Untracked keys and buttons arrive as a zero mask, which changes nothing either way.
void SetBit(ULONG ulBit, BOOL bDown) {
  ULONG &ul = wndState().wls_ulKeysDown;
  ul = bDown ? (ul | ulBit) : (ul & ~ulBit);
}
}  // namespace

void wndNoteKey(SLONG slScanCode, BOOL bDown) { SetBit(KeyBitOf(slScanCode), bDown); }
void wndNoteButton(SLONG slButton, BOOL bDown) { SetBit(ButtonBitOf(slButton), bDown); }

ULONG wndGetModifierState(void) {
  const ULONG ul = wndState().wls_ulKeysDown;
  ULONG ulState = 0;
  // Left and right keys have separate bits: with both Controls held, releasing one still reports
  // WND_MOD_CONTROL.
  if (ul & (WND_KEYBIT_LCONTROL | WND_KEYBIT_RCONTROL)) ulState |= WND_MOD_CONTROL;
  if (ul & (WND_KEYBIT_LALT | WND_KEYBIT_RALT)) ulState |= WND_MOD_ALT;
  if (ul & (WND_KEYBIT_LSHIFT | WND_KEYBIT_RSHIFT)) ulState |= WND_MOD_SHIFT;
  if (ul & WND_KEYBIT_SPACE) ulState |= WND_MOD_SPACE;
  if (ul & WND_KEYBIT_LBUTTON) ulState |= WND_MOD_LBUTTON;
  if (ul & WND_KEYBIT_RBUTTON) ulState |= WND_MOD_RBUTTON;
  if (ul & WND_KEYBIT_MBUTTON) ulState |= WND_MOD_MBUTTON;
  return ulState;
}

BOOL wndGetTypedText(CStaticStackArray<CHAR> &achText) {
  const WindowLayerState &wls = wndState();
  if (wndGetModifierState() & (WND_MOD_CONTROL | WND_MOD_ALT)) return FALSE;
  if (!wls.wls_bHasKeyDown) return FALSE;
  BOOL bAny = FALSE;
  // Stops at the terminating zero or at the end of the buffer, so an empty text adds nothing and
  // gives FALSE.
  for (INDEX i = 0; i < INDEX(sizeof(wls.wls_achTypedText)) && wls.wls_achTypedText[i] != 0; i++) {
    achText.Push(wls.wls_achTypedText[i]);
    bAny = TRUE;
  }
  return bAny;
}
