/*
 * Loads translation tables from a temporary folder tree and looks up messages of the form
 * "key=default" in them. A lookup yields the text of the latest loaded table that has the key, or
 * else the default behind the equals sign. The loaded tables, the root folder and the current
 * locale are global to the process, so the fixture sets them afresh before each test. The locale
 * tests then follow a language from the choice of its folder, through loading its tables from disk
 * and archives, to picking localized files.
 */
#include "core/files/archive_table.h"
#include "core/files/virtual_paths.h"
#include "core/files/zip_archives.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/translation/translation.h"
#include "tests/support/temp_tree.h"
#include "tests/support/zip_writer.h"

#include <gtest/gtest.h>

#include <string>
#include "tests/support/console_capture.h"

namespace {

std::string ConsoleText(void) { return ConsoleHistoryText(101); }

// A root folder with a locale folder "Locales/".
class TranslationTree : public ::testing::Test {
protected:
  CTempTree tt_tt;
  void SetUp(void) override {
    // The root and the locale are set before the tables are reloaded, so that the reload does not
    // work with an earlier test's settings.
    filSetRootDirectory(tt_tt.Root().c_str());
    str_strLocaleDir = "Locales/";
    str_strCurrentLocale = "";
    // Unloads what an earlier test in this process loaded.
    strLoadTransTables();
  }
  // Runs before tt_tt is destroyed, so the archives are unmounted while the tree object still
  // exists.
  void TearDown(void) override {
    filSetArchiveTable(nullptr);
    filUnmountArchives();
  }
};

using TranslationLookup = TranslationTree;
using TranslationTable = TranslationTree;
using TranslationLocale = TranslationTree;

}  // namespace

TEST_F(TranslationLookup, MessagesWithAndWithoutATable) {
  EXPECT_STREQ(strTranslate("ZODUInstaller.ButtonOk=&Ok"), "&Ok");
  tt_tt.WriteFile("ui.tbl", "1\nInstaller.ButtonOk=&OK\n");
  strLoadTransTable("ui.tbl");
  EXPECT_STREQ(strTranslate("ZODUInstaller.ButtonOk=&Ok"), "&OK");
  // The marker in front of the key is dropped in each of these spellings, and a message without a
  // marker finds the same entry.
  EXPECT_STREQ(strTranslate("zoduInstaller.ButtonOk=&Ok"), "&OK");
  EXPECT_STREQ(strTranslate("DTRSzoduTTRS:Installer.ButtonOk=&Ok"), "&OK");
  EXPECT_STREQ(strTranslate("Installer.ButtonOk=&Ok"), "&OK");
  // The key itself is compared with its case, so this one misses and the default comes back.
  EXPECT_STREQ(strTranslate("ZODUinstaller.buttonok=&Ok"), "&Ok");
  EXPECT_STREQ(strTranslate("no equals sign"), "no equals sign");
  // With nothing in front of the equals sign the whole text is returned, not an empty default.
  EXPECT_STREQ(strTranslate("="), "=");
  // The split is at the first equals sign; later ones belong to the text.
  EXPECT_STREQ(strTranslate("A=B=C"), "B=C");
}

TEST_F(TranslationLookup, ThePrefixIsPutInFrontAtLoadTime) {
  tt_tt.WriteFile("ui.tbl", "1\nInstaller.ButtonOk=&OK\n");
  str_strTransPrefix = "#";
  strLoadTransTable("ui.tbl");
  // Clearing the prefix before the lookup shows that "#" was stored with the text. SetUp does not
  // reset this global, so a test that changes it has to.
  str_strTransPrefix = "";
  EXPECT_STREQ(strTranslate("ZODUInstaller.ButtonOk=&Ok"), "#&OK");
}

