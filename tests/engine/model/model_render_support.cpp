/*
 * Lets tests render models without looking at pixels: a shader notes the state it was run with,
 * and the notes can be read back as a list of draws. Materials made here carry that shader, and
 * the triangle meshes carry such a material on their surfaces. The draw list and the flip count
 * are globals, emptied when a ScopedModelRenderLayer begins and ends. ScopedPrecacheTables fills
 * the precache tables by hand, so code that reads them can be tested without precaching a model.
 */
#include "tests/engine/model/model_render_support.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_operations.h"
#include "engine/model/skeleton.h"
#include "engine/render/default_shader_args.h"
#include "platform/gfx/fade_factor.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/shader_state.h"
#include "platform/gfx/shader_streams.h"
#include "platform/gfx/vertex_buffers.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/support/recording_gfx_layer.h"

namespace {
std::vector<ModelDraw> g_amdDraws;
// Runs on through all draws of a scope; each recorded draw stores the value reached so far.
INDEX g_ctFlips = 0;

// Takes the place of the graphics layer's FrontFace entry. Calls with other values are accepted
// and ignored.
void CountFlip(GfxPolyFace eFace) {
  if (eFace == GFX_FLIP) g_ctFlips++;
}

// Adds one buffer by building an array one longer, copying the holders over and swapping it in;
// the old array goes away with aNew on return.
void AddBuffer(CStaticArray<VBufferHolder> &avbh, GfxBufferType eType, const void *pv, SLONG slLength) {
  CStaticArray<VBufferHolder> aNew;
  aNew.New(avbh.Count() + 1);
  for (INDEX i = 0; i < avbh.Count(); i++) aNew[i] = avbh[i];
  CVertexBuffer *pvb = new (mdGetType<CVertexBuffer>()) CVertexBuffer;
  pvb->SetContent(eType, slLength, pv);
  pvb->Upload(0, 0);
  // avbh still has its old length here, so its count is the index of the new last slot.
  aNew[avbh.Count()].vbh_vb = pvb;
  avbh.Swap(aNew);
}
}  // namespace

// The shader makes both argument objects itself and deletes them in its destructor, so neither may
// be shared with another shader.
CRecordingModelShader::CRecordingModelShader(void) {
  sh_psaDefault = new (mdGetType<CShaderArgs>()) CShaderArgs;
  sh_psaScratch = new (mdGetType<CShaderArgs>()) CShaderArgs;
}

CRecordingModelShader::~CRecordingModelShader() {
  memDeleteObject(sh_psaDefault);
  memDeleteObject(sh_psaScratch);
}

SLONG CRecordingModelShader::Execute(CShaderArgs *psa) {
  // Throws before anything is recorded, so a failed draw leaves no entry in the list.
  if (rms_bThrow) excThrowF("The test shader fails.");
  SLONG slOffset, slSize, slStride;
  GfxUsageType eUsage;
  // Only the buffer's handle is kept; offset, size, usage and stride are fetched because the call
  // hands them out as well.
  const ULONG ulPositions = shaGetInputStream(SHA_POSITION, slOffset, slSize, eUsage, slStride);
  // Arguments of another type, or none, give null here, and the draw is then recorded with colour
  // 0.
  const CDefaultShaderArgs *pdsa = dynamic_cast<const CDefaultShaderArgs *>(psa);
  // The flip count is a snapshot: if two draws in a row hold 1 and 2, the front face was flipped
  // once between them.
  g_amdDraws.push_back({rms_iTag, gfx_mModel, ulPositions, shaGetWeightsPerVertex(), gfxGetFadeFactor(), g_ctFlips,
                        pdsa != nullptr ? pdsa->dsa_savcFrontFill.value : 0u});
  return 1;
}

void CRecordingModelShader::FillShaderState(CShaderArgs *, GfxShaderState *pss) {
  // Fills in the bone limit alone and leaves the rest of the state as the caller set it.
  pss->gss_ctMaxBoneMatrices = rms_ctMaxBoneMatrices;
}

CShaderModifier *CCountingShaderModifier::Clone(void) const {
  // The clone starts fresh; nothing is carried over from this modifier.
  return new (mdGetType<CCountingShaderModifier>()) CCountingShaderModifier;
}

// Describes both test classes to the metadata, which mdGetType needs in order to create them by
// type.
MD_DECLARATIONS(ModelTest){MD_CLASS(CRecordingModelShader, CShader, 1) MD_END_CLASS()
                               MD_CLASS(CCountingShaderModifier, CShaderModifier, 1) MD_END_CLASS()}

