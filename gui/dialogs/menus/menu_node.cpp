/*
 * Builds menu controls and hands them to a menu node. A static call on IMenuNode resolves the
 * handle to its CMenuNode, creates the control as a child of that node, sets its caption and
 * action, and adapts it to the answer of IsHorizontal. Enrolment then gives the control its
 * ordinal and passes it to the node's virtual AddMenuControl, which keeps the list. CMenuNode
 * itself holds no controls, so storage, highlighting and counting are left to derived nodes.
 */
#include "gui/dialogs/menus/menu_node.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/state/enumerator_augment.h"
#include "gui/controls/basic/base_control.h"
#include "gui/core/nodes/node_coords.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/dialogs/menus/menu_check.h"
#include "gui/dialogs/menus/menu_filler.h"
#include "gui/dialogs/menus/menu_item.h"
#include "gui/dialogs/menus/menu_section.h"
#include "gui/dialogs/menus/menu_separator.h"
#include "gui/dialogs/menus/menu_spawner.h"

namespace {
// Compact controls of a toolbar keep this much margin.
constexpr SLONG COMPACT_TEXT_OFFSET = 2;

IDENT MenuItemsGroup(void) { return IDENT::FromText("EnumGroup.MenuItems"); }

// The node's own arrangement places the control later.
const CGNodeRect &NewControlPlacement(void) { return grcFullArea; }

// Enrols the control and hands it back; a null control only repeats the
// creation's report.
template <class I> I *Enrolled(IMenuNode *pmn, I *pi) {
  // The result of the enrolment is not passed on: a non-null return says that the control was
  // created, not that the node accepted it.
  IMenuNode::AddMenuControl(pmn, guiGetTypedImpl<CGuiNode>(pi));
  return pi;
}

// Menu nodes are registered by their own kinds; the service only marks the
// family's place in the start-up.
void StartMenuNode(void) {}
void StopMenuNode(void) {}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcMenuNode, "MenuNode", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartMenuNode, &StopMenuNode)

CMenuNode::~CMenuNode(void) {}

// Vertical unless a derived node answers otherwise. The Add functions ask while they build a
// control, so a later change of the answer does not restyle controls already made.
BOOL CMenuNode::IsHorizontal(void) { return FALSE; }

CMenuNode *guiGetMenuNode(IMenuNode *pmn) { return guiGetTypedImpl<CMenuNode>(pmn); }

IMenuItem *IMenuNode::AddItem(IMenuNode *pmn, const char *strCaption, IDENT idCommand, const CCmdArgList *pcalArgs,
                              IDENT idIcon) {
  CMenuNode *pmnImpl = guiGetMenuNode(pmn);
  if (CODEGUARD_FAILS(pmnImpl != nullptr)) return nullptr;
  IMenuItem *pmi = guiCreateMenuItem(pmnImpl, NewControlPlacement(), IDENT());
  IMenuItem::SetIcon(pmi, idIcon);
  IBaseControl::SetCaption(pmi, strCaption);
  IMenuItem::SetCommand(pmi, idCommand, pcalArgs);
  // In a horizontal node the full shortcuts go off and the text offset becomes 2. In a vertical
  // node they stay on and the control keeps its own offset.
  const BOOL bCompact = pmnImpl->IsHorizontal();
  IMenuItem::SetFullShortcuts(pmi, !bCompact);
  if (bCompact) IMenuItem::SetTextOffset(pmi, COMPACT_TEXT_OFFSET);
  return Enrolled(pmn, pmi);
}

IMenuItem *IMenuNode::AddMessageItem(IMenuNode *pmn, const char *strCaption, IDENT idMessage,
                                     const CCmdArgList *pcalArgs, CGuiObject *pgoTarget, IDENT idIcon) {
  CMenuNode *pmnImpl = guiGetMenuNode(pmn);
  if (CODEGUARD_FAILS(pmnImpl != nullptr)) return nullptr;
  IMenuItem *pmi = guiCreateMenuItem(pmnImpl, NewControlPlacement(), IDENT());
  IMenuItem::SetIcon(pmi, idIcon);
  IBaseControl::SetCaption(pmi, strCaption);
  // This is the one step that differs from AddItem: the item gets a message and a target object
  // instead of a command. A change to the shared set-up belongs in both functions.
  IMenuItem::SetMessage(pmi, idMessage, pcalArgs, pgoTarget);
  const BOOL bCompact = pmnImpl->IsHorizontal();
  IMenuItem::SetFullShortcuts(pmi, !bCompact);
  if (bCompact) IMenuItem::SetTextOffset(pmi, COMPACT_TEXT_OFFSET);
  return Enrolled(pmn, pmi);
}

