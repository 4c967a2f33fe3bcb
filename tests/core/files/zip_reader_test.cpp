/*
 * Runs the zip reader over archives built in memory: finding the end record, reading the
 * directory, reading local headers, inflating and checking checksums. CZipWriter makes the bytes;
 * MemoryArchive takes them through the search and the directory in Mount, which must come before
 * any entry is used. An entry's local header is then read before a CZipEntryReader opens it, an
 * order the tests keep throughout. The malformed cases overwrite fields at the offsets the
 * writer's layout reports and compare the thrown text. The last test holds zipCRC32 to zlib's
 * result.
 */
#include "core/errors/exception.h"
#include "core/files/zip_crc.h"
#include "core/files/zip_directory.h"
#include "core/files/zip_entry_reader.h"
#include "tests/support/zip_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>
#include "tests/support/thrown_message.h"

using QuorvelEngine::CException;

namespace {

// One archive read from memory with the reader's own steps.
struct MemoryArchive {
  // The memory source is given a pointer into this string, so it is declared before the archive
  // and destroyed after it. Its bytes must not change or move once the constructor has run.
  std::string ma_strBytes;
  std::unique_ptr<CZipArchive> ma_pza;
  CStaticStackArray<CZipEntry> ma_aze;

  explicit MemoryArchive(std::string strBytes) : ma_strBytes(std::move(strBytes)), ma_pza(new CZipArchive()) {
    ma_pza->za_strName = "test.gro";
    ma_pza->za_psrc = new CZipMemorySource(ma_strBytes.data(), SLONG(ma_strBytes.size()));
  }
  // Reads the directory; false when there is no end record.
  bool Mount(void) {
    // Two kinds of failure stay apart: a missing end record returns false, while a damaged record
    // or directory throws out of this method.
    ZipEndRecord zer;
    if (!zipFindArchive(*ma_pza, zer)) return false;
    zipReadDirectory(*ma_pza, zer, ma_aze);
    return true;
  }
  std::string ReadWhole(INDEX iEntry) {
    // The local header tells where the entry's data begins, so it must be read before Open.
    zipReadLocalHeader(ma_aze[iEntry]);
    CZipEntryReader zr;
    zr.Open(ma_aze[iEntry]);
    std::string str(size_t(zr.GetSize()), '\0');
    // Pieces of at most 1000 bytes make the inflation continue across calls: an entry of 2500
    // bytes takes reads of 1000, 1000 and 500. An empty entry never enters the loop.
    SLONG slAt = 0;
    while (slAt < zr.GetSize()) slAt += zr.Read(&str[size_t(slAt)], std::min<SLONG>(1000, zr.GetSize() - slAt));
    return str;
  }
};

// The line numbers jump (0, 919, 838 and so on), so neighbouring lines differ, and the last line
// is cut to reach exactly ct bytes. A shorter text is always a prefix of a longer one, which
// matters when a test must tell entries apart.
std::string Text(size_t ct) {
  std::string str;
  for (size_t i = 0; str.size() < ct; i++) str += "line " + std::to_string(i * 7919 % 1000) + " of the sample\n";
  str.resize(ct);
  return str;
}

}  // namespace

