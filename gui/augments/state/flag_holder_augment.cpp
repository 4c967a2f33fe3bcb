/*
 * Counts raises of named flags on an object and announces a flag when its count leaves zero.
 * guiAddObjectFlag finds or makes the holder; RaiseFlag then finds or appends the flag's record,
 * counts, and messages the host if needed. Nothing here lowers a flag, so counts only grow.
 */
#include "gui/augments/state/flag_holder_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/core/gui_args.h"

namespace {
IDENT Kind(void) { return IDENT::FromText("Augment.FlagHolder"); }

void StartFlagHolderAugment(void) { guiRegisterAugmentType<CFlagHolderAugment, IFlagHolderAugment>(Kind()); }

CFlagHolderAugment *AugmentOf(IFlagHolderAugment *pfha) { return guiAugmentOf<CFlagHolderAugment>(pfha); }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcFlagHolderAugment, "FlagHolderAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartFlagHolderAugment, nullptr)

CFlagHolderAugment::CFlagHolderAugment(void) {
  goa_idIdentifier = Kind();
  fha_aofFlags.SetGrowStep(1);
}

void IFlagHolderAugment::RaiseFlag(IFlagHolderAugment *pfha, IDENT idFlag) {
  CFlagHolderAugment *pfhaImpl = AugmentOf(pfha);
  if (CODEGUARD_FAILS(pfhaImpl != nullptr)) return;
  if (CODEGUARD_FAILS(idFlag != IDENT())) return;
  CStaticStackArray<CObjectFlag> &aof = pfhaImpl->fha_aofFlags;
  INDEX iFlag = 0;
  while (iFlag < aof.Count() && aof[iFlag].of_idFlag != idFlag) iFlag++;
  // The search ran to the end, so the flag is new; the record pushed now lands at iFlag, which the
  // code below relies on.
  if (iFlag == aof.Count()) {
    CObjectFlag &of = aof.Push();
    of.of_idFlag = idFlag;
    of.of_ctCount = 0;
  }
  // The old value decides: the first raise reads 0 and goes on, the second reads 1 and stops. As
  // the count is raised before the message, a handler that raises the same flag again does not
  // send it in a loop.
  if (aof[iFlag].of_ctCount++ != 0) return;
  CGuiObject *pgoHost = pfhaImpl->goa_pgoObject;
  // A holder without a host has counted the raise but has nobody to tell.
  if (pgoHost == nullptr) return;
  guiPushArguments();
  guiPushArgumentString(idFlag.GetText());
  guiSendMessageImpl(pgoHost, IDENT::FromText("Message.ObjectFlagged"));
  guiPopArguments();
}

IFlagHolderAugment *guiGetFlagHolderAugment(CGuiObject *pgo) {
  return guiGetObjectAugmentOfKind<IFlagHolderAugment>(pgo, Kind());
}

IFlagHolderAugment *guiAddFlagHolderAugment(CGuiObject *pgo) {
  if (CODEGUARD_FAILS(pgo != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetFlagHolderAugment(pgo) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<IFlagHolderAugment>(pgo, Kind());
}

void guiAddObjectFlag(CGuiObject *pgo, IDENT idFlag) {
  IFlagHolderAugment *pfha = guiGetFlagHolderAugment(pgo);
  // guiAddFlagHolderAugment would report an existing holder, hence the lookup first.
  if (pfha == nullptr) pfha = guiAddFlagHolderAugment(pgo);
  IFlagHolderAugment::RaiseFlag(pfha, idFlag);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CObjectFlag, 1)
    MD_MEMBER(IDENT, of_idFlag, 1, 0)
    MD_MEMBER(INDEX, of_ctCount, 2, 0)
  MD_END_CLASS()
  MD_CLASS(IFlagHolderAugment, IGuiObjectAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CFlagHolderAugment, CGuiObjectAugment, 1)
    MD_MEMBER(CStaticStackArray<CObjectFlag>, fha_aofFlags, 1, 0)
  MD_END_CLASS()
}
