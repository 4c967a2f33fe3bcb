// Skinning 100,000 vertices (positions and normals) on the processor with 2
// and 4 weights per vertex: the model renderer's kernels against a
// straightforward glm loop that blends the same bones by the same weights.
// Items per second are vertices per second.

#include <glm/glm.hpp>

#include <vector>

#include "bench/support/ratio_reporter.h"
#include "engine/model/surface_skinning.h"

namespace {
// One set of vertices, weights and bones is built on first use and skinned by both benchmarks,
// which also write to the same output arrays. Every bone exists twice, as the kernels' 3x4 matrix
// and as an equal glm matrix, so both sides do the same blend. The benchmark argument, 2 or 4,
// says how many of a vertex's four stored weights are used.
constexpr INDEX CT_VERTICES = 100000;
constexpr INDEX CT_BONES = 32;

// Weights and bone indexes are flat arrays with four entries per vertex: those of vertex i start
// at i * 4, even when only two are used.
struct SkinData {
  std::vector<Vector3f> sd_avPositions, sd_avNormals, sd_avOutPositions, sd_avOutNormals;
  std::vector<UBYTE> sd_aubWeights, sd_aubBones;
  std::vector<Matrix34f> sd_amBones;
  std::vector<glm::mat4> sd_amGlmBones;

  SkinData(void) {
    ULONG ulSeed = 12345;
    const auto Next = [&ulSeed](void) {
      ulSeed = ulSeed * 1664525u + 1013904223u;
      // The low bits of such a generator repeat after short periods, so they are dropped.
      return ulSeed >> 8;
    };
    for (INDEX i = 0; i < CT_VERTICES; i++) {
      sd_avPositions.push_back({FLOAT(Next() % 1000) / 100.0f, FLOAT(Next() % 1000) / 100.0f, 1.0f});
      sd_avNormals.push_back({0.0f, 0.6f, 0.8f});
      // The weights of a vertex add up to 255 or less, as an exporter writes them.
      const UBYTE a = UBYTE(Next() % 128), b = UBYTE(Next() % 64), c = UBYTE(Next() % 32);
      // The first three are at most 127 + 63 + 31 = 221, so the fourth is at least 34 and cannot
      // wrap; the four add up to exactly 255.
      const UBYTE aub[4] = {a, b, c, UBYTE(255 - a - b - c)};
      for (UBYTE ub : aub) sd_aubWeights.push_back(ub);
      for (INDEX w = 0; w < 4; w++) sd_aubBones.push_back(UBYTE(Next() % CT_BONES));
    }
    for (INDEX b = 0; b < CT_BONES; b++) {
      // 0.8 and 0.6 are the cosine and sine of one rotation (0.64 + 0.36 = 1). Bones differ in
      // translation only: bone 4 moves by (4, -4, 2).
      const FLOAT c = 0.8f, s = 0.6f, t = FLOAT(b);
      const Matrix34f m = {{c, -s, 0, t, s, c, 0, -t, 0, 0, 1, t * 0.5f}};
      sd_amBones.push_back(m);
      glm::mat4 mg(1.0f);  // column-major: mg[column][row]
      for (INDEX r = 0; r < 3; r++) {
        // The source is stored row by row, so the x translation m.m[3] lands in mg[3][0]. The
        // bottom row keeps the identity's 0, 0, 0, 1.
        for (INDEX col = 0; col < 4; col++) mg[col][r] = m.m[r * 4 + col];
      }
      sd_amGlmBones.push_back(mg);
    }
    // The kernels write through plain pointers, so the outputs need their full size beforehand.
    sd_avOutPositions.resize(CT_VERTICES);
    sd_avOutNormals.resize(CT_VERTICES);
  }
};

SkinData &Data(void) {
  static SkinData sd;
  return sd;
}

void BM_OursSkinning(benchmark::State &state) {
  SkinData &sd = Data();
  const INDEX ctWeights = INDEX(state.range(0));
  for (auto _ : state) {
    mdlSkinPositions(sd.sd_avOutPositions.data(), sd.sd_avPositions.data(), sd.sd_aubWeights.data(),
                     sd.sd_aubBones.data(), CT_VERTICES, sd.sd_amBones.data(), CT_BONES, ctWeights);
    mdlSkinNormals(sd.sd_avOutNormals.data(), sd.sd_avNormals.data(), sd.sd_aubWeights.data(), sd.sd_aubBones.data(),
                   CT_VERTICES, sd.sd_amBones.data(), CT_BONES, ctWeights);
    // Together these two calls make the compiler treat the outputs as read, so the skinning is not
    // optimized away.
    benchmark::DoNotOptimize(sd.sd_avOutPositions.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * CT_VERTICES);
}

void BM_GlmSkinning(benchmark::State &state) {
  SkinData &sd = Data();
  const INDEX ctWeights = INDEX(state.range(0));
  for (auto _ : state) {
    for (INDEX i = 0; i < CT_VERTICES; i++) {
      const Vector3f &p = sd.sd_avPositions[i], &n = sd.sd_avNormals[i];
      // With w = 0 a bone's translation has no effect on the normal.
      const glm::vec4 vp(p.x, p.y, p.z, 1.0f), vn(n.x, n.y, n.z, 0.0f);
      glm::vec4 rp(0.0f), rn(0.0f);
      float fRest = 1.0f;
      for (INDEX w = 0; w < ctWeights; w++) {
        float a = sd.sd_aubWeights[i * 4 + w] / 255.0f;
        // The last weight used takes whatever is left, so the weights always sum to 1. With two
        // weights and stored bytes 100 and 50, the first counts 100 / 255 = 0.392 and the second
        // 0.608, not 50 / 255.
        if (w == ctWeights - 1) a = fRest;
        fRest -= a;
        const glm::mat4 &m = sd.sd_amGlmBones[sd.sd_aubBones[i * 4 + w]];
        rp += a * (m * vp);
        rn += a * (m * vn);
      }
      sd.sd_avOutPositions[i] = {rp.x, rp.y, rp.z};
      sd.sd_avOutNormals[i] = {rn.x, rn.y, rn.z};
    }
    benchmark::DoNotOptimize(sd.sd_avOutPositions.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * CT_VERTICES);
}
}  // namespace

BENCHMARK(BM_OursSkinning)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlmSkinning)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"BM_OursSkinning/2", "BM_GlmSkinning/2"}, {"BM_OursSkinning/4", "BM_GlmSkinning/4"}});
}
