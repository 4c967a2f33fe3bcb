/*
 * Draws a model instance with its children. RenderModel sets up lighting and pass state, has the
 * precache tables filled, and then each model record is walked mesh by mesh and surface by
 * surface. A surface is first deformed on the processor where the graphics side will not do it,
 * then its streams are bound and it is drawn with its own preset, a mutator's material or both.
 * The steps share the pass state, the current surface and the indices of the current and root
 * model. A scope object in RenderModel undoes all this on the way out, so the tables are valid
 * only until it returns.
 */
#include "engine/model/model_rendering.h"

#include <cmath>

#include "core/errors/code_guard.h"
#include "core/math/primitive.h"
#include "core/meta/types/declare.h"
#include "core/profiler/profiler.h"
#include "engine/model/destruction.h"
#include "engine/model/mesh.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/model/model_mutator.h"
#include "engine/model/model_precache.h"
#include "engine/model/model_shadow.h"
#include "engine/model/model_surface.h"
#include "engine/model/render_mesh.h"
#include "engine/model/skinning_settings.h"
#include "engine/model/surface_skinning.h"
#include "engine/render/default_shader.h"
#include "engine/render/modifier_stack.h"
#include "engine/render/object_lighting.h"
#include "engine/render/resolve_in_place.h"
#include "engine/render/shader_preset.h"
#include "engine/render/shape_drawing.h"
#include "engine/render/view_settings.h"
#include "platform/gfx/fade_factor.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/placement_marker.h"
#include "platform/gfx/shader_execution.h"
#include "platform/gfx/shader_streams.h"

// When off, RenderModel returns before it touches lighting, pass state or the precache tables.
BOOL mdl_bAllowRendering = 1;

namespace {
// These three start at -1 and change only through the setters at the end.
FLOAT mdl_fFadeLength = -1.0f;
FLOAT mdl_fCullDistance = -1.0f;
FLOAT mdl_fFadeDistance = -1.0f;

// The model record being drawn, and the root instance's record; -1: none.
INDEX mdl_iCurrentModel = -1;
INDEX mdl_iRootModel = -1;

// Puts back, however RenderModel leaves, what it changed for the draw.
class CModelRenderScope {
public:
  // The pass state and the modifier depth are captured when the object is made, so it has to exist
  // before RenderModel changes either.
  ModelPassState mrs_mpsSaved = mdl_mpsPass;
  INDEX mrs_ctModifierLevels = shaGetModifierStack().Count();
  BOOL mrs_bFlipped = FALSE;
  BOOL mrs_bOverride = FALSE;

