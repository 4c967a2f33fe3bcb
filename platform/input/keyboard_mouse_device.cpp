/*
 * Turns key, mouse button and wheel events and cursor movement into one value per control and
 * frame. Events reach the newest device through inpTakeSystemInput, and TakeInput only notes them
 * as state bits or pending notches. UpdateAt then makes values of them, keeps what carries over to
 * the next frame and adds the mouse movement, so an event shows in GetControlValue only after the
 * next update. Between Acquire and Release, each update also puts the cursor back at the centre.
 */
#include "platform/input/keyboard_mouse_device.h"

#include "core/format/translate.h"
#include "core/meta/types/declare.h"
#include "core/time/timer.h"
#include "os/os_events.h"
#include "platform/window/cursor.h"
#include "platform/window/key_codes.h"
#include "platform/window/window.h"

#include <cstring>

// These settings are read afresh in each UpdateAt, so a change takes hold with the next frame.
BOOL inp_bMouseSmoothing = 1;
FLOAT inp_fMouseSensitivity = 1.0f;
BOOL inp_bInvertMouseY = 0;

namespace {
// The head of a chain of live devices linked through kmd_pkmdShadowed. While it is null, events
// are dropped.
CKeyboardMouseDevice *inp_pkmdFed = nullptr;

// The key rows: the engine's keys in code order without the system keys.
struct KeyRows {
  const InpKeyDefinition *kr_apkd[KMD_KEY_COUNT] = {};
  INDEX kr_ctRows = 0;
};

BOOL IsSystemKey(SLONG slKey) { return slKey == 118 || slKey == 119 || slKey == 120; }

// Built once, at the first call. A key's row fixes its control number, row 0 being control 12, so
// a change in the order of the key definitions renumbers the controls.
const KeyRows &GetKeyRows(void) {
  static const KeyRows s_kr = [] {
    KeyRows kr;
    for (INDEX i = 0; i < inpGetKeyDefinitionCount() && kr.kr_ctRows < KMD_KEY_COUNT; i++) {
      const InpKeyDefinition &kd = inpGetKeyDefinition(i);
      if (!IsSystemKey(kd.kd_slKey)) kr.kr_apkd[kr.kr_ctRows++] = &kd;
    }
    return kr;
  }();
  return s_kr;
}

// The printable keys, "1" to "/", show their own name.
constexpr INDEX KMD_PRINTABLE_ROWS = 46;

constexpr const CHAR *inp_astrMouseNames[KMD_CONTROL_COUNT - KMD_FIRST_MOUSE] = {
    "Mouse Button 1",   "Mouse Button 2", "Mouse Button 3", "Mouse Button 4", "Mouse Button 5", "Mouse Wheel Up",
    "Mouse Wheel Down", "Mouse X+",       "Mouse X-",       "Mouse Y+",       "Mouse Y-",
};

const CHAR *ControlNameText(INDEX iControl) {
  if (iControl >= KMD_FIRST_KEY && iControl < KMD_FIRST_MOUSE) {
    const KeyRows &kr = GetKeyRows();
    const INDEX iRow = iControl - KMD_FIRST_KEY;
    // With fewer than KMD_KEY_COUNT keys the last rows stay unfilled, and their controls have an
    // empty name.
    return iRow < kr.kr_ctRows ? kr.kr_apkd[iRow]->kd_strLongName : "";
  }
  if (iControl >= KMD_FIRST_MOUSE && iControl < KMD_CONTROL_COUNT)
    return inp_astrMouseNames[iControl - KMD_FIRST_MOUSE];
  return "";
}

// "ZODUKbdMInput." with the name without blanks, "=" and the name.
CString TranslationEntry(const CHAR *strName) {
  CString str("ZODUKbdMInput.");
  // "Mouse Wheel Up" gives "ZODUKbdMInput.MouseWheelUp=Mouse Wheel Up". "Pause" alone has a key of
  // its own spelling, "ZODUKbdMInput.Puse=Pause".
  if (std::strcmp(strName, "Pause") == 0) {
    str += "Puse";
  } else {
    for (const CHAR *pch = strName; *pch != 0; pch++) {
      if (*pch == ' ') continue;
      const CHAR ach[2] = {*pch, 0};
      str += ach;
    }
  }
  str += "=";
  str += strName;
  return str;
}

// The value of a control in the frame, from its state.
FLOAT ValueOfState(ULONG ulState) {
  switch (ulState) {
    case KMD_DOWN | KMD_PRESSED: return 0.5f;
    case KMD_DOWN | KMD_HELD: return 1.0f;
    case KMD_HELD | KMD_RELEASED: return 0.5f;
    case KMD_PRESSED | KMD_RELEASED: return 0.25f;
    case KMD_DOWN | KMD_HELD | KMD_RELEASED | KMD_PRESSED: return 0.75f;
    case KMD_HELD | KMD_RELEASED | KMD_PRESSED: return 0.2f;
    case KMD_DOWN | KMD_RELEASED | KMD_PRESSED: return 0.3f;
    default: return 0.0f;
  }
}

INDEX MouseButtonControl(SLONG slButton) {
  switch (slButton) {
    case OSB_LEFT: return KMD_FIRST_MOUSE;
    case OSB_RIGHT: return KMD_FIRST_MOUSE + 1;
    case OSB_MIDDLE: return KMD_FIRST_MOUSE + 2;
    case OSB_X1: return KMD_FIRST_MOUSE + 3;
    case OSB_X2: return KMD_FIRST_MOUSE + 4;
    default: return -1;
  }
}

INDEX KeyControl(SLONG slScanCode) {
  const KeyRows &kr = GetKeyRows();
  for (INDEX i = 0; i < kr.kr_ctRows; i++) {
    if (kr.kr_apkd[i]->kd_slScanCode == slScanCode) return KMD_FIRST_KEY + i;
  }
  // Keys without a row, the system keys among them, end here, and TakeInput ignores them.
  return -1;
}
}  // namespace

