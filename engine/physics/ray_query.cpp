#include "engine/physics/ray_query.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include <xmmintrin.h>

#include "core/containers/static_stack_array.h"
#include "core/meta/script/binding_stub_frame.h"
#include "core/meta/types/declare.h"
#include "engine/physics/collision_domain.h"
#include "engine/physics/hull.h"
#include "engine/physics/mechanism.h"
#include "engine/physics/physics_profile.h"
#include "engine/world/world.h"

namespace {
constexpr FLOAT UNBOUNDED = 3e38f;
constexpr FLOAT THIN = 1e-5f;

// The collision domain's share of the results: reset with every query once
// a check has linked it.
class CCollisionRayResult : public CRayResultHolder {
public:
  FLOAT crr_fCurrentThickness = 0.0f;
  IDENT crr_idCategory;
  IDENT crr_idSecondaryCategory;
  CEntity *crr_penIgnored = nullptr;
  CMechanism *crr_pmchIgnored = nullptr;
  CHull *crr_phuIgnored = nullptr;
  BOOL crr_bFluids = FALSE;
  CHull *crr_phuHit = nullptr;
  Vector3f crr_vHitNormal = {0.0f, 1.0f, 0.0f};

  void Reset(void) override {
    crr_idCategory = IDENT();
    crr_idSecondaryCategory = IDENT();
    crr_penIgnored = nullptr;
    crr_pmchIgnored = nullptr;
    crr_phuIgnored = nullptr;
    crr_bFluids = FALSE;
    crr_fCurrentThickness = 0.0f;
    crr_phuHit = nullptr;
    crr_vHitNormal = {0.0f, 1.0f, 0.0f};
  }
};

struct RayQueryState {
  Vector3f rq_vOrigin = {0.0f, 0.0f, 0.0f};
  Vector3f rq_vDirection = {0.0f, 0.0f, -1.0f};
  FLOAT rq_fHitDistance = UNBOUNDED;
  FLOAT rq_fNearDistance = 0.0f;
  FLOAT rq_fRayRadius = 0.0f;
  CListHead rq_lhHolders;
  CStaticStackArray<CHull *> rq_aphuTested;
  CCollisionRayResult rq_crr;
};

RayQueryState &State(void) {
  static RayQueryState rqs;
  return rqs;
}

CCollisionRayResult &Results(void) { return State().rq_crr; }

struct CategoryRegistry {
  std::map<const char *, ULONG> cr_mapDefaults;
  std::map<std::pair<const char *, const char *>, ULONG> cr_mapPairs;
};

CategoryRegistry &Categories(void) {
  static CategoryRegistry cr;
  return cr;
}

ULONG PairFlags(IDENT idA, IDENT idB) {
  const CategoryRegistry &cr = Categories();
  const auto itA = cr.cr_mapDefaults.find(idA.GetText());
  if (itA == cr.cr_mapDefaults.end()) return 0;
  const auto itPair = cr.cr_mapPairs.find({idA.GetText(), idB.GetText()});
  if (itPair != cr.cr_mapPairs.end() && (itPair->second & HCF_REGISTERED)) return itPair->second;
  return itA->second;
}

BOOL IsFiltered(IDENT idA, const CHull *phu) {
  // With nothing registered every pair collides: no lookups per hull, and
  // the hull's category is not even read.
  if (Categories().cr_mapDefaults.empty()) return FALSE;
  ULONG ulAB = 0, ulBA = 0;
  cldGetCategoryPairFlags(idA, phu->hu_idCategory, ulAB, ulBA);
  return ((ulAB | ulBA) & (HCF_IGNORE | HCF_PASS)) != 0;
}

// What the walk reads of the ray at every node, taken once per check.
struct GridRay {
  FLOAT gr_afOrigin[2];      // x, z
  FLOAT gr_afReciprocal[2];  // 1 / direction where it is not parallel
  BOOL gr_abParallel[2];
  INDEX gr_iOrder;
};

// One hull of a node, in link order.
void TestHull(RayQueryState &rqs, CHull *phu) {
  CCollisionRayResult &crr = rqs.rq_crr;
  if (phu->hu_bHullTested) return;
  if (crr.crr_penIgnored != nullptr && phu->as_penOwner == crr.crr_penIgnored) return;
  if (phu == crr.crr_phuIgnored) return;
  if (crr.crr_pmchIgnored != nullptr) {
    CMechanism *pmch = phu->hu_pmchMechanism;
    if (pmch != nullptr && (pmch == crr.crr_pmchIgnored || crr.crr_pmchIgnored->IgnoresCollisionWith(pmch))) return;
  }
  crr.crr_fCurrentThickness = 0.0f;
  const BOOL bThick =
      std::fabs(rqs.rq_fRayRadius) > THIN && !IsFiltered(crr.crr_idSecondaryCategory, phu);
  if (bThick) {
    crr.crr_fCurrentThickness = rqs.rq_fRayRadius;
  } else if (IsFiltered(crr.crr_idCategory, phu)) {
    return;
  }
  rqs.rq_aphuTested.Push(phu);
  phu->hu_bHullTested = TRUE;
  if (phu->CheckRay()) crr.crr_phuHit = phu;
}

void PrefetchHull(const CHull *phu) {
  const char *pch = reinterpret_cast<const char *>(phu);
  for (size_t i = 0; i < sizeof(CHull); i += 64) __builtin_prefetch(pch + i);
  __builtin_prefetch(pch + sizeof(CHull) - 1);
}

// The links of a node are scattered, and so are their hulls: the chain is
// read ahead in batches and every hull of a batch is asked for at once, so
// that their loads overlap instead of following one another.
void TestHulls(RayQueryState &rqs, const CCollisionGrid &cg, INDEX iLink) {
  constexpr INDEX CT_BATCH = 16;
  const CGridLink *aglnk = &cg.cgd_aglnkLinks[0];
  while (iLink >= 0) {
    CHull *aphu[CT_BATCH];
    INDEX ct = 0;
    for (; iLink >= 0 && ct < CT_BATCH; iLink = aglnk[iLink].glnk_iNextLink) {
      CHull *phu = aglnk[iLink].glnk_pHull;
      if (phu == nullptr) continue;
      __builtin_prefetch(&phu->hu_bHullTested);
      aphu[ct++] = phu;
    }
    for (INDEX i = 0; i < ct; i++) TestHull(rqs, aphu[i]);
  }
}

// Entry and exit of the ray through a square in (x, z), grown by a margin.
void SlabInterval(const GridRay &gr, FLOAT x0, FLOAT z0, FLOAT fSize, FLOAT fGrow, FLOAT &fEnter, FLOAT &fExit) {
  fEnter = 0.0f;
  fExit = UNBOUNDED;
  const FLOAT afMin[2] = {x0 - fGrow, z0 - fGrow};
  const FLOAT afMax[2] = {x0 + fSize + fGrow, z0 + fSize + fGrow};
  for (INDEX i = 0; i < 2; i++) {
    if (gr.gr_abParallel[i]) {
      if (gr.gr_afOrigin[i] < afMin[i] || gr.gr_afOrigin[i] > afMax[i]) {
        fEnter = UNBOUNDED;
        fExit = -UNBOUNDED;
        return;
      }
      continue;
    }
    FLOAT t0 = (afMin[i] - gr.gr_afOrigin[i]) * gr.gr_afReciprocal[i];
    FLOAT t1 = (afMax[i] - gr.gr_afOrigin[i]) * gr.gr_afReciprocal[i];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > fEnter) fEnter = t0;
    if (t1 < fExit) fExit = t1;
  }
  if (fEnter > fExit) {
    fEnter = UNBOUNDED;
    fExit = -UNBOUNDED;
  }
}

