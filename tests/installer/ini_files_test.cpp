/*
 * Checks how ini files become installer settings, from the bytes of one file up to a set of files
 * appended to an executable. Single files are written into a temporary tree and parsed by
 * LoadIniFile, and the outcome is read as a thrown message or as a listing of all settings. Sets
 * of files are packed into an archive, mounted, and read by LoadIniFiles, which then adds a custom
 * file and can run again for translated texts. The listing runs in order of last assignment, so it
 * also shows which keys were set again.
 */
#include "installer/installer_instance.h"
#include "tests/installer/installer_test_util.h"

#include "core/files/archive_table.h"
#include "core/files/zip_archives.h"
#include "core/translation/translation.h"
#include "tests/support/zip_writer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {
class InstallerIni : public ::testing::Test {
protected:
  // Relative names such as "Case.ini" are found in this tree, which keeps the paths in the
  // expected messages short.
  CRootedTree ii_tree;
  CInstallerInstance ii_ins;

  // Mounted archives belong to the process, not to the fixture. Left in place, they would feed
  // their ini files to a later test that expects none.
  void TearDown() override {
    filSetArchiveTable(nullptr);
    filUnmountArchives();
  }
  // An executable "Setup" carrying the files in an appended archive, mounted.
  void MountSetup(const std::vector<std::pair<std::string, std::string>> &aFiles) {
    CZipWriter zw;
    for (const auto &file : aFiles) zw.AddFile(file.first, file.second);
    // Filler takes the place of the program, so the archive does not begin at the start of the
    // file and has to be found from its end.
    ii_tree.WriteFile("Setup", zwNoise(5000, 1) + zw.Finish());
    filMountArchivesFor(ii_tree.Path("Setup").c_str(), TRUE, FALSE);
  }

  // The message the file's parsing throws; empty when it parses.
  std::string ParseError(const std::string &strBytes) {
    // The same file is overwritten for each case, so every message names Case.ini.
    ii_tree.WriteFile("Case.ini", strBytes);
    // All calls in a test share ii_ins, so settings from earlier texts stay in it. Compare
    // messages here, or use a fresh instance for listings.
    return ThrownMessage([&] { ii_ins.LoadIniFile("Case.ini", FALSE); });
  }
};
}  // namespace

TEST_F(InstallerIni, Errors) {
  struct Case {
    // A std::string rather than a plain pointer, because two cases hold a NUL and pass their
    // length, 20 and 24 bytes, to keep what follows it.
    std::string strBytes;
    const char *strMessage;
  } const acases[] = {
      {"# first\n\n[Main]\nKey=1\n", "Case.ini(3): missing installer tag file identifier.\n"},
      {"Key=1\n[[Setup]]\n", "Case.ini(1): missing installer tag file identifier.\n"},
      {"[[Setup Main]]\n", "Case.ini(1): invalid tag file header identifier 'Setup Main'.\n"},
      {"[[]]\n", "Case.ini(1): invalid tag file header identifier ''.\n"},
      {"[[Setup]]\nA=1\n[[Setup]]\n", "Case.ini(3): duplicate tag file header.\n"},
      {"[[Setup]]\n[[Other]]\n", "Case.ini(2): duplicate tag file header.\n"},
      {"[[Setup]]\n[Dlg Welcome]\n", "Case.ini(2): invalid tag file section identifier 'Dlg Welcome'.\n"},
      {"[[Setup]]\n[]\n", "Case.ini(2): invalid tag file section identifier ''.\n"},
      {"[[Setup]]\r\nKey$ =text\r\n", "Case.ini(2): invalid tag name 'Key$'.\n"},
      {"[[Setup]]\n\nno equals sign\n", "Case.ini(3): invalid tag name ''.\n"},
      {"[[Setup]]\n=value\n", "Case.ini(2): invalid tag name ''.\n"},
      {"[[Setup]]\nKey-1=value\n", "Case.ini(2): invalid tag name 'Key-1'.\n"},
      // UTF-16 keeps a tab, which then stays part of the key; the 8-bit
      // encodings read a tab as a space.
      {Utf16Bytes("[[Setup]]\n\tKey=1\n", false), "Case.ini(2): invalid tag name '\tKey'.\n"},
      // A NUL would cut the value short without a word.
      {std::string("[[Setup]]\nKey=ab\0cd\n", 20), "Case.ini(2): line holds a NUL character.\n"},
      {std::string("\xEF\xBB\xBF[[Setup]]\n\nKey=\xC3\xA4\0cd\n", 24), "Case.ini(3): line holds a NUL character.\n"},
  };
  // Line numbers start at 1 and count comments and blank lines: "# first", an empty line and
  // "[Main]" give 3.
  for (const Case &c : acases) EXPECT_EQ(ParseError(c.strBytes), c.strMessage) << c.strBytes;
}

