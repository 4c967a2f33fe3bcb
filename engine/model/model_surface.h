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

class CRenderMeshSurface;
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

// Deletes the temporary buffers and forgets the current surface (its
// elements must already be unlocked).
void mdlEndSurface(void);
