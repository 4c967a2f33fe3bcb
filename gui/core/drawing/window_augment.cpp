/*
 * Ties a gui node to a window with a canvas and turns the window's events into gui passes. Node
 * events reach the handlers subscribed on attaching, which move, show, hide or rebuild the window;
 * window events reach guiOnWindowEvent, which wraps input, painting and idle work in scheduled
 * actions and an invalidate pass. A node may have the augment without a window, so wa_pwnd is
 * tested before use. The canvas flags tell why a canvas is absent: WACF_MISSING if making it
 * failed or the graphics API went, WACF_DROPPED_HIDDEN if the node is hidden. The window must
 * exist before its canvas or handler.
 */
#include "gui/core/drawing/window_augment.h"

#include "core/containers/static_stack_array.h"
#include "core/errors/code_guard.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/profiler/benchmark.h"
#include "core/profiler/benchmark_overlay.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/activation/hover_augment.h"
#include "gui/augments/panels/work_panel.h"
#include "gui/core/gui_args.h"
#include "gui/core/drawing/gui_draw.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_loop.h"
#include "gui/core/drawing/gui_paint_state.h"
#include "gui/core/gui_startup.h"
#include "gui/core/gui_timers.h"
#include "gui/core/input/keyboard_controller.h"
#include "gui/core/input/mouse_controller.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/core/scheduled_actions.h"
#include "gui/core/drawing/shown_cursor.h"
#include "gui/core/type_registry.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api.h"
#include "platform/window/window.h"