TEST(ZipReader, ReadsStoredAndDeflatedEntriesWithTheirFields) {
  CZipWriter zw;
  zw.AddFile("a.txt", "hello", 0);
  zw.AddFolder("dir/");
  zw.AddFile("dir/big.txt", Text(100000), 8);
  zw.AddFile("dir/sub/zero.txt", "", 8);
  // The noise in front shifts the archive to byte 3000. The reader must work that out by itself,
  // since the offsets inside the archive still count from the archive's own start.
  MemoryArchive ma(zwNoise(3000, 1) + zw.Finish("comment"));
  ASSERT_TRUE(ma.Mount());

  EXPECT_EQ(ma.ma_pza->za_slStart, 3000);
  // Four entries were written but the folder gets no element, so "dir/big.txt" has index 1.
  ASSERT_EQ(ma.ma_aze.Count(), 3);
  EXPECT_STREQ(ma.ma_aze[0].ze_strName, "a.txt");
  EXPECT_EQ(ma.ma_aze[0].ze_ulFlags, ZEF_STORED | ZEF_HEADER_UNREAD);
  EXPECT_EQ(ma.ma_aze[1].ze_ulFlags, ZEF_HEADER_UNREAD);
  EXPECT_EQ(ma.ma_aze[1].ze_ulSize, 100000u);
  // The year counted from 1980 starts at bit 9, the month at bit 5 and the day at bit 0. In the
  // time below, hours start at bit 11 and minutes at bit 5; seconds are kept halved, so 28 means
  // 56.
  EXPECT_EQ(ma.ma_aze[1].ze_uwDate, (2021 - 1980) << 9 | 6 << 5 | 15);
  EXPECT_EQ(ma.ma_aze[1].ze_uwTime, 12 << 11 | 34 << 5 | 28);
  EXPECT_EQ(ma.ReadWhole(0), "hello");
  EXPECT_EQ(ma.ReadWhole(1), Text(100000));
  EXPECT_FALSE(ma.ma_aze[1].ze_ulFlags & ZEF_HEADER_UNREAD);
  // The 5 bytes of "hello" plus three local headers, each 30 fixed bytes, the name and 4 more
  // bytes: 5 + 39 + 38 + 45 = 127. The folder adds a header but no data, and the 3000 bytes in
  // front are not counted.
  EXPECT_EQ(ma.ma_aze[1].ze_ulDataPos, 5u + (30 + 5 + 4) + (30 + 4 + 4) + (30 + 11 + 4));
}

TEST(ZipReader, BackwardReadOfADeflatedEntryEqualsTheForwardRead) {
  const std::string strText = Text(300000);
  CZipWriter zw;
  zw.AddFile("t.txt", strText, 8);
  MemoryArchive ma(zw.Finish());
  ASSERT_TRUE(ma.Mount());
  zipReadLocalHeader(ma.ma_aze[0]);
  CZipEntryReader zr;
  zr.Open(ma.ma_aze[0]);
  char ach[5000];
  // The positions go back, far ahead and back again. Deflate data cannot be entered at an
  // arbitrary byte, so the reader has to inflate its way to each one. At 299990 only 10 bytes are
  // left, and Read returns 10 instead of 5000.
  for (SLONG slPos : {100, 10, 250000, 7, 299990, 0}) {
    zr.zr_slPos = slPos;
    const SLONG ct = zr.Read(ach, sizeof(ach));
    EXPECT_EQ(ct, std::min<SLONG>(sizeof(ach), 300000 - slPos));
    EXPECT_EQ(std::string(ach, size_t(ct)), strText.substr(size_t(slPos), size_t(ct))) << slPos;
    EXPECT_EQ(zr.zr_slPos, slPos + ct);
  }
}

