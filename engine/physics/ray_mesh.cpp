#include "engine/physics/ray_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/math/ray_shapes.h"
#include "core/math/ray_triangle.h"
#include "engine/model/collision_mesh.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/physics/physics_profile.h"
#include "engine/physics/ray_query.h"

namespace {
// The split word's position is a fraction of 16383 here (the float
// 6.103888e-5), of 16384 in box queries.
constexpr FLOAT RMT_SPLIT_STEP = 6.103888e-5f;

struct CWalkEntry {
  INDEX we_iNode;
  FLOAT we_fEntry;
  FLOAT we_fExit;
};

// The far children waiting while the near ones are walked; its room is
// kept from one walk to the next (a walk runs no other walk).
std::vector<CWalkEntry> &WalkStack(void) {
  thread_local std::vector<CWalkEntry> awe;
  return awe;
}

Vector3f Scaled(const Vector3f &v, const Vector3f &vScale) { return {v.x * vScale.x, v.y * vScale.y, v.z * vScale.z}; }

constexpr INDEX CT_GROUP = 8;
const Box3f BOX_EMPTY = {3e38f, 3e38f, 3e38f, -3e38f, -3e38f, -3e38f};
const Box3f BOX_ALL = {-3e38f, -3e38f, -3e38f, 3e38f, 3e38f, 3e38f};

Box3f Union(const Box3f &a, const Box3f &b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::min(a.z0, b.z0),
          std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::max(a.z1, b.z1)};
}

struct CGroupBuild {
  std::vector<Box3f> gb_abox;  // per entry of the node's list
  std::vector<Box3f> gb_aboxGroups;
  std::vector<INDEX> gb_aiGroupFirst;
  std::vector<UWORD> gb_auwEntries;
};

// Halves the entries at the median of their box centres on the axis they
// spread most along, down to groups of CT_GROUP.
void CutGroups(CGroupBuild &gb, std::vector<UWORD> &auw, size_t iBegin, size_t iEnd) {
  if (iEnd - iBegin <= size_t(CT_GROUP)) {
    Box3f box = BOX_EMPTY;
    for (size_t i = iBegin; i < iEnd; i++) box = Union(box, gb.gb_abox[auw[i]]);
    gb.gb_aboxGroups.push_back(box);
    gb.gb_aiGroupFirst.push_back(INDEX(gb.gb_auwEntries.size()));
    gb.gb_auwEntries.insert(gb.gb_auwEntries.end(), auw.begin() + iBegin, auw.begin() + iEnd);
    return;
  }
  const auto Centre = [&](UWORD k, INDEX iAxis) {
    const Box3f &b = gb.gb_abox[k];
    return iAxis == 0 ? b.x0 + b.x1 : (iAxis == 1 ? b.y0 + b.y1 : b.z0 + b.z1);
  };
  FLOAT afLow[3] = {3e38f, 3e38f, 3e38f}, afHigh[3] = {-3e38f, -3e38f, -3e38f};
  for (size_t i = iBegin; i < iEnd; i++) {
    for (INDEX a = 0; a < 3; a++) {
      afLow[a] = std::min(afLow[a], Centre(auw[i], a));
      afHigh[a] = std::max(afHigh[a], Centre(auw[i], a));
    }
  }
  INDEX iAxis = 0;
  for (INDEX a = 1; a < 3; a++) {
    if (afHigh[a] - afLow[a] > afHigh[iAxis] - afLow[iAxis]) iAxis = a;
  }
  const size_t iMiddle = iBegin + (iEnd - iBegin) / 2;
  std::nth_element(auw.begin() + iBegin, auw.begin() + iMiddle, auw.begin() + iEnd,
                   [&](UWORD a, UWORD b) { return Centre(a, iAxis) < Centre(b, iAxis); });
  CutGroups(gb, auw, iBegin, iMiddle);
  CutGroups(gb, auw, iMiddle, iEnd);
}

