/*
 * Checks how CStream turns bytes into lines, characters, chunk identifiers and strings, and back
 * again. A typical test fills a memory stream, lets DetectTextEncoding pick the encoder from the
 * byte-order mark, then reads and compares text, position or the thrown message. Detection has to
 * run at position 0 and before the first read, because it also steps over the mark. The count
 * filBytesRead and the string data type are shared by the whole program, so tests compare the
 * count with an earlier reading and put the data type back.
 */
#include "core/files/data_buffer.h"
#include "core/files/memory_stream.h"
#include "core/files/stream.h"
#include "core/files/string_stream.h"
#include "core/meta/types/data_type.h"
#include "tests/core/files/files_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using std::string;
}  // namespace

TEST(StreamText, LineEndsFoldIntoLines) {
  CStream strm;
  // A pair in either order is one line end, so the \n\r before d leaves no empty line between c
  // and d.
  FillMemory(strm, "a\r\nb\rc\n\rd");
  std::vector<string> astrLines;
  while (!strm.IsAtEOF()) astrLines.push_back(strm.ReadLine().Text());
  EXPECT_EQ(astrLines, (std::vector<string>{"a", "b", "c", "d"}));
  EXPECT_EQ(ThrownMessage([&] { strm.ReadLine(); }), "EOF reached! (<memory stream>)");
  EXPECT_EQ(ThrownMessage([&] { strm.GetChar(); }), "EOF reached! (<memory stream>)");
}

TEST(StreamText, ReadLineKeepsUTF8AndLongLines) {
  CStream strm;
  const string strLong(1000, 'x');
  FillMemory(strm,
             "\xEF\xBB\xBF"
             "caf\xC3\xA9\n" +
                 strLong);
  strm.DetectTextEncoding();
  EXPECT_STREQ(strm.ReadLine().Text(), "caf\xC3\xA9");
  EXPECT_EQ(string(strm.ReadLine().Text()), strLong);
}

// Lines of every length up to well past the blocks in which line reading
// looks ahead, with each kind of line end and a character of two bytes at
// varying places, read back exactly.
TEST(StreamText, ReadLineOfEveryLengthAndLineEnd) {
  const char *const astrEnds[] = {"\r\n", "\n", "\r", "\n\r"};
  std::string strText = "\xEF\xBB\xBF";
  std::vector<string> astrExpected;
  // Lengths run from 0 to 299 one by one, then 300, 337 and so on to 596. Only the first line is
  // empty, so no two line ends touch and fold into one.
  for (int ct = 0; ct < 600; ct += (ct < 300 ? 1 : 37)) {
    string strLine;
    for (int i = 0; i < ct; i++) strLine += char('a' + (i * 7 + ct) % 26);
    // The insert goes into pure ASCII, so it splits no character: for ct 4 the text elsz becomes
    // el, the two bytes, sz, six bytes in all.
    if (ct % 5 == 4) strLine.insert(size_t(ct / 2), "\xC3\xA9");
    astrExpected.push_back(strLine);
    strText += strLine + astrEnds[ct % 4];
  }
  CStream strm;
  FillMemory(strm, strText);
  strm.DetectTextEncoding();
  std::vector<string> astrLines;
  while (!strm.IsAtEOF()) astrLines.push_back(strm.ReadLine().Text());
  EXPECT_EQ(astrLines, astrExpected);
}

// Without a byte-order mark the text is 8-bit: a tab reads as a space and
// control and high bytes as the replacement, wherever they fall in a line.
TEST(StreamText, ReadLineAnsiMapsOddBytesAnywhere) {
  const char achOdd[] = {'\t', '\x01', '\x7F', '\x85', '\xFF'};
  std::string strText;
  std::vector<string> astrExpected;
  for (int ct = 1; ct < 90; ct += 3) {
    for (int iOdd = 0; iOdd < 5; iOdd++) {
      string strLine, strWant;
      for (int i = 0; i < ct; i++) {
        // The remainder stays below ct, so exactly one place in a line holds the odd byte: with ct
        // 4 and iOdd 3 it is 31 % 4, index 3.
        const bool bOdd = i == (ct * 7 + iOdd) % ct;
        const char ch = bOdd ? achOdd[iOdd] : char('A' + (i + ct) % 26);
        strLine += ch;
        strWant += !bOdd ? ch : (ch == '\t' ? ' ' : char(STR_REPLACEMENT_CHAR));
      }
      astrExpected.push_back(strWant);
      strText += strLine + "\r\n";
    }
  }
  CStream strm;
  FillMemory(strm, strText);
  strm.DetectTextEncoding();
  std::vector<string> astrLines;
  while (!strm.IsAtEOF()) astrLines.push_back(strm.ReadLine().Text());
  EXPECT_EQ(astrLines, astrExpected);
}

