/*
 * Sorts boxes into a loose quadtree over a square world centred on the origin, and finds the
 * entries near a given box. Each entry is linked into the cells it touches at one level chosen by
 * its size, so large boxes sit near the root. Nodes, links and entries live in arrays addressed by
 * index, with freed indices kept for reuse, and -1 ends a chain. Initialize must come first, as it
 * makes the root. Queries share a mark array, so even a search writes to the grid.
 */
#include "engine/render/generic_grid_2d.h"

#include <cmath>

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"

namespace {
// Pops a free index, growing the element array and the free list when the
// list is empty; the new indices go on in descending order so that the
// lowest is handed out first. The growth is a whole number of steps of 16 but
// at least the current count, so that filling the grid copies each element a
// bounded number of times instead of once per 16 new elements. The free list
// gets its room for the new indices first, still a whole number of its steps:
// pushing them one by one would grow it a step at a time, copying it once per
// 16 indices.
template <class T> INDEX PopFree(CStaticArray<T> &aElements, CStaticStackArray<INDEX> &aiFree) {
  if (aiFree.Count() == 0) {
    const INDEX iFirst = aElements.Count();
    const INDEX ctGrow = iFirst < 16 ? 16 : (iFirst + 15) / 16 * 16;
    // Resizing may move the elements, so a reference into the array must not be held across this
    // call. The sizes run 16, 32, 64, 128.
    aElements.Resize(iFirst + ctGrow);
    const INDEX ctStep = aiFree.ssa_ctGrowStep;
    aiFree.Reserve((ctGrow + ctStep - 1) / ctStep * ctStep);
    for (INDEX i = iFirst + ctGrow - 1; i >= iFirst; i--) aiFree.Push() = i;
  }
  const INDEX i = aiFree[aiFree.Count() - 1];
  aiFree.ssa_ctUsed--;
  return i;
}

// Clamps to [lo, hi]; NaN goes to lo.
FLOAT ClampCoordinate(FLOAT f, FLOAT lo, FLOAT hi) {
  if (!(f > lo)) return lo;
  return f < hi ? f : hi;
}

// floor() of a double as an INDEX clamped to [lo, hi]; NaN gives lo.
INDEX FloorClamped(DOUBLE d, INDEX lo, INDEX hi) {
  const DOUBLE f = std::floor(d);
  // The limits are tested while the value is still a double, because converting one that is out of
  // range to an integer is undefined.
  if (!(f > DOUBLE(lo))) return lo;
  if (f >= DOUBLE(hi)) return hi;
  return INDEX(f);
}

BOOL InRange(const CGridEntry2D &ge, INDEX x, INDEX y) {
  return x >= ge.ge_ix0 && x <= ge.ge_ix1 && y >= ge.ge_iy0 && y <= ge.ge_iy1;
}
}  // namespace

CGenericGrid2D::CGenericGrid2D(void) {
  // PopFree divides by the grow step, so each free list needs one before its first use.
  gg_aiFreeNodes.SetGrowStep(16);
  gg_aiFreeLinks.SetGrowStep(16);
  gg_aiFreeEntries.SetGrowStep(16);
}

CGenericGrid2D::~CGenericGrid2D() {}

// Starting over drops every entry, so indices handed out earlier mean nothing afterwards.
void CGenericGrid2D::Initialize(INDEX iGridLevels, FLOAT fGridWorldSize) {
  // Cell coordinates at the deepest level must fit a signed 32-bit integer.
  if (CODEGUARD_FAILS(iGridLevels >= 0 && iGridLevels <= 30)) {
    iGridLevels = iGridLevels < 0 ? 0 : 30;
  }
  gg_iGridLevels = iGridLevels;
  gg_fGridWorldSize = fGridWorldSize;
  gg_agnNodes.Clear();
  gg_aglLinks.Clear();
  gg_aglEntries.Clear();
  gg_aubMarks.Clear();
  gg_aiFreeNodes.ssa_ctUsed = 0;
  gg_aiFreeLinks.ssa_ctUsed = 0;
  gg_aiFreeEntries.ssa_ctUsed = 0;
  // With the arrays just emptied, this first node gets index 0, the root from which linking,
  // unlinking and searching start.
  AllocateNode();
}

INDEX CGenericGrid2D::AllocateNode(void) {
  const INDEX i = PopFree(gg_agnNodes, gg_aiFreeNodes);
  // A reused index still holds the old node's contents, so it is overwritten with a fresh node.
  gg_agnNodes[i] = CGridNode2D();
  return i;
}

INDEX CGenericGrid2D::AllocateLink(void) { return PopFree(gg_aglLinks, gg_aiFreeLinks); }

