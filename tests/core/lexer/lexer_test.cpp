/*
 * Reads short texts through the lexer and compares the tokens with tables of expected IDs, values,
 * texts, offsets and table entries. Most tests build a CLexText, which sets the shared tables,
 * applies options and opens the lexer on a memory stream, so the test can go straight to
 * GetNextToken. Tests of one lexer reading several texts, or of other tables, drive a CLexer by
 * hand and hold its tokens against expected ones or those of a fresh lexer. Logged errors are read
 * from a console capture that has to exist before the lexer runs. The last two tests leave the
 * lexer aside and check the character trie and the table made from it.
 */
#include "core/lexer/lexer.h"

#include "core/lexer/char_trie.h"
#include "core/lexer/trie_table.h"

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/log/console.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "tests/support/console_capture.h"

namespace {

// These values come back as lt_slID. Operators and keywords have separate ranges, so an ID alone
// tells which table matched.
enum : SLONG { OP_LT = 1, OP_SHL = 2, OP_SHL_ASSIGN = 3, OP_DOT = 4, KW_IF = 100, KW_WHILE = 101 };

// The entry with ID -1 closes the table, which is passed without a count. Tests compare
// lt_plteOperator with the addresses of entries 1 and 2, so the order matters.
const LexTableEntry g_alteOperators[] = {{"<", OP_LT}, {"<<", OP_SHL}, {"<<=", OP_SHL_ASSIGN}, {".", OP_DOT}, {"", -1}};
const LexTableEntry g_alteKeywords[] = {{"if", KW_IF}, {"while", KW_WHILE}, {"", -1}};

// Holds a stream and a lexer set up on it. The lexer is declared last and is therefore destroyed
// before the stream.
class CLexText {
public:
  CStream lt_strm;
  CLexer lt_lx;

  // Tables and options are set before OpenStream, so they are in force from the first token. No
  // seek follows the Write: the tests count on OpenStream to read the text from its beginning.
  explicit CLexText(const std::string &strText, std::initializer_list<SLONG> aslOptions = {}) {
    lt_strm.OpenMemory();
    lt_strm.Write(strText.data(), SLONG(strText.size()));
    lt_lx.SetOperatorTable(g_alteOperators, nullptr);
    lt_lx.SetKeywordTable(g_alteKeywords, nullptr);
    for (SLONG slOption : aslOptions) lt_lx.SetOption(slOption);
    lt_lx.OpenStream(lt_strm);
  }
  // Identifiers of every token up to and including the end.
  std::vector<SLONG> IDs(void) {
    std::vector<SLONG> aslIDs;
    // The ID is stored before it is tested, so the end is part of the result: "12ab" gives three
    // IDs, for the number, the name and the end.
    for (;;) {
      aslIDs.push_back(lt_lx.GetNextToken()->lt_slID);
      if (aslIDs.back() == TID_EOF) return aslIDs;
    }
  }
};

// Error lines the capture saw, oldest first, each with its line feed.
std::vector<std::string> ErrorsSince(const CConsoleCapture &cc) {
  std::vector<std::string> astr;
  for (const CapturedLine &cl : cc.Lines()) {
    // Only lines of type CMT_ERROR pass, so a warning or a line of information does not upset a
    // test that expects no errors.
    if (cl.cl_ulType == CMT_ERROR) astr.push_back(cl.cl_str + "\n");
  }
  return astr;
}

}  // namespace

