/*
 * Registers the work panel type and creates the one main panel under the root together with its
 * operating-system window. A static record keeps handles to it, and guiGetMainWorkPanel turns the
 * node handle back into a pointer. Creation asks that function first, so a new main panel can be
 * made only when no live one is found.
 */
#include "gui/augments/panels/work_panel.h"

#include "core/handles/handles.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/decorators/base_decorator.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/core/drawing/cursor_augment.h"
#include "gui/core/gui_startup.h"
#include "gui/core/drawing/window_augment.h"
#include "platform/window/window.h"

namespace {
constexpr SLONG WORK_PANEL_PRIORITY = 100;

IDENT Kind(void) { return IDENT::FromText("Panel.Work"); }

// The main work panel's handle and node, kept weakly.
struct MainWorkPanel {
  ULONG mwp_hgoiHandle = 0;
  ULONG mwp_hgnNode = 0;
};

// The record is a function-local static, so it is set up at the first call and shared by the
// creation and the lookup.
MainWorkPanel &Main(void) {
  static MainWorkPanel mwp;
  return mwp;
}

// A work panel's creation runs only its own begin: it gets no floating
// window of a base panel.
void BeginWorkPanelCreation(IDENT, IGuiObject *pgoi) {
  CGuiNode *pgn = guiGetNode(pgoi);
  guiAddCaptionAugment(pgn, "Work panel");
  guiAddCursorAugment(pgn, IDENT::FromText("Cursor.Arrow"));
}

void StartWorkPanel(void) {
  guiRegisterObjectType(
      Kind(), IDENT::FromText("Panel.Base"),
      [](void) -> CGuiObject * { return new (mdGetType<CWorkPanel>()) CWorkPanel; },
      [](void) -> IGuiObject * { return new (mdGetType<IWorkPanel>()) IWorkPanel; }, &BeginWorkPanelCreation, nullptr,
      &guiNoClassSetUp);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcWorkPanel, "WorkPanel", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartWorkPanel, nullptr)

SLONG CWorkPanel::GetPriority(void) { return WORK_PANEL_PRIORITY; }

// WPF_CANVAS works by leaving out WCF_PLAIN. For example, 0x9 (borderless, fixed size) gives
// APPWINDOW, PLAIN, POPUP and FIXEDSIZE, while 0x2 gives APPWINDOW alone. WPF_MAXIMIZED adds
// nothing here; guiCreateMainWorkPanel applies it once the window exists.
ULONG guiGetWorkPanelWindowFlags(ULONG ulFlags) {
  ULONG ulWindow = WCF_APPWINDOW;
  if (!(ulFlags & WPF_CANVAS)) ulWindow |= WCF_PLAIN;
  if (ulFlags & WPF_BORDERLESS) ulWindow |= WCF_POPUP;
  if (ulFlags & WPF_FIXED_SIZE) ulWindow |= WCF_FIXEDSIZE;
  return ulWindow;
}

CGuiNode *guiGetMainWorkPanel(void) {
  CGuiNode *pgn = static_cast<CGuiNode *>(hdlHandleToPointer(Main().mwp_hgnNode));
  // A node that is terminated but still reachable through its handle counts as gone.
  return pgn != nullptr && !guiIsNodeTerminated(pgn) ? pgn : nullptr;
}

IWorkPanel *guiCreateMainWorkPanel(const Box2l &box, const char *strCaption, ULONG ulFlags) {
  if (CODEGUARD_FAILS(guiGetMainWorkPanel() == nullptr)) return nullptr;
  IWorkPanel *pwpi = guiCreateNodeOfKind<IWorkPanel>(guiGetRootNode(), Kind(), [&](IWorkPanel *pwpiNew, CGuiNode *pgn) {
    guiSetNodePlacementBox(pgn, box.x0, box.y0, box.x1, box.y1);
    IBasePanel::SetCaption(pwpiNew, strCaption);
    // Recorded before the window is created, so guiGetMainWorkPanel already finds the panel while
    // the window is being set up.
    Main().mwp_hgnNode = hdlPointerToHandle(pgn);
    Main().mwp_hgoiHandle = hdlPointerToHandle(pwpiNew);
    IWindowAugment *pwa = guiAddWindowAugment(pgn);
    IWindowAugment::SetExternalControl(pwa);
    COSWindow *pwnd = IWindowAugment::CreateWindow(pwa, guiGetWorkPanelWindowFlags(ulFlags), "Main", FALSE);
    // Without a window the panel still works as a node; what belongs to the
    // window is skipped.
    if (pwnd != nullptr) {
      wndSetMainWindow(pwnd);
      IWindowAugment::InstallEventHandler(pwa);
      IWindowAugment::SetPlacement(pwa, box);
    }
    if (ulFlags & WPF_CANVAS) IWindowAugment::CreateCanvas(pwa);
    // Comes after SetPlacement, so the maximized state is applied on top of the box and not the
    // other way round.
    if (pwnd != nullptr && (ulFlags & WPF_MAXIMIZED)) wndMaximizeWindow(pwnd);
    IWindowAugment::SetBackColor(pwa, IDENT::FromText("Color.Blue_VeryDark"));
  });
  return pwpi;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IWorkPanel, IBasePanel, 1)
  MD_END_CLASS()
  MD_CLASS(CWorkPanel, CBasePanel, 1)
  MD_END_CLASS()
}
