/*
 * Files hulls by their horizontal box in a quadtree and finds those near a given box. GetCellRange
 * picks a level and its cells, LinkHull makes the path of nodes down to a cell and puts a link at
 * the head of its list, and UnlinkHull takes the link out and frees nodes left empty. The range is
 * kept on the hull, because removal must find the cells used when it was linked, not those of its
 * present box. Nothing is filed until the root exists, and a change of links outdates the flat
 * copy that GetWalkCopy gives out.
 */
#include "engine/physics/collision_grid.h"

#include <algorithm>
#include <cmath>

#include "core/meta/types/declare.h"
#include "engine/physics/hull.h"
#include "engine/physics/physics_profile.h"

namespace {
constexpr INDEX GROW_STEP = 16;
// A level count read from a world file is limited to what the cell indices
// can hold.
constexpr INDEX MAX_LEVELS = 30;

BOOL InRange(const GridCellRange &gcr, INDEX ix, INDEX iy) {
  // Both ends belong to the range, so 0 to -1 is an empty range that holds no cell.
  return ix >= gcr.gcr_ix0 && ix <= gcr.gcr_ix1 && iy >= gcr.gcr_iy0 && iy <= gcr.gcr_iy1;
}

GridCellRange StoredRange(const CHull *phu) {
  return {phu->hu_ix0, phu->hu_ix1, phu->hu_iy0, phu->hu_iy1, phu->hu_iSubLevel};
}

void StoreRange(CHull *phu, const GridCellRange &gcr) {
  phu->SetCellRange(gcr.gcr_ix0, gcr.gcr_ix1, gcr.gcr_iy0, gcr.gcr_iy1, gcr.gcr_iLevel);
}

// The quadrant of step s of a path to cell (ix, iy) at a level.
INDEX Quadrant(INDEX ix, INDEX iy, INDEX iLevel, INDEX s) {
  // The bits of the cell numbers are the path, highest first. Cell (5, 2) at level 3 is binary 101
  // and 010, so its steps take quadrants 1, 2 and 1.
  const INDEX iBit = iLevel - 1 - s;
  return ((ix >> iBit) & 1) | (((iy >> iBit) & 1) << 1);
}
}  // namespace

CCollisionGrid::CCollisionGrid(void) {
  cgd_aNodesFreeIndices.SetGrowStep(GROW_STEP);
  cgd_aLinksFreeIndices.SetGrowStep(GROW_STEP);
}

CCollisionGrid::~CCollisionGrid() {}

void CCollisionGrid::Initialize(INDEX iGridLevels, FLOAT fGridWorldSize) {
  cgd_iGridLevels = iGridLevels;
  cgd_fGridWorldSize = fGridWorldSize;
  cgd_agndNodes.Clear();
  cgd_aglnkLinks.Clear();
  cgd_aNodesFreeIndices.Clear();
  cgd_aLinksFreeIndices.Clear();
  // A copy of the old tree must not pass as current. With the free list empty, the node made next
  // is number 0, the root where paths start.
  Changed();
  AllocateNode();
}

INDEX CCollisionGrid::AllocateNode(void) {
  if (cgd_aNodesFreeIndices.Count() == 0) {
    const INDEX ctOld = cgd_agndNodes.Count();
    // Growing can move the array, so no reference to a node may be held across this call; LinkHull
    // indexes the parent again afterwards.
    cgd_agndNodes.Resize(ctOld + GROW_STEP);
    for (INDEX i = ctOld; i < ctOld + GROW_STEP; i++) cgd_agndNodes[i] = CGridNode();
    // Descending, so that the lowest new index is on top.
    for (INDEX i = ctOld + GROW_STEP - 1; i >= ctOld; i--) cgd_aNodesFreeIndices.Push(i);
  }
  const INDEX iNode = cgd_aNodesFreeIndices[cgd_aNodesFreeIndices.Count() - 1];
  cgd_aNodesFreeIndices.ssa_ctUsed--;
  cgd_agndNodes[iNode] = CGridNode();
  return iNode;
}

