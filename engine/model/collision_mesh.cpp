/*
 * Checks collision meshes as they are read, finds the triangles near a box and hands them to a
 * callback in world space. TransformCollisionVertices brings the box into mesh space, lets
 * GetCollisionTriangles walk the split tree, then transforms each found triangle and tests its
 * bounds against the world box. The walk marks collected triangles in their surface bytes, so a
 * query writes to the mesh and its marks must be cleared before the next one. The walk does no
 * range checks of its own: it relies on the ranges and the parent-before-child order that
 * CheckReadStructure demands at load.
 */
#include "engine/model/collision_mesh.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/log/console.h"
#include "core/math/validity.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/types/declare.h"
#include "engine/model/mesh.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/model/render_mesh.h"
#include "engine/physics/physics_profile.h"
#include "engine/render/material_attributes.h"
#include "engine/render/resolve_in_place.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/vertex_buffers.h"

BOOL cld_bUseCollisionMeshTree = TRUE;
BOOL cld_bRenderSplitPlanes = FALSE;
BOOL cld_bRenderCollisionMeshFeatures = FALSE;
BOOL cld_bRenderSingleCollisionMeshNode = FALSE;
// Used by the debug drawing while cld_bRenderSingleCollisionMeshNode is set. An index outside the
// node list then makes mdlRenderCollisionMesh draw the whole mesh and mdlRenderCollisionMeshTree
// draw nothing.
INDEX cld_iCollisionMeshNodeToRender = 0;

namespace {
// The normal at a corner: the normalised cross product of the edges leaving
// it; a zero product gives zero.
Vector3f CornerNormal(const Vector3f &p, const Vector3f &a, const Vector3f &b) {
  const Vector3f n = mthCross(a - p, b - p);
  const FLOAT fLen = std::sqrt(mthDot(n, n));
  if (fLen == 0.0f) return {0.0f, 0.0f, 0.0f};
  return n * (1.0f / fLen);
}

// Finite normals from CornerNormal have a squared length of about 1 or exactly 0, so the limit
// only has to tell those two apart.
BOOL IsUsableNormal(const Vector3f &n) { return mthIsValidVector3f(n) && mthDot(n, n) > 1e-10f; }

void Fail(const char *strWhat, const CString &strFileName) {
  throw QuorvelEngine::CFileException(strWhat, strFileName);
}

// Stored marks would hide triangles from the first query after loading.
void CollisionMeshAfterRead(CDataType *, void *pv) {
  CCollisionMesh *pcm = static_cast<CCollisionMesh *>(pv);
  // Clears bit 7 alone: a stored 0x83 becomes 3, which is surface 3 without a mark.
  for (INDEX i = 0; i < pcm->cm_aubSurfaceIndices.Count(); i++) pcm->cm_aubSurfaceIndices[i] &= ~CM_TRIANGLE_MARK;
  pcm->CheckReadStructure(mdGetCurrentReadStreamDescription());
}

std::vector<INDEX> &NodeStack(void) {
  // One stack per thread, kept between queries so that its memory is reused.
  thread_local std::vector<INDEX> ai;
  return ai;
}

FLOAT SplitPosition(const CCollisionMesh &cm, const CCollisionMeshNode &nd, INDEX iAxis) {
  const Vector3f vMin = cm.cm_boxMesh.Min(), vMax = cm.cm_boxMesh.Max();
  // The 14-bit position needs no bounds of the parent nodes. With a mesh box from -2 to 6 on the
  // axis, a stored 4096 gives -2 + 4096 / 16384 * 8 = 0. The axis must be 0 to 2, so leaves have
  // to be sorted out before the call.
  return vMin[iAxis] + FLOAT(nd.mnd_uwSplitOffset & CM_SPLIT_MASK) / 16384.0f * (vMax[iAxis] - vMin[iAxis]);
}

void CollectNodeTriangles(CCollisionMesh &cm, const CCollisionMeshNode &nd, CStaticStackArray<INDEX> &ai) {
  for (INDEX k = 0; k < nd.mnd_ctTriCount; k++) {
    const INDEX iTri = cm.cm_aiTriangles[nd.mnd_iFirstTri + k];
    UBYTE &ub = cm.cm_aubSurfaceIndices[iTri];
    // More than one node may list the same triangle; the mark lets only its first listing through.
    // This needs a surface byte for every triangle, which is why GetCollisionTriangles calls
    // EnsureSurfaces before it walks.
    if (ub & CM_TRIANGLE_MARK) continue;
    ub |= CM_TRIANGLE_MARK;
    ai.Push() = iTri;
  }
}

CString ModelFileName(CModelConfiguration *pmc) { return pmc->GetFileName(); }

struct CTriangleSurface {
  BOOL ts_bDoubleSided = FALSE;
  CMaterialAttributes *ts_pma = nullptr;
};

CTriangleSurface SurfaceOf(const CCollisionMesh &cm, INDEX iTri, CModelConfiguration *pmc) {
  CTriangleSurface ts;
  const INDEX ctSurfaces = cm.cm_acmsSurfaces.Count();
  INDEX iSurface = cm.cm_aubSurfaceIndices[iTri] & ~CM_TRIANGLE_MARK;
  if (iSurface >= ctSurfaces) {
    conPrintOnce(CMT_WARNING, "Invalid collision mesh in model \"%1\"; please recreate!\n", ModelFileName(pmc));
    // Without any surface the triangle is plain.
    if (ctSurfaces == 0) return ts;
    // An index past the end falls back to the last surface: byte 5 with 3 surfaces gives surface
    // 2.
    iSurface = ctSurfaces - 1;
  }
  ts.ts_bDoubleSided = cm.cm_acmsSurfaces[iSurface].cms_bDoubleSided;
  ts.ts_pma = cm.cm_acmsSurfaces[iSurface].cms_pmaAttributes.Get();
  return ts;
}
}  // namespace

