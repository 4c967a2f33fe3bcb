/*
 * Writes small TGA images to a temporary tree and reads them back through both loaders, the one
 * that returns bare pixels and the one that fills the top of a mip chain. The fixture's Load and
 * Error compare the two on each call, so every test built on them covers both. Good files come
 * straight from tgaEncode, while unsupported and damaged ones are made by patching header bytes or
 * cutting the encoded string. The last test needs no file and checks image flipping on plain
 * arrays.
 */
#include "platform/textures/tga_image.h"

#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/memory/memory.h"
#include "platform/textures/texture.h"
#include "tests/support/temp_tree.h"
#include "tests/support/tga_writer.h"

#include <gtest/gtest.h>

namespace {
using QuorvelEngine::CException;

class TgaTest : public ::testing::Test {
protected:
  CTempTree tt_tree;

  std::string Write(const std::string &strName, const std::string &strBytes) {
    tt_tree.WriteFile(strName, strBytes);
    return "$" + tt_tree.Path(strName);
  }
  // The pixels read on their own; reading into the top of a chain must give
  // the same, in an array as long as the chain.
  std::vector<ULONG> Load(const std::string &strPath, INDEX &iW, INDEX &iH, BOOL &bAlpha) {
    ULONG *pul = imgLoadTGA(strPath.c_str(), iW, iH, bAlpha);
    // The pixels are copied out at once because the raw buffer belongs to the caller and is freed
    // on the next line.
    std::vector<ULONG> aul(pul, pul + iW * iH);
    memFreeRaw(pul);
    INDEX iChainW = 0, iChainH = 0;
    BOOL bChainAlpha = FALSE;
    CStaticArray<UBYTE> aubChain;
    imgLoadTGAChain(strPath.c_str(), iChainW, iChainH, bChainAlpha, aubChain);
    EXPECT_EQ(iChainW, iW);
    EXPECT_EQ(iChainH, iH);
    EXPECT_EQ(bChainAlpha, bAlpha);
    // The array counts bytes and the chain size counts pixels, hence the factor of 4 for one ULONG
    // per pixel.
    EXPECT_EQ(aubChain.Count(), texGetChainPixels(iW, iH) * 4);
    // EXPECT_EQ does not stop on failure, so the size is tested again before the top level is
    // read; a short array would otherwise be read past its end.
    if (aubChain.Count() >= iW * iH * 4) {
      const ULONG *pulTop = reinterpret_cast<const ULONG *>(aubChain.sa_pArray);
      EXPECT_EQ(std::vector<ULONG>(pulTop, pulTop + iW * iH), aul) << strPath;
    }
    return aul;
  }
  // The message of the error that loading the file throws, the same both
  // ways of reading it.
  std::string Error(const std::string &strPath) {
    INDEX iW, iH;
    BOOL bAlpha;
    std::string strMessage, strChainMessage;
    try {
      // If the load succeeds after all, the pixels are freed and the message stays empty, which
      // then fails the caller's check for a message prefix.
      memFreeRaw(imgLoadTGA(strPath.c_str(), iW, iH, bAlpha));
    } catch (const CException &ex) {
      strMessage = ex.GetMessage();
    }
    CStaticArray<UBYTE> aubChain;
    try {
      imgLoadTGAChain(strPath.c_str(), iW, iH, bAlpha, aubChain);
    } catch (const CException &ex) {
      strChainMessage = ex.GetMessage();
    }
    EXPECT_EQ(strChainMessage, strMessage);
    // A failed load must leave the chain array empty, with no partly decoded pixels in it.
    EXPECT_EQ(aubChain.Count(), 0);
    return strMessage;
  }
};

// Every pixel is different and numbered in reading order, so a misplaced one shows up by its
// value. Alpha is full because 24-bit files cannot carry it and must still give these same values.
const std::vector<uint32_t> g_aul3x3 = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005,
                                        0xFF000006, 0xFF000007, 0xFF000008, 0xFF000009};
}  // namespace