TEST_F(TranslationTable, LinesCountAndEncodings) {
  tt_tt.WriteFile("nocount.tbl", "abc\nK1=never\n");
  strLoadTransTable("nocount.tbl");
  EXPECT_NE(ConsoleText().find("Missing entries number from the 'nocount.tbl' translation table.\n"),
            std::string::npos);
  // A first line that is not a number rejects the whole table, including the valid K1 line after
  // it.
  EXPECT_EQ(strGetTransTableCount(), 0);
  EXPECT_STREQ(strTranslate("K1=default"), "default");

  // The count may have leading blanks and may be too low: 0 still loads the entries. The line
  // without an equals sign is skipped, a backslash with n or N becomes a line end, and the
  // carriage return is dropped.
  tt_tt.WriteFile(
      "lines.tbl",
      "  0\njust a comment\nKey=Line 1\\nLine 2\\Nend\nK=\nEq=a=b\r\nSpaced key = spaced text \nLast=no line end");
  strLoadTransTable("lines.tbl");
  EXPECT_STREQ(strTranslate("Key=x"), "Line 1\nLine 2\nend");
  EXPECT_STREQ(strTranslate("K=default"), "");
  EXPECT_STREQ(strTranslate("Eq=x"), "a=b");
  // Blanks around the equals sign are kept, so the key ends in a blank and the text has one on
  // both sides.
  EXPECT_STREQ(strTranslate("Spaced key =x"), " spaced text ");
  EXPECT_STREQ(strTranslate("Last=x"), "no line end");
  EXPECT_STREQ(strTranslate("just a comment=x"), "x");

  // UTF-16 with a byte-order mark.
  const std::string strUtf8 = "1\nWide=\xC3\xA4 ok\n";
  // FF FE marks little-endian text, so the loop writes the low byte of each unit first, whatever
  // the byte order of the machine.
  std::string strUtf16 = "\xFF\xFE";
  for (char16_t wch : std::u16string(u"1\nWide=\u00E4 ok\n")) {
    strUtf16.push_back(char(wch & 0xFF));
    strUtf16.push_back(char(wch >> 8));
  }
  tt_tt.WriteFile("wide.tbl", strUtf16);
  strLoadTransTable("wide.tbl");
  EXPECT_STREQ(strTranslate("Wide=x"), "\xC3\xA4 ok");

  strLoadTransTable("missing.tbl");
  // Counts lines.tbl and wide.tbl; the two failed loads leave no table behind.
  EXPECT_EQ(strGetTransTableCount(), 2);
  // Its warning is the exception's message as it is, with no line end: the
  // line is ended here, or the next test's first line would close it.
  conWarning("\n");
}

TEST_F(TranslationTable, TheLaterTableWinsAndUnloadingEitherKeepsTheOther) {
  tt_tt.WriteFile("first.tbl", "1\nShared=first\n");
  tt_tt.WriteFile("second.tbl", "1\nShared=second\n");
  strLoadTransTable("first.tbl");
  strLoadTransTable("second.tbl");
  strLoadTransTable("first.tbl");  // loaded already: nothing changes
  EXPECT_STREQ(strTranslate("Shared=x"), "second");
  // The first table's entry was hidden, not overwritten, so it shows again.
  strUnloadTransTable("second.tbl");
  EXPECT_STREQ(strTranslate("Shared=x"), "first");

  strLoadTransTables();
  EXPECT_STREQ(strTranslate("Shared=x"), "x");
  strLoadTransTable("first.tbl");
  strLoadTransTable("second.tbl");
  // The reverse case: removing the hidden entry must not disturb the one that wins.
  strUnloadTransTable("first.tbl");
  EXPECT_STREQ(strTranslate("Shared=x"), "second");
}