INDEX CGenericGrid2D::AllocateEntry(void) { return PopFree(gg_aglEntries, gg_aiFreeEntries); }

// Maps the box from the world square to 0..1, picks a level whose cells are no smaller than the
// box, and stores the range of cells touched, at most two per axis. In a world of 1024, a box from
// 100 to 160 on both axes has an extent of about 0.0586, gets level 4 with 16 cells a side, and
// covers cells 9 to 10.
void CGenericGrid2D::ComputeCells(CGridEntry2D &ge, const Box2f &box) const {
  const FLOAT fSize = gg_fGridWorldSize;
  const FLOAT h = fSize * 0.5f;
  const FLOAT nx0 = (ClampCoordinate(box.x0, -h, h) + h) / fSize;
  const FLOAT ny0 = (ClampCoordinate(box.y0, -h, h) + h) / fSize;
  const FLOAT nx1 = (ClampCoordinate(box.x1, -h, h) + h) / fSize;
  const FLOAT ny1 = (ClampCoordinate(box.y1, -h, h) + h) / fSize;
  const FLOAT fExtent = std::fmax(nx1 - nx0, ny1 - ny0);
  const FLOAT fMin = std::ldexp(1.0f, -gg_iGridLevels);
  // The floor keeps the logarithm finite for a box without size. With 10 grid levels a point gets
  // 2^-10 and so lands on level 9.
  const FLOAT m = fExtent > fMin ? fExtent : fMin;
  // The constant is slightly below log2(10), so an extent of exactly 2^-k
  // lands on level k - 1: the cell is never smaller than the box.
  const DOUBLE dLevel = -(std::log10(DOUBLE(m)) * 3.321928094887);
  const INDEX iLevel = FloorClamped(dLevel, 0, gg_iGridLevels);
  const FLOAT n = std::ldexp(1.0f, iLevel);
  // A box touching the far edge maps to 1.0, which would give cell n; the limit puts it in the
  // last cell.
  const INDEX iLast = INDEX(n) - 1;
  ge.ge_ix0 = FloorClamped(nx0 * n, 0, iLast);
  ge.ge_ix1 = FloorClamped(nx1 * n, 0, iLast);
  ge.ge_iy0 = FloorClamped(ny0 * n, 0, iLast);
  ge.ge_iy1 = FloorClamped(ny1 * n, 0, iLast);
  ge.ge_iSubLevel = iLevel;
}

// Walks down from the root, taking one bit of x and y per level from the highest down, and makes
// missing nodes on the way. For level 3, x = 5 (101) and y = 3 (011), the slots are 1, 2 and 3. It
// does not look for an existing link, so callers must link a cell only once per entry.
void CGenericGrid2D::LinkCell(INDEX iEntry, INDEX x, INDEX y, INDEX iLevel) {
  INDEX iNode = 0;
  for (INDEX iBit = iLevel - 1; iBit >= 0; iBit--) {
    const INDEX iSlot = 2 * ((y >> iBit) & 1) + ((x >> iBit) & 1);
    INDEX iChild = gg_agnNodes[iNode].gn_aiChild[iSlot];
    if (iChild == -1) {
      iChild = AllocateNode();
      // The parent is indexed again because AllocateNode may have moved the node array.
      gg_agnNodes[iNode].gn_aiChild[iSlot] = iChild;
    }
    iNode = iChild;
  }
  const INDEX iLink = AllocateLink();
  gg_aglLinks[iLink].gl_iEntry = iEntry;
  gg_aglLinks[iLink].gl_iNextLink = gg_agnNodes[iNode].gn_iFirstLink;
  gg_agnNodes[iNode].gn_iFirstLink = iLink;
}

