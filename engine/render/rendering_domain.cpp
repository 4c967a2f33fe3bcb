/*
 * Keeps the registered renderables and lights in flat lists, sorts them into grids by horizontal
 * extent and nests renderables in visibility groups that enclose them. The template helpers tie a
 * grid entry number, stored in the object itself, to a pointer array indexed by that number, so
 * grid, array and number must change together. Adding or moving a renderable updates its grid
 * first and chooses its group afterwards, because the group search reads the grid. Between calls,
 * a registered renderable without high priority is either in one group or in the root list. The
 * static scratch arrays are shared by all domains without a lock, so calls must not overlap.
 */
#include "engine/render/rendering_domain.h"

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "engine/render/light_source.h"
#include "engine/render/renderable.h"
#include "engine/render/vis_group.h"

namespace {
template <class T> T *NewGrid(void) { return new (mdGetType<T>()) T; }
template <class T> void DeleteGrid(T *&pgg) {
  if (pgg != nullptr) memDeleteObject(pgg);
  pgg = nullptr;
}

// The grids see the horizontal extents only: x and z.
Box2f Horizontal(const Box3f &box) { return {box.x0, box.z0, box.x1, box.z1}; }

// A world box from (0, 5, 10) to (4, 9, 12) is entered as x 0 to 4 and z 10 to 12. Objects above
// one another share the same grid area, so a caller that cares about height has to test it.
template <class T> Box2f GridBoxOf(T *pt) { return Horizontal(renWorldBox(pt->as_qvAbsPlacement, pt->GetLocalBox())); }

// Pads the array with null up to the entry number: entry 5 in an empty array leaves 0 to 4 null
// and puts the object at 5. The object must not hold an entry yet, as its old number is
// overwritten here.
template <class T> void GridAdd(CGenericGrid2D &gg, CStaticStackArray<T *> &apt, T *pt, INDEX &iEntry) {
  iEntry = gg.AddEntry(GridBoxOf(pt));
  while (apt.Count() <= iEntry) apt.PushGrowing(nullptr);
  apt[iEntry] = pt;
}

// An object without an entry, such as one registered while the grid was null, is added instead. A
// move keeps the entry number, so the pointer array needs no change.
template <class T> void GridMove(CGenericGrid2D &gg, CStaticStackArray<T *> &apt, T *pt, INDEX &iEntry) {
  if (iEntry == -1) {
    GridAdd(gg, apt, pt, iEntry);
    return;
  }
  gg.MoveEntry(iEntry, GridBoxOf(pt));
}

// Nulls the slot instead of closing the gap, because the numbers stored in the other objects index
// this array. The number is a reference into the object, and setting it to -1 makes a second
// removal do nothing.
template <class T> void GridRemove(CGenericGrid2D &gg, CStaticStackArray<T *> &apt, INDEX &iEntry) {
  if (iEntry == -1) return;
  gg.RemoveEntry(iEntry);
  if (iEntry < apt.Count()) apt[iEntry] = nullptr;
  iEntry = -1;
}

// The entry indices of a query, kept for the program's life.
CStaticStackArray<INDEX> &QueryEntries(void) {
  static CStaticStackArray<INDEX> s_ai;
  return s_ai;
}

// Appends to the result, which lets RegroupVisGroup gather from two grids into one array. The
// returned count covers this query alone and includes null slots, which callers must skip.
template <class T>
INDEX GridQuery(CGenericGrid2D &gg, CStaticStackArray<T *> &apt, CStaticStackArray<T *> &aptResult, const Box3f &box) {
  CStaticStackArray<INDEX> &ai = QueryEntries();
  // The loop below reads from index 0, so indices left by an earlier query have to go first.
  ai.ssa_ctUsed = 0;
  const INDEX ct = gg.FindEntries(ai, Horizontal(box));
  aptResult.Reserve(aptResult.Count() + ct);
  for (INDEX i = 0; i < ct; i++) aptResult.Push(ai[i] < apt.Count() ? apt[ai[i]] : nullptr);
  return ct;
}

template <class T> void RemoveIfListed(CDynamicContainer<T> &ct, T *pt) {
  if (ct.Find(pt) >= 0) ct.RemoveOrdered(pt);
}

// Scratch arrays of the group assignment, emptied between uses.
CStaticStackArray<CRenderable *> &AssignScratch(void) {
  static CStaticStackArray<CRenderable *> s_apre;
  return s_apre;
}
// Separate from the array above because RegroupVisGroup walks this one while AssignVisGroup
// empties and refills the other.
CStaticStackArray<CRenderable *> &RegroupScratch(void) {
  static CStaticStackArray<CRenderable *> s_apre;
  return s_apre;
}

OrientedBox3f OrientedBoxOf(CRenderable *pre) {
  return renViewBox(MTH_IDENTITY34, pre->as_qvAbsPlacement, pre->GetLocalBox());
}

// Serves only to compare group sizes, so no root is taken: a box of 3 by 4 by 12 gives 169. The
// local box is enough, since a placement rotates and moves but does not scale.
FLOAT SquaredDiagonal(const Box3f &box) {
  const Vector3f v = box.Max() - box.Min();
  return v.x * v.x + v.y * v.y + v.z * v.z;
}

constexpr FLOAT REN_INSIDE_TOLERANCE = 0.01f;
// Those of a new grid (and of a new world).
constexpr INDEX REN_DEFAULT_GRID_LEVELS = 12;
constexpr FLOAT REN_DEFAULT_GRID_WORLD_SIZE = 4096.0f;
}  // namespace

