/*
 * Runs the engine's force-feedback start-up without a module, with a broken one and with a test
 * module copied into a temporary tree, and checks the log and the project files asked for. The
 * test module exports variables: tests set some to choose the mouse and the failures it reports,
 * and read others to see what the engine did. The device list in Data/IFeel.txt decides which
 * project file is tried first. Module and paths are global state, so each test shuts down and
 * resets them at its end.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/modules/dynamic_module_loader.h"
#include "engine/core/engine_startup.h"
#include "engine/sound/force_feedback.h"
#include "tests/core/ident/log_lines.h"
#include "tests/engine/sound/sound_test_support.h"
#include "tests/support/temp_tree.h"

namespace {
// Engine start-up's force-feedback sequence over the real functions.
void RunStartupSequence(void) { engStartForceFeedback(); }

// Shutting down here also covers a test that stopped early at an ASSERT. It may run when nothing
// was started or after the test's own shutdown.
class IFeel : public ::testing::Test {
protected:
  void TearDown() override { ifeShutdown(); }
};

// The test module in a "Bin" folder of a tree of its own, which is the root.
class IFeelModule : public IFeel {
protected:
  CTempTree ifm_tt;
  // A second handle on the library that the engine loads. It keeps the library in memory after the
  // engine has let go, so counters can still be read after a shutdown.
  CDynamicLoader ifm_dlModule;

  void SetUp() override {
    ifm_tt.MakeFolder("Bin");
    std::filesystem::copy_file(QUORVEL_IMM_WRAPPER_LIBRARY, ifm_tt.Path("Bin/ImmWrapper.so"));
    // Has to come before the load, which resolves its virtual path against this root.
    filInitPathsForExecutable(ifm_tt.Path("Bin/test_engine_sound").c_str());
    ifm_dlModule.Load("Bin/ImmWrapper.module");
  }
  void TearDown() override {
    // The engine lets go of the module first, then the test's handle; the paths are reset last.
    IFeel::TearDown();
    ifm_dlModule.Unload();
    filInitPaths();
  }

  // The name must be an exported variable and T its exact type, since the cast checks neither.
  template <class T> T &Variable(const char *strName) { return *static_cast<T *>(ifm_dlModule.GetSymbol(strName)); }
  void SetText(const char *strName, const std::string &strValue) {
    char *pch = static_cast<char *>(ifm_dlModule.GetSymbol(strName));
    strValue.copy(pch, 255);
    // std::string::copy writes no terminator. A text of 300 characters is cut to 255, and the zero
    // goes to index 255.
    pch[std::min<size_t>(strValue.size(), 255)] = 0;
  }
  std::string LoadedProjects(void) {
    return static_cast<const char *>(ifm_dlModule.GetSymbol("imm_strLoadedProjects"));
  }
};
}  // namespace

// Where no module for such a mouse exists, as on most systems, start-up
// says nothing; one that is there but does not load is logged, once.
TEST_F(IFeel, AMissingModuleIsQuietABrokenOneLoggedOnce) {
  {
    CLogMark lm;
    RunStartupSequence();
    EXPECT_FALSE(ifeIsMouseInitialized());
    EXPECT_FALSE(ifeLoadProject("Data/Default.ifr"));
    EXPECT_EQ(lm.Lines(), std::vector<std::string>());
  }
  CTempTree tt;
  tt.WriteFile("Bin/ImmWrapper.so", "not a library");
  filInitPathsForExecutable(tt.Path("Bin/test_engine_sound").c_str());
  const std::string strNative = filVirtualToNativePath("Bin/ImmWrapper.module").Text();
  CLogMark lm;
  RunStartupSequence();
  EXPECT_FALSE(ifeIsMouseInitialized());
  EXPECT_EQ(lm.Lines(),
            (std::vector<std::string>{"Error loading ImmWraper.dll: Dynamic module \"" + strNative + "\" not found!.",
                                      "  IFeel disabled"}));
  EXPECT_FALSE(ifeLoadProject("Data/Default.ifr"));
  EXPECT_EQ(lm.Lines().size(), 2u);
  // The plain IFeel fixture does not reset the paths, so the test does it before its tree goes
  // away.
  filInitPaths();
}

TEST_F(IFeelModule, ProjectChoiceAndFallback) {
  struct Case {
    const char *strList;  // null: no list file
    const char *strFailing;
    // The projects tried, in order: all but the last fail to load.
    std::vector<std::string> astrLoaded;
  };
  // Names are compared without regard to case and the first match wins, so "test MOUSE" picks
  // Mouse.ifr and Second.ifr is never tried. Lines without quotes, without a gap or without a
  // closing quote do not count, which leaves the "DEFAULT" entry in the third case. When the
  // chosen project fails or nothing fits, Data/Default.ifr is used.
  const Case acase[] = {
      {"\"Other Mouse\" \"Data/Other.ifr\"\n", "", {"Data/Default.ifr"}},
      {"\"Other Mouse\" \"Data/Other.ifr\"\r\n\"test MOUSE\" \"Data/Mouse.ifr\"\r\n\"Test Mouse\" "
       "\"Data/Second.ifr\"\r\n",
       "Mouse.ifr",
       {"Data/Mouse.ifr", "Data/Default.ifr"}},
      {"\"DEFAULT\" \"Data/Fallback.ifr\"\nTest Mouse Data/Plain.ifr\n\"Test Mouse\"\"Data/Glued.ifr\"\n"
       "\"Test Mouse\" \"Data/Open.ifr\n",
       "",
       {"Data/Fallback.ifr"}},
      {"\"Default\" \"Data/Fallback.ifr\"\n", "Fallback", {"Data/Fallback.ifr", "Data/Default.ifr"}},
      {nullptr, "", {"Data/Default.ifr"}},
  };
  for (const Case &c : acase) {
    if (c.strList != nullptr) {
      ifm_tt.WriteFile("Data/IFeel.txt", c.strList);
    } else {
      std::filesystem::remove(ifm_tt.Path("Data/IFeel.txt"));
    }
    SetText("imm_strFailingProject", c.strFailing);
    // The library stays loaded between cases, so its record of the previous case has to be
    // cleared.
    SetText("imm_strLoadedProjects", "");
    CLogMark lm;
    RunStartupSequence();
    EXPECT_TRUE(ifeIsMouseInitialized());
    std::string strExpected;
    for (const std::string &str : c.astrLoaded) strExpected += ifm_tt.Path(str) + "|";
    EXPECT_EQ(LoadedProjects(), strExpected) << (c.strList != nullptr ? c.strList : "no list");
    const std::string strLog = lm.Text();
    EXPECT_EQ(CountLinesWith(lm.Lines(), "IFeel mouse 'Test Mouse' initialized"), 1u);
    if (c.astrLoaded.size() > 1) {
      EXPECT_NE(strLog.find("Error loading IFeel project file '" + c.astrLoaded[0] + "'"), std::string::npos);
    }
    EXPECT_NE(strLog.find("IFeel project file '" + c.astrLoaded.back() + "' loaded"), std::string::npos) << strLog;
    ifeShutdown();
  }
  // One delete for each case's shutdown. The count adds up over the loop because the test's handle
  // keeps the library in memory.
  EXPECT_EQ(Variable<int>("imm_ctDeletes"), int(std::size(acase)));
}

TEST_F(IFeelModule, TheDeviceListIsReadNoFurtherThanItsLastParsedLine) {
  // The mouse's line comes after the lines that are parsed, with a long tail.
  std::string strParsed;
  // These lines use up the limit exactly and none names the test mouse, so its own entry is the
  // first one not parsed and the default is chosen.
  for (int i = 0; i < IFE_MAX_LIST_LINES; i++) strParsed += "\"Mouse " + std::to_string(i) + "\" \"Data/Other.ifr\"\n";
  const std::string strTail = "\"Test Mouse\" \"Data/Mouse.ifr\"\n" + std::string(1 << 20, '#');
  ifm_tt.WriteFile("Data/IFeel.txt", strParsed + strTail);
  ASSERT_TRUE(ifeStartup(nullptr, nullptr));
  const SLONG slBefore = filBytesRead.load();
  EXPECT_EQ(ifeLoadProjectForDevice(), CString("Data/Default.ifr"));
  // Reading the whole file would add more than a million bytes; 4096 leaves room for a buffered
  // read past the last parsed line.
  EXPECT_LT(filBytesRead.load() - slBefore, SLONG(strParsed.size()) + 4096);
}

TEST_F(IFeelModule, UnknownDeviceIsNamedInTheLog) {
  ifm_tt.WriteFile("Data/IFeel.txt", "\"Other Mouse\" \"Data/Other.ifr\"\n");
  ASSERT_TRUE(ifeStartup(nullptr, nullptr));
  // Set after the start-up, so that its messages stay out of the exact comparison.
  CLogMark lm;
  EXPECT_EQ(ifeLoadProjectForDevice(), CString("Data/Default.ifr"));
  EXPECT_EQ(lm.Lines(), (std::vector<std::string>{"No project file specified for device \"Test Mouse\".",
                                                  "Using default project file"}));
  // A second start-up finds the module loaded and turns the gain up first.
  EXPECT_TRUE(ifeStartup(nullptr, nullptr));
  // One change after two start-ups: the first does not touch the gain.
  EXPECT_EQ(Variable<int>("imm_ctGainChanges"), 1);
}

TEST_F(IFeelModule, NoMouseUnloadsTheModule) {
  Variable<int>("imm_bMousePresent") = 0;
  CLogMark lm;
  RunStartupSequence();
  EXPECT_FALSE(ifeIsMouseInitialized());
  EXPECT_EQ(lm.Lines(), std::vector<std::string>{"IFeel mouse not found."});
  // The device object is deleted even though no mouse was found, and the shutdown below must not
  // delete it again.
  EXPECT_EQ(Variable<int>("imm_ctDeletes"), 1);
  EXPECT_EQ(LoadedProjects(), "");
  // Without the entries nothing more reaches the module.
  EXPECT_FALSE(ifeLoadProject("Data/Default.ifr"));
  ifeShutdown();
  EXPECT_EQ(Variable<int>("imm_ctDeletes"), 1);
}
