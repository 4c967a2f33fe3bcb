// Actions and their conditions: sections of settings that start programs,
// open documents, assign settings and switch the locale.

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/memory/memory.h"
#include "core/translation/translation.h"
#include "installer/actions/installation_data.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/console_capture.h"

namespace {
// The actions read and assign the global current locale, so the fixture saves it before a test and
// puts it back afterwards. Tests write a section's keys with Set, run the section by name and
// check what it changed.
class DialogActions : public InstallerFixture {
protected:
  void SetUp(void) override {
    InstallerFixture::SetUp();
    da_strLocale = str_strCurrentLocale.Text();
  }
  void TearDown(void) override {
    str_strCurrentLocale = da_strLocale.c_str();
    InstallerFixture::TearDown();
  }
  void Set(const std::string &strName, const std::string &strValue) {
    if_pins->SetSetting(strName.c_str(), strValue.c_str());
  }
  std::string Get(const std::string &strName) { return if_pins->GetSetting(strName.c_str()).Text(); }
  // An executable script in the root folder.
  void Script(const std::string &strName, const std::string &strBody) {
    if_tt.WriteFile(strName, "#!/bin/sh\n" + strBody);
    ASSERT_EQ(chmod(if_tt.Path(strName).c_str(), 0755), 0);
  }
  std::string da_strLocale;
};

// What the fake opener was given; opening the pipe waits for it.
std::string ReadPipe(const std::string &strFifo) {
  // Opening a FIFO for reading blocks until a writer opens it, and reading ends when the writer
  // closes it, so ShellExec needs no Wait setting here.
  std::ifstream ifs(strFifo);
  return std::string((std::istreambuf_iterator<char>(ifs)), std::istreambuf_iterator<char>());
}
}  // namespace

TEST_F(DialogActions, Conditions) {
  // The result is 1 when the condition holds, 0 when it doesn't and -1 when it can't be evaluated,
  // as with the unknown terms => and ===. An empty term means equality, which ignores case.
  // Ordering compares numbers: 10 < 9 gives 0, though as text "10" sorts before "9". Since abc
  // counts as -1, abc < 0 holds, but abc < xyz compares -1 with -1 and fails.
  struct Case {
    const char *strValue, *strTerm, *strCompare;
    INDEX iResult;
  } const acases[] = {
      {"Yes", "", "yes", 1},         {"Yes", "==", "No", 0},        {"Yes", "!=", "YES", 0}, {"Yes", "!=", "No", 1},
      {"589827", ">=", "589827", 1}, {"589824", ">=", "589827", 0}, {"10", "<", "9", 0},     {"9", "<=", "9", 1},
      {"10", ">", "9", 1},           {"abc", "<", "0", 1},  // not a number: -1
      {"abc", "<", "xyz", 0},        {"5", "=>", "5", -1},          {"5", "===", "5", -1},
  };
  for (const Case &c : acases) {
    Set("Probe", c.strValue);
    Set("Act.ConditionVar", "Probe");
    Set("Act.ConditionTerm", c.strTerm);
    Set("Act.ConditionValue", c.strCompare);
    EXPECT_EQ(if_pins->EvaluateCondition("Act"), c.iResult) << c.strValue << c.strTerm << c.strCompare;
  }
  EXPECT_EQ(if_pins->EvaluateCondition("Missing"), -1);

  // Without a condition: reported and not run when one is required.
  CConsoleCapture cc;
  Set("Bare.SetVar", "Touched");
  Set("Bare.SetValue", "1");
  // TRUE demands a condition, so this section stops before its SetVar; with FALSE the same section
  // runs.
  if_pins->RunAction("Bare", TRUE);
  EXPECT_EQ(Get("Touched"), "");
  EXPECT_EQ(cc.Count("Action Bare does not exist!"), 1u);
  if_pins->RunAction("Bare", FALSE);
  EXPECT_EQ(Get("Touched"), "1");
  // Act still names Probe, which holds 5 from the last case, so 5 == 6 is well formed but false:
  // the action is logged as skipped, not as missing.
  Set("Act.ConditionTerm", "==");
  Set("Act.ConditionValue", "6");
  Set("Act.SetVar", "Other");
  if_pins->RunAction("Act", TRUE);
  EXPECT_EQ(cc.Count("Skipping action Act, condition not satisfied."), 1u);
  EXPECT_EQ(Get("Other"), "");
}

