#include "core/files/zip_inflate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

// Raw deflate data of the bytes, as zlib writes it with the level and
// strategy.
std::string InflateTestDeflate(const std::string &str, int iLevel, int iStrategy) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, iLevel, Z_DEFLATED, -MAX_WBITS, 8, iStrategy), Z_OK);
  std::string strOut(deflateBound(&zs, uLong(str.size())) + 64, '\0');
  zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(str.data()));
  zs.avail_in = uInt(str.size());
  zs.next_out = reinterpret_cast<Bytef *>(&strOut[0]);
  zs.avail_out = uInt(strOut.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  strOut.resize(zs.total_out);
  deflateEnd(&zs);
  return strOut;
}

// Hands the compressed bytes to the inflater in pieces of a given size, each
// in a block of exactly its size, so that reading past a piece is caught.
struct InflateTestInput {
  CZipInflate *iti_pzf;
  const std::string *iti_pstr;
  size_t iti_ctPiece;
  size_t iti_iNext = 0;
  std::vector<UBYTE> iti_aubPiece;

  static BOOL More(void *pv) {
    InflateTestInput &iti = *static_cast<InflateTestInput *>(pv);
    if (iti.iti_iNext >= iti.iti_pstr->size()) return FALSE;
    const size_t ct = std::min(iti.iti_ctPiece, iti.iti_pstr->size() - iti.iti_iNext);
    iti.iti_aubPiece.assign(iti.iti_pstr->begin() + ptrdiff_t(iti.iti_iNext),
                            iti.iti_pstr->begin() + ptrdiff_t(iti.iti_iNext + ct));
    iti.iti_aubPiece.shrink_to_fit();
    iti.iti_iNext += ct;
    iti.iti_pzf->zf_pubIn = iti.iti_aubPiece.data();
    iti.iti_pzf->zf_pubInEnd = iti.iti_aubPiece.data() + ct;
    return TRUE;
  }
};

struct InflateTestResult {
  INDEX itr_iResult;
  std::string itr_strOut;
};

// Inflates the data whole (up to ctMost bytes), in rooms of ctRoom bytes and
// input pieces of ctPiece, into a buffer with no byte to spare behind its
// slack.
InflateTestResult InflateTestRun(const std::string &strPacked, size_t ctMost, SLONG ctRoom, size_t ctPiece) {
  std::unique_ptr<CZipInflate> pzf(new CZipInflate);
  pzf->Reset();
  InflateTestInput iti{pzf.get(), &strPacked, ctPiece, 0, {}};
  pzf->zf_pfnMoreInput = &InflateTestInput::More;
  pzf->zf_pvHook = &iti;
  std::vector<UBYTE> aubOut(ctMost + size_t(ZIF_SLACK));
  SLONG iOut = 0;
  INDEX iResult = ZIF_OK;
  while (iResult == ZIF_OK && size_t(iOut) < ctMost) {
    const SLONG iLimit = SLONG(std::min(ctMost, size_t(iOut) + size_t(ctRoom)));
    iResult = pzf->Decode(aubOut.data(), iOut, iLimit);
    EXPECT_LE(iOut, iLimit);
  }
  return {iResult, std::string(reinterpret_cast<const char *>(aubOut.data()), size_t(iOut))};
}

std::string InflateTestBytes(const char *strKind, size_t ct) {
  std::mt19937 rnd(7);
  std::string str;
  const std::string strKind_ = strKind;
  if (strKind_ == "lines") {
    for (size_t i = 0; str.size() < ct; i++) {
      str += "Content/Models/Item_" + std::to_string(i) + ".mdl Content/Models/New_" + std::to_string(i) + ".mdl\r\n";
    }
  } else if (strKind_ == "random") {
    while (str.size() < ct) str += char(rnd());
  } else if (strKind_ == "short repeats") {
    // Matches one to seven bytes back, and long runs of one byte.
    for (size_t i = 0; str.size() < ct; i++) {
      const size_t ctPeriod = 1 + i % 7;
      std::string strUnit;
      for (size_t j = 0; j < ctPeriod; j++) strUnit += char('a' + rnd() % 26);
      for (size_t j = 0; j < 40 + rnd() % 300; j++) str += strUnit[j % ctPeriod];
    }
  } else {
    // Random blocks repeated up to the farthest distance back.
    std::string strBlock;
    while (strBlock.size() < 20000) strBlock += char(rnd());
    while (str.size() < ct) {
      str += strBlock.substr(rnd() % 1000, 1000 + rnd() % 9000);
      str += char(rnd());
    }
  }
  str.resize(ct);
  return str;
}

