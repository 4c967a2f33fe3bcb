// The installer's settings store against std::unordered_map with the same
// ASCII-case-folding hash and equality: 1,000 settings, look-ups by names in
// another case, and re-assignments of values.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "installer/settings_store.h"

namespace {
// Both containers are filled with the same mixed-case names and then asked for them in lower case,
// so a lookup succeeds only through case folding. Each benchmark iteration is a single operation,
// and an index walks round the name list to choose its setting. The name lists are built once and
// shared, and filling the containers happens before the timed loop.
const int _ctSettings = 1000;
const int _ctLookups = 1000000;
const int _ctReassignments = 100000;

// Only A to Z change, as 'A' (65) becomes 'a' (97); other bytes pass through whatever the locale.
char Lower(char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch + 32) : ch; }

// Names like the ini files' own: a dialog section and a key.
std::vector<std::string> MakeNames(void) {
  static const char *const astrKeys[] = {"Title", "Text", "Next", "Back", "Image", "Value", "Caption", "Font"};
  std::vector<std::string> astr;
  for (int i = 0; i < _ctSettings; i++) {
    // The page and key together make each name unique: index 9 gives "DlgPage1.Text0".
    astr.push_back("DlgPage" + std::to_string(i / 8) + "." + astrKeys[i % 8] + std::to_string(i % 3));
  }
  return astr;
}

std::vector<std::string> Lowered(const std::vector<std::string> &astr) {
  std::vector<std::string> astrLower = astr;
  for (std::string &str : astrLower) {
    for (char &ch : str) ch = Lower(ch);
  }
  return astrLower;
}

// FNV-1a over the folded characters. Names that FoldEqual calls equal must hash alike, so both
// have to fold through Lower. is_transparent in both lets find take a string_view without building
// a std::string.
struct FoldHash {
  using is_transparent = void;
  size_t operator()(std::string_view sv) const {
    unsigned h = 2166136261u;
    // The cast to unsigned char keeps a negative char from spreading its sign into the upper bits;
    // the product wraps by design.
    for (char ch : sv) h = (h ^ unsigned(static_cast<unsigned char>(Lower(ch)))) * 16777619u;
    return h;
  }
};
struct FoldEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
      if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
  }
};
typedef std::unordered_map<std::string, std::string, FoldHash, FoldEqual> FoldMap;

const std::vector<std::string> &Names(void) {
  static const std::vector<std::string> astr = MakeNames();
  return astr;
}
// The order of Names is kept, so an index means the same setting in both lists.
const std::vector<std::string> &LowerNames(void) {
  static const std::vector<std::string> astr = Lowered(Names());
  return astr;
}

void FillStore(CSettingsStore &sts) {
  for (const std::string &str : Names()) sts.Assign(str.c_str(), "some value of a setting");
}
void FillMap(FoldMap &map) {
  for (const std::string &str : Names()) map[str] = "some value of a setting";
}

void BM_StoreLookup(benchmark::State &state) {
  CSettingsStore sts;
  FillStore(sts);
  const std::vector<std::string> &astr = LowerNames();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sts.Find(astr[i].c_str()));
    if (++i == astr.size()) i = 0;
  }
}

void BM_MapLookup(benchmark::State &state) {
  FoldMap map;
  FillMap(map);
  const std::vector<std::string> &astr = LowerNames();
  size_t i = 0;
  for (auto _ : state) {
    // The view is made from a bare C string, so the map measures its length on every lookup. The
    // result is dereferenced unchecked, which relies on FillMap having stored every name asked
    // for.
    benchmark::DoNotOptimize(&map.find(std::string_view(astr[i].c_str()))->second);
    if (++i == astr.size()) i = 0;
  }
}

// Re-assignments move the setting to the end of the order as well.
void BM_StoreReassign(benchmark::State &state) {
  CSettingsStore sts;
  FillStore(sts);
  const std::vector<std::string> &astr = LowerNames();
  size_t i = 0;
  for (auto _ : state) {
    // Even indexes get the long value and odd ones the short, so both lengths are assigned.
    sts.Assign(astr[i].c_str(), (i & 1) ? "1" : "a longer value of a setting");
    if (++i == astr.size()) i = 0;
  }
}

void BM_MapReassign(benchmark::State &state) {
  FoldMap map;
  FillMap(map);
  const std::vector<std::string> &astr = LowerNames();
  size_t i = 0;
  for (auto _ : state) {
    map.find(std::string_view(astr[i].c_str()))->second = (i & 1) ? "1" : "a longer value of a setting";
    if (++i == astr.size()) i = 0;
  }
}

// A fixed count becomes part of the benchmark's reported name, as in
// "BM_StoreLookup/iterations:1000000". The pairs in main spell out these names, so changing a
// count means changing them too.
BENCHMARK(BM_StoreLookup)->Iterations(_ctLookups);
BENCHMARK(BM_MapLookup)->Iterations(_ctLookups);
BENCHMARK(BM_StoreReassign)->Iterations(_ctReassignments);
BENCHMARK(BM_MapReassign)->Iterations(_ctReassignments);

}  // namespace

int main(int argc, char **argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"BM_StoreLookup/iterations:1000000", "BM_MapLookup/iterations:1000000"},
                               {"BM_StoreReassign/iterations:100000", "BM_MapReassign/iterations:100000"}});
}