CCollisionMesh::CCollisionMesh(void) { cm_aubEdgeVtxBits.SetGrowStep(16); }

CCollisionMesh::~CCollisionMesh() = default;

INDEX CCollisionMesh::GetTriangleCount(void) const {
  return (UsesLongIndices() ? cm_aulIndices.Count() : cm_auwIndices.Count()) / 3;
}

void CCollisionMesh::EnsureSurfaces(void) {
  if (cm_aubSurfaceIndices.Count() > 0) return;
  // Surfaces that no byte names are dropped, so that the 0 in each new byte means the one default
  // surface, single-sided and without material.
  cm_acmsSurfaces.Clear();
  cm_acmsSurfaces.New(1);
  const INDEX ctTriangles = GetTriangleCount();
  cm_aubSurfaceIndices.New(ctTriangles);
  for (INDEX i = 0; i < ctTriangles; i++) cm_aubSurfaceIndices[i] = 0;
}

void CCollisionMesh::CheckReadStructure(const CString &strFileName) const {
  const INDEX ctIndices = UsesLongIndices() ? cm_aulIndices.Count() : cm_auwIndices.Count();
  if (ctIndices % 3 != 0) Fail("The collision mesh's index count is not a multiple of 3.", strFileName);
  const INDEX ctTriangles = ctIndices / 3;
  const INDEX ctVertices = cm_bUseRenderingGeometry ? cm_ctVertices : cm_avPositions.Count();
  // A negative count, such as the default -1, leaves no range to test the indices against.
  // TransformCollisionVertices gives up on such a mesh before it reads an index.
  if (!cm_bUseRenderingGeometry || ctVertices >= 0) {
    for (INDEX i = 0; i < ctIndices; i++) {
      // Compared unsigned, so a 32-bit index with its top bit set fails as well instead of passing
      // as a negative number.
      if (GetIndex(i) >= ULONG(ctVertices))
        Fail("A collision triangle names a vertex the mesh does not have.", strFileName);
    }
  }
  const INDEX ctNodes = cm_aNodes.Count();
  // Children come after their parent, so every walk ends, and each node has
  // one parent, so that a walk visits it once: shared children would make
  // the walks take a path for every way down to them.
  std::vector<bool> abHasParent(size_t(ctNodes), false);
  for (INDEX i = 0; i < ctNodes; i++) {
    const CCollisionMeshNode &nd = cm_aNodes[i];
    // With a list of 10 entries, first 8 and count 2 pass while first 8 and count 3 fail. An empty
    // node may start right at the end of the list.
    if (INDEX(nd.mnd_iFirstTri) + INDEX(nd.mnd_ctTriCount) > cm_aiTriangles.Count()) {
      Fail("A collision node's triangles run past the triangle list.", strFileName);
    }
    // The walk stops at a leaf without using its child index, so that field may hold anything.
    if (nd.GetAxis() == CM_AXIS_LEAF) continue;
    const INDEX iFront = nd.mnd_uwFrontNodeIndex;
    // The children are the pair iFront and iFront + 1. With 7 nodes, node 2 may name 3 to 5:
    // naming 2 would lead back to itself, and naming 6 would put the second child outside the
    // list.
    if (iFront <= i || iFront + 1 >= ctNodes) Fail("A collision node's child lies outside the node list.", strFileName);
    // Both nodes of the pair are tested because pairs can overlap: children 3, 4 and children 4, 5
    // share node 4.
    if (abHasParent[size_t(iFront)] || abHasParent[size_t(iFront + 1)]) {
      Fail("A collision node is the child of more than one node.", strFileName);
    }
    abHasParent[size_t(iFront)] = true;
    abHasParent[size_t(iFront + 1)] = true;
  }
  for (INDEX i = 0; i < cm_aiTriangles.Count(); i++) {
    if (cm_aiTriangles[i] < 0 || cm_aiTriangles[i] >= ctTriangles) {
      Fail("A collision node lists a triangle the mesh does not have.", strFileName);
    }
  }
  const INDEX ctSurfaceBytes = cm_aubSurfaceIndices.Count();
  // No surface bytes at all is allowed, since EnsureSurfaces makes them at the first query.
  if (ctSurfaceBytes != 0 && ctSurfaceBytes != ctTriangles) {
    Fail("The collision mesh's surface indices do not match its triangles.", strFileName);
  }
  for (INDEX i = 0; i < ctSurfaceBytes; i++) {
    if ((cm_aubSurfaceIndices[i] & ~CM_TRIANGLE_MARK) >= cm_acmsSurfaces.Count()) {
      Fail("A collision triangle names a surface the mesh does not have.", strFileName);
    }
  }
  // Edge bits may be missing altogether; TransformCollisionVertices passes 255 in their place.
  if (cm_aubEdgeVtxBits.Count() != 0 && cm_aubEdgeVtxBits.Count() != ctTriangles) {
    Fail("The collision mesh's edge bits do not match its triangles.", strFileName);
  }
}