void CGenericGrid2D::UnlinkCell(INDEX iEntry, INDEX x, INDEX y, INDEX iLevel) {
  // Level 30 is the deepest, so a path has at most 30 steps.
  INDEX aiParent[31];
  INDEX aiSlot[31];
  INDEX ctSteps = 0;
  INDEX iNode = 0;
  for (INDEX iBit = iLevel - 1; iBit >= 0; iBit--) {
    const INDEX iSlot = 2 * ((y >> iBit) & 1) + ((x >> iBit) & 1);
    const INDEX iChild = gg_agnNodes[iNode].gn_aiChild[iSlot];
    if (iChild == -1) return;
    aiParent[ctSteps] = iNode;
    aiSlot[ctSteps] = iSlot;
    ctSteps++;
    iNode = iChild;
  }
  // Points at the index that leads to the current link, so the first link of a node and a later
  // one are removed in the same way. Nothing in the loop resizes the link or node arrays, so the
  // pointer stays good.
  INDEX *piPrev = &gg_agnNodes[iNode].gn_iFirstLink;
  while (*piPrev != -1) {
    const INDEX iLink = *piPrev;
    CGridLink2D &gl = gg_aglLinks[iLink];
    if (gl.gl_iEntry == iEntry) {
      *piPrev = gl.gl_iNextLink;
      gl.gl_iEntry = -1;
      gg_aiFreeLinks.Push() = iLink;
      break;
    }
    piPrev = &gl.gl_iNextLink;
  }
  // Goes from the bottom up, since a parent can become empty only once its child's slot is
  // cleared, and stops at the first node still in use. Only children are freed, so the root stays.
  for (INDEX iStep = ctSteps - 1; iStep >= 0; iStep--) {
    const INDEX iParent = aiParent[iStep];
    const INDEX iChild = gg_agnNodes[iParent].gn_aiChild[aiSlot[iStep]];
    if (!gg_agnNodes[iChild].IsEmpty()) break;
    gg_aiFreeNodes.Push() = iChild;
    gg_agnNodes[iParent].gn_aiChild[aiSlot[iStep]] = -1;
  }
}

// Returns an index that stays the same through MoveEntry until RemoveEntry frees it, or -1 before
// Initialize.
INDEX CGenericGrid2D::AddEntry(const Box2f &box) {
  if (CODEGUARD_FAILS(gg_agnNodes.Count() > 0)) return -1;
  const INDEX iEntry = AllocateEntry();
  CGridEntry2D &ge = gg_aglEntries[iEntry];
  ComputeCells(ge, box);
  const CGridEntry2D geNew = ge;
  for (INDEX x = geNew.ge_ix0; x <= geNew.ge_ix1; x++) {
    for (INDEX y = geNew.ge_iy0; y <= geNew.ge_iy1; y++) LinkCell(iEntry, x, y, geNew.ge_iSubLevel);
  }
  return iEntry;
}

void CGenericGrid2D::MoveEntry(INDEX iEntry, const Box2f &box) {
  if (CODEGUARD_FAILS(iEntry >= 0 && iEntry < gg_aglEntries.Count())) return;
  const CGridEntry2D geOld = gg_aglEntries[iEntry];
  ComputeCells(gg_aglEntries[iEntry], box);
  const CGridEntry2D geNew = gg_aglEntries[iEntry];
  const BOOL bSameLevel = geOld.ge_iSubLevel == geNew.ge_iSubLevel;
  // New cells are linked before old ones are dropped, so nodes that both need are not freed and
  // made again. Moving from columns 9..10 to 10..11 on the same level and rows links column 11,
  // unlinks column 9 and leaves column 10 alone. A change of level relinks everything, as equal
  // coordinates then name different cells.
  for (INDEX x = geNew.ge_ix0; x <= geNew.ge_ix1; x++) {
    for (INDEX y = geNew.ge_iy0; y <= geNew.ge_iy1; y++) {
      if (!bSameLevel || !InRange(geOld, x, y)) LinkCell(iEntry, x, y, geNew.ge_iSubLevel);
    }
  }
  for (INDEX x = geOld.ge_ix0; x <= geOld.ge_ix1; x++) {
    for (INDEX y = geOld.ge_iy0; y <= geOld.ge_iy1; y++) {
      if (!bSameLevel || !InRange(geNew, x, y)) UnlinkCell(iEntry, x, y, geOld.ge_iSubLevel);
    }
  }
}

void CGenericGrid2D::RemoveEntry(INDEX iEntry) {
  if (CODEGUARD_FAILS(iEntry >= 0 && iEntry < gg_aglEntries.Count())) return;
  const CGridEntry2D ge = gg_aglEntries[iEntry];
  for (INDEX x = ge.ge_ix0; x <= ge.ge_ix1; x++) {
    for (INDEX y = ge.ge_iy0; y <= ge.ge_iy1; y++) UnlinkCell(iEntry, x, y, ge.ge_iSubLevel);
  }
  gg_aglEntries[iEntry] = CGridEntry2D();
  // The entry must be a live one; its index is the first to be handed out again.
  gg_aiFreeEntries.Push() = iEntry;
}

