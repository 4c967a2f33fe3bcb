/*
 * Supplies the world, objects and view that the renderer tests work with. The fixture makes a
 * world for each test; its New functions create, place and initialize objects in it and keep them
 * in rwt_apasMade, from which TearDown deletes them. Test boxes count their calls and add
 * themselves to RenderedOrder when drawn, so a test can compare the order. ScopedView keeps a view
 * command active so that the commands collected into it can be inspected without executing them.
 */
#include "tests/engine/render/renderer_core_support.h"

#include <algorithm>

#include "core/math/projection.h"
#include "core/math/ray_shapes.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_linking.h"
#include "engine/render/object_culling.h"
#include "engine/render/render_commands.h"
#include "engine/render/shape_drawing.h"
#include "engine/render/view_settings.h"
#include "platform/gfx/software_shaders.h"

void CTestBoxRenderable::Collect(void) {
  tbr_ctCollected++;
  CRenderableRenCmd *prc = CreateRenCmd(tbr_fVisibilityDistance, TRUE);
  // No command means there is nothing to draw in this view. The call has been counted already, so
  // the collected count can exceed the rendered one.
  if (prc == nullptr) return;
  prc->SetSortKey(tbr_ulSortKey);
  // The flag shares rc_ulKey with the sort key, so it is added once the key is in place.
  if (tbr_bOcclusionTest) prc->rc_ulKey |= RCF_OCCLUSIONTEST;
  // Lower depths run first, so negating turns the order round: distances 10 and 100 become -10 and
  // -100, and the farther box is drawn first.
  if (tbr_bBackToFront) prc->rc_fDepth = -prc->rc_fDepth;
}

void CTestBoxRenderable::Render(CRenderableRenCmd *prc) {
  tbr_ctRendered++;
  gfuDrawSolidBox(renPlacementToMatrix(prc->rrc_qvPlacement), tbr_box, 0xFF808080);
  // Lets a test check which renderable the renderer had set as current during the call.
  tbr_preCurrentSeen = renGetCurrentRenderable();
  RenderedOrder().push_back(this);
}

// Only counts; light passes add nothing to RenderedOrder.
void CTestBoxRenderable::RenderForLightView(void) {
  tbr_ctRenderedForLight++;
  tbr_preCurrentSeen = renGetCurrentRenderable();
}

BOOL CTestBoxRenderable::TestRay(void) {
  // The ray is taken into the box's own space, so a rotated box needs no special care.
  const Box1f tt = mthIntersectRayBox(GetLocalQueryRay(), tbr_box);
  // x0 is where the ray enters. AcceptRayHit has the final say, so crossing the box is not enough
  // for a hit.
  return !tt.IsEmpty() && AcceptRayHit(tt.x0);
}

void CTestCasterRenderable::RenderForLightView(void) {
  const FLOAT h = tcr_fHalfSize;
  // A square in the local plane z = 0, made of two triangles that share the diagonal from corner 0
  // to corner 2.
  const FLOAT afPositions[] = {-h, -h, 0, h, -h, 0, h, h, 0, -h, h, 0};
  const UWORD auwIndices[] = {0, 1, 2, 0, 2, 3};
  swrRenderDepth(2, 4, auwIndices, TRUE, renPlacementToMatrix(as_qvAbsPlacement), FALSE, afPositions,
                 sizeof(afPositions), nullptr, 0, 0, nullptr, 0);
}

std::vector<CRenderable *> &RenderedOrder(void) {
  // Holds plain pointers without owning them, so the fixture clears it around each test, before
  // old entries could be mistaken for live objects.
  static std::vector<CRenderable *> s_apre;
  return s_apre;
}

MD_DECLARATIONS(RendererCoreTest) {
  MD_CLASS(CTestBoxRenderable, CRenderable, 1)
  MD_END_CLASS()
  MD_CLASS(CTestBoxLight, CLightSource, 1)
  MD_END_CLASS()
  MD_CLASS(CTestCasterRenderable, CRenderable, 1)
  MD_END_CLASS()
  MD_CLASS(CTestViewEntity, CEntity, 1)
  MD_END_CLASS()
}

void RegisterRendererCoreTestTypes(void) {
  static bool bDone = false;
  if (bDone) return;
  bDone = true;
  mdRegisterBuiltInTypes();
  mdProcessModuleDeclarations("Core");
  mdProcessModuleDeclarations("Engine");
  // The name must match the MD_DECLARATIONS block above. It comes after Engine, whose classes the
  // test classes derive from.
  mdProcessModuleDeclarations("RendererCoreTest");
  mdUpdateDataTypes();
}

QuatVect At(FLOAT x, FLOAT y, FLOAT z) { return {{0.0f, 0.0f, 0.0f, 1.0f}, {x, y, z}}; }

