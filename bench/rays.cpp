// Rays against 10,000 box hulls of a world: the ray query walking the
// collision grid, against testing every hull (brute force) and against
// Bullet's dynamic AABB tree with the same exact box test at its leaves.
// Every benchmark iteration casts the same 10,000 rays (100 iterations make
// the million); brute force runs fewer iterations of the same batch.

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <random>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/type_linking.h"
#include "core/objects/ptr.h"
#include "engine/physics/ray_query.h"
#include "engine/world/world.h"
#include "tests/support/test_box_hull.h"

namespace {
// The three benchmarks share one scene, which the first of them to run builds and the others
// reuse. Its centres and half sizes are kept in arrays beside the hulls of the world, so the grid
// query works on the hulls while brute force and the tree test the same boxes from the arrays.
// Each benchmark counts the rays that hit something within MAX_DISTANCE and reports the count per
// iteration as "hits", which lets the results be compared as well as the times.
constexpr INDEX CT_HULLS = 10000;
constexpr INDEX CT_RAYS = 10000;
constexpr FLOAT MAX_DISTANCE = 1500.0f;

struct Scene {
  std::vector<Vector3f> s_avCentre;
  std::vector<Vector3f> s_avHalf;
  std::vector<Ray3f> s_aRays;
  Ptr<CWorld> s_pwo;
  std::vector<CTestBoxHull *> s_aphu;
};

// Types are registered and updated before mdGetType is asked for them, and the world is made
// current before the hulls are initialized. The scene stays allocated until the process ends.
Scene &TheScene(void) {
  static Scene *ps = nullptr;
  if (ps != nullptr) return *ps;
  ps = new Scene;
  mdRegisterBuiltInTypes();
  mdProcessModuleDeclarations("Core");
  mdProcessModuleDeclarations("Engine");
  tstRegisterTestHulls();
  mdUpdateDataTypes();
  // The fixed seed gives each run of a build the same scene. Adding or moving a draw changes
  // everything drawn after it.
  std::mt19937 rng(4321);
  std::uniform_real_distribution<FLOAT> fPos(-2000.0f, 2000.0f), fSize(0.5f, 10.0f), fUnit(-1.0f, 1.0f);
  ps->s_pwo = new (mdGetType<CWorld>()) CWorld;
  wldSetCurrentWorld(ps->s_pwo);
  for (INDEX i = 0; i < CT_HULLS; i++) {
    // Heights are squeezed from +-2000 to +-40, so the boxes lie in a wide, flat layer.
    const Vector3f vCentre = {fPos(rng), fPos(rng) * 0.02f, fPos(rng)};
    const Vector3f vHalf = {fSize(rng), fSize(rng), fSize(rng)};
    ps->s_avCentre.push_back(vCentre);
    ps->s_avHalf.push_back(vHalf);
    CTestBoxHull *phu = new (mdGetType<CTestBoxHull>()) CTestBoxHull;
    phu->tbh_vHalfSize = vHalf;
    // The other two tests know just centre and half size, so hulls differ in their placement by
    // the centre alone.
    phu->SetRelPlacement({{0, 0, 0, 1}, vCentre});
    phu->Initialize();
    ps->s_aphu.push_back(phu);
  }
  for (INDEX i = 0; i < CT_RAYS; i++) {
    Vector3f vDir = {fUnit(rng), fUnit(rng) * 0.1f, fUnit(rng)};
    // A direction this short cannot be normalized reliably, so the x axis stands in for it.
    if (mthLength(vDir) < 1e-3f) vDir = {1, 0, 0};
    ps->s_aRays.push_back({{fPos(rng), fPos(rng) * 0.02f, fPos(rng)}, mthNormalize(vDir)});
  }
  return *ps;
}

void BM_GridRays(benchmark::State &state) {
  Scene &s = TheScene();
  INDEX ctHits = 0;
  for (auto _ : state) {
    for (const Ray3f &ray : s.s_aRays) {
      cldResetRayQuery();
      cldSetRay(ray);
      cldSetRayMaxDistance(MAX_DISTANCE);
      ctHits += cldCheckRay();
    }
  }
  // The count runs over all iterations; dividing makes 2 iterations comparable with 100.
  state.counters["hits"] = FLOAT(ctHits) / FLOAT(state.iterations());
}

void BM_BruteForceRays(benchmark::State &state) {
  Scene &s = TheScene();
  INDEX ctHits = 0;
  for (auto _ : state) {
    for (const Ray3f &ray : s.s_aRays) {
      FLOAT fBest = MAX_DISTANCE;
      for (size_t i = 0; i < s.s_avCentre.size(); i++) {
        Vector3f vNormal;
        // Subtracting the centre moves the ray into the box's own space, so the half size is
        // enough to describe the box.
        const FLOAT t = tstRayIntoBox({ray.pos - s.s_avCentre[i], ray.dir}, s.s_avHalf[i], vNormal);
        if (t > 0.0f && t < fBest) fBest = t;
      }
      ctHits += fBest < MAX_DISTANCE;
    }
  }
  state.counters["hits"] = FLOAT(ctHits) / FLOAT(state.iterations());
}

// The leaves a segment crosses, tested exactly; the nearest kept.
struct NearestBox : btDbvt::ICollide {
  const Scene *nb_ps;
  Ray3f nb_ray;
  FLOAT nb_fBest;
  void Process(const btDbvtNode *pnd) override {
    // The pointer carries the array index itself, not an address; a null pointer is simply box 0.
    const size_t i = size_t(reinterpret_cast<uintptr_t>(pnd->data));
    Vector3f vNormal;
    const FLOAT t = tstRayIntoBox({nb_ray.pos - nb_ps->s_avCentre[i], nb_ray.dir}, nb_ps->s_avHalf[i], vNormal);
    if (t > 0.0f && t < nb_fBest) nb_fBest = t;
  }
};

void BM_BulletDbvtRays(benchmark::State &state) {
  Scene &s = TheScene();
  btDbvt dbvt;
  for (size_t i = 0; i < s.s_avCentre.size(); i++) {
    const Vector3f &c = s.s_avCentre[i], &h = s.s_avHalf[i];
    const btDbvtVolume vol =
        btDbvtVolume::FromMM(btVector3(c.x - h.x, c.y - h.y, c.z - h.z), btVector3(c.x + h.x, c.y + h.y, c.z + h.z));
    dbvt.insert(vol, reinterpret_cast<void *>(uintptr_t(i)));
  }
  // Inserting one by one shapes the tree by insertion order; this rebuilds it from the top before
  // timing starts.
  dbvt.optimizeTopDown();
  INDEX ctHits = 0;
  for (auto _ : state) {
    for (const Ray3f &ray : s.s_aRays) {
      NearestBox nb;
      nb.nb_ps = &s;
      nb.nb_ray = ray;
      nb.nb_fBest = MAX_DISTANCE;
      // rayTest takes the two ends of a segment, so the distance limit becomes an end point.
      const Vector3f vTo = ray.At(MAX_DISTANCE);
      btDbvt::rayTest(dbvt.m_root, btVector3(ray.pos.x, ray.pos.y, ray.pos.z), btVector3(vTo.x, vTo.y, vTo.z), nb);
      ctHits += nb.nb_fBest < MAX_DISTANCE;
    }
  }
  state.counters["hits"] = FLOAT(ctHits) / FLOAT(state.iterations());
}
}  // namespace

BENCHMARK(BM_GridRays)->Unit(benchmark::kMillisecond)->Iterations(100);
// One iteration here is 10,000 x 10,000 = 100 million box tests.
BENCHMARK(BM_BruteForceRays)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BulletDbvtRays)->Unit(benchmark::kMillisecond)->Iterations(100);

int main(int argc, char **argv) {
  return bench::RunWithRatios(argc, argv, {{"BM_GridRays", "BM_BruteForceRays"}, {"BM_GridRays", "BM_BulletDbvtRays"}});
}
