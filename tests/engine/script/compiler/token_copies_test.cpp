#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lexer/lex_token.h"
#include "engine/script/compiler/token_copies.h"

namespace {
const LexTableEntry _lteRow = {"+", '+'};
const CString _strFile("Module.ssc");

CLexToken Source(INDEX i, const std::string &strText) {
  CLexToken tok;
  tok.lt_slID = TID_IDENTIFIER;
  tok.lt_slLine = i;
  tok.lt_slStart = i * 10;
  tok.lt_slEnd = i * 10 + SLONG(strText.size()) - 1;
  tok.lt_fValue = FLOAT(i) + 0.5f;
  tok.lt_ulValue = ULONG(i) * 3;
  tok.lt_strText = strText.c_str();
  tok.lt_plteOperator = &_lteRow;
  tok.lt_plteKeyword = &_lteRow + 1;
  tok.lt_pstrFileName = &_strFile;
  return tok;
}

// Makes ct copies of names of the given stem and checks every one of them
// once they are all made.
void CopyAndCheck(CTokenCopies &tc, INDEX ct, const std::string &strStem) {
  CLexToken tokLink;
  std::vector<CLexToken *> apltCopies;
  for (INDEX i = 0; i < ct; i++) {
    CLexToken tok = Source(i, strStem + std::to_string(i));
    tok.lt_pltNext = &tokLink;
    apltCopies.push_back(tc.Copy(tok));
  }
  for (INDEX i = 0; i < ct; i++) {
    const CLexToken &tok = *apltCopies[size_t(i)];
    EXPECT_EQ(tok.lt_slID, TID_IDENTIFIER) << i;
    EXPECT_EQ(tok.lt_slLine, i) << i;
    EXPECT_EQ(tok.lt_slStart, i * 10) << i;
    EXPECT_EQ(tok.lt_slEnd, i * 10 + SLONG(strStem.size() + std::to_string(i).size()) - 1) << i;
    EXPECT_EQ(tok.lt_fValue, FLOAT(i) + 0.5f) << i;
    EXPECT_EQ(tok.lt_ulValue, ULONG(i) * 3) << i;
    EXPECT_EQ(tok.lt_plteOperator, &_lteRow) << i;
    EXPECT_EQ(tok.lt_plteKeyword, &_lteRow + 1) << i;
    EXPECT_EQ(tok.lt_pstrFileName, &_strFile) << i;
    EXPECT_STREQ(tok.lt_strText.Text(), (strStem + std::to_string(i)).c_str()) << i;
    // The lexer's link is not copied.
    EXPECT_EQ(tok.lt_pltNext, nullptr) << i;
  }
}
}  // namespace

TEST(TokenCopies, CopiesStayWholeWhileMoreAreMadeAndAfterAClear) {
  CTokenCopies tc;
  CopyAndCheck(tc, 500, "name");
  tc.Clear();
  // Fewer copies with longer and shorter texts over the kept ones.
  CopyAndCheck(tc, 300, "a_much_longer_name_than_before_");
  tc.Clear();
  CopyAndCheck(tc, 600, "n");
}
