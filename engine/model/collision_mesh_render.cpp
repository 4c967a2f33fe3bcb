// Debug drawing of collision meshes and their split trees.

#include <cmath>

#include "core/math/primitive.h"
#include "engine/model/collision_mesh.h"
#include "engine/model/render_mesh.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/physics/physics_profile.h"
#include "engine/render/shape_drawing.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/simple_shaders.h"

namespace {
// The top byte is the alpha, so both colours blend half transparent over the model.
constexpr COLOR CM_COL_NO_MATERIAL = 0x8000FFFFu;
constexpr COLOR CM_COL_BAD_SURFACE = 0x808C2717u;

// Drawn only where the data to draw from is whole.
CCollisionMesh *DrawableMesh(CModelInstance *pmi, CRenderMesh **pprm) {
  CCollisionMesh *pcm = mdlGetInstanceCollisionMesh(pmi, pprm);
  if (pcm == nullptr || pcm->cm_aNodes.Count() == 0 || pcm->cm_aiTriangles.Count() == 0) return nullptr;
  return pcm;
}

COLOR TriangleColour(const CCollisionMesh &cm, INDEX iTri, COLOR col) {
  if (cm.cm_aubSurfaceIndices.Count() <= iTri) return CM_COL_NO_MATERIAL;
  // A query may have left its mark in the byte, so bit 7 is masked off before the lookup. The
  // caller's colour is returned only when the surface exists and has a material.
  const INDEX iSurface = cm.cm_aubSurfaceIndices[iTri] & ~CM_TRIANGLE_MARK;
  if (iSurface >= cm.cm_acmsSurfaces.Count()) return CM_COL_BAD_SURFACE;
  return cm.cm_acmsSurfaces[iSurface].cms_pmaAttributes.Get() != nullptr ? col : CM_COL_NO_MATERIAL;
}

BOOL IsMirroring(const Vector3f &v) { return (std::signbit(v.x) != std::signbit(v.y)) != std::signbit(v.z); }

void DrawColouredTriangles(const CStaticStackArray<Vector3f> &av, const CStaticStackArray<COLOR> &acol) {
  gfuSetBlendType(GFU_BT_TRANSLUCENT);
  gfx_ftAPI.DisableAllArrays();
  // Reads the first entry of both arrays, so they must not be empty; mdlRenderCollisionMesh
  // returns early in that case. Each vertex needs its own colour.
  gfx_ftAPI.SetArray(GFU_SSI_POS, &av[0], GFX_FLOAT3, av.Count(), 12);
  gfx_ftAPI.SetArray(GFU_SSI_COL, &acol[0], GFX_COLOR, acol.Count(), 4);
  gfuSetSimpleShader(GFU_SHD_POS_COL);
  // The count is in primitives, not vertices: 12 vertices make 4 triangles.
  gfx_ftAPI.DrawArrays(GFX_TRIANGLES, av.Count() / 3, 0);
  gfuSetBlendType(GFU_BT_OPAQUE);
}
}  // namespace

void mdlDrawQuad(const Vector3f (&av)[4], COLOR colFill, COLOR colOutline) {
  // Without culling the quad shows from both sides. Back-face culling is switched on at the end,
  // whatever was set before the call.
  gfx_ftAPI.CullFace(GFX_NONE);
  if (colFill != 0) {
    // The corners must go round the quad in order, since it is cut along the diagonal from corner
    // 0 to corner 2.
    const Vector3f avTriangles[6] = {av[0], av[1], av[2], av[0], av[2], av[3]};
    gfuSetBlendType(GFU_BT_TRANSLUCENT);
    gfx_ftAPI.DisableAllArrays();
    gfx_ftAPI.SetArray(GFU_SSI_POS, avTriangles, GFX_FLOAT3, 6, 12);
    gfuSetSimpleShader(GFU_SHD_POS);
    gfuSetColor(colFill);
    gfx_ftAPI.DrawArrays(GFX_TRIANGLES, 2, 0);
    gfuSetBlendType(GFU_BT_OPAQUE);
  }
  if (colOutline != 0) {
    const Vector3f avLines[8] = {av[0], av[1], av[1], av[2], av[2], av[3], av[3], av[0]};
    gfx_ftAPI.DisableAllArrays();
    gfx_ftAPI.SetArray(GFU_SSI_POS, avLines, GFX_FLOAT3, 8, 12);
    gfuSetSimpleShader(GFU_SHD_POS);
    gfuSetColor(colOutline);
    gfx_ftAPI.DrawArrays(GFX_LINES, 4, 0);
  }
  gfx_ftAPI.CullFace(GFX_BACK);
}