BOOL CCollisionMesh::Validate(CRenderMesh *prm) {
  // Positions taken from a graphics buffer stay locked until this function returns. The checks go
  // on after a bad element, so one run reports more than the first problem.
  CCollisionMeshPositions cmp(*this, prm);
  if (cmp.cmp_pav == nullptr) {
    conWarning("Collision mesh has no collision vertices; please reinitialize!\n");
    return FALSE;
  }
  BOOL bValid = TRUE;
  const INDEX ctCheck = std::min(cm_ctVertices, cmp.cmp_ct);
  for (INDEX i = 0; i < ctCheck; i++) {
    const Vector3f &v = cmp.cmp_pav[i];
    if (mthIsValidVector3f(v)) continue;
    conWarning("Collision mesh has invalid vertex %1 (%2,%3,%4).\n", i, v.x, v.y, v.z);
    bValid = FALSE;
  }
  const INDEX ctTriangles = GetTriangleCount();
  for (INDEX t = 0; t < ctTriangles; t++) {
    const ULONG aul[3] = {GetIndex(3 * t), GetIndex(3 * t + 1), GetIndex(3 * t + 2)};
    // There are no three corners to print for such a triangle, so it only makes the result FALSE.
    // The test also keeps the reads below inside the positions.
    if (aul[0] >= ULONG(cmp.cmp_ct) || aul[1] >= ULONG(cmp.cmp_ct) || aul[2] >= ULONG(cmp.cmp_ct)) {
      bValid = FALSE;
      continue;
    }
    const Vector3f &a = cmp.cmp_pav[aul[0]], &b = cmp.cmp_pav[aul[1]], &c = cmp.cmp_pav[aul[2]];
    // Corners on one line, such as (0,0,0), (1,0,0) and (2,0,0), give a zero cross product and are
    // reported. Testing each corner also catches triangles so thin that rounding makes the product
    // vanish at only one of them.
    if (IsUsableNormal(CornerNormal(a, b, c)) && IsUsableNormal(CornerNormal(b, c, a)) &&
        IsUsableNormal(CornerNormal(c, a, b))) {
      continue;
    }
    conWarning("Collision mesh has invalid triangle at coordinates (%1,%2,%3), (%4,%5,%6), (%7,%8,%9).\n", a.x, a.y,
               a.z, b.x, b.y, b.z, c.x, c.y, c.z);
    bValid = FALSE;
  }
  return bValid;
}

