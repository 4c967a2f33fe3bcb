// A damaged replacement list, or text whose last character is cut short,
// is reported and read as far as it goes: mounting never ends start-up.

#include "core/files/archive_table.h"
#include "core/files/replace_history.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/files/zip_archives.h"
#include "tests/core/files/files_test_util.h"
#include "tests/support/console_capture.h"
#include "tests/support/temp_tree.h"
#include "tests/support/zip_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Widens with a zero high byte, which is right for ASCII alone: "ab" becomes 61 00 62 00.
std::string Utf16LE(const std::string &strAscii) {
  std::string str;
  for (char ch : strAscii) {
    str += ch;
    str += '\0';
  }
  return str;
}

std::string Utf16BE(const std::string &strAscii) {
  std::string str;
  for (char ch : strAscii) {
    str += '\0';
    str += ch;
  }
  return str;
}

class ReplaceHistory : public ::testing::Test {
protected:
  CTempTree rh_tt;
  void SetUp(void) override { filSetRootDirectory(rh_tt.Root().c_str()); }
  void TearDown(void) override {
    // The archive table, the mounted archives and the replacement list outlive a test, so they are
    // cleared here. Unmounting has to come before the reload: while Data.gro is mounted, its list
    // would be read again.
    filSetArchiveTable(nullptr);
    filUnmountArchives();
    // The list is read from this test's files; an empty root leaves it empty.
    filLoadReplaceHistory();
  }
  void MountGroupFile(const std::string &strArchive) {
    rh_tt.WriteFile("Data.gro", strArchive);
    filMountArchivesFor(rh_tt.Path("Setup").c_str(), FALSE, TRUE);
  }
};

}  // namespace

TEST_F(ReplaceHistory, CutUtf16InAnArchiveEndsItsLastLine) {
  CZipWriter zw;
  // The lone X is half a 16-bit unit behind a last line that has no line end. The pair on that
  // line must still count, which gives two replacements, and the cut must not surface as an EOF
  // message.
  zw.AddFile("ReplaceHistory.txt", "\xFF\xFE" + Utf16LE("A.tex B.tex\r\nC.tex D.tex") + "X");
  zw.AddFile("other.txt", "other");
  CConsoleCapture cc;
  MountGroupFile(zw.Finish());
  EXPECT_EQ(filGetReplacementCount(), 2);
  EXPECT_STREQ(filApplyReplacements("a.tex").Text(), "B.tex");
  EXPECT_STREQ(filApplyReplacements("C.tex").Text(), "D.tex");
  EXPECT_EQ(filFindArchiveEntry("other.txt") > 0, true);
  EXPECT_EQ(cc.Count("EOF"), 0u) << cc.Text();
}

TEST_F(ReplaceHistory, UnreadableListIsReportedWithFileAndLineAndTheRestMounts) {
  CZipWriter zw;
  zw.AddFile("ReplaceHistory.txt", "A.tex B.tex\r\nC.tex D.tex\r\n");
  zw.AddFile("other.txt", "other");
  // The list is 26 bytes long, two lines of 13, so a size of 200 makes reading run out of data.
  // The patch is made on the finished bytes.
  std::string strArchive = zw.Finish();
  // The directory promises more than the deflated data holds.
  zwPut32(strArchive, zw.GetLayout().zwl_aDirHeaders[0] + 24, 200);
  CConsoleCapture cc;
  MountGroupFile(strArchive);
  EXPECT_EQ(cc.Count(CMT_ERROR, "ReplaceHistory.txt(1) : Error reading from zip"), 1u) << cc.Text();
  // The failure is met on the first line, so neither pair is kept, yet the other entry still
  // opens.
  EXPECT_EQ(filGetReplacementCount(), 0);
  CStream strm;
  strm.Open("other.txt");
  EXPECT_EQ(strm.GetSize(), 5);
}

TEST(ReplaceHistoryCutText, EveryEncodingEndsTheLastLineAtACutCharacter) {
  struct Case {
    const char *c_strName;
    std::string c_strBytes;
    std::vector<std::string> c_astrLines;
  };
  const Case aCases[] = {
      {"UTF-16LE, cut after a line end", "\xFF\xFE" + Utf16LE("ab\r\n") + "X", {"ab", ""}},
      {"UTF-16LE, cut inside a line", "\xFF\xFE" + Utf16LE("ab\r\ncd") + "X", {"ab", "cd"}},
      {"UTF-16BE, cut after a line end", "\xFE\xFF" + Utf16BE("ab\n") + std::string(1, '\0'), {"ab", ""}},
      {"UTF-8, cut sequence after a line end", "\xEF\xBB\xBF" + std::string("ab\n\xE2\x82"), {"ab", ""}},
      {"UTF-8, cut sequence inside a line", "\xEF\xBB\xBF" + std::string("ab\ncd\xE2\x82"), {"ab", "cd"}},
  };
  // Leftover bytes keep the stream from being at its end, so one more ReadLine runs. After a line
  // end it yields an empty line, inside a line the text read so far. It must not throw, or the
  // loop would end the test.
  for (const Case &c : aCases) {
    CStream strm;
    FillMemory(strm, c.c_strBytes);
    strm.DetectTextEncoding();
    std::vector<std::string> astrLines;
    while (!strm.IsAtEOF()) astrLines.push_back(strm.ReadLine().Text());
    EXPECT_EQ(astrLines, c.c_astrLines) << c.c_strName;
  }
}
