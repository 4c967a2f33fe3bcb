// Interning and looking up identifiers, against std::unordered_map keyed by
// std::string doing the same work: map a text to its one stored copy.

#include "bench/support/ratio_reporter.h"
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/ident/ident.h"

namespace {
const int _ctLookupTexts = 10000;
const int _ctInternTexts = 60000;  // below the first growth of the index

// Names like the system's own ("Group.Application", "gfx_pixResWidth"): a
// prefix and pseudo-random letters, digits and underscores of varying length.
std::vector<std::string> MakeTexts(const char *strPrefix, int ct) {
  static const char achChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
  unsigned uSeed = 12345u;
  auto next = [&uSeed]() {
    uSeed = uSeed * 1103515245u + 12345u;
    return uSeed >> 16;
  };
  std::vector<std::string> astr;
  astr.reserve(ct);
  for (int i = 0; i < ct; i++) {
    // The index keeps every text distinct.
    std::string str = strPrefix + std::to_string(i) + ".";
    const unsigned ctChars = 6 + next() % 14;
    for (unsigned iChar = 0; iChar < ctChars; iChar++) str += achChars[next() % (sizeof(achChars) - 1)];
    astr.push_back(str);
  }
  return astr;
}

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view sv) const { return std::hash<std::string_view>()(sv); }
};
typedef std::unordered_map<std::string, int, TextHash, std::equal_to<>> TextMap;

void BM_IdentIntern(benchmark::State &state) {
  static const std::vector<std::string> astr = MakeTexts("Bench.Intern.Ident.", _ctInternTexts);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(IDENT::FromText(astr[i++].c_str()));
}

void BM_MapIntern(benchmark::State &state) {
  static const std::vector<std::string> astr = MakeTexts("Bench.Intern.Map.", _ctInternTexts);
  static TextMap map;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.emplace(astr[i], int(i)).first->first.data());
    i++;
  }
}

void BM_IdentLookup(benchmark::State &state) {
  static const std::vector<std::string> astr = MakeTexts("Bench.Lookup.Ident.", _ctLookupTexts);
  for (const std::string &str : astr) IDENT::FromText(str.c_str());
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(IDENT::FromText(astr[i].c_str()));
    if (++i == astr.size()) i = 0;
  }
}

void BM_MapLookup(benchmark::State &state) {
  static const std::vector<std::string> astr = MakeTexts("Bench.Lookup.Map.", _ctLookupTexts);
  static TextMap map;
  for (size_t i = 0; i < astr.size(); i++) map.emplace(astr[i], int(i));
  size_t i = 0;
  for (auto _ : state) {
    const char *str = astr[i].c_str();
    benchmark::DoNotOptimize(map.find(std::string_view(str))->first.data());
    if (++i == astr.size()) i = 0;
  }
}

BENCHMARK(BM_IdentLookup);
BENCHMARK(BM_MapLookup);
// Each interning benchmark gets fresh texts for every iteration.
BENCHMARK(BM_IdentIntern)->Iterations(_ctInternTexts);
BENCHMARK(BM_MapIntern)->Iterations(_ctInternTexts);

}  // namespace

int main(int argc, char **argv) {
  return bench::RunWithRatios(
      argc, argv,
      {{"BM_IdentIntern/iterations:60000", "BM_MapIntern/iterations:60000"}, {"BM_IdentLookup", "BM_MapLookup"}});
}
