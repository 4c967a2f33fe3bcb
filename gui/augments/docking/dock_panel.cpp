/*
 * Provides a panel that occupies a strip along one side of its parent. Setting the side or the
 * size stores the value and applies the strip's placement again, and the side also decides the
 * direction of the contents. In layout, AdjustParentClientBox has to run before ComputeBox,
 * because it saves the box in which the panel is then resolved. The service start registers the
 * kind that guiCreateDockPanel asks for, so it has to come before the first creation.
 */
#include "gui/augments/docking/dock_panel.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/activation/activation_augment.h"
#include "gui/augments/decorators/base_decorator.h"
#include "gui/augments/layout/direction_augment.h"
#include "gui/augments/activation/hover_augment.h"
#include "gui/core/drawing/window_augment.h"
#include "platform/window/window.h"

namespace {
// Below ordinary children (100000) and decorators: the target's own strips
// are taken first.
constexpr SLONG DOCK_PANEL_PRIORITY = 50000;
constexpr ULONG DOCK_PANEL_WINDOW_FLAGS = WCF_POPUP | WCF_VISIBLE;

IDENT Kind(void) { return IDENT::FromText("Panel.Dock"); }
IDENT ActiveDockGroup(void) { return IDENT::FromText("ActivationGroup.ActiveDock"); }

// Replaces a base panel's: no caption, close, holder, accelerator or cursor
// of its own.
void BeginDockPanelCreation(IDENT, IGuiObject *pgoi) {
  // The direction augment added here is the one SetSide fetches later. Its horizontal start value
  // lasts only until a side is set.
  CGuiNode *pgn = guiGetNode(pgoi);
  IWindowAugment *pwa = guiAddWindowAugment(pgn);
  IWindowAugment::CreateWindow(pwa, DOCK_PANEL_WINDOW_FLAGS, "Dock", TRUE);
  IWindowAugment::CreateCanvas(pwa);
  IActivationAugment *paa = guiAddActivationAugment(pgn);
  IActivationAugment::AddGroup(paa, ActiveDockGroup(), TRUE);
  IActivationAugment::SetHierarchyOnly(paa, ActiveDockGroup(), TRUE);
  guiAddDirectionAugment(pgn, GND_HORIZONTAL);
  guiAddHoverAugment(pgn);
}

// The contents run along the strip; FALSE for a value that is no side.
BOOL DirectionOfSide(GNodeSide gns, GNodeDirection &gndOut) {
  // A strip on the left or right is tall, so its contents run vertically. For other values gndOut
  // is left untouched.
  switch (gns) {
    case GNS_LEFT:
    case GNS_RIGHT: gndOut = GND_VERTICAL; return TRUE;
    case GNS_TOP:
    case GNS_BOTTOM: gndOut = GND_HORIZONTAL; return TRUE;
  }
  return FALSE;
}

void StartDockPanel(void) {
  guiRegisterObjectType(
      Kind(), IDENT::FromText("Panel.Base"),
      [](void) -> CGuiObject * { return new (mdGetType<CDockPanel>()) CDockPanel; },
      [](void) -> IGuiObject * { return new (mdGetType<IDockPanel>()) IDockPanel; }, &BeginDockPanelCreation, nullptr,
      &guiNoClassSetUp);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcDockPanel, "DockPanel", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartDockPanel, nullptr)

void CDockPanel::OnInitialize(void) {}

void CDockPanel::AdjustParentClientBox(Box2l &boxClient) {
  // The box is saved before the strip is taken off, since the panel lies in the part its siblings
  // lose.
  dp_boxPhysical = boxClient;
  guiTakeStrip(boxClient, dp_gns, dp_slSize);
}

void CDockPanel::ComputeBox(Box2l &boxOut) { guiResolveInOfferedBox(this, dp_boxPhysical, boxOut); }

SLONG CDockPanel::GetPriority(void) { return DOCK_PANEL_PRIORITY; }

BOOL CDockPanel::IsNonClient(void) { return TRUE; }

void CDockPanel::ApplySidePlacement(void) {
  CGNodeRect rc;
  // When no strip placement can be made for the side, the node keeps the placement it had.
  if (guiGetStripPlacement(dp_gns, dp_slSize, rc)) guiApplyNodePlacement(this, rc);
}

void IDockPanel::SetSide(IDockPanel *pdpi, GNodeSide gns) {
  CDockPanel *pdp = guiGetTypedImpl<CDockPanel>(pdpi);
  if (CODEGUARD_FAILS(pdp != nullptr)) return;
  pdp->dp_gns = gns;
  IDirectionAugment *pda = guiGetDirectionAugment(pdp);
  GNodeDirection gnd = GND_HORIZONTAL;
  if (DirectionOfSide(gns, gnd)) {
    IDirectionAugment::SetDirection(pda, gnd);
  } else {
    // A value that is no side sets no direction of its own, so the one set for an earlier side is
    // released.
    IDirectionAugment::ReleaseDirection(pda);
  }
  pdp->ApplySidePlacement();
}

void IDockPanel::SetSize(IDockPanel *pdpi, SLONG slSize) {
  CDockPanel *pdp = guiGetTypedImpl<CDockPanel>(pdpi);
  if (CODEGUARD_FAILS(pdp != nullptr)) return;
  pdp->dp_slSize = slSize;
  pdp->ApplySidePlacement();
}

GNodeSide IDockPanel::GetSide(IDockPanel *pdpi) {
  CDockPanel *pdp = guiGetTypedImpl<CDockPanel>(pdpi);
  // GNodeSide(-1) is the answer for an object that is not a dock panel.
  if (CODEGUARD_FAILS(pdp != nullptr)) return GNodeSide(-1);
  return pdp->dp_gns;
}

SLONG IDockPanel::GetSize(IDockPanel *pdpi) {
  CDockPanel *pdp = guiGetTypedImpl<CDockPanel>(pdpi);
  // A panel whose size was set to 0 gives the same answer, so 0 alone does not show a failure.
  if (CODEGUARD_FAILS(pdp != nullptr)) return 0;
  return pdp->dp_slSize;
}

// Side and size each apply the placement, so it is applied twice during creation. The first pass
// still has the initial size; the second, from SetSize, has both values.
IDockPanel *guiCreateDockPanel(CGuiNode *pgnParent, GNodeSide gns, SLONG slSize, IDENT idIdentifier) {
  return guiCreateNodeOfKind<IDockPanel>(pgnParent, Kind(), [&](IDockPanel *pdpi, CGuiNode *pgn) {
    guiSetNodeIdentifier(pgn, idIdentifier);
    IDockPanel::SetSide(pdpi, gns);
    IDockPanel::SetSize(pdpi, slSize);
  });
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IDockPanel, IBasePanel, 1)
  MD_END_CLASS()
  MD_CLASS(CDockPanel, CBasePanel, 1)
    MD_MEMBER(GNodeSide, dp_gns, 1, 0)
    MD_MEMBER(SLONG, dp_slSize, 2, 0)
    MD_MEMBER(Box2l, dp_boxPhysical, 3, 0)
  MD_END_CLASS()
}
