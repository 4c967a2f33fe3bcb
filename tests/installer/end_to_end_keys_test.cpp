// The sample installer driven by the keyboard alone: the arrow keys, Home
// and End move the radio buttons of the language and licence pages while
// Next keeps the focus, so Enter then goes on with the new choice.

#include <string>
#include <vector>

#include "tests/installer/end_to_end_fixture.h"

namespace {
// Names of their own: test files compile several to a unit.

std::string KeysTitleOf(const DrivenProcess &dp, const std::string &strPage) {
  for (const auto &page : dp.dp_aPages) {
    if (page.first == strPage) return page.second;
  }
  return "(not shown)";
}

std::string KeyPresses(const std::string &strKeys) {
  std::string strScript;
  size_t i = 0;
  while (i < strKeys.size()) {
    size_t iEnd = strKeys.find(' ', i);
    if (iEnd == std::string::npos) iEnd = strKeys.size();
    strScript += "key " + strKeys.substr(i, iEnd - i) + "\n";
    i = iEnd + 1;
  }
  return strScript;
}

struct RadioLanguageCase {
  const char *lc_strKeys;
  const char *lc_strWelcome;  // the next page's title tells the language chosen
};

struct RadioLicenceCase {
  const char *lc_strKeys;
};
}  // namespace

class InstallerRadioKeys : public InstallerEndToEndFixture {};

// The language page starts on English; each key sequence, then Enter, shows
// the welcome page in the language it chose.
TEST_F(InstallerRadioKeys, LanguagePageArrowsHomeAndEnd) {
  const RadioLanguageCase alc[] = {
      {"Down", "Willkommen beim Quorvel-Beispiel 1.1"},
      {"Up", "Willkommen beim Quorvel-Beispiel 1.1"},  // wraps to the last
      {"Down Down", "Welcome to the Quorvel Sample 1.1"},
      {"End", "Willkommen beim Quorvel-Beispiel 1.1"},
      {"End Home", "Welcome to the Quorvel Sample 1.1"},
  };
  for (const RadioLanguageCase &lc : alc) {
    const DrivenRun dr = Drive(Package(), {},
                               "page DlgLanguage\n" + KeyPresses(lc.lc_strKeys) +
                                   "key Enter\n"
                                   "page DlgWelcome\n"
                                   "quit\n");
    ASSERT_EQ(dr.dr_iExitCode, 0) << lc.lc_strKeys;
    ASSERT_EQ(dr.dr_aProcesses.size(), 1u) << lc.lc_strKeys;
    EXPECT_EQ(KeysTitleOf(dr.dr_aProcesses[0], "DlgWelcome"), lc.lc_strWelcome) << lc.lc_strKeys;
  }
}

// The licence page starts on "I do not accept", with Next disabled; a key
// that selects "I accept" lets Enter go on to the folder page.
TEST_F(InstallerRadioKeys, LicencePageKeysAccept) {
  const RadioLicenceCase alc[] = {{"Up"}, {"Down"}, {"Home"}, {"End Up"}};
  for (const RadioLicenceCase &lc : alc) {
    const DrivenRun dr = Drive(Package(), {},
                               "page DlgLanguage\n"
                               "key Enter\n"
                               "page DlgWelcome\n"
                               "key Enter\n"
                               "page DlgLicense\n" +
                                   KeyPresses(lc.lc_strKeys) +
                                   "key Enter\n"
                                   "page DlgFolder\n"
                                   "quit\n");
    ASSERT_EQ(dr.dr_iExitCode, 0) << lc.lc_strKeys;
    ASSERT_EQ(dr.dr_aProcesses.size(), 1u) << lc.lc_strKeys;
    EXPECT_EQ(dr.dr_aProcesses[0].PageNames(),
              (std::vector<std::string>{"DlgLanguage", "DlgWelcome", "DlgLicense", "DlgFolder"}))
        << lc.lc_strKeys;
  }
}
