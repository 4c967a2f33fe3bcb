#pragma once
// The surface the model renderer is drawing (or the ray code is testing):
// which of its vertex elements are locked for the processor, the streams
// that deformation produced from them, and the temporary buffers that carry
// those streams to the graphics layer. Also the pass state that decides how
// many bones weigh on a vertex and which elements a pass reads. Both are
// process-wide: one surface of one model is current at a time, on the
// rendering thread.

#include "core/containers/static_stack_array.h"
#include "core/math/matrix.h"
#include "core/math/vector.h"
#include "core/types.h"
#include "platform/gfx/gfx_types.h"

class CRenderMesh;
class CRenderMeshSurface;
struct CRenderMeshElementPath;
struct CSurfaceMorphMap;

// Elements of a surface, as bits.
enum SurfaceElementMask : ULONG {
  SEM_INDICES = 0x01,
  SEM_POSITIONS = 0x02,
  SEM_NORMALS = 0x04,
  SEM_BONE_WEIGHTS = 0x08,
  SEM_BONE_INDICES = 0x10,
  SEM_UV_MAPS = 0x20,
  SEM_TANGENTS = 0x40,
  SEM_ALL = 0x7F,
};

// How the current pass draws skinned surfaces; saved, set and restored by
// each kind of pass.
struct ModelPassState {
  INDEX mps_ctWeightsPerVertex = 4;
  BOOL mps_bHardwareSkinning = TRUE;
  ULONG mps_ulElementMask = SEM_ALL;
};
extern ModelPassState mdl_mpsPass;

// One morph of the current surface with its evaluated weight.
struct SurfaceMorph {
  FLOAT sm_fWeight = 0.0f;
  const CSurfaceMorphMap *sm_psmm = nullptr;
};

// Temporary buffers of deformed streams.
enum SurfaceTempBuffer : INDEX {
  STB_POSITIONS = 0,
  STB_NORMALS = 1,
  STB_TANGENTS = 2,
  STB_COUNT = 3,
};

// Elements that can be locked, each with the buffer it was locked in.
enum SurfaceLockedElement : INDEX {
  SLE_INDICES = 0,
  SLE_POSITIONS = 1,
  SLE_NORMALS = 2,
  SLE_TANGENTS = 3,
  SLE_BONE_WEIGHTS = 4,
  SLE_BONE_INDICES = 5,
  SLE_UV_MAP0 = 6,
  SLE_COUNT = 14,
};

struct CurrentSurface {
  INDEX cs_iSurface = -1;  // in the precached surfaces; -1: none current
  CRenderMeshSurface *cs_prms = nullptr;
  INDEX cs_ctVertices = 0;
  INDEX cs_ctTriangles = 0;

  // Locked elements (null when not locked in this pass). The bytes belong to
  // the mesh's shared buffers and are only read.
  const ULONG *cs_pulIndices32 = nullptr;
  const UWORD *cs_puwIndices16 = nullptr;
  const Vector3f *cs_pvLockedPositions = nullptr;
  const Vector3f *cs_pvLockedNormals = nullptr;
  const Vector4f *cs_pvLockedTangents = nullptr;
  const UBYTE *cs_pubBoneWeights = nullptr;  // four per vertex, weight = byte / 255
  const UBYTE *cs_pubBoneIndices = nullptr;  // four per vertex, into the weight maps
  const void *cs_apvUVMaps[8] = {};
  INDEX cs_ctUVMaps = 0;

  // The streams as deformed so far; they start as the locked ones.
  const Vector3f *cs_pvPositions = nullptr;
  const Vector3f *cs_pvNormals = nullptr;
  const Vector4f *cs_pvTangents = nullptr;
  ULONG cs_aulTempBuffers[STB_COUNT] = {};  // graphics-layer handles, 0: none
  // The buffer each locked element was locked in, to unlock it again.
  ULONG cs_aulLocked[SLE_COUNT] = {};

  // What the deformers read of the precached model. The weight-map count is
  // already 0 when the model is not animated or has no bones.
  const Matrix34f *cs_pmWeightMaps = nullptr;  // the surface's first weight-map matrix
  INDEX cs_ctWeightMaps = 0;
  BOOL cs_bMorph = FALSE;  // the model is animated and a morph of the surface is active
  CStaticStackArray<SurfaceMorph> cs_asmMorphs;
  INDEX cs_ctBoneMatrixLimit = 0;  // of the material the surface is drawn with
};
extern CurrentSurface mdl_csCurrent;

// Whether the graphics layer skins the current surface: the pass allows it
// and the material has room for all of its weight maps.
BOOL mdlIsSkinnedByGraphics(void);

// What bits 0 to 6 of an element path's type name: the size of one element
// and its format in the graphics layer. FALSE for a number past the table
// (a damaged mesh file).
BOOL mdlGetElementFormat(const CRenderMeshElementPath &rmep, SLONG &slSize, GfxUsageType &eFormat);

// Surface access, in this order: mdlBeginMesh, then per surface
// mdlBeginSurface, mdlDeformSurface, reads of the current streams,
// mdlUnlockSurfaceElements, mdlEndSurface; mdlResetMeshBuffers after the
// mesh. Indices are into the precache tables.
void mdlBeginMesh(INDEX iMesh);
// Makes the surface current and locks the elements of the mask (limited by
// the pass) that the surface has. FALSE when the graphics layer refused a
// lock, or an element is not in the format the processor reads: the caller
// skips the surface (and still unlocks and ends it).
BOOL mdlBeginSurface(INDEX iSurface, ULONG ulMask);
// Unlocks what mdlBeginSurface locked among the mask's elements.
void mdlUnlockSurfaceElements(ULONG ulMask);
// Deletes the temporary buffers and forgets the current surface (its
// elements must already be unlocked).
void mdlEndSurface(void);
// Forgets the current mesh's buffer handles.
void mdlResetMeshBuffers(void);
// The buffer handles of the current mesh, in holder order (0: no holder).
ULONG mdlGetMeshVertexBuffer(INDEX i);
ULONG mdlGetMeshIndexBuffer(INDEX i);
const ULONG *mdlGetLockedIndices32(void);
const UWORD *mdlGetLockedIndices16(void);

// Lock count elements of the path's format, from the path's offset in the
// holder it names, for reading; null when there is no such buffer or the
// graphics layer refuses. Unlocked with mdlUnlockElement.
const void *mdlLockVertexElement(const CRenderMeshElementPath &rmep, CRenderMesh *prm, INDEX ctElements);
const void *mdlLockIndexElement(const CRenderMeshElementPath &rmep, CRenderMesh *prm, INDEX ctElements);
