/*
 * Checks the source control commands by putting a shell script named p4 first on PATH. The script
 * appends its arguments to args.txt and prints answer.txt, so a test writes an answer, runs a
 * command, and then compares the recorded runs and the console text. The status query, the
 * resource actions and the browser are checked through the same recording. PATH and the root
 * directory belong to the whole process, so the fixture saves both before changing them and
 * restores them at the end.
 */
#include "gui/dialogs/resources/source_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/virtual_paths.h"
#include "core/log/console.h"
#include "core/meta/types/create_by_type.h"
#include "core/resources/resource_file.h"
#include "gui/core/meta_functions.h"
#include "gui/dialogs/resources/custom_trees.h"
#include "gui/dialogs/resources/resource_browser_control.h"
#include "gui/dialogs/resources/resource_browser_paths.h"
#include "tests/gui/controls/dialog_fixture.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/console_capture.h"

namespace {
typedef std::vector<std::string> Args;

// A client that records its arguments, one "[argument]" line each after a
// "run" line, and prints the canned answer.
const char *const FAKE_CLIENT =
    "#!/bin/sh\n"
    "here=$(dirname \"$0\")\n"
    "echo run >> \"$here/args.txt\"\n"
    "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$here/args.txt\"; done\n"
    "cat \"$here/answer.txt\"\n";

class SourceControl : public DialogFixture {
protected:
  void SetUp(void) override {
    DialogFixture::SetUp();
    sc_strOldRoot = filGetRootDirectory().Text();
    filSetRootDirectory(af_tt.Root().c_str());
    // An unset PATH is not the same as an empty one, so a flag remembers which it was. The text is
    // copied because setenv may invalidate the pointer from getenv.
    const char *strPath = std::getenv("PATH");
    sc_bHadPath = strPath != nullptr;
    if (sc_bHadPath) sc_strOldPath = strPath;
    af_tt.WriteFile("client/p4", FAKE_CLIENT);
    // The script needs the execute permission to be run through PATH, and writing the file does
    // not grant it.
    std::filesystem::permissions(af_tt.Path("client/p4"), std::filesystem::perms::owner_all);
    // Starts with an empty answer, so the script finds a file to print even if a test sets none.
    af_tt.WriteFile("client/answer.txt", "");
    UseClientFolder("client");
  }
  void TearDown(void) override {
    if (sc_bHadPath) {
      setenv("PATH", sc_strOldPath.c_str(), 1);
    } else {
      unsetenv("PATH");
    }
    filSetRootDirectory(sc_strOldRoot.c_str());
    DialogFixture::TearDown();
  }
  // The folder of the tree searched first for the client.
  void UseClientFolder(const std::string &strFolder) {
    af_tt.MakeFolder(strFolder);
    // The old PATH stays behind the new folder, because the script needs programs such as dirname
    // and cat. It is built from the saved value, so a second call replaces the first folder
    // instead of adding to it.
    setenv("PATH", (af_tt.Path(strFolder) + ":" + sc_strOldPath).c_str(), 1);
  }
  void Answer(const std::string &strAnswer) { af_tt.WriteFile("client/answer.txt", strAnswer); }
  // The arguments of each run of the client, in order.
  std::vector<Args> Runs(void) const {
    std::vector<Args> aa;
    std::istringstream iss(af_tt.ReadFile("client/args.txt"));
    std::string strLine;
    // A bare "run" line opens a new list, and "[edit]" adds "edit" to the last one. Thanks to the
    // brackets an empty argument still shows as "[]", and an argument "run" is written "[run]" and
    // cannot be taken for a new run.
    while (std::getline(iss, strLine)) {
      if (strLine == "run") {
        aa.emplace_back();
      } else if (!aa.empty() && strLine.size() >= 2) {
        aa.back().push_back(strLine.substr(1, strLine.size() - 2));
      }
    }
    return aa;
  }
  static CStaticStackArray<CString> Files(std::initializer_list<std::string> astr) {
    CStaticStackArray<CString> astrFiles;
    for (const std::string &str : astr) astrFiles.Push() = str.c_str();
    return astrFiles;
  }