void CGenericGrid2D::VisitNode(INDEX iNode, const Box2f &boxNode, const Box2f &box,
                               CStaticStackArray<INDEX> &aiResult) {
  for (INDEX iLink = gg_agnNodes[iNode].gn_iFirstLink; iLink != -1; iLink = gg_aglLinks[iLink].gl_iNextLink) {
    const INDEX iEntry = gg_aglLinks[iLink].gl_iEntry;
    // An entry can be linked in up to four cells; its mark makes sure that it is reported once.
    if (gg_aubMarks[iEntry] == 0) {
      aiResult.Push() = iEntry;
      gg_aubMarks[iEntry] = 1;
    }
  }
  const FLOAT cx = (boxNode.x0 + boxNode.x1) * 0.5f;
  const FLOAT cy = (boxNode.y0 + boxNode.y1) * 0.5f;
  // Only the centre lines are compared, and inclusively, so a box on a line visits both sides. A
  // box beyond the world's edge still reaches the edge cells, which is where ComputeCells puts
  // entries lying outside.
  const BOOL abVisit[4] = {
      box.x0 <= cx && box.y0 <= cy,
      cx <= box.x1 && box.y0 <= cy,
      box.x0 <= cx && cy <= box.y1,
      cx <= box.x1 && cy <= box.y1,
  };
  const Box2f aboxChild[4] = {
      {boxNode.x0, boxNode.y0, cx, cy},
      {cx, boxNode.y0, boxNode.x1, cy},
      {boxNode.x0, cy, cx, boxNode.y1},
      {cx, cy, boxNode.x1, boxNode.y1},
  };
  for (INDEX iSlot = 0; iSlot < 4; iSlot++) {
    const INDEX iChild = gg_agnNodes[iNode].gn_aiChild[iSlot];
    if (abVisit[iSlot] && iChild != -1) VisitNode(iChild, aboxChild[iSlot], box, aiResult);
  }
}

// Appends the entries whose cells the box reaches, which may include some that do not overlap it,
// so callers needing exact overlap must test further. The returned count includes whatever
// aiResult held before.
INDEX CGenericGrid2D::FindEntries(CStaticStackArray<INDEX> &aiResult, const Box2f &box) {
  if (gg_agnNodes.Count() == 0) return 0;
  if (gg_aubMarks.Count() < gg_aglEntries.Count()) {
    const INDEX iFirst = gg_aubMarks.Count();
    gg_aubMarks.Resize(gg_aglEntries.Count());
    for (INDEX i = iFirst; i < gg_aubMarks.Count(); i++) gg_aubMarks[i] = 0;
  }
  const INDEX iFirstResult = aiResult.Count();
  const FLOAT h = gg_fGridWorldSize * 0.5f;
  VisitNode(0, Box2f{-h, -h, h, h}, box, aiResult);
  // Clears only the marks this search set, so the array is all zero again for the next one without
  // a full sweep.
  for (INDEX i = iFirstResult; i < aiResult.Count(); i++) gg_aubMarks[aiResult[i]] = 0;
  return aiResult.Count();
}

// gg_aubMarks is not registered: it holds only zeros between searches, and FindEntries grows it to
// size when needed.
MD_DECLARATIONS(Engine) {
  MD_STRUCT(CGridNode2D, 1)
    MD_MEMBER(INDEX[4], gn_aiChild, 1, 0)
    MD_MEMBER(INDEX, gn_iFirstLink, 2, 0)
  MD_END_CLASS()

  MD_STRUCT(CGridLink2D, 1)
    MD_MEMBER(INDEX, gl_iEntry, 1, 0)
    MD_MEMBER(INDEX, gl_iNextLink, 2, 0)
  MD_END_CLASS()

  MD_STRUCT(CGridEntry2D, 1)
    MD_MEMBER(INDEX, ge_ix0, 1, 0)
    MD_MEMBER(INDEX, ge_ix1, 2, 0)
    MD_MEMBER(INDEX, ge_iy0, 3, 0)
    MD_MEMBER(INDEX, ge_iy1, 4, 0)
    MD_MEMBER(INDEX, ge_iSubLevel, 5, 0)
  MD_END_CLASS()

  MD_CLASS(CGenericGrid2D, CObject, 2)
    MD_MEMBER(CStaticArray<CGridNode2D>, gg_agnNodes, 1, 0)
    MD_MEMBER(CStaticStackArray<INDEX>, gg_aiFreeNodes, 2, 0)
    MD_MEMBER(CStaticArray<CGridLink2D>, gg_aglLinks, 3, 0)
    MD_MEMBER(CStaticStackArray<INDEX>, gg_aiFreeLinks, 4, 0)
    MD_MEMBER(CStaticArray<CGridEntry2D>, gg_aglEntries, 5, 0)
    MD_MEMBER(CStaticStackArray<INDEX>, gg_aiFreeEntries, 6, 0)
    MD_MEMBER(INDEX, gg_iGridLevels, 7, 0)
    MD_MEMBER(FLOAT, gg_fGridWorldSize, 8, 0)
  MD_END_CLASS()
}
