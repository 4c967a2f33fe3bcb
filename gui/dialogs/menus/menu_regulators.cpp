/*
 * Confines mouse, keys and shortcuts to the open menus and carries out the keyboard steps through
 * a menu. The three regulators share one test, guiIsNodeInMenuHierarchy, which asks whether a node
 * belongs to the root menu or to its master. A mouse press is noted in the pre pass, let through
 * to the nodes, and judged in the post pass by a hit test that may close the whole chain. Key
 * commands arrive with the panel as an untyped context, are checked and then passed to the
 * navigation functions, which share Highlight.
 */
#include "gui/dialogs/menus/menu_regulators.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "gui/augments/activation/activation_requests.h"
#include "gui/augments/activation/master_augment.h"
#include "gui/augments/state/selection_augment.h"
#include "gui/core/input/command_handler.h"
#include "gui/core/input/command_router.h"
#include "gui/core/input/gui_events.h"
#include "gui/core/gui_startup.h"
#include "gui/core/nodes/node_functions.h"
#include "gui/core/nodes/node_layout.h"
#include "gui/dialogs/debugger/debug_command_handler.h"
#include "gui/dialogs/menus/menu_item.h"
#include "gui/dialogs/menus/menu_panel.h"

namespace {
IDENT PanelHandler(void) { return IDENT::FromText("CommandHandler.MenuPanel"); }

BOOL IsRelease(MouseEventType met) { return met == MET_LMOUSE_UP || met == MET_RMOUSE_UP || met == MET_MMOUSE_UP; }

// Collapses the chain from the innermost menu and ends the root.
void CloseAllMenus(void) {
  // The message goes to the innermost panel first, while the chain is still whole.
  IMenuPanel *pmpiInnermost = guiGetInnermostMenuPanel();
  if (pmpiInnermost != nullptr)
    guiFireEvent(guiGetTypedImpl<CGuiNode>(pmpiInnermost), IDENT::FromText("Message.ColapseMenuHierarchy"));
  // The root is looked up again after the event, and tested for termination, because handling the
  // message may already have ended it.
  CMenuPanel *pmpRoot = guiGetRootMenu();
  if (pmpRoot != nullptr && !guiIsNodeTerminated(pmpRoot)) guiTerminateNode(pmpRoot);
}

BOOL IsSelectable(CGuiNode *pgn) { return guiGetSelectionAugment(pgn) != nullptr; }

// The command's panel: the context the router passes.
CMenuPanel *PanelOfContext(void *pvContext) {
  CObject *pobj = static_cast<CObject *>(pvContext);
  // The context is untyped, so the type is checked before the cast down to the panel.
  if (CODEGUARD_FAILS(guiIsObjectOfType(pobj, mdGetType<CMenuPanel>()))) return nullptr;
  return static_cast<CMenuPanel *>(pobj);
}

// Turns a step without a result into a command function. The answer is 1 for a valid panel even if
// the step found nothing to highlight.
template <void (*Step)(CMenuPanel *)> ULONG RunStep(void *pvContext) {
  CMenuPanel *pmp = PanelOfContext(pvContext);
  if (pmp == nullptr) return 0;
  Step(pmp);
  return 1;
}

// Unlike RunStep this passes on whether somebody took the request, so on a root menu the command
// answers 0.
ULONG CollapseCommand(void *pvContext) {
  CMenuPanel *pmp = PanelOfContext(pvContext);
  return pmp != nullptr && guiCollapseMenuPanel(pmp) ? 1 : 0;
}

// The first selectable control from the index on in the direction, wrapping
// when asked, for at most the list's length; null at a control that is gone.
void Highlight(CMenuPanel *pmp, INDEX iStart, INDEX iStep, BOOL bWrap, INDEX iStopAt) {
  const INDEX ct = pmp->mp_ahgnControls.Count();
  INDEX i = iStart;
  // The bound on visits ends the search after one round when nothing is selectable; an empty list
  // is not entered at all.
  for (INDEX iVisited = 0; iVisited < ct; iVisited++) {
    if (i < 0 || i >= ct) {
      if (!bWrap) return;
      i = i < 0 ? ct - 1 : 0;
    }
    // With wrapping on, arriving at the current item means that no other one was found, and the
    // highlight stays. A stop index of -1 matches nothing, as i is in range here.
    if (i == iStopAt) return;
    CGuiNode *pgn = pmp->ControlAt(i);
    if (pgn == nullptr) return;
    if (IsSelectable(pgn)) {
      pmp->SelectItem(pgn);
      return;
    }
    i += iStep;
  }
}

// Answers -1 both without a highlight and when the highlighted control is not in the list; the
// callers then start from an end.
INDEX SelectedIndex(CMenuPanel *pmp) {
  CGuiNode *pgnSelected = pmp->Selected();
  if (pgnSelected == nullptr) return -1;
  for (INDEX i = 0; i < pmp->mp_ahgnControls.Count(); i++) {
    if (pmp->ControlAt(i) == pgnSelected) return i;
  }
  return -1;
}
}  // namespace