CKeyboardMouseDevice::CKeyboardMouseDevice(void) {
  std::memset(kmd_aulState, 0, sizeof(kmd_aulState));
  std::memset(kmd_afValue, 0, sizeof(kmd_afValue));
  // The basic controls' sources, found among the keys (the basic controls
  // carry some of the same names).
  static const CHAR *const astrSources[IBC_MENU] = {"Enter",    "Escape",     "Arrow Left", "Arrow Right",
                                                    "Arrow Up", "Arrow Down", "Escape"};
  // Control 0 has no source. Back (2) and Menu (7) both look for "Escape", so one key drives the
  // two. An entry left at -1 is skipped in UpdateAt.
  kmd_aiBasicSource[0] = -1;
  for (INDEX i = 0; i < IBC_MENU; i++) {
    kmd_aiBasicSource[i + 1] = -1;
    for (INDEX iControl = KMD_FIRST_KEY; iControl < KMD_CONTROL_COUNT; iControl++) {
      if (std::strcmp(ControlNameText(iControl), astrSources[i]) != 0) continue;
      kmd_aiBasicSource[i + 1] = iControl;
      break;
    }
  }
  kmd_vLastCursor = wndGetCursorPos();
  kmd_tmLastUpdate = timGetCurrentTime();
  kmd_pkmdShadowed = inp_pkmdFed;
  inp_pkmdFed = this;
}

CKeyboardMouseDevice::~CKeyboardMouseDevice(void) {
  // The fed device hands over to the one before it. Any other is unlinked from the chain: with A,
  // B and C made in turn, destroying B makes C point to A, so that the end of C does not feed a
  // dead device.
  if (inp_pkmdFed == this) {
    inp_pkmdFed = kmd_pkmdShadowed;
    return;
  }
  for (CKeyboardMouseDevice *pkmd = inp_pkmdFed; pkmd != nullptr; pkmd = pkmd->kmd_pkmdShadowed) {
    if (pkmd->kmd_pkmdShadowed != this) continue;
    pkmd->kmd_pkmdShadowed = kmd_pkmdShadowed;
    break;
  }
}

CString CKeyboardMouseDevice::GetName(void) const { return CString("Keyboard+Mouse"); }
CString CKeyboardMouseDevice::GetDisplayName(void) const { return CString("Keyboard+Mouse"); }
INDEX CKeyboardMouseDevice::GetControlCount(void) const { return KMD_CONTROL_COUNT; }
BOOL CKeyboardMouseDevice::IsAvailable(void) const { return TRUE; }

CString CKeyboardMouseDevice::GetControlName(INDEX iControl) const {
  if (iControl < KMD_FIRST_KEY || iControl >= KMD_CONTROL_COUNT) return inpGetBasicControlName(iControl);
  return CString(ControlNameText(iControl));
}

CString CKeyboardMouseDevice::GetControlDisplayName(INDEX iControl) const {
  if (iControl < KMD_FIRST_KEY || iControl >= KMD_CONTROL_COUNT) {
    const CString strEntry = inpGetBasicControlDisplayText(iControl);
    return strEntry.IsEmpty() ? strEntry : CString(strTranslate(strEntry));
  }
  const CHAR *strName = ControlNameText(iControl);
  // Controls 12 to 57 are the printable keys; from 58 on the entry text is built.
  if (iControl < KMD_FIRST_KEY + KMD_PRINTABLE_ROWS) return CString(strName);
  return TranslationEntry(strName);
}

