/*
 * Checks the collision mesh: finding triangles in a box with and without the split tree,
 * validating, handing transformed triangles to a callback, drawing, and refusing damaged files.
 * The tests share a strip of three triangles whose positions make the expected lists easy to work
 * out. A tree query leaves a mark in the surface byte of a triangle it has listed, and the caller
 * must clear the marks before the next query; much of the code here watches that rule. The global
 * cld_bUseCollisionMeshTree picks between the tree and the treeless path.
 */
#include "engine/model/collision_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/log/console.h"
#include "core/meta/types/create_by_type.h"
#include "engine/model/mesh.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/model/render_mesh.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/support/console_capture.h"
#include "tests/support/median_split_builder.h"
#include "tests/support/recording_gfx_layer.h"
#include "tests/support/temp_tree.h"

namespace {
// Three triangles side by side along x, one unit apart, in the plane y = 0.
std::vector<Vector3f> StripPositions(void) {
  std::vector<Vector3f> av;
  for (INDEX i = 0; i < 3; i++) {
    // Triangle i spans x from 4i to 4i + 1: 0 to 1, 4 to 5 and 8 to 9. The box of the strip thus
    // runs from 0 to 9, with its middle at 4.5.
    const FLOAT x = FLOAT(4 * i);
    av.push_back({x, 0.0f, 0.0f});
    av.push_back({x + 1.0f, 0.0f, 0.0f});
    av.push_back({x, 0.0f, 1.0f});
  }
  return av;
}
// No corner is shared, so triangle i uses the indices 3i to 3i + 2, and the indices a callback
// gets can be traced to their triangle.
const std::vector<ULONG> g_aulStrip = {0, 1, 2, 3, 4, 5, 6, 7, 8};

// What Record was given, one entry per call in each of the vectors, so entry i of all four belongs
// to the same triangle.
struct CallbackRecord {
  std::vector<std::vector<INDEX>> cr_aaiIndices;
  std::vector<Vector3f> cr_avFirst;
  std::vector<BOOL> cr_abDoubleSided;
  std::vector<CMaterialAttributes *> cr_apma;
};

void Record(const Vector3f *pv0, const Vector3f *, const Vector3f *, INDEX i0, INDEX i1, INDEX i2, BOOL bDoubleSided,
            CMaterialAttributes *pma, UBYTE, void *pvUser) {
  CallbackRecord &cr = *static_cast<CallbackRecord *>(pvUser);
  cr.cr_aaiIndices.push_back({i0, i1, i2});
  cr.cr_avFirst.push_back(*pv0);
  cr.cr_abDoubleSided.push_back(bDoubleSided);
  cr.cr_apma.push_back(pma);
}

// The mark is one bit in the byte that also holds the surface number. A mesh without surface bytes
// gives FALSE.
BOOL AnyMarked(const CCollisionMesh &cm) {
  for (INDEX i = 0; i < cm.cm_aubSurfaceIndices.Count(); i++) {
    if (cm.cm_aubSurfaceIndices[i] & CM_TRIANGLE_MARK) return TRUE;
  }
  return FALSE;
}

const Box3f BOX_ALL = {-100.0f, -100.0f, -100.0f, 100.0f, 100.0f, 100.0f};

class CollisionMeshTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterModelTestTypes(); }
  // Tests switch this global off; putting it back here works even when an ASSERT has left a test
  // early.
  void TearDown() override { cld_bUseCollisionMeshTree = TRUE; }

  // The strip with a root that splits x at half the mesh box (x = 4.5):
  // below it triangle 0, above it triangles 1 and 2; the root lists none.
  static CCollisionMesh *NewSplitStrip(void) {
    CCollisionMesh *pcm = tstNewCollisionMesh();
    tstBuildCollisionMesh(*pcm, StripPositions(), g_aulStrip, FALSE, 8);
    pcm->cm_aNodes.Clear();
    pcm->cm_aNodes.New(3);
    // Axis 0 at half the box: 0 + 0.5 * 9 = 4.5.
    pcm->cm_aNodes[0].mnd_uwSplitOffset = tstSplitWord(0, 0.5f);
    // The two children of a node lie side by side, so 1 names nodes 1 and 2, the lower side first.
    pcm->cm_aNodes[0].mnd_uwFrontNodeIndex = 1;
    pcm->cm_aiTriangles.Clear();
    pcm->cm_aiTriangles.New(3);
    for (INDEX i = 0; i < 3; i++) pcm->cm_aiTriangles[i] = i;
    // The axis sits in the top two bits of the word. The last two numbers are the count and the
    // start in cm_aiTriangles: 1 from 0 here, 2 from 1 for the next node.
    pcm->cm_aNodes[1] = {UWORD(CM_AXIS_LEAF << 14), 0, 1, 0};
    pcm->cm_aNodes[2] = {UWORD(CM_AXIS_LEAF << 14), 0, 2, 1};
    return pcm;
  }
  static std::vector<INDEX> Query(CCollisionMesh *pcm, BOOL b32Bit, const Box3f &box) {
    CStaticStackArray<INDEX> ai;
    GetCollisionTriangles(pcm, b32Bit, box, ai);
    std::vector<INDEX> aiResult;
    for (INDEX i = 0; i < ai.Count(); i++) aiResult.push_back(ai[i]);
    // Without this the next tree query on the same mesh would take the marked triangles as listed
    // already and leave them out.
    mdlClearTriangleMarks(pcm, ai);
    return aiResult;
  }
};
}  // namespace