// Each form has to be one token that spans the whole text, with the end right after it and no
// error logged. That is how a suffix such as the UL of "10UL" is shown to belong to the number.
TEST(LexerNumbers, ValuesOfEveryForm) {
  // Longer than the 1,023 characters a name keeps, yet it must come out as one number ending at
  // offset 1099. The string has to outlive acases, which holds a pointer into it.
  const std::string strManyDigits(1100, '7');
  // Only the value that goes with slID is compared; the other one is a filler 0. As for bases,
  // "017" is octal, 1 * 8 + 7 = 15, while "09" is read as decimal 9.
  struct Case {
    const char *strText;
    SLONG slID;
    ULONG ulValue;
    FLOAT fValue;
  } const acases[] = {
      {"0x1F", TID_CONST_INT, 31, 0},
      {"0XfF", TID_CONST_INT, 255, 0},
      {"0b101", TID_CONST_INT, 5, 0},
      {"017", TID_CONST_INT, 15, 0},
      {"09", TID_CONST_INT, 9, 0},
      {"0", TID_CONST_INT, 0, 0},
      {"0U", TID_CONST_INT, 0, 0},
      {strManyDigits.c_str(), TID_CONST_INT, 0xFFFFFFFFu, 0},
      {"4294967295", TID_CONST_INT, 0xFFFFFFFFu, 0},
      {"99999999999", TID_CONST_INT, 0xFFFFFFFFu, 0},  // saturates
      {"0x123456789", TID_CONST_INT, 0xFFFFFFFFu, 0},
      {"10u", TID_CONST_INT, 10, 0},
      {"10UL", TID_CONST_INT, 10, 0},
      {"1.5e3f", TID_CONST_FLOAT, 0, 1500.0f},
      {".5", TID_CONST_FLOAT, 0, 0.5f},
      {"5.", TID_CONST_FLOAT, 0, 5.0f},
      {"0.25", TID_CONST_FLOAT, 0, 0.25f},
      {"2e-2", TID_CONST_FLOAT, 0, 0.02f},
      {"1E+2L", TID_CONST_FLOAT, 0, 100.0f},
      {"09.5", TID_CONST_FLOAT, 0, 9.5f},
      {"0.1", TID_CONST_FLOAT, 0, 0.1f},
      {"1e-999", TID_CONST_FLOAT, 0, 0.0f},
  };
  for (const Case &c : acases) {
    // Made before the lexer, so that errors from opening the text would be caught as well as those
    // from reading it.
    CConsoleCapture ccBefore;
    CLexText lt(c.strText);
    const CLexToken *plt = lt.lt_lx.GetNextToken();
    EXPECT_EQ(plt->lt_slID, c.slID) << c.strText;
    EXPECT_TRUE(plt->IsConstant()) << c.strText;
    // Floats are compared exactly, without a tolerance: "0.1" must give the very FLOAT that the
    // compiler makes of 0.1f.
    if (c.slID == TID_CONST_INT)
      EXPECT_EQ(plt->lt_ulValue, c.ulValue) << c.strText;
    else
      EXPECT_EQ(plt->lt_fValue, c.fValue) << c.strText;
    // lt_slEnd is the offset of the last character, not one past it: "0x1F" runs from 0 to 3.
    EXPECT_EQ(plt->lt_slStart, 0) << c.strText;
    EXPECT_EQ(plt->lt_slEnd, SLONG(strlen(c.strText)) - 1) << c.strText;
    EXPECT_EQ(lt.lt_lx.GetNextToken()->lt_slID, TID_EOF) << c.strText;
    EXPECT_TRUE(ErrorsSince(ccBefore).empty()) << c.strText;
  }
  // 1e999 is too large even for a double. The second number, about 1.2e41, fits a double but not a
  // FLOAT, so infinity has to come out of the narrowing too.
  CLexText ltHuge("1e999 123456789012345678901234567890123456789012.0");
  EXPECT_TRUE(std::isinf(ltHuge.lt_lx.GetNextToken()->lt_fValue));
  EXPECT_TRUE(std::isinf(ltHuge.lt_lx.GetNextToken()->lt_fValue));
}

// A number stops at the first character it cannot take, logs one error and leaves that character
// to start the next token. "0b12" gives 1 and then 2, and "5lu" gives 5 and then the name "lu",
// since the suffix is accepted as "UL" but not in this order.
TEST(LexerNumbers, ErrorsNameTheLineAndLeaveTheCharacter) {
  struct Case {
    const char *strText;
    const char *strError;
    // ID of the token that starts at the offending character.
    SLONG slNextID;
  } const acases[] = {
      {"\n\n12ab", "a non-decimal digit in a decimal number.", TID_IDENTIFIER},
      {"\n\n0b12", "a non-binary digit in a binary number.", TID_CONST_INT},
      {"\n\n018", "a non Oct digit in an Oct number.", TID_CONST_INT},
      {"\n\n0x1g", "a non-hexadecimal digit in a hexadecimal number.", TID_IDENTIFIER},
      {"\n\n1.5x", "illegal character in a floating point number.", TID_IDENTIFIER},
      {"\n\n5lu", "a non-decimal digit in a decimal number.", TID_IDENTIFIER},
      {"\n\n0e5", "a non-decimal digit in a decimal number.", TID_IDENTIFIER},
      {"\n\n1e5.5", "floating point exponent must be integral", TID_CONST_FLOAT},
  };
  for (const Case &c : acases) {
    CConsoleCapture ccBefore;
    CLexText lt(c.strText);
    const std::vector<SLONG> aslIDs = lt.IDs();
    // The number, the token after it and the end. The assertion also guards the access to
    // aslIDs[1] below.
    ASSERT_EQ(aslIDs.size(), 3u) << c.strText;
    EXPECT_EQ(aslIDs[1], c.slNextID) << c.strText;
    EXPECT_EQ(ErrorsSince(ccBefore),
              std::vector<std::string>{std::string("<memory stream>(3) : error : ") + c.strError + "\n"})
        << c.strText;
  }
  // The digits read before the error still count: the token is 12, not 0 or an invalid one.
  CLexText lt("12ab");
  EXPECT_EQ(lt.lt_lx.GetNextToken()->lt_ulValue, 12u);
  EXPECT_STREQ(lt.lt_lx.GetNextToken()->lt_strText.Text(), "ab");
}