// In UTF-8 text a NUL character ends a line's text wherever it stands, and
// the reader is told so; the rest of the line is read all the same. Read
// from memory and from a file on disk.
TEST(StreamText, ReadLineTextEndsAtNul) {
  struct Case {
    string strLine;
    string strText;
    bool bNul;
  };
  const string strLong(300, 'y');
  // Strings with a NUL are built with an explicit length, since a plain literal would end at the
  // NUL. The long rows put the NUL behind 300 characters, so it must also be found far into a
  // line.
  const Case acase[] = {
      {string("ab\0cd", 5), "ab", true},
      {string("\0cd", 3), "", true},
      {"plain", "plain", false},
      {"", "", false},
      {string("caf\xC3\xA9 \0x", 8), "caf\xC3\xA9 ", true},
      {strLong + string("\0z", 2), strLong, true},
      {strLong + "\xC3\xA9" + string("\0z", 2), strLong + "\xC3\xA9", true},
  };
  CRootedTree tt;
  for (const Case &c : acase) {
    const string strBytes = "\xEF\xBB\xBF" + c.strLine + "\r\nnext\r\n";
    tt.WriteFile("nul.txt", strBytes);
    CStream strmDisk;
    strmDisk.Open("nul.txt");
    CStream strmMemory;
    FillMemory(strmMemory, strBytes);
    for (CStream *pstrm : {&strmDisk, &strmMemory}) {
      pstrm->DetectTextEncoding();
      // Starts as the opposite of what is expected, so the check fails unless ReadLine sets the
      // flag in both cases.
      BOOL bHeldNul = !c.bNul;
      EXPECT_EQ(string(pstrm->ReadLine(bHeldNul).Text()), c.strText);
      EXPECT_EQ(bool(bHeldNul), c.bNul) << c.strText;
      EXPECT_STREQ(pstrm->ReadLine().Text(), "next");
      EXPECT_TRUE(pstrm->IsAtEOF());
    }
  }
}

TEST(StreamText, PutStringPrintAndScan) {
  CStream strm;
  strm.OpenMemory();
  strm.PutString("a\nb");
  strm.PrintF("x=%1\n", 5);
  // PutString adds a line end of its own after b, PrintF writes just the one in its format; either
  // way \n is stored as \r\n.
  EXPECT_EQ(MemoryBytes(strm), "a\r\nb\r\nx=5\r\n");

  FillMemory(strm, "12 34;rest");
  INDEX iA = 0, iB = 0;
  // The result counts the bytes scanned: "12 34" takes five here and ten in UTF-16 below. The
  // semicolon stays unread.
  EXPECT_EQ(strm.ScanF("%1 %2", &iA, &iB), 5);
  EXPECT_EQ(iA, 12);
  EXPECT_EQ(iB, 34);
  EXPECT_EQ(strm.GetPos(), 5);

  // The character that ended the scan is stepped back over whole.
  std::string strWide = "\xFF\xFE";
  for (char ch : std::string("12 34;rest")) strWide += std::string{ch, '\0'};
  FillMemory(strm, strWide);
  strm.DetectTextEncoding();
  EXPECT_EQ(strm.ScanF("%1 %2", &iA, &iB), 10);
  // Two bytes of mark and ten of text. Stepping back a single byte would leave the position inside
  // the semicolon.
  EXPECT_EQ(strm.GetPos(), 12);
  WCHAR wc = 0;
  EXPECT_TRUE(strm.strm_pte->ReadChar(wc));
  EXPECT_EQ(wc, WCHAR(';'));
}