// Each early return leaves cmp_pav null, which is what callers test. The positions are pointed to
// and not copied, so the mesh and its buffer must stay unchanged while this object lives.
CCollisionMeshPositions::CCollisionMeshPositions(const CCollisionMesh &cm, CRenderMesh *prm) {
  if (!cm.cm_bUseRenderingGeometry) {
    if (cm.cm_avPositions.Count() == 0) return;
    cmp_pav = cm.cm_avPositions.sa_pArray;
    cmp_ct = cm.cm_avPositions.Count();
    return;
  }
  const ULONG ulOffset = cm.cm_ulPositionsOffset;
  // The offset counts bytes. All bits set is the default of a mesh without one, and an offset that
  // is not a multiple of 4 would misalign the floats.
  if (prm == nullptr || cm.cm_ctVertices <= 0 || ulOffset == 0xFFFFFFFFu || (ulOffset & 3) != 0) return;
  CVertexBuffer *pvb = prm->GetVertexBuffer(cm.cm_ubVtxBufferIndex);
  if (pvb == nullptr) return;
  // Twelve bytes are three floats, so the positions must lie packed one after another in the
  // buffer. The product is made in the wider type: 200,000,000 vertices need 2,400,000,000 bytes,
  // more than a signed 32-bit number holds.
  const SQUAD sqBytes = SQUAD(cm.cm_ctVertices) * 12;
  if (pvb->vb_ulBuffer != 0) {
    // Size and offset are cast to SLONG for the lock; this bound keeps both casts exact.
    if (sqBytes + ulOffset > 0x7FFFFFFF) return;
    void *pv = gfxLockBuffer(pvb->vb_ulBuffer, GFX_READONLY, SLONG(sqBytes), SLONG(ulOffset));
    if (pv == nullptr) return;
    // Set only after the lock has succeeded, so the destructor never unlocks a buffer that was not
    // locked here.
    cmp_ulLocked = pvb->vb_ulBuffer;
    cmp_pav = static_cast<const Vector3f *>(pv);
  } else {
    // Not handed to the graphics layer yet: the bytes are still the buffer's
    // own.
    if (SQUAD(ulOffset) + sqBytes > SQUAD(pvb->vb_aubContent.Count())) return;
    cmp_pav = reinterpret_cast<const Vector3f *>(pvb->vb_aubContent.sa_pArray + ulOffset);
  }
  cmp_ct = cm.cm_ctVertices;
}

CCollisionMeshPositions::~CCollisionMeshPositions() {
  if (cmp_ulLocked != 0) gfxUnlockBuffer(cmp_ulLocked);
}

