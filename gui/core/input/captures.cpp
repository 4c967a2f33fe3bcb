/*
 * Routes mouse or keyboard input to one capturer by placing a regulator at GUI_CAPTURE_PRIORITY on
 * the matching controller. A begin call records the regulator in a live list and adds it;
 * OnActivate then makes it the current one in the shared CaptureState, and OnDeactivate clears
 * that again. Events reach the capturer only through the current regulator. A release undoes these
 * steps, tells the capturer and deletes the regulator. Captures covered by a modal scope stay in
 * the live list without being current, and the release functions that take a capturer find them
 * there.
 */
#include "gui/core/input/captures.h"

#include "core/errors/code_guard.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/core/input/gui_input.h"
#include "gui/core/gui_startup.h"
#include "platform/window/cursor.h"
#include "platform/window/window.h"

namespace {
// Shortcut codes that break the keyboard lock: Escape, and Control with Pause.
constexpr ULONG KEY_ESCAPE = 96;
constexpr ULONG KEY_CONTROL_PAUSE = 0x8000008C;

// The current pointers are set in the regulators' OnActivate alone, so null means no active
// capture, though suspended ones may still be in the lists.
struct CaptureState {
  CCaptureMouseRegulator *cs_pcmrMouse = nullptr;        // the active mouse capture
  CCaptureKeyboardRegulator *cs_pckrKeyboard = nullptr;  // the active keyboard capture
  // Every capture begun and not released: the active ones and those that
  // modal scopes suspended.
  CStaticStackArray<CCaptureMouseRegulator *> cs_apcmrLive;
  CStaticStackArray<CCaptureKeyboardRegulator *> cs_apckrLive;
};

CaptureState &State(void) {
  static CaptureState cs;
  return cs;
}

IEventController *MouseController(void) { return guiGetMouseController(); }
IEventController *KeyboardController(void) { return guiGetKeyboardController(); }

template <class Regulator> void Forget(CStaticStackArray<Regulator *> &apr, Regulator *pr) {
  // Runs backwards so that a removal does not make the loop skip an entry or run past the
  // shortened end.
  for (INDEX i = apr.Count() - 1; i >= 0; i--) {
    if (apr[i] == pr) apr.RemoveAt(i);
  }
}

// A suspended capture leaves without activation hooks: its deactivation ran
// when its scope was covered.
template <class Regulator, class Capturer>
void ReleaseSuspended(CStaticStackArray<Regulator *> &apr, Regulator *pr, Capturer *pc, IEventController *piec) {
  // pr is a copy of the pointer: callers pass an element of apr, and the value has to survive the
  // removal of its slot. The regulator is deleted last, after it has left the list and the
  // controller.
  Forget(apr, pr);
  if (piec != nullptr) IEventController::RemoveRegulatorFromAnyScope(piec, pr);
  pc->OnCaptureReleased();
  memDeleteObject(pr);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcMouseCapture, "MouseCapture", "DovuvaDUZ", 0, 100, SST_AUTOMATIC, nullptr, nullptr)

CMouseCapture::~CMouseCapture(void) {}
BOOL CMouseCapture::AllowNode(CGuiNode *, MouseEventType) { return TRUE; }
void CMouseCapture::GetCursor(IDENT &idCursor) { idCursor = IDENT(); }

CKeyboardCapture::~CKeyboardCapture(void) {}

void CCaptureMouseRegulator::OnActivate(void) {
  COSWindow *pwndMain = wndGetMainWindow();
  if (!CODEGUARD_FAILS(pwndMain != nullptr)) wndSetCapture(pwndMain);
  // Hidden at each activation and shown at each deactivation, so a modal scope that suspends the
  // capture gets the cursor back.
  if (cmr_bHiddenCursor) guiHideCursorKeepPosition();
  State().cs_pcmrMouse = this;
}

void CCaptureMouseRegulator::OnDeactivate(void) {
  if (!CODEGUARD_FAILS(wndGetMainWindow() != nullptr)) wndSetCapture(nullptr);
  if (cmr_bHiddenCursor) guiShowCursorRestorePosition();
  // Clears the pointer only while it is still this regulator's, so that another capture that has
  // become current is kept.
  if (State().cs_pcmrMouse == this) State().cs_pcmrMouse = nullptr;
}

SLONG CCaptureMouseRegulator::PreMouse(MouseEventType met) {
  if (CODEGUARD_FAILS(State().cs_pcmrMouse == this)) return 0;
  // OnMouse may end the capture, which deletes this regulator, so no member may be touched after
  // the call.
  cmr_pmcCapturer->OnMouse(met);
  return 1;
}

SLONG CCaptureMouseRegulator::PostMouse(MouseEventType) { return 0; }

BOOL CCaptureMouseRegulator::AllowNode(CGuiNode *pgn, MouseEventType met) {
  // A regulator that is not current is reported and refuses every node; GetCursor likewise falls
  // back to the empty cursor.
  if (CODEGUARD_FAILS(State().cs_pcmrMouse == this)) return FALSE;
  return cmr_pmcCapturer->AllowNode(pgn, met);
}

void CCaptureMouseRegulator::GetCursor(IDENT &idCursor) {
  if (CODEGUARD_FAILS(State().cs_pcmrMouse == this)) {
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
  // As in PreMouse, the capturer may release the capture from this call, so only a constant answer
  // follows it.
  ckr_pkc->OnKey(ket, slKey, slRepeat);
  return 1;
}

void CLockMouseCapture::OnMouse(MouseEventType) {}
void CLockMouseCapture::OnCaptureReleased(void) {}
BOOL CLockMouseCapture::AllowNode(CGuiNode *, MouseEventType) { return FALSE; }

void CLockKeyboardCapture::OnKey(KeyboardEventType ket, SLONG slKey, SLONG) {
  // Held and released keys are swallowed without effect; only a press can set the flag.
  if (ket != KET_KEY_PRESS) return;
  const ULONG ulShortcut = guiMakeShortcutKey(slKey);
  if (ulShortcut == KEY_ESCAPE || ulShortcut == KEY_CONTROL_PAUSE) lkc_bBreak = TRUE;
}

void CLockKeyboardCapture::OnCaptureReleased(void) {}

CLockMouseCapture *guiGetMouseLock(void) {
  static CLockMouseCapture *plmc = new (mdGetType<CLockMouseCapture>()) CLockMouseCapture;
  return plmc;
}

CLockKeyboardCapture *guiGetKeyboardLock(void) {
  // The one instance is made on the first call, and guiReleaseKeyboardLock recognises the lock by
  // its address.
  static CLockKeyboardCapture *plkc = new (mdGetType<CLockKeyboardCapture>()) CLockKeyboardCapture;
  return plkc;
}

void guiBeginMouseCapture(CMouseCapture *pmc, BOOL bHideCursor) {
  CaptureState &cs = State();
  IEventController *piec = MouseController();
  // Only the current capture counts here: while a modal scope suspends one, cs_pcmrMouse is null
  // and a second capture may begin on top of it.
  if (CODEGUARD_FAILS(cs.cs_pcmrMouse == nullptr && piec != nullptr && pmc != nullptr)) return;
  CCaptureMouseRegulator *pcmr = new (mdGetType<CCaptureMouseRegulator>()) CCaptureMouseRegulator;
  pcmr->cmr_bHiddenCursor = bHideCursor;
  pcmr->cmr_pmcCapturer = pmc;
  cs.cs_apcmrLive.Push(pcmr);
  // Comes last because activation depends on the fields above: OnActivate reads cmr_bHiddenCursor,
  // and from then on events go to cmr_pmcCapturer.
  IEventController::AddRegulator(piec, pcmr, GUI_CAPTURE_PRIORITY, FALSE);
}

void guiReleaseMouseCapture(void) {
  CaptureState &cs = State();
  IEventController *piec = MouseController();
  if (CODEGUARD_FAILS(cs.cs_pcmrMouse != nullptr && piec != nullptr)) return;
  // OnDeactivate clears cs_pcmrMouse, so the pointer is kept in a local for the steps after the
  // removal.
  CCaptureMouseRegulator *pcmr = cs.cs_pcmrMouse;
  Forget(cs.cs_apcmrLive, pcmr);
  IEventController::RemoveRegulator(piec, pcmr);
  // The capturer is told once the regulator is off the list and the controller. The regulator must
  // still exist here, as the capturer is read from it.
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
  cs.cs_apckrLive.Push(pckr);
  IEventController::AddRegulator(piec, pckr, GUI_CAPTURE_PRIORITY, FALSE);
}

void guiReleaseKeyboardCapture(void) {
  CaptureState &cs = State();
  IEventController *piec = KeyboardController();
  if (CODEGUARD_FAILS(cs.cs_pckrKeyboard != nullptr && piec != nullptr)) return;
  // Same order as for the mouse: keep the pointer, leave the list and the controller, tell the
  // capturer, delete.
  CCaptureKeyboardRegulator *pckr = cs.cs_pckrKeyboard;
  Forget(cs.cs_apckrLive, pckr);
  IEventController::RemoveRegulator(piec, pckr);
  pckr->ckr_pkc->OnCaptureReleased();
  memDeleteObject(pckr);
}

CKeyboardCapture *guiGetKeyboardCapturer(void) {
  const CCaptureKeyboardRegulator *pckr = State().cs_pckrKeyboard;
  return pckr != nullptr ? pckr->ckr_pkc : nullptr;
}

BOOL guiIsKeyboardCaptured(void) { return guiGetKeyboardCapturer() != nullptr; }

BOOL guiReleaseMouseCaptureOf(CMouseCapture *pmc) {
  CaptureState &cs = State();
  if (pmc == nullptr) return FALSE;
  // The current capture takes the full release, whose deactivation gives back the window capture
  // and the cursor. Suspended ones have been through that already and are handled below.
  if (cs.cs_pcmrMouse != nullptr && cs.cs_pcmrMouse->cmr_pmcCapturer == pmc) {
    guiReleaseMouseCapture();
    return TRUE;
  }
  // Searches from the newest capture back and ends one capture per call.
  for (INDEX i = cs.cs_apcmrLive.Count() - 1; i >= 0; i--) {
    if (cs.cs_apcmrLive[i]->cmr_pmcCapturer != pmc) continue;
    ReleaseSuspended(cs.cs_apcmrLive, cs.cs_apcmrLive[i], pmc, MouseController());
    return TRUE;
  }
  return FALSE;
}

BOOL guiReleaseKeyboardCaptureOf(CKeyboardCapture *pkc) {
  CaptureState &cs = State();
  if (pkc == nullptr) return FALSE;
  if (cs.cs_pckrKeyboard != nullptr && cs.cs_pckrKeyboard->ckr_pkc == pkc) {
    guiReleaseKeyboardCapture();
    return TRUE;
  }
  for (INDEX i = cs.cs_apckrLive.Count() - 1; i >= 0; i--) {
    if (cs.cs_apckrLive[i]->ckr_pkc != pkc) continue;
    ReleaseSuspended(cs.cs_apckrLive, cs.cs_apckrLive[i], pkc, KeyboardController());
    return TRUE;
  }
  return FALSE;
}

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