TEST_F(TranslationLocale, UserLanguageChoosesTheLocaleFolder) {
  tt_tt.MakeFolder("Locales/DEU");
  tt_tt.WriteFile("Locales/readme.txt", "not a locale");
  strDetectLocaleFor("ENG");
  EXPECT_STREQ(str_strCurrentLocale, "");
  tt_tt.MakeFolder("Locales/ENU");
  // The language ENG uses the folder ENU, which did not exist at the first attempt, so the locale
  // stayed empty then.
  strDetectLocaleFor("ENG");
  EXPECT_STREQ(str_strCurrentLocale, "ENU");
  // The language is matched without regard to case, but the locale is stored in capitals.
  strDetectLocaleFor("deu");
  EXPECT_STREQ(str_strCurrentLocale, "DEU");
  EXPECT_STREQ(strGetLocaleFolder(), "Locales/DEU/");
  str_strCurrentLocale = "";
  EXPECT_STREQ(strGetLocaleFolder(), "Locales/");
}

TEST_F(TranslationLocale, ReloadingLoadsTheLocaleFromDiskAndArchives) {
  tt_tt.WriteFile("Locales/DEU/disk.tbl", "1\nFromDisk=Platte\n");
  tt_tt.WriteFile("Locales/DEU/sub/deeper.tbl", "1\nFromSub=Unten\n");
  tt_tt.WriteFile("Locales/ENU/other.tbl", "1\nFromDisk=Disk\n");
  CZipWriter zw;
  zw.AddFile("Locales/DEU/packed.tbl", "1\nFromArchive=Archiv\n");
  tt_tt.WriteFile("data.gro", zw.Finish());
  filMountArchivesFor(tt_tt.Path("Bin/Setup").c_str(), FALSE, TRUE);

  strReloadTransTables("DEU");
  // The three are disk.tbl, deeper.tbl in the subfolder and packed.tbl in the archive. The ENU
  // table has the same key FromDisk, so reading the wrong folder would show as "Disk".
  EXPECT_EQ(strGetTransTableCount(), 3);
  EXPECT_STREQ(strTranslate("FromDisk=x"), "Platte");
  EXPECT_STREQ(strTranslate("FromSub=x"), "Unten");
  EXPECT_STREQ(strTranslate("FromArchive=x"), "Archiv");

  // A locale without a folder is still made current, and the tables of the previous one are gone.
  strReloadTransTables("FRA");
  EXPECT_STREQ(str_strCurrentLocale, "FRA");
  EXPECT_EQ(strGetTransTableCount(), 0);
  EXPECT_STREQ(strTranslate("FromDisk=x"), "x");
}

TEST_F(TranslationLocale, LocalizedFileNames) {
  tt_tt.WriteFile("Docs/License.txt", "plain");
  str_strCurrentLocale = "DEU";
  EXPECT_STREQ(strGetLocalizedFileName("Docs/License.txt"), "Docs/License.txt");
  tt_tt.WriteFile("Docs/License_DEU.txt", "deutsch");
  // Must not be chosen for a .txt name: the extension has to match.
  tt_tt.WriteFile("Docs/License_DEU.rtf", "other extension");
  EXPECT_STREQ(strGetLocalizedFileName("Docs/License.txt"), "Docs/License_DEU.txt");
  tt_tt.WriteFile("Docs/License_ENU.txt", "english");
  str_strCurrentLocale = "ENG";
  EXPECT_STREQ(strGetLocalizedFileName("Docs/License_ENU.txt"), "Docs/License_ENU.txt");
  EXPECT_STREQ(strGetLocalizedFileName("Docs/License.txt"), "Docs/License_ENU.txt");
  // The suffix of another language is replaced, not extended: "_DEU" gives way to "_ENU".
  EXPECT_STREQ(strGetLocalizedFileName("Docs/License_DEU.txt"), "Docs/License_ENU.txt");
}

// The count only reserves room; a count far beyond what the file holds
// reserves what the file can hold and loads the table.
TEST_F(TranslationTable, CountBeyondTheFileReservesOnlyWhatFits) {
  tt_tt.WriteFile("huge.tbl", "2000000000\nBig=ok\n");
  strLoadTransTable("huge.tbl");
  EXPECT_EQ(strGetTransTableCount(), 1);
  EXPECT_STREQ(strTranslate("Big=x"), "ok");
}
