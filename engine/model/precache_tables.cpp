/*
 * Holds the precached models, bones, meshes, surfaces, weight maps and morphs in one shared state,
 * where entries refer to each other by index. A reset empties the tables for the next use, and the
 * accessors read them. mdlKeepBoneChain cuts the bone table down to one bone and its ancestors and
 * renumbers what the models hold to match.
 */
#include "engine/model/precache_tables.h"

#include "engine/model/model_rendering.h"

PrecacheState &mdlPrecacheState(void) {
  static PrecacheState ps;
  return ps;
}

void mdlResetPrecache(void) {
  PrecacheState &ps = mdlPrecacheState();
  ps.ps_apmModels.ssa_ctUsed = 0;
  ps.ps_apmsMeshes.ssa_ctUsed = 0;
  ps.ps_apemEditedMeshes.ssa_ctUsed = 0;
  ps.ps_apsSurfaces.ssa_ctUsed = 0;
  ps.ps_apwmWeightMaps.ssa_ctUsed = 0;
  ps.ps_apmoMorphs.ssa_ctUsed = 0;
  ps.ps_apbBones.ssa_ctUsed = 0;
  ps.ps_amWeightMapMatrices.ssa_ctUsed = 0;
  ps.ps_ablGatherLookups.ssa_ctUsed = 0;
  ps.ps_aiGatherLookupOffsets.ssa_ctUsed = 0;
  ps.ps_ablChainLookups.ssa_ctUsed = 0;
  ps.ps_ctMissingRenderMeshes = 0;
  mdlSetFadeLength(-1.0f);
  mdlSetCullDistance(-1.0f);
  // Without a current record, bone transforms read as the identity and mdlComputeBoneMatrices does
  // nothing.
  ps.ps_pmicCurrent = nullptr;
}

PrecachedModel &mdlGetPrecachedModel(INDEX i) { return mdlPrecacheState().ps_apmModels[i]; }
PrecachedBone &mdlGetPrecachedBone(INDEX i) { return mdlPrecacheState().ps_apbBones[i]; }
PrecachedMesh &mdlGetPrecachedMesh(INDEX i) { return mdlPrecacheState().ps_apmsMeshes[i]; }
PrecachedEditedMesh &mdlGetPrecachedEditedMesh(INDEX i) { return mdlPrecacheState().ps_apemEditedMeshes[i]; }
PrecachedSurface &mdlGetPrecachedSurface(INDEX i) { return mdlPrecacheState().ps_apsSurfaces[i]; }
PrecachedWeightMap &mdlGetPrecachedWeightMap(INDEX i) { return mdlPrecacheState().ps_apwmWeightMaps[i]; }
PrecachedMorph &mdlGetPrecachedMorph(INDEX i) { return mdlPrecacheState().ps_apmoMorphs[i]; }
const Matrix34f &mdlGetWeightMapMatrix(INDEX i) { return mdlPrecacheState().ps_amWeightMapMatrices[i]; }
INDEX mdlGetPrecachedModelCount(void) { return mdlPrecacheState().ps_apmModels.Count(); }
INDEX mdlGetPrecachedBoneCount(void) { return mdlPrecacheState().ps_apbBones.Count(); }
INDEX mdlGetPrecachedMeshCount(void) { return mdlPrecacheState().ps_apmsMeshes.Count(); }
INDEX mdlGetPrecachedEditedMeshCount(void) { return mdlPrecacheState().ps_apemEditedMeshes.Count(); }
INDEX mdlGetPrecachedSurfaceCount(void) { return mdlPrecacheState().ps_apsSurfaces.Count(); }
INDEX mdlGetPrecachedWeightMapCount(void) { return mdlPrecacheState().ps_apwmWeightMaps.Count(); }
INDEX mdlGetPrecachedMorphCount(void) { return mdlPrecacheState().ps_apmoMorphs.Count(); }
INDEX mdlGetMissingRenderMeshCount(void) { return mdlPrecacheState().ps_ctMissingRenderMeshes; }
CModelInstanceCache *mdlGetCurrentModelInstanceCache(void) { return mdlPrecacheState().ps_pmicCurrent; }

// Searches the bones of all models together and returns the first match, so among equal names the
// earliest entry wins. Entry 0 is passed over.
INDEX mdlFindPrecachedBone(IDENT idName) {
  const CStaticStackArray<PrecachedBone> &apb = mdlPrecacheState().ps_apbBones;
  for (INDEX i = 1; i < apb.Count(); i++) {
    if (apb[i].pb_psb != nullptr && apb[i].pb_psb->sb_idName == idName) return i;
  }
  return -1;
}

INDEX mdlFindLODBone(const CSkeletonLOD *pslod, IDENT idName) {
  if (pslod == nullptr) return -1;
  for (INDEX i = 0; i < pslod->slod_asbBones.Count(); i++) {
    if (pslod->slod_asbBones[i].sb_idName == idName) return i;
  }
  return -1;
}

