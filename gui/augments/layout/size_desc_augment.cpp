/*
 * Holds the sizing wishes for a node and answers a layout's questions about them through static
 * getters. Each size override is a value with a flag beside it, and the value is ignored until its
 * flag is set. The minimum and the desired size share one helper, which prefers the forced size to
 * the node's own, while the maximum comes from its override alone. Nothing is cached and no layout
 * is triggered here: a changed member shows in the next call.
 */
#include "gui/augments/layout/size_desc_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/core/nodes/node_functions.h"

namespace {
IDENT Kind(void) { return IDENT::FromText("Augment.SizeDesc"); }

// Zero could not mark a missing size, since (0, 0) is what the size members start with and can be
// forced like any other value.
constexpr Vector2l NO_SIZE = {-1, -1};

void StartSizeDescAugment(void) { guiRegisterAugmentType<CSizeDescAugment, ISizeDescAugment>(Kind()); }
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcSizeDescAugment, "SizeDescAugment", "DovuvaDUZ", 1, 100, SST_AUTOMATIC,
            &StartSizeDescAugment, nullptr)

CSizeDescAugment::CSizeDescAugment(void) { goa_idIdentifier = Kind(); }

Vector2l CSizeDescAugment::DesiredSize(void) {
  // The override comes before the test for a node, so a forced size is returned even while the
  // augment has none.
  if (sda_bForceDesiredSize) return sda_vDesiredSize;
  if (gna_pgnNode == nullptr) return NO_SIZE;
  // Set beforehand so that v has a defined value, meaning no size, even if the query writes
  // nothing.
  Vector2l v = NO_SIZE;
  guiGetNodeDesiredSize(v, gna_pgnNode);
  return v;
}

NodeSizeDesc ISizeDescAugment::GetSizeDescH(ISizeDescAugment *psda) {
  CSizeDescAugment *psdaImpl = guiAugmentOf<CSizeDescAugment>(psda);
  if (CODEGUARD_FAILS(psdaImpl != nullptr)) return NSD_AUTO;
  return psdaImpl->sda_nsdH;
}

NodeSizeDesc ISizeDescAugment::GetSizeDescV(ISizeDescAugment *psda) {
  CSizeDescAugment *psdaImpl = guiAugmentOf<CSizeDescAugment>(psda);
  if (CODEGUARD_FAILS(psdaImpl != nullptr)) return NSD_AUTO;
  return psdaImpl->sda_nsdV;
}

FLOAT ISizeDescAugment::GetParamH(ISizeDescAugment *psda) {
  CSizeDescAugment *psdaImpl = guiAugmentOf<CSizeDescAugment>(psda);
  if (CODEGUARD_FAILS(psdaImpl != nullptr)) return 0.0f;
  // The bare number means nothing without GetSizeDescH: 40 is forty pixels under NSD_FIXED but a
  // weight of forty under NSD_WEIGHT. The vertical pair works the same way.
  return psdaImpl->sda_fParamH;
}

FLOAT ISizeDescAugment::GetParamV(ISizeDescAugment *psda) {
  CSizeDescAugment *psdaImpl = guiAugmentOf<CSizeDescAugment>(psda);
  if (CODEGUARD_FAILS(psdaImpl != nullptr)) return 0.0f;
  return psdaImpl->sda_fParamV;
}

void ISizeDescAugment::SetDesiredIsMin(ISizeDescAugment *psda) {
  CSizeDescAugment *psdaImpl = guiAugmentOf<CSizeDescAugment>(psda);
  if (CODEGUARD_FAILS(psdaImpl != nullptr)) return;
  // This flag already starts as TRUE, so the call matters only after the flag was cleared through
  // the metadata; no function here clears it.
  psdaImpl->sda_bDesiredIsMin = TRUE;
}

Vector2l ISizeDescAugment::GetMinSize(ISizeDescAugment *psda) {
  CSizeDescAugment *psdaImpl = guiAugmentOf<CSizeDescAugment>(psda);
  if (CODEGUARD_FAILS(psdaImpl != nullptr)) return NO_SIZE;
  // Following the desired size wins over a forced minimum. With a desired size of (80, 30) and a
  // forced minimum of (50, 20) the answer is (80, 30); only once sda_bDesiredIsMin is FALSE does
  // (50, 20) count.
  if (psdaImpl->sda_bDesiredIsMin) return psdaImpl->DesiredSize();
  if (psdaImpl->sda_bForceMinSize) return psdaImpl->sda_vMinSize;
  return NO_SIZE;
}

Vector2l ISizeDescAugment::GetMaxSize(ISizeDescAugment *psda) {
  CSizeDescAugment *psdaImpl = guiAugmentOf<CSizeDescAugment>(psda);
  if (CODEGUARD_FAILS(psdaImpl != nullptr)) return NO_SIZE;
  // Unlike the minimum, the maximum never falls back on the desired size: without the flag there
  // is no upper limit.
  return psdaImpl->sda_bForceMaxSize ? psdaImpl->sda_vMaxSize : NO_SIZE;
}

Vector2l ISizeDescAugment::GetDesiredSize(ISizeDescAugment *psda) {
  CSizeDescAugment *psdaImpl = guiAugmentOf<CSizeDescAugment>(psda);
  if (CODEGUARD_FAILS(psdaImpl != nullptr)) return NO_SIZE;
  return psdaImpl->DesiredSize();
}

ISizeDescAugment *guiGetSizeDescAugment(CGuiNode *pgn) {
  return guiGetNodeAugmentOfKind<ISizeDescAugment>(pgn, Kind());
}

ISizeDescAugment *guiAddSizeDescAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  // Bar layouts add it to every item they meet: one that has it keeps it.
  ISizeDescAugment *psda = guiGetSizeDescAugment(pgn);
  if (psda != nullptr) return psda;
  return guiCreateAttachedAugment<ISizeDescAugment>(pgn, Kind());
}

// Apart from sda_bDesiredIsMin, the code here assigns none of these members after construction, so
// a member left out of this list could not be set through the metadata and would keep its initial
// value.
MD_DECLARATIONS(DovuvaDuz) {
  MD_ENUM(NodeSizeDesc, 0)
    MD_VALUE(NSD_AUTO, "Auto")
    MD_VALUE(NSD_FIXED, "Fixed")
    MD_VALUE(NSD_WEIGHT, "Weight")
  MD_END_ENUM()
  MD_CLASS(ISizeDescAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CSizeDescAugment, CGNAugment, 1)
    MD_MEMBER(FLOAT, sda_fParamH, 1, 0)
    MD_MEMBER(NodeSizeDesc, sda_nsdH, 2, 0)
    MD_MEMBER(FLOAT, sda_fParamV, 3, 0)
    MD_MEMBER(NodeSizeDesc, sda_nsdV, 4, 0)
    MD_MEMBER(BOOL, sda_bDesiredIsMin, 5, 0)
    MD_MEMBER(Vector2l, sda_vMinSize, 6, 0)
    MD_MEMBER(BOOL, sda_bForceMinSize, 7, 0)
    MD_MEMBER(Vector2l, sda_vMaxSize, 8, 0)
    MD_MEMBER(BOOL, sda_bForceMaxSize, 9, 0)
    MD_MEMBER(Vector2l, sda_vDesiredSize, 10, 0)
    MD_MEMBER(BOOL, sda_bForceDesiredSize, 11, 0)
  MD_END_CLASS()
}
