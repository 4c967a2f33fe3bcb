// Rays against one collision mesh of 50,000 triangles: the walk through its
// split tree (the median-split tree the tests build), against testing every
// triangle (brute force) and against Bullet's BVH triangle mesh with back
// faces filtered, as ours never hits them. Every iteration casts the same
// 10,000 thin rays of at most 20 units; the hit counts are printed so that
// the three can be seen to agree.

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <random>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "core/math/ray_triangle.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/type_linking.h"
#include "engine/model/collision_mesh.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/physics/ray_mesh.h"
#include "engine/physics/ray_query.h"
#include "tests/support/median_split_builder.h"

namespace {
// Casts one fixed set of rays at one triangle soup in three ways and counts the rays that hit.
// TheScene builds the triangles, the engine model and the rays once, and the benchmarks share
// them. BM_TreeRays goes through the engine's global ray query, BM_BruteForceRays tests each
// triangle in turn, and BM_BulletBvhRays hands the same vertices to Bullet, with NearestTriangle
// collecting the closest hit. Each reports its hits per iteration, which makes the counts
// comparable although the iteration counts differ.
constexpr INDEX CT_TRIANGLES = 50000;
constexpr INDEX CT_RAYS = 10000;
constexpr FLOAT MAX_DISTANCE = 20.0f;

struct Scene {
  std::vector<Vector3f> s_av;
  std::vector<ULONG> s_aul;
  std::vector<int> s_ai;  // the same indices for Bullet
  std::vector<Ray3f> s_aRays;
  CModelInstance *s_pmi = nullptr;
};

Scene &TheScene(void) {
  // Kept for the life of the program and never deleted, because the model and Bullet's mesh go on
  // using what was built here.
  static Scene *ps = nullptr;
  if (ps != nullptr) return *ps;
  ps = new Scene;
  mdRegisterBuiltInTypes();
  mdProcessModuleDeclarations("Core");
  mdProcessModuleDeclarations("Engine");
  mdUpdateDataTypes();
  // The fixed seed makes the scene the same in every run. The values are drawn inside braces,
  // where C++ evaluates from left to right, so the order of the draws is fixed too.
  std::mt19937 rng(87);
  std::uniform_real_distribution<FLOAT> fPos(-50.0f, 50.0f), fSize(-0.5f, 0.5f), fUnit(-1.0f, 1.0f);
  for (INDEX t = 0; t < CT_TRIANGLES; t++) {
    // Centres fill a slab 100 units wide and deep but only 20 high, since y is scaled by 0.2.
    const Vector3f c = {fPos(rng), fPos(rng) * 0.2f, fPos(rng)};
    for (INDEX k = 0; k < 3; k++) {
      ps->s_av.push_back(c + Vector3f{fSize(rng), fSize(rng), fSize(rng)});
      // Triangles share no vertices, so the indices simply count up and triangle t owns vertices
      // 3t to 3t + 2. BM_BruteForceRays relies on this and reads the vertices without indices.
      ps->s_aul.push_back(ULONG(ps->s_av.size() - 1));
      ps->s_ai.push_back(int(ps->s_av.size() - 1));
    }
  }
  CCollisionMesh *pcm = tstNewCollisionMesh();
  tstBuildCollisionMesh(*pcm, ps->s_av, ps->s_aul, TRUE);
  ps->s_pmi = tstNewModelWithCollisionMesh(pcm);
  for (INDEX i = 0; i < CT_RAYS; i++) {
    Vector3f vDir = {fUnit(rng), fUnit(rng), fUnit(rng)};
    // A direction this short cannot be normalized reliably, so a fixed one replaces it. Unit
    // length matters: it makes distances along the ray equal to world units.
    if (mthLength(vDir) < 1e-3f) vDir = {1, 0, 0};
    ps->s_aRays.push_back({{fPos(rng), fPos(rng) * 0.2f, fPos(rng)}, mthNormalize(vDir)});
  }
  return *ps;
}

void BM_TreeRays(benchmark::State &state) {
  Scene &s = TheScene();
  INDEX ctHits = 0;
  for (auto _ : state) {
    for (const Ray3f &ray : s.s_aRays) {
      // The query state is global, so it is reset and filled again before each check to keep one
      // ray's result out of the next.
      cldResetRayQuery();
      cldSetRay(ray);
      cldSetRayMaxDistance(MAX_DISTANCE);
      ctHits += cldCheckRayOnModelMesh(s.s_pmi, MTH_IDENTITY34);
    }
  }
  state.counters["hits"] = FLOAT(ctHits) / FLOAT(state.iterations());
}

void BM_BruteForceRays(benchmark::State &state) {
  Scene &s = TheScene();
  INDEX ctHits = 0;
  for (auto _ : state) {
    for (const Ray3f &ray : s.s_aRays) {
      FLOAT fBest = MAX_DISTANCE;
      for (INDEX t = 0; t < CT_TRIANGLES; t++) {
        const FLOAT f = mthIntersectRayTriangle(ray, s.s_av[3 * t], s.s_av[3 * t + 1], s.s_av[3 * t + 2]);
        // Results of zero or less are not counted as hits, and fBest shrinks to the nearest
        // accepted distance. If it never drops below MAX_DISTANCE, the ray has missed.
        if (f > 0.0f && f < fBest) fBest = f;
      }
      ctHits += fBest < MAX_DISTANCE;
    }
  }
  state.counters["hits"] = FLOAT(ctHits) / FLOAT(state.iterations());
}

// The nearest hit: each report clips the ray to its fraction.
struct NearestTriangle : btTriangleRaycastCallback {
  // A fraction of the segment from start to end, where 1.0 means that nothing was hit. A hit 5
  // units along the 20-unit segment gives 0.25.
  btScalar nt_fBest = 1.0;
  NearestTriangle(const btVector3 &vFrom, const btVector3 &vTo) : btTriangleRaycastCallback(vFrom, vTo) {
    m_flags = kF_FilterBackfaces;
  }
  btScalar reportHit(const btVector3 &, btScalar fFraction, int, int) override {
    if (fFraction < nt_fBest) nt_fBest = fFraction;
    // Bullet takes the returned value as the new limit, so triangles farther away are no longer
    // reported.
    return nt_fBest;
  }
};

void BM_BulletBvhRays(benchmark::State &state) {
  Scene &s = TheScene();
  // Bullet reads the scene's vertices and indices in place, stepping by the strides given here, so
  // those vectors must not be resized while the shape exists.
  btTriangleIndexVertexArray tiva(CT_TRIANGLES, s.s_ai.data(), 3 * int(sizeof(int)), int(s.s_av.size()),
                                  &s.s_av[0].x, int(sizeof(Vector3f)));
  // The constructor builds the tree, with quantized bounds, so that cost stays outside the timed
  // loop.
  btBvhTriangleMeshShape shape(&tiva, true);
  INDEX ctHits = 0;
  for (auto _ : state) {
    for (const Ray3f &ray : s.s_aRays) {
      const Vector3f vTo = ray.At(MAX_DISTANCE);
      const btVector3 vbFrom(ray.pos.x, ray.pos.y, ray.pos.z), vbTo(vTo.x, vTo.y, vTo.z);
      NearestTriangle nt(vbFrom, vbTo);
      shape.performRaycast(&nt, vbFrom, vbTo);
      ctHits += nt.nt_fBest < 1.0;
    }
  }
  state.counters["hits"] = FLOAT(ctHits) / FLOAT(state.iterations());
}
}  // namespace

BENCHMARK(BM_TreeRays)->Unit(benchmark::kMillisecond)->Iterations(20);
// One iteration already makes 10,000 x 50,000 = 500 million triangle tests, so this one runs once
// while the others run 20 times.
BENCHMARK(BM_BruteForceRays)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BulletBvhRays)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv) {
  return bench::RunWithRatios(argc, argv, {{"BM_TreeRays", "BM_BruteForceRays"}, {"BM_TreeRays", "BM_BulletBvhRays"}});
}