// Entries opened one after another take over the inflation of the one
// before, wherever it stopped (mid-way, or failed on a wrong checksum);
// entries open side by side each inflate on their own.
TEST(ZipReader, EntriesAfterAndBesideEachOtherReadTheirOwnBytes) {
  // Plain Text results would be prefixes of each other, so bytes left over from another entry
  // could pass. The added "x" and the 3 dropped characters make the contents differ.
  const std::string astrText[3] = {Text(70000), Text(5000) + "x", Text(120000).substr(3)};
  CZipWriter zw;
  for (int i = 0; i < 3; i++) zw.AddFile("e" + std::to_string(i), astrText[i], 8);
  zw.AddFile("bad", astrText[0], 8);
  std::string strBytes = zw.Finish();
  // Byte 16 of a directory header begins the stored CRC. One flipped bit leaves the data of "bad"
  // intact, so it inflates fully and fails only on the checksum.
  strBytes[size_t(zw.GetLayout().zwl_aDirHeaders[3] + 16)] ^= 1;
  MemoryArchive ma(strBytes);
  ASSERT_TRUE(ma.Mount());
  for (INDEX i = 0; i < ma.ma_aze.Count(); i++) zipReadLocalHeader(ma.ma_aze[i]);
  // Asks for 777 bytes even when fewer remain and relies on Read to stop at the entry's end,
  // because the string has no room beyond it.
  auto ReadAll = [](CZipEntryReader &zr) {
    std::string str(size_t(zr.GetSize()), '\0');
    for (SLONG slAt = 0; slAt < zr.GetSize();) slAt += zr.Read(&str[size_t(slAt)], 777);
    return str;
  };
  CZipEntryReader zr;
  // The first round leaves the reader on a fully read entry, so the second round also covers
  // opening an entry after a finished one.
  for (int iRound = 0; iRound < 2; iRound++) {
    zr.Open(ma.ma_aze[0]);
    char ach[100];
    zr.Read(ach, sizeof(ach));
    zr.Open(ma.ma_aze[3]);
    EXPECT_EQ(ThrownMessage([&] { ReadAll(zr); }), "test.gro/bad: Checksum mismatch in zip");
    for (int i : {2, 1, 0}) {
      zr.Open(ma.ma_aze[i]);
      EXPECT_EQ(ReadAll(zr), astrText[i]) << i << " round " << iRound;
    }
  }
  zr.Open(ma.ma_aze[2]);
  CZipEntryReader zrBeside;
  zrBeside.Open(ma.ma_aze[1]);
  std::string strA, strB;
  char ach[1000];
  // The two readers take turns with 1000 and 300 bytes. The 5001 bytes of entry 1 are done after
  // 17 turns and the 119997 of entry 2 after 120, so the size checks are needed: a read at the end
  // of an entry throws.
  while (strA.size() < astrText[2].size() || strB.size() < astrText[1].size()) {
    if (strA.size() < astrText[2].size()) strA.append(ach, size_t(zr.Read(ach, sizeof(ach))));
    if (strB.size() < astrText[1].size()) strB.append(ach, size_t(zrBeside.Read(ach, 300)));
  }
  EXPECT_EQ(strA, astrText[2]);
  EXPECT_EQ(strB, astrText[1]);
}

TEST(ZipReader, PositionsOutsideTheEntryThrow) {
  CZipWriter zw;
  zw.AddFile("s.txt", "stored", 0);
  zw.AddFile("d.txt", "deflated", 8);
  MemoryArchive ma(zw.Finish());
  ASSERT_TRUE(ma.Mount());
  // Entry 0 is stored and entry 1 deflated, so both ways of reading must check the position.
  for (INDEX i = 0; i < 2; i++) {
    zipReadLocalHeader(ma.ma_aze[i]);
    CZipEntryReader zr;
    zr.Open(ma.ma_aze[i]);
    char ach[16];
    // A position equal to the size is already outside, even for a single byte.
    zr.zr_slPos = zr.GetSize();
    EXPECT_EQ(ThrownMessage([&] { zr.Read(ach, 1); }),
              "Trying to read behind the end of file.\n (" + std::string(ma.ma_aze[i].ze_strName) + ")");
    zr.zr_slPos = -1;
    EXPECT_NE(ThrownMessage([&] { zr.Read(ach, 1); }).find("Trying to read ahead of the file start."),
              std::string::npos);
  }
}

TEST(ZipReader, NoEndRecordIsNotAnArchive) {
  // Nothing at all, less than the 22 bytes of an end record, and more than the range searched:
  // each must give false, not an exception.
  for (const std::string &str : {std::string(), zwNoise(10, 2), zwNoise(200000, 3)}) {
    MemoryArchive ma(str);
    EXPECT_FALSE(ma.Mount());
  }
}