TEST_F(CollisionMeshTest, TreelessQueryCountsTheIndexFormTheCallerNames) {
  CCollisionMesh *pcm = tstNewCollisionMesh();
  tstBuildCollisionMesh(*pcm, StripPositions(), g_aulStrip, TRUE);
  cld_bUseCollisionMeshTree = FALSE;
  // The mesh was built with 32-bit indices, so its 16-bit list is empty and asking for that form
  // finds no triangles.
  EXPECT_TRUE(Query(pcm, FALSE, BOX_ALL).empty());
  CStaticStackArray<INDEX> ai;
  GetCollisionTriangles(pcm, TRUE, BOX_ALL, ai);
  ASSERT_EQ(ai.Count(), 3);
  EXPECT_EQ(ai[2], 2);
  EXPECT_FALSE(AnyMarked(*pcm));
  mdDeleteObject(mdGetType<CCollisionMesh>(), pcm);
}

TEST_F(CollisionMeshTest, TreeQueryListsEachTriangleOnceAndMarksIt) {
  CCollisionMesh *pcm = NewSplitStrip();
  // Triangle 0 is listed by the root and by the child below the split.
  pcm->cm_aiTriangles.Resize(4);
  // The fourth entry repeats triangle 0, and the root's range is that entry alone: start 3, count
  // 1. The walk thus meets triangle 0 twice and must list it once, giving 3 and not 4.
  pcm->cm_aiTriangles[3] = 0;
  pcm->cm_aNodes[0].mnd_iFirstTri = 3;
  pcm->cm_aNodes[0].mnd_ctTriCount = 1;
  CStaticStackArray<INDEX> ai;
  GetCollisionTriangles(pcm, FALSE, BOX_ALL, ai);
  ASSERT_EQ(ai.Count(), 3);
  EXPECT_EQ(ai[0], 0);
  EXPECT_EQ(ai[1], 1);
  EXPECT_EQ(ai[2], 2);
  // The marks outlast the query; they are the caller's to clear with the list it received.
  for (INDEX i = 0; i < 3; i++) EXPECT_TRUE(pcm->cm_aubSurfaceIndices[i] & CM_TRIANGLE_MARK) << i;
  mdlClearTriangleMarks(pcm, ai);
  EXPECT_FALSE(AnyMarked(*pcm));
  mdDeleteObject(mdGetType<CCollisionMesh>(), pcm);
}

TEST_F(CollisionMeshTest, QueryBoxesReachAcrossASplitByOneHundredth) {
  CCollisionMesh *pcm = NewSplitStrip();
  // With a reach of 0.01 a box ending at 4.495 counts as reaching 4.505, past the split, while one
  // ending at 4.48 stops at 4.49. From above, 4.505 counts as 4.495 and 4.52 as 4.51. A child that
  // is reached gives its whole list, so triangle 2 turns up although it starts at x = 8.
  const FLOAT fSplit = 4.5f;
  // clang-format off
  const struct { FLOAT fX0, fX1; std::vector<INDEX> aiExpected; } aCases[] = {
    {0.0f, fSplit - 0.005f, {0, 1, 2}},  // ends just below: the upper child too
    {0.0f, fSplit - 0.02f, {0}},
    {fSplit + 0.005f, 20.0f, {0, 1, 2}},  // starts just above: the lower child too
    {fSplit + 0.02f, 20.0f, {1, 2}},
  };
  // clang-format on
  for (const auto &c : aCases) {
    EXPECT_EQ(Query(pcm, FALSE, {c.fX0, -1.0f, -1.0f, c.fX1, 1.0f, 1.0f}), c.aiExpected) << c.fX0 << ".." << c.fX1;
  }
  mdDeleteObject(mdGetType<CCollisionMesh>(), pcm);
}

