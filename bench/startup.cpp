// Starting the installer: the sample installer, packed as the tests and the
// demo pack it (around the tests' driver, which ends the process at once
// when the first page, the language choice, has shown), from process start
// to that page, against a minimal SDL program of ours that opens a window of
// the installer's panel size, presents one frame and ends. Both run on the
// offscreen video driver, with a scratch home, temporary folder and
// registry store; each run checks that the installer reached its page.

#include "bench/support/ratio_reporter.h"
#include "os/os_process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct StartupScratch {
  std::filesystem::path ss_pathRoot;
  std::string ss_strSetup;
  std::string ss_strScript;
  std::string ss_strResult;

  StartupScratch(void) {
    ss_pathRoot = std::filesystem::temp_directory_path() /
                  ("quorvel-startup-bench-" +
                   std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (const char *strSub : {"home", "tmp", "registry", "programs", "package"}) {
      std::filesystem::create_directories(ss_pathRoot / strSub);
    }
    // The file name picks the mode: "Setup" installs.
    ss_strSetup = (ss_pathRoot / "package" / "Setup").string();
    std::filesystem::copy_file(QUORVEL_SAMPLE_PACKED, ss_strSetup);
    std::filesystem::permissions(ss_strSetup, std::filesystem::perms::owner_all);
    ss_strScript = (ss_pathRoot / "first-page.txt").string();
    std::ofstream(ss_strScript) << "page DlgLanguage\nquit\n";
    ss_strResult = (ss_pathRoot / "result.txt").string();

    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("HOME", (ss_pathRoot / "home").c_str(), 1);
    setenv("TEMP", (ss_pathRoot / "tmp").c_str(), 1);
    setenv("QUORVEL_REGISTRY_DIR", (ss_pathRoot / "registry").c_str(), 1);
    setenv("ProgramFiles", (ss_pathRoot / "programs").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
  }
  ~StartupScratch(void) {
    std::error_code ec;
    std::filesystem::remove_all(ss_pathRoot, ec);
  }
};

StartupScratch &Scratch(void) {
  static StartupScratch ss;
  return ss;
}

// Runs the program to its end; false when it could not start or failed.
bool RunToEnd(const char *strProgram, const char *const *apstrArgs) {
  std::string strError;
  const SQUAD slProcess = osStartProcess(strProgram, apstrArgs, strError);
  if (slProcess < 0) return false;
  return osWaitForProcess(slProcess) == 0;
}

void BM_SetupToFirstPage(benchmark::State &state) {
  StartupScratch &ss = Scratch();
  setenv("QUORVEL_DRIVER_SCRIPT", ss.ss_strScript.c_str(), 1);
  setenv("QUORVEL_DRIVER_RESULT", ss.ss_strResult.c_str(), 1);
  const char *const apstrArgs[] = {ss.ss_strSetup.c_str(), nullptr};
  for (auto _ : state) {
    std::filesystem::remove(ss.ss_strResult);
    if (!RunToEnd(ss.ss_strSetup.c_str(), apstrArgs)) {
      state.SkipWithError("Setup did not start or failed");
      break;
    }
    state.PauseTiming();
    std::ifstream ifs(ss.ss_strResult);
    std::stringstream sst;
    sst << ifs.rdbuf();
    state.ResumeTiming();
    if (sst.str().find("page DlgLanguage") == std::string::npos) {
      state.SkipWithError("Setup ended without showing its first page");
      break;
    }
  }
  unsetenv("QUORVEL_DRIVER_SCRIPT");
  unsetenv("QUORVEL_DRIVER_RESULT");
}

void BM_SdlWindowFirstFrame(benchmark::State &state) {
  Scratch();
  const char *const apstrArgs[] = {QUORVEL_STARTUP_PEER, "500", "375", nullptr};
  for (auto _ : state) {
    if (!RunToEnd(QUORVEL_STARTUP_PEER, apstrArgs)) {
      state.SkipWithError("the peer did not start or failed");
      break;
    }
  }
}

BENCHMARK(BM_SetupToFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_SdlWindowFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char **argv) {
  return bench::RunWithRatios(argc, argv,
                              {{"BM_SetupToFirstPage/real_time", "BM_SdlWindowFirstFrame/real_time"}});
}
