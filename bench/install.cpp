// Installing a 300 MB payload (one 200 MB file and 3,000 small ones) from
// the installer's appended archive with the copy actions, run by the
// installing page on the offscreen window, against "unzip -q -d" of the same
// archive into a fresh folder. The installation writes no record (no
// uninstaller), so the one volume sync that precedes a record is not part of
// what is measured; unzip syncs nothing either.

#include "bench/support/ratio_reporter.h"
#include "core/files/archive_table.h"
#include "core/files/virtual_paths.h"
#include "core/files/zip_archives.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/modules/dynamic_module.h"
#include "core/resources/meta_file_type.h"
#include "engine/core/engine_metadata.h"
#include "installer/actions/installation_data.h"
#include "installer/dialogs/installing_page.h"
#include "installer/installer_instance.h"
#include "installer/startup.h"
#include "os/os_process.h"
#include "platform/textures/tga_file_type.h"
#include "tests/support/zip_writer.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
constexpr int BENCH_SMALL_FILES = 3000;
// The total of all the small files, not the size of one: each gets 104,857,600 / 3,000 = 34,952
// bytes, and the division drops 1,600 bytes overall.
constexpr size_t BENCH_SMALL_SIZE = 100u << 20;
constexpr size_t BENCH_LARGE_FILE = 200u << 20;

struct BenchPayload {
  std::filesystem::path bp_pathRoot;
  std::string bp_strArchive;
  CInstallerInstance *bp_pins = nullptr;

  BenchPayload(void) {
    // The clock count gives every run its own folder, so leftovers of an interrupted run do not
    // get in the way.
    bp_pathRoot =
        std::filesystem::temp_directory_path() /
        ("quorvel-install-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(bp_pathRoot / "Bin");
    CZipWriter zw;
    std::string strList;
    for (int i = 0; i < BENCH_SMALL_FILES; i++) {
      // Spreads the files over 30 folders of 100 each; file 61 becomes Payload/1/file61.dat.
      const std::string strName = "Payload/" + std::to_string(i % 30) + "/file" + std::to_string(i) + ".dat";
      zw.AddFile(strName, zwNoise(BENCH_SMALL_SIZE / BENCH_SMALL_FILES, uint32_t(i)), 0);
      strList += strName + "\n";
    }
    zw.AddFile("Payload/Levels.gro", zwNoise(BENCH_LARGE_FILE, 7), 0);
    strList += "Payload/Levels.gro\n";
    const std::string strZip = zw.Finish();
    bp_strArchive = (bp_pathRoot / "payload.zip").string();
    // Each stream is a temporary that closes at the end of its statement, so both copies are
    // complete on disk before the mount below and before unzip opens the archive.
    std::ofstream(bp_strArchive, std::ios::binary).write(strZip.data(), std::streamsize(strZip.size()));
    std::ofstream(bp_pathRoot / "Bin/Setup", std::ios::binary).write(strZip.data(), std::streamsize(strZip.size()));
    std::ofstream(bp_pathRoot / "MediaList.lst") << strList;

    // The final 0 keeps a video driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    mdRegisterBuiltInTypes();
    resCreateMetaFileType();
    modCreateModuleFileType();
    texRegisterTGALoader();
    mdRegisterCoreMetadata();
    mdRegisterEngineMetadata();
    filInitPaths();
    insRegisterModule();
    insLoadGuiModule();
    filSetRootDirectory((bp_pathRoot.string() + "/").c_str());
    // The skin the build made stands where the installer's data has it.
    std::filesystem::create_directory_symlink(QUORVEL_SKIN_DIR "Content", bp_pathRoot / "Content");
    // This mount happens once, outside the measured loop, and lasts until the destructor; unzip
    // opens the archive anew in every iteration.
    filMountArchivesFor((bp_pathRoot / "Bin/Setup").string().c_str(), TRUE, FALSE);

    bp_pins = new (mdGetType<CInstallerInstance>()) CInstallerInstance;
    bp_pins->SetSetting("SFXInstaller", "1");
    bp_pins->SetSetting("DontCreateUninstaller", "1");
    // A native path with "$" in front. It must stay the Game folder that BM_InstallingPage removes
    // between iterations.
    bp_pins->SetSetting("DestinationFolder", ("$" + (bp_pathRoot / "Game").string() + "/").c_str());
    // The "Install" prefix is the name that BM_InstallingPage passes to CreateDialog.
    bp_pins->SetSetting("Install.Class", "CInsDlgInstalling");
    bp_pins->SetSetting("Install.NextAsFinish", "1");
    bp_pins->SetupWindow();
    std::printf("payload: %zu MB in %d files\n", strZip.size() >> 20, BENCH_SMALL_FILES + 1);
  }
  // Runs at program exit, as the payload is a static. The archives are let go before their files
  // are deleted; remove_all takes away the Content link itself, not the skin folder it points to.
  ~BenchPayload(void) {
    filSetArchiveTable(nullptr);
    filUnmountArchives();
    std::filesystem::remove_all(bp_pathRoot);
  }
};

// Built on the first call, which both benchmarks make before their loop, so the setup is not timed
// and the two share one archive.
BenchPayload &Payload(void) {
  static BenchPayload s_bp;
  return s_bp;
}

void BM_InstallingPage(benchmark::State &state) {
  BenchPayload &bp = Payload();
  for (auto _ : state) {
    // Each iteration starts from new installation data, so the status tested below cannot be left
    // over from the previous one.
    if (bp.bp_pins->ins_pidData != nullptr) memDeleteObject(bp.bp_pins->ins_pidData);
    bp.bp_pins->ins_pidData = new (mdGetType<CInstallationData>()) CInstallationData;
    bp.bp_pins->CreateDialog("Install");
    bp.bp_pins->GetDialog()->Run();
    if (bp.bp_pins->ins_pidData->id_istStatus != IST_INSTALLED) {
      state.SkipWithError("the installation failed");
      break;
    }
    state.PauseTiming();
    // Removed off the clock, so that every iteration creates its files instead of replacing
    // existing ones.
    std::filesystem::remove_all(bp.bp_pathRoot / "Game");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BENCH_LARGE_FILE + BENCH_SMALL_SIZE));
}

void BM_UnzipToFolder(benchmark::State &state) {
  BenchPayload &bp = Payload();
  const std::string strFolder = (bp.bp_pathRoot / "Unzipped").string();
  // The array borrows the text of both strings, which must stay unchanged while the loop runs; the
  // null ends the list.
  const char *apstrArgs[] = {"unzip", "-q", "-d", strFolder.c_str(), bp.bp_strArchive.c_str(), nullptr};
  for (auto _ : state) {
    std::string strError;
    const SQUAD slProcess = osStartProcess("unzip", apstrArgs, strError);
    // A negative handle means the start failed, and the wait is then skipped; a nonzero exit code
    // also ends the benchmark.
    if (slProcess < 0 || osWaitForProcess(slProcess) != 0) {
      state.SkipWithError("unzip failed or is not installed");
      break;
    }
    state.PauseTiming();
    // Without this, unzip would find the files of the previous iteration and ask whether to
    // overwrite them.
    std::filesystem::remove_all(strFolder);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BENCH_LARGE_FILE + BENCH_SMALL_SIZE));
}

// Wall time is compared because unzip works in a child process, whose processor time this
// process's own clock does not count.
BENCHMARK(BM_InstallingPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UnzipToFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}  // namespace

int main(int argc, char **argv) {
  return bench::RunWithRatios(argc, argv, {{"BM_InstallingPage/real_time", "BM_UnzipToFolder/real_time"}});
}