// The boxes of the nodes and their groups, unless the mesh already has them
// for the same arrays. A node that lists nothing gets an empty box.
void MakeBoxes(CCollisionMesh &cm, const Vector3f *pav, INDEX ctPositions) {
  const BOOL bLong = cm.UsesLongIndices();
  const void *apvSources[4] = {cm.cm_aNodes.sa_pArray, cm.cm_aiTriangles.sa_pArray,
                               bLong ? static_cast<const void *>(cm.cm_aulIndices.sa_pArray)
                                     : static_cast<const void *>(cm.cm_auwIndices.sa_pArray),
                               pav};
  const INDEX ctNodes = cm.cm_aNodes.Count();
  if (cm.cm_aboxNodeTriangles.Count() == ctNodes && std::equal(apvSources, apvSources + 4, cm.cm_apvNodeBoxSources)) {
    return;
  }
  const INDEX ctIndices = bLong ? cm.cm_aulIndices.Count() : cm.cm_auwIndices.Count();
  CGroupBuild gb;
  CStaticArray<Box3f> aboxNodes;
  aboxNodes.New(ctNodes);
  CStaticArray<INDEX> aiNodeFirstGroup;
  aiNodeFirstGroup.New(ctNodes + 1);
  for (INDEX iNode = 0; iNode < ctNodes; iNode++) {
    const CCollisionMeshNode &nd = cm.cm_aNodes[iNode];
    gb.gb_abox.assign(nd.mnd_ctTriCount, BOX_EMPTY);
    Box3f boxNode = BOX_EMPTY;
    for (INDEX k = 0; k < nd.mnd_ctTriCount; k++) {
      const INDEX iEntry = nd.mnd_iFirstTri + k;
      const INDEX iTri = iEntry < cm.cm_aiTriangles.Count() ? cm.cm_aiTriangles[iEntry] : -1;
      Box3f &box = gb.gb_abox[k];
      // What cannot be bounded is never skipped: it gets the widest box.
      if (iTri < 0 || 3 * iTri + 2 >= ctIndices) box = BOX_ALL;
      for (INDEX c = 0; c < 3 && box != BOX_ALL; c++) {
        const ULONG ulVertex = cm.GetIndex(3 * iTri + c);
        if (ulVertex >= ULONG(ctPositions)) {
          box = BOX_ALL;
          break;
        }
        const Vector3f &v = pav[ulVertex];
        box = Union(box, {v.x, v.y, v.z, v.x, v.y, v.z});
      }
      boxNode = Union(boxNode, box);
    }
    aboxNodes[iNode] = boxNode;
    aiNodeFirstGroup[iNode] = INDEX(gb.gb_aboxGroups.size());
    std::vector<UWORD> auw(nd.mnd_ctTriCount);
    for (INDEX k = 0; k < nd.mnd_ctTriCount; k++) auw[k] = UWORD(k);
    if (!auw.empty()) CutGroups(gb, auw, 0, auw.size());
  }
  aiNodeFirstGroup[ctNodes] = INDEX(gb.gb_aboxGroups.size());
  const INDEX ctGroups = INDEX(gb.gb_aboxGroups.size());
  CStaticArray<Box3f> aboxGroups;
  CStaticArray<INDEX> aiGroupFirstEntry;
  CStaticArray<UWORD> auwEntries;
  aboxGroups.New(ctGroups + 1);
  aiGroupFirstEntry.New(ctGroups + 1);
  auwEntries.New(INDEX(gb.gb_auwEntries.size()) + 1);
  for (INDEX g = 0; g < ctGroups; g++) {
    aboxGroups[g] = gb.gb_aboxGroups[g];
    aiGroupFirstEntry[g] = gb.gb_aiGroupFirst[g];
  }
  aiGroupFirstEntry[ctGroups] = INDEX(gb.gb_auwEntries.size());
  for (size_t i = 0; i < gb.gb_auwEntries.size(); i++) auwEntries[INDEX(i)] = gb.gb_auwEntries[i];
  // A triangle that names what is not there gets corners that no ray hits.
  const FLOAT fNaN = std::numeric_limits<FLOAT>::quiet_NaN();
  CStaticArray<Vector3f> avCorners;
  avCorners.New(3 * INDEX(gb.gb_auwEntries.size()) + 3);
  for (INDEX iNode = 0; iNode < ctNodes; iNode++) {
    const CCollisionMeshNode &nd = cm.cm_aNodes[iNode];
    const INDEX e0 = aiGroupFirstEntry[aiNodeFirstGroup[iNode]], e1 = aiGroupFirstEntry[aiNodeFirstGroup[iNode + 1]];
    for (INDEX e = e0; e < e1; e++) {
      const INDEX iEntry = nd.mnd_iFirstTri + auwEntries[e];
      const INDEX iTri = iEntry < cm.cm_aiTriangles.Count() ? cm.cm_aiTriangles[iEntry] : -1;
      for (INDEX c = 0; c < 3; c++) {
        const ULONG ulVertex = iTri >= 0 && 3 * iTri + 2 < ctIndices ? cm.GetIndex(3 * iTri + c) : ~0u;
        avCorners[3 * e + c] = ulVertex < ULONG(ctPositions) ? pav[ulVertex] : Vector3f{fNaN, fNaN, fNaN};
      }
    }
  }
  cm.cm_aboxNodeTriangles = std::move(aboxNodes);
  cm.cm_aiNodeFirstGroup = std::move(aiNodeFirstGroup);
  cm.cm_aboxGroups = std::move(aboxGroups);
  cm.cm_aiGroupFirstEntry = std::move(aiGroupFirstEntry);
  cm.cm_auwGroupEntries = std::move(auwEntries);
  cm.cm_avGroupCorners = std::move(avCorners);
  std::copy(apvSources, apvSources + 4, cm.cm_apvNodeBoxSources);
}