BOOL guiIsNodeInMenuHierarchy(CGuiNode *pgn, BOOL bMasterItself) {
  CMenuPanel *pmpRoot = guiGetRootMenu();
  // The test for a root comes before the null test, so without a menu even a null node passes.
  if (pmpRoot == nullptr || pgn == pmpRoot) return TRUE;
  if (pgn == nullptr) return FALSE;
  // The search runs against the root menu, or against its master when the root grants access to
  // it.
  CGuiNode *pgnReference = pmpRoot;
  CGuiNode *pgnMaster = guiGetNodeMaster(pmpRoot);
  if (pgnMaster != nullptr && pmpRoot->mp_bAllowMasterAccess) {
    if (bMasterItself && pgn == pgnMaster) return TRUE;
    pgnReference = pgnMaster;
  }
  return guiFindMasterNode(pgn, pgnReference, TRUE);
}

SLONG CMenuMouseRegulator::PreMouse(MouseEventType met) {
  if (guiIsMenuMousePress(met)) mmr_bMBDReceived = TRUE;
  return 0;
}

BOOL CMenuMouseRegulator::AllowNode(CGuiNode *pgn, MouseEventType met) {
  // Presses reach everything, so that the post pass sees where they went.
  if (guiIsMenuMousePress(met)) return TRUE;
  return guiIsNodeInMenuHierarchy(pgn, TRUE);
}

SLONG CMenuMouseRegulator::PostMouse(MouseEventType met) {
  if (guiIsMenuMousePress(met)) {
    // The flag starts FALSE, so a press already under way when the regulator was added, such as
    // the one that opened the menu, does not close it again.
    if (!mmr_bMBDReceived) return 0;
    mmr_bMBDReceived = FALSE;
    CStaticStackArray<CGuiNode *> apgn;
    guiHitTestFromRoot(apgn, guiGetCursorPosition());
    // One panel among the hit nodes is enough to keep the menus, so a press on a heading or
    // separator inside a menu closes nothing. A press on the master outside the panels does close
    // them.
    for (INDEX i = 0; i < apgn.Count(); i++) {
      if (guiAsMenuPanel(apgn[i]) != nullptr) return 0;
    }
    // Closing deletes this regulator: nothing of it is touched afterwards.
    CloseAllMenus();
    return 0;
  }
  if (IsRelease(met)) {
    CMenuPanel *pmpRoot = guiGetRootMenu();
    // Releases matter only to a root menu with a master; without one, letting go of a button
    // leaves the menus open.
    if (pmpRoot == nullptr || guiGetNodeMaster(pmpRoot) == nullptr) return 0;
    CStaticStackArray<CGuiNode *> apgn;
    guiHitTestFromRoot(apgn, guiGetCursorPosition());
    for (INDEX i = apgn.Count() - 1; i >= 0; i--) {
      // The probe event makes AllowNode judge the node by its place in the hierarchy. If no hit
      // node passes, or nothing was hit, the menus close.
      if (AllowNode(apgn[i], MET_MOUSE_PROBE)) return 0;
    }
    CloseAllMenus();
  }
  return 0;
}

SLONG CMenuKeyboardRegulator::Key(KeyboardEventType, SLONG, SLONG) { return 0; }

// Keys do not reach the master itself, only what lies in it.
BOOL CMenuKeyboardRegulator::AllowNode(CGuiNode *pgn) { return guiIsNodeInMenuHierarchy(pgn, FALSE); }

// Commands themselves are not restricted; ShortcutFilter does the confining.
BOOL CMenuCommandRegulator::CommandFilter(CCommandRouter *) { return TRUE; }

// While a menu is open only the menus' shortcuts (and the global and debug
// ones) act; those of the application's windows are off.
BOOL CMenuCommandRegulator::ShortcutFilter(CCommandRouter *pcr) {
  if (pcr == nullptr) return FALSE;
  if (pcr == guiGetSuperCommandRouter()) return TRUE;
  CCommandHandler *pchDebug = guiGetGuiDebugHandler();
  if (pchDebug != nullptr && pcr->cr_pfGetHandler != nullptr && pcr->cr_pfGetHandler(pcr->cr_pvContext) == pchDebug) {
    return TRUE;
  }
  CObject *pobjOwner = CCommandRouter::GetOwner(pcr);
  // A router whose owner is not a node has no place in the hierarchy, so its shortcuts are off.
  // The check also has to precede the cast below.
  if (!guiIsObjectOfType(pobjOwner, mdGetType<CGuiNode>())) return FALSE;
  return guiIsNodeInMenuHierarchy(static_cast<CGuiNode *>(pobjOwner), TRUE);
}

