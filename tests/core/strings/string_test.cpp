#include "core/strings/string.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/strings/string_assign.h"
#include "core/strings/string_tracking.h"
#include "core/strings/wstring.h"

// Every live buffer made without a type is noted, those of strings an earlier
// test left alive (in a table or a cache) among them: a type set and taken
// away again takes those over, and the noted charges start from zero.
namespace {
void StartNotingStringsAfresh(void) {
  CDataType dtEarlier;
  strSetStringDataType(&dtEarlier);
  strSetStringDataType(nullptr);
}
}  // namespace

TEST(StringsConstruction, EmptyStringsShareOneText) {
  CString strDefault;
  CString strFromEmpty("");
  CString strMidZero = strMid("abc", 1, 0);
  EXPECT_EQ(strDefault.str_pchBuffer, strFromEmpty.str_pchBuffer);
  EXPECT_EQ(strDefault.str_pchBuffer, strMidZero.str_pchBuffer);
  EXPECT_EQ(strFromChar(0).str_pchBuffer, strDefault.str_pchBuffer);
  CString str("x");
  str.Clear();
  EXPECT_EQ(str.str_pchBuffer, strDefault.str_pchBuffer);
  str.Allocate(0);
  EXPECT_EQ(str.str_pchBuffer, strDefault.str_pchBuffer);
}

TEST(StringsConstruction, CopiesOwnTheirBytes) {
  CString strA("abc");
  CString strB(strA);
  EXPECT_NE(strA.str_pchBuffer, strB.str_pchBuffer);
  strA = strA;  // self-assignment keeps the text
  EXPECT_STREQ(strA, "abc");
  strB.AssignText(strB.str_pchBuffer + 1);
  EXPECT_STREQ(strB, "bc");
  CString strFill;
  strFill.Fill(3, 'z');
  EXPECT_STREQ(strFill, "zzz");
  strFill.Allocate(4);
  EXPECT_STREQ(strFill, "");
  strFill.Buffer()[0] = 'q';
  strFill.Buffer()[1] = 0;
  EXPECT_STREQ(strFill, "q");
  EXPECT_STREQ(strFromIndex(-42), "-42");
  EXPECT_STREQ(strFromChar('x'), "x");
}

TEST(StringsComparison, IgnoresAsciiCaseOnly) {
  CString str("abc");
  EXPECT_TRUE(str == "ABC");
  EXPECT_FALSE(str != "ABC");
  EXPECT_TRUE(str.EqualsString(CString("aBc")));
  EXPECT_TRUE(CString("\xC3\xA9") != "\xC3\x89");  // é and É differ
  EXPECT_TRUE(CString("") == "");
  EXPECT_EQ(str.CharAt(2), 'c');
  EXPECT_EQ(str.CharAt(3), 0);
  EXPECT_EQ(str.CharAt(-1), 0);
}

TEST(StringsConcatenation, AllForms) {
  CString strA("ab");
  EXPECT_STREQ(strConcat("x", "y"), "xy");
  EXPECT_STREQ(strConcatStrings(strA, strA), "abab");
  EXPECT_STREQ(strConcatStringText(strA, "!"), "ab!");
  EXPECT_STREQ(strConcatTextString("<", strA), "<ab");
  EXPECT_STREQ(strA + "c" + strA, "abcab");
  strA.AppendText("cd");
  strA += strA;
  EXPECT_STREQ(strA, "abcdabcd");
}

// A text built by many appends, some of them taking a part of the string
// itself, reads as the same text built with std::string.
TEST(StringsConcatenation, ManyAppendsKeepEveryPart) {
  const char *const astrParts[] = {"a", "", "bc", "0123456789", "Content/Textures/", "xyz"};
  CString str;
  std::string strExpected;
  for (int i = 0; i < 600; i++) {
    if (i % 50 == 49) {
      const INDEX iFrom = str.Length() / 3;
      const std::string strTail = strExpected.substr(size_t(iFrom));
      strAppendText(str, str.str_pchBuffer + iFrom);
      strExpected += strTail;
    } else {
      str += astrParts[i % ARRAYCOUNT(astrParts)];
      strExpected += astrParts[i % ARRAYCOUNT(astrParts)];
    }
    ASSERT_EQ(std::string(str.Text()), strExpected) << i;
    ASSERT_GE(memGetUsableSize(str.str_pchBuffer), strExpected.size() + 1) << i;
  }
}