TEST(ZipReader, TheEndRecordIsSoughtOnlyInTheLast128KB) {
  CZipWriter zw;
  zw.AddFile("a", "x", 0);
  const std::string strZip = zw.Finish();
  // The record's end lies 131072 + 20 bytes before the end: found at the
  // lowest position searched, and not one byte further back.
  MemoryArchive maNear(strZip + std::string(131072 + 20 - 22 - 1, 'z'));
  // With 131069 bytes behind it, the 22-byte end record starts 131091 bytes before the end. One
  // more byte below makes that 131092, and the search no longer reaches it.
  EXPECT_TRUE(maNear.Mount());
  MemoryArchive maFar(strZip + std::string(131072 + 20 - 22, 'z'));
  EXPECT_FALSE(maFar.Mount());
}

// A memory source that counts the bytes read through it.
class CCountingSource : public CZipMemorySource {
public:
  // Adds up the bytes asked for, so a range read twice counts twice.
  SQUAD cs_ctRead = 0;
  using CZipMemorySource::CZipMemorySource;
  void ReadAt(SLONG slOffset, void *pvBuffer, SLONG ctBytes) override {
    cs_ctRead += ctBytes;
    CZipMemorySource::ReadAt(slOffset, pvBuffer, ctBytes);
  }
};

TEST(ZipReader, AnArchiveEndingItsFileIsFoundFromTheTailAlone) {
  CZipWriter zw;
  zw.AddFile("a.txt", Text(5000), 8);
  const std::string strZip = zw.Finish();
  // In front of the archive, as an installer's program is in front of its
  // payload; behind it, nothing or a trailer that the tail does not reach.
  struct Case {
    // 5000 trailing bytes push the end record out of the last 4096, so the first look at the tail
    // misses it and the wider search is allowed its 131072 + 20 bytes on top.
    size_t c_ctTrailer;
    SQUAD c_ctMostRead;
  };
  for (const Case &c : {Case{0, 4096}, Case{5000, 4096 + 131072 + 20}}) {
    SCOPED_TRACE(c.c_ctTrailer);
    const std::string strBytes = zwNoise(300000, 5) + strZip + std::string(c.c_ctTrailer, 'z');
    CZipArchive za;
    za.za_strName = "test.gro";
    // The plain pointer is kept so that the count can be read after the archive has the source.
    // Only zipFindArchive runs here, so the limit covers the search and not the reading of the
    // directory.
    CCountingSource *pcs = new CCountingSource(strBytes.data(), SLONG(strBytes.size()));
    za.za_psrc = pcs;
    ZipEndRecord zer;
    ASSERT_TRUE(zipFindArchive(za, zer));
    EXPECT_EQ(za.za_slStart, 300000);
    EXPECT_EQ(zer.zer_swEntries, 1);
    EXPECT_LE(pcs->cs_ctRead, c.c_ctMostRead);
  }
}