// Hands out the list itself, not a copy, so a test can also clear it between two renderings.
std::vector<ModelDraw> &RecordedModelDraws(void) {
  return g_amdDraws;
}
INDEX &FrontFaceFlips(void) { return g_ctFlips; }

// Installs the counter and starts from an empty list and a count of 0, so results of an earlier
// scope can't leak into this one.
ScopedModelRenderLayer::ScopedModelRenderLayer(void) {
  gfx_ftAPI.FrontFace = &CountFlip;
  g_amdDraws.clear();
  g_ctFlips = 0;
}

ScopedModelRenderLayer::~ScopedModelRenderLayer(void) {
  g_amdDraws.clear();
  g_ctFlips = 0;
  // Drops the streams the last draw left set, so later code does not find them.
  shaClearInputStreams();
}

Ptr<CShaderPreset> NewRecordingMaterial(INDEX iTag, INDEX ctMaxBones, CRecordingModelShader **ppsh) {
  Ptr<CShaderPreset> psp = new (mdGetType<CShaderPreset>()) CShaderPreset;
  CRecordingModelShader *psh = new (mdGetType<CRecordingModelShader>()) CRecordingModelShader;
  psh->rms_iTag = iTag;
  // This limit belongs to the preset. The shader's own limit, reported by FillShaderState, is a
  // separate field that a test sets through ppsh.
  psp->mtr_iMaxBoneMatrices = ctMaxBones;
  psp->sc_ascShaderConfigs.New(1);
  psp->sc_ascShaderConfigs[0].sc_pshShader = psh;
  // The pointer is optional and borrowed: the preset holds the shader, so use it only while the
  // preset lives.
  if (ppsh != nullptr) *ppsh = psh;
  return psp;
}

