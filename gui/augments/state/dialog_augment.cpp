/*
 * Keeps a dialog reachable from a node through an augment whose kind is registered at service
 * start. Adding goes through the creation helper, whose callback hands the new augment to the
 * setter; looking up finds it by the same identifier. The setter fills the reference once and does
 * not replace it.
 */
#include "gui/augments/state/dialog_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"

namespace {
IDENT Kind(void) { return IDENT::FromText("Augment.Dialog"); }

void StartDialogAugment(void) { guiRegisterAugmentType<CDialogAugment, IDialogAugment>(Kind()); }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcDialogAugment, "DialogAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC, &StartDialogAugment,
            nullptr)

CDialogAugment::CDialogAugment(void) { goa_idIdentifier = Kind(); }

void IDialogAugment::SetDialog(IDialogAugment *pda, CDialog *pdlg) {
  CDialogAugment *pdaImpl = guiAugmentOf<CDialogAugment>(pda);
  if (CODEGUARD_FAILS(pdaImpl != nullptr)) return;
  if (CODEGUARD_FAILS(pdlg != nullptr)) return;
  // A second call must not drop the counted reference to the dialog already held.
  if (CODEGUARD_FAILS(pdaImpl->da_pdlgDialog.Get() == nullptr)) return;
  pdaImpl->da_pdlgDialog = pdlg;
}

IDialogAugment *guiGetDialogAugment(CGuiNode *pgn) { return guiGetNodeAugmentOfKind<IDialogAugment>(pgn, Kind()); }

IDialogAugment *guiAddDialogAugment(CGuiNode *pgn, CDialog *pdlg) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  // One dialog augment per node keeps the lookup by kind unambiguous.
  if (CODEGUARD_FAILS(guiGetDialogAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<IDialogAugment>(
      pgn, Kind(), [pdlg](IDialogAugment *pda) { IDialogAugment::SetDialog(pda, pdlg); });
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IDialogAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CDialogAugment, CGNAugment, 1)
  MD_END_CLASS()
}