TEST(ZipMalformed, DamagedArchivesAreRefusedWithAClearError) {
  // Each case changes a finished archive at an offset taken from the layout. Header 0 is the
  // stored "a.txt", header 1 the deflated "b.txt" and header 2 the folder "d/". The message must
  // match in full, so a damage caught by a different check fails the case.
  struct Case {
    const char *strWhat;
    std::function<void(std::string &, const CZipWriter::Layout &)> pfDamage;
    const char *strMessage;
  };
  const Case acases[] = {
      {"directory signature", [](std::string &s, auto &l) { zwPut32(s, l.zwl_aDirHeaders[1], 0x02014B51); },
       "test.gro: Wrong signature for 'file header' number 1'"},
      {"local signature", [](std::string &s, auto &l) { zwPut32(s, l.zwl_aLocalHeaders[1], 0); },
       "test.gro/b.txt: Wrong signature for 'local file header'"},
      {"multi-volume", [](std::string &s, auto &l) { zwPut16(s, l.zwl_slEndRecord + 4, 1); },
       "test.gro: Multi-volume zips are not supported"},
      {"entry counts differ", [](std::string &s, auto &l) { zwPut16(s, l.zwl_slEndRecord + 8, 1); },
       "test.gro: Multi-volume zips are not supported"},
      {"no entries", [](std::string &s, auto &l) { zwPut32(s, l.zwl_slEndRecord + 8, 0); }, "test.gro: Empty zip"},
      {"method 12", [](std::string &s, auto &l) { zwPut16(s, l.zwl_aDirHeaders[1] + 10, 12); },
       "test.gro/b.txt: Only 'deflate' compression is supported"},
      {"name length 0", [](std::string &s, auto &l) { zwPut16(s, l.zwl_aDirHeaders[0] + 28, 0); },
       "test.gro: Invalid filepath length in zip"},
      {"name length 513", [](std::string &s, auto &l) { zwPut16(s, l.zwl_aDirHeaders[0] + 28, 513); },
       "test.gro: Too long filepath in zip"},
      {"name length past the directory", [](std::string &s, auto &l) { zwPut16(s, l.zwl_aDirHeaders[1] + 28, 400); },
       "test.gro: Corrupt 'central directory'"},
      {"directory larger than the file",
       [](std::string &s, auto &l) { zwPut32(s, l.zwl_slEndRecord + 12, uint32_t(l.zwl_slEndRecord + 1)); },
       "test.gro: Corrupt 'central directory'"},
      {"entry count beyond the directory",
       [](std::string &s, auto &l) {
         // Both entry counts, at 8 and 10 of the end record, must change together. Differing
         // counts are refused as a multi-volume archive, as an earlier case shows, before the
         // directory is looked at.
         zwPut16(s, l.zwl_slEndRecord + 8, 4);
         zwPut16(s, l.zwl_slEndRecord + 10, 4);
       },
       "test.gro: Corrupt 'central directory'"},
      {"truncated directory", [](std::string &s, auto &l) { s.erase(l.zwl_aDirHeaders[1] + 10, 20); },
       "test.gro: Corrupt 'central directory'"},
      {"local header offset past the data",
       [](std::string &s, auto &l) { zwPut32(s, l.zwl_aDirHeaders[1] + 42, uint32_t(l.zwl_slDirectory - 10)); },
       "test.gro/b.txt: Entry data outside the zip"},
      {"packed size past the data",
       [](std::string &s, auto &l) { zwPut32(s, l.zwl_aDirHeaders[1] + 20, uint32_t(l.zwl_slDirectory)); },
       "test.gro/b.txt: Entry data outside the zip"},
      {"local extra field past the data",
       [](std::string &s, auto &l) { zwPut16(s, l.zwl_aLocalHeaders[1] + 28, 60000); },
       "test.gro/b.txt: Entry data outside the zip"},
      {"stored sizes differ", [](std::string &s, auto &l) { zwPut32(s, l.zwl_aDirHeaders[0] + 24, 6); },
       "test.gro/a.txt: Invalid entry sizes"},
      {"size beyond signed 32 bits",
       [](std::string &s, auto &l) { zwPut32(s, l.zwl_aDirHeaders[1] + 24, 0x80000000u); },
       "test.gro/b.txt: Invalid entry sizes"},
      {"folder with data", [](std::string &s, auto &l) { zwPut32(s, l.zwl_aDirHeaders[2] + 24, 1); },
       "test.gro/d/: Invalid directory"},
      {"early end of deflate data", [](std::string &s, auto &l) { zwPut32(s, l.zwl_aDirHeaders[1] + 24, 40001); },
       "Error reading from zip"},
      {"deflate data cut short", [](std::string &s, auto &l) { zwPut32(s, l.zwl_aDirHeaders[1] + 20, 50); },
       "Error reading from zip"},
      {"deflate data damaged", [](std::string &s, auto &l) { s[l.zwl_aLocalHeaders[1] + 30 + 5 + 4] = char(0xFF); },
       "Error reading from zip"},
      {"bad CRC of a deflated entry", [](std::string &s, auto &l) { s[l.zwl_aDirHeaders[1] + 16] ^= 1; },
       "test.gro/b.txt: Checksum mismatch in zip"},
      {"bad CRC of a stored entry", [](std::string &s, auto &l) { s[l.zwl_aDirHeaders[0] + 16] ^= 1; },
       "test.gro/a.txt: Checksum mismatch in zip"},
  };
  for (const Case &c : acases) {
    // The archive is built anew for each case so that damage does not add up.
    CZipWriter zw;
    zw.AddFile("a.txt", "12345", 0);
    zw.AddFile("b.txt", Text(40000), 8);
    zw.AddFolder("d/");
    std::string strBytes = zw.Finish();
    c.pfDamage(strBytes, zw.GetLayout());
    MemoryArchive ma(strBytes);
    const std::string strMessage = ThrownMessage([&] {
      // Some faults show while mounting and others only when an entry is read, so both steps run
      // inside the lambda. A case that throws nothing yields an empty message and fails the
      // comparison.
      ASSERT_TRUE(ma.Mount());
      for (INDEX i = 0; i < ma.ma_aze.Count(); i++) ma.ReadWhole(i);
    });
    EXPECT_EQ(strMessage, c.strMessage) << c.strWhat;
  }
}