void WalkNode(RayQueryState &rqs, const GridRay &gr, const CCollisionGrid &cg, INDEX iNode, FLOAT x0, FLOAT z0,
              FLOAT fSize) {
  const CGridNode *agnd = &cg.cgd_agndNodes[0];
  // The children are wanted right after the hulls: their loads start now.
  INDEX aiChild[4];
  for (INDEX q = 0; q < 4; q++) {
    aiChild[q] = agnd[iNode].gnd_aiChild[q];
    if (aiChild[q] >= 0) __builtin_prefetch(&agnd[aiChild[q]]);
  }
  if (agnd[iNode].gnd_iFirstLink >= 0) TestHulls(rqs, cg, agnd[iNode].gnd_iFirstLink);
  const FLOAT fHalf = fSize / 2;
  for (INDEX i = 0; i < 4; i++) {
    const INDEX q = i ^ gr.gr_iOrder;
    const INDEX iChild = aiChild[q];
    if (iChild < 0) continue;
    const FLOAT cx = (q & 1) ? x0 + fHalf : x0, cz = (q & 2) ? z0 + fHalf : z0;
    FLOAT fEnter, fExit;
    SlabInterval(gr, cx, cz, fHalf, rqs.rq_crr.crr_fCurrentThickness, fEnter, fExit);
    if (fExit > rqs.rq_fNearDistance && fEnter < rqs.rq_fHitDistance) WalkNode(rqs, gr, cg, iChild, cx, cz, fHalf);
  }
}

