/*
 * Manages a mesh resource that owns a render mesh, an optional collision mesh and edit data, from
 * creation through platform trimming to destruction. Hooks after reading and before writing keep
 * the collision mesh in step with the render geometry it may borrow. Everything about edit data is
 * passed to a global handler that may be null. Finalizing works in two passes: it first flags the
 * buffers the kept levels use, then drops levels and releases unflagged buffers. The service
 * registers the file type and a creation callback, so a mesh made by class name arrives as a
 * complete textured cube.
 */
#include "engine/model/mesh.h"

#include <cstring>

#include "core/errors/code_guard.h"
#include "core/log/console.h"
#include "core/meta/types/create_by_name.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_names.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "core/resources/main_thread_queue.h"
#include "engine/hooks.h"
#include "engine/model/collision_mesh.h"
#include "engine/model/edit_data_handler.h"
#include "engine/model/mesh_statistics.h"
#include "engine/model/render_mesh.h"
#include "engine/render/shader_preset.h"
#include "platform/gfx/vertex_buffers.h"

IModelEditDataHandler *mdl_pehMeshEditData = nullptr;
INDEX msh_iEnableCollisionMeshOnAllModels = -1;

namespace {
// Start and stop both pass these same five strings, so the registration that is removed is exactly
// the one that was made.
const char *const msh_astrFileType[5] = {"CMesh", "Meshes", "*.bmf", "CMesh", "Mesh"};

// Element formats of the render mesh's format table.
constexpr UBYTE MSH_FMT_FLOAT2 = 4;
// Three floats take 12 bytes a vertex, two floats take 8; the offsets in mdlCreateDefaultMesh are
// worked out from these sizes.
constexpr UBYTE MSH_FMT_FLOAT3 = 5;
constexpr UBYTE MSH_FMT_UWORD = 7;

// clang-format off
const UWORD msh_auwCubeIndices[36] = {
  2, 0, 1,  2, 1, 3,  5, 4, 6,  5, 6, 7,  8, 9, 10,  8, 10, 11,
  14, 12, 13,  14, 13, 15,  18, 16, 17,  18, 17, 19,  20, 21, 22,  20, 22, 23};
// Position, normal, UV of the 24 vertices, four per face.
const FLOAT msh_afCubeVertices[24][8] = {
  {-0.5f,  0.5f,  0.5f, -1,  0,  0, 1, 0}, {-0.5f,  0.5f, -0.5f, -1,  0,  0, 0, 0},
  {-0.5f, -0.5f,  0.5f, -1,  0,  0, 1, 1}, {-0.5f, -0.5f, -0.5f, -1,  0,  0, 0, 1},
  {-0.5f, -0.5f, -0.5f,  0, -1,  0, 1, 0}, {-0.5f, -0.5f,  0.5f,  0, -1,  0, 1, 1},
  { 0.5f, -0.5f, -0.5f,  0, -1,  0, 0, 0}, { 0.5f, -0.5f,  0.5f,  0, -1,  0, 0, 1},
  {-0.5f, -0.5f, -0.5f,  0,  0, -1, 1, 1}, {-0.5f,  0.5f, -0.5f,  0,  0, -1, 1, 0},
  { 0.5f,  0.5f, -0.5f,  0,  0, -1, 0, 0}, { 0.5f, -0.5f, -0.5f,  0,  0, -1, 0, 1},
  { 0.5f,  0.5f,  0.5f,  0,  1,  0, 1, 1}, { 0.5f,  0.5f, -0.5f,  0,  1,  0, 1, 0},
  {-0.5f,  0.5f,  0.5f,  0,  1,  0, 0, 1}, {-0.5f,  0.5f, -0.5f,  0,  1,  0, 0, 0},
  { 0.5f, -0.5f,  0.5f,  0,  0,  1, 1, 1}, { 0.5f,  0.5f,  0.5f,  0,  0,  1, 1, 0},
  {-0.5f, -0.5f,  0.5f,  0,  0,  1, 0, 1}, {-0.5f,  0.5f,  0.5f,  0,  0,  1, 0, 0},
  { 0.5f, -0.5f,  0.5f,  1,  0,  0, 0, 1}, { 0.5f, -0.5f, -0.5f,  1,  0,  0, 1, 1},
  { 0.5f,  0.5f, -0.5f,  1,  0,  0, 1, 0}, { 0.5f,  0.5f,  0.5f,  1,  0,  0, 0, 0}};
// clang-format on

void FillCubeBuffers(CRenderMesh &rm) {
  // 36 indices of 2 bytes make the 72 bytes here, and 24 vertices of 8 floats make the 768 bytes
  // below. A change to either table has to change these sizes too.
  CVertexBuffer *pvbIndices = rm.GetIndexBuffer(rm.AddIndexBuffer(72, GFX_INDEX16));
  CVertexBuffer *pvbVertices = rm.GetVertexBuffer(rm.AddVertexBuffer(768));
  std::memcpy(pvbIndices->vb_aubContent.sa_pArray, msh_auwCubeIndices, sizeof(msh_auwCubeIndices));
  // The table is interleaved but the buffer is not: all positions come first (floats 0 to 71),
  // then all normals (72 to 143), then the UVs (144 to 191). Vertex 1, for example, has its
  // position at float 3, its normal at 75 and its UV at 146.
  FLOAT *pf = reinterpret_cast<FLOAT *>(pvbVertices->vb_aubContent.sa_pArray);
  for (INDEX i = 0; i < 24; i++) {
    for (INDEX j = 0; j < 3; j++) {
      pf[i * 3 + j] = msh_afCubeVertices[i][j];
      pf[72 + i * 3 + j] = msh_afCubeVertices[i][3 + j];
    }
    pf[144 + i * 2] = msh_afCubeVertices[i][6];
    pf[144 + i * 2 + 1] = msh_afCubeVertices[i][7];
  }
}

// Held until the surface holds it; anything else made by that name goes.
Ptr<CShaderPreset> NewDefaultMaterial(void) {
  Ptr<CResource> pres = mdCreateObjectByTypeName(IDENT::FromText("CShaderPreset"));
  return Ptr<CShaderPreset>(dynamic_cast<CShaderPreset *>(pres.Get()));
}

// Sets a 1 for each index or vertex buffer the surface refers to. Flags are only ever set here, so
// calls for many surfaces add up in the same two arrays.
void CheckLODPaths(CRenderMeshSurface &rms, CStaticArray<UBYTE> &aubIB, CStaticArray<UBYTE> &aubVB) {
  const auto Flag = [](const CRenderMeshElementPath &rmep, CStaticArray<UBYTE> &aub) {
    // An absent element, or a buffer index past the end of the array, is passed over and flags
    // nothing.
    if (rmep.IsPresent() && INDEX(rmep.rmep_ubIndex) < aub.Count()) aub[rmep.rmep_ubIndex] = 1;
  };
  Flag(rms.rms_rmepIndices, aubIB);
  Flag(rms.rms_rmepPositions, aubVB);
  Flag(rms.rms_rmepNormals, aubVB);
  Flag(rms.rms_rmepTangents, aubVB);
  Flag(rms.rms_rmepBoneWeights, aubVB);
  Flag(rms.rms_rmepBoneIndices, aubVB);
  // The stored map count is capped by the array size, so a count larger than RM_MAX_MAPS does not
  // read past the paths.
  for (INDEX i = 0; i < rms.rms_ctUVMaps && i < RM_MAX_MAPS; i++) Flag(rms.rms_armepUVMaps[i], aubVB);
  for (INDEX i = 0; i < rms.rms_ctColorMaps && i < RM_MAX_MAPS; i++) Flag(rms.rms_armepColorMaps[i], aubVB);
}

// Empties the buffers but leaves their slots in the array. The paths of the remaining surfaces
// hold buffer indices, which would point at the wrong buffer if slots were removed. The flag array
// must have an entry for each holder.
void ReleaseUnflagged(CRenderMesh &rm, CStaticArray<VBufferHolder> &avbh, const CStaticArray<UBYTE> &aub, BOOL bIB) {
  for (INDEX i = 0; i < avbh.Count(); i++) {
    if (aub[i] != 0) continue;
    CVertexBuffer *pvb = bIB ? rm.GetIndexBuffer(i) : rm.GetVertexBuffer(i);
    if (pvb != nullptr) pvb->ReleaseBuffer();
  }
}

// Both values are bit masks and one common bit is enough: a level with mask 6 is kept for platform
// 2 (6 & 2 = 2) and dropped for platform 1 (6 & 1 = 0).
BOOL SharesPlatform(const CRenderMeshLOD &rml, INDEX iPlatform) {
  return (SLONG(rml.rml_plaPlatform) & SLONG(iPlatform)) != 0;
}

// The untyped pointer is taken as the CObject base first and only then cast down, so that the
// compiler can adjust the address if the base is not at the start.
CMesh *MeshOf(void *pv) { return static_cast<CMesh *>(static_cast<CObject *>(pv)); }

// A collision mesh on the rendering geometry that was stored without its
// normals offset takes the one of the surface drawn nearest.
void MeshAfterRead(CDataType *, void *pv) {
  CMesh *pmsh = MeshOf(pv);
  CCollisionMesh *pcm = pmsh->msh_pcmCollision;
  CRenderMesh *prm = pmsh->msh_prmRender;
  // All bits set marks an offset that was not stored. A collision mesh with its own geometry, or
  // with a known normals offset, is left as it was read.
  if (pcm == nullptr || !pcm->cm_bUseRenderingGeometry || pcm->cm_ulNormalsOffset != 0xFFFFFFFFu) return;
  // Without a vertex buffer, positions or vertices there is nothing the normals could belong to.
  if (pcm->cm_ubVtxBufferIndex == 255 || pcm->cm_ulPositionsOffset == 0xFFFFFFFFu || pcm->cm_ctVertices <= 0) return;
  if (prm == nullptr) return;
  // Distance zero asks for the level used closest to the viewer; the first surface of its first
  // section then supplies the offset.
  CRenderMeshLOD *prml = prm->GetLODForDistance(0.0f);
  if (prml == nullptr || prml->GetSectionCount() == 0) return;
  CRenderMeshSection *psec = prml->GetSection(0);
  if (psec->GetSurfaceCount() == 0) return;
  pcm->cm_ulNormalsOffset = psec->GetSurface(0)->rms_rmepNormals.rmep_ulOffset;
}

void MeshBeforeWrite(CDataType *, void *pv) {
  CMesh *pmsh = MeshOf(pv);
  if (pmsh->msh_pcmCollision == nullptr) return;
  // Errors are only reported. The mesh is written either way, so a damaged collision mesh does not
  // block saving.
  if (pmsh->msh_pcmCollision->Validate(pmsh->msh_prmRender)) return;
  conWarning("A collision mesh for resource %1:%2 has errors!\n", pmsh->GetOwnerFileName(), pmsh->rs_iID);
}
}  // namespace

