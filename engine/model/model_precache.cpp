/*
 * Flattens a model instance and its attached children into shared tables of models, bones, meshes,
 * surfaces, weight maps and morphs, and then works out the bones' transforms. Entry 0 of the model
 * and bone tables is a root that carries the caller's placement, so the tables must be empty when
 * a precache starts. The root comes first, then the recursive gather, the lookup pointers, the
 * reuse or evaluation of bone transforms, and last the model matrices. Transforms live in a cache
 * record, reused while the gathered levels, the table sizes and the root queue's age still match.
 */
#include "engine/model/model_precache.h"

#include <algorithm>
#include <cmath>

#include "core/errors/code_guard.h"
#include "core/meta/types/declare.h"
#include "engine/model/anim_evaluation.h"
#include "engine/model/anim_queue.h"
#include "engine/model/evaluation_query.h"
#include "engine/model/mesh.h"
#include "engine/model/model_cache.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/model/model_mutator.h"
#include "engine/model/model_rendering.h"
#include "engine/model/render_mesh.h"
#include "engine/physics/physics_profile.h"
#include "engine/render/resolve_in_place.h"
#include "engine/render/shader_preset.h"

// When zero, models take their rest pose, and surfaces are gathered without weight maps or morphs.
BOOL mdl_bAllowAnimations = 1;