// The first child's offset among a node's existing children, by child mask
// and quadrant.
constexpr UBYTE CHILD_OFFSET[16][4] = {
    {0, 0, 0, 0}, {0, 1, 1, 1}, {0, 0, 1, 1}, {0, 1, 2, 2}, {0, 0, 0, 1}, {0, 1, 1, 2}, {0, 0, 1, 2}, {0, 1, 2, 3},
    {0, 0, 0, 0}, {0, 1, 1, 1}, {0, 0, 1, 1}, {0, 1, 2, 2}, {0, 0, 0, 1}, {0, 1, 1, 2}, {0, 0, 1, 2}, {0, 1, 2, 3},
};

// The walk over the grid's walk copy: the same squares, children in the
// same order, hulls in link order.
void WalkCopyNode(RayQueryState &rqs, const GridRay &gr, const GridWalkCopy &gwc, INDEX iNode, FLOAT x0, FLOAT z0,
                  FLOAT fSize) {
  const GridWalkNode &gwn = gwc.gwc_agwn[size_t(iNode)];
  const INDEX iMask = gwn.gwn_iChildMask;
  if (gwn.gwn_ctHulls > 0) {
    CHull *const *aphu = &gwc.gwc_aphu[size_t(gwn.gwn_iFirstHull)];
    for (INDEX i = 0; i < gwn.gwn_ctHulls; i++) TestHull(rqs, aphu[i]);
  }
  const FLOAT fHalf = fSize / 2;
  for (INDEX i = 0; i < 4; i++) {
    const INDEX q = i ^ gr.gr_iOrder;
    if (!(iMask & (1 << q))) continue;
    const FLOAT cx = (q & 1) ? x0 + fHalf : x0, cz = (q & 2) ? z0 + fHalf : z0;
    FLOAT fEnter, fExit;
    SlabInterval(gr, cx, cz, fHalf, rqs.rq_crr.crr_fCurrentThickness, fEnter, fExit);
    if (fExit > rqs.rq_fNearDistance && fEnter < rqs.rq_fHitDistance) {
      WalkCopyNode(rqs, gr, gwc, gwn.gwn_iFirstChild + CHILD_OFFSET[iMask][q], cx, cz, fHalf);
    }
  }
}

// The quadrants whose x half is in the first mask and whose z half is in
// the second.
constexpr UBYTE QUADRANTS_OF_HALVES[4][4] = {
    {0, 0, 0, 0}, {0, 1, 4, 5}, {0, 2, 8, 10}, {0, 3, 12, 15},
};

