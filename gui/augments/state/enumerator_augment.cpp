/*
 * Keeps a list of group records on an object, each with two independent numbers: the host's count
 * and the client's own number. The free functions take the object, find or make its augment and
 * pass the handle to the static methods, which work on the group's record. Writing makes a missing
 * augment and group, except that a reset through the object makes no augment; reading makes
 * neither.
 */
#include "gui/augments/state/enumerator_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"

namespace {
constexpr INDEX ENUM_GROUP_GROW_STEP = 16;

IDENT Kind(void) { return IDENT::FromText("Augment.Enumerator"); }

void StartEnumeratorAugment(void) { guiRegisterAugmentType<CEnumeratorAugment, IEnumeratorAugment>(Kind()); }

CEnumeratorAugment *AugmentOf(IEnumeratorAugment *pea) { return guiAugmentOf<CEnumeratorAugment>(pea); }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcEnumeratorAugment, "EnumeratorAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartEnumeratorAugment, nullptr)

CEnumeratorAugment::CEnumeratorAugment(void) {
  goa_idIdentifier = Kind();
  ea_aegGroups.SetGrowStep(ENUM_GROUP_GROW_STEP);
}

// Searches by identifier, so a group has one record. The reference is meant for immediate use, as
// in the callers here, since a further Push may move the records.
CEnumGroup &CEnumeratorAugment::ObtainGroup(IDENT idGroup) {
  for (INDEX i = 0; i < ea_aegGroups.Count(); i++) {
    if (ea_aegGroups[i].eg_idGroup == idGroup) return ea_aegGroups[i];
  }
  CEnumGroup &eg = ea_aegGroups.Push();
  eg.eg_idGroup = idGroup;
  // Zero makes the first increment in NextHostNumber give 1, while -1 tells a client without a
  // number from one numbered 0.
  eg.eg_iHostNumber = 0;
  eg.eg_iClientNumber = -1;
  return eg;
}

INDEX IEnumeratorAugment::GetClientNumber(IEnumeratorAugment *pea, IDENT idGroup) {
  CEnumeratorAugment *peaImpl = AugmentOf(pea);
  if (CODEGUARD_FAILS(peaImpl != nullptr)) return -1;
  // Searches by itself instead of calling ObtainGroup, so that asking about an unknown group does
  // not add it.
  for (INDEX i = 0; i < peaImpl->ea_aegGroups.Count(); i++) {
    if (peaImpl->ea_aegGroups[i].eg_idGroup == idGroup) return peaImpl->ea_aegGroups[i].eg_iClientNumber;
  }
  return -1;
}

void IEnumeratorAugment::SetClientNumber(IEnumeratorAugment *pea, IDENT idGroup, INDEX iNumber) {
  CEnumeratorAugment *peaImpl = AugmentOf(pea);
  if (CODEGUARD_FAILS(peaImpl != nullptr)) return;
  if (CODEGUARD_FAILS(idGroup != IDENT())) return;
  peaImpl->ObtainGroup(idGroup).eg_iClientNumber = iNumber;
}

void IEnumeratorAugment::ResetHostNumber(IEnumeratorAugment *pea, IDENT idGroup) {
  CEnumeratorAugment *peaImpl = AugmentOf(pea);
  if (CODEGUARD_FAILS(peaImpl != nullptr)) return;
  // The client number in the same record is left alone; the next number handed out is 1 again.
  peaImpl->ObtainGroup(idGroup).eg_iHostNumber = 0;
}

INDEX IEnumeratorAugment::NextHostNumber(IEnumeratorAugment *pea, IDENT idGroup) {
  CEnumeratorAugment *peaImpl = AugmentOf(pea);
  if (CODEGUARD_FAILS(peaImpl != nullptr)) return -1;
  // Counts first and answers after: a new group goes from 0 to 1 and answers 1, the next call
  // answers 2.
  return ++peaImpl->ObtainGroup(idGroup).eg_iHostNumber;
}

IEnumeratorAugment *guiGetEnumeratorAugment(CGuiObject *pgo) {
  return guiGetObjectAugmentOfKind<IEnumeratorAugment>(pgo, Kind());
}

IEnumeratorAugment *guiObtainEnumeratorAugment(CGuiObject *pgo) {
  if (CODEGUARD_FAILS(pgo != nullptr)) return nullptr;
  IEnumeratorAugment *pea = guiGetEnumeratorAugment(pgo);
  if (pea != nullptr) return pea;
  // A failed creation is reported by the creation itself.
  return guiCreateAttachedAugment<IEnumeratorAugment>(pgo, Kind());
}

INDEX guiGetEnumClientNumber(CGuiObject *pgo, IDENT idGroup) {
  IEnumeratorAugment *pea = guiGetEnumeratorAugment(pgo);
  return pea != nullptr ? IEnumeratorAugment::GetClientNumber(pea, idGroup) : -1;
}

void guiSetEnumClientNumber(CGuiObject *pgo, IDENT idGroup, INDEX iNumber) {
  // A failed obtain passes null on, which SetClientNumber reports and ignores.
  IEnumeratorAugment::SetClientNumber(guiObtainEnumeratorAugment(pgo), idGroup, iNumber);
}

INDEX guiNextEnumHostNumber(CGuiObject *pgo, IDENT idGroup) {
  return IEnumeratorAugment::NextHostNumber(guiObtainEnumeratorAugment(pgo), idGroup);
}

void guiResetEnumHostNumber(CGuiObject *pgo, IDENT idGroup) {
  IEnumeratorAugment *pea = guiGetEnumeratorAugment(pgo);
  if (pea != nullptr) IEnumeratorAugment::ResetHostNumber(pea, idGroup);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CEnumGroup, 1)
    MD_MEMBER(IDENT, eg_idGroup, 1, 0)
    MD_MEMBER(INDEX, eg_iHostNumber, 2, 0)
    MD_MEMBER(INDEX, eg_iClientNumber, 3, 0)
  MD_END_CLASS()
  MD_CLASS(IEnumeratorAugment, IGuiObjectAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CEnumeratorAugment, CGuiObjectAugment, 1)
    MD_MEMBER(CStaticStackArray<CEnumGroup>, ea_aegGroups, 1, 0)
  MD_END_CLASS()
}
