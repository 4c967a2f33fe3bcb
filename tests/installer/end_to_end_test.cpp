// The sample installer end to end: packed as it ships, installed, cancelled
// and uninstalled by a driver that presses keys and clicks as a user does.

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/memory/memory.h"
#include "core/system/registry.h"
#include "installer/actions/installation_data.h"
#include "installer/actions/record_file.h"
#include "tests/installer/end_to_end_fixture.h"
#include "tests/support/temp_tree.h"

namespace fs = std::filesystem;

using StringList = std::vector<std::string>;

namespace {
// Paths relative to the test's home folder. FreshEnglishInstall expects them to be there and
// ExpectNothingInstalled expects them gone, so a shortcut added to the sample belongs here to be
// checked both ways.
const StringList SHORTCUTS = {"Desktop/Quorvel Sample.desktop", "Desktop/Quorvel Sample on the web.desktop",
                              ".local/share/applications/Quorvel Sample.desktop"};

// Where the payload archive begins in a packed installer: the last
// archive's end record counts its directory from the archive's own start.
size_t PayloadStart(const std::string &strBytes) {
  // The search runs from the back because the packed installer holds two archives, the data and
  // after it the payload; the last end record is the payload's.
  const size_t iEnd = strBytes.rfind(std::string("PK\x05\x06", 4));
  // An end record has 22 fixed bytes, so this check also keeps the reads at +12 and +16 inside the
  // string. The result 0 stands for "no archive", which callers must rule out before they cut at
  // it.
  if (iEnd == std::string::npos || iEnd + 22 > strBytes.size()) return 0;
  // Zip numbers are little-endian. Each byte goes through uint8_t first, since a plain char of
  // 0x80 or more could be sign-extended and spoil the higher bits.
  auto Read32 = [&](size_t i) {
    return uint32_t(uint8_t(strBytes[i])) | uint32_t(uint8_t(strBytes[i + 1])) << 8 |
           uint32_t(uint8_t(strBytes[i + 2])) << 16 | uint32_t(uint8_t(strBytes[i + 3])) << 24;
  };
  // The field at +12 is the directory's size, the one at +16 its offset from the archive's start,
  // and the directory ends where the end record begins. With the record at 1500, a size of 100 and
  // an offset of 400, the directory starts at 1400 and the archive at 1000.
  return iEnd - Read32(iEnd + 12) - Read32(iEnd + 16);
}
}  // namespace

// Adds to the shared fixture one check for what an installation puts outside its folder. The
// destination folder is not part of that check, so tests look at it themselves.
class InstallerEndToEnd : public InstallerEndToEndFixture {
public:
  // Nothing of an installation outside what was there before.
  void ExpectNothingInstalled(void) {
    for (const std::string &str : SHORTCUTS) EXPECT_FALSE(fs::exists(Home(str))) << str;
    // Expects each value to be absent, so this suits tests that start without registry values. The
    // German test writes an older Version beforehand and therefore checks its values one by one.
    for (const std::string &str : E2E_REGISTRY_VALUES) EXPECT_EQ(RegistryValue(str), "(none)") << str;
  }
};