TEST(ZipMalformed, UnsafeEntryNamesAreRefused) {
  // The explicit length 4 keeps the zero byte inside the last name; without it the string would
  // end at "nu".
  for (const std::string &strName :
       std::vector<std::string>{"../x", "a/../x", "a/..", "/abs", "$/abs", "back\\slash", std::string("nu\0l", 4)}) {
    CZipWriter zw;
    zw.AddFile(strName, "x", 0);
    MemoryArchive ma(zw.Finish());
    // The names are refused while the directory is read, before any entry can be opened.
    EXPECT_NE(ThrownMessage([&] { ma.Mount(); }).find("test.gro: Invalid filepath in zip"), std::string::npos)
        << strName;
  }
  // Only a whole step of ".." is refused; dots that are part of a longer step are ordinary
  // characters.
  for (const char *strName : {"a..b", "..a/b..", ".hidden"}) {
    CZipWriter zw;
    zw.AddFile(strName, "x", 0);
    MemoryArchive ma(zw.Finish());
    EXPECT_EQ(ThrownMessage([&] { ma.Mount(); }), "") << strName;
  }
}

TEST(ZipChecksum, EqualsZlibForEveryLengthOffsetAndStart) {
  std::vector<UBYTE> aub(70000);
  uint32_t ul = 12345;
  // A fixed start value gives the same bytes on every run, and the shift keeps the top 8 bits of
  // each 32-bit step.
  for (UBYTE &ub : aub) ub = UBYTE((ul = ul * 1103515245u + 12345u) >> 24);
  // Lengths around the block sizes of the folding, at every alignment, from
  // a fresh and from a continued CRC.
  std::vector<size_t> actLengths;
  for (size_t ct = 0; ct <= 200; ct++) actLengths.push_back(ct);
  // The buffer bounds these lengths: 69983 at the largest offset, 15, ends at 69998 of 70000
  // bytes.
  for (size_t ct : {255u, 256u, 257u, 319u, 511u, 512u, 575u, 1023u, 4096u, 4111u, 65536u, 69983u})
    actLengths.push_back(ct);
  for (const ULONG ulStart : {0u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
    for (size_t iOffset = 0; iOffset < 16; iOffset++) {
      for (const size_t ct : actLengths) {
        const ULONG ulZlib = ULONG(crc32_z(ulStart, aub.data() + iOffset, ct));
        // ASSERT stops at the first mismatch instead of reporting thousands of them.
        ASSERT_EQ(zipCRC32(ulStart, aub.data() + iOffset, ct), ulZlib)
            << "start " << ulStart << ", offset " << iOffset << ", length " << ct;
      }
    }
  }
  // Continued in two parts of any split, the CRC is that of the whole.
  const ULONG ulWhole = ULONG(crc32_z(0, aub.data(), 1000));
  // The first part grows from 0 to 999 in steps of 37, so an empty first part and a second part of
  // one byte are both covered.
  for (size_t ctFirst = 0; ctFirst <= 1000; ctFirst += 37) {
    EXPECT_EQ(zipCRC32(zipCRC32(0, aub.data(), ctFirst), aub.data() + ctFirst, 1000 - ctFirst), ulWhole) << ctFirst;
  }
}
