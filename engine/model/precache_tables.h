#pragma once
// The precache tables: one model instance's whole hierarchy (the instance,
// its configuration's and its mutator's children, recursively) flattened
// into process-wide records of models, bones, meshes, surfaces, weight maps
// and morphs. Precaching fills them for one instance at a time; whoever
// reads them (drawing, skinning, shadows, ray tests, bone queries) empties
// them with mdlResetPrecache when done. The tables keep their storage, so
// steady rendering allocates nothing. One thread at a time.

#include "core/containers/static_stack_array.h"
#include "core/ident/ident.h"
#include "core/math/matrix.h"
#include "core/math/quaternion.h"
#include "core/types.h"
#include "engine/model/skeleton.h"

class CMesh;
class CModelConfigChild;
class CModelInstance;
class CModelInstanceCache;
class CRenderMesh;
class CRenderMeshLOD;
class CRenderMeshSurface;
class CShaderPreset;
struct CSurfaceMorphMap;

// Record 0 is the world; the others are the instances of the hierarchy,
// parents before children.
struct PrecachedModel {
  INDEX pm_iParentBone = -1;  // 0: placed by the parent model directly
  INDEX pm_iParentModel = -1;
  INDEX pm_iFirstMesh = -1;
  INDEX pm_ctMeshes = 0;
  INDEX pm_iFirstEditedMesh = -1;
  INDEX pm_ctEditedMeshes = 0;
  INDEX pm_iFirstBone = 0;
  INDEX pm_ctBones = 0;
  BOOL pm_bAnimated = FALSE;                 // the gather's "not evaluated yet" marker counts as true
  Matrix34f pm_mPlacement = MTH_IDENTITY34;  // model to world
  CModelInstance *pm_pmi = nullptr;
  CModelConfigChild *pm_pmccChild = nullptr;  // null for the root instance
  CSkeletonLOD *pm_pslod = nullptr;
  INDEX pm_ctLookup = 0;
  BoneLookup *pm_pblLookup = nullptr;  // sorted by identifier; index = bone - first bone
};

// Bone 0 is the world root with the identity placement.
struct PrecachedBone {
  INDEX pb_iModel = 0;
  INDEX pb_iParent = -1;
  Quaternion4f pb_qRotation = MTH_IDENTITYQUAT;
  Vector3f pb_vPosition = {0.0f, 0.0f, 0.0f};
  SkeletonBone *pb_psb = nullptr;  // null for bone 0
};

struct PrecachedMesh {
  INDEX pms_iModel = 0;
  INDEX pms_iFirstSurface = 0;
  INDEX pms_ctSurfaces = 0;
  FLOAT pms_fFade = 1.0f;  // 0 to 1
  CRenderMesh *pms_prm = nullptr;
  CRenderMeshLOD *pms_prml = nullptr;
};

// A mesh open in an editor: its handler draws it instead.
struct PrecachedEditedMesh {
  INDEX pem_iModel = 0;
  FLOAT pem_fLODDistance = 0.0f;
  CMesh *pem_pmsh = nullptr;
};

struct PrecachedSurface {
  INDEX ps_iMesh = 0;
  INDEX ps_iFirstWeightMap = 0;
  INDEX ps_ctWeightMaps = 0;
  INDEX ps_iFirstMorph = 0;
  INDEX ps_ctMorphs = 0;
  BOOL ps_bMorphActive = FALSE;  // some morph weighs 0.001 or more
  CRenderMeshSurface *ps_prms = nullptr;
  CShaderPreset *ps_psp = nullptr;
};

// Weight map k of a surface is the bone that index k of its vertices' bone
// indices names.
struct PrecachedWeightMap {
  INDEX pwm_iSurface = 0;
  INDEX pwm_iBone = -1;  // -1: no precached bone has the map's name
};

struct PrecachedMorph {
  IDENT pmo_idMorphMap;
  FLOAT pmo_fWeight = 0.0f;
  CSurfaceMorphMap *pmo_psmm = nullptr;
};

// Empties every table, clears the fade-length and cull-distance overrides
// and forgets the current cache record.
void mdlResetPrecache(void);