TEST(StreamText, ByteOrderMarkChoosesEncoder) {
  struct Case {
    string strBytes;
    INDEX iEncoding;
    SLONG slPos;
  };
  const Case acase[] = {
      {"\xFF\xFE"
       "A\0",
       TEN_UTF16LE, 2},
      {"\xFE\xFF\0A", TEN_UTF16BE, 2},
      {"\xEF\xBB\xBF"
       "A",
       TEN_UTF8, 3},
      {"\xEF\xBB", TEN_ANSI, 0},
      {"\xFF", TEN_ANSI, 0},
      {"AB", TEN_ANSI, 0},
  };
  for (const Case &c : acase) {
    CStream strm;
    FillMemory(strm, c.strBytes);
    // UTF-8 is set beforehand, so the rows that expect TEN_ANSI show that detection resets the
    // encoder when it finds no complete mark, and leaves the position at 0.
    strm.SetEncodingUTF8();
    strm.DetectTextEncoding();
    EXPECT_EQ(strm.strm_pte->GetEncoding(), c.iEncoding) << c.strBytes;
    EXPECT_EQ(strm.GetPos(), c.slPos) << c.strBytes;
  }
  CStream strm;
  FillMemory(strm, string("\xFF\xFE"
                          "A\0",
                          4));
  strm.DetectTextEncoding();
  EXPECT_EQ(strm.GetChar(), WCHAR('A'));
  EXPECT_TRUE(strm.IsAtEOF());
}

TEST(EncoderRead, CharactersOfEachEncoding) {
  struct Case {
    INDEX iEncoding;
    string strBytes;
    std::vector<WCHAR> awcExpected;
  };
  // Bad input gives one replacement per faulty sequence: C0 80 is two bytes but one 0x1F. A
  // sequence cut by the end gives no character at all. E2 82 AC decodes to 0x2000 + 0x80 + 0x2C,
  // which is 0x20AC.
  const Case acase[] = {
      {TEN_ANSI, "a\tb\r\x80\x01", {'a', ' ', 'b', 13, 0x1F, 0x1F}},
      {TEN_UTF8, "\tA\xC3\xA9\xE2\x82\xAC\x80", {' ', 'A', 0xE9, 0x20AC, 0x1F}},
      {TEN_UTF8, "\xC0\x80", {0x1F}},
      {TEN_UTF8, "A\xE2\x82", {'A'}},  // cut short by the end
      {TEN_UTF16LE, string("A\0\xAC\x20\x01", 5), {'A', 0x20AC}},
      {TEN_UTF16BE, string("\0A\x20\xAC", 4), {'A', 0x20AC}},
  };
  for (const Case &c : acase) {
    CStream strm;
    FillMemory(strm, c.strBytes);
    CTextEncoder *pte = filNewTextEncoder(c.iEncoding, &strm);
    std::vector<WCHAR> awc;
    WCHAR wc;
    const SLONG slReadBefore = filBytesRead;
    while (pte->ReadChar(wc)) awc.push_back(wc);
    EXPECT_EQ(awc, c.awcExpected) << c.iEncoding << " " << c.strBytes;
    EXPECT_TRUE(strm.IsAtEOF());
    // Bytes of a cut character count as read too: the five-byte UTF-16 row gives two characters
    // and still counts five.
    EXPECT_EQ(filBytesRead - slReadBefore, SLONG(c.strBytes.size()));
    EXPECT_EQ(pte->PeekChar(), 0);
    filFreeTextEncoder(pte);
  }
}

TEST(EncoderWrite, CharactersAndByteOrderMarks) {
  struct Case {
    INDEX iEncoding;
    std::vector<WCHAR> awc;
    string strExpected;
  };
  // ANSI writes no mark. The UTF-8 encoder is given values that are already encoded bytes: 0xC3
  // and 0xA9 come out unchanged, whereas encoding 0xC3 as a character would give C3 83.
  const Case acase[] = {
      {TEN_ANSI, {'a', '\t', 13, 0xE9}, string("a \r\x1F")},
      {TEN_UTF8, {0xC3, 0xA9, '\t'}, "\xEF\xBB\xBF\xC3\xA9 "},
      {TEN_UTF16LE, {0x20AC}, string("\xFF\xFE\xAC\x20", 4)},
      {TEN_UTF16BE, {0x20AC}, string("\xFE\xFF\x20\xAC", 4)},
  };
  for (const Case &c : acase) {
    CStream strm;
    strm.OpenMemory();
    CTextEncoder *pte = filNewTextEncoder(c.iEncoding, &strm);
    pte->WriteByteOrderMark();
    for (WCHAR wc : c.awc) pte->WriteChar(wc);
    EXPECT_EQ(MemoryBytes(strm), c.strExpected) << c.iEncoding;
    filFreeTextEncoder(pte);
  }
  CTextEncoderANSI teANSI(nullptr);
  CTextEncoderUTF8 teUTF8(nullptr);
  // A value too wide for a byte becomes the replacement in ANSI, while UTF-8 keeps its low byte,
  // 0xAC of 0x20AC.
  EXPECT_EQ(teANSI.NarrowChar(0x20AC), 0x1F);
  EXPECT_EQ(teUTF8.NarrowChar(0x20AC), CHAR(0xAC));
}