// Keeps iBone and its ancestors and drops the rest. With six bones, where 5 hangs on 3, 3 on 1 and
// 1 on 0, the new table holds 0, 1, 3 and 5 as entries 0 to 3, while 2 and 4 map to -1. An index
// outside the table leaves no bones at all.
void mdlKeepBoneChain(INDEX iBone) {
  PrecacheState &ps = mdlPrecacheState();
  CStaticStackArray<PrecachedModel> &apm = ps.ps_apmModels;
  CStaticStackArray<PrecachedBone> &apb = ps.ps_apbBones;
  const INDEX ctModels = apm.Count(), ctBones = apb.Count();
  mdlSetPrecacheCount(ps.ps_actChainBones, ctModels);
  for (INDEX i = 0; i < ctModels; i++) ps.ps_actChainBones[i] = 0;
  mdlSetPrecacheCount(ps.ps_aiOldToNew, ctBones);
  for (INDEX i = 0; i < ctBones; i++) ps.ps_aiOldToNew[i] = -1;

  // Parents precede their children, so the walk ends at bone 0; the step
  // limit only guards a table that would loop.
  INDEX ctChain = 0;
  for (INDEX b = iBone; b >= 0 && b < ctBones && ctChain < ctBones; b = apb[b].pb_iParent) {
    ps.ps_actChainBones[apb[b].pb_iModel]++;
    ctChain++;
  }
  mdlSetPrecacheCount(ps.ps_apbNewBones, ctChain);
  // The walk climbs from the bone to the root, so the table is filled from its end. That keeps
  // parents before children and makes each parent the entry just before.
  INDEX k = ctChain - 1;
  for (INDEX b = iBone; k >= 0; b = apb[b].pb_iParent, k--) {
    PrecachedBone &pbNew = ps.ps_apbNewBones[k];
    pbNew = apb[b];
    pbNew.pb_iParent = k - 1;
    ps.ps_aiOldToNew[b] = k;
  }

  // Each model's entries keep the identifier order of its old lookup and
  // count from the model's first bone in the new table.
  ps.ps_ablChainLookups.ssa_ctUsed = 0;
  mdlSetPrecacheCount(ps.ps_aiChainLookupStarts, ctModels);
  INDEX ctEarlier = 0;
  for (INDEX i = 0; i < ctModels; i++) {
    const PrecachedModel &pm = apm[i];
    ps.ps_aiChainLookupStarts[i] = ps.ps_ablChainLookups.Count();
    for (INDEX j = 0; j < pm.pm_ctLookup; j++) {
      // Lookup entries count from the model's first bone. That field still holds its old value
      // here, as the models are rewritten only in the later loop.
      const INDEX iOld = pm.pm_iFirstBone + pm.pm_pblLookup[j].bl_iBoneIndex;
      if (iOld < 0 || iOld >= ctBones || ps.ps_aiOldToNew[iOld] < 0) continue;
      BoneLookup &bl = ps.ps_ablChainLookups.Push();
      bl.bl_idBoneName = pm.pm_pblLookup[j].bl_idBoneName;
      // If bones 1 to 3 belong to model 1 and 4 and 5 to model 2, the chain 0, 1, 3, 5 leaves
      // three bones before model 2, so old bone 5 becomes 3 - 3 = 0 there.
      bl.bl_iBoneIndex = ps.ps_aiOldToNew[iOld] - ctEarlier;
    }
    ctEarlier += ps.ps_actChainBones[i];
  }

  INDEX iFirst = 0;
  for (INDEX i = 0; i < ctModels; i++) {
    PrecachedModel &pm = apm[i];
    const INDEX ct = ps.ps_actChainBones[i];
    pm.pm_iFirstBone = iFirst;
    pm.pm_ctBones = ct;
    pm.pm_ctMeshes = 0;
    pm.pm_ctEditedMeshes = 0;
    const INDEX iParent = pm.pm_iParentBone;
    // A parent bone that is off the chain becomes -1, and mdlComputeModelMatrices then places the
    // model without a bone.
    if (iParent != -1) pm.pm_iParentBone = iParent >= 0 && iParent < ctBones ? ps.ps_aiOldToNew[iParent] : -1;
    if (i >= 1 && ct > 0) {
      const INDEX iStart = ps.ps_aiChainLookupStarts[i];
      const INDEX iEnd = i + 1 < ctModels ? ps.ps_aiChainLookupStarts[i + 1] : ps.ps_ablChainLookups.Count();
      pm.pm_ctLookup = iEnd - iStart;
      // Pointers into the list are taken only now that it has stopped growing, since growth could
      // move its storage.
      pm.pm_pblLookup = pm.pm_ctLookup > 0 ? &ps.ps_ablChainLookups[iStart] : nullptr;
    }
    iFirst += ct;
  }

  apb.Swap(ps.ps_apbNewBones);
  ps.ps_apbNewBones.ssa_ctUsed = 0;
  // The scratch tables are emptied, but the chain lookups are not, because the models now point
  // into them.
  ps.ps_actChainBones.ssa_ctUsed = 0;
  ps.ps_aiOldToNew.ssa_ctUsed = 0;
  ps.ps_aiChainLookupStarts.ssa_ctUsed = 0;
}
