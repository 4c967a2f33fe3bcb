/*
 * Lets one object at a time take over the mouse and one take over the keyboard. Beginning a
 * capture wraps the capturer in a new regulator and adds that to the matching event controller;
 * the regulator then hands events to the capturer. The shared CaptureState is written only by the
 * regulators' OnActivate and OnDeactivate, and the other functions read it to find or check the
 * active regulator. Release removes the regulator, tells the capturer and deletes the regulator,
 * but not the capturer, which remains its owner's business.
 */
#include "gui/core/captures.h"

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/core/gui_input.h"
#include "gui/core/gui_startup.h"
#include "platform/window/cursor.h"
#include "platform/window/window.h"

namespace {
// Shortcut codes that break the keyboard lock: Escape, and Control with Pause.
constexpr ULONG KEY_ESCAPE = 96;
constexpr ULONG KEY_CONTROL_PAUSE = 0x8000008C;

struct CaptureState {
  CCaptureMouseRegulator *cs_pcmrMouse = nullptr;        // the active mouse capture
  CCaptureKeyboardRegulator *cs_pckrKeyboard = nullptr;  // the active keyboard capture
};

// Being a local static, the state is built on the first call, so it is ready whichever code asks
// for it first.
CaptureState &State(void) {
  static CaptureState cs;
  return cs;
}

IEventController *MouseController(void) { return guiGetMouseController(); }
IEventController *KeyboardController(void) { return guiGetKeyboardController(); }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcMouseCapture, "MouseCapture", "DovuvaDUZ", 0, 100, SST_AUTOMATIC, nullptr, nullptr)

CMouseCapture::~CMouseCapture(void) {}
BOOL CMouseCapture::AllowNode(CGuiNode *, MouseEventType) { return TRUE; }
void CMouseCapture::GetCursor(IDENT &idCursor) { idCursor = IDENT(); }

CKeyboardCapture::~CKeyboardCapture(void) {}

// A missing main window trips the guard, yet the regulator still becomes the active one, so events
// and the later release still find it.
void CCaptureMouseRegulator::OnActivate(void) {
  COSWindow *pwndMain = wndGetMainWindow();
  if (!CODEGUARD_FAILS(pwndMain != nullptr)) wndSetCapture(pwndMain);
  if (cmr_bHiddenCursor) guiHideCursorKeepPosition();
  State().cs_pcmrMouse = this;
}

void CCaptureMouseRegulator::OnDeactivate(void) {
  if (!CODEGUARD_FAILS(wndGetMainWindow() != nullptr)) wndSetCapture(nullptr);
  if (cmr_bHiddenCursor) guiShowCursorRestorePosition();
  // Clears only its own entry: a regulator that deactivates late must not drop one that has since
  // become active.
  if (State().cs_pcmrMouse == this) State().cs_pcmrMouse = nullptr;
}

// Returns 1 once the capturer has had the event, and 0 when this regulator is not the active one
// and nothing was delivered.
SLONG CCaptureMouseRegulator::PreMouse(MouseEventType met) {
  if (CODEGUARD_FAILS(State().cs_pcmrMouse == this)) return 0;
  cmr_pmcCapturer->OnMouse(met);
  return 1;
}

SLONG CCaptureMouseRegulator::PostMouse(MouseEventType) { return 0; }

BOOL CCaptureMouseRegulator::AllowNode(CGuiNode *pgn, MouseEventType met) {
  if (CODEGUARD_FAILS(State().cs_pcmrMouse == this)) return FALSE;
  return cmr_pmcCapturer->AllowNode(pgn, met);
}

void CCaptureMouseRegulator::GetCursor(IDENT &idCursor) {
  if (CODEGUARD_FAILS(State().cs_pcmrMouse == this)) {
    // The caller's identifier is written on this path too, so it never keeps a stale cursor.
    idCursor = IDENT();
    return;
  }
  cmr_pmcCapturer->GetCursor(idCursor);
}

void CCaptureKeyboardRegulator::OnActivate(void) { State().cs_pckrKeyboard = this; }

void CCaptureKeyboardRegulator::OnDeactivate(void) {
  if (State().cs_pckrKeyboard == this) State().cs_pckrKeyboard = nullptr;
}

SLONG CCaptureKeyboardRegulator::Key(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) {
  if (CODEGUARD_FAILS(State().cs_pckrKeyboard == this)) return 0;
  ckr_pkc->OnKey(ket, slKey, slRepeat);
  return 1;
}

void CLockMouseCapture::OnMouse(MouseEventType) {}
void CLockMouseCapture::OnCaptureReleased(void) {}
BOOL CLockMouseCapture::AllowNode(CGuiNode *, MouseEventType) { return FALSE; }

// Only presses count; other keyboard events end here without effect. The whole shortcut code is
// compared, so Pause without Control does not set the flag. Nothing here clears the flag again.
void CLockKeyboardCapture::OnKey(KeyboardEventType ket, SLONG slKey, SLONG) {
  if (ket != KET_KEY_PRESS) return;
  const ULONG ulShortcut = guiMakeShortcutKey(slKey);
  if (ulShortcut == KEY_ESCAPE || ulShortcut == KEY_CONTROL_PAUSE) lkc_bBreak = TRUE;
}

