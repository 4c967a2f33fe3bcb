// File reading against the system's own calls: a 256 MB file in 4 KB reads
// through a file stream against plain read(2), and line reading through the
// stream (from disk and from memory) against std::getline; line reading from
// a deflated archive entry against the same text read from disk. Prints each
// pair's ratio.
#include "bench/support/ratio_reporter.h"
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/files/zip_archives.h"
#include "core/meta/types/builtin_types.h"
#include "tests/support/zip_writer.h"

namespace {

constexpr size_t CT_BIG = size_t(256) << 20;
constexpr size_t CT_LINES_FILE = size_t(32) << 20;
constexpr int CT_CHUNK = 4096;

struct BenchFiles {
  std::filesystem::path bf_pathFolder;
  std::string bf_strBig;
  std::string bf_strLines;

  BenchFiles(void) {
    const char *strDir = std::getenv("QUORVEL_BENCH_DIR");
    bf_pathFolder = std::filesystem::path(strDir != nullptr ? strDir : std::filesystem::temp_directory_path().c_str()) /
                    "bench_files_data";
    std::filesystem::create_directories(bf_pathFolder);
    bf_strBig = (bf_pathFolder / "big.bin").string();
    bf_strLines = (bf_pathFolder / "lines.txt").string();
    Write(bf_strBig, CT_BIG, false);
    Write(bf_strLines, CT_LINES_FILE, true);
    WriteArchive();
  }
  ~BenchFiles(void) {
    filUnmountArchives();
    std::error_code ec;
    std::filesystem::remove_all(bf_pathFolder, ec);
  }

