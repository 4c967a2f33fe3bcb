/*
 * Builds a collision mesh's split tree by recursion over lists of triangle indices.
 * tstBuildCollisionMesh copies the geometry, works out the mesh box and a box per triangle, and
 * lets Build divide the triangles from node 0 down. Nodes and listed triangles grow in the vectors
 * of CBuildState and are copied into the mesh once their final sizes are known. The remaining
 * functions create the mesh object and wrap a built mesh in a model instance.
 */
#include "tests/support/median_split_builder.h"

#include <algorithm>
#include <cmath>

#include "core/meta/types/create_by_type.h"
#include "engine/model/mesh.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/model/render_mesh.h"

namespace {
// Working data shared by the whole recursion. A node names its triangles as a range in
// bs_aiListed, so entries must not move once they are listed.
struct CBuildState {
  CCollisionMesh *bs_pcm;
  std::vector<Box3f> bs_aboxTriangles;
  std::vector<CCollisionMeshNode> bs_aNodes;
  std::vector<INDEX> bs_aiListed;
  INDEX bs_ctLeaf;
};

Vector3f Centre(const Box3f &box) { return (box.Min() + box.Max()) * 0.5f; }

// Appends the node's triangles and notes where they start and how many they are. Both numbers are
// stored as UWORD, so each must fit in 16 bits.
void SetList(CBuildState &bs, CCollisionMeshNode &nd, const std::vector<INDEX> &ai) {
  nd.mnd_iFirstTri = UWORD(bs.bs_aiListed.size());
  nd.mnd_ctTriCount = UWORD(ai.size());
  bs.bs_aiListed.insert(bs.bs_aiListed.end(), ai.begin(), ai.end());
}

// Fills node iNode, which must already exist in bs_aNodes. The node is put together in a local and
// stored by index, because the resize for the children can move the vector's elements.
void Build(CBuildState &bs, INDEX iNode, std::vector<INDEX> ai) {
  CCollisionMeshNode nd;
  nd.mnd_uwSplitOffset = UWORD(CM_AXIS_LEAF << 14);
  if (INDEX(ai.size()) <= bs.bs_ctLeaf) {
    SetList(bs, nd, ai);
    bs.bs_aNodes[iNode] = nd;
    return;
  }
  const Box3f &boxMesh = bs.bs_pcm->cm_boxMesh;
  // Starts inside out, so that the first centre sets all six sides.
  Box3f boxCentres = {3e38f, 3e38f, 3e38f, -3e38f, -3e38f, -3e38f};
  for (INDEX i : ai) {
    const Vector3f c = Centre(bs.bs_aboxTriangles[i]);
    boxCentres = {std::min(boxCentres.x0, c.x), std::min(boxCentres.y0, c.y), std::min(boxCentres.z0, c.z),
                  std::max(boxCentres.x1, c.x), std::max(boxCentres.y1, c.y), std::max(boxCentres.z1, c.z)};
  }
  const Vector3f vSpread = boxCentres.Max() - boxCentres.Min();
  // Ties go to the lower axis: a spread of (2, 2, 1) picks axis 0.
  const INDEX iAxis = vSpread.x >= vSpread.y && vSpread.x >= vSpread.z ? 0 : (vSpread.y >= vSpread.z ? 1 : 2);
  std::vector<FLOAT> af;
  for (INDEX i : ai) af.push_back(Centre(bs.bs_aboxTriangles[i])[iAxis]);
  // Puts the element of sorted rank size / 2 in its place without a full sort: of 10 centres, the
  // sixth smallest.
  std::nth_element(af.begin(), af.begin() + af.size() / 2, af.end());
  const FLOAT fExtent = boxMesh.Max()[iAxis] - boxMesh.Min()[iAxis];
  // A mesh box that is flat on this axis would divide by zero. With fraction 0 no triangle lies
  // below the cut, and the node ends as a leaf.
  const FLOAT fFraction = fExtent > 0.0f ? (af[af.size() / 2] - boxMesh.Min()[iAxis]) / fExtent : 0.0f;
  nd.mnd_uwSplitOffset = tstSplitWord(iAxis, fFraction);
  // Box queries and ray walks read the split word a little differently:
  // only a triangle clear of both readings goes down.
  const FLOAT fWord = FLOAT(nd.mnd_uwSplitOffset & CM_SPLIT_MASK);
  // For a box from 0 to 100 and a word of 8192, fA is 50 and fB about 50.003. With the margin of
  // 0.01, a triangle must end below 49.99 or start above about 50.013 to go down.
  const FLOAT fA = boxMesh.Min()[iAxis] + fWord / 16384.0f * fExtent;
  const FLOAT fB = boxMesh.Min()[iAxis] + fWord * 6.103888e-5f * fExtent;
  const FLOAT fMargin = 1e-4f * fExtent;
  const FLOAT fLow = std::min(fA, fB) - fMargin, fHigh = std::max(fA, fB) + fMargin;
  std::vector<INDEX> aiHere, aiBelow, aiAbove;
  for (INDEX i : ai) {
    const Box3f &box = bs.bs_aboxTriangles[i];
    if (box.Max()[iAxis] < fLow) {
      aiBelow.push_back(i);
    } else if (box.Min()[iAxis] > fHigh) {
      aiAbove.push_back(i);
    } else {
      aiHere.push_back(i);
    }
  }
  // Unless both sides get triangles, the node keeps its whole list as a leaf, even one longer than
  // bs_ctLeaf. This also ends the recursion: each child's list is shorter than its parent's.
  if (aiBelow.empty() || aiAbove.empty()) {
    nd.mnd_uwSplitOffset = UWORD(CM_AXIS_LEAF << 14);
    SetList(bs, nd, ai);
    bs.bs_aNodes[iNode] = nd;
    return;
  }
  SetList(bs, nd, aiHere);
  // The children are neighbours, below first and above second, so one index finds both. Both slots
  // are made before recursing, or the first child's own children would take the second slot.
  const INDEX iChild = INDEX(bs.bs_aNodes.size());
  nd.mnd_uwFrontNodeIndex = UWORD(iChild);
  bs.bs_aNodes.resize(bs.bs_aNodes.size() + 2);
  bs.bs_aNodes[iNode] = nd;
  Build(bs, iChild, aiBelow);
  Build(bs, iChild + 1, aiAbove);
}
}  // namespace

