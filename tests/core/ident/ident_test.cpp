#include "core/ident/ident.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/ident/ident_table.h"
#include "tests/core/ident/log_lines.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/console_capture.h"
#include "tests/support/fresh_process.h"

TEST(Ident, InternedOnceAndCaseSensitive) {
  const IDENT id1 = IDENT::FromText("Group.Application");
  std::string strCopy = "Group.Application";
  const IDENT id2 = IDENT::FromText(strCopy.c_str());
  EXPECT_EQ(id1, id2);
  EXPECT_EQ(id1.GetText(), id2.GetText());
  EXPECT_NE(id1.GetText(), strCopy.c_str());  // the table keeps its own copy
  EXPECT_STREQ(id1.GetText(), "Group.Application");
  EXPECT_NE(IDENT::FromText("group.application"), id1);

  IDENT idSet;
  IDENT::SetFromString(idSet, "Group.Application");
  EXPECT_EQ(idSet, id1);
}

TEST(Ident, EmptyAndNull) {
  const IDENT idEmpty = IDENT::FromText("");
  EXPECT_EQ(idEmpty, IDENT());
  EXPECT_EQ(IDENT::FromStaticText(""), IDENT());
  EXPECT_STREQ(idEmpty.GetText(), "");
  const char *strEmpty = "";
  EXPECT_EQ(IDENT::FindOrAddText(strEmpty), strEmpty);

  IDENT idZero;
  std::memset(static_cast<void *>(&idZero), 0, sizeof(idZero));
  EXPECT_STREQ(idZero.GetText(), "");
}

TEST(Ident, NullTextReportsOnceForAllOperations) {
  // The site reports once per process.
  ExpectInFreshProcess([] {
    CCodeGuardCounter cgc;
    EXPECT_EQ(IDENT::FromText(nullptr), IDENT());
    EXPECT_EQ(cgc.Count(), 1);
    EXPECT_EQ(IDENT::FromStaticText(nullptr), IDENT());
    EXPECT_STREQ(IDENT::FindOrAddText(nullptr), "");
    IDENT idFound = IDENT::FromText("Found.Before");
    EXPECT_TRUE(IDENT::FindText(nullptr, idFound));
    EXPECT_EQ(idFound, IDENT());
    EXPECT_EQ(IDENT::FromText(nullptr), IDENT());
    EXPECT_EQ(cgc.Count(), 1);
  });
}

TEST(Ident, FindingATextAddsNothing) {
  const IDENT idKnown = IDENT::FromText("Find.KnownText");
  const INDEX ctBefore = identGetTableStats().its_ctIdents;
  const struct {
    const char *strText;
    BOOL bFound;
    IDENT idExpected;
  } aCases[] = {
      {"Find.KnownText", TRUE, idKnown},      {"", TRUE, IDENT()}, {"find.knowntext", FALSE, IDENT()},  // case matters
      {"Find.KnownTex", FALSE, IDENT()},                                                                // a prefix
      {"Find.KnownTextX", FALSE, IDENT()},  // one character more
      {"Find.NeverInterned", FALSE, IDENT()},
  };
  for (const auto &c : aCases) {
    const std::string strCopy = c.strText;  // found by text, not by address
    IDENT idFound = idKnown;
    EXPECT_EQ(IDENT::FindText(strCopy.c_str(), idFound), c.bFound) << c.strText;
    EXPECT_EQ(idFound, c.idExpected) << c.strText;
  }
  EXPECT_EQ(identGetTableStats().its_ctIdents, ctBefore);
  // Once interned, the same text is found as that identifier (a new text on
  // every run of the test).
  static INDEX _iRun = 0;
  const std::string strLater = "Find.Later." + std::to_string(_iRun++);
  IDENT idFound;
  EXPECT_FALSE(IDENT::FindText(strLater.c_str(), idFound));
  const IDENT idLater = IDENT::FromText(strLater.c_str());
  EXPECT_TRUE(IDENT::FindText(strLater.c_str(), idFound));
  EXPECT_EQ(idFound, idLater);
}

TEST(Ident, StaticTextKeptByAddressUnlessAlreadyInterned) {
  static const char strStatic[] = "Service.ScriptInterface";
  EXPECT_EQ(IDENT::FromStaticText(strStatic).GetText(), strStatic);
  EXPECT_EQ(IDENT::FromText("Service.ScriptInterface").GetText(), strStatic);

  const IDENT idCopied = IDENT::FromText("Group.GFX");
  static const char strLater[] = "Group.GFX";
  EXPECT_EQ(IDENT::FromStaticText(strLater).GetText(), idCopied.GetText());
  EXPECT_EQ(IDENT::FindOrAddText(strLater), idCopied.GetText());
}