// Headings and separators get no selection augment and are passed over: with a heading at 0 and an
// item at 1, the item is highlighted.
void guiGotoFirstMenuItem(CMenuPanel *pmp) { Highlight(pmp, 0, 1, FALSE, -1); }

void guiGotoLastMenuItem(CMenuPanel *pmp) { Highlight(pmp, pmp->mp_ahgnControls.Count() - 1, -1, FALSE, -1); }

void guiGotoNextMenuItem(CMenuPanel *pmp) {
  const INDEX ct = pmp->mp_ahgnControls.Count();
  const INDEX iSelected = SelectedIndex(pmp);
  // With 4 controls, a highlight at 1 starts the search at 2, while one at 3, or none, starts it
  // at 0.
  const INDEX iStart = iSelected < 0 || iSelected == ct - 1 ? 0 : iSelected + 1;
  Highlight(pmp, iStart, 1, TRUE, iSelected);
}

void guiGotoPrevMenuItem(CMenuPanel *pmp) {
  const INDEX ct = pmp->mp_ahgnControls.Count();
  const INDEX iSelected = SelectedIndex(pmp);
  // The mirror of the next step: with 4 controls, a highlight at 2 starts at 1, while one at 0, or
  // none, starts at 3.
  const INDEX iStart = iSelected <= 0 ? ct - 1 : iSelected - 1;
  Highlight(pmp, iStart, -1, TRUE, iSelected);
}

void guiExecuteMenuItem(CMenuPanel *pmp) {
  CGuiNode *pgnSelected = pmp->Selected();
  if (pgnSelected != nullptr) guiSendMessage(pgnSelected, IDENT::FromText("Message.Execute"));
}

void guiCancelMenuPanel(CMenuPanel *pmp) {
  // A nonzero answer means that the receiver has dealt with the panel, so it is not touched again.
  // Otherwise it is ended here, and activation is restored after that.
  if (guiFireEvent(pmp, IDENT::FromText("Message.DestroyMenuRequest")) != 0) return;
  guiTerminateNode(pmp);
  guiRestoreActivation(FALSE);
}

BOOL guiCollapseMenuPanel(CMenuPanel *pmp) {
  return guiFireEvent(pmp, IDENT::FromText("Message.ColapseMenuRequest")) != 0;
}

void guiRegisterMenuPanelCommands(void) {
  // An existing handler is left alone, so repeated calls do not register the commands twice.
  if (guiFindCommandHandler(PanelHandler()) != nullptr) return;
  CCommandHandler *pch = guiGetCommandHandler(PanelHandler());
  const struct {
    const char *strCommand;
    const char *strTooltip;
    GuiCommandExecute pfExecute;
    ULONG aulKeys[2];
    CommandActivationEvent cae;
  } acmd[] = {
      {"Command.GotoFirstMenuItem", "Goto first menu item", &RunStep<&guiGotoFirstMenuItem>, {134, 0}, CAE_KEYPRESS},
      {"Command.GotoLastMenuItem", "Goto last menu item", &RunStep<&guiGotoLastMenuItem>, {135, 0}, CAE_KEYPRESS},
      {"Command.GotoNextMenuItem", "Goto next menu item", &RunStep<&guiGotoNextMenuItem>, {129, 0}, CAE_PRESSANDHELD},
      {"Command.GotoPrevMenuItem", "Goto prev menu item", &RunStep<&guiGotoPrevMenuItem>, {128, 0}, CAE_PRESSANDHELD},
      {"Command.ExecuteMenuItem", "Execute active menu item", &RunStep<&guiExecuteMenuItem>, {101, 165}, CAE_KEYPRESS},
      {"Command.CancelMenuPanel", "Close active menu panel", &RunStep<&guiCancelMenuPanel>, {96, 0}, CAE_PRESSANDHELD},
      {"Command.ColapseMenuPanel", "Colapse menu panel", &CollapseCommand, {130, 0}, CAE_PRESSANDHELD},
  };
  for (const auto &cmd : acmd) {
    guiRegisterCommand(pch, cmd.strCommand, cmd.strTooltip, "", cmd.pfExecute, nullptr);
    for (ULONG ulKey : cmd.aulKeys) {
      // A zero marks an unused key slot in the table.
      if (ulKey != 0) guiRegisterShortcut(pch, cmd.strCommand, "", ulKey, cmd.cae, nullptr);
    }
  }
}

MD_DECLARATIONS(DovuvaDuz) {
  // The press flag is excluded from saving, as it means something only between a pre pass and its
  // post pass.
  MD_CLASS(CMenuMouseRegulator, CMouseRegulator, 1)
    MD_MEMBER(BOOL, mmr_bMBDReceived, 1, SMF_DONTSAVE)
  MD_END_CLASS()
  MD_CLASS(CMenuKeyboardRegulator, CKeyboardRegulator, 1)
  MD_END_CLASS()
  MD_CLASS(CMenuCommandRegulator, CCommandRegulator, 1)
  MD_END_CLASS()
}