// Appends go on from wherever the text ends now: a writer through Buffer()
// may have cut it short or written a longer text into the room it was given,
// between appends. The string type's charge stays that of the one buffer
// while the string grows across blocks.
TEST(StringsConcatenation, AppendsGoOnFromWhatBufferWritersLeft) {
  CDataType *pdtBefore = strGetStringDataType();
  StartNotingStringsAfresh();
  CDataType dt;
  strSetStringDataType(&dt);
  struct Step {
    const char *strAppend;  // null: write strWrite at iWrite through Buffer()
    INDEX iWrite;
    const char *strWrite;
    const char *strWant;
  };
  const Step asteps[] = {
      {"alpha", 0, nullptr, "alpha"},
      {"/beta", 0, nullptr, "alpha/beta"},
      {nullptr, 5, "", "alpha"},  // cut short, the old bytes stay behind the terminator
      {"!", 0, nullptr, "alpha!"},
      {nullptr, 0, "", ""},
      {"x", 0, nullptr, "x"},
      {nullptr, 1, "yz", "xyz"},  // longer, within the room of the buffer
      {"0123456789", 0, nullptr, "xyz0123456789"},
      {"0123456789abcdefghijklmnopqrstuvwxyz", 0, nullptr, "xyz01234567890123456789abcdefghijklmnopqrstuvwxyz"},
      {nullptr, 3, "", "xyz"},
      {"+", 0, nullptr, "xyz+"},
  };
  {
    CString str;
    for (const Step &step : asteps) {
      if (step.strAppend != nullptr) {
        str += step.strAppend;
      } else {
        ASSERT_LT(size_t(step.iWrite) + strlen(step.strWrite), memGetUsableSize(str.str_pchBuffer));
        std::memcpy(str.Buffer() + step.iWrite, step.strWrite, strlen(step.strWrite) + 1);
      }
      EXPECT_STREQ(str, step.strWant);
      EXPECT_EQ(dt.dt_mcMemory.dtm_ctLive, 1) << step.strWant;
      EXPECT_EQ(dt.dt_mcMemory.dtm_slBytes, SLONG(memGetUsableSize(str.str_pchBuffer))) << step.strWant;
    }
  }
  EXPECT_EQ(dt.dt_mcMemory.dtm_ctLive, 0);
  EXPECT_EQ(dt.dt_mcMemory.dtm_slBytes, 0);
  strSetStringDataType(pdtBefore);
}

// Assigning a text, a part of the string itself included, gives exactly that
// text whether the buffer is kept or replaced.
TEST(StringsAssignment, TextsThatFitAndTextsThatDoNot) {
  const std::string strLong(300, 'L');
  struct Case {
    const char *strStart;
    int iFromSelf;
    const char *strOther;
    const char *strWant;
  };
  const Case acases[] = {
      {"Hello world", 6, nullptr, "world"},
      {"Hello world", 0, nullptr, "Hello world"},
      {"Hello world", -1, "xyz", "xyz"},
      {"ab", -1, "a much longer text than the buffer holds", "a much longer text than the buffer holds"},
      {"Hello world", -1, strLong.c_str(), strLong.c_str()},
      {"Hello world", -1, "", ""},
  };
  for (const Case &c : acases) {
    CString str(c.strStart);
    if (c.iFromSelf >= 0) {
      str = str.str_pchBuffer + c.iFromSelf;
    } else {
      str = c.strOther;
    }
    EXPECT_STREQ(str, c.strWant) << c.strStart;
    if (c.strWant[0] != 0) {
      EXPECT_GE(memGetUsableSize(str.str_pchBuffer), strlen(c.strWant) + 1);
    }
  }
}