  std::string sc_strOldRoot;
  std::string sc_strOldPath;
  bool sc_bHadPath = false;
};

// Empty subclasses that give the status and resource tests suite names of their own on the same
// fixture.
class SourceControlStatus : public SourceControl {};
class SourceControlResource : public SourceControl {};

// The caller has to delete the file.
CResourceFile *NewFile(const char *strName) {
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  prf->SetFileName(strName);
  return prf;
}

CDummyResource *InFile(CResourceFile *prf) {
  CDummyResource *pres = new (mdGetType<CDummyResource>()) CDummyResource;
  prf->AddResource(pres, -1);
  return pres;
}

CMetaPointer PointerTo(CResource *pres) { return CMetaPointer(pres->mdGetDataType(), pres); }
}  // namespace

TEST_F(SourceControl, EditPassesTheNativePathsInOrderAndReportsTheAnswer) {
  const CString strA = filVirtualToNativePath("Data/Wall.tex");
  // The space in this name must not split it: the run below has to show four arguments, not five.
  const CString strB = filVirtualToNativePath("Data/A Floor.tex");
  Answer("info: //depot/Data/Wall.tex#1 - opened for edit\nexit: 0\n");
  // The capture has to exist before the command runs, or its report would be missed.
  CConsoleCapture cc;
  p4RunCommand("edit", Files({strA.Text(), strB.Text()}), TRUE);
  EXPECT_EQ(Runs(), std::vector<Args>({{"-s", "edit", strA.Text(), strB.Text()}}));
  EXPECT_NE(cc.Text().find("Results of perforce command:\ninfo: //depot/Data/Wall.tex#1 - opened for edit\n"),
            std::string::npos)
      << cc.Text();
  EXPECT_EQ(cc.Count(CMT_ERROR, ""), 0u);
  // The space comes before each name, the first one included, so the list can be put straight
  // after a command.
  EXPECT_STREQ(p4QuoteFileList(Files({"a b", "c"})).Text(), " \"a b\" \"c\"");
}

TEST_F(SourceControl, ANameFullOfShellSyntaxReachesTheClientUnchanged) {
  const std::string strMarker = af_tt.Path("ran");
  // Mixes both kinds of quotes, a separator and two forms of command substitution. If a shell
  // interpreted one of the touch commands, the marker file could appear, so the test checks for
  // that file as well as for the unchanged argument.
  const std::string strName = "it's \"x\"; touch " + strMarker + " $(touch " + strMarker + ") `touch " + strMarker + "`";
  Answer("info: ok\n");
  p4RunCommand("add", Files({strName}), FALSE);
  EXPECT_EQ(Runs(), std::vector<Args>({{"-s", "add", strName}}));
  EXPECT_FALSE(af_tt.Exists("ran"));
}

TEST_F(SourceControl, SubmitCarriesItsDescription) {
  p4RunCommand("submit", Files({"/x/a.tex"}), FALSE);
  // The description travels as a single argument after "-d", and both come before the files.
  EXPECT_EQ(Runs(), std::vector<Args>({{"-s", "submit", "-d", P4_SUBMIT_DESCRIPTION, "/x/a.tex"}}));
}

