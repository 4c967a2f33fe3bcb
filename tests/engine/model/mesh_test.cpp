/*
 * Checks CMesh: its default shape, usage statistics, finalizing for a platform, and saving and
 * loading together with a collision mesh. The fixture registers the creation callbacks that let
 * meshes be made by class name, and builds a small two-level mesh whose levels use separate
 * buffers, so a test can tell which level's data survived. Buffers are looked at through Held,
 * which leaves them as they were made, and read through Bytes, which copes with data on either
 * side of the hand-over to the graphics layer.
 */
#include "engine/model/mesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/log/console.h"
#include "core/meta/types/create_by_name.h"
#include "core/meta/types/create_by_type.h"
#include "engine/model/collision_mesh.h"
#include "engine/model/render_mesh.h"
#include "engine/render/material_attributes.h"
#include "engine/render/shader_preset.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/vertex_buffers.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/support/console_capture.h"
#include "tests/support/temp_tree.h"

namespace {
// The buffer of a holder as it was made, before anything resolves it (which
// would hand its bytes to the graphics layer).
CVertexBuffer *Held(CStaticArray<VBufferHolder> &avbh, INDEX i) { return avbh[i].vbh_vb.Get(); }

// A buffer's bytes, from the graphics layer once it took them.
std::vector<UBYTE> Bytes(CVertexBuffer *pvb) {
  // A zero handle means the graphics layer has no buffer yet, so the bytes are still in the
  // object's own array.
  if (pvb->vb_ulBuffer == 0) {
    return std::vector<UBYTE>(pvb->vb_aubContent.sa_pArray, pvb->vb_aubContent.sa_pArray + pvb->vb_aubContent.Count());
  }
  const SLONG slLength = gfxGetBufferLength(pvb->vb_ulBuffer);
  // The locked pointer is good only until the unlock, so the bytes are copied into the vector in
  // between.
  const UBYTE *pub = static_cast<const UBYTE *>(gfxLockBuffer(pvb->vb_ulBuffer, GFX_READONLY, 0, 0));
  std::vector<UBYTE> aub(pub, pub + slLength);
  gfxUnlockBuffer(pvb->vb_ulBuffer);
  return aub;
}

class MeshTest : public ::testing::Test {
protected:
  // The tests create "CMesh" by name, which works only while its callback is registered. TearDown
  // removes both callbacks in reverse order, so nothing registered here stays behind for later
  // tests.
  void SetUp() override {
    RegisterModelTestTypes();
    mdRegisterCreateCallback(IDENT::FromText("CShaderPreset"), &mtrNewShaderPreset);
    mdRegisterCreateCallback(IDENT::FromText("CMesh"), &mdlCreateDefaultMesh);
  }
  void TearDown() override {
    mdUnregisterCreateCallback(IDENT::FromText("CMesh"), &mdlCreateDefaultMesh);
    mdUnregisterCreateCallback(IDENT::FromText("CShaderPreset"), &mtrNewShaderPreset);
  }

  static CMesh *NewDefaultMesh(void) {
    return static_cast<CMesh *>(mdCreateObjectByTypeName(IDENT::FromText("CMesh")));
  }
  // A render mesh of two levels, each drawn from its own vertex and index
  // buffer: level 0 for every platform, level 1 for the given one.
  static CMesh *NewTwoLevelMesh(EPlatform plaSecond) {
    // The result is a raw pointer, and most callers put it into a Ptr at once. The second argument
    // of mdlMakeElementPath is the buffer index, so level i reads vertex buffer i and index buffer
    // i. The sizes are in bytes: 12 hold one position of three floats and 6 hold three 16-bit
    // indices, just enough for one triangle.
    CMesh *pmsh = NewObject<CMesh>();
    CRenderMesh *prm = static_cast<CRenderMesh *>(mdCreateObject(mdGetType<CRenderMesh>()).mp_pvObject);
    pmsh->msh_prmRender = prm;
    prm->rm_aMeshLODs.New(2);
    prm->rm_aMeshLODs[1].rml_plaPlatform = plaSecond;
    for (INDEX i = 0; i < 2; i++) {
      prm->AddVertexBuffer(12);
      prm->AddIndexBuffer(6, GFX_INDEX16);
      prm->rm_aMeshLODs[i].rml_armsecSections.New(1);
      prm->rm_aMeshLODs[i].rml_armsecSections[0].rmsec_amsrfSurfaces.New(1);
      CRenderMeshSurface &rms = prm->rm_aMeshLODs[i].rml_armsecSections[0].rmsec_amsrfSurfaces[0];
      rms.SetElementPath(RME_POSITIONS, mdlMakeElementPath(5, UBYTE(i), 0), 0, IDENT());
      rms.SetElementPath(RME_INDICES, mdlMakeElementPath(7, UBYTE(i), 0), 0, IDENT());
    }
    return pmsh;
  }
};
}  // namespace

