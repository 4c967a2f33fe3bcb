/*
 * Tests how the elements of a mesh surface are locked for the processor to read and then released.
 * A test fills the precache tables by hand, begins mesh 0 and begins a surface with an element
 * mask; the locked pointers then stand in mdl_csCurrent until mdlUnlockSurfaceElements and
 * mdlEndSurface. Whether a lock is still held is checked from outside, by asking for a write lock
 * on the same vertex buffer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/model/model_surface.h"
#include "engine/model/surface_skinning.h"
#include "engine/model/render_mesh.h"
#include "platform/gfx/geometry_buffers.h"
#include "platform/gfx/vertex_buffers.h"
#include "tests/engine/model/model_render_support.h"
#include "tests/engine/model/model_test_support.h"

namespace {
class ModelRenderSurfaceTest : public ::testing::Test {
protected:
  CRenderMesh *mrst_prm = nullptr;
  CModelInstance *mrst_pmi = nullptr;
  void SetUp(void) override {
    RegisterModelTestTypes();
    mrst_prm = NewTriangleRenderMesh(1, 2, nullptr);
    mrst_pmi = mdlNewModelInstance();
  }
  // Ends the surface and drops the mesh buffers before the mesh goes: a failed ASSERT leaves the
  // test at once, possibly with a surface still begun.
  void TearDown(void) override {
    mdlEndSurface();
    mdlResetMeshBuffers();
    DeleteRenderMesh(mrst_prm);
    mdlDeleteModelInstance(mrst_pmi);
    mdl_mpsPass = ModelPassState();
  }
  ULONG VertexBuffer(void) { return mrst_prm->rm_avbVertexBuffers[0].vbh_vb->vb_ulBuffer; }
  CRenderMeshSurface &Surface(void) { return *mrst_prm->GetLOD(0)->GetSection(0)->GetSurface(0); }
};
}  // namespace

TEST_F(ModelRenderSurfaceTest, ElementFormatsByTheirNumber) {
  struct Case {
    UBYTE ubFormat;
    BOOL bKnown;
    SLONG slSize;
    GfxUsageType eFormat;
  };
  // clang-format off
  const Case ac[] = {
    {0, TRUE, 4, GFX_UBYTE4N}, {2, TRUE, 8, GFX_SWORD4}, {5, TRUE, 12, GFX_FLOAT3}, {6, TRUE, 16, GFX_FLOAT4},
    {7, TRUE, 2, GFX_UWORD},   {10, TRUE, 4, GFX_COLOR}, {11, FALSE, 0, GfxUsageType(0)},
    {127, FALSE, 0, GfxUsageType(0)},
  };
  // clang-format on
  for (const Case &c : ac) {
    // Both outputs start at zero for each case, so the 0 expected for an unknown format such as 11
    // cannot hide a value left from a known one.
    SLONG slSize = 0;
    GfxUsageType eFormat = GfxUsageType(0);
    EXPECT_EQ(mdlGetElementFormat(mdlMakeElementPath(c.ubFormat, 0, 0), slSize, eFormat), c.bKnown)
        << INDEX(c.ubFormat);
    EXPECT_EQ(slSize, c.slSize) << INDEX(c.ubFormat);
    EXPECT_EQ(eFormat, c.eFormat) << INDEX(c.ubFormat);
  }
}

TEST_F(ModelRenderSurfaceTest, LocksWhatTheMaskAsksAndUnlocksItAll) {
  ScopedPrecacheTables spt;
  spt.AddMesh(spt.AddModel(mrst_pmi, TRUE, 2), mrst_prm);
  mdlBeginMesh(0);
  EXPECT_EQ(mdlGetMeshVertexBuffer(0), VertexBuffer());
  EXPECT_EQ(mdlGetMeshVertexBuffer(1), 0u);  // no such holder
  ASSERT_TRUE(mdlBeginSurface(0, SEM_ALL));
  const CurrentSurface &cs = mdl_csCurrent;
  ASSERT_NE(mdlGetLockedIndices16(), nullptr);
  EXPECT_EQ(mdlGetLockedIndices16()[2], 2);
  EXPECT_EQ(mdlGetLockedIndices32(), nullptr);
  ASSERT_NE(cs.cs_pvLockedNormals, nullptr);
  EXPECT_EQ(cs.cs_pvLockedNormals[1], (Vector3f{0, 0, 1}));
  // Weights take four bytes per vertex, so index 4 is the first weight of the second vertex.
  EXPECT_EQ(cs.cs_pubBoneWeights[4], 255);
  EXPECT_EQ(mdlGetCurrentPositions(), cs.cs_pvLockedPositions);
  EXPECT_EQ(cs.cs_ctWeightMaps, 2);  // animated with bones
  // The shared buffer cannot be written while the surface holds it.
  EXPECT_EQ(gfxLockBuffer(VertexBuffer(), GFX_WRITEONLY, 0, 0), nullptr);
  mdlUnlockSurfaceElements(SEM_ALL);
  EXPECT_EQ(cs.cs_pvLockedPositions, nullptr);
  ASSERT_NE(gfxLockBuffer(VertexBuffer(), GFX_WRITEONLY, 0, 0), nullptr);
  gfxUnlockBuffer(VertexBuffer());
  mdlEndSurface();
  EXPECT_EQ(mdl_csCurrent.cs_iSurface, -1);

  // The pass limits the mask: the shadow image's pass reads no normals.
  mdl_mpsPass.mps_ulElementMask = 0x1A;
  // SEM_ALL is asked for again, so the normals stay unlocked because of the pass's mask alone.
  ASSERT_TRUE(mdlBeginSurface(0, SEM_ALL));
  EXPECT_NE(mdl_csCurrent.cs_pvLockedPositions, nullptr);
  EXPECT_EQ(mdl_csCurrent.cs_pvLockedNormals, nullptr);
  mdlUnlockSurfaceElements(SEM_ALL);
  mdlEndSurface();
}

TEST_F(ModelRenderSurfaceTest, ASurfaceThatCannotBeLockedAsTheProcessorReadsItIsRefused) {
  // A path is made of format, holder and offset. The first case puts 12-byte positions at offset
  // 90 of a 96-byte buffer, so even the first vertex would end at 102.
  struct Case {
    const char *strName;
    RenderMeshElement eElement;
    CRenderMeshElementPath rmep;
  };
  // clang-format off
  const Case ac[] = {
    {"positions past the buffer's end",  RME_POSITIONS,      mdlMakeElementPath(5, 0, 90)},
    {"positions of two floats",          RME_POSITIONS,      mdlMakeElementPath(4, 0, 0)},
    {"bone indices in a holder missing", RME_BONE_INDICES,   mdlMakeElementPath(9, 3, 84)},
    {"weights of an unknown format",     RME_BONE_WEIGHTS,   mdlMakeElementPath(40, 0, 72)},
  };
  // clang-format on
  for (const Case &c : ac) {
    SCOPED_TRACE(c.strName);
    // The cases share the fixture's mesh, so the whole surface is saved here and put back at the
    // end of each case; that way only one element is wrong at a time.
    const CRenderMeshSurface rmsSaved = Surface();
    Surface().SetElementPath(c.eElement, c.rmep, 0, IDENT());
    {
      ScopedPrecacheTables spt;
      spt.AddMesh(spt.AddModel(mrst_pmi, TRUE, 2), mrst_prm);
      mdlBeginMesh(0);
      EXPECT_FALSE(mdlBeginSurface(0, SEM_ALL));
      mdlUnlockSurfaceElements(SEM_ALL);
      mdlEndSurface();
      mdlResetMeshBuffers();
    }
    // Nothing stays locked.
    EXPECT_NE(gfxLockBuffer(VertexBuffer(), GFX_WRITEONLY, 0, 0), nullptr);
    gfxUnlockBuffer(VertexBuffer());
    Surface() = rmsSaved;
  }
}