// Only the first token of each text is read, so where the lexer goes on after a faulty constant is
// not checked here. Strings with nothing but white space between them, line feeds included, join
// into one. A line feed inside a string ends it without an error, but the end of the text logs
// one.
TEST(LexerConstants, CharactersAndStrings) {
  struct Case {
    const char *strText;
    SLONG slID;
    // The unclosed string has a blank at its end that the text lacks. The same blank shows up
    // after the last character in the unclosed comment and the GetSubstring check of the
    // LexerLines test.
    std::string strValue;
    const char *strError;  // null for none
  } const acases[] = {
      {"'a'", TID_CONST_CHAR, "a", nullptr},
      {"'\\n'", TID_CONST_CHAR, "\n", nullptr},
      {"'\\''", TID_CONST_CHAR, "'", nullptr},
      {"'ab'", TID_CONST_CHAR, "a", "unterminated character constant."},
      {"'\\q'", TID_CONST_CHAR, "q", "Unknown escape sequence \\q."},
      {"\"a\\tb\\\"c\\\\\"", TID_CONST_STRING, "a\tb\"c\\", nullptr},
      {"\"\\a\\b\\f\\r\\v\\?\\'\"", TID_CONST_STRING, "\a\b\f\r\v?'", nullptr},
      {"\"one\"  \n\t \"two\"", TID_CONST_STRING, "onetwo", nullptr},
      {"\"cut\nx\"", TID_CONST_STRING, "cut", nullptr},
      {"\"open", TID_CONST_STRING, "open ", "EOF encountered while parsing a string constant."},
  };
  for (const Case &c : acases) {
    CConsoleCapture ccBefore;
    CLexText lt(c.strText);
    const CLexToken *plt = lt.lt_lx.GetNextToken();
    EXPECT_EQ(plt->lt_slID, c.slID) << c.strText;
    EXPECT_EQ(std::string(plt->lt_strText.Text()), c.strValue) << c.strText;
    const std::vector<std::string> astrErrors = ErrorsSince(ccBefore);
    if (c.strError == nullptr) {
      EXPECT_TRUE(astrErrors.empty()) << c.strText;
    } else {
      // Stops the test here if there is no error, as astrErrors[0] would then not exist.
      ASSERT_EQ(astrErrors.size(), 1u) << c.strText;
      EXPECT_NE(astrErrors[0].find(c.strError), std::string::npos) << c.strText;
    }
  }
  // The line feed that ends a string is not part of it.
  CLexText lt("\"cut\nx\"", {LXO_NEWLINES_ON});
  lt.lt_lx.GetNextToken();
  EXPECT_EQ(lt.lt_lx.GetNextToken()->lt_slID, TID_NEWLINE);
}

TEST(LexerNames, KeywordsMatchWholeNames) {
  // "iff" and "while_" only begin with a keyword and "IF" differs in case, so "if" is the one
  // match.
  CLexText lt("if iff IF while_ _x9");
  const SLONG aslExpected[] = {KW_IF, TID_IDENTIFIER, TID_IDENTIFIER, TID_IDENTIFIER, TID_IDENTIFIER, TID_EOF};
  EXPECT_EQ(lt.IDs(), std::vector<SLONG>(std::begin(aslExpected), std::end(aslExpected)));

  CLexText ltNoCase("If iff", {LXO_KEYWORDS_CASE_INSENSITIVE});
  const CLexToken *plt = ltNoCase.lt_lx.GetNextToken();
  EXPECT_EQ(plt->lt_slID, KW_IF);
  // The token points at the entry in the caller's own table, not at a copy, so the table has to
  // live as long as this pointer is used.
  EXPECT_EQ(plt->lt_plteKeyword, &g_alteKeywords[0]);
  plt = ltNoCase.lt_lx.GetNextToken();
  EXPECT_EQ(plt->lt_slID, TID_IDENTIFIER);
  EXPECT_STREQ(plt->lt_strText.Text(), "iff");
  EXPECT_EQ(plt->lt_plteKeyword, nullptr);

  // A name keeps its first 1,023 characters.
  CLexText ltLong(std::string(1500, 'n') + " x");
  // The 477 characters beyond the limit are dropped, not read as a second name: the next token is
  // "x".
  EXPECT_EQ(ltLong.lt_lx.GetNextToken()->lt_strText.Length(), 1023);
  EXPECT_STREQ(ltLong.lt_lx.GetNextToken()->lt_strText.Text(), "x");
}