  // Modifiers are popped only down to the captured depth, so levels pushed by the caller survive.
  // The two flags keep the override and the winding untouched when this draw did not change them.
  ~CModelRenderScope() {
    if (mrs_bOverride) shaSetOverrideShader(nullptr, nullptr);
    while (shaGetModifierStack().Count() > mrs_ctModifierLevels) shaPopShaderModifiers();
    mdlEndSurface();
    mdlResetMeshBuffers();
    mdlResetPrecache();
    gfxSetFadeFactor(1.0f);
    mdl_iCurrentModel = -1;
    mdl_iRootModel = -1;
    // The flip is relative to the current winding, so a second one undoes the first.
    if (mrs_bFlipped) gfx_ftAPI.FrontFace(GFX_FLIP);
    mdl_mpsPass = mrs_mpsSaved;
  }
};

// The number of weight maps the surface skins with: none when the model is
// not animated or has no bones.
INDEX SkinningMapCount(const PrecachedModel &pm, const PrecachedSurface &ps) {
  return (pm.pm_bAnimated && pm.pm_ctBones >= 1) ? ps.ps_ctWeightMaps : 0;
}

// The shader that will really draw sets the limit: the override when there is one, else the
// surface's preset. With neither the limit is 0, and a skinned surface is then deformed on the
// processor.
INDEX BoneMatrixLimit(const PrecachedSurface &ps) {
  CShader *pshOverride = shaGetOverrideShader();
  if (pshOverride == nullptr) return ps.ps_psp != nullptr ? ps.ps_psp->mtr_iMaxBoneMatrices : 0;
  GfxShaderState gss;
  GetShaderState(pshOverride, shaGetOverrideShaderArgs(), &gss);
  return gss.gss_ctMaxBoneMatrices;
}

// Binds an element of the surface from the current mesh's buffers; a path
// of a format the table does not know binds nothing.
void BindPath(ShaChannel eChannel, const CRenderMeshElementPath &rmep, INDEX ctElements, IDENT idName, BOOL bIndex) {
  SLONG slSize;
  GfxUsageType eFormat;
  if (!mdlGetElementFormat(rmep, slSize, eFormat)) return;
  // The length is worked out in 64 bits because the stream call takes signed 32-bit values. For
  // example, 134217728 elements of 16 bytes make 2147483648, one more than fits, and the channel
  // is left unbound.
  const SQUAD sqLength = SQUAD(slSize) * ctElements;
  if (ctElements < 0 || sqLength > 0x7FFFFFFF || rmep.rmep_ulOffset > 0x7FFFFFFFu) return;
  const ULONG ulBuffer = bIndex ? mdlGetMeshIndexBuffer(rmep.rmep_ubIndex) : mdlGetMeshVertexBuffer(rmep.rmep_ubIndex);
  shaSetInputStream(eChannel, ulBuffer, eFormat, SLONG(rmep.rmep_ulOffset), SLONG(sqLength), slSize, idName);
}

// A deformed stream from its temporary buffer, else the mesh's own.
void BindVertexStream(ShaChannel eChannel, SurfaceTempBuffer eTemp, GfxUsageType eFormat, SLONG slStride,
                      const CRenderMeshElementPath &rmep, BOOL bSkipWithoutBuffer) {
  const CurrentSurface &cs = mdl_csCurrent;
  const ULONG ulTemp = cs.cs_aulTempBuffers[eTemp];
  // A temporary buffer holds just this stream, tightly packed from offset 0: 100 vertices with a
  // stride of 12 give 1200 bytes. Without one the mesh's own data is bound, unless the caller
  // asked to skip an element that has no buffer.
  if (ulTemp != 0) {
    shaSetInputStream(eChannel, ulTemp, eFormat, 0, cs.cs_ctVertices * slStride, slStride, IDENT());
  } else if (!(bSkipWithoutBuffer && rmep.rmep_ubIndex == RMEP_NO_BUFFER)) {
    BindPath(eChannel, rmep, cs.cs_ctVertices, IDENT(), FALSE);
  }
}

// A model's own mutator counts only if it opts out of hierarchy materials; otherwise the root's
// decides, even when the root has none. It needs mdl_iCurrentModel to name a valid record, so it
// may be called only while a model is being drawn.
CModelMutator *CurrentMutator(void) {
  CModelInstance *pmiCurrent = mdlGetPrecachedModel(mdl_iCurrentModel).pm_pmi;
  CModelMutator *pmm = pmiCurrent != nullptr ? pmiCurrent->mi_pmmMutator : nullptr;
  if (pmm != nullptr && pmm->mm_bNoHierarchyMaterials) return pmm;
  CModelInstance *pmiRoot = mdl_iRootModel >= 0 ? mdlGetPrecachedModel(mdl_iRootModel).pm_pmi : nullptr;
  return pmiRoot != nullptr ? pmiRoot->mi_pmmMutator : nullptr;
}

void DrawCurrentSurface(const PrecachedSurface &ps) {
  CModelMutator *pmm = CurrentMutator();
  CShaderPreset *pmtr = pmm != nullptr ? renResolveInPlace(pmm->mm_pmtrMaterial) : nullptr;
  SLONG ctPasses = 0;
  if (pmtr == nullptr) {
    ctPasses = shaRenderPreset(ps.ps_psp);
  } else if (pmm->mm_bCombineMaterials) {
    // Combining draws the surface twice, its own preset first and the mutator's material over it.
    // The passes add up for the profiler: one preset pass and two material passes over 200
    // triangles count as 600.
    ctPasses = shaRenderPreset(ps.ps_psp);
    ctPasses += shaRenderPreset(pmtr);
  } else {
    ctPasses = shaRenderPreset(pmtr);
  }
  if (prf_bShowProfiler) {
    const CurrentSurface &cs = mdl_csCurrent;
    prfAddSample(FLOAT(cs.cs_ctTriangles * ctPasses), "surfaces:triangles", 1);
    prfAddSample(FLOAT(cs.cs_ctVertices * ctPasses), "shaders:vertices", ctPasses);
  }
}

// Expects the surface to be current, already deformed and with its locks released, since the draw
// reads the same buffers.
void RenderSurface(const PrecachedModel &pm, const PrecachedSurface &ps) {
  const CurrentSurface &cs = mdl_csCurrent;
  const CRenderMeshSurface &rms = *cs.cs_prms;
  // The binding helpers may leave a channel alone, so without this a stream of the previous
  // surface could stay bound.
  shaClearInputStreams();
  shaSetPrimitive(GFX_TRIANGLES, cs.cs_ctTriangles);
  BindPath(SHA_INDEX, rms.rms_rmepIndices, cs.cs_ctTriangles * 3, IDENT(), TRUE);
  BindVertexStream(SHA_POSITION, STB_POSITIONS, GFX_FLOAT3, 12, rms.rms_rmepPositions, FALSE);
  BindVertexStream(SHA_NORMAL, STB_NORMALS, GFX_FLOAT3, 12, rms.rms_rmepNormals, TRUE);
  BindVertexStream(SHA_TANGENT, STB_TANGENTS, GFX_FLOAT4, 16, rms.rms_rmepTangents, FALSE);
  // The second bound keeps both the map arrays and the channel numbers in range when a surface
  // claims more maps than there is room for.
  for (INDEX i = 0; i < rms.rms_ctUVMaps && i < RM_MAX_MAPS; i++) {
    BindPath(ShaChannel(SHA_TEXCOORD0 + i), rms.rms_armepUVMaps[i], cs.cs_ctVertices, rms.rms_aidUVMapIDs[i], FALSE);
  }
  for (INDEX i = 0; i < rms.rms_ctColorMaps && i < RM_MAX_MAPS; i++) {
    BindPath(ShaChannel(SHA_COLOR0 + i), rms.rms_armepColorMaps[i], cs.cs_ctVertices, rms.rms_aidColorMapIDs[i], FALSE);
  }
  if (ps.ps_ctWeightMaps > 0) {
    BindPath(SHA_WEIGHTS, rms.rms_rmepBoneWeights, cs.cs_ctVertices, IDENT(), FALSE);
    BindPath(SHA_INDICES, rms.rms_rmepBoneIndices, cs.cs_ctVertices, IDENT(), FALSE);
  }
  const INDEX ctMaps = SkinningMapCount(pm, ps);
  const BOOL bHardware = ctMaps > 0 && mdlIsSkinnedByGraphics();
  if (bHardware) {
    // The matrices of a surface's weight maps lie one after another in the table, so the first one
    // and a count describe them all.
    shaSetBoneMatrices(mdlGetWeightMapMatrix(ps.ps_iFirstWeightMap).m, ctMaps, mdl_mpsPass.mps_ctWeightsPerVertex);
  }
  shaPushShaderModifiers(cs.cs_prms->GetModifiers());
  DrawCurrentSurface(ps);
  shaPopShaderModifiers();
  // Taken off again at once, so that a following surface without graphics skinning is not drawn
  // with these bones.
  if (bHardware) shaSetBoneMatrices(nullptr, 0, 2);
}

void RenderPrecachedModel(INDEX iModel) {
  const PrecachedModel &pm = mdlGetPrecachedModel(iModel);
  gfxSetModelMatrix(pm.pm_mPlacement);
  mdl_iCurrentModel = iModel;
  // Modifiers nest as instance, mesh, level of detail and surface. A null list is pushed too,
  // which keeps the unconditional pops below matched to the pushes.
  shaPushShaderModifiers(pm.pm_pmi != nullptr ? pm.pm_pmi->mi_psmlModifiers : nullptr);
  for (INDEX iMesh = pm.pm_iFirstMesh; iMesh < pm.pm_iFirstMesh + pm.pm_ctMeshes; iMesh++) {
    const PrecachedMesh &pms = mdlGetPrecachedMesh(iMesh);
    gfxSetFadeFactor(pms.pms_fFade);
    mdlBeginMesh(iMesh);
    shaPushShaderModifiers(pms.pms_prm != nullptr ? pms.pms_prm->rm_psmlModifiers : nullptr);
    shaPushShaderModifiers(pms.pms_prml != nullptr ? pms.pms_prml->rml_psmlModifiers : nullptr);
    sha_ctMeshSurfaces = pms.pms_ctSurfaces;
    for (INDEX iSurface = pms.pms_iFirstSurface; iSurface < pms.pms_iFirstSurface + pms.pms_ctSurfaces; iSurface++) {
      const PrecachedSurface &ps = mdlGetPrecachedSurface(iSurface);
      if (ps.ps_prms == nullptr) continue;
      const BOOL bMorph = pm.pm_bAnimated && ps.ps_bMorphActive;
      const BOOL bTangents = ps.ps_prms->rms_rmepTangents.rmep_ubIndex != RMEP_NO_BUFFER;
      // The mask names what must be locked for work on the processor, and stays 0 when neither
      // morphing nor software skinning is needed. Tangents are added only if the mesh has them.
      ULONG ulMask = 0;
      if (bMorph) ulMask = SEM_POSITIONS | SEM_NORMALS | (bTangents ? ULONG(SEM_TANGENTS) : 0u);
      const INDEX ctMaps = SkinningMapCount(pm, ps);
      const INDEX ctLimit = BoneMatrixLimit(ps);
      // The comparison is strict: with a limit of 60, a surface of 59 weight maps is left to the
      // graphics side and one of 60 is skinned here.
      const BOOL bHardware = mdl_mpsPass.mps_bHardwareSkinning && ctMaps < ctLimit;
      if (ctMaps > 0 && !bHardware) ulMask |= 0x1E | (bTangents ? ULONG(SEM_TANGENTS) : 0u);
      const BOOL bLocked = mdlBeginSurface(iSurface, ulMask);
      // Stored before the deform and draw steps, so that they work with the same limit that chose
      // the mask.
      mdl_csCurrent.cs_ctBoneMatrixLimit = ctLimit;
      // A range the graphics layer will not lock leaves this surface out.
      if (bLocked) mdlDeformSurface();
      // Called even when locking failed, because some of the elements may have been locked before
      // one was refused.
      mdlUnlockSurfaceElements(ulMask);
      if (bLocked) RenderSurface(pm, ps);
      mdlEndSurface();
    }
    shaPopShaderModifiers();
    shaPopShaderModifiers();
    mdlResetMeshBuffers();
  }
  for (INDEX i = pm.pm_iFirstEditedMesh; i < pm.pm_iFirstEditedMesh + pm.pm_ctEditedMeshes; i++) {
    const PrecachedEditedMesh &pem = mdlGetPrecachedEditedMesh(i);
    if (pem.pem_pmsh != nullptr) pem.pem_pmsh->RenderEdited(pem.pem_fLODDistance);
  }
  shaPopShaderModifiers();
  // The factor was set per mesh; back at 1, it does not fade whatever is drawn next.
  gfxSetFadeFactor(1.0f);
  mdl_iCurrentModel = -1;
}

}  // namespace