// The entries of a node's list (offsets, ascending) whose group box the
// ray's acceptable stretch meets: the triangles it lists in their order,
// less those that cannot be accepted.
template <class Test> void ForEachCandidate(const CRayMeshTest &rmt, INDEX iNode, Test test) {
  const CCollisionMesh &cm = *rmt.rmt_pcm;
  const CCollisionMeshNode &nd = cm.cm_aNodes[iNode];
  if (!rmt.rmt_bBoxes) {
    for (INDEX k = 0; k < nd.mnd_ctTriCount; k++) test(k);
    return;
  }
  if (!rmt.BoxMayBeHit(cm.cm_aboxNodeTriangles[iNode])) return;
  const INDEX g0 = cm.cm_aiNodeFirstGroup[iNode], g1 = cm.cm_aiNodeFirstGroup[iNode + 1];
  if (g1 - g0 <= 1) {
    for (INDEX k = 0; k < nd.mnd_ctTriCount; k++) test(k);
    return;
  }
  thread_local std::vector<UWORD> auwCandidates;
  auwCandidates.clear();
  for (INDEX g = g0; g < g1; g++) {
    if (!rmt.BoxMayBeHit(cm.cm_aboxGroups[g])) continue;
    const UWORD *puw = &cm.cm_auwGroupEntries[0];
    auwCandidates.insert(auwCandidates.end(), puw + cm.cm_aiGroupFirstEntry[g], puw + cm.cm_aiGroupFirstEntry[g + 1]);
  }
  // Of two hits at the same distance the one listed first stays.
  std::sort(auwCandidates.begin(), auwCandidates.end());
  for (UWORD k : auwCandidates) test(INDEX(k));
}
}  // namespace

void CRayMeshTest::GetTriangle(INDEX iTri, Vector3f &p0, Vector3f &p1, Vector3f &p2) const {
  const CCollisionMesh &cm = *rmt_pcm;
  p0 = Scaled(rmt_pavPositions[cm.GetIndex(3 * iTri)], rmt_vScale);
  p1 = Scaled(rmt_pavPositions[cm.GetIndex(3 * iTri + 1)], rmt_vScale);
  p2 = Scaled(rmt_pavPositions[cm.GetIndex(3 * iTri + 2)], rmt_vScale);
}