TEST_F(TgaTest, EveryOriginComesOutUpright) {
  // Four origins, with and without run-length packets, at two depths make 16 files that must all
  // decode to the same upright image.
  for (int iOrigin = 0; iOrigin < 4; iOrigin++) {
    for (bool bRunLength : {false, true}) {
      for (int iBits : {24, 32}) {
        std::vector<uint32_t> aul = g_aul3x3;
        // Only 32-bit files can store this half alpha in the centre pixel; it proves that their
        // alpha is read and not replaced by 0xFF.
        if (iBits == 32) aul[4] = 0x80000005;
        const std::string strPath = Write("image.tga", tgaEncode(aul, 3, 3, iBits, TgaOrigin(iOrigin), bRunLength));
        INDEX iW = 0, iH = 0;
        BOOL bAlpha = FALSE;
        const std::vector<ULONG> aulOut = Load(strPath, iW, iH, bAlpha);
        EXPECT_EQ(iW, 3);
        EXPECT_EQ(bAlpha, iBits == 32);
        EXPECT_EQ(aulOut, std::vector<ULONG>(aul.begin(), aul.end())) << iOrigin << " " << bRunLength << " " << iBits;
      }
    }
  }
  // The smallest image, with an origin that calls for mirroring although there is nothing to swap.
  const std::string strOne = Write("one.tga", tgaEncode({0xFF123456}, 1, 1, 32, TGA_TOP_RIGHT, false));
  INDEX iW, iH;
  BOOL bAlpha;
  EXPECT_EQ(Load(strOne, iW, iH, bAlpha), std::vector<ULONG>{0xFF123456});
}

TEST_F(TgaTest, RunLengthPacketsAcrossRowsGetFullAlpha) {
  std::vector<uint32_t> aul(5 * 4, 0x00112233);
  // Index 7 is the third pixel of the second row of five. The equal pixels on either side of it
  // continue past row ends, so a run need not stop where a row does.
  aul[7] = 0x00445566;
  const std::string strPath = Write("runs.tga", tgaEncode(aul, 5, 4, 24, TGA_BOTTOM_LEFT, true));
  INDEX iW, iH;
  BOOL bAlpha;
  const std::vector<ULONG> aulOut = Load(strPath, iW, iH, bAlpha);
  ASSERT_EQ(aulOut.size(), 20u);
  // The 24-bit file drops the zero alpha, so 0x00112233 must come back as 0xFF112233.
  for (size_t i = 0; i < aulOut.size(); i++) EXPECT_EQ(aulOut[i], aul[i] | 0xFF000000) << i;
}

TEST_F(TgaTest, UnsupportedFiles) {
  std::string str16 = tgaEncode(g_aul3x3, 3, 3, 32, TGA_TOP_LEFT, false);
  // Byte 16 of a TGA header holds the bits per pixel and byte 2 the image type. Only the header is
  // changed, so the depth has to be refused whatever pixel data follows.
  str16[16] = 16;
  // Searching with rfind from position 0 can match only at the start, so this tests the prefix and
  // leaves the rest of the message free.
  EXPECT_EQ(Error(Write("a.tga", str16)).rfind("Unsupported BitsPerPixel in TGA format.", 0), 0u);
  std::string str8 = str16;
  str8[16] = 8;
  // Type 3 is uncompressed greyscale, for which 8 bits is a normal depth; it is still refused for
  // its depth, not its type.
  str8[2] = 3;
  EXPECT_EQ(Error(Write("b.tga", str8)).rfind("Unsupported BitsPerPixel in TGA format.", 0), 0u);
  std::string strType1 = tgaEncode(g_aul3x3, 3, 3, 24, TGA_TOP_LEFT, false);
  // Type 1 is a colour-mapped image. The depth stays at 24, so the type alone causes the refusal.
  strType1[2] = 1;
  EXPECT_EQ(Error(Write("c.tga", strType1)).rfind("Unsupported TGA format.", 0), 0u);
}