void mdlRenderCollisionMesh(CModelInstance *pmi, const Matrix34f &mPlacement, COLOR col) {
  CPhysicsProfileScope pps("mdlRenderCollisionMesh");
  CRenderMesh *prm = nullptr;
  CCollisionMesh *pcm = DrawableMesh(pmi, &prm);
  if (pcm == nullptr || pcm->cm_aubEdgeVtxBits.Count() == 0) return;
  CCollisionMeshPositions cmp(*pcm, prm);
  if (cmp.cmp_pav == nullptr) return;

  static CStaticStackArray<INDEX> aiDrawn;
  aiDrawn.ssa_ctUsed = 0;
  const INDEX iNode = cld_iCollisionMeshNodeToRender;
  if (cld_bRenderSingleCollisionMeshNode && iNode >= 0 && iNode < pcm->cm_aNodes.Count()) {
    const CCollisionMeshNode &nd = pcm->cm_aNodes[iNode];
    for (INDEX k = 0; k < nd.mnd_ctTriCount; k++) aiDrawn.Push() = pcm->cm_aiTriangles[nd.mnd_iFirstTri + k];
  } else {
    for (INDEX t = 0; t < pcm->GetTriangleCount(); t++) aiDrawn.Push() = t;
  }
  const FLOAT fStretchY = pmi->mi_vStretch.y;
  // The lift is added before the model matrix applies the stretch. At a stretch of 4 it is 0.0025
  // and ends up as 0.01 along the placement's y axis; at 0.5 it is 0.005 and ends up as 0.0025.
  // The product form also covers a stretch of 0, where dividing would fail.
  const FLOAT fLift = std::fabs(fStretchY) < 1.0f ? 0.01f * fStretchY : 0.01f / fStretchY;
  static CStaticStackArray<Vector3f> av;
  static CStaticStackArray<COLOR> acol;
  av.ssa_ctUsed = 0;
  acol.ssa_ctUsed = 0;
  for (INDEX i = 0; i < aiDrawn.Count(); i++) {
    const INDEX iTri = aiDrawn[i];
    const COLOR colTri = TriangleColour(*pcm, iTri, col);
    for (INDEX k = 0; k < 3; k++) {
      const ULONG ulVtx = pcm->GetIndex(3 * iTri + k);
      if (ulVtx >= ULONG(cmp.cmp_ct)) continue;
      Vector3f v = cmp.cmp_pav[ulVtx];
      v.y += fLift;
      av.Push() = v;
      acol.Push() = colTri;
    }
    // A triangle with a corner outside the positions is left out whole.
    av.ssa_ctUsed -= av.Count() % 3;
    // Earlier triangles left a multiple of three behind. With 9 vertices held and one corner
    // skipped, 11 % 3 = 2 are dropped again, and the colours are cut back to the same 9.
    acol.ssa_ctUsed = av.Count();
  }
  if (av.Count() == 0) return;
  const BOOL bMirror = IsMirroring(pmi->mi_vStretch);
  gfxSetModelMatrix(mdlStretchedMatrix(mPlacement, pmi->mi_vStretch));
  // The vertices are drawn in mesh space and keep their stored order, so a mirroring stretch is
  // met by flipping the front face. The second flip after drawing restores it.
  if (bMirror) gfx_ftAPI.FrontFace(GFX_FLIP);
  DrawColouredTriangles(av, acol);
  if (bMirror) gfx_ftAPI.FrontFace(GFX_FLIP);
  gfxSetModelMatrix(MTH_IDENTITY34);
}