UWORD tstSplitWord(INDEX iAxis, FLOAT fFraction) {
  const FLOAT f = std::clamp(fFraction, 0.0f, 1.0f);
  // The axis goes above the 14 bits of the fraction: axis 1 at 0.5 gives 16384 + 8192 = 24576. A
  // fraction of 1 rounds to 16384, which would spill into the axis bits, hence the cap.
  return UWORD((iAxis << 14) | std::min<INDEX>(INDEX(std::lround(f * 16384.0f)), CM_SPLIT_MASK));
}

// Indices must be valid for avPositions, as they are used unchecked. Without b32Bit they are
// stored in 16 bits, so larger ones need the 32-bit form. Indices after the last full three are
// stored but make no triangle.
void tstBuildCollisionMesh(CCollisionMesh &cm, const std::vector<Vector3f> &avPositions,
                           const std::vector<ULONG> &aulIndices, BOOL b32Bit, INDEX ctLeaf) {
  cm.cm_avPositions.New(INDEX(avPositions.size()));
  for (size_t i = 0; i < avPositions.size(); i++) cm.cm_avPositions[INDEX(i)] = avPositions[i];
  const INDEX ctIndices = INDEX(aulIndices.size());
  if (b32Bit) {
    cm.cm_aulIndices.New(ctIndices);
    for (INDEX i = 0; i < ctIndices; i++) cm.cm_aulIndices[i] = aulIndices[i];
  } else {
    cm.cm_auwIndices.New(ctIndices);
    for (INDEX i = 0; i < ctIndices; i++) cm.cm_auwIndices[i] = UWORD(aulIndices[i]);
  }
  cm.cm_ctVertices = INDEX(avPositions.size());
  Box3f box = {3e38f, 3e38f, 3e38f, -3e38f, -3e38f, -3e38f};
  for (const Vector3f &v : avPositions) {
    box = {std::min(box.x0, v.x), std::min(box.y0, v.y), std::min(box.z0, v.z),
           std::max(box.x1, v.x), std::max(box.y1, v.y), std::max(box.z1, v.z)};
  }
  cm.cm_boxMesh = box;
  const INDEX ctTriangles = ctIndices / 3;
  cm.cm_acmsSurfaces.New(1);
  cm.cm_aubSurfaceIndices.New(ctTriangles);
  CBuildState bs{&cm, {}, {}, {}, ctLeaf};
  std::vector<INDEX> ai;
  for (INDEX t = 0; t < ctTriangles; t++) {
    cm.cm_aubSurfaceIndices[t] = 0;
    const Vector3f &a = avPositions[aulIndices[3 * t]], &b = avPositions[aulIndices[3 * t + 1]],
                   &c = avPositions[aulIndices[3 * t + 2]];
    bs.bs_aboxTriangles.push_back({std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z}),
                                   std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z})});
    ai.push_back(t);
  }
  // The root must exist before Build writes to it. A mesh without triangles ends as this single,
  // empty leaf.
  bs.bs_aNodes.resize(1);
  Build(bs, 0, ai);
  cm.cm_aNodes.New(INDEX(bs.bs_aNodes.size()));
  for (size_t i = 0; i < bs.bs_aNodes.size(); i++) cm.cm_aNodes[INDEX(i)] = bs.bs_aNodes[i];
  cm.cm_aiTriangles.New(INDEX(bs.bs_aiListed.size()));
  for (size_t i = 0; i < bs.bs_aiListed.size(); i++) cm.cm_aiTriangles[INDEX(i)] = bs.bs_aiListed[i];
}

CCollisionMesh *tstNewCollisionMesh(void) {
  return static_cast<CCollisionMesh *>(mdCreateObject(mdGetType<CCollisionMesh>()).mp_pvObject);
}

CModelInstance *tstNewModelWithCollisionMesh(CCollisionMesh *pcm) {
  CMesh *pmsh = new (mdGetType<CMesh>()) CMesh;
  pmsh->msh_pcmCollision = pcm;
  pmsh->msh_prmRender = static_cast<CRenderMesh *>(mdCreateObject(mdGetType<CRenderMesh>()).mp_pvObject);
  pmsh->msh_prmRender->rm_aMeshLODs.New(1);
  CModelConfiguration *pmc = new (mdGetType<CModelConfiguration>()) CModelConfiguration;
  pmc->mc_amshMeshes.New(1);
  pmc->mc_amshMeshes[0].mshi_spMesh = pmsh;
  CModelInstance *pmi = mdlNewModelInstance();
  // Copies the box, so the collision mesh must be built before it is passed in.
  pmc->mc_boxBoundingBox = pcm->cm_boxMesh;
  pmi->mi_pmcConfiguration = pmc;
  return pmi;
}