// Reads the bone matrices from the precache tables, so it has to run before they are reset.
void mdlRenderSkeletons(void) {
  gfxSetModelMatrix(MTH_IDENTITY34);
  gfx_ftAPI.DisableAlphaTest();
  gfx_ftAPI.DisableDepthTest();
  gfx_ftAPI.DisableDepthWrite();
  gfx_ftAPI.EnableBlend();
  gfx_ftAPI.BlendFunc(GFX_SRC_ALPHA, GFX_INV_SRC_ALPHA);
  // Once faint through everything, once solid where the bones are in front.
  for (const COLOR col : {COLOR(0xC07D8DA7), COLOR(0xFF003080)}) {
    for (INDEX iModel = 1; iModel < mdlGetPrecachedModelCount(); iModel++) {
      const PrecachedModel &pm = mdlGetPrecachedModel(iModel);
      gfxSetModelMatrix(pm.pm_mPlacement);
      for (INDEX b = pm.pm_iFirstBone; b < pm.pm_iFirstBone + pm.pm_ctBones; b++) {
        const SkeletonBone *psb = mdlGetPrecachedBone(b).pb_psb;
        Matrix34f m;
        mdlGetBoneAbsoluteMatrix(b, m);
        // A bone record without skeleton data still gets a marker, of length 1.
        gfuDrawPlacementMarker(m, psb != nullptr ? psb->sb_fLength : 1.0f, col);
      }
    }
    // Switches the state between the two passes. The colour is what tells the first pass apart, so
    // it must match the first entry of the list above; otherwise the second pass would stay
    // blended and ignore depth.
    if (col == COLOR(0xC07D8DA7)) {
      gfx_ftAPI.EnableDepthWrite();
      gfx_ftAPI.EnableDepthTest();
      gfx_ftAPI.DisableBlend();
    }
  }
}