static void IdentIndexGrowsAboveEightyFivePercent() {
  // 69,632 entries fill exactly 85 % of 16,384 buckets of 5 slots.
  const INDEX ctAtLimit = 69632;
  std::vector<std::string> astrTexts;
  std::vector<IDENT> aid;
  auto add = [&]() {
    // Letters rather than digits spread the hashes, which keeps probing short.
    std::string str = "G.";
    for (size_t n = astrTexts.size(); n > 0; n /= 52)
      str += "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"[n % 52];
    astrTexts.push_back(str);
    aid.push_back(IDENT::FromText(astrTexts.back().c_str()));
  };
  while (identGetTableStats().its_ctIndexed < ctAtLimit) add();
  EXPECT_EQ(identGetTableStats().its_ctIndexBuckets, 16384);
  add();  // at exactly 85 %: no growth
  IdentTableStats its = identGetTableStats();
  EXPECT_EQ(its.its_ctIndexed, ctAtLimit + 1);
  EXPECT_EQ(its.its_ctIndexBuckets, 16384);
  add();  // above it: grows first
  its = identGetTableStats();
  EXPECT_EQ(its.its_ctIndexBuckets, 32768);
  EXPECT_EQ(its.its_ctIndexed, ctAtLimit + 2);
  EXPECT_EQ(its.its_ctIdents, its.its_ctIndexed);

  for (size_t i = 0; i < aid.size(); i++) {
    ASSERT_EQ(IDENT::FromText(astrTexts[i].c_str()), aid[i]);
    ASSERT_EQ(IDENT::FindOrAddText(astrTexts[i].c_str()), aid[i].GetText());
  }
}

TEST(Ident, IndexGrowsAboveEightyFivePercent) {
  // The index only grows and its texts stay for the process: the first size
  // is seen only in a process where no earlier test has grown it.
  ExpectInFreshProcess([] { IdentIndexGrowsAboveEightyFivePercent(); });
}

// Every length the comparison treats apart (under a word, a word, words with
// an overlapping last one, 255 and more): a text differing in any one byte,
// or one shorter, is another identifier, and a copy finds the same one.
TEST(Ident, TextsDifferingInOneByteStayApart) {
  for (size_t ctChars : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 40, 254, 255, 256, 300}) {
    std::string strBase = "Apart.";
    while (strBase.size() < ctChars) strBase += char('a' + strBase.size() % 26);
    strBase.resize(ctChars);
    const IDENT idBase = IDENT::FromText(strBase.c_str());
    for (size_t iPos = 0; iPos < ctChars; iPos++) {
      std::string str = strBase;
      str[iPos] = '#';
      const IDENT id = IDENT::FromText(str.c_str());
      ASSERT_NE(id, idBase) << ctChars << " chars, byte " << iPos;
      ASSERT_STREQ(id.GetText(), str.c_str());
      ASSERT_EQ(IDENT::FromText(std::string(str).c_str()), id);
    }
    EXPECT_NE(IDENT::FromText(strBase.substr(0, ctChars - 1).c_str()), idBase) << ctChars;
    EXPECT_EQ(IDENT::FromText(std::string(strBase).c_str()), idBase) << ctChars;
  }
}

// Two different texts with one hash, found by trying, are two identifiers:
// the comparison decides, not the hash. Each case varies three characters
// at one place: in a text shorter than a word, in either half of a text of
// seven, in the first, a middle or the overlapping last word of a longer
// one, and past the 255th byte of texts that then differ in length too,
// which the hash cannot tell apart.
TEST(Ident, TextsWithOneHashStayApart) {
  struct ClashCase {
    std::string cc_strHead;
    std::string cc_strTail;
  };
  const std::string strPad(33, '_');
  const ClashCase acc[] = {
      {"", ""},
      {"Clas", ""},
      {"", "Clas"},
      {"", strPad},
      {strPad, ""},
      {"Clash.Clash.", strPad.substr(8)},
      {std::string(255, 'x'), "-"},
  };
  static const char achDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.";
  for (const ClashCase &cc : acc) {
    auto make = [&](unsigned n) {
      std::string str = cc.cc_strHead;
      for (unsigned iDigit = 0, nLeft = n; iDigit < 3; iDigit++, nLeft /= 64) str += achDigits[nLeft % 64];
      // The long texts also end at different lengths.
      if (cc.cc_strHead.size() >= 255) str += std::string(n % 4, '-');
      return str + cc.cc_strTail;
    };
    std::unordered_map<ULONG, std::string> mapSeen;
    std::string strFirst;
    std::string strSecond;
    for (unsigned n = 0; strSecond.empty(); n++) {
      ASSERT_LT(n, 64u * 64 * 64) << "no two texts with one hash";
      std::string str = make(n);
      const auto [it, bNew] = mapSeen.emplace(identHashText(IdentText{str.c_str(), str.size()}), str);
      if (!bNew) {
        strFirst = it->second;
        strSecond = str;
      }
    }
    EXPECT_FALSE(identSameText(strFirst.c_str(), IdentText{strSecond.c_str(), strSecond.size()})) << strSecond;
    const IDENT idFirst = IDENT::FromText(strFirst.c_str());
    const IDENT idSecond = IDENT::FromText(strSecond.c_str());
    EXPECT_NE(idFirst, idSecond) << strSecond;
    EXPECT_STREQ(idSecond.GetText(), strSecond.c_str());
    EXPECT_EQ(IDENT::FromText(std::string(strFirst).c_str()), idFirst);
    EXPECT_EQ(IDENT::FromText(std::string(strSecond).c_str()), idSecond);
  }
}

