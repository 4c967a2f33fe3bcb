/*
 * Runs each path-splitting function over one table of paths, then checks which characters a file
 * name may hold. The functions work on the text alone, so none of the paths has to exist.
 */
#include "core/paths/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// One path with the result expected from each function. In each row folder plus name with
// extension gives the path back, and name plus extension gives the full file name; the extension
// keeps its dot.
struct PathCase {
  const char *strPath;
  const char *strFolder;
  const char *strNameExt;
  const char *strName;
  const char *strExt;
  const char *strLastDir;
  const char *strNoExt;
};

const PathCase _apcCases[] = {
    {"Content/Textures/a.tex", "Content/Textures/", "a.tex", "a", ".tex", "", "Content/Textures/a"},
    {"a.tex", "", "a.tex", "a", ".tex", "", "a"},
    {"Content/", "Content/", "", "", "", "Content", "Content/"},
    {"Content/Textures/", "Content/Textures/", "", "", "", "Textures", "Content/Textures/"},
    {"Content/Textures", "Content/", "Textures", "Textures", "", "", "Content/Textures"},
    {"Content/Textures/a.b.tex", "Content/Textures/", "a.b.tex", "a.b", ".tex", "", "Content/Textures/a.b"},
    {"Content/Beta.2/readme", "Content/Beta.2/", "readme", "readme", "", "", "Content/Beta"},
    {"", "", "", "", "", "", ""},
};
}  // namespace

TEST(PathsParts, SplitsPathsAsDocumented) {
  for (const PathCase &pc : _apcCases) {
    SCOPED_TRACE(pc.strPath);
    EXPECT_STREQ(strGetPath(pc.strPath), pc.strFolder);
    EXPECT_STREQ(strGetFileNameExt(pc.strPath), pc.strNameExt);
    EXPECT_STREQ(strGetFileName(pc.strPath), pc.strName);
    EXPECT_STREQ(strGetFileExt(pc.strPath), pc.strExt);
    // Gives a name just for paths that end in a slash: "Content/Textures/" yields "Textures",
    // while "Content/Textures" counts as a file and yields "".
    EXPECT_STREQ(strGetLastDirName(pc.strPath), pc.strLastDir);
    EXPECT_STREQ(strRemoveExt(pc.strPath), pc.strNoExt);
  }
}

TEST(PathsFileNames, ValidCharacters) {
  // An empty name passes because it holds no bad character. The last entry is a two-byte UTF-8
  // letter, refused because its bytes lie outside ASCII.
  const struct {
    const char *strName;
    BOOL bValid;
  } acases[] = {
      {"W*", FALSE},   {"Wall_01.tex", TRUE}, {"", TRUE},      {"a b(1)~.txt", TRUE}, {"a/b", FALSE},
      {"a\\b", FALSE}, {"a:b", FALSE},        {"a\"b", FALSE}, {"\xC3\xA9", FALSE},
  };
  for (const auto &c : acases) EXPECT_EQ(strIsValidFileName(c.strName), c.bValid) << c.strName;
  EXPECT_FALSE(strIsValidFileNameChar(0));
  EXPECT_TRUE(strIsValidFileNameChar('w'));
  EXPECT_TRUE(strIsValidFileNameChar('W'));
}