// ---- grids

void CRenderableGrid::AddRenderable(CRenderable *pre) { GridAdd(*this, rg_creRenderables, pre, pre->re_iEntry); }
void CRenderableGrid::MoveRenderable(CRenderable *pre) { GridMove(*this, rg_creRenderables, pre, pre->re_iEntry); }
void CRenderableGrid::RemoveRenderable(CRenderable *pre) { GridRemove(*this, rg_creRenderables, pre->re_iEntry); }
INDEX CRenderableGrid::GetRenderablesInBox(CStaticStackArray<CRenderable *> &apre, const Box3f &box) {
  return GridQuery(*this, rg_creRenderables, apre, box);
}

void CLightGrid::AddLight(CLightSource *pls) { GridAdd(*this, lg_clsLights, pls, pls->ls_iEntry); }
void CLightGrid::MoveLight(CLightSource *pls) { GridMove(*this, lg_clsLights, pls, pls->ls_iEntry); }
void CLightGrid::RemoveLight(CLightSource *pls) { GridRemove(*this, lg_clsLights, pls->ls_iEntry); }
INDEX CLightGrid::GetLightsInBox(CStaticStackArray<CLightSource *> &apls, const Box3f &box) {
  return GridQuery(*this, lg_clsLights, apls, box);
}

// ---- domain

CRenderingDomain::CRenderingDomain(void) {
  rd_creRenderables.SetGrowStep(16);
  rd_cliLights.SetGrowStep(16);
  rd_creHiPriRenderables.SetGrowStep(16);
  rd_creRootRenderables.SetGrowStep(16);
  rd_plgLightGrid = NewGrid<CLightGrid>();
  rd_prgVisGroups = NewGrid<CRenderableGrid>();
  rd_prgRenderables = NewGrid<CRenderableGrid>();
  InitializeGrids(REN_DEFAULT_GRID_LEVELS, REN_DEFAULT_GRID_WORLD_SIZE);
}

CRenderingDomain::~CRenderingDomain() {
  for (INDEX i = 0; i < rd_creRenderables.Count(); i++) {
    CRenderable *pre = rd_creRenderables[i];
    pre->ClearFlags(ASF_ADDEDTODOMAIN);
    pre->re_prdDomain = nullptr;
    pre->re_iEntry = -1;
    pre->re_preVisGroup = nullptr;
    // The list is emptied directly, without RemoveMember, because this loop also clears the
    // members' own group pointers.
    if (pre->HasFlags(ASF_VISGROUP)) static_cast<CVisGroupRenderable *>(pre)->re_creMembers.Clear();
  }
  for (INDEX i = 0; i < rd_cliLights.Count(); i++) {
    CLightSource *pls = rd_cliLights[i];
    pls->ClearFlags(ASF_ADDEDTODOMAIN);
    pls->ls_prdDomain = nullptr;
    pls->ls_iEntry = -1;
  }
  DeleteGrid(rd_plgLightGrid);
  DeleteGrid(rd_prgVisGroups);
  DeleteGrid(rd_prgRenderables);
  rd_creRootRenderables.Clear();
  rd_creHiPriRenderables.Clear();
  rd_cliLights.Clear();
  rd_creRenderables.Clear();
}

