/*
 * Splits a shortcut code into its modifier bits and its key number and turns both into text, long
 * or compact.
 */
#include "gui/core/input/shortcut_text.h"

#include "core/format/print.h"
#include "platform/window/key_codes.h"
#include "platform/window/keyboard_state.h"

namespace {
constexpr ULONG SHORTCUT_CONTROL = 0x80000000u;
constexpr ULONG SHORTCUT_ALT = 0x40000000u;
constexpr ULONG SHORTCUT_SHIFT = 0x20000000u;
constexpr ULONG SHORTCUT_KEY_MASK = 0x000FFFFFu;

void AppendModifier(CString &strModifiers, const char *strLong, const char *strShort, BOOL bShort) {
  // Ctrl and Shift give "cs" in the short form and "Ctrl+Shift" in the long one, where the plus
  // goes only between names.
  if (bShort) {
    strModifiers += strShort;
  } else if (strModifiers.IsEmpty()) {
    strModifiers = strLong;
  } else {
    strModifiers += "+";
    strModifiers += strLong;
  }
}
}  // namespace

void guiGetShortcutParts(ULONG ulCode, CString &strKey, CString &strModifiers, BOOL bShort) {
  strModifiers = "";
  // The order of these tests fixes the order of the text, whatever the code holds.
  if (ulCode & SHORTCUT_CONTROL) AppendModifier(strModifiers, "Ctrl", "c", bShort);
  if (ulCode & SHORTCUT_SHIFT) AppendModifier(strModifiers, "Shift", "s", bShort);
  if (ulCode & SHORTCUT_ALT) AppendModifier(strModifiers, "Alt", "a", bShort);
  // For 0xA0000040 the modifiers are Ctrl and Shift, and the mask leaves key 0x40.
  const ULONG ulKey = ulCode & SHORTCUT_KEY_MASK;
  if (ulKey != 0) strKey = inpGetKeyName(SLONG(ulKey), bShort);
}

CString guiGetShortcutText(ULONG ulCode) {
  CString strKey, strModifiers;
  guiGetShortcutParts(ulCode, strKey, strModifiers, FALSE);
  if (strModifiers.IsEmpty()) return strKey;
  return strPrintF("%1+%2", strModifiers, strKey);
}

void guiGetTypedText(CStaticStackArray<CHAR> &achText) { wndGetTypedText(achText); }
