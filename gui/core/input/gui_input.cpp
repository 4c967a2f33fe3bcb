/*
 * Gathers modifier state and cursor handling for the GUI on top of the platform window functions.
 * The saved cursor position is the only state kept here, and it links the hide and show calls.
 */
#include "gui/core/input/gui_input.h"

#include "core/errors/code_guard.h"
#include "gui/augments/panels/work_panel.h"
#include "gui/core/drawing/gui_cursors.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "platform/window/cursor.h"
#include "platform/window/keyboard_state.h"
#include "platform/window/window.h"

namespace {
constexpr ULONG GUI_MODIFIER_MASK = 0xFE000000u;
// Clears bits 25 to 27. Applied after the mask above, it leaves 0xF0000000, the top four bits.
constexpr ULONG GUI_COMMAND_MODIFIER_MASK = 0xF1FFFFFFu;

// Engine key codes of the modifier keys.
constexpr SLONG KEY_SPACE = 102;
constexpr SLONG KEY_LSHIFT = 112;
constexpr SLONG KEY_RSHIFT = 113;
constexpr SLONG KEY_LCONTROL = 114;
constexpr SLONG KEY_RCONTROL = 115;
constexpr SLONG KEY_LALT = 116;
constexpr SLONG KEY_RALT = 117;

// How far inside the work panel's edges the cursor must stay.
constexpr SLONG WORK_PANEL_MARGIN = 35;

Vector2l &SavedCursorPosition(void) {
  static Vector2l v = {0, 0};
  return v;
}
}  // namespace

ULONG guiGetModifierKeys(void) { return wndGetModifierState() & GUI_MODIFIER_MASK; }

ULONG guiGetCommandModifiers(void) { return guiGetModifierKeys() & GUI_COMMAND_MODIFIER_MASK; }

// Drops a modifier key's own bit from its code: left shift gives 112 plus any other held
// modifiers, but not WND_MOD_SHIFT. The key must stay below bit 25 to keep clear of the modifier
// bits.
ULONG guiMakeShortcutKey(SLONG slKey) {
  ULONG ulModifiers = guiGetModifierKeys();
  switch (slKey) {
    case KEY_SPACE: ulModifiers &= ~WND_MOD_SPACE; break;
    case KEY_LSHIFT:
    case KEY_RSHIFT: ulModifiers &= ~WND_MOD_SHIFT; break;
    case KEY_LCONTROL:
    case KEY_RCONTROL: ulModifiers &= ~WND_MOD_CONTROL; break;
    case KEY_LALT:
    case KEY_RALT: ulModifiers &= ~WND_MOD_ALT; break;
    default: break;
  }
  return ULONG(slKey) | ulModifiers;
}

void guiSetCursorPosition(const Vector2l &v) { wndSetCursorPos(v); }

void guiHideCursorKeepPosition(void) {
  // A second hide returns here, so it cannot overwrite the position saved by the first.
  if (!wndIsCursorVisible()) return;
  SavedCursorPosition() = guiGetCursorPosition();
  wndHideCursor();
}

void guiShowCursorRestorePosition(void) {
  if (wndIsCursorVisible()) return;
  // Moved before it is shown, so the cursor appears already in its old place.
  wndSetCursorPos(SavedCursorPosition());
  wndShowCursor();
}

Vector2l guiKeepCursorInWorkPanel(void) {
  const Vector2l vCursor = guiGetCursorPosition();
  CGuiNode *pgnPanel = guiGetMainWorkPanel();
  if (pgnPanel == nullptr) return vCursor;
  Box2l box;
  guiGetNodeAbsoluteBox(box, pgnPanel);
  // For a panel from 0 to 800, x may run from 35 to 765; at 20 the cursor jumps to the centre,
  // 400. A panel under 70 wide or high has no accepted position, so each call centres the cursor.
  if (vCursor.x >= box.x0 + WORK_PANEL_MARGIN && vCursor.x <= box.x1 - WORK_PANEL_MARGIN &&
      vCursor.y >= box.y0 + WORK_PANEL_MARGIN && vCursor.y <= box.y1 - WORK_PANEL_MARGIN) {
    return vCursor;
  }
  const Vector2l vCentre = {box.x0 + (box.x1 - box.x0) / 2, box.y0 + (box.y1 - box.y0) / 2};
  wndSetCursorPos(vCentre);
  return vCentre;
}

void guiSetCursorShape(IDENT idCursor) {
  if (idCursor == IDENT()) idCursor = IDENT::FromText("Cursor.Arrow");
  const GuiCursorRecord *pgcr = guiFindCursor(idCursor);
  if (CODEGUARD_FAILS(pgcr != nullptr)) return;
  // The shape is left alone when no window is found under the cursor.
  if (wndWindowFromPoint(guiGetCursorPosition()) != nullptr) wndSetCursor(pgcr->gcr_ppwcCursor);
}

void guiPokeWindowAtCursor(void) { wndProbeMouse(guiGetCursorPosition()); }
