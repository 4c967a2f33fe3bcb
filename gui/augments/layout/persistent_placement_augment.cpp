/*
 * Saves a node's absolute box in a shared record, keyed by the node's full identifier, and puts
 * the node back into it on request. Storing creates the record and the entry when they are missing
 * and overwrites the entry otherwise; restoring only reads, tests the entry against the node's
 * present parent and then applies it. No events are subscribed here, so callers choose both
 * moments, usually through the two node functions that do nothing for a node without the augment.
 */
#include "gui/augments/layout/persistent_placement_augment.h"

#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "gui/augments/augment_family.h"
#include "gui/augments/state/identifier_augment.h"

namespace {
// The largest side of a box taken back from the preferences file.
constexpr int64_t PLACEMENT_MAX_SIDE = 65536;

IDENT Kind(void) { return IDENT::FromText("Augment.PersistentPlacement"); }
IDENT RecordIdentifier(void) { return IDENT::FromText("PersistantData.NodePlacement"); }

void StartPersistentPlacementAugment(void) {
  guiRegisterAugmentType<CPersistentPlacementAugment, IPersistentPlacementAugment>(Kind());
}

// The area of the parent where a box of the node can be seen or scrolled
// to, in the space the node's box is given in.
Box2l ParentArea(CGuiNode *pgn, CGuiNode *pgnParent) {
  // A non-client node is measured against the parent's whole box, moved to the origin: a parent at
  // (100, 50, 500, 350) gives (0, 0, 400, 300). Other nodes get the parent's logical size, since
  // scrolling can bring that whole area into view.
  if (guiIsNodeNonClient(pgn)) {
    Box2l box;
    guiGetNodeAbsoluteBox(box, pgnParent);
    return {0, 0, box.x1 - box.x0, box.y1 - box.y0};
  }
  Vector2l vLogical;
  guiGetNodeLogicalSize(vLogical, pgnParent);
  return {0, 0, vLogical.x, vLogical.y};
}

// The preferences file is outside input: only four fixed coordinates making
// a box of sensible size that the parent shows at least in part are taken,
// so a damaged or foreign entry cannot strand a window out of reach.
BOOL IsPlausiblePlacement(CGuiNode *pgn, const CGNodeRect &rc) {
  SLONG aslEdge[4];
  // The edges are numbered left, top, right, bottom, the order in which the box below takes them.
  for (INDEX iEdge = 0; iEdge < 4; iEdge++) {
    const CGNodeCoord *pgnc = rc.GetCoord(iEdge);
    if (pgnc == nullptr) return FALSE;
    aslEdge[iEdge] = pgnc->GetFixedValue();
    // An edge without a fixed value cannot be tested by the arithmetic below, so the whole entry
    // is refused.
    if (aslEdge[iEdge] == GNC_NO_VALUE) return FALSE;
  }
  const Box2l box = {aslEdge[0], aslEdge[1], aslEdge[2], aslEdge[3]};
  // Widened to 64 bits before subtracting: edges of -2000000000 and 2000000000 are 4000000000
  // apart, which does not fit into 32 signed bits and could pass as a small or negative side.
  const int64_t slWidth = int64_t(box.x1) - box.x0;
  const int64_t slHeight = int64_t(box.y1) - box.y0;
  if (slWidth <= 0 || slHeight <= 0) return FALSE;
  // The limit itself is allowed: a side of 65536 passes, 65537 does not.
  if (slWidth > PLACEMENT_MAX_SIDE || slHeight > PLACEMENT_MAX_SIDE) return FALSE;
  CGuiNode *pgnParent = guiGetNodeParent(pgn);
  // Without a parent there is no area to compare with, so the tests of the shape alone decide.
  if (pgnParent == nullptr) return TRUE;
  const Box2l boxParent = ParentArea(pgn, pgnParent);
  // The strict comparisons ask for a real overlap on both axes. In a parent area of (0, 0, 800,
  // 600) the box (790, 10, 990, 110) passes with ten visible columns, while one starting at x 800
  // only touches the edge and fails.
  return box.x0 < boxParent.x1 && boxParent.x0 < box.x1 && box.y0 < boxParent.y1 && boxParent.y0 < box.y1;
}
}  // namespace

SVC_SERVICE(DovuvaDuz, gui_svcPersistentPlacementAugment, "PersistentPlacementAugment", "DovuvaDUZ", 1, 100,
            SST_AUTOMATIC, &StartPersistentPlacementAugment, nullptr)

CNodePlacementPData *CPlacementPData::Find(IDENT idFull) {
  for (INDEX i = 0; i < ppd_anppdPlacements.Count(); i++) {
    // The pointer leads into the array itself, so StorePlacement changes the saved entry by
    // writing through it.
    if (ppd_anppdPlacements[i].nppd_idIdentifer == idFull) return &ppd_anppdPlacements[i];
  }
  return nullptr;
}

CPersistentPlacementAugment::CPersistentPlacementAugment(void) { goa_idIdentifier = Kind(); }