TEST_F(DialogActions, RunWaitsAndSetVarExpands) {
  Script("probe.sh", "echo ran > '" + if_tt.Path("ran.txt") + "'\n");
  Set("Folder", "probe");
  Set("Act.Run", "<Folder>.sh");
  // Without waiting, the check for ran.txt could come before the script has written it.
  Set("Act.Wait", "1");
  Set("Act.SetVar", "Result<Folder>");
  Set("Act.SetValue", "<Folder> done");
  if_pins->RunAction("Act", FALSE);
  EXPECT_TRUE(if_tt.Exists("ran.txt"));
  EXPECT_EQ(Get("Resultprobe"), "probe done");

  // A program that is not there is logged, and the rest still runs.
  CConsoleCapture cc;
  Set("Act.Run", "missing.sh");
  Set("Act.SetValue", "again");
  if_pins->RunAction("Act", FALSE);
  EXPECT_EQ(cc.Count("Running program missing.sh."), 1u);
  EXPECT_EQ(cc.Count("sysStartProcess(\""), 1u);
  EXPECT_EQ(Get("Resultprobe"), "again");
}

TEST_F(DialogActions, ShellExecReachesTheOpenerWithNativePaths) {
  if_tt.WriteFile("Docs/ReadMe.html", "en");
  if_tt.WriteFile("Docs/ReadMe_DEU.html", "de");
  const std::string strFifo = if_tt.Path("opened");
  ASSERT_EQ(mkfifo(strFifo.c_str(), 0600), 0);
  if_tt.WriteFile("fakebin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + strFifo + "'\n");
  ASSERT_EQ(chmod(if_tt.Path("fakebin/xdg-open").c_str(), 0755), 0);
  const char *strPath = std::getenv("PATH");
  // Copied, because setenv may invalidate the pointer that getenv returned.
  const std::string strOldPath = strPath != nullptr ? strPath : "";
  // The fake folder goes first, so that its xdg-open is found before an installed one.
  setenv("PATH", (if_tt.Path("fakebin") + ":" + strOldPath).c_str(), 1);

  Set("Doc", "Docs/ReadMe.html");
  Set("Plain.ShellExec", "<Doc>");
  if_pins->RunAction("Plain", FALSE);
  EXPECT_EQ(ReadPipe(strFifo), if_tt.Path("Docs/ReadMe.html"));

  str_strCurrentLocale = "DEU";
  // ShellExecLoc puts the current locale before the extension, so ReadMe.html is opened as
  // ReadMe_DEU.html.
  Set("Local.ShellExecLoc", "<Doc>");
  if_pins->RunAction("Local", FALSE);
  EXPECT_EQ(ReadPipe(strFifo), if_tt.Path("Docs/ReadMe_DEU.html"));
  setenv("PATH", strOldPath.c_str(), 1);
}

TEST_F(DialogActions, LocalePositions) {
  // Positions count from 0, so DEU is 2. Case is ignored, a locale not in the list, such as ESN,
  // gives 0 like the first entry, and RUA gets the place of RUS, 5.
  Set("Act.LocalesList", "ENU\nENG\nDEU\nFRA\nITL\nRUS");
  Set("Act.LocaleToVar", "Position");
  struct Case {
    const char *strLocale;
    const char *strPosition;
  } const acases[] = {{"ENG", "1"}, {"eng", "1"}, {"DEU", "2"}, {"ESN", "0"}, {"RUA", "5"}};
  for (const Case &c : acases) {
    str_strCurrentLocale = c.strLocale;
    if_pins->RunAction("Act", FALSE);
    EXPECT_EQ(Get("Position"), c.strPosition) << c.strLocale;
  }

  // From here the section works the other way, from position to locale: 3 picks FRA.
  Set("Act.LocaleToVar", "");
  Set("Act.LocaleFromVar", "Position");
  Set("Position", "3");
  if_pins->RunAction("Act", FALSE);
  EXPECT_EQ(std::string(str_strCurrentLocale.Text()), "FRA");
  // Once a record exists it keeps the choice, for the uninstaller to show.
  if_pins->ins_pidData = new (mdGetType<CInstallationData>()) CInstallationData;
  Set("Position", "2");
  if_pins->RunAction("Act", FALSE);
  EXPECT_EQ(std::string(if_pins->ins_pidData->id_strLocale.Text()), "DEU");
  // Past the end of the list, or not a number past it: no locale at all.
  for (const char *strPosition : {"6", "-1"}) {
    // Set anew for each position, so that an empty locale can only come from this run.
    str_strCurrentLocale = "ENG";
    Set("Position", strPosition);
    if_pins->RunAction("Act", FALSE);
    EXPECT_EQ(std::string(str_strCurrentLocale.Text()), "") << strPosition;
  }
  // Text that is no number counts as 0 here, not as -1 like in conditions, so the first entry is
  // picked.
  Set("Position", "none");
  if_pins->RunAction("Act", FALSE);
  EXPECT_EQ(std::string(str_strCurrentLocale.Text()), "ENU");
}