IMenuCheck *IMenuNode::AddCheck(IMenuNode *pmn, const char *strCaption) {
  CMenuNode *pmnImpl = guiGetMenuNode(pmn);
  if (CODEGUARD_FAILS(pmnImpl != nullptr)) return nullptr;
  IMenuCheck *pmc = guiCreateMenuCheck(pmnImpl, NewControlPlacement(), IDENT());
  IBaseControl::SetCaption(pmc, strCaption);
  const BOOL bCompact = pmnImpl->IsHorizontal();
  IMenuCheck::SetFullShortcuts(pmc, !bCompact);
  if (bCompact) IMenuCheck::SetTextOffset(pmc, COMPACT_TEXT_OFFSET);
  return Enrolled(pmn, pmc);
}

IMenuSpawner *IMenuNode::AddSpawner(IMenuNode *pmn, const char *strCaption, const CMenuFiller *pmf) {
  CMenuNode *pmnImpl = guiGetMenuNode(pmn);
  if (CODEGUARD_FAILS(pmnImpl != nullptr)) return nullptr;
  IMenuSpawner *pms = guiCreateMenuSpawner(pmnImpl, NewControlPlacement(), pmf, IDENT());
  IBaseControl::SetCaption(pms, strCaption);
  // In a horizontal node the sub-menu drops below the control and no spawn icon is shown. In a
  // vertical one auto-spawn is enabled, and side and icon stay as the spawner was created.
  if (pmnImpl->IsHorizontal()) {
    IMenuSpawner::SetTextOffset(pms, COMPACT_TEXT_OFFSET);
    IMenuSpawner::SetSpawnSide(pms, GNS_BOTTOM);
    IMenuSpawner::ShowSpawnIcon(pms, FALSE);
  } else {
    IMenuSpawner::EnableAutoSpawn(pms);
  }
  return Enrolled(pmn, pms);
}

IMenuSection *IMenuNode::AddSection(IMenuNode *pmn, const char *strCaption) {
  CMenuNode *pmnImpl = guiGetMenuNode(pmn);
  if (CODEGUARD_FAILS(pmnImpl != nullptr)) return nullptr;
  IMenuSection *pms = guiCreateMenuSection(pmnImpl, NewControlPlacement(), IDENT());
  IBaseControl::SetCaption(pms, strCaption);
  return Enrolled(pmn, pms);
}

IMenuSeparator *IMenuNode::AddSeparator(IMenuNode *pmn) {
  CMenuNode *pmnImpl = guiGetMenuNode(pmn);
  if (CODEGUARD_FAILS(pmnImpl != nullptr)) return nullptr;
  // A separator has no caption and no orientation set-up, so it goes straight from creation to
  // enrolment.
  return Enrolled(pmn, guiCreateMenuSeparator(pmnImpl, NewControlPlacement(), IDENT()));
}

BOOL IMenuNode::AddMenuControl(IMenuNode *pmn, CGuiNode *pgnControl) {
  CMenuNode *pmnImpl = guiGetMenuNode(pmn);
  if (CODEGUARD_FAILS(pmnImpl != nullptr)) return FALSE;
  if (CODEGUARD_FAILS(pgnControl != nullptr)) return FALSE;
  // The ordinal is set before the node sees the control, so an implementation of AddMenuControl
  // can already rely on it. Numbers come from the node's own counter for this group, which keeps
  // them in the order of enrolment.
  guiSetEnumClientNumber(pgnControl, MenuItemsGroup(), guiNextEnumHostNumber(pmnImpl, MenuItemsGroup()));
  return pmnImpl->AddMenuControl(pgnControl);
}

void IMenuNode::SelectItem(IMenuNode *pmn, CGuiNode *pgnControl) {
  CMenuNode *pmnImpl = guiGetMenuNode(pmn);
  if (CODEGUARD_FAILS(pmnImpl != nullptr)) return;
  pmnImpl->SelectItem(pgnControl);
}

INDEX IMenuNode::GetItemCount(IMenuNode *pmn) {
  CMenuNode *pmnImpl = guiGetMenuNode(pmn);
  if (CODEGUARD_FAILS(pmnImpl != nullptr)) return 0;
  return pmnImpl->GetItemCount();
}

SLONG IMenuNode::Fill(IMenuNode *pmn, CMenuFiller *pmf) {
  CMenuNode *pmnImpl = guiGetMenuNode(pmn);
  if (CODEGUARD_FAILS(pmnImpl != nullptr)) return 0;
  if (CODEGUARD_FAILS(pmf != nullptr)) return 0;
  // The filler gets the handle, not the implementation, because it appends through the static
  // functions above.
  return pmf->Fill(pmn);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CMenuFiller, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(IMenuNode, IGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(CMenuNode, CGuiNode, 1)
  MD_END_CLASS()
}