// Groups and the root list stay as they are, since a new grid layout moves no box. Entry numbers
// of the old layout mean nothing in the new one, so each is reset to -1 before its object is
// entered again.
void CRenderingDomain::InitializeGrids(INDEX iGridLevels, FLOAT fGridWorldSize) {
  if (rd_plgLightGrid != nullptr) {
    rd_plgLightGrid->Initialize(iGridLevels, fGridWorldSize);
    rd_plgLightGrid->lg_clsLights.ssa_ctUsed = 0;
  }
  for (CRenderableGrid *prg : {rd_prgVisGroups, rd_prgRenderables}) {
    if (prg == nullptr) continue;
    prg->Initialize(iGridLevels, fGridWorldSize);
    prg->rg_creRenderables.ssa_ctUsed = 0;
  }
  for (INDEX i = 0; i < rd_creRenderables.Count(); i++) {
    CRenderable *pre = rd_creRenderables[i];
    pre->re_iEntry = -1;
    if (pre->HasFlags(ASF_HIGHPRIORITY)) continue;
    CRenderableGrid *prg = pre->HasFlags(ASF_VISGROUP) ? rd_prgVisGroups : rd_prgRenderables;
    if (prg != nullptr) prg->AddRenderable(pre);
  }
  for (INDEX i = 0; i < rd_cliLights.Count(); i++) {
    rd_cliLights[i]->ls_iEntry = -1;
    if (rd_plgLightGrid != nullptr) rd_plgLightGrid->AddLight(rd_cliLights[i]);
  }
}

// The renderable joins the root list first, because AssignVisGroup detaches it from there once it
// finds a group. Its re_preVisGroup must be null on entry, or that detaching would go to the old
// group instead. The priority and group flags must not change while it is registered, as
// RemoveRenderable picks the lists and the grid by them.
void CRenderingDomain::AddRenderable(CRenderable *pre) {
  if (pre->HasFlags(ASF_ADDEDTODOMAIN)) return;
  pre->re_prdDomain = this;
  // A world of many thousand renderables is loaded one by one: the lists
  // grow by half rather than sixteen at a time.
  rd_creRenderables.PushGrowing(pre);
  if (pre->HasFlags(ASF_HIGHPRIORITY)) {
    rd_creHiPriRenderables.PushGrowing(pre);
  } else {
    rd_creRootRenderables.PushGrowing(pre);
    if (pre->HasFlags(ASF_VISGROUP)) {
      if (rd_prgVisGroups != nullptr) rd_prgVisGroups->AddRenderable(pre);
      // The group has to be in its grid by now, or the searches started here could not find it as
      // a candidate.
      RegroupVisGroup(pre);
    } else if (rd_prgRenderables != nullptr) {
      rd_prgRenderables->AddRenderable(pre);
    }
    AssignVisGroup(pre);
  }
  pre->SetFlags(ASF_ADDEDTODOMAIN);
}

// The grid move comes first so that the queries see the new box. A moved group then lets whatever
// its new box touches choose again, and last chooses its own parent.
void CRenderingDomain::UpdateRenderable(CRenderable *pre) {
  if (pre->HasFlags(ASF_HIGHPRIORITY)) return;
  if (pre->HasFlags(ASF_VISGROUP)) {
    if (rd_prgVisGroups != nullptr) rd_prgVisGroups->MoveRenderable(pre);
    RegroupVisGroup(pre);
  } else if (rd_prgRenderables != nullptr) {
    rd_prgRenderables->MoveRenderable(pre);
  }
  AssignVisGroup(pre);
}