namespace {
const char *const WINDOW_AUGMENT = "Augment.Window";
const char *const HANDLER_DESC = "Desc.WindowAugment";
// A 32 by 32 box at negative coordinates, for windows made while their node is hidden or not
// initialized and so has no box to use yet.
constexpr Box2l OFFSCREEN_RECT = {-128, -128, -96, -96};

// Every window augment, walked when graphics restart.
CStaticStackArray<CWindowAugment *> &Augments(void) {
  // A local static is built on first use, so the list exists before the first constructor pushes
  // to it.
  static CStaticStackArray<CWindowAugment *> apwa;
  return apwa;
}

// Goes from the public handle to the implementation. The type check must come before the cast; a
// handle of another type gives null, which the callers report.
CWindowAugment *AugmentOf(IWindowAugment *piwa) {
  CGuiObjectAugment *pgoa = guiGetObjectAugmentImpl(piwa);
  return guiIsObjectOfType(pgoa, mdGetType<CWindowAugment>()) ? static_cast<CWindowAugment *>(pgoa) : nullptr;
}

CGuiObject *NewImplementation(void) { return new (mdGetType<CWindowAugment>()) CWindowAugment; }
IGuiObject *NewHandle(void) { return new (mdGetType<IWindowAugment>()) IWindowAugment; }

BOOL IsApiNull(void) { return gfx_eCurrentAPI == GFX_API_NULL; }

BOOL IsBeingTerminated(CGuiNode *pgn) { return (pgn->go_pgop->gop_ulFlags & (GOF_DESTROYING | GOF_DESTROYED)) != 0; }

// A canvas for the window; a failure leaves none and is no error of the
// graphics layer's (mode 0 around it).
CCanvas *MakeCanvas(COSWindow *pwnd) {
  gfxSetOutOfMemoryMode(0);
  CCanvas *pcv = gfxCreateCanvas(pwnd, GFX_DMAIN);
  gfxSetOutOfMemoryMode(2);
  return pcv;
}

// Makes the canvas, or marks it missing and names the node; TRUE when made.
BOOL MakeCanvasOrMark(CWindowAugment *pwa) {
  pwa->wa_pcv = MakeCanvas(pwa->wa_pwnd);
  // Success leaves WACF_MISSING as it was, so a caller that retries after a failure clears it
  // itself, as OnResized does.
  if (pwa->wa_pcv != nullptr) return TRUE;
  pwa->wa_ulCanvasFlags |= WACF_MISSING;
  conError("Can't create window canvas for '%1' node.\n", guiGetNodeDisplayName(pwa->gna_pgnNode));
  return FALSE;
}

// Sets no flag: the caller knows whether the canvas is to come back with the API, on becoming
// visible, or not at all, and marks that itself.
void DestroyCanvas(CWindowAugment *pwa) {
  if (pwa->wa_pcv == nullptr) return;
  gfxDestroyCanvas(pwa->wa_pcv);
  pwa->wa_pcv = nullptr;
}

// The node's own window, or null.
COSWindow *OwnWindow(CGuiNode *pgn) {
  CGNAugment *pgna = guiFindNodeAugment(pgn, IDENT::FromText(WINDOW_AUGMENT));
  if (!guiIsObjectOfType(pgna, mdGetType<CWindowAugment>())) return nullptr;
  return static_cast<CWindowAugment *>(pgna)->wa_pwnd;
}

// What lies between a node's absolute box and the client area of its
// window's parent: the absolute origins of the ancestors below the first
// windowed one, and the client origins of the ancestors whose child on the
// path is a client node.
Vector2l WindowOffset(CGuiNode *pgn) {
  Vector2l v = {0, 0};
  CGuiNode *pgnChild = pgn;
  // Say parent P has no window, client origin (4, 20) and absolute origin (100, 50), and its
  // parent G has a window and client origin (2, 30). With client children all along, the first
  // turn adds (4, 20) and (100, 50), the second (2, 30), giving (106, 100).
  for (CGuiNode *pgnUp = guiGetNodeParent(pgn); pgnUp != nullptr; pgnChild = pgnUp, pgnUp = guiGetNodeParent(pgnUp)) {
    if (!guiIsNodeNonClient(pgnChild)) {
      Box2l boxClient;
      guiGetNodeClientBox(boxClient, pgnUp);
      v.x += boxClient.x0;
      v.y += boxClient.y0;
    }
    // The break stands between the two sums: the windowed ancestor's client origin still counts,
    // but its own position does not, since child windows are placed relative to it. The node's own
    // window is never looked at, as the walk starts at its parent.
    if (OwnWindow(pgnUp) != nullptr) break;
    Box2l boxAbsolute;
    guiGetNodeAbsoluteBox(boxAbsolute, pgnUp);
    v.x += boxAbsolute.x0;
    v.y += boxAbsolute.y0;
  }
  return v;
}

BOOL IsVisibleAndReady(CGuiNode *pgn) { return guiIsNodeInitialized(pgn) && !guiIsNodeHidden(pgn); }

CString CaptionText(CGuiNode *pgn) {
  ICaptionAugment *pica = guiGetCaptionAugment(pgn);
  return pica != nullptr ? pica->GetText() : CString();
}

ULONG OnResized(void *pvAugment, CGuiObject *) {
  CWindowAugment *pwa = static_cast<CWindowAugment *>(pvAugment);
  COSWindow *pwnd = pwa->wa_pwnd;
  if (pwnd == nullptr) return 0;
  // Here the node leads and the window follows. Under external control it is the other way round,
  // and a maximized or minimized window keeps the rectangle that state gave it.
  if (!pwa->wa_bExternalControl && !wndIsMaximized(pwnd) && !wndIsMinimized(pwnd)) {
    const Box2l box = guiGetNodeWindowRect(pwa->gna_pgnNode);
    // The comparison spares the window a move to where it already is.
    if (!(box == wndGetRect(pwnd))) wndSetWindowRect(pwnd, box, TRUE);
  }
  if (pwa->wa_pcv != nullptr) {
    gfxSetOutOfMemoryMode(0);
    const BOOL bResized = gfxResizeCanvas(pwa->wa_pcv);
    gfxSetOutOfMemoryMode(2);
    // A canvas that can't follow the new size is given up and marked, so that a later resize,
    // paint or graphics start makes a new one.
    if (!bResized) {
      DestroyCanvas(pwa);
      pwa->wa_ulCanvasFlags |= WACF_MISSING;
      conError("Can't resize window canvas for '%1' node.\n", guiGetNodeDisplayName(pwa->gna_pgnNode));
    }
  } else if ((pwa->wa_ulCanvasFlags & WACF_MISSING) && !IsApiNull()) {
    // A resize is also a chance to retry a canvas that could not be made before; the mark goes
    // only on success.
    if (MakeCanvasOrMark(pwa)) pwa->wa_ulCanvasFlags &= ~ULONG(WACF_MISSING);
  }
  return 0;
}

ULONG OnInitialize(void *pvAugment, CGuiObject *) {
  CWindowAugment *pwa = static_cast<CWindowAugment *>(pvAugment);
  // CreateWindow leaves the window of an uninitialized node hidden, so this is where it is first
  // shown.
  if (pwa->wa_pwnd != nullptr && !guiIsNodeHidden(pwa->gna_pgnNode)) wndShowWindow(pwa->wa_pwnd);
  return 0;
}

ULONG OnBecomeVisible(void *pvAugment, CGuiObject *) {
  CWindowAugment *pwa = static_cast<CWindowAugment *>(pvAugment);
  if (pwa->wa_pwnd == nullptr) return 0;
  // Only a canvas that was dropped or owed when the node was hidden is made again. Under the null
  // API the debt turns into WACF_MISSING, which StartWindowCanvases looks for at the next graphics
  // start.
  if (pwa->wa_ulCanvasFlags & WACF_DROPPED_HIDDEN) {
    pwa->wa_ulCanvasFlags &= ~ULONG(WACF_DROPPED_HIDDEN);
    if (IsApiNull()) {
      pwa->wa_ulCanvasFlags |= WACF_MISSING;
    } else {
      MakeCanvasOrMark(pwa);
    }
  }
  wndShowWindow(pwa->wa_pwnd);
  return 0;
}

ULONG OnBecomeHidden(void *pvAugment, CGuiObject *) {
  CWindowAugment *pwa = static_cast<CWindowAugment *>(pvAugment);
  if (pwa->wa_pwnd == nullptr) return 0;
  wndHideWindow(pwa->wa_pwnd);
  if (pwa->wa_pcv != nullptr) {
    DestroyCanvas(pwa);
    pwa->wa_ulCanvasFlags |= WACF_DROPPED_HIDDEN;
  }
  // A missing canvas is recorded as dropped too. This keeps Paint, OnResized and
  // StartWindowCanvases from making a canvas for a hidden node, while OnBecomeVisible still knows
  // that one is wanted.
  if (pwa->wa_ulCanvasFlags & WACF_MISSING) {
    pwa->wa_ulCanvasFlags &= ~ULONG(WACF_MISSING);
    pwa->wa_ulCanvasFlags |= WACF_DROPPED_HIDDEN;
  }
  return 0;
}

ULONG OnUpdateOrder(void *pvAugment, CGuiObject *) {
  CWindowAugment *pwa = static_cast<CWindowAugment *>(pvAugment);
  CGuiNode *pgn = pwa->gna_pgnNode;
  CGuiNode *pgnParent = guiGetNodeParent(pgn);
  if (CODEGUARD_FAILS(pgnParent != nullptr)) return 0;
  const CDynamicContainer<CGuiNode> &cgn = pgnParent->gn_pgnp->gnp_cgnChildNodes;
  const INDEX iNode = cgn.Find(pgn);
  if (CODEGUARD_FAILS(iNode >= 0)) return 0;
  if (pwa->wa_pwnd == nullptr) return 0;
  // Looks for the nearest earlier sibling with a window and orders against that. With children A
  // (window), B (none) and C (window), an update of C passes over B and uses A.
  for (INDEX i = iNode - 1; i >= 0; i--) {
    COSWindow *pwndSibling = OwnWindow(cgn[i]);
    if (pwndSibling != nullptr) {
      wndSetZOrder(pwa->wa_pwnd, pwndSibling);
      return 0;
    }
  }
  // No earlier sibling has a window, so this one goes to the bottom, but only inside another
  // window; a top-level window keeps its place.
  if (guiFindNodeWindow(pgnParent) != nullptr) wndSetZOrder(pwa->wa_pwnd, WND_ZORDER_BOTTOM);
  return 0;
}

ULONG OnInvalidate(void *pvAugment, CGuiObject *) {
  CWindowAugment *pwa = static_cast<CWindowAugment *>(pvAugment);
  if (pwa->wa_pwnd == nullptr) return 0;
  wndInvalidate(pwa->wa_pwnd);
  return 1;
}

ULONG OnCaptionChanged(void *pvAugment, CGuiObject *) {
  CWindowAugment *pwa = static_cast<CWindowAugment *>(pvAugment);
  if (pwa->wa_pwnd != nullptr) wndSetTitle(pwa->wa_pwnd, CaptionText(pwa->gna_pgnNode).Text());
  return 0;
}

// Rebuilds the window under the window of the new parent's windowed
// ancestor, keeping its child windows, title, handler and user data.
void RebuildWindow(CWindowAugment *pwa) {
  CGuiNode *pgn = pwa->gna_pgnNode;
  COSWindow *pwndOld = pwa->wa_pwnd;
  // Title, handler and user data are read first, because the old window is destroyed before the
  // new one takes them over.
  const CString strTitle = wndGetTitle(pwndOld);
  const WindowEventHandler pfHandler = pwndOld->wnd_pfHandler;
  void *pvUserData = pwndOld->wnd_pvUserData;
  const BOOL bHadCanvas = pwa->wa_pcv != nullptr;
  DestroyCanvas(pwa);
  // Only the direct children move: theirs stay with them.
  CStaticStackArray<COSWindow *> apwndAll, apwndChildren;
  wndEnumChildWindows(pwndOld, apwndAll);
  for (INDEX i = 0; i < apwndAll.Count(); i++) {
    if (apwndAll[i]->wnd_pwndParent == pwndOld) apwndChildren.Push(apwndAll[i]);
  }
  // A node that is hidden, not initialized or being destroyed has no box worth asking for, so its
  // new window starts off screen.
  const BOOL bPlaced = IsVisibleAndReady(pgn) && !IsBeingTerminated(pgn);
  const Box2l box = bPlaced ? guiGetNodeWindowRect(pgn) : OFFSCREEN_RECT;
  COSWindow *pwndNew = wndCreateWindow(guiFindNodeWindow(guiGetNodeParent(pgn)), strTitle.Text(), box,
                                       pwa->wa_ulCreateFlags, WRM_CLIENT);
  if (CODEGUARD_FAILS(pwndNew != nullptr)) return;
  // The children must move before the old window is destroyed, or they would still hang on it when
  // it goes.
  for (INDEX i = 0; i < apwndChildren.Count(); i++) wndSetParent(apwndChildren[i], pwndNew);
  // Without a handler the old window can't send events to the augment while it is being destroyed.
  wndSetEventHandler(pwndOld, nullptr, nullptr);
  wndDestroyWindow(pwndOld);
  pwa->wa_pwnd = pwndNew;
  if (bHadCanvas && pwa->wa_pcv == nullptr) MakeCanvasOrMark(pwa);
  if (!guiIsNodeHidden(pgn)) wndShowWindow(pwndNew);
  // The handler comes last, so events raised while the new window is created and shown don't reach
  // the augment half way through the exchange.
  wndSetEventHandler(pwndNew, pfHandler, pvUserData);
}

ULONG OnParentChanged(void *pvAugment, CGuiObject *) {
  CWindowAugment *pwa = static_cast<CWindowAugment *>(pvAugment);
  CGuiNode *pgnOld = guiNodeFromPointer(guiGetArgumentPointer(0));
  CGuiNode *pgnNew = guiNodeFromPointer(guiGetArgumentPointer(1));
  // Both arguments are fetched first and checked together; the nodes are not used before this.
  if (CODEGUARD_FAILS(guiArgumentsOk())) return 0;
  // Compares the nearest windows, not the parents: a move between two parents inside the same
  // window changes no window parent and needs no rebuild. A null parent counts as having no
  // window.
  if (guiFindNodeWindow(pgnOld) == guiFindNodeWindow(pgnNew)) return 0;
  // A window is rebuilt only when there is one.
  if (pwa->wa_pwnd == nullptr) return 0;
  RebuildWindow(pwa);
  return 0;
}

struct Subscription {
  const char *su_strEvent;
  GuiSimpleCallback su_pf;
};
// Attaching and detaching both walk this table, so each subscription made is also taken back; a
// new handler needs only a row here.
const Subscription SUBSCRIPTIONS[] = {
    {"Event.Resized", &OnResized},
    {"Message.Initialize", &OnInitialize},
    {"Event.ParentChanged", &OnParentChanged},
    {"Event.BecomeVisible", &OnBecomeVisible},
    {"Event.BecomeHidden", &OnBecomeHidden},
    {"Message.UpdateOrder", &OnUpdateOrder},
    {"Message.Invalidate", &OnInvalidate},
    {"Message.CaptionChanged", &OnCaptionChanged},
};

// Gives the window its canvas and forgets its handler before it goes.
void ReleaseWindow(CWindowAugment *pwa) {
  // The canvas goes while its window still exists, and the handler before the window, since it
  // carries a raw pointer to this augment. Detaching and the destructor both come here; the second
  // call finds null pointers and does nothing.
  DestroyCanvas(pwa);
  pwa->wa_ulCanvasFlags = 0;
  if (pwa->wa_pwnd == nullptr) return;
  wndSetEventHandler(pwa->wa_pwnd, nullptr, nullptr);
  // The layer keeps the main window until shut-down.
  wndDestroyWindow(pwa->wa_pwnd);
  pwa->wa_pwnd = nullptr;
}

void StartWindowAugment(void) {
  guiRegisterObjectType(IDENT::FromText(WINDOW_AUGMENT), IDENT::FromText("Augment.Base"), &NewImplementation,
                        &NewHandle, &guiNoCreationBracket, nullptr, &guiNoClassSetUp);
}

// After a graphics start: every window that misses its canvas gets one of
// the new API.
void StartWindowCanvases(void) {
  CStaticStackArray<CWindowAugment *> &apwa = Augments();
  for (INDEX i = 0; i < apwa.Count(); i++) {
    CWindowAugment *pwa = apwa[i];
    // Windows of hidden nodes carry WACF_DROPPED_HIDDEN instead and are passed over; they get
    // their canvas on becoming visible.
    if (pwa->wa_pwnd == nullptr || !(pwa->wa_ulCanvasFlags & WACF_MISSING) || pwa->wa_pcv != nullptr) continue;
    pwa->wa_pcv = MakeCanvas(pwa->wa_pwnd);
    if (pwa->wa_pcv != nullptr) pwa->wa_ulCanvasFlags &= ~ULONG(WACF_MISSING);
  }
}

// Before a graphics stop: the canvases of the old API go.
void StopWindowCanvases(void) {
  CStaticStackArray<CWindowAugment *> &apwa = Augments();
  for (INDEX i = 0; i < apwa.Count(); i++) {
    CWindowAugment *pwa = apwa[i];
    if (pwa->wa_pwnd == nullptr || pwa->wa_pcv == nullptr) continue;
    DestroyCanvas(pwa);
    // The mark is what brings the canvas back at the next start. A window without a canvas is not
    // marked here.
    pwa->wa_ulCanvasFlags |= WACF_MISSING;
  }
}

void RunInputPrologue(void) {
  // The order matters: sizes and child order are settled first, then the scheduled actions run,
  // and only then is the hovered node found, so that it fits what the user is about to act on. The
  // cursor comes after the hover.
  guiRunResizePass();
  guiRunOrderPass();
  guiRunScheduledActions(SAO_BEFORE);
  guiUpdateHover();
  guiUpdateCursor();
}

void RunEpilogue(void) {
  guiRunScheduledActions(SAO_AFTER);
  // Comes last so that it also covers what the scheduled actions invalidated.
  guiRunInvalidatePass();
}

// The paint step; FALSE when there is no canvas to paint into.
BOOL Paint(CWindowAugment *pwa) {
  CGuiNode *pgn = pwa->gna_pgnNode;
  if (pgn == nullptr) return FALSE;
  if (pwa->wa_pcv == nullptr) {
    // Leaves before any pass has run, so there is nothing to close with an epilogue.
    if ((pwa->wa_ulCanvasFlags & WACF_DROPPED_HIDDEN) || IsApiNull()) return FALSE;
    // Uses MakeCanvas directly, so a canvas that keeps failing is retried at each paint without a
    // console line every time.
    pwa->wa_pcv = MakeCanvas(pwa->wa_pwnd);
    if (pwa->wa_pcv == nullptr) return FALSE;
    pwa->wa_ulCanvasFlags &= ~ULONG(WACF_MISSING);
  }
  guiRunPaintCallbacks();
  RunInputPrologue();
  guiSetPaintState();
  // The prologue's handlers may have taken the canvas (a hidden node).
  if (pwa->wa_pcv == nullptr) {
    // The prologue has run, so its epilogue must run too, although nothing is drawn.
    RunEpilogue();
    return FALSE;
  }
  CCanvas *pcv = pwa->wa_pcv;
  CDrawPort dp = gfxGetCanvasDrawPort(pcv);
  // The image wins over the colour; with neither set, the node paints over whatever the canvas
  // holds.
  if (pwa->wa_idBackImage != IDENT()) {
    guiDrawIconTiled(&dp, pwa->wa_idBackImage);
  } else if (pwa->wa_idBackColor != IDENT()) {
    guiFillBox(&dp, pwa->wa_idBackColor, nullptr);
  }
  pgn->Paint(&dp);
  // Drawn after the nodes so that the report lies on top of them.
  bmkDrawOnScreenReport(&dp);
  gfxSwapBuffers(pcv, 0);
  RunEpilogue();
  return TRUE;
}

void RunPass(BOOL (CGuiNode::*pfRoot)(void), void (*pfCallbacks)(void)) {
  guiRunScheduledActions(SAO_BEFORE);
  // The root is fetched after the first actions, as these may change it. The pass goes to the root
  // whichever window received the event.
  CGuiNode *pgnRoot = guiGetRootNode();
  if (pgnRoot != nullptr) (pgnRoot->*pfRoot)();
  guiRunScheduledActions(SAO_AFTER);
  pfCallbacks();
  guiRunInvalidatePass();
}
}  // namespace

