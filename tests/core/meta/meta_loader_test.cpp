/*
 * Reads generated metadata files back and checks the object graph they describe. The fixture
 * registers the test types, turns file bytes into a bag and compares that bag field by field. The
 * tests run this over each format version in binary and text form, through the general object
 * loading entry, and through a read that fails, where live object counts show that nothing was
 * left behind.
 */
#include <gtest/gtest.h>

#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/meta_loader.h"
#include "core/meta/meta_loader_file.h"
#include "core/meta/object_files.h"
#include "core/meta/type_registry.h"
#include "tests/core/meta/meta_reader_fixture.h"
#include "tests/core/meta/meta_test_support.h"

namespace {
class MetaLoader : public ::testing::Test {
protected:
  void SetUp() override { RdRegisterTypes(); }

  // Reads the file; the root when it is a bag.
  static CRdBag *ReadBag(const std::string &strBytes) {
    CStream strm;
    RdFillStream(strm, strBytes);
    const CMetaPointer mp = mdReadMetaFile(strm);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns a
    // pointer.
    EXPECT_EQ(mp.mp_pdtType, mdGetType<CRdBag>());
    return static_cast<CRdBag *>(mp.mp_pvObject);
  }

  // A failed ASSERT leaves only this function, so the caller still goes on and frees the bag.
  static void ExpectBag(const CRdBag &bag) {
    ASSERT_EQ(bag.rb_criItems.Count(), 2);
    const CRdItem &ri1 = *bag.rb_criItems[0];
    const CRdItem &ri2 = *bag.rb_criItems[1];
    EXPECT_STREQ(ri1.ri_strName.Text(), "first");
    EXPECT_STREQ(ri2.ri_strName.Text(), "second\nline");
    EXPECT_EQ(ri1.ri_iCount, 5);
    EXPECT_EQ(ri2.ri_iCount, 6);
    // Compares addresses: the link must lead to the very object that the bag holds as its second
    // item, not to an equal copy.
    EXPECT_EQ(ri1.ri_priNext, &ri2);
    EXPECT_EQ(ri2.ri_priNext, nullptr);
    EXPECT_EQ(ri2.ri_afWeights[2], 6.0f);
    ASSERT_EQ(bag.rb_aslValues.Count(), 3);
    EXPECT_EQ(bag.rb_aslValues[1], -20);
    EXPECT_STREQ(bag.rb_idTag.GetText(), "tagged");
    EXPECT_STREQ(bag.rb_tsTitle.ts_strHeader.Text(), "0000ABCD");
    EXPECT_STREQ(bag.rb_tsTitle.ts_strValue.Text(), "Title \"quoted\" \\ back");
    EXPECT_EQ(bag.rb_eShape, RSH_SQUARE);
    EXPECT_EQ(bag.rb_bFlag, TRUE);
    EXPECT_EQ(bag.rb_priOwned, nullptr);
    EXPECT_EQ(bag.rb_iScratch, 99);
  }
};
}  // namespace

// Every format version in both forms reads the same graph.
TEST_F(MetaLoader, ReadsEveryVersionInBothForms) {
  for (BOOL bText : {FALSE, TRUE}) {
    for (SLONG slVersion = 1; slVersion <= 9; slVersion++) {
      SCOPED_TRACE(testing::Message() << (bText ? "text" : "binary") << " version " << slVersion);
      RdBagFile bf;
      bf.bf_bText = bText;
      bf.bf_slVersion = slVersion;
      CRdBag *pbag = ReadBag(RdWriteBagFile(bf));
      ASSERT_NE(pbag, nullptr);
      ExpectBag(*pbag);
      memDeleteObject(pbag);
    }
  }
}

TEST_F(MetaLoader, LoadsThroughTheObjectFileHook) {
  CStream strm;
  RdFillStream(strm, RdWriteBagFile(RdBagFile()));
  const CMetaPointer mp = mdLoadObjectFromStream(strm);
  ASSERT_EQ(mp.mp_pdtType, mdGetType<CRdBag>());
  ExpectBag(*static_cast<CRdBag *>(mp.mp_pvObject));
  memDeleteObject(static_cast<CRdBag *>(mp.mp_pvObject));
}

// The stored types are gone after a read, and the current types are their
// own twins again, whether the read succeeded or not.
TEST_F(MetaLoader, StoredTypesEndWithTheRead) {
  CDataType *pdtItem = mdGetType<CRdItem>();
  // Counted before the read, so that a stored struct type which outlives it shows as a difference.
  const SLONG ctLive = mdGetType<CDataType_Struct>()->dt_mcMemory.dtm_ctLive;
  memDeleteObject(ReadBag(RdWriteBagFile(RdBagFile())));
  EXPECT_EQ(pdtItem->dt_pdtTwin, pdtItem);
  EXPECT_EQ(pdtItem->dt_slFileReadIndex, -1);
  EXPECT_EQ(mdGetType<CDataType_Struct>()->dt_mcMemory.dtm_ctLive, ctLive);

  // A refused file leaves no object behind either.
  const SLONG ctItems = pdtItem->dt_mcMemory.dtm_ctLive;
  const SLONG ctBags = mdGetType<CRdBag>()->dt_mcMemory.dtm_ctLive;
  RdBagFile bf;
  // The file has three objects, so index 77 names none of them and the read throws, which gives
  // the "(77/3)" in the message.
  bf.bf_slLastNext = 77;
  EXPECT_EQ(RdThrown([&] { ReadBag(RdWriteBagFile(bf)); }),
            "<memory stream>: Object index out of bounds. (77/3)");
  EXPECT_EQ(pdtItem->dt_pdtTwin, pdtItem);
  EXPECT_EQ(mdGetType<CDataType_Struct>()->dt_mcMemory.dtm_ctLive, ctLive);
  // The item and bag counts were taken just before the failing read, so equality means that
  // objects made before the error were freed again.
  EXPECT_EQ(pdtItem->dt_mcMemory.dtm_ctLive, ctItems);
  EXPECT_EQ(mdGetType<CRdBag>()->dt_mcMemory.dtm_ctLive, ctBags);
}