TEST_F(TgaTest, DamagedFilesAreRefusedWithTheirName) {
  for (int iBits : {24, 32}) {
    const std::string strGood = tgaEncode(g_aul3x3, 3, 3, iBits, TGA_TOP_LEFT, false);
    std::string strHuge = strGood;
    // Bytes 12 to 15 are the width and height, low byte first, so both become 65535 while the file
    // still holds nine pixels.
    strHuge[12] = strHuge[13] = strHuge[14] = strHuge[15] = char(0xFF);
    std::string strZero = strGood;
    strZero[12] = strZero[13] = 0;
    std::string strRunaway = tgaEncode(g_aul3x3, 3, 3, iBits, TGA_TOP_LEFT, true);
    // The top bit marks a run and the low seven bits hold its length less one: 127 + 1 = 128,
    // where the image has room for nine.
    strRunaway[18] = char(0xFF);  // a first packet of 128 pixels
    std::string strBadId = strGood.substr(0, 18);
    strBadId[0] = 40;  // an ID longer than the file
    // The header takes 18 bytes, so 10 bytes cut it short. The 20 bytes of "runshort.tga" leave
    // two after the header, too few for a packet byte and one pixel at either depth.
    const std::pair<const char *, std::string> acase[] = {
        {"header.tga", strGood.substr(0, 10)},
        {"short.tga", strGood.substr(0, strGood.size() - 1)},
        {"runaway.tga", strRunaway},
        {"runshort.tga", tgaEncode(g_aul3x3, 3, 3, iBits, TGA_TOP_LEFT, true).substr(0, 20)},
        {"huge.tga", strHuge},
        {"zero.tga", strZero},
        {"id.tga", strBadId},
    };
    for (const auto &c : acase) {
      const std::string strMessage = Error(Write(c.first, c.second));
      EXPECT_EQ(strMessage.rfind("Corrupt TGA file.", 0), 0u) << iBits << " " << c.first << ": " << strMessage;
      EXPECT_NE(strMessage.find(c.first), std::string::npos) << strMessage;
    }
  }
}

TEST_F(TgaTest, AnIdFieldAndTrailingBytesLeaveThePixelsAlone) {
  for (int iBits : {24, 32}) {
    std::string str = tgaEncode(g_aul3x3, 3, 3, iBits, TGA_BOTTOM_LEFT, false);
    str[0] = 5;
    // The ID field sits between the 18-byte header and the pixels, and byte 0 gives its length,
    // here the five letters of "ident". A loader that did not skip it would take those letters for
    // pixels.
    str.insert(18, "ident");
    str += "a footer of the file";
    INDEX iW = 0, iH = 0;
    BOOL bAlpha = FALSE;
    EXPECT_EQ(Load(Write("id.tga", str), iW, iH, bAlpha), std::vector<ULONG>(g_aul3x3.begin(), g_aul3x3.end()))
        << iBits;
    EXPECT_EQ(bAlpha, iBits == 32);
  }
}

TEST(TgaFlip, ModesAndInPlace) {
  std::vector<ULONG> aul = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<ULONG> aulOut(9);
  // Mode 1 mirrors each row, mode 2 reverses the order of the rows and mode 3 does both. This
  // first call writes to a separate array, so the source is still 1 to 9 for the next one.
  imgFlipImage(aul.data(), aulOut.data(), 3, 3, 1);
  EXPECT_EQ(aulOut, (std::vector<ULONG>{3, 2, 1, 6, 5, 4, 9, 8, 7}));
  imgFlipImage(aul.data(), aul.data(), 3, 3, 2);
  EXPECT_EQ(aul, (std::vector<ULONG>{7, 8, 9, 4, 5, 6, 1, 2, 3}));
  // Starts from the result of the previous flip: 7 8 9, 4 5 6, 1 2 3 turned by half a circle gives
  // 3 2 1, 6 5 4, 9 8 7. Source and target are the same array, so no pixel may be overwritten
  // before it is moved.
  imgFlipImage(aul.data(), aul.data(), 3, 3, 3);
  EXPECT_EQ(aul, (std::vector<ULONG>{3, 2, 1, 6, 5, 4, 9, 8, 7}));
}