TEST(StringsAssignment, TextsOfKnownLength) {
  // Every length the short copies tell apart, from another text and from a
  // part of the string itself, overlapping its start or not.
  const std::string strSource = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
  for (INDEX ctChars = 0; ctChars <= 40; ctChars++) {
    for (INDEX iFrom : {0, 1, 5}) {
      CString strOther("a buffer that holds forty-odd characters.");
      strOther.AssignText(strSource.c_str() + iFrom, ctChars);
      EXPECT_EQ(std::string(strOther.Text()), strSource.substr(size_t(iFrom), size_t(ctChars))) << ctChars;
      CString strSelf(strSource.c_str());
      strSelf.AssignText(strSelf.Text() + iFrom, ctChars);
      EXPECT_EQ(std::string(strSelf.Text()), strSource.substr(size_t(iFrom), size_t(ctChars))) << ctChars;
      if (ctChars > 0) {
        EXPECT_GE(memGetUsableSize(strSelf.str_pchBuffer), size_t(ctChars) + 1);
      }
    }
  }
  CString strEmpty("text");
  strEmpty.AssignText("abc", -1);
  EXPECT_EQ(strEmpty.str_pchBuffer, CString().str_pchBuffer);
}

// A short text is copied in one block that reaches past its end, yet comes
// out as the plain assignment gives it: the same text, in the buffer that one
// would keep or in a new one.
TEST(StringsAssignment, PaddedTextsAsPlainOnes) {
  const std::string strSource = "0123456789abcdefghijklmnopqrstuvwxyz" + std::string(STR_TEXT_PADDING, '#');
  const std::string strLong(300, 'L');
  for (const char *strBefore : {"", "ab", "a buffer that holds forty-odd characters.", strLong.c_str()}) {
    for (INDEX ctChars = 1; ctChars <= 36; ctChars++) {
      SCOPED_TRACE(testing::Message() << strBefore << " " << ctChars);
      CString strPlain(strBefore), strPadded(strBefore);
      const CHAR *pchPlainBefore = strPlain.str_pchBuffer, *pchPaddedBefore = strPadded.str_pchBuffer;
      strPlain.AssignText(strSource.c_str(), ctChars);
      strAssignPaddedText(strPadded, strSource.c_str(), ctChars);
      EXPECT_STREQ(strPadded, strPlain);
      EXPECT_EQ(strPadded.str_pchBuffer == pchPaddedBefore, strPlain.str_pchBuffer == pchPlainBefore);
    }
  }
}

TEST(StringsEditing, Parts) {
  struct Case {
    CString strGot;
    const char *strWant;
  };
  const Case aCases[] = {
      {strMid("abcdef", 2, 3), "cde"}, {strMid("abc", 1, 10), "bc"},
      {strMid("abc", 5, 1), ""},       {strMid("abc", -1, 2), ""},
      {strLeft("abc", 5), "abc"},      {strLeft("abc", 0), ""},
      {strRight("abc", 2), "bc"},      {strRight("abc", 9), "abc"},
      {strRight("abc", -1), ""},       {strToUpperCopy("a~\xE9z"), "A~\xE9Z"},
      {strToLowerCopy("AbC"), "abc"},
  };
  for (const Case &c : aCases) EXPECT_STREQ(c.strGot, c.strWant);
}

TEST(StringsEditing, SplitAt) {
  struct Case {
    const char *str;
    INDEX i;
    const char *strLeft, *strRight;
  };
  const Case aCases[] = {
      {"abc", 1, "a", "bc"}, {"abc", 7, "abc", ""}, {"abc", -1, "", ""}, {"", 0, "", ""}, {"abc", 0, "", "abc"}};
  for (const Case &c : aCases) {
    CString strL("old"), strR("old");
    strSplitAt(c.str, c.i, strL, strR);
    EXPECT_STREQ(strL, c.strLeft) << c.str << " " << c.i;
    EXPECT_STREQ(strR, c.strRight) << c.str << " " << c.i;
  }
  CString str("abc"), strRight;
  strSplitAt(str, 1, str, strRight);  // the text is the left output itself
  EXPECT_STREQ(str, "a");
  EXPECT_STREQ(strRight, "bc");
  CString strRef("file|name"), strName;
  strSplitAtBar(strRef, strRef, strName);  // and at a bar
  EXPECT_STREQ(strRef, "file");
  EXPECT_STREQ(strName, "name");
}