// There are two services because canvases must follow graphics starts and stops, while registering
// the type has no stop step.
SVC_SERVICE(DovuvaDuz, gui_svcWindowAugment, "WindowAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartWindowAugment,
            nullptr)
SVC_SERVICE(DovuvaDuz, gui_svcWindowAugmentGfx, "WindowAugment_GFX", "GFX", 2, 100, SST_AUTOMATIC, &StartWindowCanvases,
            &StopWindowCanvases)

CWindowAugment::CWindowAugment(void) {
  goa_idIdentifier = IDENT::FromText(WINDOW_AUGMENT);
  wa_idBackColor = IDENT::FromText("Color.Back_Normal");
  // Listed from construction on, before there is a window, so those who walk the list must test
  // wa_pwnd.
  Augments().Push(this);
}

CWindowAugment::~CWindowAugment(void) {
  ReleaseWindow(this);
  CStaticStackArray<CWindowAugment *> &apwa = Augments();
  // Runs backwards so that a removal doesn't shift entries still to be visited.
  for (INDEX i = apwa.Count() - 1; i >= 0; i--) {
    if (apwa[i] == this) apwa.RemoveAt(i);
  }
}

BOOL CWindowAugment::OnAttachedToNode(CGuiNode *pgn) {
  for (const Subscription &su : SUBSCRIPTIONS) {
    guiSubscribeEvent(pgn, IDENT::FromText(su.su_strEvent), this, su.su_pf, HANDLER_DESC);
  }
  return TRUE;
}