INDEX CCollisionGrid::AllocateLink(void) {
  if (cgd_aLinksFreeIndices.Count() == 0) {
    const INDEX ctOld = cgd_aglnkLinks.Count();
    cgd_aglnkLinks.Resize(ctOld + GROW_STEP);
    for (INDEX i = ctOld; i < ctOld + GROW_STEP; i++) cgd_aglnkLinks[i] = CGridLink();
    for (INDEX i = ctOld + GROW_STEP - 1; i >= ctOld; i--) cgd_aLinksFreeIndices.Push(i);
  }
  // Unlike a node, the link is not reset here: LinkHull writes both of its fields.
  const INDEX iLink = cgd_aLinksFreeIndices[cgd_aLinksFreeIndices.Count() - 1];
  cgd_aLinksFreeIndices.ssa_ctUsed--;
  return iLink;
}

GridCellRange CCollisionGrid::GetCellRange(const Box3f &box) const {
  const FLOAT fMin = WorldMin(), fMax = -fMin, fSize = cgd_fGridWorldSize;
  // A box that is not a number (a hull whose shape is unknown) lands in the
  // first cell instead of converting NaN to a cell index.
  const auto Clamp = [&](FLOAT f) { return f >= fMin ? std::min(f, fMax) : fMin; };
  // Positions become fractions from 0 to 1 of the covered square; a hull outside it is filed in
  // the cells at the edge.
  const FLOAT a0 = (Clamp(box.x0) - fMin) / fSize, a1 = (Clamp(box.x1) - fMin) / fSize;
  const FLOAT b0 = (Clamp(box.z0) - fMin) / fSize, b1 = (Clamp(box.z1) - fMin) / fSize;
  const INDEX ctLevels = std::min(std::max(cgd_iGridLevels, INDEX(0)), MAX_LEVELS);
  // The level is the deepest allowed one whose cells are at least as wide as the box's longer
  // side, so a box spans at most two columns and two rows. In a square of 4096, x from 100 to 150
  // and z from 0 to 20 give e = 0.0122 and level 6: cells are 64 wide, and the box gets columns 33
  // to 34 and row 32. The lower bound on e keeps a box without extent from reaching the logarithm
  // of zero.
  const FLOAT e = std::max(std::max(a1 - a0, b1 - b0), std::ldexp(1.0f, -ctLevels));
  INDEX iLevel = INDEX(std::floor(-std::log2(e)));
  iLevel = std::min(std::max(iLevel, INDEX(0)), ctLevels);
  const INDEX n = INDEX(1) << iLevel;
  // The far edge, fraction 1, would give cell n, so it is drawn back to n - 1.
  const auto Cell = [&](FLOAT f) { return std::min(std::max(INDEX(std::floor(f * FLOAT(n))), INDEX(0)), n - 1); };
  return {Cell(a0), Cell(a1), Cell(b0), Cell(b1), iLevel};
}

INDEX CCollisionGrid::FindNode(INDEX ix, INDEX iy, INDEX iLevel) const {
  if (!IsInitialized()) return -1;
  INDEX iNode = 0;
  for (INDEX s = 0; s < iLevel && iNode >= 0; s++)
    iNode = cgd_agndNodes[iNode].gnd_aiChild[Quadrant(ix, iy, iLevel, s)];
  return iNode;
}

void CCollisionGrid::LinkHull(CHull *phu, INDEX ix, INDEX iy, INDEX iLevel) {
  INDEX iNode = 0;
  for (INDEX s = 0; s < iLevel; s++) {
    const INDEX q = Quadrant(ix, iy, iLevel, s);
    INDEX iChild = cgd_agndNodes[iNode].gnd_aiChild[q];
    if (iChild < 0) {
      iChild = AllocateNode();
      cgd_agndNodes[iNode].gnd_aiChild[q] = iChild;
    }
    iNode = iChild;
  }
  Changed();
  // The cell's list is not searched first, so callers must not link a hull twice to one cell.
  const INDEX iLink = AllocateLink();
  cgd_aglnkLinks[iLink].glnk_pHull = phu;
  cgd_aglnkLinks[iLink].glnk_iNextLink = cgd_agndNodes[iNode].gnd_iFirstLink;
  cgd_agndNodes[iNode].gnd_iFirstLink = iLink;
  // CollectNear skips marked hulls, so a newly linked one has to start unmarked.
  phu->hu_bHullTested = FALSE;
}

