/*
 * Tests render meshes in two ways: on objects held in memory, for the choice of levels, master
 * surfaces, element paths and the removal of a level, and through files that are saved and read
 * back. The fixture builds the mesh, a test fills or damages it, and RoundTrip hands back either
 * the read file or the message of the exception. Reading also resolves masters and checks buffers,
 * counts and morphs, so a damaged mesh is expected to save and then fail on the way in.
 */
#include "engine/model/render_mesh.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "engine/render/shader_modifier.h"
#include "engine/render/shader_preset.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/vertex_buffers.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/temp_tree.h"

namespace {
class RenderMeshTest : public ::testing::Test {
protected:
  CTempTree rmt_tt;
  void SetUp() override { RegisterModelTestTypes(); }

  static CRenderMesh *NewMesh(void) {
    // The mesh belongs to no resource yet: a test that does not put it in one deletes it through
    // the same data type when done.
    return static_cast<CRenderMesh *>(mdCreateObject(mdGetType<CRenderMesh>()).mp_pvObject);
  }
  // A mesh with one level of one section of the given number of surfaces.
  static CRenderMesh *NewMeshWithSurfaces(INDEX ctSurfaces) {
    CRenderMesh *prm = NewMesh();
    prm->rm_aMeshLODs.New(1);
    prm->rm_aMeshLODs[0].rml_armsecSections.New(1);
    prm->rm_aMeshLODs[0].rml_armsecSections[0].rmsec_amsrfSurfaces.New(ctSurfaces);
    return prm;
  }
  static CRenderMeshSurface &Surface(CRenderMesh *prm, INDEX i) {
    // Reaches into the first section of the first level only, so the mesh must come from
    // NewMeshWithSurfaces or be shaped like it.
    return prm->rm_aMeshLODs[0].rml_armsecSections[0].rmsec_amsrfSurfaces[i];
  }
  static CShaderModifierList *NewModifierList(INDEX ctModifiers) {
    CShaderModifierList *psml =
        static_cast<CShaderModifierList *>(mdCreateObject(mdGetType<CShaderModifierList>()).mp_pvObject);
    for (INDEX i = 0; i < ctModifiers; i++) {
      psml->sml_csmModifiers.Add(new (mdGetType<CConstantShaderModifier>()) CConstantShaderModifier);
    }
    return psml;
  }

  // Saves the mesh inside a resource and reads it back; the message of the
  // exception the read threw, or "" with the read file in prfOut.
  std::string RoundTrip(const char *strName, CRenderMesh *prm, CResourceFile *&prfOut) {
    // The leading "$" goes to the engine's file calls only; ATruncatedFileIsRefusedNamingTheFile
    // opens such a file with the C library without it.
    const std::string strPath = "$" + rmt_tt.Path(strName);
    CTestMeshResource *ptmr = NewObject<CTestMeshResource>();
    ptmr->tmr_prm = prm;
    // Saving stands outside the try, so an exception here fails the test instead of passing for a
    // refused read.
    SaveResourceFile(strPath, ptmr);
    // Cleared first, so that after a refused read the caller finds null and not an old pointer.
    prfOut = nullptr;
    try {
      prfOut = LoadResourceFile(strPath);
    } catch (const QuorvelEngine::CException &ex) {
      return ex.GetMessage();
    }
    return "";
  }
  static CRenderMesh *MeshOf(CResourceFile *prf) {
    return static_cast<CTestMeshResource *>(prf->GetDefaultResource().Get())->tmr_prm;
  }
};
}  // namespace