BOOL CRayMeshTest::BoxMayBeHitAnyDirection(const Box3f &box) const {
  const FLOAT afMin[3] = {box.x0, box.y0, box.z0}, afMax[3] = {box.x1, box.y1, box.z1};
  const FLOAT fGrow = rmt_fThickness + rmt_fMargin;
  FLOAT fLow = rmt_fLowLimit - rmt_fDistanceSlack;
  FLOAT fHigh = rmt_fHitDistance + rmt_fDistanceSlack;
  for (INDEX i = 0; i < 3; i++) {
    // Scales are not negative: the scaled corners stay in order.
    const FLOAT f0 = afMin[i] * rmt_vScale[i] - fGrow, f1 = afMax[i] * rmt_vScale[i] + fGrow;
    if (rmt_vDirection[i] == 0.0f) {
      if (rmt_vOrigin[i] < f0 || rmt_vOrigin[i] > f1) return FALSE;
      continue;
    }
    FLOAT t0 = (f0 - rmt_vOrigin[i]) * rmt_vReciprocal[i], t1 = (f1 - rmt_vOrigin[i]) * rmt_vReciprocal[i];
    if (t0 > t1) std::swap(t0, t1);
    // Written so that a NaN never narrows the stretch.
    if (t0 > fLow) fLow = t0;
    if (t1 < fHigh) fHigh = t1;
  }
  return !(fLow > fHigh);
}

inline BOOL CRayMeshTest::BoxMayBeHit(const Box3f &box) const {
  if (!rmt_bSlabs) return BoxMayBeHitAnyDirection(box);
  static_assert(sizeof(Box3f) == 6 * sizeof(FLOAT), "a box is its six coordinates");
  FLOAT pf[6];
  std::memcpy(pf, &box, sizeof(pf));
  FLOAT fLow = rmt_fLowLimit - rmt_fDistanceSlack;
  FLOAT fHigh = rmt_fHitDistance + rmt_fDistanceSlack;
  for (INDEX i = 0; i < 3; i++) {
    const FLOAT tNear = pf[rmt_aiSlabNear[i]] * rmt_afSlabScale[i] + rmt_afSlabNear[i];
    const FLOAT tFar = pf[rmt_aiSlabFar[i]] * rmt_afSlabScale[i] + rmt_afSlabFar[i];
    // Written so that a NaN never narrows the stretch.
    if (tNear > fLow) fLow = tNear;
    if (tFar < fHigh) fHigh = tFar;
  }
  return !(fLow > fHigh);
}

namespace {
// The ray's distance to a triangle facing it, or FALSE. Inline in the loop
// over a group's corners, which it runs for every triangle reached.
inline __attribute__((always_inline)) BOOL ThinRayHitsTriangle(const Vector3f &o, const Vector3f &d, const Vector3f &p0,
                                                               const Vector3f &p1, const Vector3f &p2, FLOAT &t) {
  const Vector3f e1 = p1 - p0, e2 = p2 - p0;
  if (mthDot(mthCross(e1, e2), d) > 0.0f) return FALSE;
  const Vector3f p = mthCross(d, e2);
  const FLOAT fDet = mthDot(e1, p);
  if (-1e-10f < fDet && fDet < 1e-10f) return FALSE;
  const Vector3f s = o - p0;
  const FLOAT u = mthDot(s, p) / fDet;
  if (!(u >= 0.0f && u <= 1.0f)) return FALSE;
  const Vector3f q = mthCross(s, e1);
  const FLOAT v = mthDot(d, q) / fDet;
  if (v < 0.0f || u + v > 1.0f) return FALSE;
  t = mthDot(e2, q) / fDet;
  return TRUE;
}
}  // namespace

