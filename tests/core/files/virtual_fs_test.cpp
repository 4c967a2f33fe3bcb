/*
 * Exercises the path layer: virtual names are turned into native ones, looked up on disk ignoring
 * case, merged with the entries of an archive, and rewritten by the replacement list. The root
 * folder, the archive table, the locale and the options are global, so a test first sets its root,
 * through CRootedTree or filInitPathsForExecutable, before it asks for files by virtual name. A
 * CFakeArchive is a local object to which the archive table points, so tests detach it before they
 * return.
 */
#include "core/files/file_listing.h"
#include "core/files/file_ops.h"
#include "core/files/file_queries.h"
#include "core/files/file_settings.h"
#include "core/files/native_case.h"
#include "core/files/replace_history.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/modules/core_options.h"
#include "core/time/dates.h"
#include "core/translation/translation.h"
#include "tests/core/files/fake_archive.h"
#include "tests/core/files/files_test_util.h"

#include <gtest/gtest.h>
#include "tests/support/scoped_channel_mask.h"
#include "tests/support/scoped_hook.h"

#include <string>
#include <vector>

namespace {
using std::string;

std::vector<string> Strings(const CStaticStackArray<CString> &astr) {
  std::vector<string> astrOut;
  for (INDEX i = 0; i < astr.Count(); i++) astrOut.push_back(astr[i].Text());
  return astrOut;
}

}  // namespace

TEST(VirtualFsPaths, ConversionsBothWays) {
  filInitPathsForExecutable("/g/Bin/Setup");
  struct Case {
    const char *strFrom, *strTo;
  };
  // With /g/ as root, a leading $ marks a path outside it. Module names map to .so files in the
  // root's own Bin folder, however they are spelled; Data/Bin/x.module keeps its name.
  for (const Case &c : {Case{"Content/A.tex", "/g/Content/A.tex"}, Case{"$/other/x.txt", "/other/x.txt"},
                        Case{"Bin/Engine.module", "/g/Bin/Engine.so"}, Case{"bin/x.MODULE", "/g/Bin/x.so"},
                        Case{"Data/Bin/x.module", "/g/Data/Bin/x.module"}}) {
    EXPECT_STREQ(filVirtualToNativePath(c.strFrom).Text(), c.strTo) << c.strFrom;
  }
  for (const Case &c : {Case{"/other/x.txt", "$/other/x.txt"}, Case{"/G/Levels/", "Levels/"}, Case{"/g/", ""}}) {
    EXPECT_STREQ(filNativeToVirtualPath(c.strFrom).Text(), c.strTo) << c.strFrom;
  }
  // Climbing goes from Levels/ to the empty name, then to $/, which is its own parent, so a loop
  // upwards must stop there.
  for (const Case &c : {Case{"$/", "$/"}, Case{"Levels/Demo/", "Levels/"}, Case{"Levels/Demo.wld", "Levels/"},
                        Case{"$/home/", "$/"}, Case{"Levels/", ""}, Case{"", "$/"}}) {
    EXPECT_STREQ(filGetParentDirectory(c.strFrom).Text(), c.strTo) << c.strFrom;
  }
}

TEST(VirtualFsPaths, RootFromTheExecutablesLocation) {
  struct Case {
    const char *strExe, *strRoot, *strSoft, *strHard;
  };
  // Bin is looked for, ignoring case, in the last three folders of the path. In /R/Bin/a/b/c/ it
  // is the fourth from the end, so the program's own folder becomes the root and the soft path
  // takes the $ form.
  const Case acase[] = {
      {"/R/Bin/Setup", "/R/", "Bin/", "/R/Bin/"},
      {"/R/Bin/Release/Setup", "/R/", "Bin/Release/", "/R/Bin/Release/"},
      {"/R/bin/a/b/Setup", "/R/", "bin/a/b/", "/R/bin/a/b/"},
      {"/R/Bin/a/b/c/Setup", "/R/Bin/a/b/c/", "$/R/Bin/a/b/c/", "/R/Bin/a/b/c/"},
      {"/R/x/Setup", "/R/x/", "$/R/x/", "/R/x/"},
  };
  for (const Case &c : acase) {
    filInitPathsForExecutable(c.strExe);
    EXPECT_STREQ(filGetRootDirectory().Text(), c.strRoot) << c.strExe;
    EXPECT_STREQ(filGetBinarySoftPath().Text(), c.strSoft) << c.strExe;
    EXPECT_STREQ(filGetBinaryHardPath().Text(), c.strHard) << c.strExe;
    EXPECT_STREQ(filGetBinaryName().Text(), "Setup");
  }
  EXPECT_NE(RecentLog(4).find("Binary name: Setup\nBinary soft path: $/R/x/\nBinary hard path: /R/x/\n"
                              "Application directory: /R/x/\n"),
            string::npos);
}

