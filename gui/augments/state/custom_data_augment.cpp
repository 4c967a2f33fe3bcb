/*
 * Makes the augment type known by its identifier at service start and ties the holder's life to
 * the augment's: the constructor leaves the holder null, and the destructor frees whichever one
 * the member points to by then.
 */
#include "gui/augments/state/custom_data_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"

namespace {
IDENT Kind(void) { return IDENT::FromText("Augment.CustomData"); }

void StartCustomDataAugment(void) { guiRegisterAugmentType<CCustomDataAugment, ICustomDataAugment>(Kind()); }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcCustomDataAugment, "CustomDataAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartCustomDataAugment, nullptr)

CCustomDataAugment::CCustomDataAugment(void) { goa_idIdentifier = Kind(); }

CCustomDataAugment::~CCustomDataAugment(void) {
  // An augment that never got a holder has nothing to free.
  if (cda_pcdhHolder != nullptr) guiDeleteCustomDataHolder(cda_pcdhHolder);
  cda_pcdhHolder = nullptr;
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(ICustomDataAugment, IGuiObjectAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CCustomDataAugment, CGuiObjectAugment, 1)
    MD_MEMBER(CCustomDataHolder *, cda_pcdhHolder, 1, SMF_OWNED)
  MD_END_CLASS()
}
