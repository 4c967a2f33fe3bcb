/*
 * Stores a layout hint on a node, either a fixed pixel length or a weight, and works out a
 * weighted sibling's share in pixels. Service start registers the augment type under the same
 * identifier that the constructor stamps on each object and that the lookup searches for. The
 * static accessors first resolve the handle to the implementation object. The type field decides
 * which of the two stored values is current, and asking for the other one is a report.
 */
#include "gui/augments/layout/size_hint_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"

namespace {
IDENT Kind(void) { return IDENT::FromText("Augment.SizeHint"); }

void StartSizeHintAugment(void) { guiRegisterAugmentType<CSizeHintAugment, ISizeHintAugment>(Kind()); }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcSizeHintAugment, "SizeHintAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartSizeHintAugment, nullptr)

CSizeHintAugment::CSizeHintAugment(void) { goa_idIdentifier = Kind(); }

void ISizeHintAugment::SetFixed(ISizeHintAugment *psha, SLONG slPixels) {
  CSizeHintAugment *pshaImpl = guiAugmentOf<CSizeHintAugment>(psha);
  if (CODEGUARD_FAILS(pshaImpl != nullptr)) return;
  pshaImpl->sha_shtType = SHT_FIXED;
  pshaImpl->sha_slFixedSize = slPixels;
}

void ISizeHintAugment::SetWeighted(ISizeHintAugment *psha, FLOAT fWeight) {
  CSizeHintAugment *pshaImpl = guiAugmentOf<CSizeHintAugment>(psha);
  if (CODEGUARD_FAILS(pshaImpl != nullptr)) return;
  pshaImpl->sha_shtType = SHT_WEIGHTED;
  pshaImpl->sha_fWeightSize = fWeight;
}

SizeHintType ISizeHintAugment::GetType(ISizeHintAugment *psha) {
  CSizeHintAugment *pshaImpl = guiAugmentOf<CSizeHintAugment>(psha);
  // -1 matches no enumerator, so a bad handle cannot be mistaken for SHT_FIXED, which is 0.
  if (CODEGUARD_FAILS(pshaImpl != nullptr)) return SizeHintType(-1);
  return pshaImpl->sha_shtType;
}

SLONG ISizeHintAugment::GetFixedSize(ISizeHintAugment *psha) {
  CSizeHintAugment *pshaImpl = guiAugmentOf<CSizeHintAugment>(psha);
  if (CODEGUARD_FAILS(pshaImpl != nullptr)) return -1;
  // The pixels stay stored after a switch to a weight, so the type is tested first and a stale
  // size is not handed out.
  if (CODEGUARD_FAILS(pshaImpl->sha_shtType == SHT_FIXED)) return 0;
  return pshaImpl->sha_slFixedSize;
}

FLOAT ISizeHintAugment::GetWeight(ISizeHintAugment *psha) {
  CSizeHintAugment *pshaImpl = guiAugmentOf<CSizeHintAugment>(psha);
  if (CODEGUARD_FAILS(pshaImpl != nullptr)) return -1.0f;
  if (CODEGUARD_FAILS(pshaImpl->sha_shtType == SHT_WEIGHTED)) return 0.0f;
  return pshaImpl->sha_fWeightSize;
}

ISizeHintAugment *guiGetSizeHintAugment(CGuiNode *pgn) {
  return guiGetNodeAugmentOfKind<ISizeHintAugment>(pgn, Kind());
}

ISizeHintAugment *guiAddSizeHintAugment(CGuiNode *pgn, SLONG slPixels) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  // One hint per node: a second add is refused and leaves the existing hint's values as they were.
  if (CODEGUARD_FAILS(guiGetSizeHintAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<ISizeHintAugment>(
      pgn, Kind(), [slPixels](ISizeHintAugment *psha) { ISizeHintAugment::SetFixed(psha, slPixels); });
}

// The guard is a negated comparison so that a NaN total, which fails every ordered comparison,
// also shares nothing.
SLONG guiGetSizeHintShare(FLOAT fWeight, FLOAT fTotalWeight, SLONG slRemaining) {
  // Weights that add up to nothing (all 0) share nothing instead of dividing
  // by zero.
  if (!(fTotalWeight > 0.0f) || slRemaining <= 0) return 0;
  // The cast truncates, so shares can add up to less than the remainder: 100 pixels over three
  // weights of 1 give 33 each and leave 1 over.
  return SLONG(FLOAT(slRemaining) * (fWeight / fTotalWeight));
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(SizeHintType, 0)
    MD_VALUE(SHT_FIXED, "Fixed")
    MD_VALUE(SHT_WEIGHTED, "Weighted")
    MD_VALUE(SHT_AUTO, "Auto")
  MD_END_ENUM()
  MD_CLASS(ISizeHintAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CSizeHintAugment, CGNAugment, 1)
    MD_MEMBER(SizeHintType, sha_shtType, 1, 0)
    MD_MEMBER(SLONG, sha_slFixedSize, 2, 0)
    MD_MEMBER(FLOAT, sha_fWeightSize, 3, 0)
  MD_END_CLASS()
}