void CRayMeshTest::TestNodeTriangles(INDEX iNode) {
  const CCollisionMeshNode &nd = rmt_pcm->cm_aNodes[iNode];
  CPhysicsProfileScope pps("ray-mesh-triangles");
  if (phyIsProfiling()) prfAddSample(FLOAT(nd.mnd_ctTriCount), nullptr, 1);
  const CCollisionMesh &cm = *rmt_pcm;
  const INDEX *piListed = &cm.cm_aiTriangles[nd.mnd_iFirstTri];
  const BOOL bUnscaled = rmt_vScale == Vector3f{1.0f, 1.0f, 1.0f};
  const Vector3f &o = rmt_vOrigin, &d = rmt_vDirection;
  if (!rmt_bBoxes) {
    for (INDEX k = 0; k < nd.mnd_ctTriCount; k++) {
      Vector3f p0, p1, p2;
      GetTriangle(piListed[k], p0, p1, p2);
      FLOAT t;
      if (ThinRayHitsTriangle(o, d, p0, p1, p2, t) && cldTakeRayHitDistance(t)) {
        rmt_fHitDistance = t;
        rmt_iHitTriangle = piListed[k];
      }
    }
    return;
  }
  // The groups are tested in their own order, each against the stretch
  // left by the hits before it. Of two hits at the same distance the one
  // listed first stays, as if the list were tested in order: a hit at the
  // held distance replaces one taken earlier from this list further down.
  const INDEX g0 = cm.cm_aiNodeFirstGroup[iNode], g1 = cm.cm_aiNodeFirstGroup[iNode + 1];
  if (g1 - g0 > 1 && !BoxMayBeHit(cm.cm_aboxNodeTriangles[iNode])) return;
  const UWORD *puwEntries = &cm.cm_auwGroupEntries[0];
  const Vector3f *pvCorners = &cm.cm_avGroupCorners[0];
  INDEX kHeld = -1;
  for (INDEX g = g0; g < g1; g++) {
    if (!BoxMayBeHit(cm.cm_aboxGroups[g])) continue;
    const INDEX e1 = cm.cm_aiGroupFirstEntry[g + 1];
    for (INDEX e = cm.cm_aiGroupFirstEntry[g]; e < e1; e++) {
      Vector3f p0 = pvCorners[3 * e], p1 = pvCorners[3 * e + 1], p2 = pvCorners[3 * e + 2];
      // Scaling by one changes nothing.
      if (!bUnscaled) {
        p0 = Scaled(p0, rmt_vScale);
        p1 = Scaled(p1, rmt_vScale);
        p2 = Scaled(p2, rmt_vScale);
      }
      FLOAT t;
      if (!ThinRayHitsTriangle(o, d, p0, p1, p2, t)) continue;
      const INDEX k = puwEntries[e];
      if (!(rmt_fLowLimit < t)) continue;
      if (t < rmt_fHitDistance) {
        if (!cldTakeRayHitDistance(t)) continue;
      } else if (!(t == rmt_fHitDistance && k < kHeld && cldAcceptRayHitDistance(t))) {
        continue;
      }
      rmt_fHitDistance = t;
      rmt_iHitTriangle = piListed[k];
      kHeld = k;
    }
  }
}

void CRayMeshTest::TestNodeTrianglesThick(INDEX iNode) {
  const CCollisionMeshNode &nd = rmt_pcm->cm_aNodes[iNode];
  CPhysicsProfileScope pps("thickray-mesh-triangles");
  if (phyIsProfiling()) prfAddSample(FLOAT(nd.mnd_ctTriCount), nullptr, 1);
  const Ray3f ray = {rmt_vOrigin, rmt_vDirection};
  ForEachCandidate(*this, iNode, [&](INDEX k) {
    const INDEX iTri = rmt_pcm->cm_aiTriangles[nd.mnd_iFirstTri + k];
    Vector3f p0, p1, p2;
    GetTriangle(iTri, p0, p1, p2);
    const Vector3f n = mthNormalize(mthCross(p1 - p0, p2 - p0));
    const FLOAT t = mthIntersectSweptSphereTriangle(ray, p0, p1, p2, n, rmt_fThickness);
    // A miss is reported as "infinitely far", which an unlimited query would
    // otherwise take as a hit at its own distance.
    if (!(t < MTH_INFINITY)) return;
    const FLOAT fHit = cldGetRayHitDistance();
    BOOL bTaken;
    if (std::fabs(t - fHit) > 1e-5f) {
      bTaken = cldAcceptRayHitDistance(t);
    } else {
      const FLOAT fHeld = std::fabs(mthDot(cldGetRayHitNormal(), rmt_vDirection));
      bTaken = std::fabs(mthDot(n, rmt_vDirection)) >= fHeld && cldAcceptRayHitDistance(t);
    }
    if (bTaken) rmt_iHitTriangle = iTri;
    rmt_fHitDistance = cldGetRayHitDistance();
  });
}