void mdlRenderCollisionMeshTree(CModelInstance *pmi, const Matrix34f &mPlacement) {
  CRenderMesh *prm = nullptr;
  CCollisionMesh *pcm = DrawableMesh(pmi, &prm);
  if (pcm == nullptr) return;
  const INDEX ctNodes = pcm->cm_aNodes.Count();
  static CStaticStackArray<Box3f> abox;
  abox.ssa_ctUsed = 0;
  // Each node starts with the whole mesh box and gets its own when its parent is reached. One pass
  // in index order is enough because children come after their parent.
  for (INDEX i = 0; i < ctNodes; i++) abox.Push() = pcm->cm_boxMesh;
  const Matrix34f mModel = mdlStretchedMatrix(mPlacement, pmi->mi_vStretch);
  const Vector3f vMeshMin = pcm->cm_boxMesh.Min(), vMeshMax = pcm->cm_boxMesh.Max();
  for (INDEX i = 0; i < ctNodes; i++) {
    const CCollisionMeshNode &nd = pcm->cm_aNodes[i];
    const Box3f box = abox[i];
    const INDEX iAxis = nd.GetAxis();
    const BOOL bSplits = iAxis != CM_AXIS_LEAF && nd.mnd_uwFrontNodeIndex > i && nd.mnd_uwFrontNodeIndex + 1 < ctNodes;
    FLOAT fSplit = 0.0f;
    if (bSplits) {
      fSplit = vMeshMin[iAxis] +
               FLOAT(nd.mnd_uwSplitOffset & CM_SPLIT_MASK) / 16384.0f * (vMeshMax[iAxis] - vMeshMin[iAxis]);
      // Each child gets the node's box cut at the split: 0 to 8 split at 3 gives 0 to 3 and 3 to 8
      // on that axis, with the other two axes unchanged.
      Vector3f vLowMax = box.Max(), vHighMin = box.Min();
      vLowMax[iAxis] = fSplit;
      vHighMin[iAxis] = fSplit;
      abox[nd.mnd_uwFrontNodeIndex] = {box.x0, box.y0, box.z0, vLowMax.x, vLowMax.y, vLowMax.z};
      abox[nd.mnd_uwFrontNodeIndex + 1] = {vHighMin.x, vHighMin.y, vHighMin.z, box.x1, box.y1, box.z1};
    }
    // Stands after the children's boxes are set; skipping a node earlier would leave the nodes
    // below it with the whole mesh box.
    if (cld_bRenderSingleCollisionMeshNode && i != cld_iCollisionMeshNodeToRender) continue;
    const BOOL bLists = nd.mnd_ctTriCount > 0;
    // The fill has no alpha of its own; the box and the split plane each add theirs below.
    const COLOR colFill = bLists ? 0xFF7F3Fu : 0x00FF00u;
    const COLOR colOutline = bLists ? 0xFF000000u : 0xFFFFFF00u;
    if (cld_bRenderSingleCollisionMeshNode) {
      Matrix34f mBox = mModel;
      const Vector3f vCentre = (box.Min() + box.Max()) * 0.5f;
      // The box primitive is given sizes only, so its place goes into the translation column. The
      // stretched rotation columns stay and scale it along with the model.
      mBox.SetColumn(3, mModel * vCentre);
      gfxSetModelMatrix(mBox);
      CPrimitiveDesc pd;
      pd.pd_prtType = PRT_BOX;
      pd.pd_fSizeX = box.x1 - box.x0;
      pd.pd_fSizeY = box.y1 - box.y0;
      pd.pd_fSizeZ = box.z1 - box.z0;
      gfuDrawPrimitive(pd, 0x55000000u | colFill, FALSE);
    }
    if (cld_bRenderSplitPlanes && bSplits) {
      const INDEX iU = (iAxis + 1) % 3, iV = (iAxis + 2) % 3;
      Vector3f av[4];
      // Goes round the plane as min-min, max-min, max-max, min-max in iU and iV, the corner order
      // that mdlDrawQuad needs. For a split on axis 1, iU is 2 and iV is 0.
      for (INDEX k = 0; k < 4; k++) {
        av[k][iAxis] = fSplit;
        av[k][iU] = (k == 1 || k == 2) ? box.Max()[iU] : box.Min()[iU];
        av[k][iV] = k >= 2 ? box.Max()[iV] : box.Min()[iV];
      }
      // The alpha grows by 4 with each node and wraps at 256: node 0 gets 64, node 47 gets 252 and
      // node 48 gets 0.
      const ULONG ulAlpha = ULONG(64 + 4 * i) % 256;
      gfxSetModelMatrix(mModel);
      mdlDrawQuad(av, (ulAlpha << 24) | colFill, colOutline);
    }
  }
  gfxSetModelMatrix(MTH_IDENTITY34);
}