// Every kind of block zlib writes (stored, fixed, dynamic codes, long and
// short matches, literals only), taken in any pieces of input and room,
// inflates to the bytes that were compressed, and the stream says where it
// ends.
TEST(ZipInflate, DecodesWhatZlibCompressedInAnyPieces) {
  struct Way {
    int iLevel, iStrategy;
  };
  const Way aw[] = {{0, Z_DEFAULT_STRATEGY},
                    {1, Z_DEFAULT_STRATEGY},
                    {6, Z_DEFAULT_STRATEGY},
                    {9, Z_DEFAULT_STRATEGY},
                    {6, Z_HUFFMAN_ONLY},
                    {6, Z_RLE},
                    {6, Z_FIXED}};
  struct Pieces {
    SLONG ctRoom;
    size_t ctInput;
  };
  const Pieces ap[] = {{1, 1}, {300, 7}, {4096, 65536}, {1 << 30, 1 << 30}};
  for (const char *strKind : {"lines", "random", "short repeats", "far repeats"}) {
    const std::string str = InflateTestBytes(strKind, 70000);
    for (const Way &w : aw) {
      const std::string strPacked = InflateTestDeflate(str, w.iLevel, w.iStrategy);
      for (const Pieces &p : ap) {
        const InflateTestResult itr = InflateTestRun(strPacked, str.size() + 100, p.ctRoom, p.ctInput);
        EXPECT_EQ(itr.itr_iResult, ZIF_END) << strKind << " " << w.iLevel << "/" << w.iStrategy << " " << p.ctRoom;
        EXPECT_TRUE(itr.itr_strOut == str) << strKind << " " << w.iLevel << "/" << w.iStrategy << " " << p.ctRoom;
      }
    }
  }
}

// Writes bits as deflate data packs them: from each byte's lowest bit on.
struct InflateTestBits {
  std::string itb_str;
  INDEX itb_ctBits = 0;
  void Put(uint32_t ulValue, INDEX ctBits) {
    for (INDEX i = 0; i < ctBits; i++, itb_ctBits++) {
      if (itb_ctBits % 8 == 0) itb_str += '\0';
      if ((ulValue >> i) & 1) itb_str.back() = char(itb_str.back() | (1 << (itb_ctBits % 8)));
    }
  }
  // A Huffman code goes from its first (highest) bit on.
  void PutCode(uint32_t ulCode, INDEX ctBits) {
    for (INDEX i = ctBits - 1; i >= 0; i--) Put((ulCode >> i) & 1, 1);
  }
};

