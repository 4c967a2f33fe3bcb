// The typed "%1" formatter against the C library's snprintf, on the same
// mix of an integer, a floating-point value with a precision and a text.
#include "core/format/formatter.h"
#include "core/format/print.h"

#include "bench/support/ratio_reporter.h"
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Three rows build the same line, such as "0 items at 3.25 (text)", with a counter that rises on
// each pass. One returns a string object, one sends characters through a callback into a stack
// buffer, and the last has snprintf fill a similar buffer.
constexpr benchmark::IterationCount BENCH_FORMATS = 1000000;

// pv is the address of the caller's write pointer, which moves on by one per character: after "ab"
// it stands at the buffer's start plus 2.
void StoreChar(char ch, void *pv) { *(*static_cast<char **>(pv))++ = ch; }

void BM_strPrintF(benchmark::State &state) {
  SLONG sl = 0;
  for (auto _ : state) {
    CString str = strPrintF("%1 items at %2 (%3)", sl++, strFmt(3.25, ".2f"), "text");
    benchmark::DoNotOptimize(str.str_pchBuffer);
  }
}

void BM_strFormatWithCallback(benchmark::State &state) {
  SLONG sl = 0;
  char achBuffer[128];
  for (auto _ : state) {
    // Kept in a named variable so that the list passed below refers to arguments that are still
    // alive.
    const auto faa = fmtMakeArgs(sl++, strFmt(3.25, ".2f"), "text");
    // Back to the start on every pass; afterwards it marks where the terminator goes.
    char *pch = achBuffer;
    strFormatWithCallback(StoreChar, &pch, "%1 items at %2 (%3)", faa.List());
    *pch = 0;
    benchmark::DoNotOptimize(achBuffer);
  }
}

void BM_snprintf(benchmark::State &state) {
  int i = 0;
  char achBuffer[128];
  for (auto _ : state) {
    std::snprintf(achBuffer, sizeof(achBuffer), "%d items at %.2f (%s)", i++, 3.25, "text");
    benchmark::DoNotOptimize(achBuffer);
  }
}

BENCHMARK(BM_strPrintF)->Iterations(BENCH_FORMATS);
BENCHMARK(BM_strFormatWithCallback)->Iterations(BENCH_FORMATS);
BENCHMARK(BM_snprintf)->Iterations(BENCH_FORMATS);

}  // namespace

// Google Benchmark appends a fixed iteration count to the row's name, so this text must change
// together with BENCH_FORMATS.
#define BENCH_ITERATIONS "/iterations:1000000"
int main(int argc, char **argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"BM_strPrintF" BENCH_ITERATIONS, "BM_snprintf" BENCH_ITERATIONS},
                               {"BM_strFormatWithCallback" BENCH_ITERATIONS, "BM_snprintf" BENCH_ITERATIONS}});
}