TEST(IdentDump, SortedWithoutCase) {
  IDENT::FromText("b");
  IDENT::FromText("A");
  IDENT::FromText("c");
  std::vector<std::string> astr;
  {
    // The dump can be longer than the console's history keeps.
    CConsoleCapture cc;
    dbgDumpIDENTs();
    for (const CapturedLine &cl : cc.Lines()) astr.push_back(cl.cl_str);
  }
  const INDEX ctIdents = identGetTableStats().its_ctIdents;
  EXPECT_EQ(CountLinesWith(astr, "---IDENT table dump------------------------"), 1u);
  EXPECT_EQ(CountLinesWith(astr, ("Total count: " + std::to_string(ctIdents)).c_str()), 1u);
  std::vector<std::string> astrEntries;
  for (const std::string &str : astr) {
    if (str.size() > 7 && str[5] == ':' && str[6] == ' ') astrEntries.push_back(str);
  }
  ASSERT_EQ(INDEX(astrEntries.size()), ctIdents);
  char achLine[32];
  for (INDEX i = 0; i < ctIdents; i++) {
    std::snprintf(achLine, sizeof(achLine), "%05d: ", int(i));
    EXPECT_EQ(astrEntries[i].rfind(achLine, 0), 0u) << astrEntries[i];
  }
  auto position = [&](const char *strText) {
    for (size_t i = 0; i < astrEntries.size(); i++) {
      if (astrEntries[i].substr(7) == strText) return INDEX(i);
    }
    return INDEX(-1);
  };
  // Identifiers of static registrations may stand between them.
  EXPECT_GE(position("A"), 0);
  EXPECT_GT(position("b"), position("A"));
  EXPECT_GT(position("c"), position("b"));
}

// Lookups run without the table's lock beside insertions: every thread gets
// the one interned copy of each text.
TEST(Ident, ThreadsInterningTogetherShareOneCopyPerText) {
  const INDEX ctTexts = 12000;
  std::vector<std::string> astrTexts;
  // Texts new to the table on every run of the test in the process.
  static INDEX _iRun = 0;
  const std::string strPrefix = "Together." + std::to_string(_iRun++) + ".";
  for (INDEX i = 0; i < ctTexts; i++) astrTexts.push_back(strPrefix + std::to_string(i * 7919 % ctTexts));
  const INDEX ctBefore = identGetTableStats().its_ctIdents;
  const INDEX ctThreads = 4;
  std::vector<std::vector<const char *>> aastr(ctThreads, std::vector<const char *>(size_t(ctTexts)));
  std::vector<std::thread> ath;
  for (INDEX t = 0; t < ctThreads; t++) {
    ath.emplace_back([&, t] {
      // Each thread walks the texts from another start, so that inserts and
      // lookups of one text meet.
      for (INDEX n = 0; n < ctTexts; n++) {
        const INDEX i = (n + t * (ctTexts / ctThreads)) % ctTexts;
        aastr[size_t(t)][size_t(i)] = IDENT::FromText(astrTexts[size_t(i)].c_str()).GetText();
      }
    });
  }
  for (std::thread &th : ath) th.join();
  EXPECT_EQ(identGetTableStats().its_ctIdents, ctBefore + ctTexts);
  for (INDEX i = 0; i < ctTexts; i++) {
    ASSERT_STREQ(aastr[0][size_t(i)], astrTexts[size_t(i)].c_str());
    for (INDEX t = 1; t < ctThreads; t++) ASSERT_EQ(aastr[size_t(t)][size_t(i)], aastr[0][size_t(i)]) << i;
  }
}
