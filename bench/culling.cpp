// A frame of the renderer's view pass over 50,000 renderables, a tenth of
// them in view: collecting, culling into commands and sorting them, against a
// plain loop of the same frustum tests followed by std::sort of the
// survivors.

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "core/math/projection.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_linking.h"
#include "engine/render/frustum.h"
#include "engine/render/object_culling.h"
#include "engine/render/render_commands.h"
#include "engine/render/renderable.h"
#include "engine/world/world.h"
#include "platform/gfx/gfx_api_table.h"

namespace {
// Both rows draw on one scene, built the first time either asks for it: a world that holds the
// renderables, and a plain array with a copy of their placements. The renderer row makes one call,
// which reaches the cubes through the current world, while the hand-written row walks the array
// with the frustum and box helpers. Since both use the same identity view, projection and box
// size, they answer the same visibility question. The scene does not change once built, so passes
// can be repeated freely.
constexpr int CT_RENDERABLES = 50000;
constexpr float HALF_BOX = 0.5f;

class CBenchRenderable : public CRenderable {
public:
  MD_DECLARE_TYPE()
  Box3f GetLocalBox(void) override { return {-HALF_BOX, -HALF_BOX, -HALF_BOX, HALF_BOX, HALF_BOX, HALF_BOX}; }
  void Collect(void) override {
    // A null result means there is no command to fill in, so the sort key is set only after the
    // test.
    CRenderableRenCmd *prc = CreateRenCmd(3.0e38f, TRUE);
    if (prc != nullptr) prc->SetSortKey(0x30000);
  }
  BOOL TestRay(void) override { return FALSE; }
};

// A field of view of 36 degrees sees a tenth of a ring around the camera.
Matrix44f Projection(void) {
  // Half of 36 degrees is 18, whose tangent is about 0.325; at near distance 1 that is the half
  // extent of the view window. The tenth follows from 36 / 360.
  const float t = std::tan(18.0f * 3.14159265f / 180.0f);
  return mthFrustumProjection(-t, t, t, -t, 1.0f, 1000.0f);
}

struct Scene {
  Ptr<CWorld> sc_pwo;
  std::vector<QuatVect> sc_aqv;
  // Order matters: the type declarations are processed and updated before the first mdGetType, and
  // the world is current before the first renderable is initialized.
  Scene(void) {
    mdRegisterBuiltInTypes();
    mdProcessModuleDeclarations("Core");
    mdProcessModuleDeclarations("Engine");
    mdProcessModuleDeclarations("CullingBench");
    mdUpdateDataTypes();
    gfxFillNullTable(gfx_ftAPI);
    sc_pwo = new (mdGetType<CWorld>()) CWorld;
    wldSetCurrentWorld(sc_pwo);
    // The fixed seed repeats the same scene from run to run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f), dist(10.0f, 500.0f);
    for (int i = 0; i < CT_RENDERABLES; i++) {
      const float a = angle(rng), d = dist(rng);
      // An angle of 0 gives (0, 0, -d) and a quarter turn gives (d, 0, 0), so all centres lie on a
      // flat ring around the origin.
      const QuatVect qv = {{0, 0, 0, 1}, {d * std::sin(a), 0.0f, -d * std::cos(a)}};
      sc_aqv.push_back(qv);
      CBenchRenderable *pre = new (mdGetType<CBenchRenderable>()) CBenchRenderable;
      pre->as_qvRelPlacement = qv;
      pre->Initialize();
    }
  }
};

// Built on the first call, which both rows make ahead of their timed loops, so set-up is not
// measured.
Scene &TheScene(void) {
  static Scene s_sc;
  return s_sc;
}

void BM_RenderView(benchmark::State &state) {
  Scene &sc = TheScene();
  const Matrix44f mProjection = Projection();
  for (auto _ : state) renRenderView(MTH_IDENTITY34, mProjection, 0.0f, 1.0f, 1);
  benchmark::DoNotOptimize(sc.sc_pwo.Get());
}

struct Survivor {
  // Points into sc_aqv, which must not grow while survivors are held.
  const QuatVect *s_pqv;
  float s_fDepth;
};

void BM_PlainLoopAndSort(benchmark::State &state) {
  Scene &sc = TheScene();
  const Matrix44f mProjection = Projection();
  const Box3f box = {-HALF_BOX, -HALF_BOX, -HALF_BOX, HALF_BOX, HALF_BOX, HALF_BOX};
  std::vector<Survivor> aSurvivors;
  size_t ctSeen = 0;
  for (auto _ : state) {
    renSetFrustumPlanes(mProjection);
    // Clearing keeps the capacity, so later passes need not allocate again.
    aSurvivors.clear();
    for (const QuatVect &qv : sc.sc_aqv) {
      const OrientedBox3f ob = renViewBox(MTH_IDENTITY34, qv, box);
      if (renTestBoxInFrustum(ob) < 0) continue;
      // With the identity view the camera sits at the origin, so the length of the position is the
      // distance: (3, 0, -4) gives 5.
      aSurvivors.push_back({&qv, mthLength(qv.v)});
    }
    std::sort(aSurvivors.begin(), aSurvivors.end(),
              [](const Survivor &a, const Survivor &b) { return a.s_fDepth < b.s_fDepth; });
    ctSeen += aSurvivors.size();
  }
  benchmark::DoNotOptimize(ctSeen);
}
}  // namespace

// clang-format off
MD_DECLARATIONS(CullingBench) {
  // The block name must match the string the scene passes to mdProcessModuleDeclarations.
  MD_CLASS(CBenchRenderable, CRenderable, 1)
  MD_END_CLASS()
}  // clang-format on

BENCHMARK(BM_RenderView)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoopAndSort)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return bench::RunWithRatios(argc, argv, {{"BM_RenderView", "BM_PlainLoopAndSort"}}); }