TEST_F(RenderMeshTest, LevelsAreChosenByDistanceAndBuffersByHolder) {
  CRenderMesh *prm = NewMesh();
  prm->rm_aMeshLODs.New(1);
  EXPECT_EQ(prm->GetLODForDistance(0.0f), &prm->rm_aMeshLODs[0]);  // the default maximum is 3e38
  prm->rm_aMeshLODs.Resize(3);
  prm->rm_aMeshLODs[0].rml_fMaxDistance = 100.0f;
  prm->rm_aMeshLODs[1].rml_fMaxDistance = 20.0f;
  prm->rm_aMeshLODs[2].rml_fMaxDistance = 20.0f;
  // The levels need not be in order: of those whose maximum lies above the distance, the one with
  // the smallest maximum wins, and the later one on a tie. At 5 all three qualify and the two at
  // 20 tie, so level 2 is chosen; at 50 only level 0 is left.
  EXPECT_EQ(prm->GetLODForDistance(5.0f), &prm->rm_aMeshLODs[2]);
  EXPECT_EQ(prm->GetLODForDistance(50.0f), &prm->rm_aMeshLODs[0]);
  // The maximum itself is excluded, so at 100 no level qualifies and the result is null.
  EXPECT_EQ(prm->GetLODForDistance(100.0f), nullptr);

  // Each call returns the new holder's index, and vertex and index holders are numbered apart, so
  // both kinds start at 0.
  EXPECT_EQ(prm->AddVertexBuffer(12), 0);
  EXPECT_EQ(prm->AddIndexBuffer(6, GFX_INDEX16), 0);
  EXPECT_EQ(prm->AddVertexBuffer(4), 1);
  ASSERT_NE(prm->GetVertexBuffer(1), nullptr);
  EXPECT_EQ(prm->GetVertexBuffer(1)->vb_aubContent.Count(), 4);
  EXPECT_EQ(prm->GetVertexBuffer(0)->vb_eType, GFX_STATIC);
  EXPECT_EQ(prm->GetIndexBuffer(0)->vb_eType, GfxBufferType(GFX_STATIC | GFX_INDEX16));
  EXPECT_EQ(prm->GetVertexBuffer(2), nullptr);
  EXPECT_EQ(prm->GetIndexBuffer(-1), nullptr);
  mdDeleteObject(mdGetType<CRenderMesh>(), prm);
}

TEST_F(RenderMeshTest, SurfacesBorrowTheirMastersMaterial) {
  CRenderMesh *prm = NewMeshWithSurfaces(3);
  CShaderPreset *pspMaster = NewObject<CShaderPreset>();
  CShaderPreset *pspOwn = NewObject<CShaderPreset>();
  CShaderModifierList *psmlSource = NewModifierList(2);
  Surface(prm, 0).SetShaderPreset(pspMaster, psmlSource);
  Surface(prm, 1).SetShaderPreset(pspOwn, nullptr);
  Surface(prm, 1).rms_iMasterSurface = 0;
  Surface(prm, 2).rms_iMasterSurface = 2;  // itself
  CCodeGuardCounter cgc;
  // Turns master indices into pointers. Surface 2 names itself, which raises the one code guard
  // and leaves its pointer null, so its preset is then its own, and that was never set.
  prm->rm_aMeshLODs[0].rml_armsecSections[0].ResolveMasterSurfaces();
  EXPECT_EQ(cgc.Count(), 1);
  EXPECT_EQ(Surface(prm, 2).rms_prmsMasterSurface, nullptr);
  EXPECT_EQ(Surface(prm, 1).GetShaderPreset(), pspMaster);
  ASSERT_NE(Surface(prm, 0).rms_psmlModifiers, nullptr);
  EXPECT_NE(Surface(prm, 0).rms_psmlModifiers, psmlSource);  // a copy
  EXPECT_EQ(Surface(prm, 0).rms_psmlModifiers->sml_csmModifiers.Count(), 2);
  EXPECT_EQ(Surface(prm, 1).GetModifiers(), Surface(prm, 0).rms_psmlModifiers);
  EXPECT_EQ(Surface(prm, 2).GetShaderPreset(), nullptr);
  // An empty source list leaves no list.
  CShaderModifierList *psmlEmpty = NewModifierList(0);
  // The earlier copy must go too: the surface held two modifiers before this call.
  Surface(prm, 0).SetShaderPreset(pspOwn, psmlEmpty);
  EXPECT_EQ(Surface(prm, 0).rms_psmlModifiers, nullptr);
  mdDeleteObject(mdGetType<CShaderModifierList>(), psmlSource);
  mdDeleteObject(mdGetType<CShaderModifierList>(), psmlEmpty);
  mdDeleteObject(mdGetType<CRenderMesh>(), prm);
}