void mdlRenderPrecachedModels(void) {
  // Record 1 is the root instance, and record 0 is skipped by the loops over models. The index is
  // set before the loop because CurrentMutator looks up the root's mutator through it.
  mdl_iRootModel = 1;
  for (INDEX iModel = 1; iModel < mdlGetPrecachedModelCount(); iModel++) RenderPrecachedModel(iModel);
  mdl_iRootModel = -1;
  // A model none of whose meshes can be drawn still shows where it stands.
  if (mdlGetMissingRenderMeshCount() > 0 && mdlGetPrecachedMeshCount() == 0 && mdlGetPrecachedEditedMeshCount() == 0 &&
      shaGetOverrideShader() == nullptr) {
    gfx_ftAPI.EnableDepthTest();
    gfx_ftAPI.EnableDepthWrite();
    gfx_ftAPI.DisableBlend();
    CPrimitiveDesc pd;
    pd.pd_prtType = PRT_BOX;
    gfuDrawPrimitive(pd, 0xFF00FF00, FALSE);
  }
}

void RenderModel(CModelInstance *pmi, const Matrix34f &mPlacement, FLOAT fDistance, BOOL bDynamicShadow) {
  // A null instance is folded into a null configuration, so one guard covers both.
  CModelConfiguration *pmc = pmi != nullptr ? pmi->GetConfiguration() : nullptr;
  if (CODEGUARD_FAILS(pmc != nullptr)) return;
  if (!mdl_bAllowRendering) return;
  CProfileSampleManual psm;
  if (prf_bShowProfiler) prfBeginScope("RenderModel()", 0.0f);

  // A negative stretch mirrors its axis: the lights see the mirrored model.
  const Vector3f &vStretch = pmi->mi_vStretch;
  FLOAT afSign[3];
  // Only the sign of the stretch is taken, not its size: a stretch of (-2, 1, 1) negates the first
  // column without doubling it. Negative zero counts as negative here.
  for (INDEX i = 0; i < 3; i++) afSign[i] = std::signbit(vStretch[i]) ? -1.0f : 1.0f;
  Matrix34f mMirrored = mPlacement;
  for (INDEX c = 0; c < 3; c++) mMirrored.SetColumn(c, mPlacement.Column(c) * afSign[c]);
  renSetLightingObject(mMirrored, mdlGetModelInstanceBox(pmi));

  // Made before the winding, pass state and tables are changed, so every return or exception from
  // here on restores them.
  CModelRenderScope mrs;
  // Only an odd number of mirrored axes reverses the triangles. A stretch of (-1, 1, 1) gives -1
  // and flips; (-1, -1, 1) gives 1, which amounts to a rotation and keeps the winding.
  if (afSign[0] * afSign[1] * afSign[2] < 0.0f) {
    gfx_ftAPI.FrontFace(GFX_FLIP);
    mrs.mrs_bFlipped = TRUE;
  }
  mdl_mpsPass = {4, mdl_bHardwareSkinning, SEM_ALL};

  // Precaching gets the placement without the mirroring, unlike the lighting and the shadow. The
  // weight map matrices come second because they are computed from the tables filled here.
  PrecacheModelData(pmi, mPlacement, fDistance);
  mdlComputeWeightMapMatrices();

  CDestructionHolder *pdh = renResolveInPlace(pmc->mc_pdhDestructions);
  if (pdh != nullptr && CDestructionHolder::IsBeingEdited(pdh)) {
    // The model stands in for the holder being edited: translucent grey,
    // without a shadow.
    CDefaultShaderArgs dsa;
    // Starts from the current default arguments, if there are any, so that only the fill colour
    // differs.
    if (sha_pdsaDefaultArgs != nullptr) dsa.CopyFrom(*sha_pdsaDefaultArgs);
    dsa.dsa_savcFrontFill.value = 0x805F5F5F;
    shaSetOverrideShader(sha_pshDefaultShader.Get(), &dsa);
    mrs.mrs_bOverride = TRUE;
    mdlRenderPrecachedModels();
    // The override was given the address of dsa, so it is removed before dsa goes out of scope.
    // The flag is cleared afterwards; had the drawing thrown, it would have made the scope object
    // remove the override.
    shaSetOverrideShader(nullptr, nullptr);
    mrs.mrs_bOverride = FALSE;
  } else {
    mdlRenderPrecachedModels();
    if (bDynamicShadow && ren_iDynamicShadowQuality > 0) RenderModelShadow(pmi, mMirrored, fDistance);
  }
  // Drawn after the models, so the markers of the first pass show through them.
  if (ren_rs.rs_ulFlags & RSF_SKELETON) mdlRenderSkeletons();
}

void mdlSetFadeLength(FLOAT fLength) { mdl_fFadeLength = fLength; }
void mdlSetCullDistance(FLOAT fDistance) { mdl_fCullDistance = fDistance; }
void mdlSetFadeDistance(FLOAT fDistance) { mdl_fFadeDistance = fDistance; }
FLOAT mdlGetFadeLength(void) { return mdl_fFadeLength; }
FLOAT mdlGetCullDistance(void) { return mdl_fCullDistance; }
FLOAT mdlGetFadeDistance(void) { return mdl_fFadeDistance; }

MD_DECLARATIONS(Engine) { MD_VARIABLE(BOOL, mdl_bAllowRendering, 0) }