// The walk of a thin ray over the walk copy, where every hull is tested as
// it comes: nothing is ignored, no category is registered and no thickness
// grows the squares. The quarters' bounds are those of SlabInterval, and
// their distances along the ray are taken once per node and axis; with the
// origin finite no distance is NaN, so a minimum and a maximum give the
// ordered pair the slab test makes.
struct ThinWalk {
  RayQueryState &tw_rqs;
  const GridRay &tw_gr;
  const GridWalkNode *tw_agwn;
  CHull *const *tw_aphu;
};

void WalkThin(const ThinWalk &tw, INDEX iNode, FLOAT x0, FLOAT z0, FLOAT fSize) {
  const GridWalkNode &gwn = tw.tw_agwn[iNode];
  const INDEX iMask = gwn.gwn_iChildMask;
  RayQueryState &rqs = tw.tw_rqs;
  if (gwn.gwn_ctHulls > 0) {
    CHull *const *aphu = tw.tw_aphu + gwn.gwn_iFirstHull;
    const INDEX ct = gwn.gwn_ctHulls;
    for (INDEX i = 0; i < ct; i++) {
      CHull *phu = i == 0 ? gwn.gwn_phuFirst : aphu[i];
      if (phu->hu_bHullTested) continue;
      rqs.rq_crr.crr_fCurrentThickness = 0.0f;
      rqs.rq_aphuTested.Push(phu);
      phu->hu_bHullTested = TRUE;
      if (phu->CheckRay()) rqs.rq_crr.crr_phuHit = phu;
    }
  }
  if (iMask == 0) return;
  const GridRay &gr = tw.tw_gr;
  const FLOAT fHalf = fSize / 2;
  // Per axis, the lower quarter spans [b0, b1] and the upper [b1, b2]; the
  // entry and exit of each half, and whether the ray may cross it (bit h).
  struct Halves {
    FLOAT h_fB1, h_fLo0, h_fHi0, h_fLo1, h_fHi1;
    INDEX h_iOk;
  };
  const auto Axis = [&gr, fHalf](INDEX a, FLOAT b0) {
    const FLOAT b1 = b0 + fHalf, b2 = b1 + fHalf;
    const FLOAT o = gr.gr_afOrigin[a];
    if (gr.gr_abParallel[a]) {
      return Halves{b1, 0.0f, UNBOUNDED, 0.0f, UNBOUNDED,
                    (!(o < b0 || o > b1) ? 1 : 0) | (!(o < b1 || o > b2) ? 2 : 0)};
    }
    const FLOAT r = gr.gr_afReciprocal[a];
    const FLOAT t0 = (b0 - o) * r, t1 = (b1 - o) * r, t2 = (b2 - o) * r;
    return Halves{b1, std::min(t0, t1), std::max(t0, t1), std::min(t1, t2), std::max(t1, t2), 3};
  };
  const Halves hx = Axis(0, x0), hz = Axis(1, z0);
  // The four quarters at once, lane q for quadrant q: entry and exit, and
  // which of them the ray crosses beyond the near distance.
  const __m128 vEnter = _mm_max_ps(_mm_max_ps(_mm_setzero_ps(), _mm_setr_ps(hx.h_fLo0, hx.h_fLo1, hx.h_fLo0, hx.h_fLo1)),
                                   _mm_setr_ps(hz.h_fLo0, hz.h_fLo0, hz.h_fLo1, hz.h_fLo1));
  const __m128 vExit =
      _mm_min_ps(_mm_min_ps(_mm_set1_ps(UNBOUNDED), _mm_setr_ps(hx.h_fHi0, hx.h_fHi1, hx.h_fHi0, hx.h_fHi1)),
                 _mm_setr_ps(hz.h_fHi0, hz.h_fHi0, hz.h_fHi1, hz.h_fHi1));
  const INDEX iCrossed = _mm_movemask_ps(
      _mm_and_ps(_mm_cmple_ps(vEnter, vExit), _mm_cmpgt_ps(vExit, _mm_set1_ps(rqs.rq_fNearDistance))));
  const INDEX iOk = QUADRANTS_OF_HALVES[hx.h_iOk][hz.h_iOk];
  const FLOAT afB1[2] = {hx.h_fB1, hz.h_fB1};
  const INDEX iPass = iCrossed & iOk & iMask;
  if (iPass == 0) return;
  alignas(16) FLOAT afQuarterEnter[4];
  _mm_store_ps(afQuarterEnter, vEnter);
  // Nearest first; whether the hit distance still lets one in is asked when
  // its turn comes.
  const INDEX iFirstChild = gwn.gwn_iFirstChild;
  INDEX aq[4], aiChild[4];
  FLOAT afEnter[4];
  INDEX ct = 0;
  // Bit i of the visiting order set when quadrant i ^ order is to be walked.
  unsigned uOrdered = unsigned(iPass);
  if (gr.gr_iOrder & 1) uOrdered = ((uOrdered & 5u) << 1) | ((uOrdered & 10u) >> 1);
  if (gr.gr_iOrder & 2) uOrdered = ((uOrdered & 3u) << 2) | ((uOrdered & 12u) >> 2);
  for (; uOrdered != 0; uOrdered &= uOrdered - 1) {
    const INDEX q = INDEX(__builtin_ctz(uOrdered)) ^ gr.gr_iOrder;
    aq[ct] = q;
    aiChild[ct] = iFirstChild + CHILD_OFFSET[iMask][q];
    afEnter[ct++] = afQuarterEnter[q];
  }
  // The hulls of the quarters that are likely next are asked for before the
  // first of them is walked, so that their loads overlap that walk.
  for (INDEX i = 0; i < ct; i++) {
    if (!(afEnter[i] < rqs.rq_fHitDistance)) continue;
    const GridWalkNode &gwnChild = tw.tw_agwn[aiChild[i]];
    if (gwnChild.gwn_phuFirst != nullptr) PrefetchHull(gwnChild.gwn_phuFirst);
    if (gwnChild.gwn_ctHulls > 1) {
      CHull *const *aphu = tw.tw_aphu + gwnChild.gwn_iFirstHull;
      for (INDEX j = 1; j < gwnChild.gwn_ctHulls; j++) PrefetchHull(aphu[j]);
    }
    if (gwnChild.gwn_iChildMask != 0) __builtin_prefetch(&tw.tw_agwn[gwnChild.gwn_iFirstChild]);
  }
  for (INDEX i = 0; i < ct; i++) {
    if (afEnter[i] < rqs.rq_fHitDistance) {
      const INDEX q = aq[i];
      WalkThin(tw, aiChild[i], (q & 1) ? afB1[0] : x0, (q & 2) ? afB1[1] : z0, fHalf);
    }
  }
}

