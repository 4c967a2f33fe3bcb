// Reading every entry of a 100 MB archive (many small files and one large
// one) through the archive layer, against "unzip -p" writing to /dev/null and
// against a bare zlib inflate loop over the same entries in memory.
#include "core/files/archive_table.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/files/zip_archives.h"
#include "core/files/zip_directory.h"
#include "os/os_process.h"
#include "tests/support/zip_writer.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int BENCH_SMALL_FILES = 12000;
constexpr size_t BENCH_LARGE_FILE = 112u << 20;
constexpr size_t BENCH_CHUNK = 64 << 10;

// Half text, half noise: deflate packs it to about two thirds.
std::string Content(size_t ct, uint32_t ulSeed) {
  // Half the size is noise; words are then appended until the string reaches ct, and the resize
  // trims the overshoot of the last word.
  std::string str = zwNoise(ct / 2, ulSeed);
  static const char *astrWords[] = {"archive", "entry ", "the ", "reader ", "inflates ", "data\n", "bytes ", "of "};
  // Each step advances a linear congruential generator, and bits 16 to 18 pick one of the eight
  // words, because the lowest bits of such a generator repeat after a few steps. The same seed
  // gives the same text.
  for (uint32_t ul = ulSeed; str.size() < ct; ul = ul * 1103515245u + 12345u) str += astrWords[ul >> 16 & 7];
  str.resize(ct);
  return str;
}

// Builds the archive in memory, writes it to a temporary folder of its own and mounts it. The
// bytes stay in memory as well, since the inflate loop reads the entries straight from them.
struct BenchArchive {
  std::filesystem::path ba_pathFolder;
  std::string ba_strArchive;
  std::string ba_strBytes;
  std::vector<std::string> ba_astrEntries;
  size_t ba_ctUncompressed = 0;