TEST(StreamChunks, IdentifiersAndCounter) {
  CStream strm;
  strm.OpenMemory();
  strm.WriteChunkID(CChunkID("ABCD"));
  strm.WriteChunkID(CChunkID("WXYZ"));
  strm.SetPos(0);
  const SLONG slBefore = filBytesRead;
  // Peeking leaves both the position and the byte count as they were; ExpectChunkID moves on by
  // the four bytes of the identifier.
  EXPECT_STREQ(strm.PeekChunkID().cid_ID, "ABCD");
  EXPECT_EQ(strm.GetPos(), 0);
  EXPECT_EQ(filBytesRead, slBefore);
  strm.ExpectChunkID(CChunkID("ABCD"));
  EXPECT_EQ(filBytesRead, slBefore + 4);
  const string strError = ThrownMessage([&] { strm.ExpectChunkID(CChunkID("WXYQ")); });
  EXPECT_NE(strError.find("Chunk ID validation failed.\nExpected ID \"WXYQ\" but found \"WXYZ\""), string::npos)
      << strError;
}

TEST(StreamDummy, RefusesDataButNotEmptyReads) {
  CStream strm;
  char ach[4];
  EXPECT_EQ(strm.Read(ach, 0), 0);
  EXPECT_EQ(ThrownMessage([&] { strm.Read(ach, 1); }), "Cannot read from dummy stream!");
  EXPECT_EQ(ThrownMessage([&] { strm.Write(ach, 1); }), "Cannot write to dummy stream!");
  EXPECT_EQ(ThrownMessage([&] { strm.SetPos(0); }), "Cannot seek in dummy stream!");
  EXPECT_TRUE(strm.IsAtEOF());
  EXPECT_STREQ(strm.GetDescription().Text(), "<dummy stream>");

  strm.OpenMemory();
  strm.Write("x", 1);
  strm.SetEncodingUTF8();
  // Close brings back the dummy stream and the ANSI encoder, so the encoding set for one file does
  // not carry over to the next.
  strm.Close();
  EXPECT_STREQ(strm.GetDescription().Text(), "<dummy stream>");
  EXPECT_EQ(strm.strm_pte->GetEncoding(), TEN_ANSI);
}

TEST(StreamOpen, BadNamesAndModesThrow) {
  CStream strm;
  strm.SetEncodingUTF8();
  EXPECT_EQ(ThrownMessage([&] { strm.Open(""); }), "Must provide filename to open!");
  EXPECT_EQ(strm.strm_pte->GetEncoding(), TEN_UTF8);
  for (const char *strMode : {"rw", "rb", "x"}) {
    EXPECT_EQ(ThrownMessage([&] { strm.Open("a.txt", strMode); }),
              "Invalid mode selection! ([r | w | a] supported.) (a.txt)");
  }
}

TEST(StreamMemory, ReadsPastTheEndCopyWhatRemains) {
  CStream strm;
  FillMemory(strm, "0123456789");
  strm.SetPos(8);
  char ach[4] = {};
  EXPECT_EQ(ThrownMessage([&] { strm.Read(ach, 4); }), "EOF reached! (<memory stream>)");
  EXPECT_EQ(string(ach, 2), "89");
  EXPECT_EQ(strm.GetPos(), 10);

  struct Seek {
    std::function<void()> fn;
    const char *strError;
  };
  // These rows rely on refused seeks leaving the position at 10. Had SetPos(11) moved it,
  // MovePos(-11) would land on 0 and not throw.
  const Seek aseek[] = {
      {[&] { strm.SetPos(11); }, "Trying to seek beyond stream EOF! (<memory stream>)"},
      {[&] { strm.MovePos(-11); }, "Trying to seek before stream SOF! (<memory stream>)"},
      {[&] { strm.MovePos(1); }, "Trying to seek beyond stream EOF! (<memory stream>)"},
      {[&] { strm.strm_pimp->SetPosFromEnd(-11); }, "Trying to seek before stream SOF! (<memory stream>)"},
  };
  for (const Seek &s : aseek) EXPECT_EQ(ThrownMessage(s.fn), s.strError);
  strm.strm_pimp->SetPosFromEnd(-3);
  EXPECT_EQ(strm.GetPos(), 7);
}