BOOL CheckRayStub(void) { return cldCheckRay(); }
}  // namespace

CRayResultHolder::~CRayResultHolder() { UnlinkIfLinked(); }

void cldLinkRayResultHolder(CRayResultHolder *prrh) {
  if (!prrh->IsLinked()) State().rq_lhHolders.AddTail(*prrh);
}

void cldUnlinkRayResultHolder(CRayResultHolder *prrh) { prrh->UnlinkIfLinked(); }

void cldResetRayQuery(void) {
  RayQueryState &rqs = State();
  while (!rqs.rq_lhHolders.IsEmpty()) {
    CRayResultHolder *prrh = static_cast<CRayResultHolder *>(rqs.rq_lhHolders.First());
    prrh->Reset();
    prrh->Unlink();
  }
  rqs.rq_vOrigin = {0.0f, 0.0f, 0.0f};
  rqs.rq_vDirection = {0.0f, 0.0f, -1.0f};
  rqs.rq_fNearDistance = 0.0f;
  rqs.rq_fRayRadius = 0.0f;
  rqs.rq_fHitDistance = UNBOUNDED;
}

void cldSetRay(const Ray3f &ray) {
  State().rq_vOrigin = ray.pos;
  State().rq_vDirection = ray.dir;
}

Ray3f cldGetRay(void) { return {State().rq_vOrigin, State().rq_vDirection}; }

