/*
 * Checks how a command line is cut into numbered arguments and how a list of arguments is joined
 * into a line that splits back unchanged. The split result is state shared by the whole process:
 * corSplitCommandLine replaces it, and the count and argument getters read it afterwards. Each
 * test therefore splits its own line before it looks at any argument.
 */
#include "core/modules/command_line.h"

#include "core/modules/executable_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string &strLine) {
  corSplitCommandLine(strLine.c_str());
  std::vector<std::string> astr;
  // Starts at 1 because argument 0 is the executable's path, not a word of the line.
  for (INDEX i = 1; i < corGetArgumentCount(); i++) astr.push_back(corGetArgument(i).Text());
  return astr;
}

}  // namespace

// Inside quotes a doubled quote stands for one, so six quotes in a row give two. A backslash
// escapes nothing: in the last case the quote after it ends the word and, with nothing following,
// adds no argument.
TEST(AppRunCommandLine, SplitTable) {
  struct Case {
    const char *strLine;
    std::vector<std::string> astrArguments;
  } const acases[] = {
      {"", {}},
      {"   \n  ", {}},
      {"one two\nthree", {"one", "two", "three"}},
      {"  a   b  ", {"a", "b"}},
      {"\"/opt/My Game/x\" word", {"/opt/My Game/x", "word"}},
      {"\"a b\"c", {"a b", "c"}},
      {"a\"b\"", {"a", "b"}},
      {"a\"b c\"", {"a", "b", "c"}},
      {"\"open to the end", {"open to the end"}},
      {"\"\" x", {"", "x"}},
      {"\"a\"\"b\" \"\"\"\"\"\"", {"a\"b", "\"\""}},
      {"tab\tinside cr\r", {"tab\tinside", "cr\r"}},
      {"back\\slash \\\"", {"back\\slash", "\\"}},
  };
  for (const Case &c : acases) EXPECT_EQ(Split(c.strLine), c.astrArguments) << c.strLine;
}

TEST(AppRunCommandLine, CountAndOutOfRange) {
  corSplitCommandLine(nullptr);
  EXPECT_EQ(corGetArgumentCount(), 1);
  EXPECT_STREQ(corGetArgument(1).Text(), "");

  corSplitCommandLine("x y");
  EXPECT_EQ(corGetArgumentCount(), 3);
  EXPECT_STREQ(corGetArgument(-1).Text(), "");
  EXPECT_STREQ(corGetArgument(3).Text(), "");
  EXPECT_STREQ(corGetArgument(0).Text(), filGetExecutablePath().Text());
}

TEST(AppRunCommandLine, AtMost99Arguments) {
  std::string strLine;
  // The 150 words take 642 bytes, well below the 1023-byte cut, so only the argument limit can
  // drop words here.
  for (INDEX i = 1; i <= 150; i++) strLine += "w" + std::to_string(i) + " ";
  const std::vector<std::string> astr = Split(strLine);
  EXPECT_EQ(corGetArgumentCount(), 100);
  ASSERT_EQ(astr.size(), 99u);
  EXPECT_EQ(astr.front(), "w1");
  EXPECT_EQ(astr.back(), "w99");
  EXPECT_STREQ(corGetArgument(100).Text(), "");
}

// In the second case the letters and the space fill 1021 bytes, leaving room for two more.
TEST(AppRunCommandLine, LineCutAt1023Bytes) {
  EXPECT_EQ(Split(std::string(1500, 'a')), std::vector<std::string>{std::string(1023, 'a')});
  // The word that straddles the cut keeps only its bytes before it.
  EXPECT_EQ(Split(std::string(1020, 'a') + " bcdef"), (std::vector<std::string>{std::string(1020, 'a'), "bc"}));
}

TEST(AppRunCommandLine, JoinedArgumentsSplitBack) {
  const CHAR *const astrArguments[] = {"plain",      "with space",     "",  "line\nfeed", "tab\there",
                                       "back\\slash", "/My \"Qu'o\" x/", "\"", "\"\"",       "a\\\"b"};
  // Empty arguments and those with a space, newline or quote get quoted; a tab or backslash alone
  // needs none, since neither splits words.
  const CString strLine = corJoinArguments(ARRAYCOUNT(astrArguments), astrArguments);
  EXPECT_STREQ(strLine.Text(),
               "plain \"with space\" \"\" \"line\nfeed\" tab\there back\\slash \"/My \"\"Qu'o\"\" x/\" \"\"\"\" \"\"\"\"\"\" "
               "\"a\\\"\"b\"");
  std::vector<std::string> astrExpected(std::begin(astrArguments), std::end(astrArguments));
  EXPECT_EQ(Split(strLine.Text()), astrExpected);
}
