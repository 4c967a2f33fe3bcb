// Finding stocked resource files by name, ignoring letter case, against
// std::unordered_map keyed by the lower-cased name doing the same work.

#include "bench/support/ratio_reporter.h"
#include <benchmark/benchmark.h>

#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/resources/resource_file.h"
#include "core/resources/stock.h"

namespace {
const int _ctFiles = 2000;

// Paths like the system's own, asked for in another letter case than stored.
std::vector<std::string> MakeNames(void) {
  std::vector<std::string> astr;
  for (int i = 0; i < _ctFiles; i++) {
    astr.push_back("Data/Models/Props/Crate" + std::to_string(i) + "/Crate" + std::to_string(i * 7) + ".rsc");
  }
  return astr;
}

std::string Upper(std::string str) {
  for (char &ch : str) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return str;
}

void BM_StockLookup(benchmark::State &state) {
  static const std::vector<std::string> astr = MakeNames();
  static std::vector<std::string> astrAsked;
  if (astrAsked.empty()) {
    for (const std::string &str : astr) {
      CResourceFile *prf = new (nullptr) CResourceFile;
      prf->SetFileName(str.c_str());
      astrAsked.push_back(Upper(str));
    }
  }
  size_t i = 0;
  CString strReplaced;
  for (auto _ : state) {
    benchmark::DoNotOptimize(resFindFileInStock(astrAsked[i].c_str(), strReplaced));
    if (++i == astrAsked.size()) i = 0;
  }
}

void BM_MapLookup(benchmark::State &state) {
  static const std::vector<std::string> astr = MakeNames();
  static std::unordered_map<std::string, const std::string *> map;
  static std::vector<std::string> astrAsked;
  if (astrAsked.empty()) {
    for (const std::string &str : astr) {
      std::string strKey = str;
      for (char &ch : strKey) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      map.emplace(strKey, &str);
      astrAsked.push_back(Upper(str));
    }
  }
  size_t i = 0;
  for (auto _ : state) {
    // The key is folded on every lookup, as the stock folds while hashing.
    std::string strKey = astrAsked[i];
    for (char &ch : strKey) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    benchmark::DoNotOptimize(map.find(strKey)->second);
    if (++i == astrAsked.size()) i = 0;
  }
}

BENCHMARK(BM_StockLookup);
BENCHMARK(BM_MapLookup);
}  // namespace

int main(int argc, char **argv) { return bench::RunWithRatios(argc, argv, {{"BM_StockLookup", "BM_MapLookup"}}); }
