/*
 * Runs the packed sample installer as a real process inside a temporary tree and turns what its
 * driver wrote into structures the tests compare. Prepare comes first, as it lays out the tree and
 * redirects the registry variable; Restore puts that variable back at the end. Start numbers a
 * run, writes its script and spawns it, and Finish waits for its processes and parses the result
 * file. The run number ties script, log and result together, so runs can go on beside each other.
 * The other helpers cut scripts, damage the package and read back what a run left behind.
 */
#include "tests/installer/end_to_end_fixture.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "core/system/registry.h"
#include "tests/installer/installer_fixture.h"

namespace fs = std::filesystem;

// Does not wait for DlgUninstalling, though E2E_UNINSTALL_PAGES expects that page to be shown
// between these two.
const char *const E2E_UNINSTALL =
    "page DlgUninstall\n"
    "key Enter\n"
    "page DlgUninstallDone\n"
    "key Enter\n";

namespace {
// The stand-in for the desktop's opener: notes its arguments and ends.
const char *const FAKE_OPENER =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$*\" >> \"$(dirname \"$0\")/../xdg-open.log\"\n";

std::string Replaced(std::string str, const std::string &strWhat, const std::string &strWith) {
  // The search goes on behind the inserted text, so a replacement that holds strWhat itself cannot
  // make this loop forever.
  for (size_t i = str.find(strWhat); i != std::string::npos; i = str.find(strWhat, i + strWith.size())) {
    str.replace(i, strWhat.size(), strWith);
  }
  return str;
}

// A "process" line opens a new entry and the lines after it belong to that entry, so their order
// in the file matters.
std::vector<DrivenProcess> ParseResult(const std::string &strText) {
  std::vector<DrivenProcess> adp;
  std::istringstream iss(strText);
  std::string strLine;
  while (std::getline(iss, strLine)) {
    if (strLine.rfind("process ", 0) == 0) {
      DrivenProcess dp;
      // The last space splits off the exit code, so a name may hold spaces: "process Setup 0" has
      // it at 13, which gives the name "Setup" (5 characters from 8) and the code 0.
      const size_t iSpace = strLine.rfind(' ');
      dp.dp_strName = strLine.substr(8, iSpace - 8);
      dp.dp_iExitCode = std::atoi(strLine.c_str() + iSpace + 1);
      adp.push_back(dp);
    } else if (adp.empty()) {
      // Without a process to belong to, a line is dropped; back() on the empty vector would be
      // undefined.
      continue;
    } else if (strLine.rfind("page ", 0) == 0) {
      const size_t iTab = strLine.find('\t');
      // Without a tab, iTab - 5 is still a huge count, which substr cuts at the line's end: the
      // whole rest is the name and the title stays empty.
      adp.back().dp_aPages.emplace_back(strLine.substr(5, iTab - 5),
                                        iTab == std::string::npos ? "" : strLine.substr(iTab + 1));
    } else if (strLine.rfind("says ", 0) == 0) {
      const size_t iTab = strLine.find('\t');
      adp.back().dp_aTexts.emplace_back(strLine.substr(5, iTab - 5),
                                        iTab == std::string::npos ? "" : strLine.substr(iTab + 1));
    } else if (strLine.rfind("box ", 0) == 0) {
      adp.back().dp_astrBoxes.push_back(strLine.substr(4));
    } else {
      adp.back().dp_astrOther.push_back(strLine);
    }
  }
  return adp;
}
}  // namespace

bool E2EPicture::Ink(int x, int y) const {
  const uint32_t ul = At(x, y);
  // Dark means that the three channels average below 128 (3 * 128 = 384); alpha does not count.
  // 0xFF7F7F7F adds up to 381 and is ink, 0xFF808080 gives 384 and is not.
  return ((ul >> 16) & 0xFF) + ((ul >> 8) & 0xFF) + (ul & 0xFF) < 384;
}

