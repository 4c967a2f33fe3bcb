// CString concatenation and search against std::string, wildcard matching
// against the C library's fnmatch with case folding. Prints each pair's ratio.
#include "bench/support/ratio_reporter.h"
#include <benchmark/benchmark.h>
#include <fnmatch.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/strings/string.h"

namespace {
// Three pairs of benchmarks each run the same inputs through the engine's strings and a standard
// counterpart. Results are handed to DoNotOptimize so that the work is kept, and main names the
// pairs to compare.
const char *const astrWords[] = {"alpha", "/", "Beta.txt", " ", "gamma_delta", "-", "epsilon"};
// Nine rounds of the seven words and one word more.
constexpr int ctParts = 64;

void ConcatCString(benchmark::State &state) {
  for (auto _ : state) {
    CString str;
    // The string starts empty in each iteration, so growing its buffer is part of the cost.
    for (int i = 0; i < ctParts; i++) str += astrWords[i % 7];
    benchmark::DoNotOptimize(str.str_pchBuffer);
  }
}
BENCHMARK(ConcatCString);

void ConcatStdString(benchmark::State &state) {
  for (auto _ : state) {
    std::string str;
    for (int i = 0; i < ctParts; i++) str += astrWords[i % 7];
    benchmark::DoNotOptimize(str.data());
  }
}
BENCHMARK(ConcatStdString);

std::string Haystack(void) {
  std::string str;
  // The only match lies behind 1030 characters of path, and the n's in "Content" give the search
  // false starts on the way.
  for (int i = 0; i < 40; i++) str += "Content/Textures/Level_" + std::to_string(i) + "/";
  return str + "needle.tex";
}

void SearchCString(benchmark::State &state) {
  const CString str(Haystack().c_str());
  for (auto _ : state) benchmark::DoNotOptimize(strFindSubstringExact(str, "needle"));
}
BENCHMARK(SearchCString);

void SearchStdString(benchmark::State &state) {
  const std::string str = Haystack();
  for (auto _ : state) benchmark::DoNotOptimize(str.find("needle"));
}
BENCHMARK(SearchStdString);

const char *const astrNames[] = {"Readme.TXT",        "Content/Levels/Intro.wld", "data_DEU.tbl",
                                 "Bin/Engine.module", "screenshot0001.tga",       "notes.txt.bak"};
// Letter case differs on purpose: "*.txt" finds "Readme.TXT" only when case is ignored. Each
// pattern fits one name and "notes.txt.bak" fits none, so 5 of the 30 comparisons match.
const char *const astrPatterns[] = {"*.txt", "*_???.tbl", "content/*/intro.*", "*.module", "*0?01.tga"};

void WildcardsEngine(benchmark::State &state) {
  for (auto _ : state) {
    int ct = 0;
    for (const char *strName : astrNames) {
      for (const char *strPattern : astrPatterns) ct += strMatchWildcards(strName, strPattern);
    }
    benchmark::DoNotOptimize(ct);
  }
}
BENCHMARK(WildcardsEngine);

void WildcardsFnmatch(benchmark::State &state) {
  for (auto _ : state) {
    int ct = 0;
    for (const char *strName : astrNames) {
      // fnmatch returns 0 for a match, hence the comparison. Without FNM_PATHNAME a star also
      // crosses slashes, which "*.module" needs to match "Bin/Engine.module".
      for (const char *strPattern : astrPatterns) ct += fnmatch(strPattern, strName, FNM_CASEFOLD) == 0;
    }
    benchmark::DoNotOptimize(ct);
  }
}
BENCHMARK(WildcardsFnmatch);

}  // namespace

int main(int argc, char **argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"ConcatCString", "ConcatStdString"},
                               {"SearchCString", "SearchStdString"},
                               {"WildcardsEngine", "WildcardsFnmatch"}});
}