TEST_F(MeshTest, CreatedByClassNameIsTheUnitCube) {
  CMesh *pmsh = NewDefaultMesh();
  ASSERT_NE(pmsh, nullptr);
  EXPECT_EQ(pmsh->msh_pcmCollision, nullptr);
  CRenderMesh *prm = CMesh::GetRenderMesh(pmsh);
  ASSERT_NE(prm, nullptr);
  EXPECT_EQ(prm->rm_fCullDistance, 3e38f);
  ASSERT_EQ(prm->GetLODCount(), 1);
  EXPECT_EQ(prm->GetLOD(0)->rml_boxBoundingBox, (Box3f{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}));
  CRenderMeshSurface &rms = *prm->GetLOD(0)->GetSection(0)->GetSurface(0);
  EXPECT_EQ(rms.rms_ctTriangles, 12);
  EXPECT_EQ(rms.rms_ctVertices, 24);
  EXPECT_EQ(rms.rms_ctUVMaps, 1);
  EXPECT_STREQ(rms.rms_aidUVMapIDs[0].GetText(), "Default");
  EXPECT_NE(rms.GetShaderPreset(), nullptr);
  // The vertex buffer holds one block per attribute, not interleaved vertices. 24 positions of 12
  // bytes end at 288, 24 normals of 12 bytes end at 576, and 24 UV pairs of 8 bytes end at 768,
  // the full size checked below.
  EXPECT_EQ(rms.rms_rmepNormals.rmep_ulOffset, 288u);
  EXPECT_EQ(rms.rms_armepUVMaps[0].rmep_ulOffset, 576u);
  EXPECT_EQ(rms.rms_rmepIndices.rmep_ubType, UBYTE(0x80 | 7));
  EXPECT_EQ(rms.rms_armepUVMaps[0].rmep_ubType, UBYTE(0x80 | 4));

  CVertexBuffer *pvbIB = Held(prm->rm_avbIndexBuffers, 0), *pvbVB = Held(prm->rm_avbVertexBuffers, 0);
  EXPECT_EQ(INDEX(pvbIB->vb_eType), 95);
  EXPECT_EQ(INDEX(pvbVB->vb_eType), 31);
  const std::vector<UBYTE> aubIB = Bytes(pvbIB), aubVB = Bytes(pvbVB);
  // 12 triangles with 3 indices of 2 bytes each make 72 bytes.
  ASSERT_EQ(aubIB.size(), 72u);
  ASSERT_EQ(aubVB.size(), 768u);
  UWORD auw[36];
  std::memcpy(auw, aubIB.data(), sizeof(auw));
  // The cube has four vertices of its own per face, 24 in all, so that each face can have its own
  // normals. The first six indices stay within vertices 0 to 3 and the last six within 20 to 23.
  EXPECT_EQ(std::vector<UWORD>(auw, auw + 6), (std::vector<UWORD>{2, 0, 1, 2, 1, 3}));
  EXPECT_EQ(std::vector<UWORD>(auw + 30, auw + 36), (std::vector<UWORD>{20, 21, 22, 20, 22, 23}));
  FLOAT af[192];
  std::memcpy(af, aubVB.data(), sizeof(af));
  // Vertex 6: position (0.5, -0.5, -0.5), normal (0, -1, 0), UV (0, 0);
  // vertex 21: (0.5, -0.5, -0.5), (1, 0, 0), (1, 1).
  EXPECT_EQ(std::vector<FLOAT>(af + 18, af + 21), (std::vector<FLOAT>{0.5f, -0.5f, -0.5f}));
  // In floats the normals start at 288 / 4 = 72 and the UVs at 576 / 4 = 144. Vertex 6 is then at
  // 6 * 3 = 18 within positions and normals and at 6 * 2 = 12 within UVs; vertex 21 is at 63 and
  // 42.
  EXPECT_EQ(std::vector<FLOAT>(af + 72 + 18, af + 72 + 21), (std::vector<FLOAT>{0.0f, -1.0f, 0.0f}));
  EXPECT_EQ(std::vector<FLOAT>(af + 144 + 12, af + 144 + 14), (std::vector<FLOAT>{0.0f, 0.0f}));
  EXPECT_EQ(std::vector<FLOAT>(af + 72 + 63, af + 72 + 66), (std::vector<FLOAT>{1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(std::vector<FLOAT>(af + 144 + 42, af + 144 + 44), (std::vector<FLOAT>{1.0f, 1.0f}));
  Ptr<CMesh> pRelease = pmsh;
}

TEST_F(MeshTest, StatisticsRowCountsPerLevel) {
  Ptr<CMesh> pmsh = NewDefaultMesh();
  CResourceUsageInfo rui;
  pmsh->GetUsageInfo(rui);
  EXPECT_STREQ(rui.rui_strCSVFile.Text(), "ModelRelated.csv");
  const std::vector<std::string> astrHeader = Fields(rui.rui_strHeader), astrValue = Fields(rui.rui_strValues);
  ASSERT_EQ(astrHeader.size(), 16u);
  ASSERT_EQ(astrValue.size(), 16u);
  // Each column is as wide as its header's width.
  const size_t aWidths[16] = {9, 12, 7, 7, 41, 42, 43, 41, 41, 42, 40, 43, 14, 62, 9, 16};
  for (size_t i = 0; i < 16; i++) {
    EXPECT_EQ(astrHeader[i].size(), aWidths[i]) << i;
    EXPECT_EQ(astrValue[i].size(), aWidths[i]) << i;
  }
  EXPECT_EQ(Trimmed(astrHeader[13]), "Skeleton Bones [LOD:(MaxDist)-NBones]");
  // clang-format off
  const struct { size_t iField; const char *strValue; } aExpected[] = {
    {1, "0"}, {2, "1"}, {3, "1"}, {4, "[0:1]"}, {5, "[0:24]"}, {6, "[0:12]"}, {7, "[0:1]"}, {8, "[0:0]"},
    {9, "[0:0]"}, {10, "[0:1]"}, {11, "[0:0]"}, {12, "0"}, {14, "0"}, {15, "0.00"}};
  // clang-format on
  for (const auto &e : aExpected) EXPECT_EQ(Trimmed(astrValue[e.iField]), e.strValue) << e.iField;
  // A mesh has no skeleton to report, but the column is still padded to its full width of 62 so
  // that the row stays aligned with the header.
  EXPECT_EQ(astrValue[13], std::string(62, ' '));
  EXPECT_GT(std::stod(astrValue[0]), 0.0);

  Ptr<CMesh> pmshEmpty = NewObject<CMesh>();
  // The same info object is used again on purpose: a mesh without a render mesh must still write
  // the header and must replace the earlier row with an empty one.
  pmshEmpty->GetUsageInfo(rui);
  EXPECT_EQ(Fields(rui.rui_strHeader).size(), 16u);
  EXPECT_STREQ(rui.rui_strValues.Text(), "");
}

TEST_F(MeshTest, FinalizingDropsOtherPlatformsLevelsAndEmptiesTheirBuffers) {
  Ptr<CMesh> pmsh = NewTwoLevelMesh(EPlatform(PLA_XBOX));
  CRenderMesh *prm = pmsh->msh_prmRender;
  pmsh->Finalize(PLA_PC, "cube");
  ASSERT_EQ(prm->GetLODCount(), 1);
  // The dropped level's buffers are emptied but keep their places. Element paths name buffers by
  // index, so removing an entry would shift the ones behind it.
  ASSERT_EQ(prm->rm_avbVertexBuffers.Count(), 2);
  ASSERT_EQ(prm->rm_avbIndexBuffers.Count(), 2);
  EXPECT_EQ(Held(prm->rm_avbVertexBuffers, 0)->vb_aubContent.Count(), 12);
  EXPECT_EQ(Held(prm->rm_avbIndexBuffers, 0)->vb_aubContent.Count(), 6);
  EXPECT_EQ(Held(prm->rm_avbVertexBuffers, 1)->vb_aubContent.Count(), 0);
  EXPECT_EQ(Held(prm->rm_avbIndexBuffers, 1)->vb_aubContent.Count(), 0);

  // Colour maps keep the buffers they name, counted by the surface.
  Ptr<CMesh> pmshMaps = NewTwoLevelMesh(EPlatform(PLA_PC));
  CRenderMesh *prmMaps = pmshMaps->msh_prmRender;
  prmMaps->AddVertexBuffer(8);
  prmMaps->AddVertexBuffer(8);
  CRenderMeshSurface &rms = *prmMaps->GetLOD(0)->GetSection(0)->GetSurface(0);
  // The two levels already use vertex buffers 0 and 1, so the added ones are 2 and 3. Only the
  // colour maps refer to them, and the surface has to state the count of 2 for both to be found in
  // use.
  rms.rms_ctColorMaps = 2;
  rms.SetElementPath(RME_COLOR_MAP, mdlMakeElementPath(5, 2, 0), 0, IDENT::FromText("A"));
  rms.SetElementPath(RME_COLOR_MAP, mdlMakeElementPath(5, 3, 0), 1, IDENT::FromText("B"));
  pmshMaps->Finalize(PLA_PC, "maps");
  EXPECT_EQ(prmMaps->GetLODCount(), 2);
  EXPECT_EQ(Held(prmMaps->rm_avbVertexBuffers, 2)->vb_aubContent.Count(), 8);
  EXPECT_EQ(Held(prmMaps->rm_avbVertexBuffers, 3)->vb_aubContent.Count(), 8);
}

TEST_F(MeshTest, FinalizingUnderCollisionOnRenderingGeometryOnlyWarns) {
  Ptr<CMesh> pmsh = NewTwoLevelMesh(EPlatform(PLA_XBOX));
  pmsh->msh_pcmCollision = static_cast<CCollisionMesh *>(mdCreateObject(mdGetType<CCollisionMesh>()).mp_pvObject);
  // With this flag the collision mesh reads its triangles from the render mesh's buffers, so
  // dropping a level could take away data it needs.
  pmsh->msh_pcmCollision->cm_bUseRenderingGeometry = TRUE;
  CConsoleCapture cc;
  pmsh->Finalize(PLA_PC, "cube");
  EXPECT_EQ(cc.Count(CMT_WARNING,
                     "Can't finalize 'cube' mesh for 'PLA_PC' platform because it's rendering LODs are used by "
                     "collision system."),
            1u);
  // The level for the other platform is still there with its 12 bytes, though the same call
  // removes it when there is no such collision mesh.
  EXPECT_EQ(pmsh->msh_prmRender->GetLODCount(), 2);
  EXPECT_EQ(Held(pmsh->msh_prmRender->rm_avbVertexBuffers, 1)->vb_aubContent.Count(), 12);
}

TEST_F(MeshTest, ReadingTakesTheNormalsOffsetAndWritingChecksTheCollisionMesh) {
  CTempTree tt;
  CMesh *pmsh = NewTwoLevelMesh(EPlatform(PLA_PC));
  // The level drawn nearest is the later of the two unlimited ones.
  CRenderMeshSurface &rmsNear = *pmsh->msh_prmRender->GetLOD(1)->GetSection(0)->GetSurface(0);
  // The offset of 144 is a marker: the test never sets cm_ulNormalsOffset itself, so finding 144
  // there after loading shows that reading took it from this surface.
  rmsNear.SetElementPath(RME_NORMALS, mdlMakeElementPath(5, 1, 144), 0, IDENT());
  CCollisionMesh *pcm = static_cast<CCollisionMesh *>(mdCreateObject(mdGetType<CCollisionMesh>()).mp_pvObject);
  pmsh->msh_pcmCollision = pcm;
  pcm->cm_bUseRenderingGeometry = TRUE;
  pcm->cm_ubVtxBufferIndex = 0;
  pcm->cm_ulPositionsOffset = 0;
  pcm->cm_ctVertices = 1;
  // Two corners of the one triangle are the same vertex.
  pcm->cm_auwIndices.New(3);
  // All three indices name the single vertex, so the triangle has no area and saving has to warn
  // about it, once for the triangle and once for the resource.
  pcm->cm_auwIndices[0] = 0;
  pcm->cm_auwIndices[1] = 0;
  pcm->cm_auwIndices[2] = 0;
  const std::string strPath = "$" + tt.Path("cube.bmf");
  CConsoleCapture cc;
  SaveResourceFile(strPath, pmsh);
  EXPECT_EQ(cc.Count(CMT_WARNING, "Collision mesh has invalid triangle at coordinates"), 1u);
  EXPECT_EQ(cc.Count(CMT_WARNING, "A collision mesh for resource "), 1u);
  CResourceFile *prf = LoadResourceFile(strPath);
  ASSERT_NE(prf, nullptr);
  CMesh *pmshRead = static_cast<CMesh *>(prf->GetDefaultResource().Get());
  ASSERT_NE(pmshRead->msh_pcmCollision, nullptr);
  EXPECT_EQ(pmshRead->msh_pcmCollision->cm_ulNormalsOffset, 144u);
  // pmshRead was reached through the file, so the file is deleted only after the last check on the
  // mesh.
  memDeleteObject(prf);
}

TEST_F(MeshTest, WithoutEditDataNothingIsEdited) {
  Ptr<CMesh> pmsh = NewObject<CMesh>();
  EXPECT_FALSE(pmsh->IsBeingEdited());
  // The text is an empty string and not null, so callers can use it without asking IsBeingEdited
  // first.
  EXPECT_STREQ(pmsh->GetEditSourceText().Text(), "");
}
