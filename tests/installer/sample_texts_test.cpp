// The sample speaks English and German: every text the installer or the
// sample's ini files can show in English has its German text in the
// sample's German table, so a German run shows no English sentence.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::string TextsReadFile(const fs::path &path) {
  std::ifstream ifs(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(ifs), std::istreambuf_iterator<char>());
}

std::vector<std::string> TextsLines(const std::string &strText) {
  std::vector<std::string> astr;
  std::istringstream iss(strText);
  std::string strLine;
  while (std::getline(iss, strLine)) {
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    astr.push_back(strLine);
  }
  return astr;
}

std::string TextsTrimmed(const std::string &str) {
  const size_t iFirst = str.find_first_not_of(" \t");
  if (iFirst == std::string::npos) return std::string();
  return str.substr(iFirst, str.find_last_not_of(" \t") - iFirst + 1);
}

// The ids of the texts the installer's code translates ("ZODUInstaller.X=..."
// stands for the id "Installer.X").
std::set<std::string> TextsOfTheCode(void) {
  std::set<std::string> setIds;
  const std::regex reId("\"(?:ZODU|DTRS|TTRS:)?(Installer\\.[A-Za-z0-9_.]+)=");
  for (const fs::directory_entry &de : fs::recursive_directory_iterator(QUORVEL_INSTALLER_SOURCE)) {
    if (de.path().extension() != ".cpp" && de.path().extension() != ".h") continue;
    const std::string strCode = TextsReadFile(de.path());
    for (std::sregex_iterator it(strCode.begin(), strCode.end(), reId); it != std::sregex_iterator(); ++it) {
      setIds.insert((*it)[1]);
    }
  }
  return setIds;
}

// The ids of an ini file's translatable keys ("Key$=..."): the file's tag
// header, the section and the key, joined by dots.
void TextsOfTheIniFile(const fs::path &path, std::set<std::string> &setIds) {
  std::string strHeader, strSection;
  for (const std::string &strRaw : TextsLines(TextsReadFile(path))) {
    const std::string strLine = TextsTrimmed(strRaw);
    if (strLine.empty() || strLine[0] == '#' || strLine[0] == ';') continue;
    if (strLine.rfind("[[", 0) == 0) {
      strHeader = strLine.substr(2, strLine.find("]]") - 2);
    } else if (strLine[0] == '[') {
      strSection = strLine.substr(1, strLine.find(']') - 1);
    } else {
      const size_t iEquals = strLine.find('=');
      if (iEquals == std::string::npos || iEquals == 0 || strLine[iEquals - 1] != '$') continue;
      const std::string strKey = TextsTrimmed(strLine.substr(0, iEquals - 1));
      setIds.insert(strHeader + "." + (strSection.empty() ? "" : strSection + ".") + strKey);
    }
  }
}
}  // namespace

TEST(InstallerSampleTexts, EveryEnglishTextHasAGermanOne) {
  const std::string strSample = QUORVEL_SAMPLE_SOURCE;
  std::set<std::string> setEnglish = TextsOfTheCode();
  ASSERT_GT(setEnglish.size(), 40u) << "the installer's texts were not found in " << QUORVEL_INSTALLER_SOURCE;
  const size_t ctCode = setEnglish.size();
  for (const fs::directory_entry &de : fs::directory_iterator(strSample + "setup")) {
    if (de.path().extension() == ".ini") TextsOfTheIniFile(de.path(), setEnglish);
  }
  TextsOfTheIniFile(strSample + "Launcher.ini", setEnglish);
  ASSERT_GT(setEnglish.size(), ctCode + 30) << "the ini files' texts were not found";

  // The table: a count (after the byte order mark), then "id=text" lines.
  std::vector<std::string> astrTable =
      TextsLines(TextsReadFile(strSample + "setup/Content/QuorvelYoq2/Locales/DEU/Sample.tbl"));
  ASSERT_FALSE(astrTable.empty());
  std::string strCount = astrTable[0];
  if (strCount.rfind("\xEF\xBB\xBF", 0) == 0) strCount = strCount.substr(3);
  std::set<std::string> setGerman;
  size_t ctEntries = 0;
  for (size_t i = 1; i < astrTable.size(); i++) {
    const size_t iEquals = astrTable[i].find('=');
    if (TextsTrimmed(astrTable[i]).empty()) continue;
    ctEntries++;
    ASSERT_NE(iEquals, std::string::npos) << astrTable[i];
    EXPECT_TRUE(setGerman.insert(astrTable[i].substr(0, iEquals)).second) << "twice: " << astrTable[i];
  }
  // The reader takes as many entries as the count says.
  EXPECT_EQ(strCount, std::to_string(ctEntries));

  std::string strMissing;
  for (const std::string &strId : setEnglish) {
    if (setGerman.count(strId) == 0) strMissing += strId + "\n";
  }
  EXPECT_EQ(strMissing, "") << "English texts without a German one";
}