// Damaged data is reported, whatever it is, and nothing is read or written
// outside the buffers: data cut anywhere, bytes changed anywhere, and the
// damage each check is there for.
TEST(ZipInflate, DamagedDataIsReportedWithoutReadingOrWritingOutside) {
  const std::string str = InflateTestBytes("lines", 3000) + InflateTestBytes("random", 300);
  for (int iStrategy : {Z_DEFAULT_STRATEGY, Z_FIXED}) {
    for (int iLevel : {0, 6}) {
      const std::string strPacked = InflateTestDeflate(str, iLevel, iStrategy);
      for (size_t ct = 0; ct < strPacked.size(); ct++) {
        const InflateTestResult itr = InflateTestRun(strPacked.substr(0, ct), str.size() + 100, 1 << 30, 1 << 30);
        EXPECT_EQ(itr.itr_iResult, ZIF_BAD) << iLevel << "/" << iStrategy << " cut at " << ct;
      }
      std::mt19937 rnd(11);
      for (size_t i = 0; i < strPacked.size(); i++) {
        std::string strDamaged = strPacked;
        strDamaged[i] = char(strDamaged[i] ^ char(1 + rnd() % 255));
        for (SLONG ctRoom : {SLONG(1) << 30, SLONG(97)}) {
          const InflateTestResult itr = InflateTestRun(strDamaged, str.size() + 100, ctRoom, 13);
          EXPECT_LE(itr.itr_strOut.size(), str.size() + 100);
        }
      }
    }
  }

  // Bytes of no stream at all, which mostly read as blocks of some kind.
  std::mt19937 rndGarbage(23);
  for (INDEX i = 0; i < 500; i++) {
    std::string strGarbage(1 + rndGarbage() % 2000, '\0');
    for (char &ch : strGarbage) ch = char(rndGarbage());
    const InflateTestResult itr = InflateTestRun(strGarbage, 5000, i % 2 == 0 ? 1 << 30 : 61, 1 + rndGarbage() % 40);
    EXPECT_LE(itr.itr_strOut.size(), 5000u);
  }

  struct Case {
    const char *strWhat;
    void (*pfnWrite)(InflateTestBits &itb);
  };
  const Case ac[] = {
      {"the fourth block type",
       [](InflateTestBits &itb) {
         itb.Put(1, 1);
         itb.Put(3, 2);
       }},
      {"a stored length that its complement contradicts",
       [](InflateTestBits &itb) {
         itb.Put(1, 1);
         itb.Put(0, 2);
         itb.Put(0, 5);
         itb.Put(5, 16);
         itb.Put(5, 16);
         itb.Put(0x41414141u, 32);
       }},
      {"a match before the output's start",
       [](InflateTestBits &itb) {
         itb.Put(1, 1);
         itb.Put(1, 2);
         itb.PutCode(0x30 + 'x', 8);  // the literal "x"
         itb.PutCode(1, 7);           // length 3
         itb.PutCode(1, 5);           // distance 2
         itb.PutCode(0, 7);           // the block's end
       }},
      {"a length code that does not exist",
       [](InflateTestBits &itb) {
         itb.Put(1, 1);
         itb.Put(1, 2);
         itb.PutCode(0xC0 + 286 - 280, 8);
         itb.PutCode(0, 7);
       }},
      {"a code-length code with more codes than room",
       [](InflateTestBits &itb) {
         itb.Put(1, 1);
         itb.Put(2, 2);
         itb.Put(0, 5);
         itb.Put(0, 5);
         itb.Put(0, 4);
         for (INDEX i = 0; i < 4; i++) itb.Put(1, 3);
         itb.Put(0, 32);
       }},
      {"a code without the block's end",
       [](InflateTestBits &itb) {
         itb.Put(1, 1);
         itb.Put(2, 2);
         itb.Put(0, 5);   // 257 literal/length codes
         itb.Put(0, 5);   // one distance code
         itb.Put(15, 4);  // all nineteen code-length codes listed
         // Code lengths 0 and 1 take one bit each: the order lists 16, 17,
         // 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15.
         for (INDEX i = 0; i < 19; i++) itb.Put(i == 3 || i == 17 ? 1 : 0, 3);
         // Two literals of length 1, everything else (the end included) 0.
         itb.PutCode(1, 1);
         itb.PutCode(1, 1);
         for (INDEX i = 2; i < 258; i++) itb.PutCode(0, 1);
         itb.Put(0, 32);
       }},
  };
  for (const Case &c : ac) {
    InflateTestBits itb;
    c.pfnWrite(itb);
    const InflateTestResult itr = InflateTestRun(itb.itb_str, 1000, 1 << 30, 1 << 30);
    EXPECT_EQ(itr.itr_iResult, ZIF_BAD) << c.strWhat;
  }
  // The same stream without its damage inflates, so each case fails for its
  // damage alone.
  InflateTestBits itb;
  itb.Put(1, 1);
  itb.Put(1, 2);
  itb.PutCode(0x30 + 'x', 8);
  itb.PutCode(0x30 + 'y', 8);
  itb.PutCode(1, 7);
  itb.PutCode(1, 5);
  itb.PutCode(0, 7);
  const InflateTestResult itr = InflateTestRun(itb.itb_str, 1000, 1 << 30, 1 << 30);
  EXPECT_EQ(itr.itr_iResult, ZIF_END);
  EXPECT_EQ(itr.itr_strOut, "xyxyx");
}

}  // namespace