TEST(StreamMemory, GrowsInPagesAndCopiesStreams) {
  CStream strm;
  CMemoryStreamImp *pmsi = strm.OpenMemory();
  strm.Write("hello", 5);
  // Five bytes take a whole page of 4096, so the size, not the capacity, tells how much is
  // content.
  EXPECT_EQ(pmsi->msi_slCapacity, 4096);
  EXPECT_EQ(strm.GetSize(), 5);
  EXPECT_EQ(strm.GetPos(), 5);

  CStream strmSource;
  FillMemory(strmSource, "abc");
  strmSource.SetPos(2);
  // The source is copied from its start, although it stands at 2, and its position is the same
  // afterwards.
  strm.strm_pimp->WriteFromStream(strmSource);
  EXPECT_EQ(MemoryBytes(strm), "helloabc");
  EXPECT_EQ(strmSource.GetPos(), 2);

  CDataBuffer db;
  strm.ReadWholeIntoBuffer(db, 3);
  EXPECT_EQ(string(static_cast<const char *>(db.db_pvData), size_t(db.db_slSize)), "hel");
  strm.ReadWholeIntoBuffer(db, -1);
  EXPECT_EQ(db.db_slSize, 8);
}

TEST(StreamStrings, BinaryFormRoundTrips) {
  CStream strm;
  strm.OpenMemory();
  const WCHAR awc[] = {'h', 0x20AC, 0};
  strm << CString("abc") << CString() << CWString(awc);
  // Four bytes of length, low byte first, then the characters without a NUL: 7 bytes for abc, 4
  // for the empty string, 8 for the wide one, whose length 2 counts characters, not bytes.
  EXPECT_EQ(MemoryBytes(strm), string("\3\0\0\0abc\0\0\0\0\2\0\0\0h\0\xAC\x20", 19));
  strm.SetPos(0);
  CString strA("x"), strB("y");
  CWString wstr;
  strm >> strA >> strB >> wstr;
  EXPECT_STREQ(strA.Text(), "abc");
  EXPECT_TRUE(strB.IsEmpty());
  EXPECT_TRUE(wstr == awc);

  FillMemory(strm, string("\xFF\xFF\xFF\xFF", 4));
  EXPECT_EQ(ThrownMessage([&] { strm >> strA; }), "Invalid string length in stream. (<memory stream>)");
}

// A long string costs a few buffers, not one per 64 KB read; a length the
// stream cannot hold is refused before anything is allocated for it.
TEST(StreamStrings, LongAndCorruptLengthsCostLittle) {
  const INDEX ctLong = 16 << 20;
  std::string strBytes = string("\0\0\0\1", 4) + string(size_t(ctLong), 'q');
  CStream strm;
  FillMemory(strm, strBytes);
  CDataType *pdtBefore = strGetStringDataType();
  CDataType dt;
  // Strings now report their memory to dt. It is a local, so the previous type must be back before
  // the test returns.
  strSetStringDataType(&dt);
  CDataTypeMemory &mc = dt.dt_mcMemory;
  const SLONG ctChangesBefore = mc.dtm_ctChanges;
  CString str;
  strm >> str;
  EXPECT_EQ(str.Length(), ctLong);
  // 16 MB is 256 blocks of 64 KB, so a new buffer for each read would go far past the limit of 64.
  EXPECT_LT(mc.dtm_ctChanges - ctChangesBefore, 64);

  // This length is 0x7FFFFFF0, almost 2 GB, with 100 bytes behind it. str still holds the long
  // text and must come out empty.
  FillMemory(strm, string("\xF0\xFF\xFF\x7F", 4) + string(100, 'q'));
  EXPECT_EQ(ThrownMessage([&] { strm >> str; }), "Invalid string length in stream. (<memory stream>)");
  EXPECT_TRUE(str.IsEmpty());
  strSetStringDataType(pdtBefore);
}