// The range runs from x0 up to but not including x1 and has to lie within the picture, since At
// does no range check.
bool E2EPicture::RowHasInk(int y, int x0, int x1) const {
  for (int x = x0; x < x1; x++) {
    if (Ink(x, y)) return true;
  }
  return false;
}

bool E2EPicture::ColumnHasInk(int x, int y0, int y1) const {
  for (int y = y0; y < y1; y++) {
    if (Ink(x, y)) return true;
  }
  return false;
}

int E2EPicture::TextLines(int x0, int y0, int x1, int y1) const {
  int ct = 0;
  bool bIn = false;
  for (int y = y0; y < y1; y++) {
    const bool bInk = RowHasInk(y, x0, x1);
    // Counts only the step from a blank row to an inked one: ink in rows 10 to 18 and 24 to 32
    // makes 2. A single blank row ends a group, and a group already under way at y0 counts too.
    if (bInk && !bIn) ct++;
    bIn = bInk;
  }
  return ct;
}

E2EPicture E2ELoadPicture(const std::string &strPath) {
  E2EPicture pic;
  SDL_Surface *psur = SDL_LoadBMP(strPath.c_str());
  if (psur == nullptr) return pic;
  // Whatever format the file has, the pixels become 0xAARRGGBB words, which At and Ink rely on.
  // The result is a separate surface, so the loaded one can be freed at once.
  SDL_Surface *psurArgb = SDL_ConvertSurfaceFormat(psur, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(psur);
  if (psurArgb == nullptr) return pic;
  pic.pic_iWidth = psurArgb->w;
  pic.pic_iHeight = psurArgb->h;
  for (int y = 0; y < psurArgb->h; y++) {
    // Rows are found by the pitch, counted in bytes, because a surface may pad its rows; the copy
    // is packed, as At expects.
    const uint32_t *pul = reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(psurArgb->pixels) +
                                                             size_t(y) * psurArgb->pitch);
    pic.pic_aulPixels.insert(pic.pic_aulPixels.end(), pul, pul + psurArgb->w);
  }
  SDL_FreeSurface(psurArgb);
  return pic;
}

// Drops each '|' and not just those of line breaks, so the text compared with the result must be
// squeezed as well.
std::string E2ESqueezed(const std::string &str) {
  std::string strOut;
  for (char ch : str) {
    if (ch != ' ' && ch != '|' && ch != '\n') strOut += ch;
  }
  return strOut;
}

// Cuts from the line of DlgFinish to the script's end, so the keys meant for that page go too and
// strInstead has to bring its own. The script must name the page, as erase throws when find
// returns npos.
std::string E2EInstallUntilTheLastPage(const std::string &strInstead) {
  std::string str = E2EEnglishInstall();
  str.erase(str.find("page DlgFinish"));
  return str + strInstead;
}

const char *const E2E_GERMAN_TO_READY =
    "page DlgLanguage\n"
    "key Alt+D\n"
    "key Alt+N\n"
    "page DlgWelcome\n"
    "key Alt+W\n"
    "page DlgLicense\n"
    "key Alt+S\n"
    "key Alt+W\n"
    "page DlgFolder\n"
    "key Enter\n"
    "page DlgTasks\n"
    "key Enter\n"
    "page DlgReady\n";

// A failed ASSERT leaves only this function; a caller that must not go on has to check
// HasFatalFailure itself.
void InstallerEndToEndFixture::InstallInEnglish(void) {
  const DrivenRun dr = Drive(Package(), {}, E2EEnglishInstall());
  ASSERT_EQ(dr.dr_iExitCode, 0);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  ASSERT_EQ(dr.dr_aProcesses[0].PageNames(), E2E_INSTALL_PAGES);
}

