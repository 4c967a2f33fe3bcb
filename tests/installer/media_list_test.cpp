/*
 * Checks how the lines of a list file become copy actions pending in the installation record. Each
 * test has Read write the list into the fixture's tree and run the parser on it, then looks at the
 * record, whose actions follow the order of the lines. A line that yields no action shows only in
 * the count, so the refusal and size tests search the log as well.
 */
#include "tests/installer/install_actions_fixture.h"

#include <string>

namespace {
class MediaList : public InstallActionsFixture {
protected:
  // Appends to whatever the record already holds: a second call replaces the list file but keeps
  // the actions of the first.
  void Read(const std::string &strList) {
    iaf_tree.WriteFile("MediaList.lst", strList);
    insCreateCopyActionsFromFileList(&Record(), "MediaList.lst", "$/src/", Dst().c_str());
  }
  // The cast is unchecked and the index must be in range, so the tests assert the count before
  // they come here.
  CInstallActionCopyFile &Copy(INDEX i) {
    return *static_cast<CInstallActionCopyFile *>(Record().id_ciaPendingActions[i]);
  }
};
}  // namespace

TEST_F(MediaList, EntriesDisksAndSizes) {
  // The MEDIA lines in either case, the comments, the empty line and ReadMe_FRA.html give no
  // action, which leaves twelve. Data_001.bin stays, although its name also ends in an underscore
  // and three characters.
  Read(
      "MEDIA = DVD\n# comment\n; comment\nmedia = lower case\n\n   Bin/Game.exe  \n<1>Bin/Game2.exe\n<0>file\n"
      "<2,650M>Content/Levels.gro\n<2,650m>a\n<3,20k>b\n<3,20K>c\n<3>x\n<4,12>d\n<5,many>e\n"
      "ReadMe_FRA.html\nReadMe_enu.html\nData_001.bin\n");
  struct Case {
    const char *strSource, *strDestination;
    // -1 for a line without a disk prefix; <0> is a real disk and reads from Disk0.
    INDEX iDisk;
    // In bytes: 650M is 650 * 1048576 = 681574400, 20K is 20 * 1024 = 20480, and a bare 12 stays
    // 12. A missing or unreadable size gives 0, and the entry is kept.
    SQUAD sqSize;
  } const acases[] = {
      {"$/src/Bin/Game.exe", "Bin/Game.exe", -1, 0},
      {"$/src/Disk1/Bin/Game2.exe", "Bin/Game2.exe", 1, 0},
      {"$/src/Disk0/file", "file", 0, 0},
      {"$/src/Disk2/Content/Levels.gro", "Content/Levels.gro", 2, 650 * 1048576LL},
      {"$/src/Disk2/a", "a", 2, 650 * 1048576LL},
      {"$/src/Disk3/b", "b", 3, 20480},
      {"$/src/Disk3/c", "c", 3, 20480},
      {"$/src/Disk3/x", "x", 3, 0},
      {"$/src/Disk4/d", "d", 4, 12},
      {"$/src/Disk5/e", "e", 5, 0},
      {"$/src/ReadMe_enu.html", "ReadMe_enu.html", -1, 0},
      {"$/src/Data_001.bin", "Data_001.bin", -1, 0},
  };
  ASSERT_EQ(Record().id_ciaPendingActions.Count(), INDEX(std::size(acases)));
  for (INDEX i = 0; i < INDEX(std::size(acases)); i++) {
    const Case &c = acases[i];
    EXPECT_STREQ(Copy(i).ia_strSrcFile.Text(), c.strSource) << i;
    EXPECT_EQ(std::string(Copy(i).ia_strDstFile.Text()), Dst() + c.strDestination) << i;
    EXPECT_EQ(Copy(i).ia_iDiskNo, c.iDisk) << i;
    EXPECT_EQ(Copy(i).ia_sqApproxSize, c.sqSize) << i;
  }
  // The folder to create is the destination's.
  EXPECT_EQ(std::string(Copy(0).ia_iaCreateDir.ia_strPath.Text()), Dst() + "Bin/");
}

// Lines that would reach outside the source or the destination are refused,
// each with an error line naming it; the lines around them still count.
TEST_F(MediaList, RefusedLines) {
  // The path rules hold behind a disk prefix too. The first big size has too many digits for 64
  // bits; the second fits until M multiplies it to about 1.05e19, past the signed limit of about
  // 9.22e18. The last entry needs its length of 12 given, or the string would end at the zero
  // byte.
  const std::string astrRefused[] = {
      "/etc/passwd",
      "$/etc/passwd",
      "../up.txt",
      "Content/../../up.txt",
      "Bin\\Game.exe",
      "<1>/etc/passwd",
      "<1>$/x",
      "<1>../up.txt",
      "<1,99999999999999999999>big",
      "<1,9999999999999M>big",
      std::string("nul\0byte.txt", 12),
  };
  std::string strList = "first.txt\n";
  for (const std::string &str : astrRefused) strList += str + "\n";
  strList += "last.txt\n";
  Read(strList);
  ASSERT_EQ(Record().id_ciaPendingActions.Count(), 2);
  EXPECT_EQ(std::string(Copy(0).ia_strDstFile.Text()), Dst() + "first.txt");
  EXPECT_EQ(std::string(Copy(1).ia_strDstFile.Text()), Dst() + "last.txt");
  // One error line for each, naming it.
  const std::string strLog = RecentLog(60);
  INDEX ctRefused = 0;
  for (size_t i = strLog.find("refused the entry"); i != std::string::npos;
       i = strLog.find("refused the entry", i + 1)) {
    ctRefused++;
  }
  // An exact count, so a line refused silently or reported twice fails as well.
  EXPECT_EQ(ctRefused, INDEX(std::size(astrRefused)));
  EXPECT_NE(strLog.find("\"Content/../../up.txt\""), std::string::npos) << strLog;
}

TEST_F(MediaList, OversizedOrMissingListAddsNothing) {
  // One byte over 4 MiB. Empty lines give no actions anyway, so only the log line below proves
  // that the size was the reason.
  Read(std::string(4 * 1024 * 1024 + 1, '\n'));
  EXPECT_EQ(Record().id_ciaPendingActions.Count(), 0);
  EXPECT_NE(RecentLog(5).find("too large"), std::string::npos) << RecentLog(5);
  insCreateCopyActionsFromFileList(&Record(), "Missing.lst", "", Dst().c_str());
  EXPECT_EQ(Record().id_ciaPendingActions.Count(), 0);
}

// Names outside ASCII in a list written as UTF-8, with and without the
// byte-order mark.
TEST_F(MediaList, Utf8WithOrWithoutByteOrderMark) {
  // The byte-order mark is a literal of its own because the D after it would otherwise be read as
  // another digit of the \xBF escape.
  const struct {
    std::string strList;
    const char *strDestination;
  } acases[] = {
      {"Données/Café.txt\n", "Données/Café.txt"},
      {"\xEF\xBB\xBF" "Données/Café.txt\n", "Données/Café.txt"},
  };
  // Both lists land in the one record, so action i belongs to case i.
  for (const auto &c : acases) Read(c.strList);
  ASSERT_EQ(Record().id_ciaPendingActions.Count(), INDEX(std::size(acases)));
  for (INDEX i = 0; i < INDEX(std::size(acases)); i++) {
    EXPECT_EQ(std::string(Copy(i).ia_strDstFile.Text()), Dst() + acases[i].strDestination) << i;
  }
}