TEST_F(InstallerEndToEnd, FreshEnglishInstall) {
  InstallInEnglish();
  const std::string strDst = Destination();

  // The payload, less the other languages' read-me, byte for byte; the disk
  // file lands where the media list puts it.
  StringList astrExpected;
  // The expected list is built from the payload's source folder, so a file added to the sample is
  // checked without a change here, unless it is one that the English installation leaves out.
  for (const std::string &str : FilesUnder(QUORVEL_SAMPLE_PAYLOAD)) {
    if (str == "Docs/ReadMe_FRA.txt" || str == "Docs/ReadMe_DEU.txt") continue;
    // Takes off the six characters of a leading "Disk1/": "Disk1/Content/x.bin" is expected as
    // "Content/x.bin". A "Disk1/" further inside a path stays, as rfind from position 0 matches at
    // the start alone.
    const std::string strTarget = str.rfind("Disk1/", 0) == 0 ? str.substr(6) : str;
    astrExpected.push_back(strTarget);
    EXPECT_EQ(ttReadWholeFile(strDst + strTarget), ttReadWholeFile(QUORVEL_SAMPLE_PAYLOAD + str)) << str;
  }
  // These four come from the installation itself and have no counterpart in the payload folder.
  for (const char *str : {"Bin/Uninstall.exe", "Installation.dat", "Installation.log", "Read me.desktop"}) {
    astrExpected.push_back(str);
  }
  // The vectors are compared in order, and both the shortened Disk1 names and the four added ones
  // can stand out of place until sorted.
  std::sort(astrExpected.begin(), astrExpected.end());
  EXPECT_EQ(FilesUnder(strDst), astrExpected);
  struct stat st;
  ASSERT_EQ(stat((strDst + "Bin/sample-tool.sh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  // The uninstaller is the installer without its payload.
  const std::string strPacked = ttReadWholeFile(Package());
  const std::string strUninstaller = ttReadWholeFile(strDst + "Bin/Uninstall.exe");
  // Without this a start of 0 would make the next two checks compare the uninstaller with an empty
  // string.
  ASSERT_GT(PayloadStart(strPacked), 0u);
  EXPECT_EQ(strUninstaller.size(), PayloadStart(strPacked));
  // Compared inside EXPECT_TRUE, so that a difference does not print two whole executables into
  // the test's output.
  EXPECT_TRUE(strUninstaller == strPacked.substr(0, PayloadStart(strPacked)));

  for (const std::string &str : SHORTCUTS) EXPECT_TRUE(fs::exists(Home(str))) << str;
  EXPECT_FALSE(fs::exists(Home("Desktop/Quorvel Sample (old).desktop")));
  EXPECT_EQ(RegistryValue("InstallPath"), strDst);
  EXPECT_EQ(RegistryValue("Language"), "ENU");
  EXPECT_EQ(RegistryValue("UninstallString"), strDst + "Bin/Uninstall.exe");
  EXPECT_EQ(RegistryValue("Version"), "1.1");

  // The engine's form of an absolute path is a "$" before its first slash: "/tmp/x/" becomes
  // "$/tmp/x/". The object read belongs to this test, which deletes it below.
  CInstallationData *pid = insReadRecordFile(("$" + strDst + "Installation.dat").c_str());
  ASSERT_NE(pid, nullptr);
  EXPECT_EQ(pid->id_istStatus, IST_INPROGRESS);
  memDeleteObject(pid);
  // The log starts with the UTF-8 byte order mark.
  EXPECT_EQ(ttReadWholeFile(strDst + "Installation.log").substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(OpenedDocuments(), (StringList{strDst + "Docs/ReadMe_ENU.txt", "https://quorvel.example/sample/"}));
}

TEST_F(InstallerEndToEnd, UninstallerRemovesEverything) {
  InstallInEnglish();
  const DrivenRun dr = Drive(Destination() + "Bin/Uninstall.exe", {}, E2E_UNINSTALL);
  EXPECT_EQ(dr.dr_iExitCode, 0);
  // Two processes take part: the one started from the installation folder shows no page, and the
  // one with the temporary name shows them all and does the removing.
  ASSERT_EQ(dr.dr_aProcesses.size(), 2u);
  EXPECT_EQ(dr.dr_aProcesses[0].dp_strName, "Uninstall.exe");
  EXPECT_TRUE(dr.dr_aProcesses[0].dp_aPages.empty());
  EXPECT_EQ(dr.dr_aProcesses[1].dp_strName, "Tmp0000.Uninstall.exe");
  EXPECT_EQ(dr.dr_aProcesses[1].dp_iExitCode, 0);
  EXPECT_EQ(dr.dr_aProcesses[1].PageNames(), E2E_UNINSTALL_PAGES);

  EXPECT_FALSE(fs::exists(Destination()));
  ExpectNothingInstalled();
  // The temporary folder must be empty as well, so the uninstallation may not leave files of its
  // own there.
  EXPECT_EQ(FilesUnder(e2e_tt.Path("tmp")), StringList());
  EXPECT_EQ(FindInTree("CodeGuard"), StringList());
}

// A German installation over an older one: German pages, and an uninstall
// that gives the older one back.
TEST_F(InstallerEndToEnd, GermanInstallOverAnOlderOneAndBack) {
  // Both the file and the registry value must exist before the installation, because the test is
  // about their being replaced and later given back.
  e2e_tt.WriteFile("programs/QuorvelSample/Content/Config.txt", "original");
  ASSERT_TRUE(sysRegWriteString("HKEY_CURRENT_USER\\Software\\Quorvel\\Sample\\Version", "1.0"));
  // The script's click on the last page ticks the box that starts the tool; the tool's log,
  // checked below, shows that the click met it.
  const DrivenRun dr = Drive(Package(), {},
                             std::string(E2E_GERMAN_TO_READY) +
                             "key Enter\n"
                             "page DlgFinish\n"
                             "click 185 177\n"
                             "key Alt+F\n");
  ASSERT_EQ(dr.dr_iExitCode, 0);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  const DrivenProcess &dp = dr.dr_aProcesses[0];
  ASSERT_EQ(dp.PageNames(), E2E_INSTALL_PAGES);
  // The language page comes before the choice is made, so its title is English even in this run.
  EXPECT_EQ(dp.TitleOf("DlgLanguage"), "Choose a language");
  EXPECT_EQ(dp.TitleOf("DlgWelcome"), "Willkommen beim Quorvel-Beispiel 1.1");
  EXPECT_EQ(dp.TitleOf("DlgLicense"), "Lizenzvertrag");
  EXPECT_EQ(dp.TitleOf("DlgInstalling"), "Installation läuft");
  EXPECT_EQ(dp.TitleOf("DlgFinish"), "Das Quorvel-Beispiel ist installiert");
  EXPECT_EQ(e2e_tt.ReadFile("programs/QuorvelSample/Content/Config.txt"), "patched\n");
  EXPECT_TRUE(fs::exists(Destination() + "Docs/ReadMe_DEU.txt"));
  EXPECT_FALSE(fs::exists(Destination() + "Docs/ReadMe_ENU.txt"));
  EXPECT_EQ(RegistryValue("Version"), "1.1");
  EXPECT_EQ(RegistryValue("Language"), "DEU");
  // "Start the tool", ticked on the last page, ran the installed tool.
  EXPECT_EQ(ttReadWholeFile(Home("sample-tool.log")), "sample-tool ran\n");
  EXPECT_EQ(OpenedDocuments(), (StringList{Destination() + "Docs/ReadMe_DEU.txt", "https://quorvel.example/sample/"}));

  const DrivenRun drUninstall = Drive(Destination() + "Bin/Uninstall.exe", {}, E2E_UNINSTALL);
  EXPECT_EQ(drUninstall.dr_iExitCode, 0);
  ASSERT_EQ(drUninstall.dr_aProcesses.size(), 2u);
  EXPECT_EQ(drUninstall.dr_aProcesses[1].PageNames(), E2E_UNINSTALL_PAGES);
  EXPECT_EQ(drUninstall.dr_aProcesses[1].TitleOf("DlgUninstall"), "Das Quorvel-Beispiel entfernen");
  // The folder itself survives because the older file is back in it; nothing the installation
  // added may remain beside it.
  EXPECT_EQ(FilesUnder(Destination()), StringList{"Content/Config.txt"});
  EXPECT_EQ(e2e_tt.ReadFile("programs/QuorvelSample/Content/Config.txt"), "original");
  // Version had a value before and gets it back, while InstallPath had none and must disappear.
  EXPECT_EQ(RegistryValue("Version"), "1.0");
  EXPECT_EQ(RegistryValue("InstallPath"), "(none)");
  EXPECT_EQ(FindInTree("quorvel-backup"), StringList());
}

TEST_F(InstallerEndToEnd, InstallCancelledWhileInstallingLeavesNothing) {
  const DrivenRun dr = Drive(Package(), {},
                             E2EInstallUntilTheLastPage("page DlgInstalling\n"
                                                        "key Escape\n"
                                                        "box Are you sure\n"
                                                        "key Alt+Y\n"
                                                        "page DlgFailed\n"
                                                        "key Enter\n"));
  EXPECT_EQ(dr.dr_iExitCode, 0);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  const StringList astrPages = dr.dr_aProcesses[0].PageNames();
  // Calling back() on an empty vector is undefined, so the test stops here if no page was seen.
  ASSERT_FALSE(astrPages.empty());
  EXPECT_EQ(astrPages.back(), "DlgFailed");
  // Shows that the cancelling happened during the copying and not on an earlier page, which would
  // also leave nothing behind.
  EXPECT_NE(std::find(astrPages.begin(), astrPages.end(), "DlgInstalling"), astrPages.end());
  EXPECT_FALSE(fs::exists(Destination()));
  ExpectNothingInstalled();
  EXPECT_EQ(OpenedDocuments(), StringList());
}

// A running game is named, ended and the check repeated; a folder holding
// an older release is refused until another one is typed. The game is
// looked for under this test's folder only, and under a name that the
// sample's own pattern does not match: every other setup started on the
// machine meanwhile, by other tests, goes on undisturbed.
TEST_F(InstallerEndToEnd, RunningGameAndForbiddenFolder) {
  e2e_tt.MakeFolder("games");
  // A copy of sleep serves as the game: it has a name and path of its own and ends by itself after
  // 60 seconds, so a test that stops early leaves no process for long.
  fs::copy_file("/bin/sleep", e2e_tt.Path("games/SampleGame2"));
  fs::permissions(e2e_tt.Path("games/SampleGame2"), fs::perms(0755), fs::perm_options::replace);
  // The path is written with its symbolic links resolved, so that it names the real file even if
  // the temporary folder is reached through a link.
  e2e_tt.WriteFile("games/OnlyThisGame.ini",
                   "[[OnlyThisGame]]\nApplicationsThatMustBeClosed=" +
                       fs::canonical(e2e_tt.Path("games/SampleGame2")).string() + ":*\n");
  // The argument array wants writable char pointers, hence named strings that are not const and
  // live past the spawn.
  std::string strGame = e2e_tt.Path("games/SampleGame2"), strSeconds = "60";
  char *apchArgs[] = {strGame.data(), strSeconds.data(), nullptr};
  pid_t pidGame = -1;
  ASSERT_EQ(posix_spawn(&pidGame, strGame.c_str(), nullptr, nullptr, apchArgs, environ), 0);
  // The driver's "kill" command reads the process number from this file, so it must be written
  // before Drive starts.
  e2e_tt.WriteFile("game.pid", std::to_string(pidGame));
  // This marker makes the default folder count as an older release, which brings up the second
  // box.
  e2e_tt.WriteFile("programs/QuorvelSample/Bin/OldVersion.marker", "1.0");

  const DrivenRun dr = Drive(Package(), {e2e_tt.Path("games/OnlyThisGame.ini")},
                             "box following applications are running\n"
                             "kill @ROOT@game.pid\n"
                             "key Enter\n"
                             "page DlgLanguage\n"
                             "key Enter\n"
                             "page DlgWelcome\n"
                             "key Enter\n"
                             "page DlgLicense\n"
                             "key Alt+A\n"
                             "key Alt+N\n"
                             "page DlgFolder\n"
                             "key Enter\n"
                             "box not compatible\n"
                             "key Enter\n"
                             "click 200 170\n"
                             "key Ctrl+A\n"
                             "type @ROOT@elsewhere/QuorvelSample/\n"
                             "key Alt+N\n"
                             "page DlgTasks\n"
                             "key Enter\n"
                             "page DlgReady\n"
                             "key Enter\n"
                             "page DlgFinish\n"
                             "key Enter\n");
  int iStatus = 0;
  // The game is this test's child and stays a zombie until collected here, so the installer's
  // repeated check must not take a zombie for a running game. Had the kill failed, the wait would
  // end with the 60 seconds and the signal check below would fail.
  waitpid(pidGame, &iStatus, 0);
  EXPECT_TRUE(WIFSIGNALED(iStatus) && WTERMSIG(iStatus) == SIGKILL);
  EXPECT_EQ(dr.dr_iExitCode, 0);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  const DrivenProcess &dp = dr.dr_aProcesses[0];
  ASSERT_EQ(dp.dp_astrBoxes.size(), 2u);
  // The driver joins a box's lines with " | ", so this finds the game's name on a line of its own,
  // without its path.
  EXPECT_NE(dp.dp_astrBoxes[0].find("| SampleGame2 |"), std::string::npos) << dp.dp_astrBoxes[0];
  EXPECT_EQ(dp.dp_astrBoxes[1], "That version of the application is not compatible with this patch.");
  // The refusal keeps the user on the folder page, so the page list is that of an undisturbed
  // installation.
  EXPECT_EQ(dp.PageNames(), E2E_INSTALL_PAGES);
  // The refused folder must be untouched: the marker is still there and nothing was copied beside
  // it.
  EXPECT_EQ(FilesUnder(Destination()), StringList{"Bin/OldVersion.marker"});
  EXPECT_TRUE(fs::exists(e2e_tt.Path("elsewhere/QuorvelSample/Content/Data_001.bin")));
  EXPECT_EQ(RegistryValue("InstallPath"), e2e_tt.Path("elsewhere/QuorvelSample/"));
}

// The start menu: its tool button does nothing before an installation and
// starts the installed tool after one; Quit ends the program.
TEST_F(InstallerEndToEnd, MenuStartsTheToolOnlyWhenInstalled) {
  const std::string strLauncher = std::string(QUORVEL_SAMPLE_SOURCE) + "Launcher.ini";
  // The first click is on the tool button, the second on Quit. The same script runs before and
  // after the installation, so a different outcome comes from the installed state alone.
  const char *const strMenu =
      "page DlgMenu\n"
      "click 380 215\n"
      "click 380 265\n";
  const DrivenRun drBefore = Drive(Package(), {strLauncher}, strMenu);
  EXPECT_EQ(drBefore.dr_iExitCode, 0);
  ASSERT_EQ(drBefore.dr_aProcesses.size(), 1u);
  EXPECT_EQ(drBefore.dr_aProcesses[0].PageNames(), StringList{"DlgMenu"});
  EXPECT_FALSE(fs::exists(Home("sample-tool.log")));

  InstallInEnglish();
  const DrivenRun drAfter = Drive(Package(), {strLauncher}, strMenu);
  EXPECT_EQ(drAfter.dr_iExitCode, 0);
  EXPECT_EQ(ttReadWholeFile(Home("sample-tool.log")), "sample-tool ran\n");
}

namespace {
struct PackedEntry {
  std::string pe_strName;
  uint32_t pe_ulMode;  // Unix mode; 0 when not made on Unix
  uint32_t pe_ulTime;  // DOS date and time
};

// The entries of the archive that ends the bytes, from its directory.
std::vector<PackedEntry> LastArchiveEntries(const std::string &strBytes) {
  std::vector<PackedEntry> ape;
  const size_t iEnd = strBytes.rfind(std::string("PK\x05\x06", 4));
  if (iEnd == std::string::npos) return ape;
  // Reads ct bytes as a little-endian number, from the highest down: the bytes 34 12 give 0x12,
  // then 0x1234.
  auto Read = [&](size_t i, int ct) {
    uint32_t ul = 0;
    for (int j = ct - 1; j >= 0; j--) ul = ul << 8 | uint8_t(strBytes[i + j]);
    return ul;
  };
  // Counting back from the end record by the directory's size works whatever stands before the
  // archive, here the executable.
  size_t i = iEnd - Read(iEnd + 12, 4);
  // A directory entry has 46 fixed bytes before its name. The loop ends at the end record or at
  // the first bytes without an entry's signature.
  while (i + 46 <= iEnd && strBytes.compare(i, 4, "PK\x01\x02", 4) == 0) {
    // The high byte of the "made by" field names the system, 3 being Unix. For other systems the
    // upper half of the attributes is not a Unix mode, so the mode is given as 0.
    const bool bUnix = (Read(i + 4, 2) >> 8) == 3;
    ape.push_back({strBytes.substr(i + 46, Read(i + 28, 2)), bUnix ? Read(i + 38, 4) >> 16 : 0, Read(i + 12, 4)});
    // Name, extra field and comment follow the fixed part, each with its own length. An 8-byte
    // name with a 24-byte extra field and no comment makes a step of 78.
    i += 46 + Read(i + 28, 2) + Read(i + 30, 2) + Read(i + 32, 2);
  }
  return ape;
}

// Gives the packer's exit code, or -1 if bash could not be started or was ended by a signal.
int RunPacker(const std::vector<std::string> &astrArgs) {
  std::vector<std::string> astr = {"bash", QUORVEL_PACK_INSTALLER};
  astr.insert(astr.end(), astrArgs.begin(), astrArgs.end());
  std::vector<char *> apch;
  // These pointers lead into the strings of astr, which must not grow or change from here on until
  // the spawn.
  for (std::string &str : astr) apch.push_back(str.data());
  apch.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "bash", nullptr, nullptr, apch.data(), environ) != 0) return -1;
  int iStatus = 0;
  waitpid(pid, &iStatus, 0);
  return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
}
}  // namespace

// The packer makes the same bytes from the same files whenever and by
// whomever they were made: names sorted, one time for all, execute bits kept.
TEST(InstallerEndToEndPacking, SameFilesGiveTheSameInstaller) {
  CTempTree tt;
  tt.WriteFile("exe", "an executable image");
  tt.WriteFile("data/b.ini", "[[B]]\n");
  tt.WriteFile("data/a.ini", "[[A]]\n");
  tt.WriteFile("more/Images/x.tga", "picture");
  tt.WriteFile("payload/Bin/tool.sh", "#!/bin/sh\n");
  fs::permissions(tt.Path("payload/Bin/tool.sh"), fs::perms(0700), fs::perm_options::replace);
  // Two data folders go into one archive, which shows that the packer merges them; the payload
  // gets an archive of its own.
  const std::vector<std::string> astrTrees = {"--data", tt.Path("data"), tt.Path("more"), "--payload",
                                              tt.Path("payload")};
  auto Pack = [&](const std::string &strOut) {
    std::vector<std::string> astr = {tt.Path(strOut), tt.Path("exe")};
    astr.insert(astr.end(), astrTrees.begin(), astrTrees.end());
    return RunPacker(astr);
  };
  ASSERT_EQ(Pack("first"), 0);
  // Other times and another umask on the same files.
  fs::last_write_time(tt.Path("data/a.ini"), fs::file_time_type::clock::now() - std::chrono::hours(30));
  // Sets a mode that differs from the first run's. The packed mode checked below is 0644 all the
  // same.
  fs::permissions(tt.Path("data/b.ini"), fs::perms(0600), fs::perm_options::replace);
  ASSERT_EQ(Pack("second"), 0);
  const std::string strPacked = tt.ReadFile("first");
  EXPECT_TRUE(strPacked == tt.ReadFile("second"));
  // The executable comes first and unchanged; its text is 19 characters long.
  EXPECT_EQ(strPacked.substr(0, 19), "an executable image");

  const std::vector<PackedEntry> apePayload = LastArchiveEntries(strPacked);
  // With the payload cut off, the data archive becomes the last one, so the same function can read
  // it.
  const std::vector<PackedEntry> apeData = LastArchiveEntries(strPacked.substr(0, PayloadStart(strPacked)));
  StringList astrData, astrPayload;
  for (const PackedEntry &pe : apeData) astrData.push_back(pe.pe_strName);
  for (const PackedEntry &pe : apePayload) astrPayload.push_back(pe.pe_strName);
  // Sorted by byte value, capitals come before small letters: "Images/" precedes "a.ini" although
  // it comes from the second folder.
  EXPECT_EQ(astrData, (StringList{"Images/", "Images/x.tga", "a.ini", "b.ini"}));
  EXPECT_EQ(astrPayload, (StringList{"Bin/", "Bin/tool.sh"}));
  ASSERT_EQ(apePayload.size(), 2u);
  // The file was 0700 and is packed as 0755: the owner's execute bit decides, and the other bits
  // are made uniform.
  EXPECT_EQ(apePayload[1].pe_ulMode & 0777, 0755u);
  EXPECT_EQ(apeData[3].pe_ulMode & 0777, 0644u);
  for (const PackedEntry &pe : apeData) EXPECT_EQ(pe.pe_ulTime, apePayload[0].pe_ulTime) << pe.pe_strName;

  // A folder that is not there packs nothing and leaves no file behind.
  EXPECT_NE(RunPacker({tt.Path("third"), tt.Path("exe"), "--data", tt.Path("none"), "--payload", tt.Path("payload")}),
            0);
  EXPECT_FALSE(tt.Exists("third"));
}