void CCollisionGrid::UnlinkHull(CHull *phu, INDEX ix, INDEX iy, INDEX iLevel) {
  if (!IsInitialized() || iLevel < 0) return;
  Changed();
  // GetCellRange goes no deeper than level 30, so a path with its root takes at most 31 entries.
  INDEX aiPath[32];
  INDEX ctPath = 0;
  INDEX iNode = 0;
  aiPath[ctPath++] = 0;
  for (INDEX s = 0; s < iLevel; s++) {
    iNode = cgd_agndNodes[iNode].gnd_aiChild[Quadrant(ix, iy, iLevel, s)];
    if (iNode < 0) return;
    if (ctPath < 32) aiPath[ctPath++] = iNode;
  }
  // piLink points at the index that leads to the current link, be it the node's or the previous
  // link's, so the first link is unhooked like any other.
  for (INDEX *piLink = &cgd_agndNodes[iNode].gnd_iFirstLink; *piLink >= 0;) {
    CGridLink &glnk = cgd_aglnkLinks[*piLink];
    if (glnk.glnk_pHull != phu) {
      piLink = &glnk.glnk_iNextLink;
      continue;
    }
    // Kept because the next line overwrites the index that names this link.
    const INDEX iFreed = *piLink;
    *piLink = glnk.glnk_iNextLink;
    glnk.glnk_pHull = nullptr;
    glnk.glnk_iNextLink = -1;
    cgd_aLinksFreeIndices.Push(iFreed);
    break;
  }
  // Up the path, freeing nodes with neither links nor children; the root stays.
  for (INDEX i = ctPath - 1; i > 0; i--) {
    const CGridNode &gnd = cgd_agndNodes[aiPath[i]];
    // A node still in use ends the climb, since it keeps its ancestors in use too.
    if (gnd.gnd_iFirstLink >= 0) break;
    if (gnd.gnd_aiChild[0] >= 0 || gnd.gnd_aiChild[1] >= 0 || gnd.gnd_aiChild[2] >= 0 || gnd.gnd_aiChild[3] >= 0) break;
    CGridNode &gndParent = cgd_agndNodes[aiPath[i - 1]];
    for (INDEX &iChild : gndParent.gnd_aiChild) {
      if (iChild == aiPath[i]) iChild = -1;
    }
    cgd_aNodesFreeIndices.Push(aiPath[i]);
  }
}

void CCollisionGrid::AddHull(CHull *phu) {
  if (!IsInitialized()) return;
  const GridCellRange gcr = GetCellRange(phu->GetAbsoluteBox());
  StoreRange(phu, gcr);
  for (INDEX iy = gcr.gcr_iy0; iy <= gcr.gcr_iy1; iy++) {
    for (INDEX ix = gcr.gcr_ix0; ix <= gcr.gcr_ix1; ix++) LinkHull(phu, ix, iy, gcr.gcr_iLevel);
  }
}

void CCollisionGrid::RemoveHull(CHull *phu) {
  const GridCellRange gcr = StoredRange(phu);
  for (INDEX iy = gcr.gcr_iy0; iy <= gcr.gcr_iy1; iy++) {
    for (INDEX ix = gcr.gcr_ix0; ix <= gcr.gcr_ix1; ix++) UnlinkHull(phu, ix, iy, gcr.gcr_iLevel);
  }
  // The empty range makes a second removal do nothing, and its level of -1 makes a later
  // UpdateHull link the hull as a new one.
  StoreRange(phu, {0, -1, 0, -1, -1});
}

void CCollisionGrid::UpdateHull(CHull *phu) {
  if (!IsInitialized()) return;
  const GridCellRange gcrNew = GetCellRange(phu->GetAbsoluteBox());
  const GridCellRange gcrOld = StoredRange(phu);
  // Equal cell numbers at two levels are different nodes, so a change of level replaces all links.
  // Otherwise only the difference is touched: going from columns 3 to 4 to columns 4 to 5 links 5,
  // unlinks 3 and leaves 4. When nothing differs, the walk copy stays valid.
  const BOOL bSameLevel = gcrNew.gcr_iLevel == gcrOld.gcr_iLevel;
  for (INDEX iy = gcrNew.gcr_iy0; iy <= gcrNew.gcr_iy1; iy++) {
    for (INDEX ix = gcrNew.gcr_ix0; ix <= gcrNew.gcr_ix1; ix++) {
      if (!bSameLevel || !InRange(gcrOld, ix, iy)) LinkHull(phu, ix, iy, gcrNew.gcr_iLevel);
    }
  }
  // Old cells go last: path nodes they share with the new cells are in use by then and are not
  // freed just to be made again.
  for (INDEX iy = gcrOld.gcr_iy0; iy <= gcrOld.gcr_iy1; iy++) {
    for (INDEX ix = gcrOld.gcr_ix0; ix <= gcrOld.gcr_ix1; ix++) {
      if (!bSameLevel || !InRange(gcrNew, ix, iy)) UnlinkHull(phu, ix, iy, gcrOld.gcr_iLevel);
    }
  }
  StoreRange(phu, gcrNew);
}

