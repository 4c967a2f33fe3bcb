// Allocation speed of the engine heap against glibc's malloc and mimalloc:
// every operation frees a random block of a thread's live set and allocates
// one of 16 to 4096 bytes in its place. Two mixes: sizes uniform in bytes
// (mostly large blocks), and sizes spread evenly over the powers of two (as
// many blocks of 16 to 32 bytes as of 2048 to 4096). Each thread has its own
// live set; the engine heap is shared behind the memory manager's
// allocation mutex and its thread caches, as in the engine.

#include "core/memory/memory.h"

#include <benchmark/benchmark.h>
#include <mimalloc.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int BM_LIVE_BLOCKS = 1024;  // blocks each thread keeps alive
constexpr int BM_STEPS = 1 << 16;     // length of the precomputed op stream

struct SMixedStep {
  UWORD ms_iSlot;
  UWORD ms_slSize;
};

enum MixedSizes { MS_UNIFORM, MS_POWERS };

template <MixedSizes eSizes> const std::vector<SMixedStep> &bmMixedSteps(void) {
  static const std::vector<SMixedStep> ams = [] {
    std::mt19937 rnd(20240601);
    std::vector<SMixedStep> ams(BM_STEPS);
    for (SMixedStep &ms : ams) {
      ms.ms_iSlot = UWORD(rnd() % BM_LIVE_BLOCKS);
      if (eSizes == MS_UNIFORM) {
        ms.ms_slSize = UWORD(16 + rnd() % (4096 - 16 + 1));
      } else {
        unsigned uLow = 16u << (rnd() % 8);  // 16 .. 2048
        ms.ms_slSize = UWORD(uLow + rnd() % (uLow + 1));
      }
    }
    return ams;
  }();
  return ams;
}

// The engine's own path: the thread caches, the allocation mutex and the
// tallies around the heap.
struct SEngineHeap {
  static void *Alloc(size_t sl) { return memAllocateRaw(sl); }
  static void Free(void *pv) { memFreeRaw(pv); }
};

struct SGlibc {
  static void *Alloc(size_t sl) { return std::malloc(sl); }
  static void Free(void *pv) { std::free(pv); }
};

struct SMimalloc {
  static void *Alloc(size_t sl) { return mi_malloc(sl); }
  static void Free(void *pv) { mi_free(pv); }
};

template <class Allocator, MixedSizes eSizes> void bmMixed(benchmark::State &state) {
  const std::vector<SMixedStep> &ams = bmMixedSteps<eSizes>();
  std::vector<void *> apv(BM_LIVE_BLOCKS, nullptr);
  size_t iStep = size_t(state.thread_index()) * 7919;
  for (auto _ : state) {
    const SMixedStep &ms = ams[iStep++ & (BM_STEPS - 1)];
    void *&pv = apv[ms.ms_iSlot];
    Allocator::Free(pv);
    pv = Allocator::Alloc(ms.ms_slSize);
    *static_cast<volatile char *>(pv) = 1;
  }
  for (void *pv : apv) Allocator::Free(pv);
  state.SetItemsProcessed(state.iterations());
}

// Prints the console report, then the engine heap's time per operation
// relative to each peer (below 1 the engine heap is faster). With
// repetitions, the medians are compared.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &aRuns) override {
    benchmark::ConsoleReporter::ReportRuns(aRuns);
    for (const Run &run : aRuns) {
      if (run.error_occurred) continue;
      const bool bMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !bMedian) continue;
      auto it = run.counters.find("items_per_second");
      if (it == run.counters.end()) continue;
      const auto key = std::make_pair(run.run_name.function_name, run.threads);
      if (bMedian)
        rr_setMedians.insert(key);
      else if (rr_setMedians.count(key) != 0)
        continue;
      rr_mapRates[key] = it->second.value;
    }
  }

  void Finalize() override {
    benchmark::ConsoleReporter::Finalize();
    for (const auto &[key, dEngine] : rr_mapRates) {
      const std::string &strName = key.first;
      const size_t iSlash = strName.find('/');
      if (iSlash == std::string::npos || strName.compare(iSlash + 1, std::string::npos, "engine") != 0) continue;
      const std::string strMix = strName.substr(0, iSlash);
      for (const char *strPeer : {"glibc", "mimalloc"}) {
        auto it = rr_mapRates.find({strMix + "/" + strPeer, key.second});
        if (it == rr_mapRates.end() || dEngine <= 0) continue;
        std::printf("ratio %s engine/%s, %lld thread(s): %.2f\n", strMix.c_str(), strPeer, (long long)key.second,
                    it->second / dEngine);
      }
    }
  }

private:
  std::map<std::pair<std::string, int64_t>, double> rr_mapRates;
  std::set<std::pair<std::string, int64_t>> rr_setMedians;
};

void bmRegister(const char *strName, void (*pfn)(benchmark::State &)) {
  benchmark::RegisterBenchmark(strName, pfn)->Threads(1)->Threads(4)->UseRealTime();
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The peer must be the C library's malloc, not mimalloc's export of it.
  void *pv = std::malloc(64);
  const bool bOverridden = mi_is_in_heap_region(pv);
  std::free(pv);
  if (bOverridden) {
    std::fprintf(stderr, "malloc is served by mimalloc: the glibc figures would be wrong\n");
    return 1;
  }
  bmRegister("uniform/engine", bmMixed<SEngineHeap, MS_UNIFORM>);
  bmRegister("uniform/glibc", bmMixed<SGlibc, MS_UNIFORM>);
  bmRegister("uniform/mimalloc", bmMixed<SMimalloc, MS_UNIFORM>);
  bmRegister("powers/engine", bmMixed<SEngineHeap, MS_POWERS>);
  bmRegister("powers/glibc", bmMixed<SGlibc, MS_POWERS>);
  bmRegister("powers/mimalloc", bmMixed<SMimalloc, MS_POWERS>);
  CRatioReporter rr;
  benchmark::RunSpecifiedBenchmarks(&rr);
  benchmark::Shutdown();
  return 0;
}
