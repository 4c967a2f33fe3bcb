/*
 * Checks the script language's token tables through the lexer, and the parse node tree with its
 * memory. The token tests wrap a string in CScriptLexer and compare the ids it yields; the tree
 * tests build CParseNode trees by hand, without tokens, and delete them. Whether memory came back
 * is seen without touching deleted nodes: new nodes are made and their addresses looked up among
 * the old ones. This relies on the pool handing freed cells out again first, so the order of
 * allocations and deletions in those tests matters.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/lexer/lexer.h"
#include "engine/script/compiler/parse_node.h"
#include "engine/script/compiler/script_tokens.h"

namespace {
// A lexer over the text with the script language's tables.
struct CScriptLexer {
  CLexer sl_lx;
  // The rewind to 0 matters: writing leaves the stream at its end, where the lexer would find
  // nothing to read. The stream is a local, so the lexer must not depend on it after the
  // constructor.
  explicit CScriptLexer(const char *strText) {
    CStream strm;
    strm.OpenMemory();
    strm.Write(strText, SLONG(strlen(strText)));
    strm.SetPos(0);
    sl_lx.OpenStream(strm);
    sl_lx.SetOperatorTable(scc_alteOperators, &scc_ectOperatorNames);
    sl_lx.SetKeywordTable(scc_alteKeywords, &scc_ectKeywordNames);
  }
  // Reads on from wherever the lexer stands and leaves the end token out, so it also gives the
  // rest after some tokens were taken by hand.
  std::vector<SLONG> Ids(void) {
    std::vector<SLONG> aslIds;
    for (const CLexToken *ptok = sl_lx.GetNextToken(); ptok->lt_slID != TID_EOF; ptok = sl_lx.GetNextToken()) {
      aslIds.push_back(ptok->lt_slID);
    }
    return aslIds;
  }
};
}  // namespace

TEST(ScriptTokens, OperatorsLexLongestFirst) {
  // At each place the longest operator wins: "a-->=b" splits into -- and >=, not into -, -> and =.
  // A single character such as '(' is its own id.
  const struct {
    const char *strText;
    std::vector<SLONG> aslIds;
  } aCases[] = {
      {"a<<=b", {TID_IDENTIFIER, 276, TID_IDENTIFIER}},
      {"a->b", {TID_IDENTIFIER, 274, TID_IDENTIFIER}},
      {"a>>=b>>c", {TID_IDENTIFIER, TID_OP_BIT_SHR_ASSIGN, TID_IDENTIFIER, TID_OP_BIT_SHR, TID_IDENTIFIER}},
      {"f(...)::x", {TID_IDENTIFIER, '(', TID_OP_ELIPSIS, ')', TID_OP_SCOPE, TID_IDENTIFIER}},
      {"a-->=b", {TID_IDENTIFIER, TID_OP_DEC, TID_OP_CMP_GE, TID_IDENTIFIER}},
  };
  for (const auto &c : aCases) {
    CScriptLexer sl(c.strText);
    EXPECT_EQ(sl.Ids(), c.aslIds) << c.strText;
  }
}

TEST(ScriptTokens, KeywordIdsAndNames) {
  // Keywords are case-sensitive: Ptr is one, ptr is a plain identifier. Most ids are written as
  // numbers, so that renumbering them fails here.
  CScriptLexer sl("break while var native vm_execute Ptr Handle ptr");
  EXPECT_EQ(sl.Ids(),
            (std::vector<SLONG>{512, 535, 549, 553, 591, TID_KWD_SMARTPOINTER, TID_KWD_HANDLE, TID_IDENTIFIER}));
  EXPECT_EQ(TID_KWD_SMARTPOINTER, 583);
  EXPECT_STREQ(errGetErrorName(&scc_ectKeywordNames, 583), "TID_KWD_SMARTPOINTER");
  EXPECT_STREQ(errGetErrorName(&scc_ectKeywordNames, TID_KWD_MACRO_LATENT), "TID_KWD_MACRO_LATENT");
  EXPECT_STREQ(errGetErrorName(&scc_ectOperatorNames, 278), "TID_OP_ELIPSIS");
  // Both tables end with an empty row.
  EXPECT_STREQ(scc_alteOperators[SCC_OPERATOR_ROWS].lte_strText, "");
  // The row counts leave the end row out, so index ROWS is the end row and ROWS - 1 the last real
  // one.
  EXPECT_EQ(scc_alteKeywords[SCC_KEYWORD_ROWS].lte_slID, -1);
  EXPECT_STREQ(scc_alteKeywords[SCC_KEYWORD_ROWS - 1].lte_strText, "vm_execute");
}

TEST(ScriptTokens, FreedTokensLeaveALexerThatReadsOn) {
  CScriptLexer sl("a + b; c");
  EXPECT_EQ(sl.sl_lx.GetNextToken()->lt_slID, TID_IDENTIFIER);
  EXPECT_EQ(sl.sl_lx.GetNextToken()->lt_slID, '+');
  sl.sl_lx.FreeTokens();
  EXPECT_THROW(sl.sl_lx.GetCurrentToken(), QuorvelEngine::CException);
  const CLexToken *ptok = sl.sl_lx.GetNextToken();
  EXPECT_EQ(ptok->lt_slID, TID_IDENTIFIER);
  EXPECT_STREQ(ptok->lt_strText.Text(), "b");
  // Stepping back stops at the free: only what was read since comes again.
  EXPECT_EQ(sl.sl_lx.GetNextToken()->lt_slID, ';');
  // Of the tokens read so far, only b and ; came after the free, so stepping back returns to b and
  // not to a.
  sl.sl_lx.UngetTokens(-1);
  EXPECT_STREQ(sl.sl_lx.GetNextToken()->lt_strText.Text(), "b");
  EXPECT_EQ(sl.Ids(), (std::vector<SLONG>{';', TID_IDENTIFIER}));
}

TEST(ScriptTokens, DeletingAUnitRootFreesItsWholeTree) {
  // Leaks show under the address sanitizer; the shape shows here.
  CParseNode *ppnUnit = new CParseNode(PNK_NONE, nullptr);
  CParseNode *ppnFunction = new CParseNode(PNK_FUNCTION, nullptr);
  ppnUnit->AddChild(ppnFunction);
  CParseNode *ppnArguments = new CParseNode(PNK_ARGUMENT_LIST, nullptr);
  ppnFunction->AddChild(new CParseNode(PNK_TYPE, nullptr));
  ppnFunction->AddChild(ppnArguments);
  ppnArguments->AddChildFirst(new CParseNode(PNK_ARGUMENT, nullptr));
  ppnArguments->AddChildFirst(new CParseNode(PNK_ARGUMENT, nullptr));
  CParseNode *ppnBlock = new CParseNode(PNK_BLOCK, nullptr);
  ppnFunction->AddChild(ppnBlock);
  CParseNode *ppnDeep = ppnBlock;
  // The chain is 1000 nodes deep, so deletion has to cope with depth and not just with many
  // siblings.
  for (INDEX i = 0; i < 1000; i++) {
    CParseNode *ppn = new CParseNode(PNK_OPERATOR, nullptr);
    ppnDeep->AddChild(ppn);
    ppnDeep = ppn;
  }
  ppnUnit->AddChild(new CParseNode(PNK_ENUM, nullptr));
  EXPECT_EQ(ppnUnit->ChildCount(), 2);
  EXPECT_EQ(ppnFunction->Child(1), ppnArguments);
  EXPECT_EQ(ppnFunction->Child(2)->pn_eKind, PNK_BLOCK);
  EXPECT_EQ(ppnFunction->Child(3), nullptr);
  EXPECT_EQ(ppnUnit->FirstChild()->NextSibling()->pn_eKind, PNK_ENUM);

  // A node deleted on its own leaves its parent's list.
  delete ppnArguments;
  // ppnFunction goes with the unit below, so an entry for ppnArguments left in its list would be
  // deleted twice.
  EXPECT_EQ(ppnFunction->ChildCount(), 2);
  delete ppnUnit;
}

TEST(ScriptTokens, ADeletedChildLeavesItsSiblingsInOrder) {
  // Every place in lists of one to four children; the list then still takes
  // children at both ends.
  for (INDEX ctChildren = 1; ctChildren <= 4; ctChildren++) {
    // Ten combinations, covering the only, first, middle and last child. Appending afterwards
    // needs a correct end of the list and prepending a correct start, even where the deletion
    // emptied it.
    for (INDEX iDeleted = 0; iDeleted < ctChildren; iDeleted++) {
      CParseNode *ppnParent = new CParseNode(PNK_BLOCK, nullptr);
      std::vector<CParseNode *> appnExpected;
      for (INDEX i = 0; i < ctChildren; i++) {
        appnExpected.push_back(new CParseNode(PNK_STATEMENT, nullptr));
        ppnParent->AddChild(appnExpected.back());
      }
      delete appnExpected[size_t(iDeleted)];
      appnExpected.erase(appnExpected.begin() + iDeleted);
      appnExpected.push_back(new CParseNode(PNK_OPERATOR, nullptr));
      ppnParent->AddChild(appnExpected.back());
      appnExpected.insert(appnExpected.begin(), new CParseNode(PNK_CONSTANT, nullptr));
      ppnParent->AddChildFirst(appnExpected.front());
      std::vector<CParseNode *> appnFound;
      for (CParseNode *ppn = ppnParent->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
        appnFound.push_back(ppn);
      }
      EXPECT_EQ(appnFound, appnExpected) << ctChildren << " children, deleted " << iDeleted;
      delete ppnParent;
    }
  }
}

TEST(ScriptTokens, DeletingATreeGivesBackEveryNode) {
  // A node kept alive holds the pool, so freed cells are handed out again.
  CParseNode *ppnKeep = new CParseNode(PNK_NONE, nullptr);
  CParseNode *ppnRoot = new CParseNode(PNK_BLOCK, nullptr);
  std::set<CParseNode *> setNodes = {ppnRoot};
  CParseNode *ppnDeep = ppnRoot;
  for (INDEX i = 0; i < 300; i++) {
    CParseNode *ppn = new CParseNode(i % 3 == 0 ? PNK_STATEMENT : PNK_OPERATOR, nullptr);
    (i % 3 == 0 ? ppnRoot : ppnDeep)->AddChild(ppn);
    setNodes.insert(ppn);
    // The tree grows both wide and deep: multiples of 3 hang on the root, the others on the
    // current deep node, which moves on unless i is a multiple of 5. So 2 lies under 1, 3 under
    // the root and 4 under 3.
    if (i % 5 != 0) ppnDeep = ppn;
  }
  delete ppnRoot;
  std::vector<CParseNode *> appnAgain;
  for (size_t i = 0; i < setNodes.size(); i++) {
    appnAgain.push_back(new CParseNode(PNK_NONE, nullptr));
    // The new nodes are all alive together and so have distinct addresses; 301 hits among 301 old
    // addresses therefore mean that every cell came back.
    EXPECT_EQ(setNodes.count(appnAgain.back()), 1u) << "node " << i;
  }
  for (CParseNode *ppn : appnAgain) delete ppn;
  delete ppnKeep;
}

TEST(ScriptTokens, DeletingTreesTogetherSparesTreesOutsideThem) {
  // Trees of three nodes each: a root with a child that has a child.
  const auto Tree = [](std::set<CParseNode *> &setNodes) {
    CParseNode *ppnRoot = new CParseNode(PNK_NONE, nullptr);
    CParseNode *ppnChild = new CParseNode(PNK_BLOCK, nullptr);
    CParseNode *ppnGrandChild = new CParseNode(PNK_STATEMENT, nullptr);
    ppnChild->AddChild(ppnGrandChild);
    ppnRoot->AddChild(ppnChild);
    setNodes.insert({ppnRoot, ppnChild, ppnGrandChild});
    return ppnRoot;
  };
  std::set<CParseNode *> setIgnored;
  // A tree beside the ones deleted: they go one by one and it stays whole.
  CParseNode *ppnOther = Tree(setIgnored);
  CParseNode *appnRoots[2] = {Tree(setIgnored), Tree(setIgnored)};
  CParseNode::DeleteTrees(appnRoots, 2);
  ASSERT_EQ(ppnOther->ChildCount(), 1);
  EXPECT_EQ(ppnOther->FirstChild()->FirstChild()->pn_eKind, PNK_STATEMENT);
  delete ppnOther;

  // The only trees there are: every node they had is handed out again.
  std::set<CParseNode *> setNodes;
  appnRoots[0] = Tree(setNodes);
  appnRoots[1] = Tree(setNodes);
  CParseNode::DeleteTrees(appnRoots, 2);
  std::vector<CParseNode *> appnAgain;
  // ppnOther is gone by now, so no node made here is alive, and six new nodes must land on the six
  // freed addresses.
  for (size_t i = 0; i < setNodes.size(); i++) {
    appnAgain.push_back(new CParseNode(PNK_NONE, nullptr));
    EXPECT_EQ(setNodes.count(appnAgain.back()), 1u) << "node " << i;
  }
  for (CParseNode *ppn : appnAgain) delete ppn;
}
