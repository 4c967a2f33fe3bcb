#pragma once
// Collision meshes: the triangles that hulls, rays and shadows test a model
// against. Positions are the mesh's own or a range of a vertex buffer of its
// render mesh; a binary tree of axis-aligned splits (each position a fraction
// of the whole mesh box) lists the triangles near each region. The split tree
// comes with the file.

#include "core/color/color.h"
#include "core/containers/static_array.h"
#include "core/containers/static_stack_array.h"
#include "core/math/box.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/ptr.h"
#include "core/strings/string.h"
#include "core/types.h"
#include "engine/render/material_attributes.h"

class CModelInstance;
class CRenderMesh;

enum eEdgeType : SLONG {
  ETY_INVALID = 0,
  ETY_CONVEX = 1,
  ETY_CONCAVE = 2,
  ETY_INTERIOR = 3,
  ETY_BOUNDARY = 4,
};

// An edge while collision data is prepared.
struct CCollisionMeshEdge {
  INDEX cme_iVtx0 = -1;
  INDEX cme_iVtx1 = -1;
  INDEX cme_iTri = -1;
  eEdgeType cme_etyType = ETY_INVALID;
  UBYTE cme_ubEdgeInTriangle = 255;
  BOOL cme_bProcessed = FALSE;
};

class CCollisionMeshSurface {
public:
  BOOL cms_bDoubleSided = FALSE;
  Ptr<CMaterialAttributes> cms_pmaAttributes;
};

// Only a registered type.
struct CMeshNode {};

// Bits 15-14 of the split word: the axis (3: a leaf); bits 13-0 the position.
constexpr UWORD CM_AXIS_LEAF = 3;
constexpr UWORD CM_SPLIT_MASK = 0x3FFF;
// Bit 7 of a surface byte marks a triangle a tree query already collected.
constexpr UBYTE CM_TRIANGLE_MARK = 0x80;

struct CCollisionMeshNode {
  UWORD mnd_uwSplitOffset = 0;
  UWORD mnd_uwFrontNodeIndex = 0;  // the child below the split; the next node is above
  UWORD mnd_ctTriCount = 0;
  UWORD mnd_iFirstTri = 0;  // in cm_aiTriangles

  UWORD GetAxis(void) const { return UWORD(mnd_uwSplitOffset >> 14); }
};

class CCollisionMesh {
public:
  CStaticArray<Vector3f> cm_avPositions;
  CStaticArray<UWORD> cm_auwIndices;
  CStaticArray<ULONG> cm_aulIndices;  // used when the 16-bit form is empty
  CStaticArray<UBYTE> cm_aubSurfaceIndices;
  CStaticArray<CCollisionMeshSurface> cm_acmsSurfaces;
  CStaticStackArray<UBYTE> cm_aubEdgeVtxBits;
  CStaticArray<CCollisionMeshNode> cm_aNodes;
  CStaticArray<INDEX> cm_aiTriangles;
  Box3f cm_boxMesh = {3e38f, 3e38f, 3e38f, -3e38f, -3e38f, -3e38f};
  BOOL cm_bUseRenderingGeometry = FALSE;
  UBYTE cm_ubVtxBufferIndex = 255;
  ULONG cm_ulPositionsOffset = 0xFFFFFFFFu;
  ULONG cm_ulNormalsOffset = 0xFFFFFFFFu;
  INDEX cm_ctVertices = -1;
  // Not stored: boxes the ray walk tests before triangles, made by its first
  // query. Per node the box of the triangles it lists, and its list cut into
  // groups of near triangles with their boxes (a group's entries are offsets
  // into the node's list). They name the arrays they were made from (tree,
  // list, indices, positions): replacing one of them makes the next query
  // make them again, editing them in place after a query does not.
  CStaticArray<Box3f> cm_aboxNodeTriangles;
  CStaticArray<INDEX> cm_aiNodeFirstGroup;  // per node, then one past the last group
  CStaticArray<Box3f> cm_aboxGroups;
  CStaticArray<INDEX> cm_aiGroupFirstEntry;  // per group, then one past the last entry
  CStaticArray<UWORD> cm_auwGroupEntries;
  // Per group entry the listed triangle's three corners (unscaled), so that
  // a group's triangles are read from one stretch of memory.
  CStaticArray<Vector3f> cm_avGroupCorners;
  const void *cm_apvNodeBoxSources[4] = {nullptr, nullptr, nullptr, nullptr};

