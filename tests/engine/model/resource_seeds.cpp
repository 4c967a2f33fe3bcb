/*
 * Produces the bytes of one well-formed resource file for each kind in the table at the end. Small
 * factory functions build a model, skeleton, animation set or mesh in memory, and WrittenFile puts
 * the object into a resource file and writes that to a memory stream; texture and font bytes come
 * from disk instead. Nothing is built until an entry's function is called, so the bytes follow
 * global settings such as md_bSaveAsText at that moment.
 */
#include "tests/engine/model/resource_seeds.h"

#include <fstream>
#include <sstream>

#include "core/files/stream.h"
#include "core/memory/memory.h"
#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/types/create_by_type.h"
#include "core/resources/resource_file.h"
#include "engine/model/anim_set.h"
#include "engine/model/mesh.h"
#include "engine/model/model_configuration.h"
#include "engine/model/render_mesh.h"
#include "engine/model/skeleton.h"
#include "engine/render/shader_modifier.h"
#include "engine/render/shader_preset.h"
#include "platform/gfx/gfx_types.h"
#include "tests/engine/model/anim_test_support.h"
#include "tests/engine/model/model_test_support.h"

namespace {
// Binary mode keeps line-end bytes as they are on Windows. A path that cannot be opened gives an
// empty string and no error.
std::string ReadWhole(const std::string &strPath) {
  std::ifstream is(strPath, std::ios::binary);
  std::stringstream ss;
  ss << is.rdbuf();
  return ss.str();
}

std::string WrittenFile(CResource *pres) {
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  prf->AddResource(pres, -1);
  CStream strm;
  strm.OpenMemory();
  mdWriteMetaFile(strm, CMetaPointer(mdGetType<CResourceFile>(), prf));
  // Writing leaves the position behind the last byte, so the stream is rewound before all of it is
  // read.
  strm.SetPos(0);
  std::string str(size_t(strm.GetSize()), '\0');
  strm.Read(str.data(), SLONG(str.size()));
  memDeleteObject(prf);
  return str;
}

// A render mesh of two levels, with two vertex buffers and an index buffer
// that its surfaces refer to.
CRenderMesh *NewRenderMesh(void) {
  CRenderMesh *prm = static_cast<CRenderMesh *>(mdCreateObject(mdGetType<CRenderMesh>()).mp_pvObject);
  // Three vertices of three 4-byte floats make 36 bytes per vertex buffer, and one triangle of
  // three 2-byte indices makes 6. The counts set on the surfaces below must agree with these
  // sizes.
  const INDEX iPositions = prm->AddVertexBuffer(3 * 12);
  const INDEX iNormals = prm->AddVertexBuffer(3 * 12);
  const INDEX iIndices = prm->AddIndexBuffer(3 * 2, GFX_INDEX16);
  prm->rm_aMeshLODs.New(2);
  for (INDEX iLOD = 0; iLOD < 2; iLOD++) {
    CRenderMeshLOD &rml = prm->rm_aMeshLODs[iLOD];
    rml.rml_idName = IDENT::FromText(iLOD == 0 ? "LOD0" : "LOD1");
    rml.rml_fMaxDistance = iLOD == 0 ? 20.0f : 100.0f;
    rml.rml_armsecSections.New(1);
    rml.rml_armsecSections[0].rmsec_amsrfSurfaces.New(2);
    for (INDEX iSrf = 0; iSrf < 2; iSrf++) {
      CRenderMeshSurface &rms = rml.rml_armsecSections[0].rmsec_amsrfSurfaces[iSrf];
      rms.rms_idName = IDENT::FromText(iSrf == 0 ? "Body" : "Head");
      rms.rms_ctTriangles = 1;
      rms.rms_ctVertices = 3;
      rms.rms_iMasterSurface = iSrf == 1 ? 0 : -1;
      // Element formats 7 (16-bit indices) and 5 (three floats), which the
      // buffers' sizes fit: a file that reads whole is the start.
      rms.SetElementPath(RME_INDICES, mdlMakeElementPath(7, UBYTE(iIndices), 0), 0, IDENT());
      // The buffer's index goes into the path as a byte, so it must stay below 256 to survive the
      // cast.
      rms.SetElementPath(RME_POSITIONS, mdlMakeElementPath(5, UBYTE(iPositions), 0), 0, IDENT());
      rms.SetElementPath(RME_NORMALS, mdlMakeElementPath(5, UBYTE(iNormals), 0), 0, IDENT());
    }
  }
  return prm;
}

// Every call makes its own render mesh, so the two meshes of NewModel have no buffer in common.
CMesh *NewMesh(void) {
  CMesh *pmsh = NewObject<CMesh>();
  pmsh->msh_prmRender = NewRenderMesh();
  return pmsh;
}

CSkeleton *NewSkeleton(void) {
  CSkeleton *pskl = NewObject<CSkeleton>();
  pskl->skl_aslodSkeletonLODs.New(2);
  const char *astrBones[] = {"Hip", "Spine", "Head", "ArmL", "ArmR"};
  for (INDEX iLOD = 0; iLOD < 2; iLOD++) {
    CSkeletonLOD &slod = pskl->skl_aslodSkeletonLODs[iLOD];
    slod.slod_fMaxDistance = iLOD == 0 ? 10.0f : 1000.0f;
    // Level 0 gets 5 bones and level 1 gets 5 - 2 = 3 (Hip, Spine, Head), so the levels differ in
    // size.
    for (INDEX i = 0; i < 5 - 2 * iLOD; i++) {
      SkeletonBone &sb = slod.slod_asbBones.Push();
      sb.sb_idName = IDENT::FromText(astrBones[i]);
      sb.sb_fLength = 0.25f * FLOAT(i + 1);
    }
  }
  return pskl;
}

CAnimSet *NewSet(void) {
  return NewAnimSet(
      {NewAnimation("Walk", 0, 30,
                    {NewVec3Envelope("Hip", {{0, {0.0f, 0.0f, 0.0f}}, {30, {0.0f, 3.0f, 0.0f}}}),
                     NewQuatEnvelope("Hip", {{0, MTH_IDENTITYQUAT}}), NewFloatEnvelope("Blink", {{0, 0.0f}, {15, 1.0f}})}),
       NewAnimation("Idle", 0, 10, {NewVec3LenEnvelope("Spine", 0.5f, {{0, {1.0f, 0.0f, 0.0f}}})})});
}

CModelConfiguration *NewModel(void) {
  CModelConfiguration *pmc = NewObject<CModelConfiguration>();
  pmc->mc_amshMeshes.Resize(2);
  pmc->mc_amshMeshes[0].mshi_spMesh = NewMesh();
  pmc->mc_amshMeshes[1].mshi_spMesh = NewMesh();
  CModelConfigChild *pmcc =
      static_cast<CModelConfigChild *>(mdCreateObject(mdGetType<CModelConfigChild>()).mp_pvObject);
  pmcc->mcc_idName = IDENT::FromText("Gun");
  pmc->mc_cmiChildren.Add(pmcc);
  return pmc;
}

// The two parts of the path are joined as they are, so QUORVEL_SKIN_DIR has to end in its own
// separator.
std::string SkinFile(const char *strRelative) {
  return ReadWhole(std::string(QUORVEL_SKIN_DIR) + "Content/QuorvelEditor2/Gui/Default/" + strRelative);
}
}  // namespace

// The header's extern declaration gives this const array external linkage. The search below stops
// at the first null name, so a new entry belongs before the last one.
const ResourceSeedKind rs_arskKinds[] = {
    {"texture", ".tex", [] { return SkinFile("FileIcons.tex"); }},
    {"font", ".fnt", [] { return SkinFile("Fonts/Tahoma8.fnt"); }},
    {"model", ".mdl", [] { return WrittenFile(NewModel()); }},
    {"skeleton", ".skl", [] { return WrittenFile(NewSkeleton()); }},
    {"animset", ".ans", [] { return WrittenFile(NewSet()); }},
    {"mesh", ".msh", [] { return WrittenFile(NewMesh()); }},
    {nullptr, nullptr, nullptr},
};

// Names match exactly, case included. The null test must come first, as comparing a std::string
// with a null pointer is undefined.
const ResourceSeedKind *FindResourceSeedKind(const std::string &strName) {
  for (const ResourceSeedKind *prsk = rs_arskKinds; prsk->rsk_strName != nullptr; prsk++) {
    if (strName == prsk->rsk_strName) return prsk;
  }
  return nullptr;
}