void CRayMeshTest::WalkNode(INDEX iRoot, FLOAT fEntry, FLOAT fExit) {
  std::vector<CWalkEntry> &awe = WalkStack();
  size_t ct = 0;
  // The near child is walked at once and the far one waits on the stack:
  // the order of pushing both and taking the near one back.
  INDEX iNode = iRoot;
  FLOAT a = fEntry, b = fExit;
  for (;;) {
    if (!(a > b || b < 0.0f || a > rmt_fHitDistance)) {
      const CCollisionMeshNode &nd = rmt_pcm->cm_aNodes[iNode];
      if (nd.mnd_ctTriCount > 0) {
        if (rmt_fThickness > 0.0f) {
          TestNodeTrianglesThick(iNode);
        } else {
          TestNodeTriangles(iNode);
        }
      }
      const INDEX iAxis = nd.GetAxis();
      if (iAxis != CM_AXIS_LEAF) {
        const FLOAT fSplit =
            rmt_vBoxMin[iAxis] + FLOAT(nd.mnd_uwSplitOffset & CM_SPLIT_MASK) * RMT_SPLIT_STEP * rmt_vBoxExtent[iAxis];
        const INDEX c = nd.mnd_uwFrontNodeIndex;
        INDEX iNear = c, iFar = c + 1;
        FLOAT fNearExit = b, fFarEntry = a;
        BOOL bFar = TRUE;
        if (cld_bUseCollisionMeshTree) {
          const FLOAT d = rmt_vDirection[iAxis], o = rmt_vOrigin[iAxis] - fSplit;
          if (std::fabs(d) < 1e-5f) {
            iNear = o > 0.0f ? c + 1 : c;
            bFar = FALSE;
          } else {
            const FLOAT r = -o / d;
            // The sphere reaches across the plane until its centre is a
            // radius beyond it, a radius / |d| along the ray.
            const FLOAT w = rmt_fThickness / std::fabs(d);
            iNear = d < 0.0f ? c + 1 : c;
            iFar = d < 0.0f ? c : c + 1;
            fNearExit = std::min(b, r + w);
            fFarEntry = std::max(a, r - w);
          }
        }
        if (bFar) {
          if (ct == awe.size()) awe.resize(2 * ct + 16);
          awe[ct++] = {iFar, fFarEntry, b};
        }
        iNode = iNear;
        b = fNearExit;
        continue;
      }
    }
    if (ct == 0) return;
    ct--;
    iNode = awe[ct].we_iNode;
    a = awe[ct].we_fEntry;
    b = awe[ct].we_fExit;
  }
}

BOOL cldCheckRayOnModelMesh(CModelInstance *pmi, const Matrix34f &mPlacement) {
  return cldCheckSweptRayOnModelMesh(pmi, mPlacement, cldGetRayCurrentThickness());
}