  // The lines file as the one deflated entry "zipped/lines.txt" of a group
  // file in the folder, mounted as the installer mounts its own.
  void WriteArchive(void) {
    std::ifstream file(bf_strLines, std::ios::binary);
    const std::string strText((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    CZipWriter zw;
    zw.AddFile("zipped/lines.txt", strText, 8);
    const std::string strZip = zw.Finish();
    std::ofstream((bf_pathFolder / "lines.gro").string(), std::ios::binary)
        .write(strZip.data(), std::streamsize(strZip.size()));
    filSetRootDirectory((bf_pathFolder.string() + "/").c_str());
    filMountArchivesFor((bf_pathFolder / "Setup").string().c_str(), FALSE, TRUE);
  }

  static void Write(const std::string &strPath, size_t ctBytes, bool bLines) {
    std::error_code ec;
    if (std::filesystem::file_size(strPath, ec) == ctBytes) return;
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    std::string strBlock;
    for (int i = 0; strBlock.size() < (1 << 20); i++) {
      strBlock += bLines ? "Content/Models/Item_" + std::to_string(i) + ".mdl Content/Models/New_" + std::to_string(i) +
                               ".mdl\r\n"
                         : std::string(1, char(i * 31));
    }
    for (size_t ct = 0; ct < ctBytes; ct += strBlock.size()) {
      file.write(strBlock.data(), std::streamsize(std::min(strBlock.size(), ctBytes - ct)));
    }
  }
};

BenchFiles &Files(void) {
  static BenchFiles _bf;
  return _bf;
}

std::string Virtual(const std::string &strNative) { return "$" + strNative; }

void Read4KStream(benchmark::State &state) {
  const std::string strPath = Virtual(Files().bf_strBig);
  std::vector<char> ach(CT_CHUNK);
  for (auto _ : state) {
    CStream strm;
    strm.Open(strPath.c_str());
    const SLONG slSize = strm.GetSize();
    for (SLONG sl = 0; sl < slSize; sl += CT_CHUNK) strm.Read(ach.data(), CT_CHUNK);
    benchmark::DoNotOptimize(ach.data());
  }
  state.SetBytesProcessed(SQUAD(state.iterations()) * SQUAD(CT_BIG));
}
BENCHMARK(Read4KStream)->Unit(benchmark::kMillisecond)->Iterations(5);

void Read4KSystem(benchmark::State &state) {
  const std::string &strPath = Files().bf_strBig;
  std::vector<char> ach(CT_CHUNK);
  for (auto _ : state) {
    const int hFile = open(strPath.c_str(), O_RDONLY);
    while (read(hFile, ach.data(), CT_CHUNK) > 0) {}
    close(hFile);
    benchmark::DoNotOptimize(ach.data());
  }
  state.SetBytesProcessed(SQUAD(state.iterations()) * SQUAD(CT_BIG));
}
BENCHMARK(Read4KSystem)->Unit(benchmark::kMillisecond)->Iterations(5);

void ReadAllLines(CStream &strm) {
  INDEX ctLines = 0;
  while (!strm.IsAtEOF()) {
    benchmark::DoNotOptimize(strm.ReadLine().Text());
    ctLines++;
  }
  benchmark::DoNotOptimize(ctLines);
}

// The lines of a text, their count and a digest of them in order, to tell
// whether two readers saw the same lines.
struct LinesDigest {
  size_t ld_ctLines = 0;
  unsigned long long ld_ullHash = 14695981039346656037ull;
  void Add(const char *pch, size_t ct) {
    for (size_t i = 0; i < ct; i++) ld_ullHash = (ld_ullHash ^ (unsigned char)pch[i]) * 1099511628211ull;
    ld_ullHash = (ld_ullHash ^ '\n') * 1099511628211ull;
    ld_ctLines++;
  }
  bool operator==(const LinesDigest &ld) const { return ld_ctLines == ld.ld_ctLines && ld_ullHash == ld.ld_ullHash; }
};

// The lines as std::getline splits the file, without the CR before each LF.
const LinesDigest &GetlineLines(void) {
  static const LinesDigest _ld = [] {
    LinesDigest ld;
    std::ifstream file(Files().bf_strLines, std::ios::binary);
    std::string strLine;
    while (std::getline(file, strLine)) {
      if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
      ld.Add(strLine.data(), strLine.size());
    }
    return ld;
  }();
  return _ld;
}

// Before the timed part and outside it: the stream's lines, against
// getline's. Reading them first also takes for each reader what a process
// pays once, not per pass (the pages of its first 32 MB block, which the
// system clears, the sector buffers, the inflater), which would otherwise
// fall on the first of the few timed passes of one row alone.
void CheckLines(benchmark::State &state, CStream &strm) {
  LinesDigest ld;
  while (!strm.IsAtEOF()) {
    const CString strLine = strm.ReadLine();
    ld.Add(strLine.Text(), size_t(strLine.Length()));
  }
  if (!(ld == GetlineLines())) state.SkipWithError("The stream's lines differ from std::getline's");
}

void LinesStreamDisk(benchmark::State &state) {
  const std::string strPath = Virtual(Files().bf_strLines);
  {
    CStream strm;
    strm.Open(strPath.c_str());
    CheckLines(state, strm);
  }
  for (auto _ : state) {
    CStream strm;
    strm.Open(strPath.c_str());
    ReadAllLines(strm);
  }
  state.SetBytesProcessed(SQUAD(state.iterations()) * SQUAD(CT_LINES_FILE));
}
BENCHMARK(LinesStreamDisk)->Unit(benchmark::kMillisecond)->Iterations(3);

void LinesStreamMemory(benchmark::State &state) {
  const std::string strPath = Virtual(Files().bf_strLines);
  {
    CStream strm;
    strm.LoadFileToMemory(strPath.c_str());
    CheckLines(state, strm);
  }
  for (auto _ : state) {
    CStream strm;
    strm.LoadFileToMemory(strPath.c_str());
    ReadAllLines(strm);
  }
  state.SetBytesProcessed(SQUAD(state.iterations()) * SQUAD(CT_LINES_FILE));
}
BENCHMARK(LinesStreamMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

void LinesStreamZip(benchmark::State &state) {
  Files();
  {
    CStream strm;
    strm.Open("zipped/lines.txt");
    CheckLines(state, strm);
  }
  for (auto _ : state) {
    CStream strm;
    strm.Open("zipped/lines.txt");
    ReadAllLines(strm);
  }
  state.SetBytesProcessed(SQUAD(state.iterations()) * SQUAD(CT_LINES_FILE));
}
BENCHMARK(LinesStreamZip)->Unit(benchmark::kMillisecond)->Iterations(3);

void LinesGetline(benchmark::State &state) {
  const std::string &strPath = Files().bf_strLines;
  for (auto _ : state) {
    std::ifstream file(strPath, std::ios::binary);
    std::string strLine;
    int ctLines = 0;
    while (std::getline(file, strLine)) {
      benchmark::DoNotOptimize(strLine.data());
      ctLines++;
    }
    benchmark::DoNotOptimize(ctLines);
  }
  state.SetBytesProcessed(SQUAD(state.iterations()) * SQUAD(CT_LINES_FILE));
  // The reference is read once, outside the timing.
  if (GetlineLines().ld_ctLines == 0) state.SkipWithError("std::getline read no lines");
}
BENCHMARK(LinesGetline)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv) {
  mdRegisterBuiltInTypes();
  Files();
  return bench::RunWithRatios(argc, argv,
                              {{"Read4KStream", "Read4KSystem"},
                               {"LinesStreamDisk", "LinesGetline"},
                               {"LinesStreamMemory", "LinesGetline"},
                               {"LinesStreamZip", "LinesStreamDisk"}});
}
