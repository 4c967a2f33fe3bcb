/*
 * Registers the info-tip panel type on top of the base panel and offers two ways to create one.
 * Both go through guiCreatePanelOfType, which makes the node, names it and places it. The begin
 * function registered with the type gives the new node its window, canvas, back colour and border.
 */
#include "gui/augments/panels/info_tip_panel.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/decorators/base_decorator.h"
#include "gui/augments/decorators/border_decorator.h"
#include "gui/core/drawing/window_augment.h"
#include "platform/window/window.h"

namespace {
// The node default and as much again.
constexpr SLONG INFO_TIP_PRIORITY = 200000;
// A window of its own, popped up over the main window, as a base panel's.
constexpr ULONG INFO_TIP_WINDOW_FLAGS = WCF_POPUP | WCF_VISIBLE;

IDENT Kind(void) { return IDENT::FromText("Panel.InfoTip"); }

// Only the window, its colour and a thin frame: none of a base panel's
// augments.
void BeginInfoTipCreation(IDENT, IGuiObject *pgoi) {
  // The window augment comes first because the calls after it work through its handle; the border
  // is a separate decorator on the node itself.
  CGuiNode *pgn = guiGetNode(pgoi);
  IWindowAugment *pwa = guiAddWindowAugment(pgn);
  IWindowAugment::CreateWindow(pwa, INFO_TIP_WINDOW_FLAGS, "InfoTip", TRUE);
  IWindowAugment::CreateCanvas(pwa);
  IWindowAugment::SetBackColor(pwa, IDENT::FromText("Color.InfoTip_Back"));
  guiCreateBorderDecorator(pgn, IDENT::FromText("Border.Thin"), FALSE, IDENT());
}

void StartInfoTipPanel(void) {
  // "Panel.Base" is named as the base type, while the two lambdas supply this panel's own object
  // and handle classes. guiNoClassSetUp fills the class set-up slot.
  guiRegisterObjectType(
      Kind(), IDENT::FromText("Panel.Base"),
      [](void) -> CGuiObject * { return new (mdGetType<CInfoTipPanel2>()) CInfoTipPanel2; },
      [](void) -> IGuiObject * { return new (mdGetType<IInfoTipPanel>()) IInfoTipPanel; }, &BeginInfoTipCreation,
      nullptr, &guiNoClassSetUp);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcInfoTipPanel, "InfoTipPanel", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartInfoTipPanel,
            nullptr)

SLONG CInfoTipPanel2::GetPriority(void) { return INFO_TIP_PRIORITY; }

// The type is a parameter so that a caller can create a different registered panel type and still
// get an IInfoTipPanel handle back.
IInfoTipPanel *guiCreatePanelOfType(CGuiNode *pgnParent, IDENT idType, const CGNodeRect &rcPlacement, IDENT idNode) {
  return guiCreateNodeOfKind<IInfoTipPanel>(pgnParent, idType, [&](IInfoTipPanel *, CGuiNode *pgn) {
    guiSetNodeIdentifier(pgn, idNode);
    guiApplyNodePlacement(pgn, rcPlacement);
  });
}

IInfoTipPanel *guiCreateInfoTipPanel(CGuiNode *pgnParent, const CGNodeRect &rcPlacement, IDENT idNode) {
  return guiCreatePanelOfType(pgnParent, Kind(), rcPlacement, idNode);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IInfoTipPanel, IBasePanel, 1)
  MD_END_CLASS()
  MD_CLASS(CInfoTipPanel2, CBasePanel, 1)
  MD_END_CLASS()
}
