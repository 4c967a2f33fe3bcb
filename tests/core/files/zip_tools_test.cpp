// Archives written by common archiving tools read back byte for byte. A tool
// that is not installed skips its case (tools/bootstrap installs them).
#include "core/files/archive_table.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/files/zip_archives.h"
#include "os/os_process.h"
#include "tests/support/temp_tree.h"
#include "tests/support/zip_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Tool {
  // Also becomes the name of the test instance, so it may hold only letters, digits and
  // underscores.
  const char *t_strName;
  const char *t_strProgram;
  // Arguments after the program; "@ZIP" is the archive, "@SRC" the source
  // folder (ending "/"), "@SRCNAME" the source folder without its final "/".
  std::vector<std::string> t_astrArgs;
};

// The commands differ on purpose: "zip" gets the folder's path and keeps it in the names, the
// others work relative to the folder, and the Python script stores ".bin" files uncompressed while
// deflating the rest.
const Tool ZIP_TOOLS[] = {
    {"InfoZip", "zip", {"-q", "-r", "-9", "@ZIP", "@SRCNAME"}},
    {"PythonZipfile",
     "python3",
     {"-c",
      "import os, sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "  for d, _, fs in os.walk(sys.argv[2]):\n"
      "    for f in sorted(fs):\n"
      "      p = os.path.join(d, f)\n"
      "      z.write(p, os.path.relpath(p, sys.argv[2]), zipfile.ZIP_STORED if f.endswith('.bin') else None)\n",
      "@ZIP", "@SRC"}},
    {"Bsdtar", "bsdtar", {"--format", "zip", "-cf", "@ZIP", "-C", "@SRC", "."}},
    {"SevenZip", "7z", {"a", "-tzip", "-bd", "-bso0", "-bsp0", "@ZIP", "@SRC*"}},
};

bool IsInstalled(const char *strProgram) {
  const char *strPath = std::getenv("PATH");
  std::string strRest = strPath != nullptr ? strPath : "";
  // Takes PATH apart at the colons. For "/usr/bin:/bin" the pieces are 0 to 8 and 9 to 13, then 14
  // is past the size and the loop ends.
  for (size_t sl = 0; sl <= strRest.size();) {
    const size_t slEnd = std::min(strRest.find(':', sl), strRest.size());
    if (std::filesystem::exists(strRest.substr(sl, slEnd - sl) + "/" + strProgram)) return true;
    sl = slEnd + 1;
  }
  return false;
}

class ZipTools : public ::testing::TestWithParam<Tool> {};

}  // namespace

TEST_P(ZipTools, ArchivesReadByteIdenticalToTheirSources) {
  const Tool &tool = GetParam();
  if (!IsInstalled(tool.t_strProgram)) GTEST_SKIP() << tool.t_strProgram << " is not installed";
  CTempTree tt;
  // Covers an empty file, noise that hardly compresses, a long run that compresses well, and
  // nested folders.
  const std::vector<std::pair<std::string, std::string>> aFiles = {
      {"readme.txt", "a short text\n"},
      {"empty.txt", ""},
      {"data/noise.bin", zwNoise(300000, 11)},
      {"data/deep/er/text.txt", std::string(200000, 'x') + zwNoise(1000, 12)},
  };
  for (const auto &f : aFiles) tt.WriteFile("src/" + f.first, f.second);

  const std::string strZip = tt.Path("made.gro");
  std::vector<std::string> astrArgs = {tool.t_strProgram};
  for (std::string str : tool.t_astrArgs) {
    if (str == "@ZIP") str = strZip;
    if (str == "@SRCNAME") str = tt.Path("src");
    if (str.rfind("@SRC", 0) == 0) str = tt.Path("src/") + str.substr(4);
    astrArgs.push_back(str);
  }
  // Pointers are collected only once astrArgs is complete, because a growing vector may move its
  // strings.
  std::vector<const char *> apstrArgs;
  for (const std::string &str : astrArgs) apstrArgs.push_back(str.c_str());
  apstrArgs.push_back(nullptr);
  std::string strError;
  const SQUAD slProcess = osStartProcess(tool.t_strProgram, apstrArgs.data(), strError);
  ASSERT_GE(slProcess, 0) << strError;
  ASSERT_EQ(osWaitForProcess(slProcess), 0);

  filSetRootDirectory(tt.Root().c_str());
  filMountArchivesFor(tt.Path("Setup").c_str(), FALSE, TRUE);
  INDEX ctFiles = 0;
  for (INDEX i = 0; i < filGetArchiveEntryCount(); i++) {
    const std::string strName = filGetArchiveEntryName(i).Text();
    // The root's empty name and folder names are left out, since tools differ in whether they
    // write folder entries.
    if (!strName.empty() && strName.back() != '/') ctFiles++;
  }
  EXPECT_EQ(ctFiles, INDEX(aFiles.size()));
  for (const auto &f : aFiles) {
    // Some tools keep the source folder's path in front of the names.
    std::string strEntry;
    for (INDEX i = 0; i < filGetArchiveEntryCount(); i++) {
      const std::string strName = filGetArchiveEntryName(i).Text();
      // For "tmp/src/readme.txt" the comparison starts at 18 - 10 - 1 = 7, on the slash, so
      // "xreadme.txt" would not match. The size check keeps that subtraction from wrapping below
      // zero.
      if (strName == f.first ||
          (strName.size() > f.first.size() &&
           strName.compare(strName.size() - f.first.size() - 1, std::string::npos, "/" + f.first) == 0)) {
        strEntry = strName;
      }
    }
    ASSERT_FALSE(strEntry.empty()) << f.first;
    CStream strm;
    strm.Open(strEntry.c_str());
    std::string strRead(size_t(strm.GetSize()), '\0');
    if (!strRead.empty()) strm.Read(&strRead[0], SLONG(strRead.size()));
    // Comparing inside EXPECT_TRUE keeps a failure from printing up to 300000 raw bytes.
    EXPECT_TRUE(strRead == f.second) << tool.t_strName << ": " << f.first;
  }
  // Mounted archives are global, so they are released before the next tool's run mounts its own.
  filSetArchiveTable(nullptr);
  filUnmountArchives();
}

INSTANTIATE_TEST_SUITE_P(Tools, ZipTools, ::testing::ValuesIn(ZIP_TOOLS),
                         [](const ::testing::TestParamInfo<Tool> &info) { return std::string(info.param.t_strName); });