TEST_F(SourceControl, TheReportLeavesOutExitLinesAndAnEmptyOneFails) {
  const struct {
    const char *strAnswer;
    const char *strResult;  // after the heading
    bool bFails;
  } acase[] = {
      {"exit: 0\n", "", true},
      {"", "", true},
      {"error: //x - no such file(s).\nexit: 1\n", "error: //x - no such file(s).\n", false},
      {"exit: 0 and more\n\ninfo: b\n", " and more\ninfo: b\n", false},
  };
  // Success depends on whether text is left, not on the exit number: the "error:" answer with
  // "exit: 1" still has a line to report, so it is not counted as failed. In the last case only
  // "exit: 0" is cut from its line, leaving " and more", and the blank line is dropped.
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strAnswer);
    Answer(c.strAnswer);
    CConsoleCapture cc;
    p4RunCommand("sync", Files({}), TRUE);
    const std::string strText = cc.Text();
    const size_t iHeading = strText.find("Results of perforce command:\n");
    ASSERT_NE(iHeading, std::string::npos) << strText;
    const std::string strAfter = strText.substr(iHeading + strlen("Results of perforce command:\n"));
    // Compares only as many characters as are expected, since more console text may follow. For an
    // empty result this compares nothing, and the error count below decides the case.
    EXPECT_EQ(strAfter.substr(0, strlen(c.strResult)), c.strResult);
    EXPECT_EQ(cc.Count(CMT_ERROR, "Operation is not successfull!"), c.bFails ? 1u : 0u);
  }
}

TEST_F(SourceControl, WithoutAClientTheOldAnswerIsNotReported) {
  // Leaves text in the output file as if from an earlier run. With no client to write a new
  // answer, it must not be taken for one.
  af_tt.WriteFile(P4_OUTPUT_FILE, "info: an old answer\n");
  // The tree's own programs are not on the path: only the empty folder.
  af_tt.MakeFolder("none");
  // Replaces PATH as a whole, unlike UseClientFolder, so that neither the script nor an installed
  // client can be found.
  setenv("PATH", af_tt.Path("none").c_str(), 1);
  CConsoleCapture cc;
  p4RunCommand("sync", Files({"/x/a.tex"}), TRUE);
  EXPECT_EQ(cc.Text().find("an old answer"), std::string::npos) << cc.Text();
  // Two separate errors are expected: one because the client did not start, and one because the
  // report is empty.
  EXPECT_EQ(cc.Count(CMT_ERROR, "could not be started"), 1u);
  EXPECT_EQ(cc.Count(CMT_ERROR, "Operation is not successfull!"), 1u);
}

TEST_F(SourceControlStatus, TheTaggedAnswerGivesOneStatusPerFile) {
  const struct {
    const char *strAnswer;
    std::vector<P4FileStatus> aps;
    bool bMismatch;
  } acase[] = {
      {"info1: depotFile //d/a.tex\ninfo1: clientFile /x/a.tex\ninfo1: action edit\n"
       "error: /x/b.tex - no such file(s).\nexit: 0\n",
       {P4S_OPENED, P4S_NOT_IN_DEPOT},
       false},
      {"info1: depotFile //d/a.tex\ninfo1: headType binary+l\ninfo1: otherOpen0 someone@there\n"
       "info1: DEPOTFILE //d/b.tex\ninfo1: otherOpen0 else@where\n",
       {P4S_LOCKED_ELSEWHERE, P4S_IN_DEPOT},
       false},
      {"info1: action edit\ninfo1: otherOpen0 x\ninfo1: depotFile //d/a.tex\n", {P4S_UNKNOWN, P4S_UNKNOWN}, true},
      {"", {P4S_UNKNOWN, P4S_UNKNOWN}, true},
  };
  // In the first case "action edit" makes a.tex opened, and the error line counts as the answer
  // for b.tex, so two files get two statuses. In the second, "DEPOTFILE" starts a new record
  // despite its capitals; another user's opening locks the file only together with the "+l" type,
  // so b.tex is merely in the depot. In the third, the fields before the first "depotFile" give no
  // record, which leaves one for two files, and both become unknown.
  for (const auto &c : acase) {
    SCOPED_TRACE(c.strAnswer);
    Answer(c.strAnswer);
    CConsoleCapture cc;
    CStaticStackArray<P4FileStatus> aps;
    p4GetFileStatuses(Files({"/x/a.tex", "/x/b.tex"}), aps);
    std::vector<P4FileStatus> apsGot;
    for (INDEX i = 0; i < aps.Count(); i++) apsGot.push_back(aps[i]);
    EXPECT_EQ(apsGot, c.aps);
    EXPECT_EQ(cc.Count(CMT_ERROR, "Error while parsing perforce results."), c.bMismatch ? 1u : 0u);
    // The status query reports nothing of its own.
    EXPECT_EQ(cc.Count("Results of perforce command"), 0u);
  }
  // The recording is not cleared between cases, so it holds one run for each of them. A single
  // query covers both files.
  ASSERT_EQ(Runs().size(), std::size(acase));
  EXPECT_EQ(Runs()[0], Args({"-s", "fstat", "/x/a.tex", "/x/b.tex"}));
}