CMesh::~CMesh() {
  // The handler gets the edit data through a local CObject pointer, so the member itself has to be
  // cleared by hand afterwards.
  CObject *pobjEdit = msh_pemEdit;
  mdlReleaseEditData(mdl_pehMeshEditData, pobjEdit);
  msh_pemEdit = nullptr;
  if (msh_prmRender != nullptr) mdDeleteObject(mdGetType<CRenderMesh>(), msh_prmRender);
  if (msh_pcmCollision != nullptr) mdDeleteObject(mdGetType<CCollisionMesh>(), msh_pcmCollision);
  msh_prmRender = nullptr;
  msh_pcmCollision = nullptr;
}

// Static so that callers can pass on a mesh pointer that may be null: this is reported by the code
// guard and answered with null, as is a mesh without render geometry, though that one goes
// unreported.
CRenderMesh *CMesh::GetRenderMesh(const CMesh *pmsh) {
  if (CODEGUARD_FAILS(pmsh != nullptr)) return nullptr;
  return pmsh->msh_prmRender;
}

BOOL CMesh::IsBeingEdited(void) const { return mdlIsEditDataBeingEdited(mdl_pehMeshEditData, msh_pemEdit); }

void CMesh::RenderEdited(FLOAT fLODDistance) {
  // Missing edit data is a caller's mistake and gets reported, while a missing handler is a normal
  // state and passes silently.
  if (CODEGUARD_FAILS(msh_pemEdit != nullptr)) return;
  if (mdl_pehMeshEditData != nullptr) mdl_pehMeshEditData->Render(msh_pemEdit, fLODDistance);
}