// Each token names the entry of the tables and case rule in force when it
// is read, also for a text read before under other ones.
TEST(LexerNames, EntriesFollowTheTablesInForce) {
  CLexText lt("if IF << if << if");
  EXPECT_EQ(lt.lt_lx.GetNextToken()->lt_plteKeyword, &g_alteKeywords[0]);
  EXPECT_EQ(lt.lt_lx.GetNextToken()->lt_plteKeyword, nullptr);
  EXPECT_EQ(lt.lt_lx.GetNextToken()->lt_plteOperator, &g_alteOperators[1]);
  const LexTableEntry alteKeywords[] = {{"IF", 7}, {"", -1}};
  const LexTableEntry alteOperators[] = {{"<<", 8}, {"", -1}};
  // The tables change in mid text, after three tokens. The next "if" now has to match "IF" in the
  // new table, and "<<" has to give 8 instead of OP_SHL.
  lt.lt_lx.SetKeywordTable(alteKeywords, nullptr);
  lt.lt_lx.SetOption(LXO_KEYWORDS_CASE_INSENSITIVE);
  lt.lt_lx.SetOperatorTable(alteOperators, nullptr);
  const CLexToken *plt = lt.lt_lx.GetNextToken();
  EXPECT_EQ(plt->lt_plteKeyword, &alteKeywords[0]);
  plt = lt.lt_lx.GetNextToken();
  EXPECT_EQ(plt->lt_slID, 8);
  EXPECT_EQ(plt->lt_plteOperator, &alteOperators[0]);
  // With case counting again, "if" no longer matches "IF", although the table is the same as two
  // tokens before.
  lt.lt_lx.SetOption(LXO_KEYWORDS_CASE_SENSITIVE);
  EXPECT_EQ(lt.lt_lx.GetNextToken()->lt_plteKeyword, nullptr);
}

TEST(LexerOperators, LongestMatchAndUnknowns) {
  // There is no "<<<" in the table, so the longest match takes "<<" and leaves "<". "@" and "#"
  // start no operator, and each becomes an invalid token of its own with an empty text.
  CLexText lt("<<< <<= . @#");
  std::vector<SLONG> aslIDs;
  std::vector<std::string> astrTexts;
  for (CLexToken *plt = lt.lt_lx.GetNextToken(); plt->lt_slID != TID_EOF; plt = lt.lt_lx.GetNextToken()) {
    aslIDs.push_back(plt->lt_slID);
    astrTexts.push_back(plt->lt_strText.Text());
  }
  EXPECT_EQ(aslIDs, (std::vector<SLONG>{OP_SHL, OP_LT, OP_SHL_ASSIGN, OP_DOT, TID_INVALID, TID_INVALID}));
  EXPECT_EQ(astrTexts, (std::vector<std::string>{"<<", "<", "<<=", ".", "", ""}));

  CLexText ltEntry("<<=");
  const CLexToken *plt = ltEntry.lt_lx.GetNextToken();
  EXPECT_EQ(plt->lt_plteOperator, &g_alteOperators[2]);
  EXPECT_EQ(plt->lt_slEnd, 2);
  // The current offset is that of the next character to read, one past lt_slEnd.
  EXPECT_EQ(ltEntry.lt_lx.GetCurrentOffset(), 3);
}

// A one-character operator no longer one starts with is read as the rest
// are, also once a later table starts a longer one with it or leaves it out.
TEST(LexerOperators, SingleCharactersUnderLaterTables) {
  const LexTableEntry alteFirst[] = {{";", 1}, {"(", 2}, {"", -1}};
  const LexTableEntry alteSecond[] = {{";;", 3}, {"", -1}};
  // One lexer serves both passes, because what it keeps from the first table is the point of the
  // test.
  CLexer lx;
  CStream strm;
  strm.OpenMemory();
  strm.Write(";(;; ;", 6);
  struct Expected {
    SLONG slID;
    const char *strText;
    const LexTableEntry *plte;
    SLONG slEnd;
  };
  struct Pass {
    const LexTableEntry *alte;
    std::vector<Expected> aex;
  };
  // In the second pass ";" and "(" keep the IDs 1 and 2 from the first table, but their entry is
  // null because the table in force does not list them alone. The ";" at offset 0 is followed by
  // "(" and so is no ";;"; the pair at offsets 2 and 3 is, and ends at 3.
  const Pass apass[] = {
      {alteFirst,
       {{1, ";", &alteFirst[0], 0},
        {2, "(", &alteFirst[1], 1},
        {1, ";", &alteFirst[0], 2},
        {1, ";", &alteFirst[0], 3},
        {1, ";", &alteFirst[0], 5}}},
      {alteSecond, {{1, ";", nullptr, 0}, {2, "(", nullptr, 1}, {3, ";;", &alteSecond[0], 3}, {1, ";", nullptr, 5}}}};
  for (const Pass &pass : apass) {
    lx.SetOperatorTable(pass.alte, nullptr);
    // The same stream is opened again for the second pass without being rewritten.
    lx.OpenStream(strm);
    const std::vector<Expected> &aex = pass.aex;
    for (size_t i = 0; i < aex.size(); i++) {
      const CLexToken *plt = lx.GetNextToken();
      EXPECT_EQ(plt->lt_slID, aex[i].slID) << i;
      EXPECT_STREQ(plt->lt_strText.Text(), aex[i].strText) << i;
      EXPECT_EQ(plt->lt_plteOperator, aex[i].plte) << i;
      EXPECT_EQ(plt->lt_slEnd, aex[i].slEnd) << i;
    }
    EXPECT_EQ(lx.GetNextToken()->lt_slID, TID_EOF);
  }
}