void IPersistentPlacementAugment::StorePlacement(IPersistentPlacementAugment *pppa) {
  CPersistentPlacementAugment *pppaImpl = guiAugmentOf<CPersistentPlacementAugment>(pppa);
  if (CODEGUARD_FAILS(pppaImpl != nullptr && pppaImpl->gna_pgnNode != nullptr)) return;
  CGuiNode *pgn = pppaImpl->gna_pgnNode;
  const IDENT idFull = guiGetNodeFullIdentifier(pgn);
  // Without an identifier there is no key; an entry under the empty one would be shared by all
  // such nodes.
  if (idFull == IDENT()) return;
  CPlacementPData *pppd = guiGetPlacementPData(guiGetPreservedData(), RecordIdentifier(), TRUE);
  if (pppd == nullptr) return;
  CNodePlacementPData *pnppd = pppd->Find(idFull);
  if (pnppd == nullptr) {
    // Reached only after a failed search, so this code keeps one entry for each identifier, and
    // later stores overwrite it.
    pnppd = &pppd->ppd_anppdPlacements.Push();
    pnppd->nppd_idIdentifer = idFull;
  }
  Box2l box;
  guiGetNodeAbsoluteBox(box, pgn);
  pnppd->nppd_rcPlacement = CGNodeRect::FromBox(box);
}

BOOL IPersistentPlacementAugment::RestorePlacement(IPersistentPlacementAugment *pppa) {
  CPersistentPlacementAugment *pppaImpl = guiAugmentOf<CPersistentPlacementAugment>(pppa);
  if (CODEGUARD_FAILS(pppaImpl != nullptr && pppaImpl->gna_pgnNode != nullptr)) return FALSE;
  CGuiNode *pgn = pppaImpl->gna_pgnNode;
  const IDENT idFull = guiGetNodeFullIdentifier(pgn);
  if (idFull == IDENT()) return FALSE;
  CCustomDataHolder *pcdh = guiGetPreservedData();
  if (pcdh == nullptr) return FALSE;
  // FALSE keeps a mere restore from adding an empty record to the preserved data.
  CPlacementPData *pppd = guiGetPlacementPData(pcdh, RecordIdentifier(), FALSE);
  if (pppd == nullptr) return FALSE;
  const CNodePlacementPData *pnppd = pppd->Find(idFull);
  if (pnppd == nullptr) return FALSE;
  // Tested on each restore, against the parent as it is now. A refused entry stays in the record
  // and can pass later, for instance when the parent has grown.
  if (!IsPlausiblePlacement(pgn, pnppd->nppd_rcPlacement)) return FALSE;
  guiApplyNodePlacement(pgn, pnppd->nppd_rcPlacement);
  return TRUE;
}

IPersistentPlacementAugment *guiGetPersistentPlacementAugment(CGuiNode *pgn) {
  return guiGetNodeAugmentOfKind<IPersistentPlacementAugment>(pgn, Kind());
}

IPersistentPlacementAugment *guiAddPersistentPlacementAugment(CGuiNode *pgn) {
  if (CODEGUARD_FAILS(pgn != nullptr)) return nullptr;
  if (CODEGUARD_FAILS(guiGetPersistentPlacementAugment(pgn) == nullptr)) return nullptr;
  return guiCreateAttachedAugment<IPersistentPlacementAugment>(pgn, Kind());
}

void guiStoreNodePlacement(CGuiNode *pgn) {
  IPersistentPlacementAugment *pppa = guiGetPersistentPlacementAugment(pgn);
  if (pppa != nullptr) IPersistentPlacementAugment::StorePlacement(pppa);
}

BOOL guiRestoreNodePlacement(CGuiNode *pgn) {
  IPersistentPlacementAugment *pppa = guiGetPersistentPlacementAugment(pgn);
  // FALSE covers a missing augment as well as a missing or refused entry, so a caller needs just
  // one fallback.
  return pppa != nullptr ? IPersistentPlacementAugment::RestorePlacement(pppa) : FALSE;
}

CPlacementPData *guiGetPlacementPData(CCustomDataHolder *pcdh, IDENT idIdentifier, BOOL bCreate) {
  return guiFindOrAddCustomData<CPlacementPData>(pcdh, idIdentifier, bCreate);
}

MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CNodePlacementPData, 1)
    MD_MEMBER(IDENT, nppd_idIdentifer, 1, 0)
    MD_MEMBER(CGNodeRect, nppd_rcPlacement, 2, 0)
  MD_END_CLASS()
  MD_CLASS(CPlacementPData, CCustomData, 1)
    MD_MEMBER(CStaticStackArray<CNodePlacementPData>, ppd_anppdPlacements, 1, 0)
  MD_END_CLASS()
  MD_CLASS(IPersistentPlacementAugment, IGNAugment, 1)
  MD_END_CLASS()
  MD_CLASS(CPersistentPlacementAugment, CGNAugment, 1)
  MD_END_CLASS()
}