BOOL CMesh::IntersectEdited(const Ray3f &ray) {
  if (CODEGUARD_FAILS(msh_pemEdit != nullptr)) return FALSE;
  return mdl_pehMeshEditData != nullptr && mdl_pehMeshEditData->Intersect(msh_pemEdit, ray);
}

CString CMesh::GetEditSourceText(void) const {
  if (msh_pemEdit == nullptr || mdl_pehMeshEditData == nullptr) return CString("");
  return mdl_pehMeshEditData->GetSourceText(msh_pemEdit);
}

void CMesh::GetUsageInfo(CResourceUsageInfo &rui) {
  // Null instead of a row tells the shared filler that this mesh has no figures to give.
  if (msh_prmRender == nullptr) {
    mdlFillModelRelatedUsage(rui, nullptr);
    return;
  }
  ModelRelatedRow mrr;
  mrr.mrr_fSizeKB = mdlMeasureResourceBytes(this) / 1024.0;
  mrr.mrr_ctMeshes = 1;
  mdlAddRenderMeshStatistics(msh_prmRender, mrr);
  mdlFillModelRelatedUsage(rui, &mrr);
}

// The order matters: flags are gathered from the levels that stay, then the collision check may
// still refuse, and only after that is anything changed.
void CMesh::Finalize(INDEX iPlatform, const CString &strName) {
  CRenderMesh *prm = msh_prmRender;
  if (prm == nullptr) return;
  CStaticArray<UBYTE> aubIB, aubVB;
  aubIB.New(prm->rm_avbIndexBuffers.Count());
  aubVB.New(prm->rm_avbVertexBuffers.Count());
  // Each buffer starts as unused; only a surface of a level that stays can set its flag.
  for (INDEX i = 0; i < aubIB.Count(); i++) aubIB[i] = 0;
  for (INDEX i = 0; i < aubVB.Count(); i++) aubVB[i] = 0;
  BOOL bDropsLOD = FALSE;
  for (INDEX iLOD = 0; iLOD < prm->GetLODCount(); iLOD++) {
    CRenderMeshLOD &rml = *prm->GetLOD(iLOD);
    if (!SharesPlatform(rml, iPlatform)) {
      // Remembered rather than removed at once, because the collision check below must be able to
      // leave the mesh untouched.
      bDropsLOD = TRUE;
      continue;
    }
    for (INDEX iSec = 0; iSec < rml.GetSectionCount(); iSec++) {
      CRenderMeshSection &rmsec = *rml.GetSection(iSec);
      for (INDEX iSrf = 0; iSrf < rmsec.GetSurfaceCount(); iSrf++) CheckLODPaths(*rmsec.GetSurface(iSrf), aubIB, aubVB);
    }
  }
  // A collision mesh on the rendering geometry reads the same buffers, so losing a level could
  // take its vertices away. Returning here leaves all levels and buffers in place.
  if (msh_pcmCollision != nullptr && msh_pcmCollision->cm_bUseRenderingGeometry && bDropsLOD) {
    conWarning("Can't finalize '%1' mesh for '%2' platform because it's rendering LODs are used by collision system.\n",
               strName, mdGetPlatformMaskText(ULONG(iPlatform)));
    return;
  }
  // Walking from the last level down keeps the indices still to be visited valid after a removal.
  for (INDEX iLOD = prm->GetLODCount() - 1; iLOD >= 0; iLOD--) {
    if (!SharesPlatform(*prm->GetLOD(iLOD), iPlatform)) prm->RemoveLOD(iLOD);
  }
  ReleaseUnflagged(*prm, prm->rm_avbVertexBuffers, aubVB, FALSE);
  ReleaseUnflagged(*prm, prm->rm_avbIndexBuffers, aubIB, TRUE);
}