void CCollisionGrid::CollectNear(INDEX iNode, FLOAT x0, FLOAT z0, FLOAT fSize, const Box3f &box,
                                 CDynamicContainer<CHull> &chu) {
  const CGridNode &gnd = cgd_agndNodes[iNode];
  for (INDEX iLink = gnd.gnd_iFirstLink; iLink >= 0; iLink = cgd_aglnkLinks[iLink].glnk_iNextLink) {
    CHull *phu = cgd_aglnkLinks[iLink].glnk_pHull;
    if (phu == nullptr || phu->hu_bHullTested) continue;
    // A hull can be linked in up to four cells, and the mark keeps it from being added from the
    // next one.
    phu->hu_bHullTested = TRUE;
    chu.Add(phu);
  }
  const FLOAT fHalf = fSize / 2, cx = x0 + fHalf, cz = z0 + fHalf;
  // Only the centre lines are tested, not the outer sides, so a box beyond the square still
  // reaches the edge cells where outside hulls are filed. A box touching a centre line visits both
  // sides.
  const BOOL abVisit[4] = {box.x0 <= cx && box.z0 <= cz, box.x1 >= cx && box.z0 <= cz, box.x0 <= cx && box.z1 >= cz,
                           box.x1 >= cx && box.z1 >= cz};
  for (INDEX q = 0; q < 4; q++) {
    const INDEX iChild = cgd_agndNodes[iNode].gnd_aiChild[q];
    if (iChild < 0 || !abVisit[q]) continue;
    CollectNear(iChild, (q & 1) ? cx : x0, (q & 2) ? cz : z0, fHalf, box, chu);
  }
}

void CCollisionGrid::GetCollisionHullsNearBox(CDynamicContainer<CHull> &chu, const Box3f &box) {
  CPhysicsProfileScope pps("GetCollisionHullsNearBox()");
  if (!IsInitialized()) return;
  CollectNear(0, WorldMin(), WorldMin(), cgd_fGridWorldSize, box, chu);
  // The marks sit on the hulls themselves, so they are cleared before the next query and two
  // queries must not overlap. The container is not emptied first: a hull already in it was not
  // marked and can be added again.
  for (INDEX i = 0; i < chu.Count(); i++) {
    if (chu[i] != nullptr) chu[i]->hu_bHullTested = FALSE;
  }
}

const GridWalkCopy *CCollisionGrid::GetWalkCopy(void) {
  if (!IsInitialized()) return nullptr;
  // The stamp catches changes made through the methods; the addresses and counts are there for
  // arrays replaced without them.
  if (cgd_bCopyValid && cgd_ulCopyStamp == cgd_ulChangeStamp && cgd_pgndCopiedNodes == &cgd_agndNodes[0] &&
      cgd_ctCopiedNodes == cgd_agndNodes.Count() && cgd_ctCopiedLinks == cgd_aglnkLinks.Count() &&
      cgd_pglnkCopiedLinks == (cgd_aglnkLinks.Count() > 0 ? &cgd_aglnkLinks[0] : nullptr)) {
    return &cgd_gwcWalkCopy;
  }
  // Copying costs about as much as a few walks per thousand nodes.
  if (++cgd_ctWalksSinceChange < 4 + cgd_agndNodes.Count() / 1024) return nullptr;
  // With fewer than 1024 nodes, free ones included, the fourth walk after a change gets here; with
  // 2048 it is the sixth.
  MakeWalkCopy();
  return &cgd_gwcWalkCopy;
}

