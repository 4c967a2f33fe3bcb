// A setup that cannot keep its journal could not take back what a kill
// would leave: it changes nothing, and says why.

#include <filesystem>

#include "installer/actions/installation_data.h"
#include "tests/installer/end_to_end_fixture.h"

namespace fs = std::filesystem;

namespace {
class InstallerJournalNotKept : public InstallerEndToEndFixture {};
}  // namespace

// A folder at the journal's name: the run names it as no journal of the
// user's, then refuses to go on without one of its own.
TEST_F(InstallerJournalNotKept, NothingIsChangedAndThePageSaysWhy) {
    e2e_tt.WriteFile("programs/QuorvelSample/Content/Config.txt", "the user's own config\n");
    fs::create_directories(Destination() + INS_UNFINISHED_RECORD);
    Started st = Start(Package(), {},
                       E2EInstallUntilTheLastPage("box no setup of yours\nkey Enter\npage DlgFailed\nkey Enter\n"));
    const DrivenRun dr = Finish(st);
    EXPECT_EQ(dr.dr_iExitCode, 0) << RunLog(st);
    ASSERT_EQ(dr.dr_aProcesses.size(), 1u) << RunLog(st);
    const DrivenProcess &dp = dr.dr_aProcesses[0];
    EXPECT_EQ(dp.TitleOf("DlgFailed"), "Nothing was installed") << RunLog(st);
    std::string strPage;
    for (const std::string &str : dp.TextsOf("DlgFailed")) strPage += str + "\n";
    strPage = E2ESqueezed(strPage);
    EXPECT_NE(strPage.find(E2ESqueezed("The journal of the installation, " + Destination() + INS_UNFINISHED_RECORD +
                                       ", cannot be written: ")),
              std::string::npos)
        << strPage;
    EXPECT_NE(strPage.find(E2ESqueezed("nothing was installed or changed.")), std::string::npos) << strPage;
    EXPECT_EQ(FilesUnder(Destination()), std::vector<std::string>{"Content/Config.txt"});
    EXPECT_EQ(e2e_tt.ReadFile("programs/QuorvelSample/Content/Config.txt"), "the user's own config\n");
    EXPECT_TRUE(fs::is_directory(Destination() + INS_UNFINISHED_RECORD));
    EXPECT_FALSE(fs::exists(Home("Desktop/Quorvel Sample.desktop")));
    for (const std::string &str : E2E_REGISTRY_VALUES) EXPECT_EQ(RegistryValue(str), "(none)") << str;
}