// Uses EXPECT because ASSERT cannot return a value; the explicit size check keeps the accesses to
// the first process in range. strPrograms is relative to the tree's folder.
std::vector<std::string> InstallerEndToEndFixture::InstallInEnglishInto(const std::string &strPrograms) {
  Started st = Start(Package(), {}, E2EEnglishInstall(), "", {"ProgramFiles=" + e2e_tt.Path(strPrograms)});
  const DrivenRun dr = Finish(st);
  EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
  EXPECT_EQ(dr.dr_aProcesses.size(), 1u) << RunLog(st);
  if (dr.dr_aProcesses.size() != 1u) return {};
  EXPECT_EQ(dr.dr_aProcesses[0].PageNames(), E2E_INSTALL_PAGES) << RunLog(st);
  return dr.dr_aProcesses[0].TextsOf("DlgFinish");
}

// Gives an empty string when the script file cannot be opened.
std::string E2EEnglishInstall(void) {
  std::ifstream ifs(std::string(QUORVEL_SAMPLE_SOURCE) + "scripts/english-install.txt");
  return std::string(std::istreambuf_iterator<char>(ifs), std::istreambuf_iterator<char>());
}

std::string E2EEnglishInstallUpTo(const std::string &strPage) {
  const std::string str = E2EEnglishInstall();
  // The line end is part of the search, so a name that merely begins a longer page name does not
  // match. When the page is not found, the caller gets the whole script.
  const std::string strLine = "page " + strPage + "\n";
  const size_t i = str.find(strLine);
  return i == std::string::npos ? str : str.substr(0, i + strLine.size());
}

std::vector<std::string> DrivenProcess::TextsOf(const std::string &strPage) const {
  std::vector<std::string> astr;
  for (const auto &text : dp_aTexts) {
    if (text.first == strPage) astr.push_back(text.second);
  }
  return astr;
}

// The tests compare this list with PageNames for equality, so order and repeats count.
const std::vector<std::string> E2E_INSTALL_PAGES = {"DlgLanguage", "DlgWelcome", "DlgLicense",    "DlgFolder",
                                                    "DlgTasks",    "DlgReady",   "DlgInstalling", "DlgFinish"};
const std::vector<std::string> E2E_UNINSTALL_PAGES = {"DlgUninstall", "DlgUninstalling", "DlgUninstallDone"};
const std::vector<std::string> E2E_REGISTRY_VALUES = {"InstallPath", "Language", "UninstallString", "Version"};

std::string DrivenProcess::TitleOf(const std::string &strPage) const {
  for (const auto &page : dp_aPages) {
    // A page shown more than once gives its first title.
    if (page.first == strPage) return page.second;
  }
  return "(not shown)";
}

std::vector<std::string> DrivenProcess::PageNames(void) const {
  std::vector<std::string> astr;
  for (const auto &page : dp_aPages) astr.push_back(page.first);
  return astr;
}

void CSampleRunner::Prepare(void) {
  InstallerRegisterMetadata();
  e2e_tt.MakeFolder("pkg");
  fs::copy_file(QUORVEL_SAMPLE_PACKED, Package());
  // The copy is started directly as a program, so it needs its execute bits whatever the source
  // file had.
  fs::permissions(Package(), fs::perms(0755), fs::perm_options::replace);
  // A user's home has a desktop and a folder of launchers already.
  for (const char *strFolder : {"home/Desktop", "home/.local/share/applications", "tmp", "registry", "programs"}) {
    e2e_tt.MakeFolder(strFolder);
  }
  e2e_tt.WriteFile("bin/xdg-open", FAKE_OPENER);
  fs::permissions(e2e_tt.Path("bin/xdg-open"), fs::perms(0755), fs::perm_options::replace);
  // This process reads the registry store that the runs write.
  const char *strOld = std::getenv("QUORVEL_REGISTRY_DIR");
  // Unset and empty are kept apart, so that Restore can remove the variable rather than set it to
  // "". The old value is copied before setenv, which may invalidate the pointer from getenv.
  e2e_bHadRegistry = strOld != nullptr;
  if (strOld != nullptr) e2e_strOldRegistry = strOld;
  setenv("QUORVEL_REGISTRY_DIR", e2e_tt.Path("registry").c_str(), 1);
}

