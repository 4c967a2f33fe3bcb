#pragma once
// The window augment ("Augment.Window"): gives a node an operating-system
// window of its own and a canvas to paint it into, and is the window layer's
// event handler for that window. So it is where the GUI's frame is driven:
// window events become the GUI's idle, update, timer, mouse, keyboard, close
// and paint steps, and a paint event paints the node tree into the canvas
// and presents it. A window whose node has a windowed ancestor is a child
// window of that ancestor's window, composited into it and clipped by it.
// GUI thread only.

#include "core/ident/ident.h"
#include "core/math/box.h"
#include "gui/core/nodes/gui_augment.h"

class CCanvas;
class COSWindow;
struct COSWindowEvent;

// wa_ulCanvasFlags.
enum : ULONG {
  WACF_MISSING = 0x1,         // wanted but missing: made at the next chance
  WACF_DROPPED_HIDDEN = 0x2,  // dropped while the node was hidden: made when it shows
};

class IWindowAugment : public IGNAugment {
public:
  MD_DECLARE_TYPE()
  // Each takes the handle; a null handle or one of another augment is a
  // code-guard report and the neutral result.
  //
  // A second window, windowless mode or a failure give null. The window's
  // parent is the window of the nearest windowed ancestor of the node's
  // parent; it shows at once when the node is initialised and visible.
  static COSWindow *CreateWindow(IWindowAugment *piwa, ULONG ulFlags, const char *strTitle, BOOL bInstallHandler);
  // Made at once, or marked missing (graphics API 0, or a failure).
  static void CreateCanvas(IWindowAugment *piwa);
  static void SetBackColor(IWindowAugment *piwa, IDENT idColor);
  // The node follows the window (which the user sizes) instead of the other
  // way round.
  static void SetExternalControl(IWindowAugment *piwa);
  // The window rectangle, as a window rectangle; windowless: the node's
  // placement box.
  static void SetPlacement(IWindowAugment *piwa, const Box2l &box);
  static COSWindow *GetWindow(IWindowAugment *piwa);
  static void InstallEventHandler(IWindowAugment *piwa);
};

class CWindowAugment : public CGNAugment {
public:
  MD_DECLARE_TYPE()
  COSWindow *wa_pwnd = nullptr;  // owned; null until CreateWindow
  CCanvas *wa_pcv = nullptr;     // owned; null when there is none
  ULONG wa_ulCreateFlags = 0;    // the last creation flags, without WCF_VISIBLE
  ULONG wa_ulCanvasFlags = 0;
  BOOL wa_bExternalControl = FALSE;
  IDENT wa_idBackColor;  // fills the canvas before the node paints
  IDENT wa_idBackImage;  // drawn instead of the colour when set

  CWindowAugment(void);
  // Releases what detaching left and leaves the list of window augments.
  ~CWindowAugment(void) override;
  BOOL OnAttachedToNode(CGuiNode *pgn) override;
  void OnDetachedFromNode(CGuiNode *pgn) override;
};

// A new window augment on the node; a null node, one that has a window
// augment or a failed creation is a code-guard report and null.
IWindowAugment *guiAddWindowAugment(CGuiNode *pgn);
IWindowAugment *guiGetWindowAugment(CGuiNode *pgn);
// The window of the nearest windowed node among the node and its ancestors.
COSWindow *guiFindNodeWindow(CGuiNode *pgn);
// The node's box in the coordinates of its window's parent (the screen when
// no ancestor has a window), and back: a window's client rectangle as a box
// in the node's parent's space.
Box2l guiGetNodeWindowRect(CGuiNode *pgn);
Box2l guiWindowRectToNodeBox(CGuiNode *pgn, COSWindow *pwnd);
// The window layer's handler of windowed nodes; the user data is the
// augment. Nonzero: handled.
BOOL guiOnWindowEvent(COSWindow *pwnd, const COSWindowEvent &we, void *pvAugment);