void CRenderingDomain::RemoveRenderable(CRenderable *pre) {
  if (!pre->HasFlags(ASF_ADDEDTODOMAIN)) return;
  RemoveIfListed(rd_creRenderables, pre);
  if (pre->HasFlags(ASF_HIGHPRIORITY)) {
    RemoveIfListed(rd_creHiPriRenderables, pre);
  } else {
    DetachRenderable(pre);
    if (pre->HasFlags(ASF_VISGROUP)) {
      // Leaving the grid comes before the release of the members, so that no later search can
      // offer this group to them.
      if (rd_prgVisGroups != nullptr) rd_prgVisGroups->RemoveRenderable(pre);
      pre->ReleaseMembers();
    } else if (rd_prgRenderables != nullptr) {
      rd_prgRenderables->RemoveRenderable(pre);
    }
  }
  pre->ClearFlags(ASF_ADDEDTODOMAIN);
  pre->re_prdDomain = nullptr;
}

// Keeps the current group while it still encloses the renderable and searches only otherwise. Of
// two enclosing candidates with squared diagonals 900 and 100 the second wins, in whichever order
// they come; of two equal ones the first found stays.
void CRenderingDomain::AssignVisGroup(CRenderable *pre) {
  const OrientedBox3f obR = OrientedBoxOf(pre);
  CVisGroupRenderable *prgCurrent = pre->re_preVisGroup;
  if (prgCurrent != nullptr && mthIsOrientedBoxInside(OrientedBoxOf(prgCurrent), obR, REN_INSIDE_TOLERANCE)) return;
  CStaticStackArray<CRenderable *> &apre = AssignScratch();
  apre.ssa_ctUsed = 0;
  if (rd_prgVisGroups != nullptr) {
    rd_prgVisGroups->GetRenderablesInBox(apre, renWorldBox(pre->as_qvAbsPlacement, pre->GetLocalBox()));
  }
  CVisGroupRenderable *prgBest = nullptr;
  FLOAT fBest = 3.0e38f;
  for (INDEX i = 0; i < apre.Count(); i++) {
    CRenderable *preCandidate = apre[i];
    // Skips free slots, the renderable itself, which turns up when a group searches its own grid,
    // and groups directly inside it, since two groups would otherwise become each other's parent.
    if (preCandidate == nullptr || preCandidate == pre || preCandidate->re_preVisGroup == pre) continue;
    const FLOAT fSize = SquaredDiagonal(preCandidate->GetLocalBox());
    // The size comparison stands first because it is cheap and spares the box test for candidates
    // that cannot win.
    if (fSize < fBest && mthIsOrientedBoxInside(OrientedBoxOf(preCandidate), obR, REN_INSIDE_TOLERANCE)) {
      // The cast holds because only renderables with ASF_VISGROUP are entered in this grid.
      prgBest = static_cast<CVisGroupRenderable *>(preCandidate);
      fBest = fSize;
    }
  }
  // The current group has already failed the same enclosure test and cannot be the best, so
  // equality means that both are null and the renderable keeps its place in the root list.
  if (prgBest == prgCurrent) return;
  DetachRenderable(pre);
  AttachRenderable(pre, prgBest);
}

void CRenderingDomain::RegroupVisGroup(CRenderable *preGroup) {
  const Box3f box = renWorldBox(preGroup->as_qvAbsPlacement, preGroup->GetLocalBox());
  CStaticStackArray<CRenderable *> &apre = RegroupScratch();
  apre.ssa_ctUsed = 0;
  if (rd_prgRenderables != nullptr) rd_prgRenderables->GetRenderablesInBox(apre, box);
  // Groups nest too, so they are asked as well. The group itself can be among the results, and
  // AssignVisGroup then looks for its parent.
  if (rd_prgVisGroups != nullptr) rd_prgVisGroups->GetRenderablesInBox(apre, box);
  for (INDEX i = 0; i < apre.Count(); i++) {
    if (apre[i] != nullptr) AssignVisGroup(apre[i]);
  }
}