TEST(SourceControlTests, EachTestHoldsForAnEmptyList) {
  const struct {
    std::vector<P4FileStatus> aps;
    BOOL bInDepot, bNotInDepot, bClosed, bOpened;
  } acase[] = {
      {{}, TRUE, TRUE, TRUE, TRUE},
      {{P4S_IN_DEPOT, P4S_OPENED}, TRUE, FALSE, FALSE, FALSE},
      {{P4S_IN_DEPOT, P4S_LOCKED_ELSEWHERE}, TRUE, FALSE, FALSE, FALSE},
      {{P4S_IN_DEPOT, P4S_IN_DEPOT}, TRUE, FALSE, TRUE, FALSE},
      {{P4S_OPENED}, TRUE, FALSE, FALSE, TRUE},
      {{P4S_NOT_IN_DEPOT, P4S_NOT_IN_DEPOT}, FALSE, TRUE, FALSE, FALSE},
      {{P4S_UNKNOWN}, FALSE, FALSE, FALSE, FALSE},
  };
  // An empty list passes all four tests, as it has no entry to break them, while an unknown status
  // fails all four. An opened file still counts as in the depot, but one that is not in the depot
  // does not count as closed.
  for (const auto &c : acase) {
    CStaticStackArray<P4FileStatus> aps;
    for (P4FileStatus ps : c.aps) aps.Push() = ps;
    SCOPED_TRACE(testing::Message() << aps.Count() << " statuses");
    EXPECT_EQ(p4AreAllInDepot(aps), c.bInDepot);
    EXPECT_EQ(p4AreAllNotInDepot(aps), c.bNotInDepot);
    EXPECT_EQ(p4AreAllClosed(aps), c.bClosed);
    EXPECT_EQ(p4AreAllOpened(aps), c.bOpened);
  }
}