void CWindowAugment::OnDetachedFromNode(CGuiNode *pgn) {
  for (const Subscription &su : SUBSCRIPTIONS)
    guiUnsubscribeEvent(pgn, IDENT::FromText(su.su_strEvent), this, su.su_pf);
  // Unsubscribed first, so that destroying the window can't lead back into these handlers through
  // the node.
  ReleaseWindow(this);
}

COSWindow *IWindowAugment::CreateWindow(IWindowAugment *piwa, ULONG ulFlags, const char *strTitle,
                                        BOOL bInstallHandler) {
  CWindowAugment *pwa = AugmentOf(piwa);
  if (CODEGUARD_FAILS(pwa != nullptr && pwa->gna_pgnNode != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(pwa->wa_pwnd == nullptr)) return nullptr;
  // Windowless mode is no error: null comes back without a report, and callers must expect it.
  if (guiGetWindowlessMode()) return nullptr;
  // The visible flag is taken out so that showing stays a separate step, tied to the node's state.
  // RebuildWindow reuses the stored flags.
  pwa->wa_ulCreateFlags = ulFlags & ~WCF_VISIBLE;
  CGuiNode *pgn = pwa->gna_pgnNode;
  COSWindow *pwndParent = guiFindNodeWindow(guiGetNodeParent(pgn));
  const BOOL bShow = IsVisibleAndReady(pgn);
  const Box2l box = bShow ? guiGetNodeWindowRect(pgn) : OFFSCREEN_RECT;
  pwa->wa_pwnd = wndCreateWindow(pwndParent, strTitle, box, pwa->wa_ulCreateFlags, WRM_CLIENT);
  if (pwa->wa_pwnd == nullptr) return nullptr;
  if (bShow) wndShowWindow(pwa->wa_pwnd);
  if (bInstallHandler) InstallEventHandler(piwa);
  guiSetNodeCustomPaint(pgn);
  // A caption augment on the node overrides the title passed in.
  if (guiGetCaptionAugment(pgn) != nullptr) wndSetTitle(pwa->wa_pwnd, CaptionText(pgn).Text());
  return pwa->wa_pwnd;
}

void IWindowAugment::CreateCanvas(IWindowAugment *piwa) {
  CWindowAugment *pwa = AugmentOf(piwa);
  if (CODEGUARD_FAILS(pwa != nullptr)) return;
  if (guiGetWindowlessMode()) return;
  if (CODEGUARD_FAILS(pwa->wa_pwnd != nullptr && pwa->wa_pcv == nullptr)) return;
  if (IsApiNull()) {
    // The wish for a canvas is remembered, and StartWindowCanvases fulfils it once there is a real
    // API.
    pwa->wa_ulCanvasFlags |= WACF_MISSING;
    return;
  }
  MakeCanvasOrMark(pwa);
}

void IWindowAugment::SetBackColor(IWindowAugment *piwa, IDENT idColor) {
  CWindowAugment *pwa = AugmentOf(piwa);
  if (CODEGUARD_FAILS(pwa != nullptr)) return;
  pwa->wa_idBackColor = idColor;
}

void IWindowAugment::SetExternalControl(IWindowAugment *piwa) {
  CWindowAugment *pwa = AugmentOf(piwa);
  if (CODEGUARD_FAILS(pwa != nullptr)) return;
  // Reverses who leads: OnResized stops moving the window, and WEK_RESIZED starts to write the
  // window's rectangle into the node.
  pwa->wa_bExternalControl = TRUE;
}

void IWindowAugment::SetPlacement(IWindowAugment *piwa, const Box2l &box) {
  CWindowAugment *pwa = AugmentOf(piwa);
  if (CODEGUARD_FAILS(pwa != nullptr)) return;
  if (guiGetWindowlessMode()) {
    // Without a window the box goes straight to the node. Otherwise only the window is moved, and
    // the node learns of it through WEK_RESIZED if under external control.
    if (pwa->gna_pgnNode != nullptr) guiSetNodePlacementBox(pwa->gna_pgnNode, box.x0, box.y0, box.x1, box.y1);
    return;
  }
  if (CODEGUARD_FAILS(pwa->wa_pwnd != nullptr)) return;
  wndSetWindowRect(pwa->wa_pwnd, box, FALSE);
}

COSWindow *IWindowAugment::GetWindow(IWindowAugment *piwa) {
  CWindowAugment *pwa = AugmentOf(piwa);
  if (CODEGUARD_FAILS(pwa != nullptr)) return nullptr;
  return pwa->wa_pwnd;
}

void IWindowAugment::InstallEventHandler(IWindowAugment *piwa) {
  CWindowAugment *pwa = AugmentOf(piwa);
  if (CODEGUARD_FAILS(pwa != nullptr)) return;
  if (guiGetWindowlessMode()) return;
  if (CODEGUARD_FAILS(pwa->wa_pwnd != nullptr)) return;
  // The window keeps the bare augment pointer, so the handler must be cleared before the augment
  // goes; ReleaseWindow does this.
  wndSetEventHandler(pwa->wa_pwnd, &guiOnWindowEvent, pwa);
}

IWindowAugment *guiAddWindowAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr && guiGetWindowAugment(pgn) == nullptr)) return nullptr;
  IGuiObject *pgoi = guiCreateObject(IDENT::FromText(WINDOW_AUGMENT));
  if (CODEGUARD_FAILS(pgoi != nullptr && guiIsObjectOfType(pgoi, mdGetType<IWindowAugment>()))) return nullptr;
  guiBeginObjectCreation(pgoi);
  CGuiObjectCreation goc(pgoi);
  guiAttachAugment(pgn, guiGetObjectAugmentImpl(pgoi));
  return static_cast<IWindowAugment *>(pgoi);
}

