// A German run says everything in German: every box and page it shows holds
// none of the sentences the English run shows at the same step. And a run
// that could install nothing says that nothing was installed.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/installer/end_to_end_fixture.h"

namespace fs = std::filesystem;

namespace {

// The boxes of an installation where no file can be made: one for each of
// the seven files, and the record's last.
constexpr int READ_ONLY_BOXES = 8;

// The sentences of an English text: its pieces between the marks that join
// a lead to its cause, without the paths and numbers that a German text
// names the same.
std::vector<std::string> EnglishSentences(const std::string &str) {
  std::vector<std::string> astr;
  std::string strPiece;
  const auto Keep = [&] {
    const size_t iFirst = strPiece.find_first_not_of(" ");
    const size_t iLast = strPiece.find_last_not_of(" ");
    const std::string strTrimmed = iFirst == std::string::npos ? "" : strPiece.substr(iFirst, iLast - iFirst + 1);
    if (strTrimmed.size() >= 8 && strTrimmed.find('/') == std::string::npos) astr.push_back(strTrimmed);
    strPiece.clear();
  };
  for (char ch : str) {
    if (ch == ':' || ch == '|' || ch == ';' || ch == '(' || ch == ')' || ch == '.' || ch == '\n' || ch == '"') {
      Keep();
    } else {
      strPiece += ch;
    }
  }
  Keep();
  return astr;
}

// Each text of the German run holds no sentence of the English text shown at
// the same place.
void ExpectGerman(const std::vector<std::string> &astrEnglish, const std::vector<std::string> &astrGerman,
                  const std::string &strWhat) {
  ASSERT_EQ(astrGerman.size(), astrEnglish.size()) << strWhat;
  for (size_t i = 0; i < astrGerman.size(); i++) {
    const std::string strGerman = E2ESqueezed(astrGerman[i]);
    for (const std::string &strSentence : EnglishSentences(astrEnglish[i])) {
      EXPECT_EQ(strGerman.find(E2ESqueezed(strSentence)), std::string::npos)
          << strWhat << ": \"" << strSentence << "\" in\n"
          << astrGerman[i];
    }
  }
}

// Every page's title and texts of both runs.
void ExpectGermanPages(const DrivenProcess &dpEnglish, const DrivenProcess &dpGerman) {
  ASSERT_EQ(dpGerman.PageNames(), dpEnglish.PageNames());
  for (const std::string &strPage : dpEnglish.PageNames()) {
    // The language is chosen on a page of both languages.
    if (strPage == "DlgLanguage") continue;
    ExpectGerman({dpEnglish.TitleOf(strPage)}, {dpGerman.TitleOf(strPage)}, strPage);
    ExpectGerman(dpEnglish.TextsOf(strPage), dpGerman.TextsOf(strPage), strPage);
  }
}
}  // namespace

class InstallerWordsGerman : public InstallerEndToEndFixture {
protected:
  // The run in English and then in German, each into a fresh destination
  // made by the preparation given, with the lines on the Ready page before
  // Install, and those after Install of each.
  template <class Prepare>
  std::pair<DrivenProcess, DrivenProcess> BothRuns(Prepare fnPrepare, const std::string &strBeforeInstall,
                                                   const std::string &strEnglishAfter,
                                                   const std::string &strGermanAfter) {
    std::vector<DrivenProcess> adp;
    const std::string astrScripts[] = {
        E2EEnglishInstallUpTo("DlgReady") + strBeforeInstall + "key Enter\n" + strEnglishAfter,
        E2E_GERMAN_TO_READY + strBeforeInstall + "key Enter\n" + strGermanAfter};
    for (const std::string &strScript : astrScripts) {
      fs::remove_all(Destination());
      fnPrepare();
      Started st = Start(Package(), {}, strScript);
      const DrivenRun dr = Finish(st);
      EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
      if (dr.dr_aProcesses.size() != 1u) {
        ADD_FAILURE() << RunLog(st);
        return {};
      }
      adp.push_back(dr.dr_aProcesses[0]);
    }
    return {adp[0], adp[1]};
  }
};

// A link at the record's name stops the run with a box: in German, the box
// and the page after it say all of it in German.
TEST_F(InstallerWordsGerman, AFileErrorIsGermanInAGermanRun) {
  const auto [dpEnglish, dpGerman] = BothRuns(
      [&] {
        e2e_tt.WriteFile("home/victim.txt", "the user's own words\n");
        fs::create_directories(Destination());
        fs::create_symlink(e2e_tt.Path("home/victim.txt"), Destination() + "Installation.dat");
      },
      "", "box Installation.dat\nkey Alt+A\npage DlgFailed\nkey Enter\n",
      "box Installation.dat\nkey Alt+B\npage DlgFailed\nkey Enter\n");
  ASSERT_EQ(dpEnglish.dp_astrBoxes.size(), 1u);
  EXPECT_NE(E2ESqueezed(dpEnglish.dp_astrBoxes[0]).find(E2ESqueezed("Refusing the installer's own file")),
            std::string::npos)
      << dpEnglish.dp_astrBoxes[0];
  ExpectGerman(dpEnglish.dp_astrBoxes, dpGerman.dp_astrBoxes, "boxes");
  ExpectGermanPages(dpEnglish, dpGerman);
}

// A destination where no file can be made, every error ignored: the last
// page says that nothing was installed, not how many steps failed.
TEST_F(InstallerWordsGerman, NothingInstalledSaysSo) {
  std::string strEnglishAfter, strGermanAfter;
  for (int i = 0; i < READ_ONLY_BOXES; i++) {
    strEnglishAfter += "box occurred\nkey Alt+I\n";
    strGermanAfter += "box aufgetreten\nkey Alt+I\n";
  }
  strEnglishAfter += "page DlgFinish\nkey Enter\n";
  strGermanAfter += "page DlgFinish\nkey Enter\n";
  // From the journal on, which the run keeps or refuses to go without.
  const auto [dpEnglish, dpGerman] = BothRuns(
      [] {}, "fault-when-made create 30 @ROOT@programs/QuorvelSample/Installation.unfinished.dat\n", strEnglishAfter,
      strGermanAfter);
  EXPECT_EQ(dpEnglish.TitleOf("DlgFinish"), "Nothing was installed");
  EXPECT_EQ(dpGerman.TitleOf("DlgFinish"), "Es wurde nichts installiert");
  ExpectGermanPages(dpEnglish, dpGerman);
  // The boxes of the files; the record's is worded by the file layer.
  ASSERT_EQ(dpEnglish.dp_astrBoxes.size(), size_t(READ_ONLY_BOXES));
  ASSERT_EQ(dpGerman.dp_astrBoxes.size(), size_t(READ_ONLY_BOXES));
  const std::vector<std::string> astrEnglish(dpEnglish.dp_astrBoxes.begin(), dpEnglish.dp_astrBoxes.end() - 1);
  const std::vector<std::string> astrGerman(dpGerman.dp_astrBoxes.begin(), dpGerman.dp_astrBoxes.end() - 1);
  ExpectGerman(astrEnglish, astrGerman, "boxes");
}