void GetCollisionTriangles(CCollisionMesh *pcm, BOOL b32Bit, const Box3f &box, CStaticStackArray<INDEX> &aiTriangles) {
  if (CODEGUARD_FAILS(pcm != nullptr)) return;
  CPhysicsProfileScope pps("GetCollisionTriangles()");
  const INDEX ctBefore = aiTriangles.Count();
  // Consumers read a surface for every triangle, however it was found.
  pcm->EnsureSurfaces();
  // With the tree switched off the box is not looked at and no marks are set.
  // TransformCollisionVertices still drops what lies outside its world box.
  if (!cld_bUseCollisionMeshTree) {
    const INDEX ct = (b32Bit ? pcm->cm_aulIndices.Count() : pcm->cm_auwIndices.Count()) / 3;
    for (INDEX i = 0; i < ct; i++) aiTriangles.Push() = ctBefore + i;
  } else if (pcm->cm_aNodes.Count() > 0) {
    const Vector3f vMin = box.Min(), vMax = box.Max();
    std::vector<INDEX> &aiStack = NodeStack();
    // Entries below this size belong to a walk further out on the same thread; this walk ends when
    // the stack is back at it.
    const size_t iBase = aiStack.size();
    aiStack.push_back(0);
    while (aiStack.size() > iBase) {
      const INDEX iNode = aiStack.back();
      aiStack.pop_back();
      const CCollisionMeshNode &nd = pcm->cm_aNodes[iNode];
      // Inner nodes can list triangles too, so a node's own list is taken before the leaf test.
      CollectNodeTriangles(*pcm, nd, aiTriangles);
      const INDEX iAxis = nd.GetAxis();
      if (iAxis == CM_AXIS_LEAF) continue;
      // A box that comes within 0.01 of the split goes down both sides. With the split at 5, a box
      // from 5.005 to 8 visits both children, as 5.005 - 0.01 is below 5, while one from 6 to 8
      // visits only the upper child.
      const FLOAT fSplit = SplitPosition(*pcm, nd, iAxis);
      // Pushed in reverse, so the child below the split is walked first.
      if (vMax[iAxis] + 0.01f >= fSplit) aiStack.push_back(nd.mnd_uwFrontNodeIndex + 1);
      if (vMin[iAxis] - 0.01f <= fSplit) aiStack.push_back(nd.mnd_uwFrontNodeIndex);
    }
  }
  if (phyIsProfiling()) prfAddSample(FLOAT(aiTriangles.Count() - ctBefore), nullptr, 1);
}

void mdlClearTriangleMarks(CCollisionMesh *pcm, const CStaticStackArray<INDEX> &aiTriangles) {
  if (pcm == nullptr || pcm->cm_aubSurfaceIndices.Count() == 0) return;
  // Touches only the listed triangles, so it must get the list that the query filled; a triangle
  // missing from it stays marked.
  for (INDEX i = 0; i < aiTriangles.Count(); i++) pcm->cm_aubSurfaceIndices[aiTriangles[i]] &= ~CM_TRIANGLE_MARK;
}

Matrix34f mdlStretchedMatrix(const Matrix34f &mPlacement, const Vector3f &vStretch) {
  Matrix34f m = mPlacement;
  // Scaling the columns applies the stretch before the rotation and leaves the translation in
  // column 3 alone. With a stretch of (2,1,1) the model point (1,0,0) lands two units along the
  // placement's x axis.
  for (INDEX i = 0; i < 3; i++) m.SetColumn(i, mPlacement.Column(i) * vStretch[i]);
  return m;
}

CCollisionMesh *mdlGetInstanceCollisionMesh(CModelInstance *pmi, CRenderMesh **pprm) {
  *pprm = nullptr;
  CModelConfiguration *pmc = pmi != nullptr ? pmi->GetConfiguration() : nullptr;
  if (pmc == nullptr || pmc->mc_amshMeshes.Count() == 0) return nullptr;
  CMesh *pmsh = renResolveInPlace(pmc->mc_amshMeshes[0].mshi_spMesh);
  if (pmsh == nullptr) return nullptr;
  *pprm = pmsh->msh_prmRender;
  // Can be null although the render mesh was found, so callers have to test the two separately.
  return pmsh->msh_pcmCollision;
}

