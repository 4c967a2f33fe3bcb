/*
 * Answers a node's persistence identifier, asking the augment before the node itself; the augment
 * type is registered at service start, and its value is only read here, being set through the
 * registered members.
 */
#include "gui/augments/state/identifier_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"

namespace {
IDENT Kind(void) { return IDENT::FromText("Augment.Identifier"); }

void StartIdentifierAugment(void) { guiRegisterAugmentType<CIdentifierAugment, IIdentifierAugment>(Kind()); }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcIdentifierAugment, "IdentifierAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartIdentifierAugment, nullptr)

CIdentifierAugment::CIdentifierAugment(void) { goa_idIdentifier = Kind(); }

IDENT IIdentifierAugment::GetIdentifier(IIdentifierAugment *pia) {
  CIdentifierAugment *piaImpl = guiAugmentOf<CIdentifierAugment>(pia);
  // The empty identifier is also a possible stored value, so the answer alone does not tell a bad
  // handle from an identifier that was never set.
  if (CODEGUARD_FAILS(piaImpl != nullptr)) return IDENT();
  return piaImpl->ia_idIdentifier;
}

IIdentifierAugment *guiGetIdentifierAugment(CGuiNode *pgn) {
  return guiGetNodeAugmentOfKind<IIdentifierAugment>(pgn, Kind());
}

IDENT guiGetNodeFullIdentifier(CGuiNode *pgn) {
  // A null node skips the augment lookup and goes on to guiGetNodeIdentifier.
  IIdentifierAugment *pia = pgn != nullptr ? guiGetIdentifierAugment(pgn) : nullptr;
  if (pia != nullptr) return IIdentifierAugment::GetIdentifier(pia);
  return guiGetNodeIdentifier(pgn);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_CLASS(IIdentifierAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CIdentifierAugment, CGNAugment, 1)
    MD_MEMBER(IDENT, ia_idIdentifier, 1, 0)
    MD_MEMBER(BOOL, ia_bLeafCombiner, 2, 0)
    MD_MEMBER(BOOL, ia_bRecursiveCombine, 3, 0)
  MD_END_CLASS()
}