void CSampleRunner::Restore(bool bFailed) {
  if (e2e_bHadRegistry) {
    setenv("QUORVEL_REGISTRY_DIR", e2e_strOldRegistry.c_str(), 1);
  } else {
    unsetenv("QUORVEL_REGISTRY_DIR");
  }
  if (!bFailed) return;
  // What the runs logged tells why a scenario went another way.
  for (int i = 1; i <= e2e_ctRuns; i++) {
    std::istringstream iss(e2e_tt.ReadFile("run-" + std::to_string(i) + ".log"));
    std::string strLine;
    std::cerr << "--- run " << i << ": errors and warnings\n";
    while (std::getline(iss, strLine)) {
      if (strLine.rfind("ERR:", 0) == 0 || strLine.rfind("FTL:", 0) == 0 || strLine.rfind("WRN:", 0) == 0) {
        std::cerr << strLine << "\n";
      }
    }
    std::cerr << "--- run " << i << ": driver\n" << e2e_tt.ReadFile("result-" + std::to_string(i) + ".txt");
  }
}

DrivenRun CSampleRunner::Drive(const std::string &strExecutable, const std::vector<std::string> &astrArgs,
                               const std::string &strScript, const std::string &strPictures) {
  Started st = Start(strExecutable, astrArgs, strScript, strPictures);
  return Finish(st);
}