void TransformCollisionVertices(CModelInstance *pmi, const Matrix34f &mPlacement, const Box3f &boxWorld,
                                CollisionTriangleCallback pfCallback, void *pvUser) {
  CModelConfiguration *pmc = pmi != nullptr ? pmi->GetConfiguration() : nullptr;
  if (pmc == nullptr || pmc->mc_amshMeshes.Count() == 0) return;
  CRenderMesh *prm = nullptr;
  CCollisionMesh *pcm = mdlGetInstanceCollisionMesh(pmi, &prm);
  // The render mesh is required even where the collision mesh has positions of its own.
  if (prm == nullptr || prm->GetLODCount() == 0) {
    conPrintOnce(CMT_WARNING, "Model \"%1\" has no LODs!\n", ModelFileName(pmc));
    return;
  }
  if (pcm == nullptr || pcm->cm_aNodes.Count() == 0 || pcm->cm_aiTriangles.Count() == 0) return;

  const Vector3f vStretch = pmi->mi_vStretch;
  const Matrix34f mModel = mdlStretchedMatrix(mPlacement, vStretch);
  // An odd number of negative axes mirrors the model: (-1,1,1) does, while (-1,-1,1) is only a
  // half turn.
  const BOOL bMirror = (std::signbit(vStretch.x) != std::signbit(vStretch.y)) != std::signbit(vStretch.z);
  // One list serves all calls, so the callback must not call this function again and two threads
  // must not run it at once.
  static CStaticStackArray<INDEX> aiList;
  aiList.SetGrowStep(16);
  aiList.ssa_ctUsed = 0;
  // The tree is in mesh space, so the world box goes through the inverse of the stretched
  // placement. The result is a coarse choice by nodes, which the bounds test below narrows down.
  GetCollisionTriangles(pcm, pcm->UsesLongIndices(), mthTransformBox(mthInvertMatrix34(mModel), boxWorld), aiList);

  // Every return below clears the marks first: a mark left set hides its
  // triangle from the next query and would be saved with the mesh.
  if (pcm->cm_bUseRenderingGeometry && pcm->cm_ctVertices == -1) {
    mdlClearTriangleMarks(pcm, aiList);
    conPrintOnce(CMT_WARNING, "Model \"%1\" has no collision; please reinitialize!\n", ModelFileName(pmc));
    return;
  }
  CCollisionMeshPositions cmp(*pcm, prm);
  if (cmp.cmp_pav == nullptr) {
    mdlClearTriangleMarks(pcm, aiList);
    conPrintOnce(CMT_WARNING, "Model \"%1\" has no collision vertices; please reinitialize!\n", ModelFileName(pmc));
    return;
  }
  CPhysicsProfileScope pps("TransformCollisionVertices");
  INDEX ctCalls = 0;
  const Vector3f vBoxMin = boxWorld.Min(), vBoxMax = boxWorld.Max();
  for (INDEX i = 0; i < aiList.Count(); i++) {
    const INDEX iTri = aiList[i];
    // Cleared ahead of the continues below, so that a triangle dropped for its indices or its
    // bounds does not keep its mark.
    if (pcm->cm_aubSurfaceIndices.Count() > 0) pcm->cm_aubSurfaceIndices[iTri] &= ~CM_TRIANGLE_MARK;
    INDEX aiVtx[3] = {INDEX(pcm->GetIndex(3 * iTri)), INDEX(pcm->GetIndex(3 * iTri + 1)),
                      INDEX(pcm->GetIndex(3 * iTri + 2))};
    if (aiVtx[0] >= cmp.cmp_ct || aiVtx[1] >= cmp.cmp_ct || aiVtx[2] >= cmp.cmp_ct) continue;
    const CTriangleSurface ts = SurfaceOf(*pcm, iTri, pmc);
    Vector3f av[3];
    for (INDEX k = 0; k < 3; k++) av[k] = mModel * cmp.cmp_pav[aiVtx[k]];
    // Mirroring reverses the winding. Swapping two corners restores it, and their indices move
    // along so that both stay in the same order.
    if (bMirror) {
      std::swap(av[1], av[2]);
      std::swap(aiVtx[1], aiVtx[2]);
    }
    BOOL bOverlaps = TRUE;
    for (INDEX a = 0; a < 3 && bOverlaps; a++) {
      const FLOAT fMin = std::min({av[0][a], av[1][a], av[2][a]});
      const FLOAT fMax = std::max({av[0][a], av[1][a], av[2][a]});
      // The upper side of the box is exclusive and the lower one inclusive: a flat triangle at x =
      // 10 misses a box from 0 to 10 but belongs to one from 10 to 20. Only bounds are compared,
      // so a triangle can pass without touching the box.
      bOverlaps = fMin < vBoxMax[a] && fMax >= vBoxMin[a];
    }
    if (!bOverlaps) continue;
    const UBYTE ubEdges = pcm->cm_aubEdgeVtxBits.Count() > iTri ? pcm->cm_aubEdgeVtxBits[iTri] : UBYTE(255);
    // The vertex pointers lead to locals of this loop, so the callback has to copy what it wants
    // to keep. A graphics buffer that supplies the positions is still locked while it runs.
    pfCallback(&av[0], &av[1], &av[2], aiVtx[0], aiVtx[1], aiVtx[2], ts.ts_bDoubleSided, ts.ts_pma, ubEdges, pvUser);
    ctCalls++;
  }
  if (phyIsProfiling()) prfAddSample(FLOAT(ctCalls), nullptr, 1);
}