// Relies on a null group pointer meaning the root list. Unless the renderable is leaving the
// domain, AttachRenderable must follow, or no list that is walked from the root would reach it.
void CRenderingDomain::DetachRenderable(CRenderable *pre) {
  if (pre->re_preVisGroup != nullptr) {
    pre->re_preVisGroup->RemoveMember(pre);
  } else {
    RemoveIfListed(rd_creRootRenderables, pre);
  }
}

void CRenderingDomain::AttachRenderable(CRenderable *pre, CVisGroupRenderable *preGroup) {
  if (preGroup != nullptr) {
    preGroup->AddMember(pre);
  } else {
    rd_creRootRenderables.PushGrowing(pre);
  }
}

void CRenderingDomain::AddLight(CLightSource *pls) {
  if (pls->HasFlags(ASF_ADDEDTODOMAIN)) return;
  pls->SetFlags(ASF_ADDEDTODOMAIN);
  pls->ls_prdDomain = this;
  rd_cliLights.Add(pls);
  if (rd_plgLightGrid != nullptr) rd_plgLightGrid->AddLight(pls);
}

// Meant for a registered light: one without an entry would be added to the grid without joining
// the list.
void CRenderingDomain::UpdateLight(CLightSource *pls) {
  if (rd_plgLightGrid != nullptr) rd_plgLightGrid->MoveLight(pls);
}

void CRenderingDomain::RemoveLight(CLightSource *pls) {
  if (!pls->HasFlags(ASF_ADDEDTODOMAIN)) return;
  pls->ClearFlags(ASF_ADDEDTODOMAIN);
  pls->ls_prdDomain = nullptr;
  RemoveIfListed(rd_cliLights, pls);
  if (rd_plgLightGrid != nullptr) rd_plgLightGrid->RemoveLight(pls);
}

// Appends like the other queries, so the result can hold nulls and lights outside the box. Without
// a grid it adds nothing and returns 0.
INDEX CRenderingDomain::GetLightsInBox(CStaticStackArray<CLightSource *> &apls, const Box3f &box) {
  return rd_plgLightGrid != nullptr ? rd_plgLightGrid->GetLightsInBox(apls, box) : 0;
}

MD_DECLARATIONS(Engine) {
  // The pointer arrays mean something only beside the entry numbers of the running grid, so they
  // are neither saved nor copied.
  MD_CLASS(CRenderableGrid, CGenericGrid2D, 1)
    MD_MEMBER(CStaticStackArray<CRenderable *>, rg_creRenderables, 1, SMF_DONTSAVE | SMF_DONTCOPY)
  MD_END_CLASS()

  MD_CLASS(CLightGrid, CGenericGrid2D, 2)
    MD_MEMBER(CStaticStackArray<CLightSource *>, lg_clsLights, 1, SMF_DONTSAVE | SMF_DONTCOPY)
  MD_END_CLASS()

  // What a domain holds is rebuilt from the renderables and lights as they
  // are placed, never read from a file or copied.
  MD_STRUCT(CRenderingDomain, 9)
    MD_MEMBER(CDynamicContainer<CRenderable>, rd_creRenderables, 1, SMF_DONTSAVE | SMF_DONTCOPY)
    MD_MEMBER(CDynamicContainer<CLightSource>, rd_cliLights, 2, SMF_DONTSAVE | SMF_DONTCOPY)
    MD_MEMBER(CLightGrid *, rd_plgLightGrid, 3, SMF_OWNED | SMF_DONTSAVE | SMF_DONTCOPY)
    MD_MEMBER(CRenderableGrid *, rd_prgVisGroups, 4, SMF_OWNED | SMF_DONTSAVE | SMF_DONTCOPY)
    MD_MEMBER(CRenderableGrid *, rd_prgRenderables, 5, SMF_OWNED | SMF_DONTSAVE | SMF_DONTCOPY)
    MD_MEMBER(CDynamicContainer<CRenderable>, rd_creHiPriRenderables, 6, SMF_DONTSAVE | SMF_DONTCOPY)
    MD_MEMBER(CDynamicContainer<CRenderable>, rd_creRootRenderables, 7, SMF_DONTSAVE | SMF_DONTCOPY)
  MD_END_CLASS()
}