FLOAT CKeyboardMouseDevice::GetControlValue(INDEX iControl) const {
  if (iControl < 0 || iControl >= KMD_CONTROL_COUNT) return 0.0f;
  return kmd_afValue[iControl];
}

void CKeyboardMouseDevice::Press(INDEX iControl) { kmd_aulState[iControl] |= KMD_DOWN | KMD_PRESSED; }

void CKeyboardMouseDevice::Unpress(INDEX iControl) {
  // HELD and PRESSED stay, so the value can tell the end of a hold (12 becomes 6) from a tap (9
  // becomes 3).
  kmd_aulState[iControl] = (kmd_aulState[iControl] & ~KMD_DOWN) | KMD_RELEASED;
}

void CKeyboardMouseDevice::TakeInput(const OsEvent &oe) {
  switch (oe.oe_eType) {
    case OSE_KEY_DOWN:
    case OSE_KEY_UP: {
      const INDEX iControl = KeyControl(oe.oe_slScanCode);
      if (iControl < 0) return;
      // A repeated key-down for a key already down is dropped. It would add PRESSED to DOWN and
      // HELD, a set of bits for which ValueOfState returns 0.
      const BOOL bDown = (kmd_aulState[iControl] & KMD_DOWN) != 0;
      if (oe.oe_eType == OSE_KEY_DOWN && !bDown) Press(iControl);
      if (oe.oe_eType == OSE_KEY_UP && bDown) Unpress(iControl);
      return;
    }
    // Buttons, unlike keys, take every press and release as it comes.
    case OSE_MOUSE_DOWN:
    case OSE_MOUSE_UP: {
      const INDEX iControl = MouseButtonControl(oe.oe_slButton);
      if (iControl < 0) return;
      if (oe.oe_eType == OSE_MOUSE_DOWN) {
        Press(iControl);
      } else {
        Unpress(iControl);
      }
      return;
    }
    case OSE_MOUSE_WHEEL: kmd_slPendingNotches += oe.oe_slWheel; return;
    default: return;
  }
}

void CKeyboardMouseDevice::Update(void) { UpdateAt(timGetCurrentTime()); }

