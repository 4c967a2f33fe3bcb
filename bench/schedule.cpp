// The state manager's schedule against a std::multimap keyed by time doing
// the same work: objects scheduled (each a full entry), then dispatched from
// the earliest on, each taken out of the schedule. Once with 100,000 objects
// scheduling themselves in time order (as objects that sleep and yield do,
// equal times included), once with 10,000 at random times, where the
// schedule's insertion walks its list.

#include <map>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "engine/world/state_manager.h"

namespace {
constexpr INDEX CT_IN_ORDER = 100000;
constexpr INDEX CT_RANDOM = 10000;

// Times of the objects: a millisecond apart, four at each, or random within
// ten seconds (a fixed sequence, the same for both sides).
std::vector<Time> Times(INDEX ct, BOOL bRandom) {
  std::vector<Time> atm(size_t(ct), Time(0));
  ULONG ulSeed = 12345;
  for (INDEX i = 0; i < ct; i++) {
    ulSeed = ulSeed * 1664525u + 1013904223u;
    atm[size_t(i)] =
        bRandom ? Time(SQUAD(ulSeed % 10000u) * (SQUAD(1) << 32) / 1000) : Time(SQUAD(i / 4) * (SQUAD(1) << 32) / 1000);
  }
  return atm;
}

CSMEntry Entry(INDEX i, Time tm) {
  CSMEntry sme;
  sme.sme_mhObject.mh_ulHandle = ULONG(0x1000000 + i);
  sme.sme_tmNextThink = tm;
  sme.sme_iCurrentLabel = 1;
  sme.sme_iCurrentState = 0;
  return sme;
}

void RunSchedule(benchmark::State &state, const std::vector<Time> &atm) {
  ULONG ulChecksum = 0;
  for (auto _ : state) {
    CEntryList enl;
    for (size_t i = 0; i < atm.size(); i++) enl.Insert(Entry(INDEX(i), atm[i]));
    while (enl.enl_iHead != -1) {
      ulChecksum = ulChecksum * 31u + enl.enl_asmeEntries[enl.enl_iHead].sme_mhObject.mh_ulHandle;
      enl.Remove(enl.enl_iHead);
    }
  }
  benchmark::DoNotOptimize(ulChecksum);
}

void RunMultimap(benchmark::State &state, const std::vector<Time> &atm) {
  ULONG ulChecksum = 0;
  for (auto _ : state) {
    std::multimap<SQUAD, CSMEntry> mm;
    for (size_t i = 0; i < atm.size(); i++) mm.emplace(atm[i].value, Entry(INDEX(i), atm[i]));
    while (!mm.empty()) {
      ulChecksum = ulChecksum * 31u + mm.begin()->second.sme_mhObject.mh_ulHandle;
      mm.erase(mm.begin());
    }
  }
  benchmark::DoNotOptimize(ulChecksum);
}

void ScheduleInOrder(benchmark::State &state) { RunSchedule(state, Times(CT_IN_ORDER, FALSE)); }
void MultimapInOrder(benchmark::State &state) { RunMultimap(state, Times(CT_IN_ORDER, FALSE)); }
void ScheduleRandom(benchmark::State &state) { RunSchedule(state, Times(CT_RANDOM, TRUE)); }
void MultimapRandom(benchmark::State &state) { RunMultimap(state, Times(CT_RANDOM, TRUE)); }
BENCHMARK(ScheduleInOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(MultimapInOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(ScheduleRandom)->Unit(benchmark::kMillisecond);
BENCHMARK(MultimapRandom)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"ScheduleInOrder", "MultimapInOrder"}, {"ScheduleRandom", "MultimapRandom"}});
}