void CCollisionGrid::MakeWalkCopy(void) {
  GridWalkCopy &gwc = cgd_gwcWalkCopy;
  gwc.gwc_agwn.clear();
  gwc.gwc_aphu.clear();
  // CopyNode fills an entry that already exists, so the root's is made here.
  gwc.gwc_agwn.push_back(GridWalkNode());
  CopyNode(0, 0);
  cgd_bCopyValid = TRUE;
  cgd_ulCopyStamp = cgd_ulChangeStamp;
  cgd_pgndCopiedNodes = &cgd_agndNodes[0];
  cgd_ctCopiedNodes = cgd_agndNodes.Count();
  cgd_pglnkCopiedLinks = cgd_aglnkLinks.Count() > 0 ? &cgd_aglnkLinks[0] : nullptr;
  cgd_ctCopiedLinks = cgd_aglnkLinks.Count();
}

void CCollisionGrid::CopyNode(INDEX iNode, INDEX iCopy) {
  GridWalkCopy &gwc = cgd_gwcWalkCopy;
  const CGridNode &gnd = cgd_agndNodes[iNode];
  const INDEX iFirstHull = INDEX(gwc.gwc_aphu.size());
  for (INDEX iLink = gnd.gnd_iFirstLink; iLink >= 0; iLink = cgd_aglnkLinks[iLink].glnk_iNextLink) {
    if (cgd_aglnkLinks[iLink].glnk_pHull != nullptr) gwc.gwc_aphu.push_back(cgd_aglnkLinks[iLink].glnk_pHull);
  }
  INDEX iMask = 0, ctChildren = 0;
  for (INDEX q = 0; q < 4; q++) {
    if (gnd.gnd_aiChild[q] >= 0) {
      iMask |= 1 << q;
      ctChildren++;
    }
  }
  // The children's places are taken before any of their own children's.
  const INDEX iFirstChild = INDEX(gwc.gwc_agwn.size());
  gwc.gwc_agwn.resize(size_t(iFirstChild + ctChildren));
  // Taken only after the resize, which can move the array, and not used once the recursion below
  // resizes it again.
  GridWalkNode &gwn = gwc.gwc_agwn[size_t(iCopy)];
  gwn.gwn_iFirstChild = iFirstChild;
  // A child's place is the first child plus the number of lower bits set: with children in
  // quadrants 0 and 3 the mask is 9, and quadrant 3 is at iFirstChild + 1.
  gwn.gwn_iChildMask = iMask;
  gwn.gwn_iFirstHull = iFirstHull;
  gwn.gwn_ctHulls = INDEX(gwc.gwc_aphu.size()) - iFirstHull;
  gwn.gwn_phuFirst = gwn.gwn_ctHulls > 0 ? gwc.gwc_aphu[size_t(iFirstHull)] : nullptr;
  INDEX iChild = iFirstChild;
  for (INDEX q = 0; q < 4; q++) {
    if (gnd.gnd_aiChild[q] >= 0) CopyNode(gnd.gnd_aiChild[q], iChild++);
  }
}

// The walk copy and its bookkeeping are not listed, as they can be made again from the nodes and
// links.
MD_DECLARATIONS(Engine) {
  MD_STRUCT(CGridNode, 1)
    MD_MEMBER(INDEX[4], gnd_aiChild, 1, 0)
    MD_MEMBER(INDEX, gnd_iFirstLink, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(CGridLink, 1)
    MD_MEMBER(CHull *, glnk_pHull, 1, 0)
    MD_MEMBER(INDEX, glnk_iNextLink, 2, 0)
  MD_END_CLASS()
  MD_STRUCT(CCollisionGrid, 2)
    MD_MEMBER(CStaticArray<CGridNode>, cgd_agndNodes, 1, 0)
    MD_MEMBER(CStaticStackArray<INDEX>, cgd_aNodesFreeIndices, 2, 0)
    MD_MEMBER(CStaticArray<CGridLink>, cgd_aglnkLinks, 3, 0)
    MD_MEMBER(CStaticStackArray<INDEX>, cgd_aLinksFreeIndices, 4, 0)
    MD_MEMBER(INDEX, cgd_iGridLevels, 5, 0)
    MD_MEMBER(FLOAT, cgd_fGridWorldSize, 6, 0)
  MD_END_CLASS()
}
