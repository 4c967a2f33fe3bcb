// What the sample installer tells the user when the system says no: a full
// disk, a read-only folder, no program to open documents. The causes are
// named in words and the files by the names the user knows.

#include <string>
#include <vector>

#include "tests/installer/end_to_end_fixture.h"

namespace {
// A box breaks its text into lines at spaces, or anywhere in a long word:
// compared without any white space or line mark.
bool WordsHold(const std::string &strBox, const std::string &strPart) {
  return E2ESqueezed(strBox).find(E2ESqueezed(strPart)) != std::string::npos;
}

struct WordsFaultCase {
  const char *wfc_strFault;
  const char *wfc_strMessage;
};
}  // namespace

class InstallErrorWords : public InstallerEndToEndFixture {
public:
  // Installs on from the Ready page that the script leads to, answers the
  // one box the run shows with Abort, and gives that box's text.
  std::string BoxAbortedAt(const std::string &strToReady, const std::string &strCase) {
    const DrivenRun dr = Drive(Package(), {},
                               strToReady +
                                   "key Enter\n"
                                   "box occurred\n"
                                   "fault none\n"
                                   "key Alt+A\n"
                                   "page DlgFailed\n"
                                   "key Enter\n");
    EXPECT_EQ(dr.dr_iExitCode, 0) << strCase;
    if (dr.dr_aProcesses.size() != 1u || dr.dr_aProcesses[0].dp_astrBoxes.size() != 1u) {
      ADD_FAILURE() << strCase << ": not one process with one box";
      return "";
    }
    return dr.dr_aProcesses[0].dp_astrBoxes[0];
  }
};

// A write or a creation refused by the system names its cause and the file
// being installed, not the temporary name it grows under; Abort then takes
// everything back.
TEST_F(InstallErrorWords, FullDiskAndReadOnlyFolder) {
  const WordsFaultCase awfc[] = {
      {"write 28", "Cannot write the file: There is not enough space on the disk. (error code: 28)"},
      {"create 30", "Cannot create the file: The folder is read-only. (error code: 30)"},
  };
  for (const WordsFaultCase &wfc : awfc) {
    // From the log on: the journal before it is kept, or nothing is done.
    const std::string strBox = BoxAbortedAt(E2EEnglishInstallUpTo("DlgReady") + "fault-when-made " +
                                                wfc.wfc_strFault + " @ROOT@programs/QuorvelSample/Installation.log\n",
                                            wfc.wfc_strFault);
    EXPECT_TRUE(WordsHold(strBox, std::string(wfc.wfc_strMessage) + " (" + Destination() + "Bin/Uninstall.exe)"))
        << strBox;
    EXPECT_EQ(strBox.find("quorvel-part"), std::string::npos) << strBox;
    EXPECT_EQ(FindInTree("quorvel-part"), std::vector<std::string>());
    EXPECT_EQ(FilesUnder(Destination()), std::vector<std::string>()) << wfc.wfc_strFault;
  }
}

// Without the desktop's opener, the read-me and the web site that the last
// page opens each tell the user that they could not be opened.
TEST_F(InstallErrorWords, NoOpenerSaysSo) {
  std::string strScript = E2EEnglishInstall();
  strScript +=
      "box ReadMe_ENU.txt\n"
      "key Enter\n"
      "box quorvel.example\n"
      "key Enter\n";
  Started st = Start(Package(), {}, strScript, "", {"PATH=" + e2e_tt.Path("no-opener")});
  const DrivenRun dr = Finish(st);
  ASSERT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
  ASSERT_EQ(dr.dr_aProcesses.size(), 1u);
  const DrivenProcess &dp = dr.dr_aProcesses[0];
  ASSERT_EQ(dp.dp_astrBoxes.size(), 2u);
  EXPECT_TRUE(WordsHold(dp.dp_astrBoxes[0], Destination() +
                                                "Docs/ReadMe_ENU.txt could not be opened: there is no program to "
                                                "open it (xdg-open)."))
      << dp.dp_astrBoxes[0];
  EXPECT_TRUE(WordsHold(dp.dp_astrBoxes[1],
                        "https://quorvel.example/sample/ could not be opened: there is no program to open it"))
      << dp.dp_astrBoxes[1];
  EXPECT_EQ(OpenedDocuments(), std::vector<std::string>());
}

namespace {
// The wizard up to the Ready page with a folder typed on the folder page.
std::string WordsToReadyInto(const std::string &strFolder) {
  return "page DlgLanguage\n"
         "key Enter\n"
         "page DlgWelcome\n"
         "key Enter\n"
         "page DlgLicense\n"
         "key Alt+A\n"
         "key Alt+N\n"
         "page DlgFolder\n"
         "click 200 170\n"
         "key Ctrl+A\n"
         "type @ROOT@" +
         strFolder +
         "\n"
         "key Alt+N\n"
         "page DlgTasks\n"
         "key Enter\n"
         "page DlgReady\n";
}

struct WordsFolderCase {
  std::string wfc_strFolder;   // typed, under the tree
  std::string wfc_strMessage;  // the box's words
  std::string wfc_strNamed;    // the folder the box names, under the tree
  std::string wfc_strFault;    // the system's refusal of every folder made, or none
};
}  // namespace

// A folder the system refuses to make names its cause and the folder the
// user typed; Abort leaves nothing behind.
TEST_F(InstallErrorWords, AFolderThatCannotBeMade) {
  e2e_tt.WriteFile("a-file", "in the way");
  const std::string strLong(300, 'L');
  const WordsFolderCase awfc[] = {
      {"a-file/QuorvelSample/", "Cannot create the folder: A file of that name is in the way. (error code: 17)",
       "a-file", ""},
      {"made/" + strLong + "/QuorvelSample/", "Cannot create the folder: The path is too long. (error code: 36)",
       "made/" + strLong, ""},
      // The tests run as root, whom no folder's permissions stop: the
      // system's refusal is played instead.
      {"made/QuorvelSample/", "Cannot create the folder: The folder is read-only. (error code: 30)", "made", "30"},
      {"made/QuorvelSample/", "Cannot create the folder: Access is denied. (error code: 13)", "made", "13"},
  };
  for (const WordsFolderCase &wfc : awfc) {
    const std::string strFault = wfc.wfc_strFault.empty() ? "" : "fault folder " + wfc.wfc_strFault + "\n";
    const std::string strBox = BoxAbortedAt(WordsToReadyInto(wfc.wfc_strFolder) + strFault, wfc.wfc_strFolder);
    EXPECT_TRUE(WordsHold(strBox, wfc.wfc_strMessage + " (" + e2e_tt.Path(wfc.wfc_strNamed) + ")")) << strBox;
    EXPECT_FALSE(e2e_tt.Exists("made")) << wfc.wfc_strFolder;
  }
  EXPECT_EQ(e2e_tt.ReadFile("a-file"), "in the way");
}