TEST(StringsEditing, JoinAtBarIsTheReverseOfTheSplit) {
  const struct {
    const char *strFile, *strName, *strJoined;
  } aCases[] = {{"a.scm", "b", "a.scm|b"}, {"a.scm", "", "a.scm"}, {"", "b", "|b"}, {"a|b", "c", "a|b|c"}};
  for (const auto &c : aCases) {
    EXPECT_STREQ(strJoinAtBar(c.strFile, c.strName), c.strJoined) << c.strFile << " " << c.strName;
  }
}

TEST(StringsEditing, InPlaceDeletionAndInsertion) {
  struct Case {
    const char *strName;
    void (*pfEdit)(CString &);
    const char *str, *strWant;
  };
  const Case aCases[] = {
      {"range", [](CString &s) { strDeleteRange(s, 1, 2); }, "abcdef", "adef"},
      {"range past end", [](CString &s) { strDeleteRange(s, 4, 9); }, "abcdef", "abcd"},
      {"range negative", [](CString &s) { strDeleteRange(s, -1, 2); }, "abc", "abc"},
      {"range negative count", [](CString &s) { strDeleteRange(s, 1, -2); }, "abc", "abc"},
      {"head", [](CString &s) { strDeleteHead(s, 2); }, "abc", "c"},
      {"head all", [](CString &s) { strDeleteHead(s, 5); }, "abc", ""},
      {"tail", [](CString &s) { strDeleteTail(s, 1); }, "abc", "ab"},
      {"tail negative", [](CString &s) { strDeleteTail(s, -1); }, "abc", "abc"},
      {"char at", [](CString &s) { strDeleteCharAt(s, 1); }, "abc", "ac"},
      {"char at end", [](CString &s) { strDeleteCharAt(s, 3); }, "abc", "abc"},
      {"insert char", [](CString &s) { strInsertCharAt(s, 1, 'b'); }, "ac", "abc"},
      {"insert past end", [](CString &s) { strInsertCharAt(s, 9, 'd'); }, "abc", "abcd"},
      {"insert negative", [](CString &s) { strInsertCharAt(s, -1, 'x'); }, "abc", "x"},
      {"insert into empty", [](CString &s) { strInsertCharAt(s, 0, 'x'); }, "", "x"},
      {"insert text", [](CString &s) { strInsertTextAt(s, 1, "XY"); }, "ab", "aXYb"},
      {"insert itself", [](CString &s) { strInsertTextAt(s, 1, s); }, "ab", "aabb"},
      {"prepend", [](CString &s) { strPrepend(s, "<<"); }, "ab", "<<ab"},
      {"append", [](CString &s) { strAppendText(s, ">>"); }, "ab", "ab>>"},
      {"trim", strTrimSpaces, " \na b \n ", "a b"},
      {"trim right", strTrimSpaces, "a   ", "a"},
      {"trim all", strTrimSpaces, "   ", ""},
      {"trim keeps tab", strTrimSpaces, "\t x\r", "\t x\r"},
      {"trim stops at high byte", strTrimLeft, "\xA0 x", "\xA0 x"},
  };
  for (const Case &c : aCases) {
    CString str(c.str);
    c.pfEdit(str);
    EXPECT_STREQ(str, c.strWant) << c.strName;
  }
}

TEST(StringsEditing, Cutting) {
  CString str("one\ntwo");
  EXPECT_STREQ(strCutLine(str), "one");
  EXPECT_STREQ(str, "two");
  EXPECT_STREQ(strCutLine(str), "two");
  EXPECT_TRUE(str.IsEmpty());
  str = "a\r\nb";
  EXPECT_STREQ(strCutLine(str), "a\r");
  str = "abcdef";
  EXPECT_STREQ(strCutMid(str, 1, 2), "bc");
  EXPECT_STREQ(strCutHead(str, 1), "a");
  EXPECT_STREQ(strCutTail(str, 2), "ef");
  EXPECT_STREQ(str, "d");
}

