#pragma once
// The peer of the benchmarks that fill a window's frame: copying a frame of
// the same size with memcpy, the least any way of filling it costs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

inline void CopyFrames(benchmark::State &state, int64_t ctWidth, int64_t ctHeight) {
  const size_t ctPixels = size_t(ctWidth * ctHeight);
  std::vector<uint32_t> aulSource(ctPixels, 0x7F7F7F7F), aulDestination(ctPixels);
  for (auto _ : state) {
    std::memcpy(aulDestination.data(), aulSource.data(), ctPixels * 4);
    benchmark::DoNotOptimize(aulDestination.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * ctWidth * ctHeight * 4);
}

}  // namespace bench
