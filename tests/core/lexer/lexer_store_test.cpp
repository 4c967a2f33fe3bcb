#include "core/lexer/lexer.h"

#include "core/files/stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One name per line: "n0", "n1", ...
std::string Names(INDEX ctNames) {
  std::string str;
  for (INDEX i = 0; i < ctNames; i++) str += "n" + std::to_string(i) + "\n";
  return str;
}

// Every token of the text up to the end, as the lexer hands them out.
std::vector<const CLexToken *> LexAll(CLexer &lx, const std::string &strText) {
  CStream strm;
  strm.OpenMemory();
  strm.Write(strText.data(), SLONG(strText.size()));
  lx.OpenStream(strm);
  std::vector<const CLexToken *> aplt;
  for (const CLexToken *plt = lx.GetNextToken(); plt->lt_slID != TID_EOF; plt = lx.GetNextToken()) aplt.push_back(plt);
  return aplt;
}

void ExpectNames(const std::vector<const CLexToken *> &aplt, INDEX ctNames) {
  ASSERT_EQ(aplt.size(), size_t(ctNames));
  for (INDEX i = 0; i < ctNames; i++) {
    const CLexToken &lt = *aplt[size_t(i)];
    ASSERT_EQ(lt.lt_slID, TID_IDENTIFIER) << i;
    ASSERT_STREQ(lt.lt_strText.Text(), ("n" + std::to_string(i)).c_str()) << i;
    ASSERT_EQ(lt.lt_slLine, i + 1) << i;
  }
}

}  // namespace

// The store's blocks grow, each twice the one before; a text spread over
// blocks of several sizes keeps every token intact until it is freed, and
// the next texts reuse the slots, fewer or more of them than were built.
TEST(LexerStore, TokensStayIntactAcrossGrowingBlocks) {
  CLexer lx;
  ExpectNames(LexAll(lx, Names(5000)), 5000);
  lx.FreeTokens();
  ExpectNames(LexAll(lx, Names(1500)), 1500);
  lx.FreeTokens();
  ExpectNames(LexAll(lx, Names(9000)), 9000);
}