TEST_F(CollisionMeshTest, ValidationNamesWhatIsWrong) {
  // clang-format off
  const struct { const char *strCase; Vector3f v2; BOOL bNoPositions; BOOL bValid; const char *strMessage; } aCases[] = {
    {"whole", {0.0f, 0.0f, 1.0f}, FALSE, TRUE, nullptr},
    {"two equal corners", {1.0f, 0.0f, 0.0f}, FALSE, FALSE, "Collision mesh has invalid triangle at coordinates (0,0,0), (1,0,0), (1,0,0)."},
    {"not finite", {NAN, 0.0f, 1.0f}, FALSE, FALSE, "Collision mesh has invalid vertex 2 ("},
    {"no positions", {0.0f, 0.0f, 1.0f}, TRUE, FALSE, "Collision mesh has no collision vertices; please reinitialize!"},
  };
  // clang-format on
  for (const auto &c : aCases) {
    CCollisionMesh *pcm = tstNewCollisionMesh();
    // Corners 0 and 1 are fixed and the case supplies corner 2: (1, 0, 0) falls on corner 1, and
    // NAN makes vertex 2 not finite.
    tstBuildCollisionMesh(*pcm, {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, c.v2}, {0, 1, 2}, FALSE);
    if (c.bNoPositions) pcm->cm_avPositions.Clear();
    // Begun after the build, so that only what Validate reports is counted.
    CConsoleCapture cc;
    EXPECT_EQ(pcm->Validate(nullptr), c.bValid) << c.strCase;
    if (c.strMessage != nullptr) {
      EXPECT_EQ(cc.Count(CMT_WARNING, c.strMessage), 1u) << c.strCase << "\n" << cc.Text();
    } else {
      EXPECT_EQ(cc.Lines().size(), 0u) << c.strCase;
    }
    mdDeleteObject(mdGetType<CCollisionMesh>(), pcm);
  }
}

TEST_F(CollisionMeshTest, MirroringStretchHandsCornersFirstThirdSecond) {
  CCollisionMesh *pcm = tstNewCollisionMesh();
  tstBuildCollisionMesh(*pcm, StripPositions(), g_aulStrip, FALSE);
  CModelInstance *pmi = tstNewModelWithCollisionMesh(pcm);
  // A single negative stretch mirrors the triangles and turns their winding round; swapping the
  // second and third corner turns it back.
  pmi->mi_vStretch = {-1.0f, 1.0f, 1.0f};
  Matrix34f mPlacement = MTH_IDENTITY34;
  mPlacement.SetColumn(3, {0.0f, 10.0f, 0.0f});
  CallbackRecord cr;
  // Only the first triangle, mirrored to x in [-1, 0].
  TransformCollisionVertices(pmi, mPlacement, {-1.5f, 9.0f, -1.0f, -0.5f, 11.0f, 2.0f}, &Record, &cr);
  ASSERT_EQ(cr.cr_aaiIndices.size(), 1u);
  EXPECT_EQ(cr.cr_aaiIndices[0], (std::vector<INDEX>{0, 2, 1}));
  // Corner 0 at x = 0 times -1 gives -0, and the placement lifts y from 0 to 10.
  EXPECT_EQ(cr.cr_avFirst[0], (Vector3f{-0.0f, 10.0f, 0.0f}));
  EXPECT_FALSE(AnyMarked(*pcm));

  pmi->mi_vStretch = {1.0f, 1.0f, 1.0f};
  // Record appends, so the first call's triangle must go before counting again.
  cr = CallbackRecord();
  TransformCollisionVertices(pmi, mPlacement, {-100.0f, -100.0f, -100.0f, 100.0f, 100.0f, 100.0f}, &Record, &cr);
  ASSERT_EQ(cr.cr_aaiIndices.size(), 3u);
  EXPECT_EQ(cr.cr_aaiIndices[1], (std::vector<INDEX>{3, 4, 5}));
  mdlDeleteModelInstance(pmi);
}