TEST_F(SourceControlResource, TheActionsRunOnAFilesMainResourceOnly) {
  CResourceFile *prf = NewFile("Data/Two.rsc");
  CDummyResource *presMain = InFile(prf);
  CDummyResource *presSub = InFile(prf);
  presSub->SetName("Second");
  // The registered actions, as the resource tools find them.
  CStaticStackArray<CRegisteredMetaFunction *> aprmf;
  guiGetRegisteredMetaFunctions(aprmf, mdGetType<CDummyResource>());
  const CRegisteredMetaFunction *prmfEdit = nullptr;
  std::vector<std::string> astrCaptions;
  for (INDEX i = 0; i < aprmf.Count(); i++) {
    const std::string strCaption = aprmf[i]->rmf_strCaption.Text();
    // Looks for "P4 " at position 0 only, which skips the other actions registered for the type.
    // The loop then lists a repeated caption once, keeping the order of registration.
    if (strCaption.rfind("P4 ", 0) != 0) continue;
    if (std::find(astrCaptions.begin(), astrCaptions.end(), strCaption) == astrCaptions.end()) {
      astrCaptions.push_back(strCaption);
    }
    // The ampersand is part of the caption text, so it has to be in the comparison too. The first
    // match is kept.
    if (strCaption == "P4 open for &edit" && prmfEdit == nullptr) prmfEdit = aprmf[i];
  }
  EXPECT_EQ(astrCaptions, std::vector<std::string>({"P4 open for &edit", "P4 open for &add", "P4 open for &delete",
                                                    "P4 &sync to head revision", "P4 &revert", "P4 &submit",
                                                    "P4 &properties"}));
  ASSERT_NE(prmfEdit, nullptr);
  EXPECT_TRUE(prmfEdit->rmf_pfEnabled(PointerTo(presMain), CMetaPointer()));
  EXPECT_FALSE(prmfEdit->rmf_pfEnabled(PointerTo(presSub), CMetaPointer()));

  CConsoleCapture cc;
  // Calls the action although its enabled check has just said no: the action must check the
  // resource itself, warn and start no client.
  prmfEdit->rmf_pfAction(PointerTo(presSub), CMetaPointer());
  EXPECT_EQ(cc.Count(CMT_WARNING, "This is not default resource."), 1u);
  EXPECT_TRUE(Runs().empty());
  prmfEdit->rmf_pfAction(PointerTo(presMain), CMetaPointer());
  EXPECT_EQ(Runs(), std::vector<Args>({{"-s", "edit", filVirtualToNativePath("Data/Two.rsc").Text()}}));
  delete prf;
}

TEST_F(SourceControlResource, APointerThatIsNoResourceIsACodeGuardCase) {
  CString str;
  CCodeGuardCounter cgc;
  EXPECT_FALSE(p4CanRunOnResource(CMetaPointer()));
  // The object is real and the pointer is not null, so only its data type shows that it is not a
  // resource.
  EXPECT_FALSE(p4CanRunOnResource(CMetaPointer(mdGetType<CString>(), &str)));
  p4RunOnResource("edit", CMetaPointer(mdGetType<CString>(), &str));
  // The guard count is held to a range, not to an exact number: the three calls together must
  // raise it at least once and at most twice.
  EXPECT_LE(cgc.Count(), 2);
  EXPECT_GE(cgc.Count(), 1);
  EXPECT_TRUE(Runs().empty());
}

namespace {
class BrowserSmallFaultsClient : public SourceControl {
protected:
  // Custom trees are not tied to the fixture, so they are released before the test as well as
  // after it. Trees left by another test then cannot affect the one created here.
  void SetUp(void) override {
    SourceControl::SetUp();
    guiReleaseCustomTrees();
  }
  void TearDown(void) override {
    guiReleaseCustomTrees();
    SourceControl::TearDown();
  }
};
}  // namespace

// An entry of a custom tree may name a file beginning with "-": it reaches
// the client as a file, never as an option.
TEST_F(BrowserSmallFaultsClient, ANameWithADashIsNoOption) {
  CCustomTree *pct = guiCreateCustomTree("Props");
  ASSERT_NE(pct, nullptr);
  ASSERT_TRUE(guiAddFileToCustomDirectory(pct->GetPath(), "$-x"));
  CResourceBrowserControl *prbc = dynamic_cast<CResourceBrowserControl *>(
      guiCreateControl(af_pgnRoot, IDENT::FromText("Control.ResourceBrowseList"), {0, 0, 400, 300}, IDENT()));
  ASSERT_NE(prbc, nullptr);
  // The browser has to show the tree's folder before an entry in it can be focused.
  prbc->SetPath(pct->GetPath().Text());
  ASSERT_TRUE(prbc->FocusItemByPath("$-x"));
  // The call names no file and so works on the item focused above. For the entry "$-x" the client
  // gets "./-x": the "$" is gone, and the "./" in front keeps the dash from starting an option.
  EXPECT_TRUE(prbc->RunSourceControl("edit"));
  EXPECT_EQ(Runs(), std::vector<Args>({{"-s", "edit", "./-x"}}));
}
