#pragma once
// Shared by the benchmark programs: runs the registered benchmarks with the
// console report, then prints the time ratio of each engine benchmark to its
// peer measured in the same run (below 1 the engine is faster).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct RatioPair {
  const char *rp_strOurs;
  const char *rp_strPeer;
};

class CRatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> rr_mapTimes;

  void ReportRuns(const std::vector<Run> &aRuns) override {
    for (const Run &run : aRuns) {
      std::string strName = run.benchmark_name();
      rr_mapTimes[strName] = run.GetAdjustedRealTime();
      // A fixed iteration count shows in the name; pairs name the benchmark
      // without it.
      const size_t iIterations = strName.find("/iterations:");
      if (iIterations != std::string::npos) {
        const size_t iEnd = strName.find('/', iIterations + 1);
        strName.erase(iIterations, iEnd == std::string::npos ? std::string::npos : iEnd - iIterations);
        rr_mapTimes[strName] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(aRuns);
  }

  // Prints ours / peer when both ran.
  void PrintRatio(const std::string &strOurs, const std::string &strPeer) const {
    const auto itOurs = rr_mapTimes.find(strOurs);
    const auto itPeer = rr_mapTimes.find(strPeer);
    if (itOurs == rr_mapTimes.end() || itPeer == rr_mapTimes.end() || itPeer->second <= 0) return;
    std::printf("ratio %s / %s = %.2f\n", strOurs.c_str(), strPeer.c_str(), itOurs->second / itPeer->second);
  }
};

// The whole main of a benchmark program that compares pairs.
inline int RunWithRatios(int argc, char **argv, std::initializer_list<RatioPair> aPairs) {
  benchmark::Initialize(&argc, argv);
  CRatioReporter rr;
  benchmark::RunSpecifiedBenchmarks(&rr);
  for (const RatioPair &pair : aPairs) rr.PrintRatio(pair.rp_strOurs, pair.rp_strPeer);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