TEST_F(CollisionMeshTest, TransformReportsMissingDataAndLeavesNoMarks) {
  CCollisionMesh *pcm = tstNewCollisionMesh();
  tstBuildCollisionMesh(*pcm, StripPositions(), g_aulStrip, FALSE);
  CModelInstance *pmi = tstNewModelWithCollisionMesh(pcm);
  CallbackRecord cr;
  {
    // Render geometry that was never set up.
    pcm->cm_bUseRenderingGeometry = TRUE;
    pcm->cm_ctVertices = -1;
    CConsoleCapture cc;
    TransformCollisionVertices(pmi, MTH_IDENTITY34, BOX_ALL, &Record, &cr);
    EXPECT_EQ(cc.Count(CMT_WARNING, "has no collision; please reinitialize!"), 1u) << cc.Text();
    EXPECT_TRUE(cr.cr_aaiIndices.empty());
    EXPECT_FALSE(AnyMarked(*pcm));
    // Both fields go back to the strip's own 9 vertices, so the next block starts from a mesh that
    // lacks just its surfaces.
    pcm->cm_bUseRenderingGeometry = FALSE;
    pcm->cm_ctVertices = 9;
  }
  {
    // Without surfaces a triangle is plain; the mesh is reported.
    pcm->cm_acmsSurfaces.Clear();
    CConsoleCapture cc;
    TransformCollisionVertices(pmi, MTH_IDENTITY34, BOX_ALL, &Record, &cr);
    EXPECT_GE(cc.Count(CMT_WARNING, "; please recreate!"), 1u);
    ASSERT_EQ(cr.cr_aaiIndices.size(), 3u);
    EXPECT_FALSE(cr.cr_abDoubleSided[0]);
    EXPECT_EQ(cr.cr_apma[0], nullptr);
  }
  mdlDeleteModelInstance(pmi);
}

TEST_F(CollisionMeshTest, DrawingColoursTrianglesByTheirSurface) {
  CCollisionMesh *pcm = tstNewCollisionMesh();
  tstBuildCollisionMesh(*pcm, StripPositions(), g_aulStrip, FALSE);
  CModelInstance *pmi = tstNewModelWithCollisionMesh(pcm);
  ScopedRecordingGfxLayer rgl;
  mdlRenderCollisionMesh(pmi, MTH_IDENTITY34, 0xFF00FF00u);
  EXPECT_TRUE(rgl.Draws().empty());  // nothing without edge bits
  for (INDEX i = 0; i < 3; i++) pcm->cm_aubEdgeVtxBits.Push() = 0;
  mdlRenderCollisionMesh(pmi, MTH_IDENTITY34, 0xFF00FF00u);
  ASSERT_EQ(rgl.Draws().size(), 1u);
  EXPECT_EQ(rgl.Draws()[0].ld_ctPrimitives, 3);
  // Lifted by a hundredth along y.
  EXPECT_FLOAT_EQ(rgl.Draws()[0].ld_avPositions[0].y, 0.01f);
  // The tree draws nothing with the variables at their defaults.
  mdlRenderCollisionMeshTree(pmi, MTH_IDENTITY34);
  EXPECT_EQ(rgl.Draws().size(), 1u);
  mdlDeleteModelInstance(pmi);
}

