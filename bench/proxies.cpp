// Finding the shared proxy of a resource among many, as a metadata read does
// for every reference into another file, against std::unordered_map keyed by
// the folded file and resource names doing the same work.

#include "bench/support/ratio_reporter.h"
#include <benchmark/benchmark.h>

#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/resources/resource_proxy.h"

namespace {

std::string FileOf(int i) { return "Data/Models/Props/Crate" + std::to_string(i / 16) + ".rsc"; }
std::string NameOf(int i) { return "Part" + std::to_string(i % 16); }

std::string Folded(std::string str) {
  for (char &ch : str) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return str;
}

// Deferred proxies: made without loading anything.
void MakeProxies(int ct) {
  static int _ctMade = 0;
  for (; _ctMade < ct; _ctMade++) {
    Ptr<CResourceProxy> pp;
    resObtainProxyByName(pp, RLM_DEFER, FALSE, FALSE, nullptr, FileOf(_ctMade).c_str(), NameOf(_ctMade).c_str());
  }
}

// The keys as a reader asks for them, in another letter case than stored.
struct Keys {
  std::vector<std::string> k_astrFiles, k_astrNames;
  explicit Keys(int ct) {
    for (int i = 0; i < ct; i++) {
      k_astrFiles.push_back(Folded(FileOf(i)));
      k_astrNames.push_back(Folded(NameOf(i)));
    }
  }
};

void BM_ProxyLookup(benchmark::State &state) {
  const int ct = int(state.range(0));
  MakeProxies(ct);
  const Keys k(ct);
  int i = 0;
  for (auto _ : state) {
    Ptr<CResourceProxy> pp;
    resObtainProxyByName(pp, RLM_DEFER, FALSE, FALSE, nullptr, k.k_astrFiles[size_t(i)].c_str(),
                         k.k_astrNames[size_t(i)].c_str());
    benchmark::DoNotOptimize(pp.Get());
    if (++i == ct) i = 0;
  }
}

void BM_MapLookup(benchmark::State &state) {
  const int ct = int(state.range(0));
  std::unordered_map<std::string, int> map;
  for (int i = 0; i < ct; i++) map.emplace(Folded(FileOf(i)) + "|" + Folded(NameOf(i)), i);
  const Keys k(ct);
  int i = 0;
  for (auto _ : state) {
    // The key is folded on every lookup, as the proxies are compared folded.
    benchmark::DoNotOptimize(
        map.find(Folded(k.k_astrFiles[size_t(i)]) + "|" + Folded(k.k_astrNames[size_t(i)]))->second);
    if (++i == ct) i = 0;
  }
}

BENCHMARK(BM_ProxyLookup)->Arg(1000)->Arg(10000);
BENCHMARK(BM_MapLookup)->Arg(1000)->Arg(10000);
}  // namespace

int main(int argc, char **argv) {
  return bench::RunWithRatios(
      argc, argv, {{"BM_ProxyLookup/1000", "BM_MapLookup/1000"}, {"BM_ProxyLookup/10000", "BM_MapLookup/10000"}});
}
