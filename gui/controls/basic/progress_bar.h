#pragma once
// The progress bar's busy state, from the side that ends it: while the bar
// is up its mouse regulator swallows all mouse input except what falls on
// the bar's own node, the cursor is the wait cursor, a timer polls the
// user's callback and the keyboard lock watches for a cancel key. Whoever
// starts the busy state sets these up; destroying the bar undoes them.

#include "core/ident/ident.h"
#include "core/objects/object.h"
#include "gui/core/input/mouse_controller.h"

class CProgressBar;

enum ProgressBarFlags : ULONG {
  PBF_OWN_REGULATOR_SCOPE = 0x1,  // the regulator was pushed in a scope of its own
  PBF_NODE_TAKES_MOUSE = 0x2,     // mouse events over the bar's node reach it
  PBF_NO_INPUT = 0x8,             // nothing reaches the node; the cursor stays the wait cursor
};

// Nonzero goes on.
typedef SLONG (*ProgressBarCallback)(CProgressBar *ppb, void *pvUserData);

class CProgressMouseRegulator : public CMouseRegulator {
public:
  MD_DECLARE_TYPE()
  CProgressBar *pmr_ppbBar = nullptr;  // the bar it serves; not owned

  // Every event is consumed; over the bar's node it is also handed to it.
  SLONG PreMouse(MouseEventType met) override;
  SLONG PostMouse(MouseEventType met) override;
  BOOL AllowNode(CGuiNode *pgn, MouseEventType met) override;
  void GetCursor(IDENT &idCursor) override;

private:
  // The bar's node while it may take the mouse and the cursor is over it.
  CGuiNode *NodeTakingMouse(void);
};

class CProgressBar : public CObject {
public:
  MD_DECLARE_TYPE()
  ULONG pb_ulReserved0 = 0;
  BOOL pb_bStop = FALSE;  // set by the timer: the callback asked to stop, or there is none
  ULONG pb_ulFlags = 0;   // ProgressBarFlags
  void *pb_pvUserData = nullptr;
  ProgressBarCallback pb_pfCallback = nullptr;
  ULONG pb_ulReserved1 = 0;
  IDENT pb_idTimer;
  ULONG pb_ulReserved2 = 0;
  ULONG pb_hgnNode = 0;                          // weak handle of the bar's node
  CProgressMouseRegulator *pb_ppmrRegulator;     // owned; null once it is gone

  CProgressBar(void);
  // Stops the timer, takes down a pushed regulator with its scope and the
  // cancel-key watch, and terminates the node when it still exists.
  ~CProgressBar(void) override;

  // The bar's node, or null once it is gone.
  CGuiNode *GetNode(void) const;
};

// The timer callback polling the bar's callback; the context is the bar.
void guiProgressBarTimer(IDENT idTimer, void *pvBar);