// Mesh files come from outside: damage that would make a query read outside
// the arrays fails the load, naming the file.
TEST_F(CollisionMeshTest, DamagedFilesFailToLoad) {
  CTempTree tt;
  // clang-format off
  const struct { const char *strCase; void (*pfDamage)(CCollisionMesh &); const char *strMessage; } aCases[] = {
    {"index beyond the vertices", [](CCollisionMesh &cm) { cm.cm_auwIndices[4] = 9; }, "names a vertex"},
    {"child beyond the nodes", [](CCollisionMesh &cm) { cm.cm_aNodes[0].mnd_uwFrontNodeIndex = 2; }, "child lies outside"},
    {"range past the list", [](CCollisionMesh &cm) { cm.cm_aNodes[2].mnd_ctTriCount = 3; }, "run past the triangle list"},
    {"indices not in threes", [](CCollisionMesh &cm) { cm.cm_auwIndices.Resize(8); }, "not a multiple of 3"},
    {"listed triangle beyond", [](CCollisionMesh &cm) { cm.cm_aiTriangles[1] = 3; }, "lists a triangle"},
    {"surface beyond", [](CCollisionMesh &cm) { cm.cm_aubSurfaceIndices[1] = 1; }, "names a surface"},
    {"edge bits short", [](CCollisionMesh &cm) { cm.cm_aubEdgeVtxBits.Push() = 0; }, "edge bits"},
  };
  // clang-format on
  INDEX iFile = 0;
  for (const auto &c : aCases) {
    CMesh *pmsh = NewObject<CMesh>();
    pmsh->msh_pcmCollision = NewSplitStrip();
    // The damage goes just past a limit: index 9 where vertices run from 0 to 8, children 2 and 3
    // with three nodes, a range of 3 entries from 1 ending at 4 in a list of 3, 8 indices,
    // triangle 3 where they run from 0 to 2. Saving accepts this; the read must not.
    c.pfDamage(*pmsh->msh_pcmCollision);
    const std::string strPath = "$" + tt.Path("damaged" + std::to_string(iFile++) + ".bmf");
    SaveResourceFile(strPath, pmsh);
    std::string strMessage;
    try {
      // A read that wrongly succeeds frees its file and leaves strMessage empty, so the checks
      // below fail.
      memDeleteObject(LoadResourceFile(strPath));
    } catch (const QuorvelEngine::CException &ex) {
      strMessage = ex.GetMessage();
    }
    EXPECT_NE(strMessage.find(c.strMessage), std::string::npos) << c.strCase << ": " << strMessage;
    EXPECT_NE(strMessage.find("damaged" + std::to_string(iFile - 1) + ".bmf"), std::string::npos) << c.strCase;
  }
}

TEST_F(CollisionMeshTest, ReadingClearsStoredMarks) {
  CTempTree tt;
  CMesh *pmsh = NewObject<CMesh>();
  pmsh->msh_pcmCollision = NewSplitStrip();
  // Stored as if a query had been under way. Were the mark to survive the read, the query below
  // would skip triangle 2.
  pmsh->msh_pcmCollision->cm_aubSurfaceIndices[2] |= CM_TRIANGLE_MARK;
  const std::string strPath = "$" + tt.Path("marked.bmf");
  SaveResourceFile(strPath, pmsh);
  CResourceFile *prf = LoadResourceFile(strPath);
  ASSERT_NE(prf, nullptr);
  CMesh *pmshRead = static_cast<CMesh *>(prf->GetDefaultResource().Get());
  ASSERT_NE(pmshRead->msh_pcmCollision, nullptr);
  EXPECT_FALSE(AnyMarked(*pmshRead->msh_pcmCollision));
  EXPECT_EQ(Query(pmshRead->msh_pcmCollision, FALSE, BOX_ALL), (std::vector<INDEX>{0, 1, 2}));
  memDeleteObject(prf);
}

namespace {
class CollisionTreeShape : public CollisionMeshTest {
protected:
  CTempTree cts_tt;

  // Writes a mesh holding the collision mesh and the render mesh's one
  // level, reads it back and hands over the file; the read's error
  // message, else "".
  std::string RoundTrip(const char *strName, CCollisionMesh *pcm, CResourceFile *&prf) {
    CMesh *pmsh = NewObject<CMesh>();
    pmsh->msh_pcmCollision = pcm;
    pmsh->msh_prmRender = static_cast<CRenderMesh *>(mdCreateObject(mdGetType<CRenderMesh>()).mp_pvObject);
    pmsh->msh_prmRender->rm_aMeshLODs.New(1);
    const std::string strPath = "$" + cts_tt.Path(strName);
    SaveResourceFile(strPath, pmsh);
    prf = nullptr;
    try {
      prf = LoadResourceFile(strPath);
    } catch (const QuorvelEngine::CException &ex) {
      return ex.GetMessage();
    }
    return "";
  }
};
}  // namespace