void cldSetRayMaxDistance(FLOAT fDistance) { State().rq_fHitDistance = fDistance; }

void cldSetRayCategory(IDENT idCategory) {
  CCollisionRayResult &crr = Results();
  crr.crr_idCategory = idCategory;
  if (crr.crr_idSecondaryCategory == IDENT()) crr.crr_idSecondaryCategory = idCategory;
}

void cldSetRayIgnoredEntity(CEntity *pen) { Results().crr_penIgnored = pen; }

void cldSetRayIgnoredMechanism(CMechanism *pmch) { Results().crr_pmchIgnored = pmch; }

BOOL cldCheckRay(void) {
  CPhysicsProfileScope pps("cldCheckRay()");
  RayQueryState &rqs = State();
  CCollisionDomain *pcd = cldGetCurrentDomain();
  if (CODEGUARD_FAILS(pcd != nullptr && pcd->cd_pcgCollisionGrid != nullptr &&
                      pcd->cd_pcgCollisionGrid->IsInitialized())) {
    return FALSE;
  }
  cldLinkRayResultHolder(&rqs.rq_crr);
  CCollisionGrid &cg = *pcd->cd_pcgCollisionGrid;
  GridRay gr;
  gr.gr_afOrigin[0] = rqs.rq_vOrigin.x;
  gr.gr_afOrigin[1] = rqs.rq_vOrigin.z;
  const FLOAT afDirection[2] = {rqs.rq_vDirection.x, rqs.rq_vDirection.z};
  for (INDEX i = 0; i < 2; i++) {
    gr.gr_abParallel[i] = std::fabs(afDirection[i]) < THIN;
    gr.gr_afReciprocal[i] = gr.gr_abParallel[i] ? 0.0f : 1.0f / afDirection[i];
  }
  gr.gr_iOrder = (rqs.rq_vDirection.x < 0.0f ? 1 : 0) + (rqs.rq_vDirection.z < 0.0f ? 2 : 0);
  const GridWalkCopy *pgwc = cg.GetWalkCopy();
  const CCollisionRayResult &crr = rqs.rq_crr;
  const BOOL bPlain = crr.crr_penIgnored == nullptr && crr.crr_phuIgnored == nullptr &&
                      crr.crr_pmchIgnored == nullptr && Categories().cr_mapDefaults.empty() &&
                      std::fabs(rqs.rq_fRayRadius) <= THIN && crr.crr_fCurrentThickness == 0.0f;
  const BOOL bFinite = std::isfinite(gr.gr_afOrigin[0]) && std::isfinite(gr.gr_afOrigin[1]) &&
                       std::isfinite(cg.cgd_fGridWorldSize);
  if (pgwc != nullptr && bPlain && bFinite) {
    const ThinWalk tw = {rqs, gr, pgwc->gwc_agwn.data(), pgwc->gwc_aphu.data()};
    const GridWalkNode &gwnRoot = tw.tw_agwn[0];
    for (INDEX j = 0; j < gwnRoot.gwn_ctHulls; j++) PrefetchHull(tw.tw_aphu[gwnRoot.gwn_iFirstHull + j]);
    WalkThin(tw, 0, cg.WorldMin(), cg.WorldMin(), cg.cgd_fGridWorldSize);
  } else if (pgwc != nullptr) {
    WalkCopyNode(rqs, gr, *pgwc, 0, cg.WorldMin(), cg.WorldMin(), cg.cgd_fGridWorldSize);
  } else {
    WalkNode(rqs, gr, cg, 0, cg.WorldMin(), cg.WorldMin(), cg.cgd_fGridWorldSize);
  }
  for (INDEX i = 0; i < rqs.rq_aphuTested.Count(); i++) rqs.rq_aphuTested[i]->hu_bHullTested = FALSE;
  rqs.rq_aphuTested.Clear();
  if (Results().crr_phuHit == nullptr) return FALSE;
  if (rqs.rq_fHitDistance < 0.0f) rqs.rq_fHitDistance = 0.0f;
  return TRUE;
}