TEST_F(RenderMeshTest, SurfaceCountsAndMapNames) {
  CCodeGuardCounter cgc;
  EXPECT_EQ(CRenderMeshSurface::GetTriangleCount(nullptr), 0);
  EXPECT_EQ(CRenderMeshSurface::GetVertexCount(nullptr), 0);
  EXPECT_EQ(cgc.Count(), 2);

  CRenderMesh *prm = NewMeshWithSurfaces(2);
  CRenderMeshSurface &rmsA = Surface(prm, 0);
  CRenderMeshSurface &rmsB = Surface(prm, 1);
  rmsA.rms_ctVertices = 30;
  EXPECT_EQ(rmsA.GetTangentCount(), 0);  // no tangent buffer
  // The tangent and weight counts follow the vertex count, 30, once a path for that element is
  // set; without one the tangent count was 0.
  rmsA.SetElementPath(RME_TANGENTS, mdlMakeElementPath(5, 0, 0), 0, IDENT());
  rmsA.SetElementPath(RME_BONE_WEIGHTS, mdlMakeElementPath(5, 1, 0), 0, IDENT());
  EXPECT_EQ(rmsA.GetTangentCount(), 30);
  EXPECT_EQ(rmsA.GetWeightCount(), 30);
  EXPECT_EQ(rmsA.rms_rmepTangents.rmep_ubType, 0x85);
  rmsA.SetElementPath(99, mdlMakeElementPath(5, 7, 0), 0, IDENT());  // ignored

  const IDENT idDefault = IDENT::FromText("Default");
  const IDENT idDetail = IDENT::FromText("Detail");
  rmsA.SetElementPath(RME_UV_MAP, mdlMakeElementPath(4, 0, 0), 0, idDefault);
  // The same buffer serves both maps, the second starting at offset 8; the fourth argument picks
  // the map and the last one names it.
  rmsA.SetElementPath(RME_UV_MAP, mdlMakeElementPath(4, 0, 8), 1, idDetail);
  rmsA.rms_ctUVMaps = 2;
  rmsB.SetElementPath(RME_UV_MAP, mdlMakeElementPath(4, 0, 0), 0, idDefault);
  rmsB.rms_ctUVMaps = 1;
  CStaticStackArray<IDENT> aid;
  prm->rm_aMeshLODs[0].CollectUVMapNames(aid);
  ASSERT_EQ(aid.Count(), 2);
  EXPECT_TRUE((aid[0] == idDefault && aid[1] == idDetail));
  // The last entry takes the place of a repeat: not the order of appearance.
  CStaticStackArray<IDENT> aidRepeats;
  const IDENT idC = IDENT::FromText("C");
  aidRepeats.Push() = idDefault;
  aidRepeats.Push() = idDefault;
  aidRepeats.Push() = idDetail;
  aidRepeats.Push() = idC;
  rmsA.rms_ctColorMaps = 0;
  // With no color maps to add, the call still removes repeats already in the array. From Default,
  // Default, Detail, C the second Default is overwritten by the last entry, C, and the array
  // shrinks to Default, C, Detail.
  prm->rm_aMeshLODs[0].CollectColorMapNames(aidRepeats);
  ASSERT_EQ(aidRepeats.Count(), 3);
  EXPECT_EQ(aidRepeats[1], idC);
  EXPECT_EQ(aidRepeats[2], idDetail);
  mdDeleteObject(mdGetType<CRenderMesh>(), prm);
}

TEST_F(RenderMeshTest, RemovingALevelMovesLaterLevelsWithWhatTheyOwn) {
  CRenderMesh *prm = NewMesh();
  prm->rm_aMeshLODs.New(3);
  for (INDEX i = 0; i < 3; i++) {
    CRenderMeshLOD &rml = prm->rm_aMeshLODs[i];
    rml.rml_fMaxDistance = FLOAT(10 * (i + 1));
    // The lists on the level and on its surface are owned pointers, so moving a level must hand
    // them over, neither copying them nor leaving two owners to free them.
    rml.rml_psmlModifiers = NewModifierList(1);
    rml.rml_armsecSections.New(1);
    rml.rml_armsecSections[0].rmsec_amsrfSurfaces.New(2);
    CRenderMeshSurface &rms = rml.rml_armsecSections[0].rmsec_amsrfSurfaces[1];
    rms.rms_psmlModifiers = NewModifierList(1);
    rms.rms_iMasterSurface = 0;
    // Resolved before the removal, so that each second surface already points into its own section
    // when the levels move.
    rml.rml_armsecSections[0].ResolveMasterSurfaces();
  }
  CShaderModifierList *psmlThird = prm->rm_aMeshLODs[2].rml_psmlModifiers;
  prm->RemoveLOD(1);
  ASSERT_EQ(prm->GetLODCount(), 2);
  EXPECT_FLOAT_EQ(prm->rm_aMeshLODs[1].rml_fMaxDistance, 30.0f);
  EXPECT_EQ(prm->rm_aMeshLODs[1].rml_psmlModifiers, psmlThird);
  CRenderMeshSection &rmsec = prm->rm_aMeshLODs[1].rml_armsecSections[0];
  // The master must be the surface in the section where the level now lies, not the one at its old
  // place in memory.
  EXPECT_EQ(rmsec.rmsec_amsrfSurfaces[1].rms_prmsMasterSurface, &rmsec.rmsec_amsrfSurfaces[0]);
  // ASan checks that every list is freed exactly once.
  mdDeleteObject(mdGetType<CRenderMesh>(), prm);
}