// Operators of every length, and one holding a line break, read into store
// slots whose earlier tokens had texts long and short.
TEST(LexerOperators, TextsIntoSlotsOfEarlierTokens) {
  // "<<" is listed twice on purpose. Its token gets the ID of the later entry, 6, but points at
  // the earlier one, index 1.
  const LexTableEntry alteOperators[] = {{"<", 1},    {"<<", 2}, {"<<=", 3}, {"<<<=", 4},
                                         {"-\n-", 5}, {"<<", 6}, {"", -1}};
  CLexer lx;
  lx.SetOperatorTable(alteOperators, nullptr);
  const std::string astrTexts[] = {
      "a_name_of_forty_characters_or_so_in_all_ x_name_of_seventeen y_name_of_twenty_five_chars ab",
      "<<<= <<= << < -\n- <"};
  for (const std::string &strText : astrTexts) {
    CStream strm;
    strm.OpenMemory();
    strm.Write(strText.data(), SLONG(strText.size()));
    lx.OpenStream(strm);
    // The pointers are kept until the whole text is read, so making later tokens must not disturb
    // earlier ones.
    std::vector<const CLexToken *> aplt;
    for (const CLexToken *plt = lx.GetNextToken(); plt->lt_slID != TID_EOF; plt = lx.GetNextToken())
      aplt.push_back(plt);
    // The first text only fills slots with names of different lengths. Its tokens are freed before
    // the second text is opened, so that the operators land in those slots.
    if (&strText == &astrTexts[0]) {
      lx.FreeTokens();
      continue;
    }
    struct Expected {
      SLONG slID;
      const char *strText;
      INDEX iEntry;
      SLONG slLine;
    };
    const Expected aex[] = {{4, "<<<=", 3, 1}, {3, "<<=", 2, 1},  {6, "<<", 1, 1},
                            {1, "<", 0, 1},    {5, "-\n-", 4, 2}, {1, "<", 0, 2}};
    ASSERT_EQ(aplt.size(), std::size(aex));
    for (size_t i = 0; i < aplt.size(); i++) {
      EXPECT_EQ(aplt[i]->lt_slID, aex[i].slID) << i;
      EXPECT_STREQ(aplt[i]->lt_strText.Text(), aex[i].strText) << i;
      EXPECT_EQ(aplt[i]->lt_plteOperator, &alteOperators[aex[i].iEntry]) << i;
      EXPECT_EQ(aplt[i]->lt_slLine, aex[i].slLine) << i;
    }
  }
}

TEST(LexerLines, CommentsNewlinesAndCarriageReturns) {
  const char *strText = "a // one\r\nb /* two\nlines */ c\r\n\r\n/* open";
  CLexText lt(strText);
  std::vector<std::pair<SLONG, SLONG>> aIDLines;
  for (CLexToken *plt = lt.lt_lx.GetNextToken();; plt = lt.lt_lx.GetNextToken()) {
    aIDLines.push_back({plt->lt_slID, plt->lt_slLine});
    if (plt->lt_slID == TID_EOF) break;
  }
  EXPECT_EQ(aIDLines, (std::vector<std::pair<SLONG, SLONG>>{
                          {TID_IDENTIFIER, 1}, {TID_IDENTIFIER, 2}, {TID_IDENTIFIER, 3}, {TID_EOF, 5}}));

  // This option turns on comment tokens as well as newline tokens. A "//" comment takes its line
  // feed with it, so no TID_NEWLINE follows "// one", while the two line feeds after "c" each give
  // one.
  CLexText ltNewlines(strText, {LXO_NEWLINES_ON});
  std::vector<std::string> astrTexts;
  std::vector<SLONG> aslIDs;
  for (CLexToken *plt = ltNewlines.lt_lx.GetNextToken(); plt->lt_slID != TID_EOF;
       plt = ltNewlines.lt_lx.GetNextToken()) {
    aslIDs.push_back(plt->lt_slID);
    astrTexts.push_back(plt->lt_strText.Text());
  }
  EXPECT_EQ(aslIDs, (std::vector<SLONG>{TID_IDENTIFIER, TID_COMMENT, TID_IDENTIFIER, TID_COMMENT, TID_IDENTIFIER,
                                        TID_NEWLINE, TID_NEWLINE, TID_COMMENT}));
  EXPECT_EQ(astrTexts,
            (std::vector<std::string>{"a", "// one\n", "b", "/* two\nlines */", "c", "\n", "\n", "/* open "}));

  // Offsets count the text without carriage returns.
  CLexText ltOffsets("ab\r\ncd\r\n\r\nef");
  // Without carriage returns the text is "ab\ncd\n\nef": "cd" takes offsets 3 and 4, the empty
  // line is at 6 and "ef" starts at 7.
  ltOffsets.lt_lx.GetNextToken();
  const CLexToken *plt = ltOffsets.lt_lx.GetNextToken();
  EXPECT_EQ(plt->lt_slStart, 3);
  EXPECT_EQ(plt->lt_slEnd, 4);
  plt = ltOffsets.lt_lx.GetNextToken();
  EXPECT_EQ(plt->lt_slLine, 4);
  EXPECT_STREQ(ltOffsets.lt_lx.GetSubstring(0, 5).Text(), "ab\ncd");
  // A negative length gives an empty string, and one that is too large is cut at the end of the
  // text.
  EXPECT_STREQ(ltOffsets.lt_lx.GetSubstring(5, -3).Text(), "");
  EXPECT_STREQ(ltOffsets.lt_lx.GetSubstring(7, 1000).Text(), "ef ");
  SLONG slLine = -1, slColumn = -1;
  ltOffsets.lt_lx.GetLineAndColumn(plt->lt_slStart + 1, slLine, slColumn);
  EXPECT_EQ(slLine, 3);
  EXPECT_EQ(slColumn, 1);
  ltOffsets.lt_lx.GetLineAndColumn(6, slLine, slColumn);  // the empty line
  EXPECT_EQ(slLine, 2);
  EXPECT_EQ(slColumn, 0);
  EXPECT_EQ(ltOffsets.lt_lx.GetLine(), 4);
  EXPECT_STREQ(ltOffsets.lt_lx.GetFileName().Text(), "<memory stream>");
}

