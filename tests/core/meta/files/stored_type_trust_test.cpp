// What a file says about its types is checked, not believed: an enumeration
// of a type the program no longer has, stored with no bytes, reads into the
// current enumeration as its zero value.

#include <gtest/gtest.h>

#include "core/memory/memory.h"
#include "core/meta/files/meta_loader_file.h"
#include "tests/core/meta/files/meta_reader_fixture.h"

namespace {
class StoredTypeTrust : public ::testing::Test {
protected:
  void SetUp() override { RdRegisterTypes(); }
};
}  // namespace

TEST_F(StoredTypeTrust, AnEnumerationStoredWithoutBytesReadsAsZero) {
  RdBagFile bf;
  bf.bf_bText = TRUE;
  std::string strText = RdWriteBagFile(bf);
  const size_t iRecord = strText.find("Name: \"ERdShape\"");
  ASSERT_NE(iRecord, std::string::npos);
  strText.replace(iRecord, 16, "Name: \"ERdGone\"");
  const size_t iBytes = strText.find("Bytes: 4", iRecord);
  ASSERT_NE(iBytes, std::string::npos);
  strText.replace(iBytes, 8, "Bytes: 0");
  const size_t iValue = strText.find("ERdShape: ");
  ASSERT_NE(iValue, std::string::npos);
  strText.replace(iValue, strText.find('\n', iValue) - iValue, "ERdGone:");

  CStream strm;
  RdFillStream(strm, strText);
  const CMetaPointer mp = mdReadMetaFile(strm);
  CRdBag *prb = static_cast<CRdBag *>(static_cast<CObject *>(mp.mp_pvObject));
  ASSERT_NE(prb, nullptr);
  EXPECT_EQ(SLONG(prb->rb_eShape), 0);
  memDeleteObject(prb);
}