// The window reaches from -1 to 1 at distance 1, a field of 90 degrees: at z = -5 it shows x from
// -5 to 5.
Matrix44f TestProjection(void) { return mthFrustumProjection(-1.0f, 1.0f, 1.0f, -1.0f, 1.0f, 1000.0f); }

namespace {
// The switches as a fresh program has them.
void RestoreRendererSwitches(void) {
  // Only the settings named in this function are restored. A test that changes another one has to
  // put it back itself.
  ren_rs = CRenderingSettings();
  ren_bFrustumCulling = TRUE;
  ren_bOcclusionCulling = TRUE;
  ren_bVisibilityGroups = TRUE;
  ren_bShowOccludees = FALSE;
  ren_bFreezeVisibility = FALSE;
  ren_bOpaqueOnly = FALSE;
  ren_ctOcclusionPassThreshold = 8;
  ren_fOcclusionSizeTreshold = 0.25f;
  ren_fLODBias = 1.0f;
}
}  // namespace

void RendererWorldTest::SetUp() {
  // Types come first, because the world is created through its registered type.
  RegisterRendererCoreTestTypes();
  rwt_pwo = new (mdGetType<CWorld>()) CWorld;
  wldSetCurrentWorld(rwt_pwo);
  RenderedOrder().clear();
}

void RendererWorldTest::TearDown() {
  // Newest first, and while the world is still current, so objects go before the world they were
  // placed in.
  for (auto it = rwt_apasMade.rbegin(); it != rwt_apasMade.rend(); ++it) memDeleteObject(*it);
  rwt_apasMade.clear();
  wldSetCurrentWorld(nullptr);
  rwt_pwo.Reset();
  RestoreRendererSwitches();
  ren_penViewer = nullptr;
  ren_preSoloRenderable = nullptr;
  RenderedOrder().clear();
}

namespace {
template <class T> T *Place(T *pas, const QuatVect &qv, std::vector<CAspect *> &apas) {
  // The placement is set before Initialize, so the object starts out where the test wants it.
  pas->as_qvRelPlacement = qv;
  pas->Initialize();
  apas.push_back(pas);
  return pas;
}
}  // namespace

CTestBoxRenderable *RendererWorldTest::NewBox(const QuatVect &qv, FLOAT fSize, ULONG ulFlags) {
  CTestBoxRenderable *pre = new (mdGetType<CTestBoxRenderable>()) CTestBoxRenderable;
  const FLOAT h = fSize * 0.5f;
  pre->tbr_box = {-h, -h, -h, h, h, h};
  pre->SetFlags(ulFlags);
  return Place(pre, qv, rwt_apasMade);
}

CVisBoxRenderable *RendererWorldTest::NewGroup(const QuatVect &qv, FLOAT fSize) {
  CVisBoxRenderable *pvb = new (mdGetType<CVisBoxRenderable>()) CVisBoxRenderable;
  pvb->re_vSize = {fSize, fSize, fSize};
  return Place(pvb, qv, rwt_apasMade);
}

CTestBoxLight *RendererWorldTest::NewLight(const QuatVect &qv, FLOAT fReach) {
  CTestBoxLight *pls = new (mdGetType<CTestBoxLight>()) CTestBoxLight;
  pls->tbl_fReach = fReach;
  return Place(pls, qv, rwt_apasMade);
}

CTestCasterRenderable *RendererWorldTest::NewCaster(const QuatVect &qv, FLOAT fHalfSize) {
  CTestCasterRenderable *pre = new (mdGetType<CTestCasterRenderable>()) CTestCasterRenderable;
  pre->tcr_fHalfSize = fHalfSize;
  return Place(pre, qv, rwt_apasMade);
}

void RendererWorldTest::Delete(CAspect *pas) {
  // Taken off the list first, or TearDown would delete the object a second time.
  rwt_apasMade.erase(std::remove(rwt_apasMade.begin(), rwt_apasMade.end(), pas), rwt_apasMade.end());
  memDeleteObject(pas);
}

ScopedView::ScopedView(void) {
  sv_pvrc = new (renAllocateRenCmd(sizeof(CViewRenCmd))) CViewRenCmd;
  sv_pvrc->Setup(MTH_IDENTITY34, TestProjection(), 0.0f, 1.0f, 1);
  sv_pvrc->Activate();
}

ScopedView::~ScopedView(void) {
  // The destructor is called by hand since the pool owns the memory, and it must run before the
  // rewind. Pointers obtained from At are of no use after that.
  sv_pvrc->~CViewRenCmd();
  renRewindRenderPools();
}

INDEX ScopedView::Count(void) const { return sv_pvrc->vrc_pacCommands->Count(); }
CRenCmd *ScopedView::At(INDEX i) const { return (*sv_pvrc->vrc_pacCommands)[i]; }