TEST_F(RenderMeshTest, AFileReadsBackWithMastersResolved) {
  CRenderMesh *prm = NewMeshWithSurfaces(2);
  prm->AddVertexBuffer(24);
  prm->AddIndexBuffer(6, GFX_INDEX16);
  Surface(prm, 0).rms_ctVertices = 2;
  Surface(prm, 0).SetElementPath(RME_POSITIONS, mdlMakeElementPath(5, 0, 0), 0, IDENT());
  Surface(prm, 0).SetElementPath(RME_INDICES, mdlMakeElementPath(7, 0, 0), 0, IDENT());
  // Only the index is set, so the pointer checked after the read must come from the reading.
  Surface(prm, 1).rms_iMasterSurface = 0;
  Surface(prm, 0).rms_psmlModifiers = NewModifierList(2);
  Surface(prm, 0).rms_asmmMorphs.New(1);
  CSurfaceMorphMap &smm = Surface(prm, 0).rms_asmmMorphs[0];
  // A morph keeps one position, normal and tangent for each index, and the index must be below the
  // vertex count: here 1, with two vertices.
  smm.smm_aulIndices.New(1);
  smm.smm_aulIndices[0] = 1;
  smm.smm_avPositions.New(1);
  smm.smm_avNormals.New(1);
  smm.smm_avTangents.New(1);
  prm->rm_aMeshLODs[0].rml_plaPlatform = PLA_XBOX;

  CResourceFile *prf = nullptr;
  ASSERT_EQ(RoundTrip("Whole.bmf", prm, prf), "");
  ASSERT_NE(prf, nullptr);
  CRenderMesh *prmRead = MeshOf(prf);
  ASSERT_NE(prmRead, nullptr);
  ASSERT_EQ(prmRead->GetLODCount(), 1);
  EXPECT_EQ(prmRead->rm_aMeshLODs[0].rml_plaPlatform, PLA_XBOX);
  EXPECT_EQ(prmRead->rm_avbVertexBuffers.Count(), 1);
  ASSERT_NE(prmRead->GetVertexBuffer(0), nullptr);
  CRenderMeshSection &rmsec = prmRead->rm_aMeshLODs[0].rml_armsecSections[0];
  EXPECT_EQ(rmsec.rmsec_amsrfSurfaces[1].rms_prmsMasterSurface, &rmsec.rmsec_amsrfSurfaces[0]);
  ASSERT_NE(rmsec.rmsec_amsrfSurfaces[0].rms_psmlModifiers, nullptr);
  EXPECT_EQ(rmsec.rmsec_amsrfSurfaces[0].rms_psmlModifiers->sml_csmModifiers.Count(), 2);
  EXPECT_EQ(rmsec.rmsec_amsrfSurfaces[0].rms_asmmMorphs[0].smm_aulIndices[0], 1u);
  memDeleteObject(prf);
}

