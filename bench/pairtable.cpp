// The world's entity pair table against two std::unordered_multimap (one by
// referrer, one by referenced record) doing the same work: 100,000 pairs
// added, the referrers of every referenced record collected, then every pair
// removed, half by the referenced side and half by the referrer side.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "engine/world/entity_pair_table.h"

namespace {
constexpr INDEX CT_PAIRS = 100000;
constexpr INDEX CT_REFERENCED = CT_PAIRS / 4;  // four referrers per record

// Records as the heap lays them out; the table never reads through them.
CEntityProperties *Record(INDEX i) {
  return reinterpret_cast<CEntityProperties *>(uintptr_t(0x7f0000100000) + uintptr_t(i) * 96);
}
CEntityProperties *Referrer(INDEX i) { return Record(CT_REFERENCED + i); }
CEntityProperties *Referenced(INDEX i) { return Record(i % CT_REFERENCED); }

void BM_EntityPairTable(benchmark::State &state) {
  size_t ctFound = 0;
  for (auto _ : state) {
    CEntityPairTable ept;
    for (INDEX i = 0; i < CT_PAIRS; i++) ept.AddPair(Referrer(i), Referenced(i));
    CDynamicContainer<CEntityProperties> cep;
    for (INDEX i = 0; i < CT_REFERENCED; i++) {
      cep.Clear();
      ept.GetReferrers(Record(i), cep);
      ctFound += size_t(cep.Count());
    }
    for (INDEX i = 0; i < CT_REFERENCED / 2; i++) ept.RemoveReferenced(Record(i));
    for (INDEX i = 0; i < CT_PAIRS; i++) {
      if (i % CT_REFERENCED >= CT_REFERENCED / 2) ept.RemoveReferrer(Referrer(i));
    }
    benchmark::DoNotOptimize(ept.CountPairs());
  }
  benchmark::DoNotOptimize(ctFound);
}

typedef std::unordered_multimap<CEntityProperties *, CEntityProperties *> PairMap;

// Erases the one entry (key, value) of the map.
void EraseEntry(PairMap &map, CEntityProperties *pepKey, CEntityProperties *pepValue) {
  auto range = map.equal_range(pepKey);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == pepValue) {
      map.erase(it);
      return;
    }
  }
}

void BM_TwoUnorderedMultimaps(benchmark::State &state) {
  size_t ctFound = 0;
  for (auto _ : state) {
    PairMap mapByFirst, mapBySecond;
    for (INDEX i = 0; i < CT_PAIRS; i++) {
      mapByFirst.emplace(Referrer(i), Referenced(i));
      mapBySecond.emplace(Referenced(i), Referrer(i));
    }
    std::vector<CEntityProperties *> apep;
    for (INDEX i = 0; i < CT_REFERENCED; i++) {
      apep.clear();
      auto range = mapBySecond.equal_range(Record(i));
      for (auto it = range.first; it != range.second; ++it) apep.push_back(it->second);
      ctFound += apep.size();
    }
    for (INDEX i = 0; i < CT_REFERENCED / 2; i++) {
      auto range = mapBySecond.equal_range(Record(i));
      for (auto it = range.first; it != range.second; ++it) EraseEntry(mapByFirst, it->second, it->first);
      mapBySecond.erase(range.first, range.second);
    }
    for (INDEX i = 0; i < CT_PAIRS; i++) {
      if (i % CT_REFERENCED < CT_REFERENCED / 2) continue;
      auto range = mapByFirst.equal_range(Referrer(i));
      for (auto it = range.first; it != range.second; ++it) EraseEntry(mapBySecond, it->second, it->first);
      mapByFirst.erase(range.first, range.second);
    }
    benchmark::DoNotOptimize(mapByFirst.size() + mapBySecond.size());
  }
  benchmark::DoNotOptimize(ctFound);
}
}  // namespace

BENCHMARK(BM_EntityPairTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoUnorderedMultimaps)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  return bench::RunWithRatios(argc, argv, {{"BM_EntityPairTable", "BM_TwoUnorderedMultimaps"}});
}