TEST_F(InstallerIni, EarlierLinesStay) {
  // Settings are assigned line by line, with no undo: A is set before the line "B", which has no
  // equals sign, throws.
  EXPECT_NE(ParseError("[[Setup]]\nA=1\nB\n"), "");
  EXPECT_EQ(SettingsListing(ii_ins.ins_stsSettings), "A=1;");
}

TEST_F(InstallerIni, AcceptedForms) {
  // Keys before the first section get no prefix, and the "$" that marks a translatable text is
  // dropped from the name. A value starts after the first equals sign, so "a=b=c" stays whole;
  // both \n and \N become line breaks, and the space at the end goes.
  const std::string strFile =
      "  # a comment\n"
      "[[setup_main.rev2]]\n"
      "DlgAdditional.Value0=1\n"
      "Key $=text\n"
      "Multi = Line 1\\nLine 2\\NLine 3 \n"
      "Equals=a=b=c\n"
      "[DlgWelcome]\n"
      "Title$=Welcome\n"
      "Same=1\n"
      "\tOther = x\n"
      "Same=2\n"
      "Empty=\n";
  EXPECT_EQ(ParseError(strFile), "");
  // "Same" comes after "Other" although it was first set before it: assigning it again moved it to
  // the end with its last value.
  EXPECT_EQ(SettingsListing(ii_ins.ins_stsSettings),
            "DlgAdditional.Value0=1;Key=text;Multi=Line 1\nLine 2\nLine 3;Equals=a=b=c;DlgWelcome.Title=Welcome;"
            "DlgWelcome.Other=x;DlgWelcome.Same=2;DlgWelcome.Empty=;");
  EXPECT_NE(RecentLog().find("Loading ini file: \"Case.ini\""), std::string::npos);
  EXPECT_NE(RecentLog().find("setting DlgWelcome.Same = 2"), std::string::npos);
}

TEST_F(InstallerIni, EncodingsGiveTheSameSettings) {
  const std::string strText = "[[Setup]]\n[Dlg]\nTitle$=Gr\u00f6\u00dfe \u20ac\nKey=x\n";
  const std::string astrBytes[] = {"\xEF\xBB\xBF" + strText, Utf16Bytes(strText, false), Utf16Bytes(strText, true)};
  for (const std::string &strBytes : astrBytes) {
    // A fresh instance for each encoding, so that a reading that sets nothing cannot pass on the
    // settings of the one before.
    CInstallerInstance ins;
    ii_tree.WriteFile("Case.ini", strBytes);
    ins.LoadIniFile("Case.ini", FALSE);
    EXPECT_EQ(SettingsListing(ins.ins_stsSettings), "Dlg.Title=Gr\u00f6\u00dfe \u20ac;Dlg.Key=x;");
  }
}