TEST_F(RenderMeshTest, OldFilesEmbeddingTheirBuffersGetHolders) {
  CRenderMesh *prm = NewMesh();
  prm->rm_aVB_OLD.New(2);
  for (INDEX i = 0; i < 2; i++) {
    // The first and last bytes depend on the buffer, {0, 2, 3, 4} and {1, 2, 3, 5}, so swapped
    // buffers would show.
    const UBYTE aub[4] = {UBYTE(i), 2, 3, UBYTE(4 + i)};
    prm->rm_aVB_OLD[i].SetContent(GFX_STATIC, 4, aub);
  }
  CDataType *pdt = mdGetType<CRenderMesh>();
  const SLONG slVersion = pdt->dt_slVersion;
  // RoundTrip both saves and reads under this version, so the file takes the old form with the
  // buffers inside the mesh.
  pdt->dt_slVersion = 5;
  CResourceFile *prf = nullptr;
  const std::string strError = RoundTrip("Old.bmf", prm, prf);
  // Put back before the first assertion, which would leave the function on failure and pass the
  // old version on to other tests.
  pdt->dt_slVersion = slVersion;
  ASSERT_EQ(strError, "");
  ASSERT_NE(prf, nullptr);
  CRenderMesh *prmRead = MeshOf(prf);
  EXPECT_EQ(prmRead->rm_aVB_OLD.Count(), 0);
  ASSERT_EQ(prmRead->rm_avbVertexBuffers.Count(), 2);
  for (INDEX i = 0; i < 2; i++) {
    CVertexBuffer *pvb = prmRead->GetVertexBuffer(i);
    ASSERT_NE(pvb, nullptr);
    const std::vector<UBYTE> aubExpected = {UBYTE(i), 2, 3, UBYTE(4 + i)};
    std::vector<UBYTE> aub(pvb->vb_aubContent.sa_pArray, pvb->vb_aubContent.sa_pArray + pvb->vb_aubContent.Count());
    // The bytes may no longer be in the array but in a graphics buffer; then they are read back
    // through a read-only lock and copied before the unlock.
    if (aub.empty() && pvb->vb_ulBuffer != 0) {
      const UBYTE *pub = static_cast<const UBYTE *>(gfxLockBuffer(pvb->vb_ulBuffer, GFX_READONLY, 0, 0));
      aub.assign(pub, pub + gfxGetBufferLength(pvb->vb_ulBuffer));
      gfxUnlockBuffer(pvb->vb_ulBuffer);
    }
    EXPECT_EQ(aub, aubExpected) << i;
  }
  memDeleteObject(prf);
}

TEST_F(RenderMeshTest, DamagedFilesAreRefusedNamingTheFile) {
  const struct {
    const char *strName;
    void (*pfDamage)(CRenderMesh *);
    const char *strMessage;
  } acases[] = {
      {"Path.bmf",
       [](CRenderMesh *prm) { Surface(prm, 0).SetElementPath(RME_NORMALS, mdlMakeElementPath(5, 1, 0), 0, IDENT()); },
       "a buffer the mesh does not have"},
      {"IndexPath.bmf",
       [](CRenderMesh *prm) { Surface(prm, 0).SetElementPath(RME_INDICES, mdlMakeElementPath(7, 0, 0), 0, IDENT()); },
       "a buffer the mesh does not have"},
      {"MorphLengths.bmf",
       [](CRenderMesh *prm) {
         CSurfaceMorphMap &smm = Surface(prm, 0).rms_asmmMorphs[0];
         smm.smm_avNormals.Clear();
       },
       "differ in length"},
      {"MorphIndex.bmf", [](CRenderMesh *prm) { Surface(prm, 0).rms_asmmMorphs[0].smm_aulIndices[0] = 3; },
       "a vertex the surface does not have"},
  };
  for (const auto &c : acases) {
    SCOPED_TRACE(c.strName);
    CRenderMesh *prm = NewMeshWithSurfaces(1);
    prm->AddVertexBuffer(36);
    CRenderMeshSurface &rms = Surface(prm, 0);
    rms.rms_ctVertices = 3;
    rms.SetElementPath(RME_POSITIONS, mdlMakeElementPath(5, 0, 0), 0, IDENT());
    rms.rms_asmmMorphs.New(1);
    CSurfaceMorphMap &smm = rms.rms_asmmMorphs[0];
    smm.smm_aulIndices.New(1);
    smm.smm_avPositions.New(1);
    smm.smm_avNormals.New(1);
    smm.smm_avTangents.New(1);
    // With three vertices, 2 is the last valid index; the "MorphIndex.bmf" case raises it to 3.
    smm.smm_aulIndices[0] = 2;
    // The damage comes last, on a mesh that would otherwise load, so each case has a single fault.
    // The mesh has one vertex buffer, at index 0, and no index buffer, so a normals path to buffer
    // 1 and an index path to buffer 0 both point at nothing.
    c.pfDamage(prm);
    CResourceFile *prf = nullptr;
    const std::string strError = RoundTrip(c.strName, prm, prf);
    EXPECT_NE(strError.find(c.strMessage), std::string::npos) << strError;
    EXPECT_NE(strError.find(c.strName), std::string::npos) << strError;
    EXPECT_EQ(prf, nullptr);
  }
}