// A node of the split tree has one parent: children shared between nodes
// would make every walk take each path down to them, which a lattice of a
// few dozen nodes makes endless.
TEST_F(CollisionTreeShape, SharedChildrenFailToLoad) {
  // In the first case nodes 1 and 2 both name the pair 3 and 4; in the second node 1 names 3 and 4
  // and node 2 names 4 and 5, so just node 4 has two parents. The child numbers lie within the
  // array, so a range check alone would pass them. With 30 fully shared pairs below the root, 61
  // nodes, a walk would take 2^30 paths to the last pair.
  const UWORD uwLeaf = UWORD(CM_AXIS_LEAF << 14);
  const UWORD uwSplit = tstSplitWord(0, 0.5f);
  // clang-format off
  const struct { const char *strCase; std::vector<CCollisionMeshNode> and_; } aCases[] = {
    {"both children shared", {{uwSplit, 1, 0, 0}, {uwSplit, 3, 0, 0}, {uwSplit, 3, 0, 0},
                              {uwLeaf, 0, 3, 0}, {uwLeaf, 0, 0, 0}}},
    {"one child shared", {{uwSplit, 1, 0, 0}, {uwSplit, 3, 0, 0}, {uwSplit, 4, 0, 0},
                          {uwLeaf, 0, 3, 0}, {uwLeaf, 0, 0, 0}, {uwLeaf, 0, 0, 0}}},
  };
  // clang-format on
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strCase);
    CCollisionMesh *pcm = NewSplitStrip();
    pcm->cm_aNodes.Clear();
    pcm->cm_aNodes.New(INDEX(c.and_.size()));
    for (INDEX i = 0; i < INDEX(c.and_.size()); i++) pcm->cm_aNodes[i] = c.and_[size_t(i)];
    CResourceFile *prf = nullptr;
    const std::string strError = RoundTrip("Lattice.bmf", pcm, prf);
    EXPECT_NE(strError.find("child of more than one node"), std::string::npos) << strError;
    EXPECT_NE(strError.find("Lattice.bmf"), std::string::npos) << strError;
    EXPECT_EQ(prf, nullptr);
    if (prf != nullptr) memDeleteObject(prf);
  }
  // A proper tree still loads.
  CResourceFile *prf = nullptr;
  EXPECT_EQ(RoundTrip("Tree.bmf", NewSplitStrip(), prf), "");
  ASSERT_NE(prf, nullptr);
  memDeleteObject(prf);
}

// A mesh stored without surface bytes gets its plain surface on the
// treeless path as well as on the tree's.
TEST_F(CollisionTreeShape, TrianglesWithoutStoredSurfacesArePlainWithoutTheTree) {
  CCollisionMesh *pcm = NewSplitStrip();
  pcm->cm_aubSurfaceIndices.Clear();
  pcm->cm_acmsSurfaces.Clear();
  CResourceFile *prf = nullptr;
  ASSERT_EQ(RoundTrip("Plain.bmf", pcm, prf), "");
  ASSERT_NE(prf, nullptr);
  CMesh *pmsh = static_cast<CMesh *>(prf->GetDefaultResource().Get());
  // The read adds no surface bytes of its own, so the loop below really runs without them.
  ASSERT_EQ(pmsh->msh_pcmCollision->cm_aubSurfaceIndices.Count(), 0);
  CModelConfiguration *pmc = NewObject<CModelConfiguration>();
  pmc->mc_amshMeshes.New(1);
  pmc->mc_amshMeshes[0].mshi_spMesh = pmsh;
  CModelInstance *pmi = mdlNewModelInstance();
  pmi->mi_pmcConfiguration = pmc;
  for (const BOOL bTree : {FALSE, TRUE}) {
    SCOPED_TRACE(bTree);
    cld_bUseCollisionMeshTree = bTree;
    CallbackRecord cr;
    TransformCollisionVertices(pmi, MTH_IDENTITY34, BOX_ALL, &Record, &cr);
    ASSERT_EQ(cr.cr_aaiIndices.size(), 3u);
    EXPECT_FALSE(cr.cr_abDoubleSided[2]);
    EXPECT_EQ(cr.cr_apma[2], nullptr);
    EXPECT_FALSE(AnyMarked(*pmsh->msh_pcmCollision));
  }
  // The instance refers to the mesh held by the file, so it goes first.
  mdlDeleteModelInstance(pmi);
  memDeleteObject(prf);
}