TEST_F(InstallerIni, AppendedFilesInNameOrderThenTheCustomOne) {
  // Packed out of order on purpose. The capital .INI must count as an ini file, and Notes.txt
  // would throw for its missing header if it were read.
  MountSetup({{"20_Patch.ini", "[[Patch]]\n[Dlg]\nTitle$=Patched\n"},
              {"00_Base.ini", "[[Base]]\nProductNameShort=QP\n[Dlg]\nTitle$=Base\nNext=DlgEnd\n"},
              {"10_product.INI", "[[Product]]\nProductNameShort=QV\n[Dlg]\nNext=DlgLicense\n"},
              {"Notes.txt", "not an ini file"}});
  ii_tree.WriteFile("Extra/Custom.ini", "[[Custom]]\nProductNameShort=QC\n");
  ii_ins.SetSetting("CustomIniFile", "Extra/Custom.ini");
  ii_ins.LoadIniFiles(FALSE);
  // ProductNameShort goes from QP to QV to QC, the custom file having the last word. Next comes
  // from the second file and Title from the third.
  EXPECT_EQ(SettingsListing(ii_ins.ins_stsSettings),
            "CustomIniFile=Extra/Custom.ini;Dlg.Next=DlgLicense;Dlg.Title=Patched;ProductNameShort=QC;");
  const std::string strLog = RecentLog();
  const size_t iBase = strLog.find("\"00_Base.ini\""), iProduct = strLog.find("\"10_product.INI\"");
  const size_t iPatch = strLog.find("\"20_Patch.ini\""), iCustom = strLog.find("\"Extra/Custom.ini\"");
  EXPECT_LT(iBase, iProduct);
  EXPECT_LT(iProduct, iPatch);
  EXPECT_LT(iPatch, iCustom);
  // npos is the largest value, so with this check the chain of comparisons also proves that the
  // other three names were found.
  EXPECT_NE(iCustom, std::string::npos);
}

TEST_F(InstallerIni, NoIniFileInTheRootReadsNothing) {
  // The custom file exists and is named in the settings, yet it is skipped, since it only follows
  // ini files found in the root.
  ii_tree.WriteFile("Extra/Custom.ini", "[[Custom]]\nA=1\n");
  ii_ins.SetSetting("CustomIniFile", "Extra/Custom.ini");
  ii_ins.LoadIniFiles(FALSE);
  EXPECT_EQ(SettingsListing(ii_ins.ins_stsSettings), "CustomIniFile=Extra/Custom.ini;");
}

TEST_F(InstallerIni, TranslatedTextsAndRetranslation) {
  // No table has been written yet, so the first load gives the texts as they stand in the file.
  str_strLocaleDir = "Locales/";
  str_strCurrentLocale = "";
  strLoadTransTables();
  MountSetup({{"00_Base.ini", "[[DefaultInstaller]]\n[DlgWelcome]\nTitle$=Welcome\nNext=DlgLicense\nText$=Hello\n"}});
  ii_ins.LoadIniFiles(FALSE);
  EXPECT_STREQ(ii_ins.GetSetting("DlgWelcome.Title").Text(), "Welcome");

  // With a table loaded, only the translatable keys are assigned again.
  ii_ins.SetSetting("DlgWelcome.Next", "DlgFolder");
  // A table key joins the file's header, the section and the key without its "$". Text has no
  // entry here and so keeps "Hello".
  ii_tree.WriteFile("Locales/ui.tbl", "1\nDefaultInstaller.DlgWelcome.Title=Willkommen\n");
  strLoadTransTable("Locales/ui.tbl");
  ii_ins.LoadIniFiles(TRUE);
  // Next kept DlgFolder and now stands first, which shows that only Title and Text were assigned
  // again.
  EXPECT_EQ(SettingsListing(ii_ins.ins_stsSettings),
            "DlgWelcome.Next=DlgFolder;DlgWelcome.Title=Willkommen;DlgWelcome.Text=Hello;");
}

TEST_F(InstallerIni, MissingFileThrows) {
  // Any message will do, as only the throw matters. LoadIniFiles, by contrast, takes finding no
  // ini file quietly.
  EXPECT_NE(ThrownMessage([&] { ii_ins.LoadIniFile("Missing.ini", FALSE); }), "");
}