  CCollisionMesh(void);
  ~CCollisionMesh();
  CCollisionMesh(const CCollisionMesh &) = delete;
  CCollisionMesh &operator=(const CCollisionMesh &) = delete;

  // Of the index form in use.
  INDEX GetTriangleCount(void) const;
  BOOL UsesLongIndices(void) const { return cm_aulIndices.Count() > 0; }
  ULONG GetIndex(INDEX i) const { return UsesLongIndices() ? cm_aulIndices[i] : ULONG(cm_auwIndices[i]); }
  // FALSE (after console warnings) for missing positions and degenerate or
  // non-finite vertices and triangles.
  BOOL Validate(CRenderMesh *prm);
  // A mesh that names no surfaces gets one plain surface for every triangle.
  void EnsureSurfaces(void);
  // Throws a file exception naming the file when the stored arrays would
  // make a query read outside them.
  void CheckReadStructure(const CString &strFileName) const;
};

// The positions of a collision mesh for one operation: its own array, or the
// render mesh's buffer range, locked for reading until destruction.
class CCollisionMeshPositions {
public:
  const Vector3f *cmp_pav = nullptr;  // null: none
  INDEX cmp_ct = 0;

  CCollisionMeshPositions(const CCollisionMesh &cm, CRenderMesh *prm);
  ~CCollisionMeshPositions();
  CCollisionMeshPositions(const CCollisionMeshPositions &) = delete;
  CCollisionMeshPositions &operator=(const CCollisionMeshPositions &) = delete;

private:
  ULONG cmp_ulLocked = 0;
};

extern BOOL cld_bUseCollisionMeshTree;
extern BOOL cld_bRenderSplitPlanes;
extern BOOL cld_bRenderCollisionMeshFeatures;
extern BOOL cld_bRenderSingleCollisionMeshNode;
extern INDEX cld_iCollisionMeshNodeToRender;

// Appends the triangles whose tree nodes touch the box (mesh space), each
// once. With the tree the collected triangles are marked: the caller clears
// the marks (mdlClearTriangleMarks) before the next query.
void GetCollisionTriangles(CCollisionMesh *pcm, BOOL b32Bit, const Box3f &box, CStaticStackArray<INDEX> &aiTriangles);
void mdlClearTriangleMarks(CCollisionMesh *pcm, const CStaticStackArray<INDEX> &aiTriangles);

// Three world-space vertices, their indices in the same order, the surface's
// double-sidedness and material (no reference taken), the triangle's edge
// bits (255 without any) and the user value.
typedef void (*CollisionTriangleCallback)(const Vector3f *pv0, const Vector3f *pv1, const Vector3f *pv2, INDEX i0,
                                          INDEX i1, INDEX i2, BOOL bDoubleSided, CMaterialAttributes *pma,
                                          UBYTE ubEdgeBits, void *pvUser);
// Hands every triangle of the instance's collision mesh whose world bounds
// overlap the box to the callback.
void TransformCollisionVertices(CModelInstance *pmi, const Matrix34f &mPlacement, const Box3f &boxWorld,
                                CollisionTriangleCallback pfCallback, void *pvUser);

// The placement with its rotation columns scaled by the stretch.
Matrix34f mdlStretchedMatrix(const Matrix34f &mPlacement, const Vector3f &vStretch);
// The collision mesh of the instance's first mesh and that mesh's render
// mesh, or null.
CCollisionMesh *mdlGetInstanceCollisionMesh(CModelInstance *pmi, CRenderMesh **pprm);

// Debug drawing.
void mdlRenderCollisionMesh(CModelInstance *pmi, const Matrix34f &mPlacement, COLOR col);
void mdlRenderCollisionMeshTree(CModelInstance *pmi, const Matrix34f &mPlacement);
// A quad filled in one colour and outlined in another (0: left out).
void mdlDrawQuad(const Vector3f (&av)[4], COLOR colFill, COLOR colOutline);