  BenchArchive(void) {
    ba_pathFolder =
        std::filesystem::temp_directory_path() /
        ("quorvel-zip-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(ba_pathFolder);
    CZipWriter zw;
    for (int i = 0; i < BENCH_SMALL_FILES; i++) {
      const std::string strName = "small/" + std::to_string(i % 40) + "/file" + std::to_string(i) + ".txt";
      // Multiplication and remainder go left to right, so sizes run from 1000 to 7999 bytes: file
      // 1 gets 1000 + 7919 % 7000 = 1919.
      const std::string strData = Content(size_t(1000 + i * 7919 % 7000), uint32_t(i));
      // 0 and 8 are the ZIP method numbers for stored and deflated, so every tenth small file
      // takes the copying branch of the inflate loop.
      zw.AddFile(strName, strData, i % 10 == 0 ? 0 : 8);
      ba_astrEntries.push_back(strName);
      ba_ctUncompressed += strData.size();
    }
    zw.AddFile("large.bin", Content(BENCH_LARGE_FILE, 77));
    ba_astrEntries.push_back("large.bin");
    ba_ctUncompressed += BENCH_LARGE_FILE;
    ba_strBytes = zw.Finish();
    ba_strArchive = (ba_pathFolder / "bench.gro").string();
    // The temporary stream closes at the end of this statement, so the whole archive is on disk
    // before the mount below.
    std::ofstream(ba_strArchive, std::ios::binary).write(ba_strBytes.data(), std::streamsize(ba_strBytes.size()));

    filSetRootDirectory((ba_pathFolder.string() + "/").c_str());
    filMountArchivesFor((ba_pathFolder / "Setup").string().c_str(), FALSE, TRUE);
    std::printf("archive: %zu MB, %zu MB uncompressed, %zu entries\n", ba_strBytes.size() >> 20,
                ba_ctUncompressed >> 20, ba_astrEntries.size());
  }
  ~BenchArchive(void) {
    // Undoes the mount before the folder and the archive in it are deleted.
    filSetArchiveTable(nullptr);
    filUnmountArchives();
    std::filesystem::remove_all(ba_pathFolder);
  }
};

// The archive is built on the first call and shared by the three benchmarks. They call this before
// their timing loops, so building it is not measured.
BenchArchive &Archive(void) {
  static BenchArchive s_ba;
  return s_ba;
}

void BM_ArchiveLayer(benchmark::State &state) {
  BenchArchive &ba = Archive();
  std::vector<char> ach(BENCH_CHUNK);
  for (auto _ : state) {
    // The stream lives for one entry, so opening and closing each of the 12001 entries is part of
    // the measured time.
    for (const std::string &strName : ba.ba_astrEntries) {
      CStream strm;
      strm.Open(strName.c_str());
      for (SLONG slLeft = strm.GetSize(); slLeft > 0;) {
        // The last read takes only what is left: 70000 bytes are read as 65536 and then 4464. An
        // empty entry skips the loop.
        const SLONG ct = std::min<SLONG>(slLeft, SLONG(ach.size()));
        strm.Read(ach.data(), ct);
        slLeft -= ct;
      }
    }
    benchmark::DoNotOptimize(ach.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ba.ba_ctUncompressed));
}

void BM_UnzipToNull(benchmark::State &state) {
  BenchArchive &ba = Archive();
  // The archive's path goes in as an argument, never into the command text.
  const char *apstrArgs[] = {"sh",   "-c", "exec unzip -p -- \"$1\" > /dev/null", "sh", ba.ba_strArchive.c_str(),
                             nullptr};
  for (auto _ : state) {
    std::string strError;
    // In the arguments the second "sh" becomes $0 and the path $1. Because of exec, unzip takes
    // over the shell's process, so the status waited for is that of unzip.
    const SQUAD slProcess = osStartProcess("sh", apstrArgs, strError);
    // A negative handle means no process was started; the test order keeps it from being waited
    // for.
    if (slProcess < 0 || osWaitForProcess(slProcess) != 0) {
      state.SkipWithError("unzip failed or is not installed");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ba.ba_ctUncompressed));
}

void BM_ZlibInflateLoop(benchmark::State &state) {
  BenchArchive &ba = Archive();
  // The entries' data offsets, from the archive's own directory.
  CZipArchive za;
  za.za_strName = "bench.gro";
  za.za_psrc = new CZipMemorySource(ba.ba_strBytes.data(), SLONG(ba.ba_strBytes.size()));
  ZipEndRecord zer;
  CStaticStackArray<CZipEntry> aze;
  // The order matters: the end record locates the directory, and the directory lists the entries.
  // The local headers come last, because a ZIP entry's data starts after its local header, whose
  // length is known only from that header. All of it happens before timing starts.
  zipFindArchive(za, zer);
  zipReadDirectory(za, zer, aze);
  for (INDEX i = 0; i < aze.Count(); i++) zipReadLocalHeader(aze[i]);

  std::vector<Bytef> aub(BENCH_CHUNK);
  z_stream zs = {};
  // Negative window bits select raw deflate without the zlib header and checksum, which is how ZIP
  // entries are packed. One state serves all entries, reset before each, so its allocation stays
  // out of the timing.
  inflateInit2(&zs, -MAX_WBITS);
  for (auto _ : state) {
    for (INDEX i = 0; i < aze.Count(); i++) {
      const CZipEntry &ze = aze[i];
      const Bytef *pubData = (const Bytef *)ba.ba_strBytes.data() + ze.ze_ulDataPos;
      if (ze.ze_ulFlags & ZEF_STORED) {
        for (size_t sl = 0; sl < ze.ze_ulSize; sl += aub.size()) {
          std::memcpy(aub.data(), pubData + sl, std::min<size_t>(aub.size(), ze.ze_ulSize - sl));
        }
        continue;
      }
      inflateReset(&zs);
      zs.next_in = const_cast<Bytef *>(pubData);
      zs.avail_in = ze.ze_ulPackedSize;
      int iResult = Z_OK;
      // Each round overwrites the same buffer, as only the decoding is measured. Z_OK means that
      // the entry goes on; Z_STREAM_END marks its end and leaves the loop.
      while (iResult == Z_OK) {
        zs.next_out = aub.data();
        zs.avail_out = uInt(aub.size());
        iResult = inflate(&zs, Z_SYNC_FLUSH);
      }
    }
    benchmark::DoNotOptimize(aub.data());
  }
  inflateEnd(&zs);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ba.ba_ctUncompressed));
}

// Real time is needed because unzip works in a child process, whose processor time this process's
// own clock would not include. UseRealTime and MinTime also add to the reported names, which main
// has to match.
BENCHMARK(BM_ArchiveLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_UnzipToNull)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ZlibInflateLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Keeps the time per run of each benchmark for the ratios.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> rr_mapTimes;
  void ReportRuns(const std::vector<Run> &aRuns) override {
    // The times are per iteration in the benchmark's own unit; all three use milliseconds, so the
    // unit cancels out in a ratio.
    for (const Run &run : aRuns) rr_mapTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
    benchmark::ConsoleReporter::ReportRuns(aRuns);
  }
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  CRatioReporter rr;
  benchmark::RunSpecifiedBenchmarks(&rr);
  // Must agree with the MinTime and UseRealTime settings of the registrations, or the lookups
  // below find nothing.
  const std::string strSuffix = "/min_time:2.000/real_time";
  // A benchmark that did not run, for instance because of a filter, yields 0 here, and the tests
  // below then leave out its ratio.
  const double dEngine = rr.rr_mapTimes["BM_ArchiveLayer" + strSuffix];
  const double dUnzip = rr.rr_mapTimes["BM_UnzipToNull" + strSuffix];
  const double dZlib = rr.rr_mapTimes["BM_ZlibInflateLoop" + strSuffix];
  if (dEngine > 0 && dUnzip > 0) std::printf("ratio archive layer / unzip -p: %.2f\n", dEngine / dUnzip);
  if (dEngine > 0 && dZlib > 0) std::printf("ratio archive layer / zlib inflate loop: %.2f\n", dEngine / dZlib);
  benchmark::Shutdown();
  return 0;
}
