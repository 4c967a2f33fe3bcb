// Archive entry names as real archives carry them: UTF-8 names in any
// language, written by the common "zip" tool, and "." folder steps.

#include "core/files/archive_table.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/files/zip_archives.h"
#include "os/os_process.h"
#include "tests/support/console_capture.h"
#include "tests/support/temp_tree.h"
#include "tests/support/zip_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// An entry of length 0 gives an empty string without a Read call, so no bytes are asked for at the
// end of the entry.
std::string ReadEntry(const std::string &strPath) {
  CStream strm;
  strm.Open(strPath.c_str());
  std::string str(size_t(strm.GetSize()), '\0');
  if (!str.empty()) strm.Read(&str[0], SLONG(str.size()));
  return str;
}

// A set lets the tests compare listings without relying on their order. A name listed twice would
// collapse into one and go unnoticed here.
std::set<std::string> ZipNameSet(const CStaticStackArray<CString> &astr) {
  std::set<std::string> setstr;
  for (INDEX i = 0; i < astr.Count(); i++) setstr.insert(astr[i].Text());
  return setstr;
}

// Only ASCII letters change; bytes above 0x7F pass through, so the accented letter in
// "Caf\xC3\xA9-3.TXT" keeps both its bytes when the rest is lowered to "caf\xC3\xA9-3.txt".
std::string WithAsciiCase(std::string str, bool bUpper) {
  for (char &ch : str) {
    if (bUpper && ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    if (!bUpper && ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  }
  return str;
}

// Root files whose names mix ASCII letters with bytes above 0x7F, enough
// of them that the sort of the entries takes its long path.
std::vector<std::string> Utf8RootNames(size_t ct) {
  // The second word is split in two literals because a hex escape takes every hex digit after it:
  // written together, the "e" would become part of \x9F.
  const char *const astrWords[] = {"\xC3\x84nderung",
                                   "Stra\xC3\x9F"
                                   "e",
                                   "\xE6\x97\xA5\xE6\x9C\xAC",
                                   "Caf\xC3\xA9",
                                   "\xD0\x96urnal",
                                   "readme"};
  std::vector<std::string> astr;
  for (size_t i = 0; i < ct; i++) {
    // The index keeps the names distinct once the six words repeat: 1 and 7 share a word but end
    // in "-1.txt" and "-7.txt". Each third name gets an upper-case extension, so the stored names
    // mix case as well.
    astr.push_back(std::string(astrWords[i % std::size(astrWords)]) + "-" + std::to_string(i) +
                   (i % 3 == 0 ? ".TXT" : ".txt"));
  }
  return astr;
}

// Returns what osWaitForProcess gives, or -1 after a recorded failure when the program could not
// start. An empty strOutput passes nullptr as the output path.
int RunProgram(const std::vector<std::string> &astrArgs, const std::string &strOutput = "") {
  std::vector<const char *> apstr;
  for (const std::string &str : astrArgs) apstr.push_back(str.c_str());
  // The argument list has no count, so a null pointer must end it.
  apstr.push_back(nullptr);
  std::string strError;
  const SQUAD slProcess =
      osStartProcess(apstr[0], apstr.data(), strError, strOutput.empty() ? nullptr : strOutput.c_str());
  EXPECT_GE(slProcess, 0) << strError;
  return slProcess < 0 ? -1 : osWaitForProcess(slProcess);
}

// Archives a folder's contents with the "zip" tool, names relative to it.
void ZipFolder(const std::string &strFolder, const std::string &strZip, const std::string &strOptions) {
  // The "sh" after the script becomes $0, which makes the folder $1 and the archive $2. Both are
  // quoted and stay single words, while strOptions is pasted into the script and splits, so "-r
  // -D" arrives as two options. The archive path must be absolute, because the cd comes first.
  ASSERT_EQ(RunProgram({"sh", "-c", "cd \"$1\" && zip -q " + strOptions + " \"$2\" .", "sh", strFolder, strZip}), 0);
}

// The root directory, the archive table and the mounted archives are global state that outlives a
// test. Each test therefore starts by pointing the root at its own tree, and TearDown unmounts
// before zn_tt is destroyed.
class ZipNames : public ::testing::Test {
protected:
  CTempTree zn_tt;
  void SetUp(void) override { filSetRootDirectory(zn_tt.Root().c_str()); }
  void TearDown(void) override {
    filSetArchiveTable(nullptr);
    filUnmountArchives();
  }
};

using ZipNamesSetup = ZipNames;

}  // namespace

TEST_F(ZipNames, Utf8NamesFromTheZipToolAreFoundListedAndRead) {
  std::vector<std::string> astrRoot = Utf8RootNames(24);
  const std::vector<std::string> astrDocs = {"Docs/\xC3\x84nderungen.txt", "Docs/readme.txt",
                                             "Docs/\xC3\x9C"
                                             "ber/x.txt"};
  // Each file holds its own name in its original case, with a different prefix for root and
  // "Docs/" files, so a lookup that lands on the wrong entry shows up in the content.
  for (const std::string &str : astrRoot) zn_tt.WriteFile("src/" + str, "root " + str);
  for (const std::string &str : astrDocs) zn_tt.WriteFile("src/" + str, "doc " + str);
  ZipFolder(zn_tt.Path("src"), zn_tt.Path("Names.gro"), "-r");
  // This test writes no file named "Setup"; with these two flags the path serves to find Names.gro
  // beside it.
  filMountArchivesFor(zn_tt.Path("Setup").c_str(), FALSE, TRUE);

  ASSERT_GT(filGetArchiveEntryCount(), 0);
  EXPECT_STREQ(filGetArchiveEntryName(0).Text(), "");
  // Entry 0 is the root with an empty name, and -1 means not found, so a real file must be found
  // at index 1 or above.
  EXPECT_EQ(filFindArchiveEntry(""), 0);
  std::vector<std::string> astrAll = astrRoot;
  astrAll.insert(astrAll.end(), astrDocs.begin(), astrDocs.end());
  for (const std::string &str : astrAll) {
    for (const std::string &strAsked : {str, WithAsciiCase(str, true), WithAsciiCase(str, false)}) {
      EXPECT_GE(filFindArchiveEntry(strAsked.c_str()), 1) << strAsked;
    }
    EXPECT_EQ(ReadEntry(WithAsciiCase(str, true)), (str.rfind("Docs/", 0) == 0 ? "doc " : "root ") + str);
  }
  // A listing holds only the direct children, under their full stored names: "Docs/\xC3\x9C"
  // "ber/" is missing from the root's folders. The folder asked for may differ in ASCII case, as
  // "docs/" does below.
  EXPECT_EQ(ZipNameSet(filListArchiveFiles("", "*")), std::set<std::string>(astrRoot.begin(), astrRoot.end()));
  EXPECT_EQ(ZipNameSet(filListArchiveFolders("", "*")), std::set<std::string>{"Docs/"});
  EXPECT_EQ(ZipNameSet(filListArchiveFiles("docs/", "*")),
            (std::set<std::string>{"Docs/\xC3\x84nderungen.txt", "Docs/readme.txt"}));
  EXPECT_EQ(ZipNameSet(filListArchiveFolders("Docs/", "*")), std::set<std::string>{"Docs/\xC3\x9C"
                                                                                   "ber/"});
}

TEST_F(ZipNames, DotStepsAreDroppedFromNames) {
  CZipWriter zw;
  zw.AddFolder("./");
  zw.AddFolder("./Bin/");
  zw.AddFile("./Bin/game", "game");
  zw.AddFile("Data/./x.txt", "x");
  zw.AddFile("./top.txt", "top");
  zn_tt.WriteFile("Dots.gro", zw.Finish());
  filMountArchivesFor(zn_tt.Path("Setup").c_str(), FALSE, TRUE);

  std::vector<std::string> astrNames;
  for (INDEX i = 0; i < filGetArchiveEntryCount(); i++) astrNames.push_back(filGetArchiveEntryName(i).Text());
  // The vector also checks order and duplicates: "./" merges into the root entry, and "Data/"
  // appears although only a file below it was written.
  EXPECT_EQ(astrNames, (std::vector<std::string>{"", "Bin/", "Bin/game", "Data/", "Data/x.txt", "top.txt"}));
  EXPECT_EQ(ReadEntry("Bin/game"), "game");
  EXPECT_EQ(ReadEntry("data/X.TXT"), "x");
  EXPECT_EQ(ZipNameSet(filListArchiveFiles("", "*")), std::set<std::string>{"top.txt"});
}

TEST_F(ZipNames, NamesThatStillLeaveTheRootAreRefused) {
  // Dropping the "." steps leaves "../evil.txt", "a/../../b.txt", "$x.txt" and "/etc/passwd"; the
  // last two leave "a/" and nothing as the name of an entry with data.
  for (const char *strName : {"./../evil.txt", "a/./../../b.txt", "./$x.txt", ".//etc/passwd", "a/.", "."}) {
    CZipWriter zw;
    zw.AddFile("fine.txt", "fine");
    zw.AddFile(strName, "bad");
    zn_tt.WriteFile("Bad.gro", zw.Finish());
    CConsoleCapture cc;
    filMountArchivesFor(zn_tt.Path("Setup").c_str(), FALSE, TRUE);
    // One bad name refuses the whole archive, so even the good entry is not found. The mount
    // reports this on the console instead of throwing.
    EXPECT_EQ(filFindArchiveEntry("fine.txt"), -1) << strName;
    EXPECT_NE(cc.Text().find("Invalid filepath in zip"), std::string::npos) << strName << "\n" << cc.Text();
    // TearDown runs only once after the loop, so each round must clear the table and unmount by
    // itself.
    filSetArchiveTable(nullptr);
    filUnmountArchives();
  }
}

// The real program with an archive of UTF-8 names appended starts; the
// same file mounted as the core main mounts it lists and reads every entry.
TEST_F(ZipNamesSetup, SetupWithAnAppendedArchiveOfUtf8NamesStartsListsAndReads) {
  const std::vector<std::string> astrNames = Utf8RootNames(40);
  for (const std::string &str : astrNames) zn_tt.WriteFile("src/" + str, "entry " + str);
  // With -D the tool writes no folder entries, leaving the 40 files alone in the archive.
  ZipFolder(zn_tt.Path("src"), zn_tt.Path("payload.zip"), "-r -D");
  zn_tt.MakeFolder("Bin");
  std::filesystem::copy_file(QUORVEL_SETUP_EXECUTABLE, zn_tt.Path("Bin/Setup"));
  {
    // Append mode puts the archive behind the program's own bytes. The inner scope closes the
    // stream, so everything is written before the program is started.
    std::ofstream ofs(zn_tt.Path("Bin/Setup"), std::ios::binary | std::ios::app);
    ofs << zn_tt.ReadFile("payload.zip");
  }
  std::filesystem::permissions(zn_tt.Path("Bin/Setup"), std::filesystem::perms::owner_all);

  // Without a payload the installer restarts itself from the temporary
  // folder: keep its copy inside this test's tree.
  zn_tt.MakeFolder("Temp");
  const char *pstrTempBefore = getenv("TEMP");
  // The value is copied because setenv may invalidate what getenv returned. The pointer still
  // tells an unset variable from an empty one when the old state is put back.
  const std::string strTempBefore = pstrTempBefore != nullptr ? pstrTempBefore : "";
  setenv("TEMP", zn_tt.Path("Temp").c_str(), 1);
  const std::string strOutput = zn_tt.Path("setup.out");
  // EXPECT rather than ASSERT, so that a failed run still reaches the lines that restore TEMP.
  EXPECT_EQ(RunProgram({zn_tt.Path("Bin/Setup")}, strOutput), 0);
  if (pstrTempBefore != nullptr) {
    setenv("TEMP", strTempBefore.c_str(), 1);
  } else {
    unsetenv("TEMP");
  }
  const std::string strLog = zn_tt.ReadFile("setup.out");
  EXPECT_NE(strLog.find(": 40 files"), std::string::npos) << strLog;
  // Without its first letter the word matches both "Exception" and "exception".
  EXPECT_EQ(strLog.find("xception"), std::string::npos) << strLog;

  // The flags are the reverse of the other tests: here the archive is in the named file itself.
  filMountArchivesFor(zn_tt.Path("Bin/Setup").c_str(), TRUE, FALSE);
  EXPECT_EQ(ZipNameSet(filListArchiveFiles("", "*")), std::set<std::string>(astrNames.begin(), astrNames.end()));
  for (const std::string &str : astrNames) EXPECT_EQ(ReadEntry(WithAsciiCase(str, false)), "entry " + str);
}