TEST(VirtualFsPaths, NoRootDirReachesOnlyArchivesAndModules) {
  // The option has to stand before the paths are set up, as that is where the root becomes
  // forbidden. It is global and is emptied again at the end.
  corSetOptions("norootdir");
  CTempTree tt;
  tt.WriteFile("Bin/Setup", "");
  tt.WriteFile("Data.txt", "");
  filInitPathsForExecutable(tt.Path("Bin/Setup").c_str());
  EXPECT_STREQ(filGetRootDirectory().Text(), "<forbidden>");
  CFakeArchive fa({"", "Packed.txt"});
  filSetArchiveTable(&fa);
  // The file is on disk but out of reach without a root; the $ form below names the same file
  // independently of the root and finds it.
  EXPECT_FALSE(filFileExists("Data.txt"));
  EXPECT_TRUE(filFileExists("Packed.txt"));
  // No such file was written: a module name counts as existing by its form.
  EXPECT_TRUE(filFileExists("Bin/Any.module"));
  EXPECT_TRUE(filFileExists(("$" + tt.Path("Data.txt")).c_str()));
  filSetArchiveTable(nullptr);
  corSetOptions("");
}

TEST(VirtualFsCase, NamesMatchIgnoringCase) {
  CRootedTree tt;
  tt.WriteFile("Data/Foo.TXT", "hello");
  CStream strm;
  strm.Open("data/foo.txt");
  char ach[5];
  strm.Read(ach, 5);
  EXPECT_EQ(string(ach, 5), "hello");
  EXPECT_STREQ(strm.GetDescription().Text(), "data/foo.txt");
  EXPECT_TRUE(filFileExists("DATA/FOO.txt"));
  EXPECT_EQ(filGetFileSize("data/FOO.txt"), 5);
  EXPECT_TRUE(filDirectoryExists("dAtA/"));

  // The folder's cached names follow its changes.
  EXPECT_FALSE(filFileExists("data/bar.txt"));
  tt.WriteFile("Data/BAR.txt", "x");
  EXPECT_TRUE(filFileExists("data/bar.txt"));

  // Writing reaches the file that is there, and new names land in the
  // folder that is there.
  strm.Open("data/foo.txt", "w");
  strm.Write("bye", 3);
  strm.Close();
  // data resolves to the existing Data, and New, which does not exist yet, is made by opening for
  // writing.
  strm.Open("data/New/Made.txt", "w");
  strm.Close();
  // The result is bye and not byelo: opening with w dropped the old five bytes first.
  EXPECT_EQ(tt.ReadFile("Data/Foo.TXT"), "bye");
  EXPECT_TRUE(tt.Exists("Data/New/Made.txt"));
  EXPECT_STREQ(filFindNativePath((tt.Root() + "DATA/foo.txt").c_str()).Text(), (tt.Root() + "Data/Foo.TXT").c_str());
}