// The boxes and groups of the ray walk have no entry among CCollisionMesh's members here, as they
// are made again at run time.
MD_DECLARATIONS(Engine) {
  MD_ENUM(eEdgeType, 0)
    MD_VALUE(ETY_INVALID, "Invalid")
    MD_VALUE(ETY_CONVEX, "Convex")
    MD_VALUE(ETY_CONCAVE, "Concave")
    MD_VALUE(ETY_INTERIOR, "Interior")
    MD_VALUE(ETY_BOUNDARY, "Boundary")
  MD_END_ENUM()

  MD_STRUCT(CCollisionMeshEdge, 6)
    MD_MEMBER(INDEX, cme_iVtx0, 1, 0)
    MD_MEMBER(INDEX, cme_iVtx1, 2, 0)
    MD_MEMBER(INDEX, cme_iTri, 3, 0)
    MD_MEMBER(eEdgeType, cme_etyType, 4, 0)
    MD_MEMBER(UBYTE, cme_ubEdgeInTriangle, 5, 0)
    MD_MEMBER(BOOL, cme_bProcessed, 6, 0)
  MD_END_CLASS()

  MD_STRUCT(CCollisionMeshSurface, 3)
    MD_MEMBER(BOOL, cms_bDoubleSided, 4, 0)
    MD_MEMBER(Ptr<CMaterialAttributes>, cms_pmaAttributes, 5, 0)
  MD_END_CLASS()

  MD_STRUCT(CMeshNode, 2)
  MD_END_CLASS()

  MD_STRUCT(CCollisionMeshNode, 1)
    MD_MEMBER(UWORD, mnd_uwSplitOffset, 1, 0)
    MD_MEMBER(UWORD, mnd_uwFrontNodeIndex, 2, 0)
    MD_MEMBER(UWORD, mnd_ctTriCount, 3, 0)
    MD_MEMBER(UWORD, mnd_iFirstTri, 4, 0)
  MD_END_CLASS()

  MD_STRUCT(CCollisionMesh, 18)
    MD_MEMBER(CStaticArray<Vector3f>, cm_avPositions, 12, 0)
    MD_MEMBER(CStaticArray<UWORD>, cm_auwIndices, 13, 0)
    MD_MEMBER(CStaticArray<ULONG>, cm_aulIndices, 14, 0)
    MD_MEMBER(CStaticArray<UBYTE>, cm_aubSurfaceIndices, 9, 0)
    MD_MEMBER(CStaticArray<CCollisionMeshSurface>, cm_acmsSurfaces, 11, 0)
    MD_MEMBER(CStaticStackArray<UBYTE>, cm_aubEdgeVtxBits, 26, 0)
    MD_MEMBER(CStaticArray<CCollisionMeshNode>, cm_aNodes, 16, 0)
    MD_MEMBER(CStaticArray<INDEX>, cm_aiTriangles, 17, 0)
    MD_MEMBER(Box3f, cm_boxMesh, 18, 0)
    MD_MEMBER(BOOL, cm_bUseRenderingGeometry, 19, 0)
    MD_MEMBER(UBYTE, cm_ubVtxBufferIndex, 20, 0)
    MD_MEMBER(ULONG, cm_ulPositionsOffset, 21, 0)
    MD_MEMBER(ULONG, cm_ulNormalsOffset, 23, 0)
    MD_MEMBER(INDEX, cm_ctVertices, 22, 0)
    MD_OPERATION(MDF_AFTERREAD, &CollisionMeshAfterRead)
  MD_END_CLASS()

  MD_VARIABLE(BOOL, cld_bUseCollisionMeshTree, MGF_COMPLETION)
  MD_VARIABLE(BOOL, cld_bRenderSplitPlanes, MGF_COMPLETION)
  MD_VARIABLE(BOOL, cld_bRenderCollisionMeshFeatures, MGF_COMPLETION)
  MD_VARIABLE(BOOL, cld_bRenderSingleCollisionMeshNode, MGF_COMPLETION)
  MD_VARIABLE(INDEX, cld_iCollisionMeshNodeToRender, MGF_COMPLETION)
}