// A lexer keeps its text buffer for the next text: each text, longer or
// shorter than the one before, with or without carriage returns anywhere,
// reads exactly as it does in a lexer of its own.
TEST(LexerLines, TextsOpenedOneAfterAnotherReadAsAlone) {
  std::string strLong;
  for (int i = 0; i < 500; i++) strLong += "name" + std::to_string(i) + " << 7\r\n";
  // The short texts follow long ones, so anything left over in the buffer would show. "" and "\r"
  // both come down to no characters at all, and "\r\r\rq\r" to a single one.
  const std::string astrTexts[] = {strLong, "a\r\nb", "\r\r\rq\r", "", "\r", strLong + "\r\r", "if\nwhile"};
  CLexer lxShared;
  lxShared.SetOperatorTable(g_alteOperators, nullptr);
  lxShared.SetKeywordTable(g_alteKeywords, nullptr);
  for (const std::string &strText : astrTexts) {
    SCOPED_TRACE(strText.substr(0, 20));
    CStream strm;
    strm.OpenMemory();
    strm.Write(strText.data(), SLONG(strText.size()));
    lxShared.OpenStream(strm);
    CLexText ltAlone(strText);
    // INT_MAX stands for the whole text, as the length is cut at its end.
    EXPECT_STREQ(lxShared.GetSubstring(0, INT_MAX).Text(), ltAlone.lt_lx.GetSubstring(0, INT_MAX).Text());
    for (;;) {
      const CLexToken &ltS = *lxShared.GetNextToken();
      const CLexToken &ltA = *ltAlone.lt_lx.GetNextToken();
      ASSERT_EQ(ltS.lt_slID, ltA.lt_slID);
      EXPECT_STREQ(ltS.lt_strText.Text(), ltA.lt_strText.Text());
      EXPECT_EQ(ltS.lt_slLine, ltA.lt_slLine);
      EXPECT_EQ(ltS.lt_slStart, ltA.lt_slStart);
      // The two sets start from different values, so a call that left its outputs unset would fail
      // the comparison instead of passing as equal.
      SLONG slLineS = -1, slColumnS = -1, slLineA = -2, slColumnA = -2;
      lxShared.GetLineAndColumn(ltS.lt_slStart, slLineS, slColumnS);
      ltAlone.lt_lx.GetLineAndColumn(ltA.lt_slStart, slLineA, slColumnA);
      EXPECT_EQ(slLineS, slLineA);
      EXPECT_EQ(slColumnS, slColumnA);
      if (ltS.lt_slID == TID_EOF) break;
    }
    lxShared.FreeTokens();
  }
}

// UngetTokens moves back through tokens already read, and GetNextToken hands those out again
// before it reads new ones. After "c", a step back of 2 makes "a" current and "b" next.
TEST(LexerHistory, StepBackAndForget) {
  CLexText lt("a b c d");
  auto Next = [&lt]() { return std::string(lt.lt_lx.GetNextToken()->lt_strText.Text()); };
  EXPECT_EQ(Next(), "a");
  EXPECT_EQ(Next(), "b");
  EXPECT_EQ(Next(), "c");
  lt.lt_lx.UngetTokens(1);
  EXPECT_STREQ(lt.lt_lx.GetCurrentToken()->lt_strText.Text(), "b");
  EXPECT_EQ(Next(), "c");
  lt.lt_lx.UngetTokens(2);
  EXPECT_STREQ(lt.lt_lx.GetCurrentToken()->lt_strText.Text(), "a");
  EXPECT_EQ(Next(), "b");
  EXPECT_EQ(Next(), "c");
  EXPECT_EQ(Next(), "d");
  // A count of -1 goes back to before the first token. No token is current there, so
  // GetCurrentToken throws, and reading starts over with "a".
  lt.lt_lx.UngetTokens(-1);
  EXPECT_THROW(lt.lt_lx.GetCurrentToken(), QuorvelEngine::CException);
  EXPECT_EQ(Next(), "a");
  EXPECT_EQ(Next(), "b");
  // Forgets what came before the current token "b" but keeps "b" itself. The 5 steps back that
  // follow stop in front of it, so "b", not "a", is read next.
  lt.lt_lx.ForgetHistory();
  lt.lt_lx.UngetTokens(5);
  EXPECT_THROW(lt.lt_lx.GetCurrentToken(), QuorvelEngine::CException);
  EXPECT_EQ(Next(), "b");
  EXPECT_EQ(Next(), "c");
  EXPECT_EQ(Next(), "d");
  // The end repeats, a new token each time.
  CLexToken *pltEnd = lt.lt_lx.GetNextToken();
  CLexToken *pltEndAgain = lt.lt_lx.GetNextToken();
  EXPECT_EQ(pltEnd->lt_slID, TID_EOF);
  EXPECT_EQ(pltEndAgain->lt_slID, TID_EOF);
  EXPECT_NE(pltEnd, pltEndAgain);
}

