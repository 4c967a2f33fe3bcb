// Damaged and edited files: every mutation of a good file is either refused
// with an exception or read whole, never a crash, a hang or a leak of the
// objects the read made.
#include <gtest/gtest.h>

#include <random>

#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "core/meta/files/meta_loader_file.h"
#include "tests/core/meta/files/meta_golden.h"
#include "tests/core/meta/files/meta_reader_fixture.h"

namespace {
// The corpus' files: the writer's golden files and what the tests of the
// reader build, in both forms.
std::vector<std::string> GoodFiles(void) {
  std::vector<std::string> astr = {GoldenBinaryFile(), GoldenTextFile()};
  for (BOOL bText : {FALSE, TRUE}) {
    RdBagFile bf;
    bf.bf_bText = bText;
    bf.bf_ctUnusedItems = 1;
    astr.push_back(RdWriteBagFile(bf));
    bf.bf_slVersion = 3;
    astr.push_back(RdWriteBagFile(bf));
  }
  return astr;
}

std::string Mutate(const std::string &strGood, std::mt19937 &rng) {
  std::string str = strGood;
  auto Pick = [&](size_t ct) { return size_t(rng() % (ct == 0 ? 1 : ct)); };
  static const ULONG aulHuge[] = {0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x40000000, 1000000, 65536, 64001};
  switch (rng() % 4) {
    case 0: str.resize(Pick(str.size())); break;
    case 1: {
      const INDEX ct = INDEX(1 + rng() % 3);
      for (INDEX i = 0; i < ct; i++) str[Pick(str.size())] ^= char(1 + rng() % 255);
      break;
    }
    case 2: {
      // A count or length far larger than the file.
      const ULONG ul = aulHuge[rng() % (sizeof(aulHuge) / sizeof(aulHuge[0]))];
      const size_t i = Pick(str.size() >= 4 ? str.size() - 3 : 1);
      if (str.size() >= 4) {
        const char ach[4] = {char(ul), char(ul >> 8), char(ul >> 16), char(ul >> 24)};
        str.replace(i, 4, ach, 4);
      }
      // In the text form, a number made huge.
      const size_t iDigit = str.find_first_of("0123456789", Pick(str.size()));
      if (iDigit != std::string::npos) str.insert(iDigit, std::to_string(ul));
      break;
    }
    default: {
      // A line (or a stretch of bytes) lost or repeated.
      const size_t i = Pick(str.size());
      const size_t ct = 1 + Pick(24);
      if (rng() % 2) {
        str.erase(i, ct);
      } else {
        str.insert(i, str.substr(i, ct));
      }
      break;
    }
  }
  return str;
}
}  // namespace

TEST(MetaReaderCorpus, MutatedFilesAreRefusedOrReadWhole) {
  GoldenRegisterTypes();
  RdRegisterTypes();
  const std::vector<std::string> astrGood = GoodFiles();
  std::mt19937 rng(20261214);
  INDEX ctRefused = 0;
  INDEX ctRead = 0;
  for (INDEX iCase = 0; iCase < 1000; iCase++) {
    const std::string &strGood = astrGood[size_t(iCase) % astrGood.size()];
    const std::string strBytes = Mutate(strGood, rng);
    const SLONG ctItems = mdGetType<CRdItem>()->dt_mcMemory.dtm_ctLive;
    const SLONG ctBags = mdGetType<CRdBag>()->dt_mcMemory.dtm_ctLive;
    const SLONG ctGolden = mdGetType<CGoldenItem>()->dt_mcMemory.dtm_ctLive;
    CMetaPointer mp;
    const std::string strError = RdThrown([&] {
      CStream strm;
      RdFillStream(strm, strBytes);
      mp = mdReadMetaFile(strm);
    });
    if (strError.empty()) {
      ctRead++;
      if (mp.mp_pdtType == mdGetType<CGoldenRoot>()) {
        GoldenFreeGraph(static_cast<CGoldenRoot *>(mp.mp_pvObject));
      } else {
        mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
      }
      continue;
    }
    ctRefused++;
    // A refused file leaves none of its objects behind.
    ASSERT_EQ(mdGetType<CRdItem>()->dt_mcMemory.dtm_ctLive, ctItems) << iCase << ": " << strError;
    ASSERT_EQ(mdGetType<CRdBag>()->dt_mcMemory.dtm_ctLive, ctBags) << iCase << ": " << strError;
    ASSERT_EQ(mdGetType<CGoldenItem>()->dt_mcMemory.dtm_ctLive, ctGolden) << iCase << ": " << strError;
  }
  EXPECT_GT(ctRefused, 500);
  EXPECT_GT(ctRead, 10);
}
