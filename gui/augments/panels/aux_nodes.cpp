/*
 * Registers three auxiliary node kinds at service start and gives each what sets it apart. The
 * status bar gets a named border, the command bar creates a tab control inside itself when it is
 * initialised, and the dock target node gets an augment during creation and a priority of its own.
 * Each kind has its own service, so none of the start functions here relies on another having run.
 */
#include "gui/augments/panels/aux_nodes.h"

#include "core/handles/typed_handle.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/decorators/base_decorator.h"
#include "gui/augments/docking/dock_target_augment.h"
#include "gui/controls/lists/tab_control.h"
#include "gui/core/drawing/gui_borders.h"

namespace {
constexpr SLONG DOCK_TARGET_NODE_PRIORITY = 1000;
constexpr INDEX BORDER_TOP_EDGE = 1;
const char *const STATUS_BAR_BORDER = "Border.StatusBar";

// The main dock target, kept weakly.
Handle<CGuiNode> &MainDockTarget(void) {
  // A function-local static is built on first use, so callers do not depend on the order in which
  // globals are initialised.
  static Handle<CGuiNode> hgn;
  return hgn;
}

// Also run at every start of the GUI after the first, as a new start may
// know no borders.
void SetUpStatusBarClass(void) {
  // Where the border outlived the restart, going on would register its name again and add a second
  // line.
  if (guiFindBorder(IDENT::FromText(STATUS_BAR_BORDER)) != nullptr) return;
  CGuiBorder *pgb = guiRegisterBorder(IDENT::FromText(STATUS_BAR_BORDER));
  guiAddBorderEdgeLine(pgb, BORDER_TOP_EDGE, 0xFFFFFFFF);
}

void StartStatusBar(void) {
  // The status bar needs no creation step; the placeholder fills that argument so that the class
  // set-up can follow it.
  guiRegisterNodeKind<CStatusBar, IStatusBar>(IDENT::FromText("AuxNode.StatusBar"), &guiNoCreationBracket,
                                              &SetUpStatusBarClass);
  guiRepeatClassSetUpOnRestart<&SetUpStatusBarClass>();
}

void StartCommandBar(void) { guiRegisterNodeKind<CCommandBar, ICommandBar>(IDENT::FromText("AuxNode.CommandBar")); }

// Runs as the kind's creation step, so a node made by identifier alone gets the augment without
// its maker adding it.
void BeginDockTargetNodeCreation(IDENT, IGuiObject *pgoi) { guiAddDockTargetAugment(guiGetNode(pgoi)); }

void StartDockTargetNode(void) {
  guiRegisterNodeKind<CDockTargetNode, IDockTargetNode>(IDENT::FromText("AuxNode.DockTarget"),
                                                        &BeginDockTargetNodeCreation);
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcStatusBar, "StatusBar", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartStatusBar, nullptr)
SVC_SERVICE(DovuvaDuz, gui_svcCommandBar, "CommandBar", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartCommandBar, nullptr)
SVC_SERVICE(DovuvaDuz, gui_svcDockTargetNode, "DockTargetNode", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartDockTargetNode, nullptr)

// The tab control covers the whole bar.
void CCommandBar::OnInitialize(void) {
  guiCreateTabControl(this, grcFullArea, IDENT::FromText("CommandBarIdent.TabControl"), TRUE);
}

SLONG CDockTargetNode::GetPriority(void) { return DOCK_TARGET_NODE_PRIORITY; }

// Ask again each time instead of storing the pointer, because the handle behind it does not keep
// the node alive.
CGuiNode *guiGetMainDockTarget(void) { return MainDockTarget().Get(); }

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IStatusBar, IGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(CStatusBar, CGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(ICommandBar, IGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(CCommandBar, CGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(IDockTargetNode, IGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(CDockTargetNode, CGuiNode, 1)
  MD_END_CLASS()
}
