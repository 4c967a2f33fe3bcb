#pragma once
// What the renderer-core tests share: a box renderable and a box light of
// their own, an entity that answers the visibility question, and a fixture
// with a current world whose renderer switches are put back afterwards.

#include <gtest/gtest.h>

#include <vector>

#include "core/math/box.h"
#include "core/math/matrix.h"
#include "core/objects/ptr.h"
#include "engine/render/light_source.h"
#include "engine/render/render_commands.h"
#include "engine/render/renderable.h"
#include "engine/render/vis_group.h"
#include "engine/world/entity.h"
#include "engine/world/world.h"

class CTestBoxRenderable : public CRenderable {
public:
  MD_DECLARE_TYPE()
  Box3f tbr_box = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  ULONG tbr_ulSortKey = 0x30000;
  BOOL tbr_bOcclusionTest = FALSE;
  BOOL tbr_bBackToFront = FALSE;  // negative depths, as translucent passes use
  FLOAT tbr_fVisibilityDistance = 3.0e38f;
  INDEX tbr_ctCollected = 0;
  INDEX tbr_ctRendered = 0;
  INDEX tbr_ctRenderedForLight = 0;
  CRenderable *tbr_preCurrentSeen = nullptr;  // current renderable while drawn

  Box3f GetLocalBox(void) override { return tbr_box; }
  void Collect(void) override;
  void Render(CRenderableRenCmd *prc) override;
  void RenderForLightView(void) override;
  BOOL TestRay(void) override;
};

class CTestBoxLight : public CLightSource {
public:
  MD_DECLARE_TYPE()
  FLOAT tbl_fReach = 1.0f;
  Box3f GetLocalBox(void) override {
    return {-tbl_fReach, -tbl_fReach, -tbl_fReach, tbl_fReach, tbl_fReach, tbl_fReach};
  }
  BOOL BakeLightMap(CBakeTarget &, CTextureBakerLightMap &) override { return FALSE; }
  BOOL AddToObjectLighting(void) override { return FALSE; }
};

// A square of the given half size in its xy plane that casts its depth into
// light views, as a shadow caster does.
class CTestCasterRenderable : public CRenderable {
public:
  MD_DECLARE_TYPE()
  FLOAT tcr_fHalfSize = 1.0f;
  Box3f GetLocalBox(void) override {
    return {-tcr_fHalfSize, -tcr_fHalfSize, -0.01f, tcr_fHalfSize, tcr_fHalfSize, 0.01f};
  }
  void RenderForLightView(void) override;
  BOOL TestRay(void) override { return FALSE; }
};

class CTestViewEntity : public CEntity {
public:
  MD_DECLARE_TYPE()
  BOOL tve_bVisible = TRUE;
  BOOL IsRenderableVisible(CRenderable *) override { return tve_bVisible; }
};

// The renderables drawn, in order, since the list was last emptied.
std::vector<CRenderable *> &RenderedOrder(void);

void RegisterRendererCoreTestTypes(void);

// A placement at a position, unrotated.
QuatVect At(FLOAT x, FLOAT y, FLOAT z);

// A world current for the test; renderer switches restored afterwards.
class RendererWorldTest : public ::testing::Test {
protected:
  Ptr<CWorld> rwt_pwo;
  void SetUp() override;
  void TearDown() override;

  // A renderable (and a group, and a light) of the given size, placed and
  // registered in the current world.
  CTestBoxRenderable *NewBox(const QuatVect &qv, FLOAT fSize = 1.0f, ULONG ulFlags = 0);
  CVisBoxRenderable *NewGroup(const QuatVect &qv, FLOAT fSize);
  CTestBoxLight *NewLight(const QuatVect &qv, FLOAT fReach);
  CTestCasterRenderable *NewCaster(const QuatVect &qv, FLOAT fHalfSize);
  // Any aspect, set up, placed and initialised in the current world, deleted
  // with the fixture.
  template <class T> T *NewPlaced(const QuatVect &qv, void (*pfnSetUp)(T &) = nullptr) {
    T *pas = new (mdGetType<T>()) T;
    if (pfnSetUp != nullptr) pfnSetUp(*pas);
    pas->as_qvRelPlacement = qv;
    pas->Initialize();
    rwt_apasMade.push_back(pas);
    return pas;
  }
  // Deletes what was made through the fixture and is still alive.
  void Delete(CAspect *pas);

  std::vector<CAspect *> rwt_apasMade;
};

// The outermost view of a test (identity view, the test projection),
// current while it lives; the pools are rewound afterwards.
class ScopedView {
public:
  CViewRenCmd *sv_pvrc;
  ScopedView(void);
  ~ScopedView(void);
  ScopedView(const ScopedView &) = delete;
  ScopedView &operator=(const ScopedView &) = delete;
  // The commands collected so far.
  INDEX Count(void) const;
  CRenCmd *At(INDEX i) const;
};

// A perspective view looking down -z from the origin: a 90-degree field,
// near 1, far 1000.
Matrix44f TestProjection(void);
