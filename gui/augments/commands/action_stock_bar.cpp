/*
 * Shows the actions of a target node's stock as a strip of buttons and keeps it in step with that
 * stock. OnIdle compares the stock's age with the one remembered from the last build, and Rebuild
 * then terminates the old buttons, makes new ones and places the strip along its side. AddButton
 * copies the icon and the command or message into each button, so a pressed button works through
 * its own command augment and not through the stock. SetTarget only marks the age as unseen, while
 * SetSide rebuilds at once.
 */
#include "gui/augments/commands/action_stock_bar.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/commands/action_stock_augment.h"
#include "gui/augments/decorators/base_decorator.h"
#include "gui/augments/commands/command_augment.h"
#include "gui/controls/basic/base_control.h"
#include "gui/controls/basic/control_interface.h"

namespace {
// Buttons are 14 pixels wide and 13 apart, so neighbours share a column;
// one pixel stays free around them.
constexpr SLONG BUTTON_WIDTH = 14;
constexpr SLONG BUTTON_STEP = 13;
constexpr SLONG BAR_MARGIN = 1;
// Stands for "not built yet". Zero would not do, because a new stock without actions has the age 0
// and would look already seen.
constexpr ULONG AGE_UNSEEN = 0xFFFFFFFFu;

IDENT Kind(void) { return IDENT::FromText("AuxNode.ActionStockBar"); }

void StartActionStockBar(void) { guiRegisterNodeKind<CActionStockBar, IActionStockBar>(Kind()); }

// The button of one stock action, right to left from the bar's right edge.
void AddButton(CActionStockBar *pasb, IActionStockAugment *pasa, IDENT idAction, INDEX iButton, CGuiNode *pgnTarget) {
  // The distance from the bar's right edge to the button's right edge. Buttons 0, 1 and 2 get 1,
  // 14 and 27, and their left edges lie 14 further in, at 15, 28 and 41.
  const SLONG slW = BAR_MARGIN + BUTTON_STEP * iButton;
  const CGNodeRect rc(CGNCGlued(slW + BUTTON_WIDTH), CGNCFixed(BAR_MARGIN), CGNCGlued(slW), CGNCGlued(BAR_MARGIN));
  CGuiNode *pgnButton = guiCreateControlImpl(pasb, IDENT::FromText("Control.Button_Flat"), rc, IDENT());
  if (pgnButton == nullptr) return;
  // The type is tested before the cast. A node of another class is kept as a button and can still
  // get its action, but no caption or icon is set.
  CBaseControl *pbc =
      guiIsObjectOfType(pgnButton, mdGetType<CBaseControl>()) ? static_cast<CBaseControl *>(pgnButton) : nullptr;
  if (pbc != nullptr) {
    guiSetControlCaption(pbc, CString(""));
    guiSetControlIcon(pbc, IActionStockAugment::GetIcon(pasa, idAction), IDENT());
  }
  // Recorded before the command augment is looked up, so TerminateButtons also reaches a button
  // that turns out to have none.
  pasb->asb_ahgnButtons.Push() = hdlPointerToHandle(pgnButton);
  ICommandAugment *pca = guiGetCommandAugment(pgnButton);
  if (pca == nullptr) return;
  const IDENT idCommand = IActionStockAugment::GetCommand(pasa, idAction);
  const IDENT idMessage = IActionStockAugment::GetMessage(pasa, idAction);
  const CCmdArgList *pcalArgs = IActionStockAugment::GetArgList(pasa, idAction);
  // The command goes first, as in the stock's Execute. The message is aimed at the target node and
  // not at the button, and an action with neither leaves the button without one.
  if (idCommand != IDENT()) {
    ICommandAugment::SetCommand(pca, idCommand, pcalArgs);
  } else if (idMessage != IDENT()) {
    ICommandAugment::SetMessage(pca, idMessage, pcalArgs, pgnTarget);
  }
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcActionStockBar, "ActionStockBar", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartActionStockBar, nullptr)

CActionStockBar::CActionStockBar(void) { asb_ahgnButtons.SetGrowStep(16); }

void CActionStockBar::TerminateButtons(void) {
  for (INDEX i = asb_ahgnButtons.Count() - 1; i >= 0; i--) {
    CGuiNode *pgn = static_cast<CGuiNode *>(hdlHandleToPointer(asb_ahgnButtons[i]));
    // A button may have gone or been terminated by other means since it was made, so each handle
    // is resolved again before use.
    if (pgn != nullptr && !guiIsNodeTerminated(pgn)) guiTerminateNode(pgn);
  }
  asb_ahgnButtons.ssa_ctUsed = 0;
}

void CActionStockBar::Rebuild(void) {
  TerminateButtons();
  // Without a target or a stock the size stays 0, and the code below still places the strip with
  // it.
  asb_slSize = 0;
  CGuiNode *pgnTarget = asb_hgnTarget.Get();
  IActionStockAugment *pasa = pgnTarget != nullptr ? guiGetActionStockAugment(pgnTarget) : nullptr;
  if (pasa != nullptr) {
    CStaticStackArray<IDENT> aidActions;
    IActionStockAugment::ListActions(pasa, aidActions);
    // An empty stock is seen too, so the next idle pass does not rebuild it
    // again; the placement stays.
    if (aidActions.Count() == 0) {
      asb_ulLastStockAge = IActionStockAugment::GetAge(pasa);
      return;
    }
    // Three actions give 13 * 3 + 2 * 1 = 41 pixels.
    asb_slSize = BUTTON_STEP * aidActions.Count() + 2 * BAR_MARGIN;
    for (INDEX i = 0; i < aidActions.Count(); i++) AddButton(this, pasa, aidActions[i], i, pgnTarget);
    asb_ulLastStockAge = IActionStockAugment::GetAge(pasa);
  }
  CGNodeRect rc;
  if (guiGetStripPlacement(asb_gns, asb_slSize, rc)) guiApplyNodePlacement(this, rc);
}

// The offered box is remembered for ComputeBox but not reduced, which is why the parent's content
// keeps its full area beneath the bar.
void CActionStockBar::AdjustParentClientBox(Box2l &boxClient) { asb_boxPhysical = boxClient; }

void CActionStockBar::ComputeBox(Box2l &boxOut) { guiResolveInOfferedBox(this, asb_boxPhysical, boxOut); }

BOOL CActionStockBar::IsNonClient(void) { return TRUE; }

BOOL CActionStockBar::OnIdle(void) {
  CGuiNode *pgnTarget = asb_hgnTarget.Get();
  IActionStockAugment *pasa = pgnTarget != nullptr ? guiGetActionStockAugment(pgnTarget) : nullptr;
  if (pasa == nullptr) {
    // This repeats on every idle pass without a stock, but after the first pass the handle list is
    // empty and there is nothing left to terminate.
    TerminateButtons();
    return FALSE;
  }
  // The test is for a different age and not a greater one, so it also holds for AGE_UNSEEN and for
  // a new target whose stock is younger.
  if (IActionStockAugment::GetAge(pasa) == asb_ulLastStockAge) return FALSE;
  Rebuild();
  return TRUE;
}

void IActionStockBar::SetTarget(IActionStockBar *pasbi, CGuiNode *pgnTarget) {
  CActionStockBar *pasb = guiGetTypedImpl<CActionStockBar>(pasbi);
  if (CODEGUARD_FAILS(pasb != nullptr)) return;
  pasb->asb_hgnTarget = pgnTarget;
  pasb->asb_ulLastStockAge = AGE_UNSEEN;
}

void IActionStockBar::SetSide(IActionStockBar *pasbi, GNodeSide gns) {
  CActionStockBar *pasb = guiGetTypedImpl<CActionStockBar>(pasbi);
  if (CODEGUARD_FAILS(pasb != nullptr)) return;
  pasb->asb_gns = gns;
  pasb->Rebuild();
}

IActionStockBar *guiCreateActionStockBar(CGuiNode *pgnParent, CGuiNode *pgnTarget, GNodeSide gns, IDENT idIdentifier) {
  return guiCreateNodeOfKind<IActionStockBar>(pgnParent, Kind(), [&](IActionStockBar *pasbi, CGuiNode *pgn) {
    // The target has to be set before the side, because SetSide rebuilds at once and would
    // otherwise find no stock to show.
    guiSetNodeIdentifier(pgn, idIdentifier);
    IActionStockBar::SetTarget(pasbi, pgnTarget);
    IActionStockBar::SetSide(pasbi, gns);
  });
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IActionStockBar, IGuiNode, 1)
  MD_END_CLASS()
  MD_CLASS(CActionStockBar, CGuiNode, 1)
    MD_MEMBER(GNodeSide, asb_gns, 1, 0)
    MD_MEMBER(SLONG, asb_slSize, 2, 0)
    MD_MEMBER(Box2l, asb_boxPhysical, 3, 0)
    MD_MEMBER(ULONG, asb_ulLastStockAge, 4, 0)
    MD_MEMBER(Handle<CGuiNode>, asb_hgnTarget, 5, 0)
  MD_END_CLASS()
}
