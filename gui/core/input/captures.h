#pragma once
// Captures: for as long as one lasts, every mouse event (or every key) goes
// to one capturer object, whatever lies under the cursor or has the focus:
// dragging a splitter or a scroll bar, editing a value by dragging, typing
// into a list's search. A capture is a regulator at the top priority that
// swallows the events and hands them on. At most one mouse capture and one
// keyboard capture exist at a time; a modal scope suspends them. The two
// lock captures swallow all input and do nothing with it. GUI thread only.

#include "core/ident/ident.h"
#include "core/objects/object.h"
#include "gui/core/input/input_event_types.h"
#include "gui/core/input/keyboard_controller.h"
#include "gui/core/input/mouse_controller.h"

class CGuiNode;

// The priority of capture regulators: above everything else.
constexpr INDEX GUI_CAPTURE_PRIORITY = 100000;

class CMouseCapture : public CObject {
public:
  MD_DECLARE_TYPE()
  ~CMouseCapture(void) override = 0;
  virtual void OnMouse(MouseEventType met) = 0;
  // Once, when the capture ends through guiReleaseMouseCapture.
  virtual void OnCaptureReleased(void) = 0;
  // Whether the node may still receive mouse events.
  virtual BOOL AllowNode(CGuiNode *pgn, MouseEventType met);
  // The cursor shown during the capture; empty for no preference.
  virtual void GetCursor(IDENT &idCursor);
};

class CCaptureMouseRegulator : public CMouseRegulator {
public:
  MD_DECLARE_TYPE()
  BOOL cmr_bHiddenCursor = FALSE;
  CMouseCapture *cmr_pmcCapturer = nullptr;  // not owned

  void OnActivate(void) override;
  void OnDeactivate(void) override;
  SLONG PreMouse(MouseEventType met) override;
  SLONG PostMouse(MouseEventType met) override;
  BOOL AllowNode(CGuiNode *pgn, MouseEventType met) override;
  void GetCursor(IDENT &idCursor) override;
};

class CKeyboardCapture : public CObject {
public:
  MD_DECLARE_TYPE()
  ~CKeyboardCapture(void) override = 0;
  virtual void OnKey(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) = 0;
  virtual void OnCaptureReleased(void) = 0;
};

class CCaptureKeyboardRegulator : public CKeyboardRegulator {
public:
  MD_DECLARE_TYPE()
  CKeyboardCapture *ckr_pkc = nullptr;  // not owned

  void OnActivate(void) override;
  void OnDeactivate(void) override;
  SLONG Key(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) override;
};

// Swallows the mouse: no node gets it.
class CLockMouseCapture : public CMouseCapture {
public:
  MD_DECLARE_TYPE()
  void OnMouse(MouseEventType met) override;
  void OnCaptureReleased(void) override;
  BOOL AllowNode(CGuiNode *pgn, MouseEventType met) override;
};

// Swallows the keys; Escape or Control with Pause sets the break flag.
class CLockKeyboardCapture : public CKeyboardCapture {
public:
  MD_DECLARE_TYPE()
  BOOL lkc_bBreak = TRUE;

  void OnKey(KeyboardEventType ket, SLONG slKey, SLONG slRepeat) override;
  void OnCaptureReleased(void) override;
};

// The lock captures, one each for the process.
CLockMouseCapture *guiGetMouseLock(void);
CLockKeyboardCapture *guiGetKeyboardLock(void);

// Refused (reported) while a capture of the kind is current, without its
// controller or without a capturer; the first capture goes on.
void guiBeginMouseCapture(CMouseCapture *pmc, BOOL bHideCursor);
// Nothing captured is a report.
void guiReleaseMouseCapture(void);
// A mouse capture is current (not suspended by a modal scope).
BOOL guiIsMouseCaptured(void);
void guiBeginKeyboardCapture(CKeyboardCapture *pkc);
void guiReleaseKeyboardCapture(void);
CKeyboardCapture *guiGetKeyboardCapturer(void);
BOOL guiIsKeyboardCaptured(void);
// End the capture held by the capturer wherever it lies: the current one,
// or one that a modal scope suspended (its capturer must not outlive it).
// FALSE when the capturer holds none.
BOOL guiReleaseMouseCaptureOf(CMouseCapture *pmc);
BOOL guiReleaseKeyboardCaptureOf(CKeyboardCapture *pkc);
// Releases the keyboard capture when the lock holds it. Nothing captured
// is no error (a progress bar releases the lock whenever it goes); another
// capturer's capture is reported and kept.
void guiReleaseKeyboardLock(void);