TEST_F(RenderMeshTest, ATruncatedFileIsRefusedNamingTheFile) {
  CRenderMesh *prm = NewMeshWithSurfaces(2);
  prm->AddVertexBuffer(48);
  Surface(prm, 0).rms_ctVertices = 4;
  Surface(prm, 0).SetElementPath(RME_POSITIONS, mdlMakeElementPath(5, 0, 0), 0, IDENT());
  const std::string strPath = rmt_tt.Path("Cut.bmf");
  CTestMeshResource *ptmr = NewObject<CTestMeshResource>();
  ptmr->tmr_prm = prm;
  SaveResourceFile("$" + strPath, ptmr);
  std::FILE *pf = std::fopen(strPath.c_str(), "rb");
  ASSERT_NE(pf, nullptr);
  std::vector<char> ach(1 << 16);
  const size_t ct = std::fread(ach.data(), 1, ach.size(), pf);
  std::fclose(pf);
  // Keeps the subtraction of 30 below from wrapping and leaves more than 10 bytes to read.
  ASSERT_GT(ct, 40u);
  pf = std::fopen(strPath.c_str(), "wb");
  std::fwrite(ach.data(), 1, ct - 30, pf);
  std::fclose(pf);
  try {
    CResourceFile *prf = LoadResourceFile("$" + strPath);
    memDeleteObject(prf);
    ADD_FAILURE() << "a truncated file was read";
  } catch (const QuorvelEngine::CException &ex) {
    EXPECT_NE(std::string(ex.GetMessage()).find("Cut.bmf"), std::string::npos) << ex.GetMessage();
  }
}

namespace {
class ModelFileLimits : public RenderMeshTest {};
}  // namespace

// Counts come from files: negative ones, and ones whose elements run past
// their buffer's bytes (counted in 64 bits, where 32 would wrap into range),
// fail the read naming the file.
TEST_F(ModelFileLimits, CountsBeyondTheBuffersFailToLoad) {
  // clang-format off
  const struct { const char *strName; INDEX ctVertices; INDEX ctTriangles; ULONG ulOffset; const char *strMessage; }
      // The buffers hold 36 and 6 bytes: three vertices of 12 bytes and one triangle of three
      // 2-byte indices, so the first case fits exactly. Four vertices need 48 bytes and two
      // triangles 12. In 32 bits, 0x15555556 vertices times 12 would wrap to 8, 0x2AAAAAAB
      // triangles times 6 to 2, and offset 0xFFFFFFFF plus 36 to 35, each within its buffer.
      acases[] = {
    {"Fits.bmf", 3, 1, 0, ""},
    {"NegativeVertices.bmf", -1, 1, 0, "count is negative"},
    {"NegativeTriangles.bmf", 3, -1, 0, "count is negative"},
    {"MoreVertices.bmf", 4, 1, 0, "run past the end"},
    {"WrappingVertices.bmf", 0x15555556, 1, 0, "run past the end"},
    {"MoreTriangles.bmf", 3, 2, 0, "run past the end"},
    {"WrappingTriangles.bmf", 3, 0x2AAAAAAB, 0, "run past the end"},
    {"NoOffset.bmf", 3, 1, 0xFFFFFFFF, "run past the end"},
  };
  // clang-format on
  for (const auto &c : acases) {
    SCOPED_TRACE(c.strName);
    CRenderMesh *prm = NewMeshWithSurfaces(1);
    prm->AddVertexBuffer(36);
    prm->AddIndexBuffer(6, GFX_INDEX16);
    CRenderMeshSurface &rms = Surface(prm, 0);
    rms.rms_ctVertices = c.ctVertices;
    rms.rms_ctTriangles = c.ctTriangles;
    rms.SetElementPath(RME_POSITIONS, mdlMakeElementPath(5, 0, 0), 0, IDENT());
    // Only the normals take the case's offset; the positions stay at 0, so the offset case fails
    // through the normals alone.
    rms.SetElementPath(RME_NORMALS, mdlMakeElementPath(5, 0, c.ulOffset), 0, IDENT());
    rms.SetElementPath(RME_INDICES, mdlMakeElementPath(7, 0, 0), 0, IDENT());
    CResourceFile *prf = nullptr;
    const std::string strError = RoundTrip(c.strName, prm, prf);
    if (c.strMessage[0] == 0) {
      EXPECT_EQ(strError, "");
      EXPECT_NE(prf, nullptr);
    } else {
      EXPECT_NE(strError.find(c.strMessage), std::string::npos) << strError;
      EXPECT_NE(strError.find(c.strName), std::string::npos) << strError;
      EXPECT_EQ(prf, nullptr);
    }
    if (prf != nullptr) memDeleteObject(prf);
  }
}