// With the history off, each read overwrites the same token. A caller that needs an earlier one
// must copy what it wants before the next read: plt changes here from a name to a number.
TEST(LexerHistory, OffReusesOneToken) {
  CLexText lt("x 1", {LXO_HISTORY_OFF});
  CLexToken *plt = lt.lt_lx.GetNextToken();
  EXPECT_EQ(plt->lt_slID, TID_IDENTIFIER);
  EXPECT_EQ(lt.lt_lx.GetNextToken(), plt);
  EXPECT_EQ(plt->lt_slID, TID_CONST_INT);
  // There is nothing to go back to, so this has no effect: the end comes next and not the 1 again.
  lt.lt_lx.UngetTokens(1);
  EXPECT_EQ(lt.lt_lx.GetNextToken()->lt_slID, TID_EOF);
}

TEST(LexerErrors, ReadingWithoutText) {
  CLexer lx;
  // No stream was ever opened, so there is no current token, and the message below names an empty
  // file.
  EXPECT_THROW(lx.GetCurrentToken(), QuorvelEngine::CException);
  try {
    lx.GetNextToken();
    ADD_FAILURE();
  } catch (const QuorvelEngine::CException &ex) {
    EXPECT_STREQ(ex.GetMessage(), "Cannot read tokens past the end of file. File: \"\"\n");
  }
}

// Tokens made after FreeTokens reuse the store of the earlier ones: each
// must read exactly as the same token of a fresh lexer, whatever the slot
// held before (longer or shorter text, a number, an operator entry).
TEST(LexerHistory, TokensAfterFreeTokensReadAsNew) {
  std::string strFirst, strSecond;
  // The first text repeats 5 tokens and the second 8, so 3,500 slots are used again and the
  // remaining tokens need more. As 5 and 8 share no factor, slots reused in order would see each
  // pairing of old and new kind within 40 tokens.
  for (int i = 0; i < 700; i++) {
    strFirst += "while a_rather_long_name_" + std::to_string(i) + " << \"a string constant longer than most\" 12 ";
    strSecond += std::to_string(i) + " if x <<= \"s\" . y" + std::to_string(i % 3) + " 2.5 ";
  }
  CLexText ltReused(strFirst);
  while (ltReused.lt_lx.GetNextToken()->lt_slID != TID_EOF) {}
  ltReused.lt_lx.FreeTokens();
  CStream strm;
  strm.OpenMemory();
  strm.Write(strSecond.data(), SLONG(strSecond.size()));
  ltReused.lt_lx.OpenStream(strm);
  CLexText ltFresh(strSecond);
  INDEX ctTokens = 0;
  for (;; ctTokens++) {
    const CLexToken &ltR = *ltReused.lt_lx.GetNextToken();
    const CLexToken &ltF = *ltFresh.lt_lx.GetNextToken();
    SCOPED_TRACE(ctTokens);
    ASSERT_EQ(ltR.lt_slID, ltF.lt_slID);
    EXPECT_STREQ(ltR.lt_strText.Text(), ltF.lt_strText.Text());
    EXPECT_EQ(ltR.lt_slLine, ltF.lt_slLine);
    EXPECT_EQ(ltR.lt_slStart, ltF.lt_slStart);
    EXPECT_EQ(ltR.lt_slEnd, ltF.lt_slEnd);
    // Both values and both entries are compared whatever the token's kind, so a field that this
    // kind does not use must not show what the slot held before.
    EXPECT_EQ(ltR.lt_ulValue, ltF.lt_ulValue);
    EXPECT_EQ(ltR.lt_fValue, ltF.lt_fValue);
    EXPECT_EQ(ltR.lt_plteOperator, ltF.lt_plteOperator);
    EXPECT_EQ(ltR.lt_plteKeyword, ltF.lt_plteKeyword);
    if (ltR.lt_slID == TID_EOF) break;
  }
  // The loop breaks before it counts the end token, which leaves 8 tokens for each of the 700
  // rounds.
  EXPECT_EQ(ctTokens, 700 * 8);
}