TEST(StringsEditing, Replacing) {
  struct Case {
    const char *strName;
    BOOL (*pfReplace)(CString &, const CHAR *, const CHAR *);
    const char *str, *strFind, *strReplace;
    BOOL bReplaced;
    const char *strWant;
  };
  const Case aCases[] = {
      {"all grows", strReplaceAll, "aaa", "a", "aa", TRUE, "aaaaaa"},
      {"all no case", strReplaceAll, "xAxa", "a", "-", TRUE, "x-x-"},
      {"all exact", strReplaceAllExact, "xAxa", "a", "-", TRUE, "xAx-"},
      {"first no case", strReplaceFirst, "xAx", "a", "-", TRUE, "x-x"},
      {"first exact", strReplaceFirstExact, "xAx", "a", "-", FALSE, "xAx"},
      {"last", strReplaceLast, "a.b.c", ".", "/", TRUE, "a.b/c"},
      {"empty search", strReplaceAll, "abc", "", "x", FALSE, "abc"},
      {"to nothing", strReplaceAll, "a-b-c", "-", "", TRUE, "abc"},
      {"whole", strReplaceFirst, "abc", "ABC", "", TRUE, ""},
  };
  for (const Case &c : aCases) {
    CString str(c.str);
    EXPECT_EQ(c.pfReplace(str, c.strFind, c.strReplace), c.bReplaced) << c.strName;
    EXPECT_STREQ(str, c.strWant) << c.strName;
  }
  CString str("abab");
  EXPECT_TRUE(strReplaceAll(str, str.str_pchBuffer + 2, "x"));  // searched text inside the string
  EXPECT_STREQ(str, "xx");
}

TEST(StringsEditing, PrefixAndSuffixRemoval) {
  CString str("file.TXT");
  EXPECT_TRUE(strRemoveSuffix(str, ".txt"));
  EXPECT_STREQ(str, "file");
  EXPECT_FALSE(strRemovePrefix(str, ""));
  EXPECT_FALSE(strRemoveSuffix(str, ""));
  EXPECT_TRUE(strRemovePrefix(str, "FI"));
  EXPECT_STREQ(str, "le");
  EXPECT_FALSE(strRemovePrefix(str, "x"));
}

TEST(StringsConversion, RoundTripsAndReplacements) {
  EXPECT_STREQ(CString::FromWide(u"\u00E9A"), "\xC3\xA9\x41");
  CWString wstr = CWString::FromUTF8("\xC3\xA9\x41");
  EXPECT_EQ(wstr.Length(), 2);
  EXPECT_EQ(wstr.CharAt(0), 0x00E9);
  EXPECT_EQ(wstr.CharAt(1), u'A');
  EXPECT_EQ(wstr.CharAt(2), 0);

  struct Case {
    std::u16string wstr;
    const char *strUtf8;
  };
  const Case aCases[] = {
      {u"\u20AC x \u00FF", "\xE2\x82\xAC x \xC3\xBF"},
      {u"\U0001F600", "\xED\xA0\xBD\xED\xB8\x80"},  // a pair, unit by unit
      {u"", ""},
  };
  for (const Case &c : aCases) {
    CString str = CString::FromWide(c.wstr.c_str());
    EXPECT_STREQ(str, c.strUtf8);
    EXPECT_EQ(std::u16string(CWString::FromUTF8(str)), c.wstr);
  }

  // Lone surrogates, overlong forms and truncated sequences become 0x1F.
  const char16_t awcLoneHigh[] = {u'a', 0xD800, u'b', 0};
  const char16_t awcLoneLow[] = {0xDC00, 0};
  EXPECT_STREQ(CString::FromWide(awcLoneHigh),
               "a\x1F"
               "b");
  EXPECT_STREQ(CString::FromWide(awcLoneLow), "\x1F");
  struct Bad {
    const char *str;
    std::u16string wstr;
  };
  const Bad aBad[] = {
      {"\xED\xA0\x80x", u"\x1Fx"},  // lone high surrogate
      {"\xED\xB0\x80", u"\x1F"},    // lone low surrogate
      {"\xC0\xAFx", u"\x1Fx"},      // overlong "/"
      {"a\xE2\x82", u"a\x1F"},      // truncated at the end
      {"\x80\xBF", u"\x1F\x1F"},
  };
  for (const Bad &c : aBad) EXPECT_EQ(std::u16string(CWString::FromUTF8(c.str)), c.wstr) << c.str;
}