void CLockKeyboardCapture::OnCaptureReleased(void) {}

CLockMouseCapture *guiGetMouseLock(void) {
  static CLockMouseCapture *plmc = new (mdGetType<CLockMouseCapture>()) CLockMouseCapture;
  return plmc;
}

// Every call returns the same object, which guiReleaseKeyboardLock relies on when it compares
// pointers.
CLockKeyboardCapture *guiGetKeyboardLock(void) {
  static CLockKeyboardCapture *plkc = new (mdGetType<CLockKeyboardCapture>()) CLockKeyboardCapture;
  return plkc;
}

void guiBeginMouseCapture(CMouseCapture *pmc, BOOL bHideCursor) {
  CaptureState &cs = State();
  IEventController *piec = MouseController();
  // Captures do not nest: a second one is refused while the first is active, and the first goes on
  // undisturbed.
  if (CODEGUARD_FAILS(cs.cs_pcmrMouse == nullptr && piec != nullptr && pmc != nullptr)) return;
  CCaptureMouseRegulator *pcmr = new (mdGetType<CCaptureMouseRegulator>()) CCaptureMouseRegulator;
  // Both fields must be set before AddRegulator, because OnActivate reads cmr_bHiddenCursor to
  // decide whether to hide the cursor.
  pcmr->cmr_bHiddenCursor = bHideCursor;
  pcmr->cmr_pmcCapturer = pmc;
  IEventController::AddRegulator(piec, pcmr, GUI_CAPTURE_PRIORITY, FALSE);
}

void guiReleaseMouseCapture(void) {
  CaptureState &cs = State();
  IEventController *piec = MouseController();
  if (CODEGUARD_FAILS(cs.cs_pcmrMouse != nullptr && piec != nullptr)) return;
  // Kept in a local because OnDeactivate clears the shared pointer, while the regulator is still
  // needed for the notice and the delete.
  CCaptureMouseRegulator *pcmr = cs.cs_pcmrMouse;
  IEventController::RemoveRegulator(piec, pcmr);
  pcmr->cmr_pmcCapturer->OnCaptureReleased();
  memDeleteObject(pcmr);
}

BOOL guiIsMouseCaptured(void) {
  const CCaptureMouseRegulator *pcmr = State().cs_pcmrMouse;
  return pcmr != nullptr && pcmr->cmr_pmcCapturer != nullptr;
}

void guiBeginKeyboardCapture(CKeyboardCapture *pkc) {
  CaptureState &cs = State();
  IEventController *piec = KeyboardController();
  if (CODEGUARD_FAILS(cs.cs_pckrKeyboard == nullptr && piec != nullptr && pkc != nullptr)) return;
  CCaptureKeyboardRegulator *pckr = new (mdGetType<CCaptureKeyboardRegulator>()) CCaptureKeyboardRegulator;
  pckr->ckr_pkc = pkc;
  IEventController::AddRegulator(piec, pckr, GUI_CAPTURE_PRIORITY, FALSE);
}

void guiReleaseKeyboardCapture(void) {
  CaptureState &cs = State();
  IEventController *piec = KeyboardController();
  if (CODEGUARD_FAILS(cs.cs_pckrKeyboard != nullptr && piec != nullptr)) return;
  CCaptureKeyboardRegulator *pckr = cs.cs_pckrKeyboard;
  IEventController::RemoveRegulator(piec, pckr);
  // The capturer is told only after the regulator has left the controller, and the regulator is
  // deleted last because its ckr_pkc is read here.
  pckr->ckr_pkc->OnCaptureReleased();
  memDeleteObject(pckr);
}

CKeyboardCapture *guiGetKeyboardCapturer(void) {
  const CCaptureKeyboardRegulator *pckr = State().cs_pckrKeyboard;
  return pckr != nullptr ? pckr->ckr_pkc : nullptr;
}

BOOL guiIsKeyboardCaptured(void) { return guiGetKeyboardCapturer() != nullptr; }

// With no keyboard capture this does nothing. If someone other than the lock holds the keyboard,
// the guard trips and that capture stays in place.
void guiReleaseKeyboardLock(void) {
  const CCaptureKeyboardRegulator *pckr = State().cs_pckrKeyboard;
  if (pckr == nullptr) return;
  if (CODEGUARD_FAILS(pckr->ckr_pkc == guiGetKeyboardLock())) return;
  guiReleaseKeyboardCapture();
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CMouseCapture, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(CCaptureMouseRegulator, CMouseRegulator, 1)
    MD_MEMBER(BOOL, cmr_bHiddenCursor, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CKeyboardCapture, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(CCaptureKeyboardRegulator, CKeyboardRegulator, 1)
  MD_END_CLASS()
  MD_CLASS(CLockMouseCapture, CMouseCapture, 1)
  MD_END_CLASS()
  MD_CLASS(CLockKeyboardCapture, CKeyboardCapture, 1)
    MD_MEMBER(BOOL, lkc_bBreak, 1, 0)
  MD_END_CLASS()
}