// A path below a folder that is missing in any case is found missing
// without looking at every folder on the way; what exists as written wins
// over other spellings, and folders made later are found.
TEST(VirtualFsCase, MissingFoldersAndExactSpellings) {
  CRootedTree tt;
  tt.WriteFile("Data/Foo.txt", "a");
  // The two folders differ in case alone, so the test needs a file system that keeps them apart.
  tt.WriteFile("data/foo.txt", "b");
  tt.WriteFile("Deep/Er/File.txt", "c");
  // strFound takes the spelling on disk as far as folders exist, and the asked spelling from the
  // first missing part on: deep/no/x/file.txt becomes Deep/no/x/file.txt. Dots and double slashes
  // stay as written.
  struct Case {
    const char *strAsked;
    const char *strFound;
    bool bExists;
  };
  // The second round asks again with whatever the first one left cached, and must get the same
  // answers.
  for (int iRound = 0; iRound < 2; iRound++) {
    for (const Case &c :
         {Case{"data/foo.txt", "data/foo.txt", true}, Case{"Data/Foo.txt", "Data/Foo.txt", true},
          Case{"DATA/FOO.TXT", "Data/Foo.txt", true}, Case{"deep/er/file.TXT", "Deep/Er/File.txt", true},
          Case{"deep/er/none.txt", "Deep/Er/none.txt", false}, Case{"none/er/x/file.txt", "none/er/x/file.txt", false},
          Case{"deep/no/x/file.txt", "Deep/no/x/file.txt", false}, Case{"deep/ER/", "Deep/Er/", true},
          Case{"none/x/", "none/x/", false}, Case{"Deep/./Er/File.txt", "Deep/./Er/File.txt", true},
          Case{"Deep/Er/../Er/File.txt", "Deep/Er/../Er/File.txt", true},
          Case{"Deep//Er/File.txt", "Deep//Er/File.txt", true}}) {
      EXPECT_STREQ(filFindNativePath((tt.Root() + c.strAsked).c_str()).Text(), (tt.Root() + c.strFound).c_str())
          << c.strAsked << " round " << iRound;
      EXPECT_EQ(bool(filFileExistsOnDisk(c.strAsked)), c.bExists) << c.strAsked << " round " << iRound;
    }
  }
  tt.WriteFile("NONE/Er/X/File.txt", "d");
  EXPECT_TRUE(filFileExistsOnDisk("none/er/x/file.txt"));
  EXPECT_STREQ(filFindNativePath((tt.Root() + "none/er/x/file.txt").c_str()).Text(),
               (tt.Root() + "NONE/Er/X/File.txt").c_str());
}

TEST(VirtualFsQueries, SizesTimesAndArchives) {
  CRootedTree tt;
  tt.WriteFile("disk.txt", "12345");
  tt.WriteFile("both.txt", "123");
  CFakeArchive fa({"", "both.txt", "Dir/", "Dir/packed.bin"});
  filSetArchiveTable(&fa);
  EXPECT_EQ(filGetFileSize("disk.txt"), 5);
  // The archive sizes expected here match the lengths of the entry names: Dir/packed.bin has 14
  // characters, both.txt has 8. That tells the archive's both.txt apart from the 3 bytes on disk.
  EXPECT_EQ(filGetFileSize("Dir/packed.bin"), 14);
  EXPECT_EQ(filGetFileSize("both.txt"), 3);
  fil_bPreferZips = TRUE;
  EXPECT_EQ(filGetFileSize("both.txt"), 8);
  EXPECT_EQ(filGetFileTime_t("both.txt").value, timDOSDateTimeToDate(fa.GetEntryTime(0)).value);
  fil_bPreferZips = FALSE;
  EXPECT_EQ(filGetFileSize("none.txt"), -1);
  EXPECT_TRUE(filArchiveDirectoryExists("dir/"));
  EXPECT_FALSE(filArchiveDirectoryExists("Dir"));
  EXPECT_TRUE(filDirectoryExists("Dir/"));
  EXPECT_EQ(ThrownMessage([] { filGetFileTime_t("none.txt"); }),
            "(filGetFileTime_t): Could not open file. (" + tt.Root() + "none.txt)");

  CStream strm;
  strm.Open("Dir/Packed.bin");
  EXPECT_EQ(strm.GetSize(), 14);
  filSetArchiveTable(nullptr);
}

// The current locale's copy of a file opens in its place, and only while a
// locale is chosen.
TEST(VirtualFsQueries, LocalisedCopyIsPreferredWithALocale) {
  CRootedTree tt;
  tt.WriteFile("Text.txt", "plain");
  tt.WriteFile("Locales/de/Text.txt", "lokal");
  // This is where Locales/ plus an empty locale would lead. Reading "folder" in the second round
  // would mean that the empty locale was not skipped.
  tt.WriteFile("Locales/Text.txt", "folder");
  const CString strOldDir = str_strLocaleDir, strOldLocale = str_strCurrentLocale;
  str_strLocaleDir = "Locales/";
  for (const char *strLocale : {"de", ""}) {
    str_strCurrentLocale = strLocale;
    CString str;
    str.LoadFromTextFile("Text.txt");
    EXPECT_STREQ(str.Text(), *strLocale != 0 ? "lokal" : "plain") << strLocale;
    // Every module name exists, also in the locale folder; a module still
    // opens under its own name, the only one it can be loaded from.
    CStream strm;
    strm.Open("Bin/Engine.MODULE");
    EXPECT_STREQ(strm.GetDescription().Text(), "Bin/Engine.MODULE") << strLocale;
  }
  str_strLocaleDir = strOldDir;
  str_strCurrentLocale = strOldLocale;
}