// All surfaces draw the same triangle from the same two buffers and differ only in their place in
// the array. The caller owns the result until it is given to a mesh or passed to DeleteRenderMesh.
CRenderMesh *NewTriangleRenderMesh(INDEX ctSurfaces, INDEX ctWeightMaps, CShaderPreset *psp) {
  CRenderMesh *prm = static_cast<CRenderMesh *>(mdCreateObject(mdGetType<CRenderMesh>()).mp_pvObject);
  // Positions, normals, weights (255 on the first bone) and bone indices.
  struct {
    // The four arrays lie back to back, and the element paths below rely on it: positions at byte
    // 0, normals at 3 * 12 = 36, weights at 72 and bone indices at 72 + 12 = 84. Changing an
    // array's size moves those behind it.
    Vector3f av[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Vector3f avNormals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    UBYTE aubWeights[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
    UBYTE aubBones[12] = {};
  } vb;
  const UWORD auwIndices[3] = {0, 1, 2};
  AddBuffer(prm->rm_avbVertexBuffers, GFX_SYSTEM, &vb, sizeof(vb));
  AddBuffer(prm->rm_avbIndexBuffers, GfxBufferType(GFX_SYSTEM | GFX_INDEX16), auwIndices, sizeof(auwIndices));
  prm->rm_aMeshLODs.New(1);
  CRenderMeshLOD &rml = prm->rm_aMeshLODs[0];
  rml.rml_armsecSections.New(1);
  CStaticArray<CRenderMeshSurface> &asrf = rml.rml_armsecSections[0].rmsec_amsrfSurfaces;
  asrf.New(ctSurfaces);
  for (INDEX s = 0; s < ctSurfaces; s++) {
    CRenderMeshSurface &rms = asrf[s];
    rms.rms_ctTriangles = 1;
    rms.rms_ctVertices = 3;
    rms.rms_rmepIndices = mdlMakeElementPath(7, 0, 0);
    rms.rms_rmepPositions = mdlMakeElementPath(5, 0, 0);
    rms.rms_rmepNormals = mdlMakeElementPath(5, 0, 36);
    rms.rms_rmepBoneWeights = mdlMakeElementPath(0, 0, 72);
    rms.rms_rmepBoneIndices = mdlMakeElementPath(9, 0, 84);
    for (INDEX w = 0; w < ctWeightMaps; w++) {
      // Maps are named "b0", "b1" and so on; a skeleton must use the same names for its bones.
      // Each vertex is weighed fully on index 0, so only "b0" moves it.
      const std::string str = "b" + std::to_string(w);
      rms.rms_aidWeightMaps.Push(IDENT::FromText(str.c_str()));
    }
    rms.rms_pspShaderPreset = psp;
  }
  return prm;
}

// Goes through the metadata, the counterpart of the mdCreateObject call that made the render mesh.
void DeleteRenderMesh(CRenderMesh *prm) { mdDeleteObject(mdGetType<CRenderMesh>(), prm); }

// Puts a world model with one bone at index 0 of both tables. AddModel uses parent 0 for models
// and bones alike, which is valid only because these entries exist.
ScopedPrecacheTables::ScopedPrecacheTables(void) {
  mdlResetPrecache();
  PrecacheState &ps = mdlPrecacheState();
  PrecachedModel &pmWorld = ps.ps_apmModels.Push();
  pmWorld = PrecachedModel();
  pmWorld.pm_ctBones = 1;
  ps.ps_apbBones.Push() = PrecachedBone();
}

ScopedPrecacheTables::~ScopedPrecacheTables(void) { mdlResetPrecache(); }

// Returns the index that AddMesh expects. The first model added gets index 1 and its bones start
// at 1, behind the world's.
INDEX ScopedPrecacheTables::AddModel(CModelInstance *pmi, BOOL bAnimated, INDEX ctBones) {
  PrecacheState &ps = mdlPrecacheState();
  PrecachedModel &pm = ps.ps_apmModels.Push();
  pm = PrecachedModel();
  pm.pm_iParentBone = 0;
  pm.pm_iParentModel = 0;
  // Ranges are a first index and a count, so a model's meshes must all be added before the next
  // AddModel, or they would fall outside its range.
  pm.pm_iFirstMesh = ps.ps_apmsMeshes.Count();
  pm.pm_iFirstEditedMesh = ps.ps_apemEditedMeshes.Count();
  pm.pm_iFirstBone = ps.ps_apbBones.Count();
  pm.pm_ctBones = ctBones;
  pm.pm_bAnimated = bAnimated;
  pm.pm_pmi = pmi;
  const INDEX iModel = ps.ps_apmModels.Count() - 1;
  for (INDEX b = 0; b < ctBones; b++) {
    PrecachedBone &pb = ps.ps_apbBones.Push();
    pb = PrecachedBone();
    pb.pb_iModel = iModel;
    pb.pb_iParent = 0;
  }
  return iModel;
}

// Enters only the first section of LOD 0. The model must already exist, and should be the last one
// added, to keep its meshes in one run.
void ScopedPrecacheTables::AddMesh(INDEX iModel, CRenderMesh *prm, FLOAT fFade) {
  PrecacheState &ps = mdlPrecacheState();
  PrecachedMesh &pms = ps.ps_apmsMeshes.Push();
  pms = PrecachedMesh();
  pms.pms_iModel = iModel;
  pms.pms_iFirstSurface = ps.ps_apsSurfaces.Count();
  pms.pms_fFade = fFade;
  pms.pms_prm = prm;
  pms.pms_prml = prm->GetLOD(0);
  const INDEX iMesh = ps.ps_apmsMeshes.Count() - 1;
  CRenderMeshSection *psec = prm->GetLOD(0)->GetSection(0);
  for (INDEX s = 0; s < psec->GetSurfaceCount(); s++) {
    CRenderMeshSurface *prms = psec->GetSurface(s);
    PrecachedSurface &psrf = ps.ps_apsSurfaces.Push();
    psrf = PrecachedSurface();
    psrf.ps_iMesh = iMesh;
    psrf.ps_iFirstWeightMap = ps.ps_apwmWeightMaps.Count();
    psrf.ps_ctWeightMaps = prms->rms_aidWeightMaps.Count();
    psrf.ps_iFirstMorph = ps.ps_apmoMorphs.Count();
    psrf.ps_prms = prms;
    psrf.ps_psp = prms->GetShaderPreset();
    for (INDEX w = 0; w < psrf.ps_ctWeightMaps; w++) {
      // The surface was pushed just above, so the count less one is its own index. A matrix is
      // pushed with each weight map, which lets one index serve both arrays.
      ps.ps_apwmWeightMaps.Push() = {ps.ps_apsSurfaces.Count() - 1, -1};
      ps.ps_amWeightMapMatrices.Push(MTH_IDENTITY34);
    }
    // pms is still valid here because the loop adds to other arrays, not to the one that holds the
    // meshes.
    pms.pms_ctSurfaces++;
  }
  ps.ps_apmModels[iModel].pm_ctMeshes++;
}

// Raises the count alone; no mesh entry is added for it.
void ScopedPrecacheTables::AddMissingRenderMesh(void) { mdlPrecacheState().ps_ctMissingRenderMeshes++; }