// The root's edges are found through an index by character; under either
// case rule a text must reach the state the first matching edge leads to.
TEST(LexerTrie, RootEdgesFollowTheCaseRule) {
  CCharTrie ct;
  // "Ab" goes in before "ab", and when case does not count it wins: "ab" and "aB" both give 1, not
  // 2.
  ct.Insert("Ab", 1);
  ct.Insert("ab", 2);
  ct.Insert("b", 3);
  // This byte is negative where char is signed, so an index by character has to treat it as
  // unsigned.
  ct.Insert("\xE9", 4);
  const struct {
    BOOL bCaseSensitive;
    const char *strText;
    SLONG slValue;
  } aCases[] = {
      {TRUE, "Ab", 1},  {TRUE, "ab", 2}, {TRUE, "AB", -1},   {TRUE, "B", -1},  {TRUE, "b", 3}, {FALSE, "ab", 1},
      {FALSE, "aB", 1}, {FALSE, "B", 3}, {FALSE, "\xE9", 4}, {FALSE, "c", -1}, {TRUE, "", -1}, {TRUE, "\xE9", 4},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(testing::Message() << c.bCaseSensitive << " " << c.strText);
    // The case rule is applied at lookup, so it can change between lookups without filling the
    // trie again.
    ct.ct_bCaseSensitive = c.bCaseSensitive;
    EXPECT_EQ(ct.Lookup(c.strText), c.slValue);
  }
}

// The table laid out from a trie reaches, for every text, the state the
// trie's own walk reaches, under either case rule; it tells when the trie or
// its case rule changed since it was made.
TEST(LexerTrie, TableWalksAsTheTrie) {
  CCharTrie ct;
  for (const auto &[strText, slValue] : std::vector<std::pair<const char *, SLONG>>{
           {"Ab", 1}, {"ab", 2}, {"b", 3}, {"\xE9-", 4}, {"a", 5}, {"aBa", 6}, {"-", 7}}) {
    ct.Insert(strText, slValue);
  }
  std::array<UBYTE, 256> aubEveryByte{};
  aubEveryByte.fill(1);
  const std::string strAlphabet = "aAbB-\xE9z";
  std::vector<std::string> astrTexts = {""};
  for (size_t iFrom = 0; astrTexts.back().size() < 3; iFrom++) {
    for (char ch : strAlphabet) astrTexts.push_back(astrTexts[iFrom] + ch);
  }
  for (BOOL bCaseSensitive : {TRUE, FALSE}) {
    // Set before Make, since a table holds for one case rule only.
    ct.ct_bCaseSensitive = bCaseSensitive;
    CTrieTable tt;
    EXPECT_FALSE(tt.IsMadeFrom(ct));
    tt.Make(ct, aubEveryByte);
    ASSERT_TRUE(tt.IsMadeFrom(ct));
    for (const std::string &strText : astrTexts) {
      SCOPED_TRACE(testing::Message() << bCaseSensitive << " " << strText);
      INDEX iRow = tt.tt_iRootRow;
      // iRow is the offset of a row in the cells, and the cell for the character's class holds the
      // offset of the next row. There is no test for a dead end, so a row without a match must
      // itself lead on to valid rows. The cast keeps "\xE9" from becoming a negative index.
      for (char ch : strText) iRow = tt.tt_aiCells[iRow + tt.tt_aubClass[UBYTE(ch)]];
      // Lookup has to run first, because it leaves the state it reached in ct_iCurrent. That state
      // counts only if it has a value.
      const INDEX iWanted = ct.Lookup(strText.c_str()) != -1 ? ct.ct_iCurrent : -1;
      // The first cell of a row holds no next row but the trie state reached, or -1 if no inserted
      // text ends there.
      EXPECT_EQ(tt.tt_aiCells[iRow], iWanted);
    }
  }
  // The loop above ended with the case-insensitive rule.
  ct.ct_bCaseSensitive = TRUE;
  CTrieTable tt;
  tt.Make(ct, aubEveryByte);
  // Inserting a text again with the value it already has changes nothing, so the table still
  // counts as made from this trie. A new value for it, as with 8 below, is enough to outdate the
  // table even though no state is added.
  ct.Insert("ab", 2);
  EXPECT_TRUE(tt.IsMadeFrom(ct));
  ct.Insert("ab", 8);
  EXPECT_FALSE(tt.IsMadeFrom(ct));
  tt.Make(ct, aubEveryByte);
  ct.Insert("abc", 9);
  EXPECT_FALSE(tt.IsMadeFrom(ct));
  tt.Make(ct, aubEveryByte);
  // The trie's contents stay the same here; the change of case rule alone outdates the table.
  ct.ct_bCaseSensitive = FALSE;
  EXPECT_FALSE(tt.IsMadeFrom(ct));
}
