// Copies of Setup itself, started as child processes: which names restart
// from a copy in the temporary folder, what the copy gets, and that it is
// gone once it ends. A probe script that the copy's pre-action runs tells
// which program ran it and with what.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "installer/actions/installation_data.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/temp_tree.h"
#include "tests/support/zip_writer.h"

extern char **environ;

namespace {
// Sfx.sh runs first when the program carries its payload; Mark.sh only when
// a custom ini file was read; Probe.sh tells the test who ran it, then the
// run quits.
const char *const SETUP_INI =
    "[[Setup]]\n"
    "InstallMode.FirstDialog=Done\nUninstallMode.FirstDialog=Done\n"
    "PreAction00=Sfx\nPreAction01=Mark\nPreAction02=Probe\n"
    "[Sfx]\nConditionVar=SFXInstaller\nConditionValue=1\nRun=<SourceFolder>Sfx.sh\nWait=1\n"
    "[Probe]\nConditionVar=CustomIniFile\nConditionTerm=!=\nConditionValue=?\nRun=<SourceFolder>Probe.sh\nWait=1\n"
    "Quit=1\n"
    "[Done]\nClass=CInstallerDialog\n";
const char *const CUSTOM_INI =
    "[[Custom]]\n[Mark]\nConditionVar=CustomIniFile\nConditionTerm=!=\nConditionValue=?\nRun=<SourceFolder>Mark.sh\n"
    "Wait=1\n";

// Setup with its data archive appended, and with a payload archive behind
// that; each made once and copied under the names the tests need.
std::string MakeProgram(const std::string &strPath, bool bTwoArchives) {
  std::filesystem::copy_file(QUORVEL_SETUP_EXECUTABLE, strPath);
  CZipWriter zwData;
  zwData.AddFile("Setup.ini", SETUP_INI);
  std::ofstream ofs(strPath, std::ios::binary | std::ios::app);
  ofs << zwData.Finish();
  if (bTwoArchives) {
    CZipWriter zwPayload;
    zwPayload.AddFile("Bin/Game.txt", "payload");
    ofs << zwPayload.Finish();
  }
  return strPath;
}

const std::string &GetProgram(bool bTwoArchives) {
  static CTempTree tt;
  static const std::string strOne = MakeProgram(tt.Path("one"), false);
  if (!bTwoArchives) return strOne;
  static const std::string strTwo = MakeProgram(tt.Path("two"), true);
  return strTwo;
}

// What the probe saw of the program that ran it.
struct Probe {
  std::string pb_strProgram;
  std::string pb_strMode;
  std::vector<std::string> pb_astrArgs;  // after the program itself
  pid_t pb_pid = 0;
};

class InstallerRestart : public ::testing::Test {
protected:
  CTempTree ir_tt;

  void SetUp(void) override {
    ir_tt.MakeFolder("tmp");
    ir_tt.MakeFolder("Game/Bin");
    ASSERT_EQ(mkfifo(ir_tt.Path("Game/probe.fifo").c_str(), 0600), 0);
    Script("Probe.sh",
           "exe=$(readlink /proc/$PPID/exe)\n"
           "{ echo \"$exe\"; stat -c %a \"$exe\"; echo $PPID; tr '\\0' '\\n' < /proc/$PPID/cmdline; } > \"$(dirname "
           "\"$0\")/probe.fifo\"\n");
    Script("Sfx.sh", "echo sfx > \"$(dirname \"$0\")/sfx.txt\"\n");
    Script("Mark.sh", "echo custom > \"$(dirname \"$0\")/custom.txt\"\n");
  }
  void Script(const std::string &strName, const std::string &strBody) {
    ir_tt.WriteFile("Game/" + strName, "#!/bin/sh\n" + strBody);
    ASSERT_EQ(chmod(ir_tt.Path("Game/" + strName).c_str(), 0755), 0);
  }
  // The program under a name of the tree.
  std::string Place(const std::string &strName, bool bTwoArchives) {
    const std::string strPath = ir_tt.Path(strName);
    std::filesystem::copy_file(GetProgram(bTwoArchives), strPath);
    chmod(strPath.c_str(), 0755);
    return strPath;
  }
  // Starts the program, reads what the probe saw, waits for the program and
  // for the process that ran the probe; the program's exit code.
  int Run(const std::string &strProgram, const std::vector<std::string> &astrArgs, Probe &pb) {
    std::vector<std::string> astrEnv = {"TEMP=" + ir_tt.Path("tmp"), "SDL_VIDEODRIVER=offscreen",
                                        "QUORVEL_REGISTRY_DIR=" + ir_tt.Path("registry"),
                                        "XDG_CONFIG_HOME=" + ir_tt.Path("config"), "PATH=/usr/bin:/bin"};
    std::vector<char *> apchEnv, apchArgs;
    for (std::string &str : astrEnv) apchEnv.push_back(str.data());
    apchEnv.push_back(nullptr);
    std::string strProgramArg = strProgram;
    apchArgs.push_back(strProgramArg.data());
    std::vector<std::string> astrCopy = astrArgs;
    for (std::string &str : astrCopy) apchArgs.push_back(str.data());
    apchArgs.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, strProgram.c_str(), nullptr, nullptr, apchArgs.data(), apchEnv.data()), 0);

    // Opening the pipe waits for the probe to write into it.
    std::ifstream ifs(ir_tt.Path("Game/probe.fifo"));
    std::string strLine;
    std::getline(ifs, pb.pb_strProgram);
    std::getline(ifs, pb.pb_strMode);
    std::getline(ifs, strLine);
    pb.pb_pid = pid_t(std::stol(strLine));
    std::getline(ifs, strLine);  // the program itself
    while (std::getline(ifs, strLine)) pb.pb_astrArgs.push_back(strLine);