namespace {
// Marks a gathered model whose anim queue was not evaluated yet.
constexpr BOOL PRC_NOT_EVALUATED = 2;

// One query serves every evaluation, so it must be cleared before each use and cannot serve two
// evaluations at once.
CEvaluationQuery &BoneQuery(void) {
  static CEvaluationQuery eq;
  return eq;
}

// The surface's material: its own, unless the first modifier of the mesh
// instance that matches the level and the surface names another (a match
// without material gives none).
CShaderPreset *SurfaceMaterial(CMeshInstance &mshi, const CRenderMeshLOD &rml, CRenderMeshSurface &rms) {
  if (mshi.mshi_pmmlModifiers != nullptr) {
    CStaticStackArray<CMeshModifier> &amm = mshi.mshi_pmmlModifiers->mml_ammModifiers;
    for (INDEX i = 0; i < amm.Count(); i++) {
      // Only the level and surface names decide the match; the platform mask is not looked at
      // here.
      CMeshModifier &mm = amm[i];
      if (mm.mm_idMeshLOD != IDENT() && mm.mm_idMeshLOD != rml.rml_idName) continue;
      if (mm.mm_idSurface != IDENT() && mm.mm_idSurface != rms.rms_idName) continue;
      return renResolveInPlace(mm.mm_pmtrMaterial);
    }
  }
  return rms.GetShaderPreset();
}

// The first level whose maximum distance lies beyond the distance, else the
// last one; null without levels.
CRenderMeshLOD *MeshLODForDistance(CRenderMesh &rm, FLOAT fDistance) {
  const INDEX ctLODs = rm.GetLODCount();
  for (INDEX i = 0; i < ctLODs; i++) {
    // The comparison is strict: with maximum distances 10 and 30, a distance of 10 already takes
    // the second level, and 50 falls through to the last.
    if (rm.GetLOD(i)->rml_fMaxDistance > fDistance) return rm.GetLOD(i);
  }
  return ctLODs > 0 ? rm.GetLOD(ctLODs - 1) : nullptr;
}

// The two distances have separate uses: fLODDistance picks the level, and fFadeDistance decides
// whether the mesh is culled and how far it has faded.
void GatherMesh(INDEX iModel, CMeshInstance &mshi, FLOAT fLODDistance, FLOAT fFadeDistance) {
  PrecacheState &ps = mdlPrecacheState();
  CMesh *pmsh = renResolveInPlace(mshi.mshi_spMesh);
  if (pmsh == nullptr) return;
  PrecachedModel &pm = ps.ps_apmModels[iModel];
  // A mesh being edited goes to a table of its own with its distance, before any culling or choice
  // of level.
  if (pmsh->IsBeingEdited()) {
    ps.ps_apemEditedMeshes.Push() = {iModel, fLODDistance, pmsh};
    pm.pm_ctEditedMeshes++;
    return;
  }
  CRenderMesh *prm = CMesh::GetRenderMesh(pmsh);
  if (prm == nullptr) {
    ps.ps_ctMissingRenderMeshes++;
    return;
  }
  FLOAT fCull = prm->rm_fCullDistance;
  const FLOAT fCullOverride = mdlGetCullDistance();
  // The override can only bring the cull distance nearer; a negative one means there is none.
  if (fCullOverride >= 0.0f && fCullOverride < fCull) fCull = fCullOverride;
  // Written as a negated "less than", so a distance that is not a number is culled as well.
  if (!(fFadeDistance < fCull)) return;
  FLOAT fFade = 1.0f;
  const FLOAT fLengthOverride = mdlGetFadeLength();
  const FLOAT fFadeLength = fLengthOverride >= 0.0f ? fLengthOverride : prm->rm_fFadeLength;
  // Falls from 1 to 0 over the last stretch before the cull distance. With a cull distance of 100
  // and a fade length of 20, a distance of 80 gives 1 and 90 gives (100 - 90) / 20 = 0.5. A zero
  // length skips the division, and the mesh stays at 1 until it is culled.
  if (fFadeLength > 0.0f && fCull - fFadeLength < fFadeDistance) fFade = (fCull - fFadeDistance) / fFadeLength;
  CRenderMeshLOD *prml = MeshLODForDistance(*prm, fLODDistance);
  if (prml == nullptr) return;

  const INDEX iMesh = ps.ps_apmsMeshes.Count();
  // The surface range starts at the table's current end with a count of 0, which grows as the
  // surfaces are pushed below. This keeps a mesh's surfaces in one run.
  ps.ps_apmsMeshes.Push() = {iModel, ps.ps_apsSurfaces.Count(), 0, fFade, prm, prml};
  pm.pm_ctMeshes++;
  for (INDEX iSection = 0; iSection < prml->GetSectionCount(); iSection++) {
    CRenderMeshSection &rmsec = *prml->GetSection(iSection);
    for (INDEX iSurface = 0; iSurface < rmsec.GetSurfaceCount(); iSurface++) {
      CRenderMeshSurface &rms = *rmsec.GetSurface(iSurface);
      PrecachedSurface &psf = ps.ps_apsSurfaces.Push();
      psf = {iMesh, ps.ps_apwmWeightMaps.Count(),     0, ps.ps_apmoMorphs.Count(), 0, FALSE,
             &rms,  SurfaceMaterial(mshi, *prml, rms)};
      ps.ps_apmsMeshes[iMesh].pms_ctSurfaces++;
      // The surface keeps the zero weight map and morph counts it was pushed with.
      if (!mdl_bAllowAnimations) continue;
      // Names are turned into precached bone indices here, so the model's bones must be gathered
      // before its meshes.
      for (INDEX i = 0; i < rms.rms_aidWeightMaps.Count(); i++) {
        // Pushing can move the surface table's storage; index it again.
        ps.ps_apwmWeightMaps.Push() = {ps.ps_apsSurfaces.Count() - 1, mdlFindPrecachedBone(rms.rms_aidWeightMaps[i])};
      }
      for (INDEX i = 0; i < rms.rms_asmmMorphs.Count(); i++) {
        // The weight is only a start value; EvaluatePose replaces it when the model's queue plays.
        ps.ps_apmoMorphs.Push() = {rms.rms_asmmMorphs[i].smm_idMorphMap, 0.0f, &rms.rms_asmmMorphs[i]};
      }
      PrecachedSurface &psfNow = ps.ps_apsSurfaces[ps.ps_apsSurfaces.Count() - 1];
      psfNow.ps_ctWeightMaps = rms.rms_aidWeightMaps.Count();
      psfNow.ps_ctMorphs = rms.rms_asmmMorphs.Count();
    }
  }
}

// The precached bone of a level's bone in a gathered model, or -1 when the
// gather left it out.
INDEX PrecachedBoneOfLODBone(const PrecachedModel &pm, INDEX iLODBone) {
  const CStaticStackArray<SkeletonBone> &asb = pm.pm_pslod->slod_asbBones;
  // Also takes the -1 of a failed bone search, so callers can pass that result straight in.
  if (iLODBone < 0 || iLODBone >= asb.Count()) return -1;
  // With no bone left out, the two orders agree: a first bone of 5 and level bone 2 give 7.
  // Otherwise the kept bones are searched for the one that points at the same skeleton bone.
  if (pm.pm_ctBones == asb.Count()) return pm.pm_iFirstBone + iLODBone;
  const CStaticStackArray<PrecachedBone> &apb = mdlPrecacheState().ps_apbBones;
  for (INDEX b = pm.pm_iFirstBone; b < pm.pm_iFirstBone + pm.pm_ctBones; b++) {
    if (apb[b].pb_psb == &asb[iLODBone]) return b;
  }
  return -1;
}

// Appends the level's bones to the model. A bone hangs on the first earlier
// bone of its parent's name; one whose parent is missing, comes later or
// was left out is left out too, so that every parent precedes its children.
void GatherBones(INDEX iModel) {
  PrecacheState &ps = mdlPrecacheState();
  // The reference stays good because no model is pushed while the bones are gathered.
  PrecachedModel &pm = ps.ps_apmModels[iModel];
  CSkeletonLOD &slod = *pm.pm_pslod;
  const INDEX ctLODBones = slod.slod_asbBones.Count();
  // A scratch table, filled anew for each model, that maps a bone's index in the level to its
  // precached index, or to -1 when it was left out.
  mdlSetPrecacheCount(ps.ps_aiKeptBones, ctLODBones);
  for (INDEX i = 0; i < ctLODBones; i++) {
    SkeletonBone &sb = slod.slod_asbBones[i];
    ps.ps_aiKeptBones[i] = -1;
    // A bone that names no parent hangs on the bone the whole model is attached to, which is bone
    // 0 for the root model.
    INDEX iParent = pm.pm_iParentBone;
    if (sb.sb_idParent != IDENT()) {
      const INDEX j = mdlFindLODBone(&slod, sb.sb_idParent);
      // Leaving out a bone carries down to its children. If bone 1 names a missing parent and bone
      // 2 hangs on bone 1, bone 1 keeps -1, and so bone 2 is dropped too.
      if (j < 0 || j >= i || ps.ps_aiKeptBones[j] < 0) continue;
      iParent = ps.ps_aiKeptBones[j];
    }
    ps.ps_aiKeptBones[i] = ps.ps_apbBones.Count();
    ps.ps_apbBones.Push() = {iModel, iParent, sb.sb_qvRelPlacement.q, sb.sb_qvRelPlacement.v, &sb};
    pm.pm_ctBones++;
  }

  // A lookup counts from the model's first bone; when bones were left out,
  // the level's own table no longer does, and one over the kept bones
  // takes its place.
  if (pm.pm_ctBones == ctLODBones) {
    // The level's table is used in place and not copied, so the skeleton level must outlive the
    // precache.
    pm.pm_ctLookup = slod.slod_ablBoneLookupTable.Count();
    pm.pm_pblLookup = slod.slod_ablBoneLookupTable.sa_pArray;
    return;
  }
  // An offset is kept and not a pointer, because later models can still grow the shared table and
  // move it.
  ps.ps_aiGatherLookupOffsets[iModel] = ps.ps_ablGatherLookups.Count();
  for (INDEX i = 0; i < slod.slod_ablBoneLookupTable.Count(); i++) {
    const BoneLookup &bl = slod.slod_ablBoneLookupTable[i];
    if (bl.bl_iBoneIndex < 0 || bl.bl_iBoneIndex >= ctLODBones) continue;
    const INDEX iKept = ps.ps_aiKeptBones[bl.bl_iBoneIndex];
    if (iKept < 0) continue;
    // Entries keep the order of the level's table, which evaluation relies on. The index is
    // relative: kept bone 12 in a model whose first bone is 10 is stored as 2.
    ps.ps_ablGatherLookups.Push() = {bl.bl_idBoneName, iKept - pm.pm_iFirstBone};
  }
  pm.pm_ctLookup = ps.ps_ablGatherLookups.Count() - ps.ps_aiGatherLookupOffsets[iModel];
  pm.pm_pblLookup = nullptr;
}

// Points the models with rebuilt lookups into their storage, which no
// longer grows.
void FixGatherLookups(void) {
  PrecacheState &ps = mdlPrecacheState();
  // The offsets run parallel to the models, with -1 for a model that uses its level's own table or
  // has none.
  for (INDEX i = 0; i < ps.ps_aiGatherLookupOffsets.Count(); i++) {
    const INDEX iOffset = ps.ps_aiGatherLookupOffsets[i];
    PrecachedModel &pm = ps.ps_apmModels[i];
    // A rebuilt table can be empty, and its offset may then lie past the end of the storage, so
    // the count is tested before indexing.
    if (iOffset >= 0 && pm.pm_ctLookup > 0) pm.pm_pblLookup = &ps.ps_ablGatherLookups[iOffset];
  }
}

// A configuration that holds itself, directly or through its children,
// would be gathered without end.
BOOL IsAncestorConfiguration(INDEX iModel, const CModelConfiguration *pmc) {
  const CStaticStackArray<PrecachedModel> &apm = mdlPrecacheState().ps_apmModels;
  // Starts at the model itself and climbs through the parents, stopping before record 0, which has
  // no instance to ask.
  for (INDEX i = iModel; i >= 1; i = apm[i].pm_iParentModel) {
    if (apm[i].pm_pmi->GetConfiguration() == pmc) return TRUE;
  }
  return FALSE;
}

// A child (the one instance it embeds) is gathered once: a configuration
// reached again through another path holds the same children, and shown
// level after level they would be gathered once for every path down to
// them. Children that show one configuration side by side are each
// gathered.
BOOL IsGatheredChild(const CModelConfigChild *pmcc) {
  const CStaticStackArray<PrecachedModel> &apm = mdlPrecacheState().ps_apmModels;
  for (INDEX i = 1; i < apm.Count(); i++) {
    // Compares the address of the child record and not its configuration, which is what lets two
    // children with the same configuration both pass.
    if (apm[i].pm_pmccChild == pmcc) return TRUE;
  }
  return FALSE;
}

void GatherChildren(INDEX iModel, CDynamicContainer<CModelConfigChild> &cmi, FLOAT fLODDistance, FLOAT fFadeDistance) {
  for (INDEX i = 0; i < cmi.Count(); i++) {
    CModelConfigChild *pmcc = cmi[i];
    // Skipping a hidden child skips everything attached below it as well.
    if (pmcc == nullptr || pmcc->mcc_bHidden) continue;
    CModelConfiguration *pmcChild = pmcc->mcc_miChild.GetConfiguration();
    if (pmcChild == nullptr || IsAncestorConfiguration(iModel, pmcChild) || IsGatheredChild(pmcc)) continue;
    mdlGatherModel(&pmcc->mcc_miChild, pmcc, iModel, fLODDistance, fFadeDistance);
  }
}

// Signs are dropped because a negative component only mirrors: (1, -3, 2) gives 3.
FLOAT LargestStretch(const Vector3f &v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// Sizes the record for the current tables and stamps what reuse compares.
void PrepareRecord(CModelInstanceCache &mic, CModelInstance *pmiRoot) {
  PrecacheState &ps = mdlPrecacheState();
  const INDEX ctModels = ps.ps_apmModels.Count();
  mdlSetPrecacheCount(mic.mic_aceModels, ctModels);
  mdlSetPrecacheCount(mic.mic_amBoneTransform, ps.ps_apbBones.Count());
  mic.mic_aceModels[0] = {FALSE, nullptr};
  mic.mic_amBoneTransform[0] = MTH_IDENTITY34;
  // Until they are evaluated, the entries are marked as such; the level pointers are what
  // ReuseRecord later compares.
  for (INDEX i = 1; i < ctModels; i++) mic.mic_aceModels[i] = {PRC_NOT_EVALUATED, ps.ps_apmModels[i].pm_pslod};
  mic.mic_ulQueueAge = pmiRoot->GetAnimQueue()->GetAge();
}

// The instance's record, made current, when its transforms still fit the
// gathered tables.
BOOL ReuseRecord(CModelInstance *pmi) {
  PrecacheState &ps = mdlPrecacheState();
  CModelInstanceCache *pmic = mdlGetModelInstanceCache(pmi);
  // Set even when the reuse fails, since PrecacheModelData then prepares and fills this same
  // record.
  ps.ps_pmicCurrent = pmic;
  const INDEX ctModels = ps.ps_apmModels.Count();
  // Gathered morphs rule out reuse: their weights are worked out only during evaluation and are
  // not part of the record's bone transforms.
  if (!mdlIsModelInstanceCacheValid(pmic) || pmic->mic_aceModels.Count() != ctModels ||
      pmic->mic_amBoneTransform.Count() != ps.ps_apbBones.Count() || ps.ps_apmoMorphs.Count() != 0 ||
      pmic->mic_ulQueueAge != pmi->GetAnimQueue()->GetAge()) {
    return FALSE;
  }
  for (INDEX i = 1; i < ctModels; i++) {
    // Equal counts are not enough, as another level can have the same number of bones while its
    // transforms belong to other bones.
    if (pmic->mic_aceModels[i].mce_pslodLOD != ps.ps_apmModels[i].pm_pslod) return FALSE;
  }
  // Reuse skips the evaluation that would set these flags, so they are restored from the record.
  for (INDEX i = 1; i < ctModels; i++) ps.ps_apmModels[i].pm_bAnimated = pmic->mic_aceModels[i].mce_bAnimated;
  return TRUE;
}

void RestPose(const PrecachedModel &pm) {
  CStaticStackArray<PrecachedBone> &apb = mdlPrecacheState().ps_apbBones;
  for (INDEX b = pm.pm_iFirstBone; b < pm.pm_iFirstBone + pm.pm_ctBones; b++) {
    apb[b].pb_qRotation = apb[b].pb_psb->sb_qvRelPlacement.q;
    apb[b].pb_vPosition = apb[b].pb_psb->sb_qvRelPlacement.v;
  }
}

// Expects the model's queue to be begun already. Bones go into the query in lookup order, starting
// from their rest placement, and the results are read back by the same index.
void EvaluatePose(const PrecachedModel &pm) {
  PrecacheState &ps = mdlPrecacheState();
  CEvaluationQuery &eq = BoneQuery();
  eq.Clear();
  // The lookup is in identifier order, the order the query asks for.
  const INDEX ct = std::min(pm.pm_ctBones, pm.pm_ctLookup);
  for (INDEX j = 0; j < ct; j++) {
    const PrecachedBone &pb = ps.ps_apbBones[pm.pm_iFirstBone + pm.pm_pblLookup[j].bl_iBoneIndex];
    const QuatVect &qvRest = pb.pb_psb->sb_qvRelPlacement;
    eq.eq_aidEnvelopes.Push(pm.pm_pblLookup[j].bl_idBoneName);
    eq.eq_apePositions.Push() = {qvRest.v, qvRest.v, qvRest.v};
    eq.eq_areRotations.Push() = {qvRest.q, qvRest.q, qvRest.q};
    eq.eq_afPosLengths.Push(pb.pb_psb->sb_fOffsetLength);
  }
  anmEvaluateQuery(eq);
  for (INDEX j = 0; j < ct; j++) {
    PrecachedBone &pb = ps.ps_apbBones[pm.pm_iFirstBone + pm.pm_pblLookup[j].bl_iBoneIndex];
    pb.pb_vPosition = eq.eq_apePositions[j].er_vResult;
    pb.pb_qRotation = eq.eq_areRotations[j].er_vResult;
  }
  if (ps.ps_apmoMorphs.Count() == 0) return;
  // Only this model's own meshes are visited, since the strengths come from the queue being
  // evaluated.
  for (INDEX iMesh = pm.pm_iFirstMesh; iMesh < pm.pm_iFirstMesh + pm.pm_ctMeshes; iMesh++) {
    const PrecachedMesh &pms = ps.ps_apmsMeshes[iMesh];
    for (INDEX iSurface = pms.pms_iFirstSurface; iSurface < pms.pms_iFirstSurface + pms.pms_ctSurfaces; iSurface++) {
      PrecachedSurface &psf = ps.ps_apsSurfaces[iSurface];
      for (INDEX k = psf.ps_iFirstMorph; k < psf.ps_iFirstMorph + psf.ps_ctMorphs; k++) {
        PrecachedMorph &pmo = ps.ps_apmoMorphs[k];
        pmo.pmo_fWeight = anmEvaluateStrength(pmo.pmo_fWeight, pmo.pmo_idMorphMap);
        // One weight of at least 0.001 marks the whole surface, and a weaker one does not clear
        // the mark: weights 0.0005 and 0.2 leave it active.
        if (pmo.pmo_fWeight >= 0.001f) psf.ps_bMorphActive = TRUE;
      }
    }
  }
}
}  // namespace

// Must come before any gather: attached models and bones refer to this root by index 0.
void mdlAddRootRecords(const Matrix34f &mPlacement) {
  PrecacheState &ps = mdlPrecacheState();
  PrecachedModel &pm = ps.ps_apmModels.Push();
  pm = PrecachedModel();
  pm.pm_iFirstBone = 0;
  pm.pm_ctBones = 1;
  pm.pm_mPlacement = mPlacement;
  ps.ps_apbBones.Push() = PrecachedBone();
  // Pushed together with each model record, so that both tables keep the same indices.
  ps.ps_aiGatherLookupOffsets.Push(-1);
}

// Returns the new model's index, or -1 when the bone it should hang on is not available. Calls
// itself through GatherChildren, so a model's record precedes those of its children.
INDEX mdlGatherModel(CModelInstance *pmi, CModelConfigChild *pmcc, INDEX iParentModel, FLOAT fLODDistance,
                     FLOAT fFadeDistance) {
  PrecacheState &ps = mdlPrecacheState();
  const FLOAT fStretch = LargestStretch(pmi->mi_vStretch);
  // A larger model keeps its detail farther out. The division builds up down the hierarchy: a
  // level distance of 60 becomes 30 in a model stretched by 2, and 10 in its child stretched by 3.
  fLODDistance /= fStretch;
  fFadeDistance /= fStretch;

  CModelConfiguration *pmc = pmi->GetConfiguration();
  CSkeleton *pskl = pmc != nullptr ? renResolveInPlace(pmc->mc_psklSkeletion) : nullptr;
  CSkeletonLOD *pslod = nullptr;
  // A skeleton being edited counts as none, so the model gets no bones, and children that name one
  // of its bones are left out.
  if (pskl != nullptr && !pskl->IsBeingEdited()) {
    const INDEX iLOD = CSkeleton::GetLODForDistance(pskl, fLODDistance);
    if (iLOD != -1) pslod = CSkeleton::GetLOD(pskl, iLOD);
  }

  INDEX iParentBone = 0;
  if (iParentModel != 0 && pmcc != nullptr && pmcc->mcc_idTargetBone != IDENT()) {
    const PrecachedModel &pmParent = ps.ps_apmModels[iParentModel];
    // This test and the next come before anything is pushed, so a child that cannot be attached
    // leaves no partial records behind.
    if (pmParent.pm_pslod == nullptr) return -1;
    iParentBone = PrecachedBoneOfLODBone(pmParent, mdlFindLODBone(pmParent.pm_pslod, pmcc->mcc_idTargetBone));
    if (iParentBone == -1) return -1;
  }

  const INDEX iModel = ps.ps_apmModels.Count();
  // The reference holds only until a child is gathered, because the recursion pushes into the same
  // table and can move it.
  PrecachedModel &pm = ps.ps_apmModels.Push();
  pm = PrecachedModel();
  pm.pm_iParentBone = iParentBone;
  pm.pm_iParentModel = iParentModel;
  pm.pm_iFirstMesh = ps.ps_apmsMeshes.Count();
  pm.pm_iFirstEditedMesh = ps.ps_apemEditedMeshes.Count();
  pm.pm_iFirstBone = ps.ps_apbBones.Count();
  pm.pm_bAnimated = PRC_NOT_EVALUATED;
  pm.pm_pmi = pmi;
  pm.pm_pmccChild = pmcc;
  pm.pm_pslod = pslod;
  ps.ps_aiGatherLookupOffsets.Push(-1);
  if (pslod != nullptr) GatherBones(iModel);
  // Such a model still keeps its record, with no bones, meshes or children.
  if (pmc == nullptr) return iModel;

  for (INDEX i = 0; i < pmc->mc_amshMeshes.Count(); i++) {
    GatherMesh(iModel, pmc->mc_amshMeshes[i], fLODDistance, fFadeDistance);
  }
  // The mutator's children are gathered ahead of the configuration's own, and so get lower model
  // indices.
  if (pmi->mi_pmmMutator != nullptr) {
    GatherChildren(iModel, pmi->mi_pmmMutator->mm_cmiChildren, fLODDistance, fFadeDistance);
  }
  GatherChildren(iModel, pmc->mc_cmiChildren, fLODDistance, fLODDistance);
  return iModel;
}

void mdlEvaluateModelBones(INDEX iModel) {
  PrecacheState &ps = mdlPrecacheState();
  PrecachedModel &pm = ps.ps_apmModels[iModel];
  if (pm.pm_pmi->GetConfiguration() == nullptr) return;
  // Needs ps_pmicCurrent to be set and sized for the current tables, which PrepareRecord does.
  ModelCacheEntry &mce = ps.ps_pmicCurrent->mic_aceModels[iModel];
  if (!mdl_bAllowAnimations) {
    RestPose(pm);
    pm.pm_bAnimated = FALSE;
    mce.mce_bAnimated = FALSE;
    return;
  }
  const BOOL bPlayed = anmBeginEvaluation(pm.pm_pmi->GetAnimQueue());
  if (bPlayed) {
    EvaluatePose(pm);
  } else {
    // A queue that plays nothing is no failure: the model stands in its rest pose, and the
    // evaluation is still ended below.
    RestPose(pm);
  }
  pm.pm_bAnimated = bPlayed;
  mce.mce_bAnimated = bPlayed;
  anmEndEvaluation();
}

void mdlEvaluateAllBones(void) {
  // Starts at 1, because record 0 is the root and has neither an instance nor a queue.
  for (INDEX i = 1; i < mdlGetPrecachedModelCount(); i++) mdlEvaluateModelBones(i);
}

void PrecacheModelData(CModelInstance *pmi, const Matrix34f &mPlacement, FLOAT fDistance) {
  if (CODEGUARD_FAILS(pmi != nullptr)) return;
  CPhysicsProfileScope pps("PrecacheModelData()");
  PrecacheState &ps = mdlPrecacheState();
  mdlAddRootRecords(mPlacement);
  const FLOAT fFadeOverride = mdlGetFadeDistance();
  // The override replaces only the fade distance, so the level of detail still follows the real
  // distance.
  mdlGatherModel(pmi, nullptr, 0, fDistance, fFadeOverride >= 0.0f ? fFadeOverride : fDistance);
  FixGatherLookups();
  // The root record always supplies one bone, so two or more means that a model brought bones of
  // its own. Without bones or morphs no cache record is needed.
  if (ps.ps_apbBones.Count() >= 2 || ps.ps_apmoMorphs.Count() != 0) {
    if (!ReuseRecord(pmi)) {
      PrepareRecord(*ps.ps_pmicCurrent, pmi);
      mdlEvaluateAllBones();
      mdlComputeBoneMatrices();
    }
    // Done for reused and new records alike, so that a record in use does not count as old.
    mdlTouchModelInstanceCache(ps.ps_pmicCurrent);
  }
  // Runs on every call, even after a reuse, because the placement is given anew each time.
  mdlComputeModelMatrices();
}

// Gathers the whole hierarchy to find the bone, but evaluates only the chain it needs when the
// instance's record cannot be reused.
void PrecacheModelDataForBone(CModelInstance *pmi, IDENT idBone, const Matrix34f &mPlacement, FLOAT fDistance) {
  if (CODEGUARD_FAILS(pmi != nullptr)) return;
  CPhysicsProfileScope pps("PrecacheModelDataForBone()");
  PrecacheState &ps = mdlPrecacheState();
  mdlAddRootRecords(mPlacement);
  mdlGatherModel(pmi, nullptr, 0, fDistance, fDistance);
  FixGatherLookups();
  const INDEX iBone = mdlFindPrecachedBone(idBone);
  // The gathered tables stay filled on this path, and the caller has to reset them.
  if (iBone == -1) return;
  if (!ReuseRecord(pmi)) {
    // Comes before PrepareRecord, which sizes the record by the bones that are left.
    mdlKeepBoneChain(iBone);
    // The instance's own record keeps the full hierarchy's transforms.
    ps.ps_pmicCurrent = mdlGetNeutralModelInstanceCache();
    PrepareRecord(*ps.ps_pmicCurrent, pmi);
    mdlEvaluateAllBones();
    mdlComputeBoneMatrices();
  }
  mdlComputeModelMatrices();
}

// clang-format off
MD_DECLARATIONS(Engine) {
  MD_VARIABLE(BOOL, mdl_bAllowAnimations, 0)
}
// clang-format on