// Unchecked accessors of the filled tables.
PrecachedModel &mdlGetPrecachedModel(INDEX i);
PrecachedBone &mdlGetPrecachedBone(INDEX i);
PrecachedMesh &mdlGetPrecachedMesh(INDEX i);
PrecachedEditedMesh &mdlGetPrecachedEditedMesh(INDEX i);
PrecachedSurface &mdlGetPrecachedSurface(INDEX i);
PrecachedWeightMap &mdlGetPrecachedWeightMap(INDEX i);
PrecachedMorph &mdlGetPrecachedMorph(INDEX i);
// One matrix per weight-map record, after mdlComputeWeightMapMatrices.
const Matrix34f &mdlGetWeightMapMatrix(INDEX i);
INDEX mdlGetPrecachedModelCount(void);
INDEX mdlGetPrecachedBoneCount(void);
INDEX mdlGetPrecachedMeshCount(void);
INDEX mdlGetPrecachedEditedMeshCount(void);
INDEX mdlGetPrecachedSurfaceCount(void);
INDEX mdlGetPrecachedWeightMapCount(void);
INDEX mdlGetPrecachedMorphCount(void);
// Meshes the gather met that have no render mesh.
INDEX mdlGetMissingRenderMeshCount(void);
// The cache record whose bone transforms the current tables use; null
// before the bones were evaluated.
CModelInstanceCache *mdlGetCurrentModelInstanceCache(void);

// The first precached bone from 1 upward with that name, else -1.
INDEX mdlFindPrecachedBone(IDENT idName);
// The first bone of the level with that name, else -1.
INDEX mdlFindLODBone(const CSkeletonLOD *pslod, IDENT idName);

// Reduces the bone table to the chain from bone b to bone 0 and drops every
// model's meshes; lookups and parent bones follow the new indices.
void mdlKeepBoneChain(INDEX iBone);

// The precaching steps' shared state; only engine/model's precaching uses it.
struct PrecacheState {
  CStaticStackArray<PrecachedModel> ps_apmModels;
  CStaticStackArray<PrecachedBone> ps_apbBones;
  CStaticStackArray<PrecachedMesh> ps_apmsMeshes;
  CStaticStackArray<PrecachedEditedMesh> ps_apemEditedMeshes;
  CStaticStackArray<PrecachedSurface> ps_apsSurfaces;
  CStaticStackArray<PrecachedWeightMap> ps_apwmWeightMaps;
  CStaticStackArray<PrecachedMorph> ps_apmoMorphs;
  CStaticStackArray<Matrix34f> ps_amWeightMapMatrices;
  INDEX ps_ctMissingRenderMeshes = 0;
  CModelInstanceCache *ps_pmicCurrent = nullptr;
  // Lookups of models that lost bones in the gather, rebuilt over the kept
  // bones; models point into it by offset until the gather ends.
  CStaticStackArray<BoneLookup> ps_ablGatherLookups;
  CStaticStackArray<INDEX> ps_aiGatherLookupOffsets;  // per model; -1: the level's own table
  CStaticStackArray<INDEX> ps_aiKeptBones;            // per bone of one level: its precached index or -1
  // Scratch of the bone-chain reduction.
  CStaticStackArray<INDEX> ps_actChainBones;  // per model
  CStaticStackArray<INDEX> ps_aiOldToNew;     // per bone
  CStaticStackArray<PrecachedBone> ps_apbNewBones;
  CStaticStackArray<BoneLookup> ps_ablChainLookups;  // kept until the reset: models point into it
  CStaticStackArray<INDEX> ps_aiChainLookupStarts;   // per model
};
PrecacheState &mdlPrecacheState(void);

// Sets a table's count, growing its storage in whole grow steps; the
// elements past the old count keep whatever the storage held.
template <class T> void mdlSetPrecacheCount(CStaticStackArray<T> &a, INDEX ct) {
  const INDEX ctStep = a.ssa_ctGrowStep;
  if (ct > a.ssa_saStorage.Count()) a.Reserve((ct + ctStep - 1) / ctStep * ctStep);
  a.ssa_ctUsed = ct;
}