TEST(VirtualFsQueries, FolderPathsAndNumberedNames) {
  CRootedTree tt;
  EXPECT_TRUE(filCreateDirectoryPath("A/B/C/"));
  EXPECT_TRUE(tt.Exists("A/B/C"));
  EXPECT_TRUE(filCreateDirectoryPath(""));
  EXPECT_STREQ(filGetNumberedFileName("Temp/Dump_0000.log", 4).Text(), "Temp/Dump_0000.log");
  tt.WriteFile("Temp/Dump_0000.log", "");
  EXPECT_STREQ(filGetNumberedFileName("Temp/Dump_0000.log", 4).Text(), "Temp/Dump_0001.log");
  EXPECT_EQ(ThrownMessage([] { filGetNumberedFileName("Temp/Dump_0000.log", 5); }),
            "Inappropriate base file name provided (too few digits).");
  tt.WriteFile("Temp/N0.log", "");
  // N0 to N9 are the ten names one digit can form, so none is left free.
  for (char ch = '1'; ch <= '9'; ch++) tt.WriteFile(string("Temp/N") + ch + ".log", "");
  EXPECT_EQ(ThrownMessage([] { filGetNumberedFileName("Temp/N0.log", 1); }),
            "Too many files for the given number of digits.");
}

TEST(VirtualFsListing, DiskFirstThenArchiveWithoutDuplicates) {
  CRootedTree tt;
  tt.WriteFile("Lev/b.wld", "");
  tt.WriteFile("Lev/a.wld", "");
  tt.WriteFile("Lev/Sub/deep.wld", "");
  tt.WriteFile("Lev/readme.txt", "");
  CFakeArchive fa({"", "Lev/", "Lev/A.wld", "Lev/c.wld", "Lev/Packed/", "Lev/Packed/p.wld", "Lev/z.wld"});
  filSetArchiveTable(&fa);
  // Lev/A.wld is dropped because a.wld on disk matches it ignoring case. What the archive adds
  // follows the disk names and is not sorted: z comes before c.
  EXPECT_EQ(Strings(filFindFiles("Lev/", "*.wld")),
            (std::vector<string>{"Lev/a.wld", "Lev/b.wld", "Lev/z.wld", "Lev/c.wld"}));
  EXPECT_EQ(Strings(filFindFiles("lev/", "*")),
            (std::vector<string>{"Lev/a.wld", "Lev/b.wld", "Lev/readme.txt", "Lev/Sub/", "Lev/Packed/", "Lev/z.wld",
                                 "Lev/c.wld"}));
  CStaticStackArray<CString> astrTree;
  // The pattern filters files, not folders, so Sub and Packed are entered though they do not match
  // *.wld. The disk's whole tree comes before the archive's.
  filListTree("Lev/", "*.wld", astrTree);
  EXPECT_EQ(Strings(astrTree), (std::vector<string>{"Lev/a.wld", "Lev/b.wld", "Lev/Sub/deep.wld", "Lev/z.wld",
                                                    "Lev/c.wld", "Lev/Packed/p.wld"}));
  filSetArchiveTable(nullptr);
}

TEST(VirtualFsListing, ModulesOfTheBinaryFolder) {
  CTempTree tt;
  tt.WriteFile("Bin/Setup", "");
  tt.WriteFile("Bin/Engine.so", "");
  tt.WriteFile("Bin/Notes.txt", "");
  filInitPathsForExecutable(tt.Path("Bin/Setup").c_str());
  // Engine.so appears twice, under its file name and as a module name; the module name follows the
  // files.
  EXPECT_EQ(Strings(filFindFiles("Bin/", "*")),
            (std::vector<string>{"Bin/Engine.so", "Bin/Notes.txt", "Bin/Setup", "Bin/Engine.module"}));
  EXPECT_EQ(Strings(filFindFiles(("$" + tt.Root()).c_str(), "*")), (std::vector<string>{"Bin/"}));
}