TEST(StringsWide, Editing) {
  CWString wstr(u"Hello");
  EXPECT_TRUE(wstr != u"World");
  EXPECT_FALSE(wstr != u"hELLO");
  EXPECT_EQ(std::u16string(CWString(u"\u0130\u00C9A").ToLowerCopy()), u"i\u00E9a");
  EXPECT_EQ(std::u16string(wstr.Mid(1, 3)), u"ell");
  EXPECT_EQ(std::u16string(wstr.Mid(-1, 3)), u"");
  EXPECT_EQ(std::u16string(wstr.Left(2)), u"He");
  EXPECT_EQ(std::u16string(wstr.Right(2)), u"lo");
  CWString wstrL, wstrR;
  wstr.SplitAt(9, wstrL, wstrR);
  EXPECT_EQ(std::u16string(wstrL), u"Hello");
  EXPECT_TRUE(wstrR.IsEmpty());
  wstr.Remove(1, 2);
  EXPECT_EQ(std::u16string(wstr), u"Hlo");
  wstr.Remove(1, 10);
  EXPECT_EQ(std::u16string(wstr), u"H");
  wstr.Insert(1, u"ey");
  EXPECT_EQ(std::u16string(wstr), u"Hey");
  wstr.Insert(-1, u"x");
  EXPECT_EQ(std::u16string(wstr), u"x");
  EXPECT_EQ(std::u16string(CWString::FromChar(u'q') + u"r"), u"qr");
  EXPECT_TRUE(CWString::FromChar(0).IsEmpty());
}

namespace {
struct ByteStream {
  std::vector<UBYTE> aub;
  size_t iRead = 0;
  void Write(const void *pv, SLONG ct) {
    aub.insert(aub.end(), static_cast<const UBYTE *>(pv), static_cast<const UBYTE *>(pv) + ct);
  }
  SLONG Read(void *pv, SLONG ct) {
    SLONG ctNow = SLONG(std::min(size_t(ct), aub.size() - iRead));
    std::copy(aub.begin() + iRead, aub.begin() + iRead + ctNow, static_cast<UBYTE *>(pv));
    iRead += ctNow;
    return ctNow;
  }
  SLONG GetSize(void) const { return SLONG(aub.size()); }
  SLONG GetPos(void) const { return SLONG(iRead); }
};
}  // namespace

TEST(StringsStream, LengthThenBytes) {
  ByteStream bs;
  CString("abc").WriteToStream(bs);
  EXPECT_EQ(bs.aub, (std::vector<UBYTE>{0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63}));
  CString str("old");
  EXPECT_TRUE(str.ReadFromStream(bs));
  EXPECT_STREQ(str, "abc");

  ByteStream bsEmpty;
  CString().WriteToStream(bsEmpty);
  EXPECT_EQ(bsEmpty.aub, (std::vector<UBYTE>{0, 0, 0, 0}));
  EXPECT_TRUE(str.ReadFromStream(bsEmpty));
  EXPECT_TRUE(str.IsEmpty());
}

TEST(StringsStream, RefusesBadLengths) {
  struct Case {
    const char *strName;
    std::vector<UBYTE> aub;
  };
  const Case aCases[] = {
      {"2^31", {0x00, 0x00, 0x00, 0x80}},
      {"short", {0x05, 0x00, 0x00, 0x00, 'a', 'b'}},
      {"no length", {0x01, 0x00}},
      {"huge but short", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}},
  };
  for (const Case &c : aCases) {
    ByteStream bs;
    bs.aub = c.aub;
    CString str("old");
    EXPECT_FALSE(str.ReadFromStream(bs)) << c.strName;
    EXPECT_TRUE(str.IsEmpty()) << c.strName;
  }
}

TEST(StringsTracking, RecordsCopiesWhileOn) {
  const INDEX ctBefore = strGetTrackedCount();
  CString strUntracked("quiet");
  EXPECT_EQ(strGetTrackedCount(), ctBefore);
  mmt_bTrackStrings = TRUE;
  CString strTracked(std::string(300, 'x').c_str());
  CString strCopy("short");
  mmt_bTrackStrings = FALSE;
  ASSERT_EQ(strGetTrackedCount(), ctBefore + 2);
  EXPECT_EQ(std::string(strGetTrackedRecord(ctBefore).str_achText), std::string(249, 'x'));
  EXPECT_STREQ(strGetTrackedRecord(ctBefore + 1).str_achText, "short");
}

