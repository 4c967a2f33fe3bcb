/*
 * Builds panel nodes as floating windows and connects them to activation. Service start registers
 * the kind with a class set-up, which makes the border, and a creation step, which attaches the
 * window, canvas and augments to each new node. Caption calls and activation requests are then
 * forwarded to those augments. Activation changes come back as messages, which HandleMessage turns
 * into the virtual OnActivate and OnDeactivate hooks for derived panels.
 */
#include "gui/augments/panels/base_panel.h"

#include "core/handles/handles.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/commands/accelerator_augment.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/base_decorator.h"
#include "gui/augments/decorators/caption_augment.h"
#include "gui/augments/state/close_augment.h"
#include "gui/augments/layout/holder_augment.h"
#include "gui/augments/activation/hover_augment.h"
#include "gui/core/drawing/cursor_augment.h"
#include "gui/core/gui_args.h"
#include "gui/core/drawing/gui_borders.h"
#include "gui/core/drawing/window_augment.h"
#include "platform/window/window.h"

namespace {
IDENT Kind(void) { return IDENT::FromText("Panel.Base"); }
IDENT ActivePanelGroup(void) { return IDENT::FromText("ActivationGroup.ActivePanel"); }

// A window of its own, popped up over the main window.
constexpr ULONG PANEL_WINDOW_FLAGS = WCF_POPUP | WCF_VISIBLE;
constexpr INDEX ACTIVE_PANEL_BOOST = 10000;

void SetUpPanelClass(void) {
  // Without this test a second run would add the three lines below once more.
  if (guiFindBorder(IDENT::FromText("Border.Panel")) != nullptr) return;
  CGuiBorder *pgb = guiRegisterBorder(IDENT::FromText("Border.Panel"));
  guiAddBorderLine(pgb, 0xFFD4D0C8, 0xFFD4D0C8, 0xFF404040, 0xFF404040);
  guiAddBorderLine(pgb, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080, 0xFF808080);
  guiAddBorderLine(pgb, 0xFFD4D0C8, 0xFFD4D0C8, 0xFFD4D0C8, 0xFFD4D0C8);
}

// The floating window and what a window of the GUI carries.
void BeginPanelCreation(IDENT, IGuiObject *pgoi) {
  CGuiNode *pgn = guiGetNode(pgoi);
  // One augment carries both the window and the canvas; the window is created first, then the
  // canvas that belongs to it.
  IWindowAugment *pwa = guiAddWindowAugment(pgn);
  IWindowAugment::CreateWindow(pwa, PANEL_WINDOW_FLAGS, "Panel", TRUE);
  IWindowAugment::CreateCanvas(pwa);
  guiAddHolderAugment(pgn);
  IActivationAugment *paa = guiAddActivationAugment(pgn);
  // The group is joined before its boost is set, because the boost is addressed by the group's
  // identifier.
  IActivationAugment::AddGroup(paa, ActivePanelGroup(), TRUE);
  IActivationAugment::SetPriorityBoost(paa, ActivePanelGroup(), ACTIVE_PANEL_BOOST);
  guiAddCloseAugment(pgn);
  // A starting caption. It also provides the augment that SetCaption, GetCaption and the modifier
  // methods look up; without it they report and do nothing.
  guiAddCaptionAugment(pgn, "Panel");
  guiAddHoverAugment(pgn);
  guiAddAcceleratorAugment(pgn);
  guiAddCursorAugment(pgn, IDENT::FromText("Cursor.Arrow"));
}

void StartBasePanel(void) {
  guiRegisterNodeKind<CBasePanel, IBasePanel>(Kind(), &BeginPanelCreation, &SetUpPanelClass);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcBasePanel, "BasePanel", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartBasePanel, nullptr)

BOOL CBasePanel::HandleMessage(IDENT idMessage) {
  // The hooks' results are dropped: both messages count as handled whatever OnActivate or
  // OnDeactivate returns.
  if (idMessage == IDENT::FromText("Event.Activate")) {
    OnActivate();
    return TRUE;
  }
  if (idMessage == IDENT::FromText("Event.Deactivate")) {
    const CMetaHandle mh = guiGetArgument(1).GetHandle();
    guiArgumentsOk();
    CObject *pobj = static_cast<CObject *>(hdlHandleToPointer(mh.mh_ulHandle));
    // The object activated next need not be a panel, so its type is tested before the pointer is
    // used as one; anything else reaches the hook as null.
    OnDeactivate(guiIsObjectOfType(pobj, mdGetType<CBasePanel>()) ? static_cast<CBasePanel *>(pobj) : nullptr);
    return TRUE;
  }
  // The base class's handler is not called. A derived panel that overrides HandleMessage must pass
  // these two messages on to this one to keep its hooks working.
  return FALSE;
}

void CBasePanel::SetCaption(const char *strCaption) {
  ICaptionAugment *pca = guiGetCaptionAugment(this);
  if (CODEGUARD_FAILS(pca != nullptr)) return;
  ICaptionAugment::SetCaption(pca, strCaption);
}

void CBasePanel::AddCaptionModifier(const char *strText, IDENT idModifier, INDEX iPriority, BOOL bPrefix) {
  ICaptionAugment *pca = guiGetCaptionAugment(this);
  if (CODEGUARD_FAILS(pca != nullptr)) return;
  // Prefixes and suffixes are both filed under idModifier, the key that RemoveCaptionModifier
  // later takes, so a caller has to keep it to undo the change.
  if (bPrefix) {
    ICaptionAugment::AddPrefix(pca, strText, idModifier, iPriority);
  } else {
    ICaptionAugment::AddSuffix(pca, strText, idModifier, iPriority);
  }
}

void CBasePanel::RemoveCaptionModifier(IDENT idModifier) {
  ICaptionAugment *pca = guiGetCaptionAugment(this);
  if (CODEGUARD_FAILS(pca != nullptr)) return;
  ICaptionAugment::RemoveModifier(pca, idModifier);
}

CString CBasePanel::GetCaption(void) {
  ICaptionAugment *pca = guiGetCaptionAugment(this);
  if (CODEGUARD_FAILS(pca != nullptr)) return CString();
  return ICaptionAugment::GetCaption(pca);
}

// Both hooks are empty here, so a derived panel overrides just the one it needs.
BOOL CBasePanel::OnActivate(void) { return TRUE; }
BOOL CBasePanel::OnDeactivate(CBasePanel *) { return TRUE; }

void IBasePanel::Activate(IBasePanel *pbpi) {
  CBasePanel *pbp = guiGetTypedImpl<CBasePanel>(pbpi);
  if (CODEGUARD_FAILS(pbp != nullptr)) return;
  // This only asks. The hook runs when Event.Activate arrives, so callers should not assume that
  // the panel is active on return.
  IActivationAugment::RequestActivation(guiGetActivationAugment(pbp), IDENT());
}

void IBasePanel::SetCaption(IBasePanel *pbpi, const char *strCaption) {
  CBasePanel *pbp = guiGetTypedImpl<CBasePanel>(pbpi);
  if (CODEGUARD_FAILS(pbp != nullptr)) return;
  // A virtual call, so a derived panel's own SetCaption also serves callers that hold just the
  // handle.
  pbp->SetCaption(strCaption);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IBasePanel, IGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(CBasePanel, CGuiNode, 1)
  MD_END_CLASS()
}