TEST(VirtualFsReplace, ListIsReadAndApplied) {
  // Raw loading as the program starts with it, and back afterwards: the
  // test changes it.
  CScopedHook shRawLoading(md_bAllowRawLoading, 1);
  CRootedTree tt;
  tt.WriteFile("ReplaceHistory.txt",
               "Models/Old/* Models/New/*\r\n"
               "\r\n"
               "A.tex B.tex\r\n"
               "one two three\r\n"
               "bad\"quote x\r\n"
               "lonely\r\n"
               "\"Q u.tex\" \"R\\v.tex\"\r\n"
               "\"\" \"x\"\r\n"
               "Levels\\L.wld Levels\\M.wld\r\n");
  filLoadReplaceHistory();
  EXPECT_EQ(filGetReplacementCount(), 4);
  struct Case {
    const char *strFrom, *strTo;
  };
  // A star carries the rest of the name over: models/old/a.tex becomes Models/New/a.tex. The
  // change of ending comes after the list: Levels/L.wld turns into Levels/M.wld and then
  // Levels/M.tex. It needs the dot and the end of the name, so wld and a.wld.bak stay.
  for (const Case &c :
       {Case{"models/old/a.tex", "Models/New/a.tex"}, Case{"A.tex", "B.tex"}, Case{"a.TEX", "B.tex"},
        Case{"Q u.tex", "R/v.tex"}, Case{"other.tex", "other.tex"}, Case{"Levels/L.wld", "Levels/M.tex"},
        Case{"x.wld", "x.tex"}, Case{"Y.WlD", "Y.tex"}, Case{"wld", "wld"}, Case{"a.wld.bak", "a.wld.bak"}}) {
    EXPECT_STREQ(filApplyReplacements(c.strFrom).Text(), c.strTo) << c.strFrom;
  }
  // Into a string the caller keeps, also when the name is that string's own text.
  CString strKept = "Levels/L.wld";
  filApplyReplacementsTo(strKept.Text(), strKept);
  EXPECT_STREQ(strKept.Text(), "Levels/M.tex");
  filApplyReplacementsTo("other.tex", strKept);
  EXPECT_STREQ(strKept.Text(), "other.tex");
  md_bAllowRawLoading = 2;
  EXPECT_STREQ(filApplyReplacements("x.wld").Text(), "x.wld");
  const string strLog = RecentLog();
  for (const char *strError :
       {"ReplaceHistory.txt(4) : Too many filenames.", "ReplaceHistory.txt(5) : Illegal use of quote character.",
        "ReplaceHistory.txt(6) : Too few filenames.", "ReplaceHistory.txt(8) : Invalid filename."}) {
    EXPECT_NE(strLog.find(strError), string::npos) << strError << "\n" << strLog;
  }
}

TEST(VirtualFsReplace, UnicodeListsApplyTheirFirstPair) {
  // The mark must be stepped over, or it would stick to the first name. The UTF-16 list contains
  // zero bytes and so needs its length of 24, 2 for the mark and 22 for eleven characters. It has
  // no line end, yet its pair counts.
  for (const string &strFile : {string("\xEF\xBB\xBF"
                                       "a.tex b.tex\r\n"),
                                string("\xFF\xFE"
                                       "a\0.\0t\0e\0x\0 \0b\0.\0t\0e\0x\0",
                                       24)}) {
    CRootedTree tt;
    tt.WriteFile("ReplaceHistory.txt", strFile);
    filLoadReplaceHistory();
    EXPECT_STREQ(filApplyReplacements("a.tex").Text(), "b.tex");
  }
}

TEST(VirtualFsLogs, LogFilesOpenByVirtualPath) {
  CRootedTree tt;
  tt.MakeFolder("LOGS");
  conOpenLogFile(3, "logs/New/Run.log", "w");
  // Channel 3 has to let errors through, or the log would stay without the line.
  CScopedChannelMask scm(3, CMT_ERROR);
  conError("into the log\n");
  // Closed before reading, so that the text has reached the file.
  conCloseLogFile(3);
  EXPECT_NE(tt.ReadFile("LOGS/New/Run.log").find("into the log"), string::npos);
}