    // The prober's end, whether it is the program or its copy.
    const int hPid = int(syscall(SYS_pidfd_open, pb.pb_pid, 0));
    int iStatus = -1;
    EXPECT_EQ(waitpid(pid, &iStatus, 0), pid);
    if (hPid >= 0) {
      pollfd pfd = {hPid, POLLIN, 0};
      EXPECT_EQ(poll(&pfd, 1, -1), 1);
      close(hPid);
    }
    return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
  }
};
}  // namespace

TEST_F(InstallerRestart, SetupAndUninstallWithoutPayloadRunFromACopy) {
  const std::string strProgram = Place("Game/setup", false);
  Probe pb;
  EXPECT_EQ(Run(strProgram, {}, pb), 0);
  const std::string strCopy = ir_tt.Path("tmp/Tmp0000.setup.exe");
  EXPECT_EQ(pb.pb_strProgram, strCopy);
  EXPECT_EQ(pb.pb_strMode, "755");
  EXPECT_EQ(pb.pb_astrArgs, (std::vector<std::string>{ir_tt.Path("Game/")}));
  // Gone with its end; the program in place never ran the probe itself.
  EXPECT_FALSE(ir_tt.Exists("tmp/Tmp0000.setup.exe"));
  EXPECT_FALSE(ir_tt.Exists("Game/sfx.txt"));
}

TEST_F(InstallerRestart, TheCopyReadsTheCustomIniFile) {
  ir_tt.WriteFile("Extra/custom.ini", CUSTOM_INI);
  const std::string strProgram = Place("Game/setup", false);
  Probe pb;
  EXPECT_EQ(Run(strProgram, {ir_tt.Path("Extra/custom.ini")}, pb), 0);
  EXPECT_EQ(pb.pb_astrArgs, (std::vector<std::string>{ir_tt.Path("Game/"), ir_tt.Path("Extra/custom.ini")}));
  EXPECT_TRUE(ir_tt.Exists("Game/custom.txt"));
}

TEST_F(InstallerRestart, AnUninstallerSkipsAPlantedLinkAndAppendsToTheLog) {
  ir_tt.WriteFile("victim", "untouched");
  ASSERT_EQ(symlink(ir_tt.Path("victim").c_str(), ir_tt.Path("tmp/Tmp0000.UNINSTALL.exe").c_str()), 0);
  ir_tt.WriteFile("Game/Installation.log", "an earlier line\n");
  // An uninstaller reads the record its installation wrote; an empty one
  // undoes nothing.
  InstallerRegisterMetadata();
  CInstallationData *pid = new (mdGetType<CInstallationData>()) CInstallationData;
  mdSaveObjectToFile(("$" + ir_tt.Path("Game/Installation.dat")).c_str(),
                     CMetaPointer(mdGetType<CInstallationData>(), pid));
  memDeleteObject(pid);
  const std::string strProgram = Place("Game/Bin/UNINSTALL", false);
  Probe pb;
  EXPECT_EQ(Run(strProgram, {}, pb), 0);
  EXPECT_EQ(pb.pb_strProgram, ir_tt.Path("tmp/Tmp0001.UNINSTALL.exe"));
  // The installation's folder, without "Bin/".
  EXPECT_EQ(pb.pb_astrArgs, (std::vector<std::string>{ir_tt.Path("Game/")}));
  EXPECT_EQ(ir_tt.ReadFile("victim"), "untouched");
  EXPECT_TRUE(std::filesystem::is_symlink(ir_tt.Path("tmp/Tmp0000.UNINSTALL.exe")));
  EXPECT_FALSE(ir_tt.Exists("tmp/Tmp0001.UNINSTALL.exe"));
  const std::string strLog = ir_tt.ReadFile("Game/Installation.log");
  EXPECT_EQ(strLog.rfind("an earlier line\n", 0), 0u);
  EXPECT_NE(strLog.find("Executing action Probe."), std::string::npos);
}

TEST_F(InstallerRestart, OtherNamesAndSelfExtractingInstallersRunInPlace) {
  struct Case {
    const char *strName;
    bool bTwoArchives;
    bool bSfx;
  } const acases[] = {{"Game/Setup2", false, false}, {"Game/Setup", true, true}};
  for (const Case &c : acases) {
    const std::string strProgram = Place(c.strName, c.bTwoArchives);
    Probe pb;
    EXPECT_EQ(Run(strProgram, {}, pb), 0);
    EXPECT_EQ(pb.pb_strProgram, strProgram);
    EXPECT_TRUE(pb.pb_astrArgs.empty());
    EXPECT_EQ(ir_tt.Exists("Game/sfx.txt"), c.bSfx) << c.strName;
    std::filesystem::remove(strProgram);
  }
}

TEST_F(InstallerRestart, WithEveryNameTakenTheProgramRunsInPlace) {
  for (int i = 0; i <= 1001; i++) {
    char ach[64];
    snprintf(ach, sizeof(ach), "tmp/Tmp%04d.setup.exe", i);
    ir_tt.WriteFile(ach, "");
  }
  const std::string strProgram = Place("Game/setup", false);
  Probe pb;
  EXPECT_EQ(Run(strProgram, {}, pb), 0);
  EXPECT_EQ(pb.pb_strProgram, strProgram);
  EXPECT_EQ(ir_tt.ReadFile("tmp/Tmp1001.setup.exe"), "");
}
