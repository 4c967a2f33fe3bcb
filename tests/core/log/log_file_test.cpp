#include "core/log/companion_event.h"
#include "core/log/console.h"
#include "core/log/console_globals.h"
#include "os/os_named_event.h"
#include "os/os_process_id.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "tests/support/fresh_process.h"

namespace {

class ConsoleLogFile : public testing::Test {
protected:
  void SetUp() override {
    // A test rerun in a fresh process uses its parent's folder, which the
    // parent's TearDown removes: the child exits without one.
    const bool bChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
    const long iOwner = bChild ? long(getppid()) : long(osGetProcessID());
    lf_path = std::filesystem::temp_directory_path() / ("quorvel_log_" + std::to_string(iOwner) + "_" +
                                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    if (bChild) return;
    std::filesystem::remove_all(lf_path);
  }
  void TearDown() override {
    for (INDEX i = 3; i < CON_CHANNELS; i++) conCloseLogFile(i);
    std::filesystem::remove_all(lf_path);
  }
  CString PathOf(const char *strName) const { return CString((lf_path / strName).string().c_str()); }
  std::string Read(const char *strName) const {
    std::ifstream ifs(lf_path / strName, std::ios::binary);
    std::stringstream ss;
    ss << ifs.rdbuf();
    return ss.str();
  }
  std::filesystem::path lf_path;
};

const std::string _strLogFileBOM = "\xEF\xBB\xBF";

}  // namespace

TEST_F(ConsoleLogFile, EmptyFileGetsMarkAndBannerWithWidenedPrefixes) {
  // The first log file of the process decides the prefixes' width, and its history is this test's alone.
  ExpectInFreshProcess([&] {
    conInfo("before\n");
    conTrace("traced\n");
    conOpenLogFile(3, PathOf("sub/dir/Installation.log"), "a");
    conWriteHistoryToChannel(3);
    conInfo("after\n");
    conTrace("not in channel 3\n");
    EXPECT_STREQ(conGetTypePrefix(CMT_INFO), "INF:   ");
    conCloseLogFile(3);
    EXPECT_EQ(Read("sub/dir/Installation.log"), _strLogFileBOM +
                                                    "\n\n        -------- START OF LOG --------\n\n"
                                                    "INF:   before\nTRC:   traced\nINF:   after\n");
    // Appending to a file with content writes no second mark.
    conOpenLogFile(3, PathOf("sub/dir/Installation.log"), "a");
    conWarning("again\n");
    conCloseLogFile(3);
    EXPECT_EQ(Read("sub/dir/Installation.log").rfind(_strLogFileBOM), 0u);
    EXPECT_NE(Read("sub/dir/Installation.log").find("INF:   after\nWRN:   again\n"), std::string::npos);
    // Mode "w" starts the file anew.
    conOpenLogFile(4, PathOf("sub/dir/Installation.log"), "w");
    conCloseLogFile(4);
    EXPECT_EQ(Read("sub/dir/Installation.log"), _strLogFileBOM);
  });
}

TEST_F(ConsoleLogFile, CompanionEventKeepsNarrowPrefixesAndLowersTheBanner) {
  // The first log file of the process decides the prefixes' width, and its history is this test's alone.
  ExpectInFreshProcess([&] {
    const CString strEvent = conGetCompanionEventName(osGetProcessID());
    ASSERT_TRUE(osCreateNamedEvent(strEvent.Text()));
    conInfo("Mixed Case\n");
    conOpenLogFile(4, PathOf("companion.log"), "w");
    conWriteHistoryToChannel(4);
    osRemoveNamedEvent(strEvent.Text());
    conCloseLogFile(4);
    EXPECT_EQ(Read("companion.log"),
              _strLogFileBOM + "\n\n        -------- start of log --------\n\nINF:  Mixed Case\n");
    EXPECT_STREQ(conGetTypePrefix(CMT_INFO), "INF:  ");
  });
}

TEST_F(ConsoleLogFile, ChannelPrefixesAndMasks) {
  // The first log file of the process decides the prefixes' width, and its history is this test's alone.
  ExpectInFreshProcess([&] {
    conOpenLogFile(3, PathOf("three.log"), "w");
    conOpenLogFile(5, PathOf("five.log"), "w");
    conDisableChannelPrefix(5);
    conInfo("line\n");
    conTrace("trace\n");
    conCloseLogFile(3);
    conCloseLogFile(5);
    conInfo("closed\n");
    EXPECT_EQ(Read("three.log"), _strLogFileBOM + "INF:  line\n");
    EXPECT_EQ(Read("five.log"), _strLogFileBOM + "line\ntrace\n");
    // A file that cannot be opened leaves the channel without one.
    conOpenLogFile(3, PathOf("five.log/x.log"), "w");
    EXPECT_EQ(conGlobals().cg_apfileChannel[3], nullptr);
    conInfo("nowhere\n");
    EXPECT_FALSE(std::filesystem::exists(lf_path / "five.log/x.log"));
    EXPECT_EQ(Read("three.log"), _strLogFileBOM + "INF:  line\n");
    EXPECT_EQ(Read("five.log"), _strLogFileBOM + "line\ntrace\n");
  });
}

TEST_F(ConsoleLogFile, MissingLinesAfterTheRingOverflows) {
  // The first log file of the process decides the prefixes' width, and its history is this test's alone.
  ExpectInFreshProcess([&] {
    for (INDEX i = 0; i < 400; i++) conTrace("%1 %2\n", strFmt(i, "04"), strFmt("", "50"));
    conOpenLogFile(3, PathOf("overflow.log"), "w");
    conWriteHistoryToChannel(3);
    conCloseLogFile(3);
    const std::string str = Read("overflow.log");
    // 16384 bytes of records of 3 + 56 bytes hold 277 of them.
    EXPECT_NE(str.find("START OF LOG --------\n\n(first 123 lines missing)\nTRC:   0123 "), std::string::npos);
    EXPECT_NE(str.find("TRC:   0399 "), std::string::npos);
  });
}

// A log is never written through a link at its name: the open says so, the
// channel stays without a file, and what the link leads to is unchanged.
TEST_F(ConsoleLogFile, LinkAtTheNameIsRefused) {
  std::filesystem::create_directories(lf_path);
  std::ofstream(lf_path / "mine.txt") << "mine";
  std::filesystem::create_symlink(lf_path / "mine.txt", lf_path / "linked.log");
  for (const char *strMode : {"a", "w"}) {
    EXPECT_EQ(conOpenLogFile(3, PathOf("linked.log"), strMode), SLONG(ELOOP)) << strMode;
    EXPECT_EQ(conGlobals().cg_apfileChannel[3], nullptr);
    conInfo("nowhere\n");
    EXPECT_EQ(Read("mine.txt"), "mine");
  }
  EXPECT_EQ(conOpenLogFile(3, PathOf("plain.log"), "a"), 0);
  conCloseLogFile(3);
}