TEST(StringsMemory, BuffersAreChargedToTheStringType) {
  CDataType *pdtBefore = strGetStringDataType();
  StartNotingStringsAfresh();
  CDataType dt;
  strSetStringDataType(&dt);
  {
    CString str("abc");
    EXPECT_EQ(dt.dt_mcMemory.dtm_ctLive, 1);
    for (int i = 0; i < 20; i++) str += "0123456789";
    EXPECT_EQ(dt.dt_mcMemory.dtm_ctLive, 1);
    EXPECT_EQ(dt.dt_mcMemory.dtm_slBytes, SLONG(memGetUsableSize(str.str_pchBuffer)));
    CString strEmpty("");
    EXPECT_EQ(dt.dt_mcMemory.dtm_ctLive, 1);
  }
  EXPECT_EQ(dt.dt_mcMemory.dtm_ctLive, 0);
  EXPECT_EQ(dt.dt_mcMemory.dtm_slBytes, 0);
  strSetStringDataType(pdtBefore);
}

// A buffer made before the string type is set is freed against the type, so
// the type takes over its charge when it is set.
TEST(StringsMemory, BuffersFromBeforeTheTypeAreTakenOver) {
  CDataType *pdtBefore = strGetStringDataType();
  StartNotingStringsAfresh();
  CDataType dt;
  {
    CString strEarly("made before the type");
    strSetStringDataType(&dt);
    EXPECT_EQ(dt.dt_mcMemory.dtm_ctLive, 1);
    EXPECT_EQ(dt.dt_mcMemory.dtm_slBytes, SLONG(memGetUsableSize(strEarly.str_pchBuffer)));
  }
  EXPECT_EQ(dt.dt_mcMemory.dtm_ctLive, 0);
  EXPECT_EQ(dt.dt_mcMemory.dtm_slBytes, 0);
  strSetStringDataType(pdtBefore);
}

// Threads keep making and freeing strings while the type is set: each buffer's
// charge ends up where its free is booked, so the type holds exactly the
// strings that live on, whichever side of the setting they were made.
TEST(StringsMemory, TypeSetWhileThreadsMakeStrings) {
  CDataType *pdtBefore = strGetStringDataType();
  StartNotingStringsAfresh();
  CDataType dt;
  const INDEX ctThreads = 4;
  const INDEX ctKept = 16;
  std::atomic<INDEX> ctMade{0};
  std::atomic<bool> bStop{false};
  std::vector<std::vector<CString>> aastrKept(ctThreads);
  std::vector<std::thread> ath;
  for (INDEX t = 0; t < ctThreads; t++) {
    ath.emplace_back([&, t] {
      std::vector<CString> &astrKept = aastrKept[size_t(t)];
      for (INDEX i = 0; !bStop.load(); i++) {
        CString str("made on a thread");
        for (INDEX iPart = 0; iPart <= i % 5; iPart++) str += "/part";
        // Some live on across the setting, taken over or charged to the type.
        if (INDEX(astrKept.size()) < ctKept && i % 7 == 0) astrKept.push_back(str);
        if (i % 11 == 0 && !astrKept.empty()) astrKept.erase(astrKept.begin());
        ctMade.fetch_add(1);
      }
    });
  }
  auto waitForMore = [&](INDEX ct) {
    const INDEX ctUntil = ctMade.load() + ct;
    while (ctMade.load() < ctUntil) std::this_thread::yield();
  };
  waitForMore(2000);
  strSetStringDataType(&dt);
  waitForMore(2000);
  bStop = true;
  for (std::thread &th : ath) th.join();

  SLONG ctLive = 0;
  SLONG slBytes = 0;
  for (const std::vector<CString> &astr : aastrKept) {
    for (const CString &str : astr) {
      ctLive++;
      slBytes += SLONG(memGetUsableSize(str.str_pchBuffer));
    }
  }
  EXPECT_EQ(dt.dt_mcMemory.dtm_ctLive, ctLive);
  EXPECT_EQ(dt.dt_mcMemory.dtm_slBytes, slBytes);
  aastrKept.clear();
  EXPECT_EQ(dt.dt_mcMemory.dtm_ctLive, 0);
  EXPECT_EQ(dt.dt_mcMemory.dtm_slBytes, 0);
  strSetStringDataType(pdtBefore);
}
