/*
 * Fills a menu from the action stock of a target node. The filler keeps only a handle to the
 * target, and Fill reads the stock afresh on each call, so the items follow what the stock holds
 * at that time. Clone and CopyFrom carry the target over to another filler.
 */
#include "gui/augments/commands/action_stock_menu_filler.h"

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "gui/augments/commands/action_stock_augment.h"
#include "gui/core/nodes/gui_node.h"
#include "gui/core/nodes/gui_object.h"
#include "gui/dialogs/menus/menu_node.h"

CActionStockMenuFiller::CActionStockMenuFiller(CGuiNode *pgnTarget) : asmf_hgnTarget(pgnTarget) {}

// The result is 0 on both paths, so it does not tell a refused copy from a done one; after a
// refusal the old target stays.
SLONG CActionStockMenuFiller::CopyFrom(const CMenuFiller &mfOther) {
  // A filler of another class has no target to copy.
  if (CODEGUARD_FAILS(guiIsObjectOfType(&mfOther, mdGetType<CActionStockMenuFiller>()))) return 0;
  asmf_hgnTarget = static_cast<const CActionStockMenuFiller &>(mfOther).asmf_hgnTarget;
  return 0;
}

CMenuFiller *CActionStockMenuFiller::Clone(void) const {
  // The new filler passes to the caller. Its content comes from CopyFrom alone, so a new member
  // has to be added there.
  CActionStockMenuFiller *pasmf = new (mdGetType<CActionStockMenuFiller>()) CActionStockMenuFiller;
  pasmf->CopyFrom(*this);
  return pasmf;
}

SLONG CActionStockMenuFiller::Fill(IMenuNode *pmn) {
  CGuiNode *pgnTarget = asmf_hgnTarget.Get();
  if (CODEGUARD_FAILS(pgnTarget != nullptr)) return 0;
  IActionStockAugment *pasa = guiGetActionStockAugment(pgnTarget);
  if (CODEGUARD_FAILS(pasa != nullptr)) return 0;
  CStaticStackArray<IDENT> aidActions;
  IActionStockAugment::ListActions(pasa, aidActions);
  for (INDEX i = 0; i < aidActions.Count(); i++) {
    const IDENT idAction = aidActions[i];
    const IDENT idIcon = IActionStockAugment::GetIcon(pasa, idAction);
    const IDENT idCommand = IActionStockAugment::GetCommand(pasa, idAction);
    const IDENT idMessage = IActionStockAugment::GetMessage(pasa, idAction);
    // Held in a local, so the text pointer passed on below stays valid during the call.
    const CString strCaption = IActionStockAugment::GetCaption(pasa, idAction);
    const CCmdArgList *pcalArgs = IActionStockAugment::GetArgList(pasa, idAction);
    // The command wins over the message, as when the stock runs the action itself. An action with
    // neither gets no item, so a menu can have fewer items than the stock has actions.
    if (idCommand != IDENT()) {
      IMenuNode::AddItem(pmn, strCaption.Text(), idCommand, pcalArgs, idIcon);
    } else if (idMessage != IDENT()) {
      IMenuNode::AddMessageItem(pmn, strCaption.Text(), idMessage, pcalArgs, pgnTarget, idIcon);
    }
  }
  return 0;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(CActionStockMenuFiller, CMenuFiller, 1)
    MD_MEMBER(Handle<CGuiNode>, asmf_hgnTarget, 1, 0)
  MD_END_CLASS()
}