IWindowAugment *guiGetWindowAugment(CGuiNode *pgn) {
  if (pgn == nullptr) return nullptr;
  CGNAugment *pgna = guiFindNodeAugment(pgn, IDENT::FromText(WINDOW_AUGMENT));
  if (!guiIsObjectOfType(pgna, mdGetType<CWindowAugment>())) return nullptr;
  return static_cast<IWindowAugment *>(guiGetAugmentInterface(pgna));
}

COSWindow *guiFindNodeWindow(CGuiNode *pgn) {
  // Starts with the node itself; callers that want the window around a node pass its parent.
  for (; pgn != nullptr; pgn = guiGetNodeParent(pgn)) {
    COSWindow *pwnd = OwnWindow(pgn);
    if (pwnd != nullptr) return pwnd;
  }
  return nullptr;
}

Box2l guiGetNodeWindowRect(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return {0, 0, 0, 0};
  Box2l box;
  guiGetNodeAbsoluteBox(box, pgn);
  const Vector2l v = WindowOffset(pgn);
  return {box.x0 + v.x, box.y0 + v.y, box.x1 + v.x, box.y1 + v.y};
}

Box2l guiWindowRectToNodeBox(CGuiNode *pgn, COSWindow *pwnd) {
  if (CODEGUARD_FAILS(pgn != nullptr && pwnd != nullptr)) return {0, 0, 0, 0};
  const Box2l box = wndGetRect(pwnd);
  // The inverse of guiGetNodeWindowRect: with an offset of (106, 100), a window at (116, 110, 166,
  // 140) gives the node box (10, 10, 60, 40).
  const Vector2l v = WindowOffset(pgn);
  return {box.x0 - v.x, box.y0 - v.y, box.x1 - v.x, box.y1 - v.y};
}