BOOL cldCheckSweptRayOnModelMesh(CModelInstance *pmi, const Matrix34f &mPlacement, FLOAT fThickness) {
  CPhysicsProfileScope pps("ray-mesh");
  CRenderMesh *prm = nullptr;
  CCollisionMesh *pcm = mdlGetInstanceCollisionMesh(pmi, &prm);
  if (pcm == nullptr || prm == nullptr || pcm->cm_aNodes.Count() == 0) return FALSE;
  pcm->EnsureSurfaces();

  CRayMeshTest rmt;
  rmt.rmt_pcm = pcm;
  const Vector3f vStretch = pmi->mi_vStretch;
  Vector3f vSigns;
  for (INDEX i = 0; i < 3; i++) {
    vSigns[i] = std::signbit(vStretch[i]) ? -1.0f : 1.0f;
    rmt.rmt_vScale[i] = std::fabs(vStretch[i]);
  }
  // The mirroring goes into the rigid matrix that moves the ray, the size
  // into the vertices: hit distances stay world distances.
  const Matrix34f mMeshToWorld = mdlStretchedMatrix(mPlacement, vSigns);
  const Matrix33f mRot = mMeshToWorld.Rotation();
  const Matrix33f mRotT = mthTransposeMatrix33(mRot);
  const Ray3f rayWorld = cldGetRay();
  rmt.rmt_vOrigin = mRotT * (rayWorld.pos - mMeshToWorld.Column(3));
  rmt.rmt_vDirection = mRotT * rayWorld.dir;
  rmt.rmt_fThickness = fThickness;

  const Vector3f vLow = Scaled(pcm->cm_boxMesh.Min(), rmt.rmt_vScale);
  const Vector3f vHigh = Scaled(pcm->cm_boxMesh.Max(), rmt.rmt_vScale);
  Box3f boxGrown;
  for (INDEX i = 0; i < 3; i++) {
    rmt.rmt_vBoxMin[i] = std::min(vLow[i], vHigh[i]);
    rmt.rmt_vBoxExtent[i] = std::max(vLow[i], vHigh[i]) - rmt.rmt_vBoxMin[i];
  }
  const FLOAT g = rmt.rmt_fThickness;
  const Vector3f vMin = rmt.rmt_vBoxMin, vMax = rmt.rmt_vBoxMin + rmt.rmt_vBoxExtent;
  boxGrown = {vMin.x - g, vMin.y - g, vMin.z - g, vMax.x + g, vMax.y + g, vMax.z + g};
  const Box1f bx = mthIntersectRayBox({rmt.rmt_vOrigin, rmt.rmt_vDirection}, boxGrown);
  if (bx.x0 > bx.x1 || bx.x1 < 0.0f || bx.x0 > cldGetRayHitDistance()) return FALSE;

  if (phyIsProfiling()) prfAddSample(FLOAT(pcm->GetTriangleCount()), nullptr, 1);
  {
    CCollisionMeshPositions cmp(*pcm, prm);
    if (cmp.cmp_pav == nullptr) return FALSE;
    rmt.rmt_pavPositions = cmp.cmp_pav;
    MakeBoxes(*pcm, cmp.cmp_pav, cmp.cmp_ct);
    rmt.rmt_bBoxes = TRUE;
    FLOAT fSize = 1.0f;
    for (INDEX i = 0; i < 3; i++) {
      rmt.rmt_vReciprocal[i] = rmt.rmt_vDirection[i] != 0.0f ? 1.0f / rmt.rmt_vDirection[i] : 0.0f;
      fSize = std::max({fSize, std::fabs(vLow[i]), std::fabs(vHigh[i]), std::fabs(rmt.rmt_vOrigin[i])});
    }
    // Far wider than the rounding of the triangle test, far narrower than a
    // node: a triangle that can be accepted is never skipped.
    rmt.rmt_fMargin = 1e-3f * fSize;
    const FLOAT fLength = mthLength(rmt.rmt_vDirection);
    rmt.rmt_fDistanceSlack = 1e-5f + (fLength > 0.0f ? rmt.rmt_fMargin / fLength : 3e38f);
    // Each box side's distance along the ray as one product and sum: the
    // margin leaves room for the rounding this changes.
    const FLOAT fGrow = rmt.rmt_fThickness + rmt.rmt_fMargin;
    rmt.rmt_bSlabs = TRUE;
    for (INDEX i = 0; i < 3; i++) {
      const FLOAT r = rmt.rmt_vReciprocal[i], o = rmt.rmt_vOrigin[i];
      rmt.rmt_bSlabs = rmt.rmt_bSlabs && r != 0.0f;
      const BOOL bForward = r > 0.0f;
      rmt.rmt_afSlabScale[i] = rmt.rmt_vScale[i] * r;
      rmt.rmt_aiSlabNear[i] = bForward ? i : 3 + i;
      rmt.rmt_aiSlabFar[i] = bForward ? 3 + i : i;
      rmt.rmt_afSlabNear[i] = ((bForward ? -fGrow : fGrow) - o) * r;
      rmt.rmt_afSlabFar[i] = ((bForward ? fGrow : -fGrow) - o) * r;
    }
    CPhysicsProfileScope ppsWalk("ray-mesh-nontrivial");
    if (phyIsProfiling()) prfAddSample(FLOAT(pcm->cm_aiTriangles.Count()), nullptr, 1);
    rmt.rmt_iHitTriangle = -1;
    rmt.rmt_fLowLimit = cldGetRayNearDistance() - cldGetRayRadius();
    rmt.rmt_fHitDistance = cldGetRayHitDistance();
    rmt.WalkNode(0, bx.x0, bx.x1);
    if (rmt.rmt_iHitTriangle < 0) return FALSE;
    Vector3f p0, p1, p2;
    rmt.GetTriangle(rmt.rmt_iHitTriangle, p0, p1, p2);
    const Vector3f n = mthNormalize(mthCross(p1 - p0, p2 - p0));
    cldSetRayHitNormal(mthNormalize(mRot * n));
  }
  return TRUE;
}