CSampleRunner::Started CSampleRunner::Start(const std::string &strExecutable, const std::vector<std::string> &astrArgs,
                                            const std::string &strScript, const std::string &strPictures,
                                            const std::vector<std::string> &astrEnvChanges) {
  Started st;
  st.st_strRun = std::to_string(++e2e_ctRuns);
  const std::string &strRun = st.st_strRun;
  e2e_tt.WriteFile("script-" + strRun + ".txt", Replaced(strScript, "@ROOT@", e2e_tt.Root()));
  // The environment is built from nothing rather than inherited, so the settings of whoever runs
  // the tests do not reach the installer, apart from the sanitizer options below.
  std::vector<std::string> astrEnv = {
      "PATH=" + e2e_tt.Path("bin") + ":/usr/local/bin:/usr/bin:/bin",
      "HOME=" + e2e_tt.Path("home"),
      "TEMP=" + e2e_tt.Path("tmp"),
      "ProgramFiles=" + e2e_tt.Path("programs"),
      "QUORVEL_REGISTRY_DIR=" + e2e_tt.Path("registry"),
      "SDL_VIDEODRIVER=offscreen",
      "LANG=en_US.UTF-8",
      "QUORVEL_DRIVER_SCRIPT=" + e2e_tt.Path("script-" + strRun + ".txt"),
      "QUORVEL_DRIVER_RESULT=" + e2e_tt.Path("result-" + strRun + ".txt"),
  };
  if (!strPictures.empty()) astrEnv.push_back("QUORVEL_DRIVER_PICTURES=" + strPictures);
  for (const char *strKept : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (std::getenv(strKept) != nullptr) astrEnv.push_back(std::string(strKept) + "=" + std::getenv(strKept));
  }
  for (const std::string &strChange : astrEnvChanges) {
    const std::string strName = strChange.substr(0, strChange.find('='));
    // The old entry goes first in either case, so a changed name never stands twice. The "=" in
    // the comparison keeps a name from matching a longer one: "HOME" leaves "HOMEDRIVE=..." alone.
    astrEnv.erase(std::remove_if(astrEnv.begin(), astrEnv.end(),
                                 [&](const std::string &str) { return str.rfind(strName + "=", 0) == 0; }),
                  astrEnv.end());
    if (strChange.find('=') != std::string::npos) astrEnv.push_back(strChange);
  }
  // These pointers lead into the strings of astrEnv and astrArgv, so neither vector may change
  // between here and the spawn.
  std::vector<char *> apchEnv, apchArgs;
  for (std::string &str : astrEnv) apchEnv.push_back(str.data());
  apchEnv.push_back(nullptr);
  std::vector<std::string> astrArgv = {strExecutable};
  astrArgv.insert(astrArgv.end(), astrArgs.begin(), astrArgs.end());
  for (std::string &str : astrArgv) apchArgs.push_back(str.data());
  apchArgs.push_back(nullptr);

  // Every process of the run inherits the pipe's writing end; it reads as
  // ended once the last of them is gone.
  int aiPipe[2];
  EXPECT_EQ(pipe2(aiPipe, O_CLOEXEC), 0);
  // Clears close-on-exec on the writing end alone. The reading end stays private to the test, so a
  // run started beside this one does not inherit it.
  fcntl(aiPipe[1], F_SETFD, 0);
  const std::string strLog = e2e_tt.Path("run-" + strRun + ".log");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, strLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Sharing one open file, and so one offset, keeps standard output and error from overwriting
  // each other.
  posix_spawn_file_actions_adddup2(&fa, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int iError = posix_spawn(&pid, strExecutable.c_str(), &fa, nullptr, apchArgs.data(), apchEnv.data());
  posix_spawn_file_actions_destroy(&fa);
  // The test's own copy has to go, or Finish would never see the pipe end. Closing it here also
  // keeps it out of runs started later.
  close(aiPipe[1]);
  EXPECT_EQ(iError, 0) << strExecutable;
  st.st_pid = iError == 0 ? pid : -1;
  st.st_fdEnded = aiPipe[0];
  return st;
}

DrivenRun CSampleRunner::Finish(Started &st) {
  DrivenRun dr;
  if (st.st_pid > 0) {
    char ach[64];
    // Waits for the whole run before the result is read: the process started may end while a
    // restarted copy of it is still at work.
    while (read(st.st_fdEnded, ach, sizeof(ach)) > 0) {}
    int iStatus = 0;
    waitpid(st.st_pid, &iStatus, 0);
    // A death by signal becomes 128 plus its number, as in a shell: SIGKILL (9) gives 137. When
    // the spawn failed, the code stays -1.
    dr.dr_iExitCode = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : 128 + WTERMSIG(iStatus);
  }
  if (st.st_fdEnded >= 0) close(st.st_fdEnded);
  st.st_fdEnded = -1;
  st.st_pid = -1;
  dr.dr_aProcesses = ParseResult(e2e_tt.ReadFile("result-" + st.st_strRun + ".txt"));
  return dr;
}

int CSampleRunner::StartAndKillAtScriptEnd(const std::string &strExecutable, const std::string &strScript,
                                           const std::vector<std::string> &astrEnvChanges) {
  // Start raises the counter itself, so the number the coming run will get is one more.
  const std::string strName = "at-the-end-" + std::to_string(e2e_ctRuns + 1);
  const std::string strUp = e2e_tt.Path(strName);
  EXPECT_EQ(mkfifo(strUp.c_str(), 0600), 0);
  // The driver notes through the pipe, then waits for a file that never comes.
  Started st = Start(strExecutable, {}, strScript + "note @ROOT@" + strName + "\nfile @ROOT@never\n", "",
                     astrEnvChanges);
  // With O_NONBLOCK the open returns at once even if no writer is there yet; the waiting is left
  // to poll, which watches the run's end as well.
  const int fdUp = open(strUp.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  EXPECT_GE(fdUp, 0);
  pollfd apfd[2] = {{fdUp, POLLIN, 0}, {st.st_fdEnded, POLLIN, 0}};
  bool bUp = false;
  // Nothing is written to the second pipe, so an event on it is the hang-up after the run's last
  // process; without that check a run that ended early would leave this waiting forever.
  while (fdUp >= 0 && !bUp && apfd[1].revents == 0) {
    if (poll(apfd, 2, -1) <= 0) break;
    char ach[16];
    bUp = (apfd[0].revents & POLLIN) && read(fdUp, ach, sizeof(ach)) > 0;
  }
  if (fdUp >= 0) close(fdUp);
  EXPECT_TRUE(bUp) << RunLog(st);
  // Finish sets st_pid to -1, so the id is kept here. Killing before Finish also means the process
  // is not yet reaped and its id cannot belong to another.
  const int pid = st.st_pid;
  if (bUp) {
    EXPECT_EQ(kill(pid, SIGKILL), 0);
  }
  EXPECT_EQ(Finish(st).dr_iExitCode, bUp ? 128 + SIGKILL : 0);
  return bUp ? pid : -1;
}

bool CSampleRunner::DamagePayloadEntry(const std::string &strName) {
  std::string strBytes = ttReadWholeFile(Package());
  // The entry's local header: its data follows the name and the extra field.
  size_t iHeader = std::string::npos;
  for (size_t i = strBytes.find(strName); i != std::string::npos; i = strBytes.find(strName, i + 1)) {
    // The name stands 30 bytes into a ZIP local header. It occurs again in the central directory,
    // where the signature check rules it out.
    if (i >= 30 && strBytes.compare(i - 30, 4, "PK\x03\x04") == 0) iHeader = i - 30;
  }
  if (iHeader == std::string::npos) return false;
  auto Field = [&](size_t iAt, int ct) {
    size_t ul = 0;
    // ZIP numbers have their low byte first, so this goes from the last byte down: the bytes 10 00
    // (hex) give 16.
    for (int i = ct - 1; i >= 0; i--) ul = ul * 256 + static_cast<unsigned char>(strBytes[iAt + size_t(i)]);
    return ul;
  };
  // With a name of 16 bytes and no extra field the data starts 46 bytes after the header's start;
  // a compressed size of 100 then puts the change at byte 50 of it.
  const size_t iData = iHeader + 30 + Field(iHeader + 26, 2) + Field(iHeader + 28, 2);
  // XOR with a value other than zero is sure to change the byte, and the file keeps its length, so
  // the offsets stored in the archive still hold.
  strBytes[iData + Field(iHeader + 18, 4) / 2] ^= 0x5A;
  std::ofstream ofs(Package(), std::ios::binary | std::ios::trunc);
  ofs << strBytes;
  return bool(ofs);
}

std::vector<std::string> CSampleRunner::OpenedDocuments(void) const {
  std::vector<std::string> astr;
  std::istringstream iss(e2e_tt.ReadFile("xdg-open.log"));
  std::string strLine;
  while (std::getline(iss, strLine)) astr.push_back(strLine);
  std::sort(astr.begin(), astr.end());
  return astr;
}

std::string CSampleRunner::RegistryValue(const std::string &strName) const {
  CString strValue;
  // Reads in the test's own process, so it has to happen between Prepare and Restore, while the
  // variable points at the tree's store.
  if (!sysRegReadString(("HKEY_CURRENT_USER\\Software\\Quorvel\\Sample\\" + strName).c_str(), strValue)) {
    return "(none)";
  }
  return strValue.Text();
}

std::vector<std::string> CSampleRunner::FilesUnder(const std::string &strFolder) {
  std::vector<std::string> astr;
  std::error_code ec;
  // With the error code a folder that does not exist gives an empty list instead of an exception.
  for (const fs::directory_entry &de : fs::recursive_directory_iterator(strFolder, ec)) {
    if (de.is_regular_file()) astr.push_back(fs::relative(de.path(), strFolder).string());
  }
  std::sort(astr.begin(), astr.end());
  return astr;
}

std::vector<std::string> CSampleRunner::FindInTree(const std::string &strPart) const {
  std::vector<std::string> astr;
  std::error_code ec;
  for (const fs::directory_entry &de : fs::recursive_directory_iterator(e2e_tt.Root(), ec)) {
    // Only the last part of a path is compared, but folders count as well as files. The tree also
    // holds the runs' own scripts, logs and results, which a short text may match.
    if (de.path().filename().string().find(strPart) != std::string::npos) astr.push_back(de.path().string());
  }
  return astr;
}