BOOL guiOnWindowEvent(COSWindow *pwnd, const COSWindowEvent &we, void *pvAugment) {
  bmkSwitchSection(4);
  if (CODEGUARD_FAILS(pvAugment != nullptr)) return FALSE;
  CWindowAugment *pwa = static_cast<CWindowAugment *>(pvAugment);
  CGuiNode *pgn = pwa->gna_pgnNode;
  switch (WindowEventKind(we.we_eKind)) {
    case WEK_RESIZED: {
      if (pgn == nullptr || guiIsNodeHidden(pgn) || !pwa->wa_bExternalControl) return TRUE;
      // Pending layout is settled first, so that the comparison below sees the node's current box.
      // Only a real difference is written back.
      guiRunResizePass();
      guiRunOrderPass();
      if (!(wndGetRect(pwnd) == guiGetNodeWindowRect(pgn))) {
        const Box2l box = guiWindowRectToNodeBox(pgn, pwnd);
        guiSetNodePlacementBox(pgn, box.x0, box.y0, box.x1, box.y1);
      }
      guiRunInvalidatePass();
      return TRUE;
    }
    case WEK_CLOSE: {
      guiRunScheduledActions(SAO_BEFORE);
      if (pgn != nullptr) {
        CGuiNode *pgnPanel = guiGetMainWorkPanel();
        // Closing the main work panel closes the root and with it the whole gui; another node
        // closes alone.
        guiCloseNode(pgnPanel != nullptr && pgn == pgnPanel ? guiGetRootNode() : pgn, TRUE);
      }
      RunEpilogue();
      return TRUE;
    }
    case WEK_PAINT: return Paint(pwa);
    case WEK_MOUSE: {
      IMouseController *pmc = guiGetMouseController();
      if (pmc == nullptr) return FALSE;
      const SLONG slType = we.we_eMouseEventType;
      // A type outside the known range becomes MET_NONE before the cast, but the passes and the
      // controller still run.
      const MouseEventType met =
          slType >= MET_MOUSE_MOVE && slType <= MET_MOUSEWHEELDOWN ? MouseEventType(slType) : MET_NONE;
      RunInputPrologue();
      pmc->HandleMouseEvent(met);
      RunEpilogue();
      return TRUE;
    }
    case WEK_KEY: {
      IKeyboardController *pkc = guiGetKeyboardController();
      // Other key states are turned away before the prologue, so they cause no passes.
      if (pkc == nullptr || (we.we_slKeyState != WKS_PRESSED && we.we_slKeyState != WKS_RELEASED)) return FALSE;
      RunInputPrologue();
      pkc->HandleKeyboardEvent(we.we_slKeyState == WKS_PRESSED ? KET_KEY_PRESS : KET_KEY_RELEASE, we.we_slKey,
                               SLONG(we.we_ulRepeat));
      RunEpilogue();
      return TRUE;
    }
    case WEK_UPDATE: RunPass(&CGuiNode::Update, &guiRunUpdateCallbacks); return TRUE;
    case WEK_PRE_IDLE: RunPass(&CGuiNode::PreIdle, &guiRunPreIdleCallbacks); return TRUE;
    case WEK_IDLE: {
      guiRunScheduledActions(SAO_BEFORE);
      CGuiNode *pgnRoot = guiGetRootNode();
      if (pgnRoot != nullptr) pgnRoot->Idle();
      // The idle pass differs from RunPass by these extra actions, which run between the root's
      // idle work and the closing actions.
      guiRunScheduledActions(SAO_ONIDLE);
      guiRunScheduledActions(SAO_AFTER);
      guiRunIdleCallbacks();
      guiRunInvalidatePass();
      // What the idle callbacks scheduled has missed this pass's turn: the
      // next pass takes it instead of whatever input comes next.
      if (guiCountScheduledActions() > 0) guiWakeMessageLoop();
      return TRUE;
    }
    case WEK_TIMER:
      guiRunScheduledActions(SAO_BEFORE);
      guiOnSystemTimer(we.we_slTimerID);
      RunEpilogue();
      return TRUE;
    // Swaps that Paint asks for between the begin and end events fall under this deferral, which
    // the end event lifts.
    case WEK_PAINT_BEGIN: gfxDeferSwaps(TRUE); return TRUE;
    case WEK_PAINT_END:
      gfxDeferSwaps(FALSE);
      bmkStopBenchmarking();
      return TRUE;
    case WEK_DISPLAY_CHANGED:
      guiBroadcastMessage(nullptr, IDENT::FromText("Message.DisplayModeChanged"), TRUE);
      return TRUE;
    case WEK_FOCUS_GAINED:
    case WEK_FOCUS_LOST:
    case WEK_APP_ACTIVATED:
    case WEK_APP_DEACTIVATED: return FALSE;
  }
  return FALSE;
}

MD_DECLARATIONS(DovuvaDuz) {
  // The window and canvas pointers are not declared as members; the flags, the control mode and
  // the background are.
  MD_CLASS(IWindowAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CWindowAugment, CGNAugment, 1)
    MD_MEMBER(ULONG, wa_ulCreateFlags, 1, 0)
    MD_MEMBER(ULONG, wa_ulCanvasFlags, 2, 0)
    MD_MEMBER(BOOL, wa_bExternalControl, 3, 0)
    MD_MEMBER(IDENT, wa_idBackColor, 4, 0)
    MD_MEMBER(IDENT, wa_idBackImage, 5, 0)
  MD_END_CLASS()
}