CResource *mdlCreateDefaultMesh(IDENT) {
  CMesh *pmsh = new (mdGetType<CMesh>()) CMesh;
  CRenderMesh *prm = mdCreateObjectOf<CRenderMesh>();
  pmsh->msh_prmRender = prm;
  // A cull distance near the top of the float range keeps the cube visible at practically any
  // distance.
  prm->rm_fCullDistance = 3e38f;
  prm->rm_aMeshLODs.New(1);
  CRenderMeshLOD &rml = prm->rm_aMeshLODs[0];
  rml.rml_boxBoundingBox = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  rml.rml_armsecSections.New(1);
  rml.rml_armsecSections[0].rmsec_amsrfSurfaces.New(1);
  CRenderMeshSurface &rms = rml.rml_armsecSections[0].rmsec_amsrfSurfaces[0];
  rms.SetShaderPreset(NewDefaultMaterial(), nullptr);
  rms.rms_ctTriangles = 12;
  rms.rms_ctVertices = 24;
  rms.rms_ctUVMaps = 1;
  // The paths below name buffer 0 of each kind, which is right because these are the first buffers
  // added to the new render mesh.
  FillCubeBuffers(*prm);
  rms.SetElementPath(RME_INDICES, mdlMakeElementPath(MSH_FMT_UWORD, 0, 0), 0, IDENT());
  rms.SetElementPath(RME_POSITIONS, mdlMakeElementPath(MSH_FMT_FLOAT3, 0, 0), 0, IDENT());
  // The offsets are in bytes: 24 positions of 12 bytes end at 288, 24 normals of 12 bytes end at
  // 576, and 24 UVs of 8 bytes then fill the buffer up to 768.
  rms.SetElementPath(RME_NORMALS, mdlMakeElementPath(MSH_FMT_FLOAT3, 0, 288), 0, IDENT());
  rms.SetElementPath(RME_UV_MAP, mdlMakeElementPath(MSH_FMT_FLOAT2, 0, 576), 0, IDENT::FromText("Default"));
  // The contents so far exist only in memory; each buffer gets an upload task of its own, run
  // later on the main thread.
  for (CVertexBuffer *pvb : {prm->GetIndexBuffer(0), prm->GetVertexBuffer(0)}) {
    resPostToMainThread(pvb, new (mdGetType<CVertexBufferUploadTask>()) CVertexBufferUploadTask);
  }
  return pmsh;
}