FLOAT cldGetRayHitDistance(void) { return State().rq_fHitDistance; }

Vector3f cldGetRayHitPoint(void) {
  const RayQueryState &rqs = State();
  return rqs.rq_vOrigin + rqs.rq_vDirection * rqs.rq_fHitDistance;
}

Vector3f cldGetRayHitNormal(void) { return Results().crr_vHitNormal; }

void cldSetRayHitNormal(const Vector3f &vNormal) { Results().crr_vHitNormal = vNormal; }

CHull *cldGetRayHitHull(void) { return Results().crr_phuHit; }

FLOAT cldGetRayRadius(void) { return State().rq_fRayRadius; }

FLOAT cldGetRayNearDistance(void) { return State().rq_fNearDistance; }

BOOL cldIsRayTestingFluids(void) { return Results().crr_bFluids; }

FLOAT cldGetRayCurrentThickness(void) { return Results().crr_fCurrentThickness; }

BOOL cldTakeRayHitDistance(FLOAT t) {
  RayQueryState &rqs = State();
  if (!(rqs.rq_fNearDistance - rqs.rq_fRayRadius < t && t < rqs.rq_fHitDistance)) return FALSE;
  rqs.rq_fHitDistance = t;
  return TRUE;
}

BOOL cldTakeRayHit(FLOAT t, const Vector3f &vNormal) {
  if (!cldTakeRayHitDistance(t)) return FALSE;
  Results().crr_vHitNormal = vNormal;
  return TRUE;
}

BOOL cldAcceptRayHitDistance(FLOAT t) {
  RayQueryState &rqs = State();
  if (!(rqs.rq_fNearDistance - rqs.rq_fRayRadius < t)) return FALSE;
  if (!(t < rqs.rq_fHitDistance || std::fabs(t - rqs.rq_fHitDistance) <= THIN)) return FALSE;
  rqs.rq_fHitDistance = t;
  return TRUE;
}

void cldGetCategoryPairFlags(IDENT idA, IDENT idB, ULONG &ulAB, ULONG &ulBA) {
  ulAB = PairFlags(idA, idB);
  ulBA = PairFlags(idB, idA);
}

void cldRegisterCategory(IDENT idCategory, ULONG ulDefaultFlags) {
  Categories().cr_mapDefaults[idCategory.GetText()] = ulDefaultFlags;
}

void cldSetCategoryPairFlags(IDENT idA, IDENT idB, ULONG ulFlags) {
  Categories().cr_mapPairs[{idA.GetText(), idB.GetText()}] = ulFlags | HCF_REGISTERED;
}

void cldClearCategories(void) {
  Categories().cr_mapDefaults.clear();
  Categories().cr_mapPairs.clear();
}

// clang-format off
MD_DECLARATIONS(Engine) {
  MD_ENUM(HullCombinationFlags, 1)
    MD_VALUE(HCF_COLLIDE, "Collide")
    MD_VALUE(HCF_IGNORE, "Ignore")
    MD_VALUE(HCF_NOTIFY, "Notify")
    MD_VALUE(HCF_PASS, "Pass")
    MD_VALUE(HCF_REGISTERED, "Registered")
  MD_END_ENUM()
  MD_FUNCTION(BOOL, cldCheckRay, stbStub<&CheckRayStub>, MGF_COMPLETION) MD_END_FUNCTION()
}
// clang-format on