void CKeyboardMouseDevice::UpdateAt(Time tmNow) {
  // One notch shows in every other frame, so that each is seen as a press.
  const INDEX iNotch = kmd_slPendingNotches > 0 ? KMD_WHEEL_UP : KMD_WHEEL_DOWN;
  // The wheel has no release event, so its state is cleared by hand in each frame.
  kmd_aulState[KMD_WHEEL_UP] = 0;
  kmd_aulState[KMD_WHEEL_DOWN] = 0;
  if (kmd_slPendingNotches != 0) {
    // Two notches, starting with the toggle off, show in the first and third frames, with 0
    // between them. The toggle keeps its setting when the notches run out, so a later notch may
    // wait one frame.
    kmd_bWheelToggle = !kmd_bWheelToggle;
    if (kmd_bWheelToggle) {
      kmd_aulState[iNotch] = KMD_DOWN | KMD_HELD;
      kmd_slPendingNotches += kmd_slPendingNotches > 0 ? -1 : 1;
    }
  }

  for (INDEX i = 0; i < KMD_CONTROL_COUNT; i++) {
    // The value is taken before the state is cut down. PRESSED and RELEASED thus last one frame,
    // and a control still down goes on as DOWN and HELD.
    kmd_afValue[i] = ValueOfState(kmd_aulState[i]);
    kmd_aulState[i] = (kmd_aulState[i] & KMD_DOWN) ? (KMD_DOWN | KMD_HELD) : 0;
  }

  const Vector2l vCursor = wndGetCursorPos();
  FLOAT fDX = FLOAT(vCursor.x - kmd_vLastCursor.x);
  FLOAT fDY = FLOAT(vCursor.y - kmd_vLastCursor.y);
  if (inp_bInvertMouseY) fDY = -fDY;
  if (inp_bMouseSmoothing) {
    const FLOAT fRawX = fDX, fRawY = fDY;
    // The mean of this frame's and the last frame's raw movement: 10 pixels after a still frame
    // give 5 now and 5 in the next frame, so none of the movement is lost.
    fDX = (kmd_fLastRawX + fRawX) * 0.5f;
    fDY = (kmd_fLastRawY + fRawY) * 0.5f;
    kmd_fLastRawX = fRawX;
    kmd_fLastRawY = fRawY;
  }
  DOUBLE dSeconds = timTimeToSeconds(timSubTime(tmNow, kmd_tmLastUpdate));
  // The lower limit keeps the division below away from zero; the upper one bounds the time after a
  // long pause.
  dSeconds = dSeconds < 0.00001 ? 0.00001 : dSeconds > 0.1 ? 0.1 : dSeconds;
  kmd_tmLastUpdate = tmNow;
  // Movement becomes speed, independent of the frame rate: at sensitivity 1, 10 pixels in 0.01 s
  // and 20 pixels in 0.02 s both give 1.0.
  const FLOAT fScale = inp_fMouseSensitivity / FLOAT(dSeconds) * 0.001f;
  fDX *= fScale;
  fDY *= fScale;
  // Each direction is a control of its own and is not negative: -0.3 across gives X+ 0 and X- 0.3.
  kmd_afValue[KMD_FIRST_AXIS + 0] = fDX > 0 ? fDX : 0.0f;
  kmd_afValue[KMD_FIRST_AXIS + 1] = fDX < 0 ? -fDX : 0.0f;
  kmd_afValue[KMD_FIRST_AXIS + 2] = fDY > 0 ? fDY : 0.0f;
  kmd_afValue[KMD_FIRST_AXIS + 3] = fDY < 0 ? -fDY : 0.0f;
  kmd_vLastCursor = vCursor;

  // This has to follow the loop over the states, which set the basic controls to 0 as they have no
  // state of their own. F1 to F4 are not copied and stay at 0.
  for (INDEX i = IBC_ENTER; i <= IBC_MENU; i++) {
    if (kmd_aiBasicSource[i] >= 0) kmd_afValue[i] = kmd_afValue[kmd_aiBasicSource[i]];
  }

  if (kmd_bAcquired) {
    // Recentring keeps the cursor from running into an edge, where movement would no longer show.
    // The last position moves along, or the jump would count as movement in the next frame.
    wndSetCursorPos(kmd_vCentre);
    kmd_vLastCursor = kmd_vCentre;
  }
}

void CKeyboardMouseDevice::Reset(void) {
  // A key held during the reset is forgotten: its key-up is then ignored, while a repeated
  // key-down counts as a new press.
  std::memset(kmd_aulState, 0, sizeof(kmd_aulState));
  std::memset(kmd_afValue, 0, sizeof(kmd_afValue));
  kmd_vLastCursor = wndGetCursorPos();
  kmd_fLastRawX = 0.0f;
  kmd_fLastRawY = 0.0f;
  kmd_slPendingNotches = 0;
}

void CKeyboardMouseDevice::Acquire(void) {
  kmd_bAcquired = TRUE;
  wndAcquireMouse();
  COSWindow *pwndMain = wndGetMainWindow();
  // Saved before the cursor is moved, for Release to restore.
  kmd_vSavedCursor = wndGetCursorPos();
  // Without a main window there is nothing to centre on or to hold the mouse.
  kmd_vCentre = kmd_vSavedCursor;
  if (pwndMain != nullptr) {
    const Box2l &box = pwndMain->wnd_boxClient;
    kmd_vCentre = {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  }
  wndSetCursorPos(kmd_vCentre);
  // The move to the centre is the device's own, not the user's.
  kmd_vLastCursor = kmd_vCentre;
  wndHideCursor();
  if (pwndMain == nullptr) return;
  wndSetCapture(pwndMain);
  wndClipCursor(pwndMain->wnd_boxClient);
}

void CKeyboardMouseDevice::Release(void) {
  // Only what Acquire took is given back: a device that never held the mouse
  // leaves the cursor and another's capture alone.
  if (!kmd_bAcquired) return;
  wndSetCapture(nullptr);
  // The clip goes before the cursor is put back, as the saved position may lie outside the client
  // box.
  wndUnclipCursor();
  wndSetCursorPos(kmd_vSavedCursor);
  wndShowCursor();
  wndReleaseMouse();
  kmd_bAcquired = FALSE;
}

void inpTakeSystemInput(const OsEvent &oe) {
  if (inp_pkmdFed != nullptr) inp_pkmdFed->TakeInput(oe);
}

MD_DECLARATIONS(Engine) {
  MD_VARIABLE(BOOL, inp_bMouseSmoothing, 0)
  MD_VARIABLE(FLOAT, inp_fMouseSensitivity, 0)
  MD_VARIABLE(BOOL, inp_bInvertMouseY, 0)
}