void mdlStartMeshService(void) {
  const char *const *astr = msh_astrFileType;
  resRegisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
  mdRegisterCreateCallback(IDENT::FromText("CMesh"), &mdlCreateDefaultMesh);
}

void mdlStopMeshService(void) {
  const char *const *astr = msh_astrFileType;
  resUnregisterFileType(astr[0], astr[1], astr[2], astr[3], astr[4]);
  mdUnregisterCreateCallback(IDENT::FromText("CMesh"), &mdlCreateDefaultMesh);
}

SVC_SERVICE(Engine, mdl_svcMesh, "Mesh", "Application", 11, 100, SST_AUTOMATIC, &mdlStartMeshService,
            &mdlStopMeshService)

MD_DECLARATIONS(Engine) {
  MD_CLASS(CEditMesh, CObject, 1)
  MD_END_CLASS()

  MD_CLASS(CMesh, CResource, 2)
    MD_MEMBER(CRenderMesh *, msh_prmRender, 1, SMF_OWNED)
    MD_MEMBER(CCollisionMesh *, msh_pcmCollision, 2, SMF_OWNED)
    MD_MEMBER(CEditMesh *, msh_pemEdit, 3, SMF_EDIT | SMF_OWNED)
    MD_OPERATION(MDF_AFTERREAD, &MeshAfterRead)
    MD_OPERATION(MDF_BEFOREWRITE, &MeshBeforeWrite)
  MD_END_CLASS()

  MD_VARIABLE(INDEX, msh_iEnableCollisionMeshOnAllModels, MGF_COMPLETION)
}
