// After a read every internal object is owned by the graph or deleted: a
// file that references an object nothing owns is refused, so that no read
// leaves objects behind that only pointers without ownership reach. Numbers
// of the text form that do not fit their field are errors, not other numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/memory/memory.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/types/data_type.h"
#include "tests/core/meta/files/meta_reader_fixture.h"

namespace {
class MetaOwnership : public ::testing::Test {
protected:
  void SetUp() override { RdRegisterTypes(); }

  // The error of reading the bytes; empty when the read succeeds.
  static std::string ReadError(const std::string &strBytes) {
    return RdThrown([&] {
      CStream strm;
      RdFillStream(strm, strBytes);
      const CMetaPointer mp = mdReadMetaFile(strm);
      memDeleteObject(static_cast<CObject *>(mp.mp_pvObject));
    });
  }
};
}  // namespace

TEST_F(MetaOwnership, ObjectsThatNothingOwnsAreRefusedAndNothingIsLeft) {
  struct Case {
    const char *c_strName;
    SLONG c_slLastNext;
    SLONG c_slUnusedNext;
    const char *c_strError;
  };
  const Case aCases[] = {
      {"reached by another item's pointer", 3, -1,
       "<memory stream>: Object 3 of type 'CRdItem' is referenced, but no object owns it"},
      {"reached by its own pointer only", -1, 3,
       "<memory stream>: Object 3 of type 'CRdItem' is referenced, but no object owns it"},
      {"a ring of pointers among owned items", 1, -1, ""},
      {"an unused item pointing at an owned one", -1, 1, ""},
  };
  const SLONG ctItems = mdGetType<CRdItem>()->dt_mcMemory.dtm_ctLive;
  const SLONG ctBags = mdGetType<CRdBag>()->dt_mcMemory.dtm_ctLive;
  for (const Case &c : aCases) {
    for (BOOL bText : {FALSE, TRUE}) {
      RdBagFile bf;
      bf.bf_bText = bText;
      bf.bf_ctUnusedItems = 1;
      bf.bf_slLastNext = c.c_slLastNext;
      bf.bf_slUnusedNext = c.c_slUnusedNext;
      const std::string strError = ReadError(RdWriteBagFile(bf));
      if (c.c_strError[0] == 0) {
        EXPECT_EQ(strError, "") << c.c_strName;
      } else {
        // The text form names the line as well.
        EXPECT_NE(strError.find(c.c_strError + std::string("<memory stream>").size()), std::string::npos)
            << c.c_strName << ": " << strError;
      }
      EXPECT_EQ(mdGetType<CRdItem>()->dt_mcMemory.dtm_ctLive, ctItems) << c.c_strName;
      EXPECT_EQ(mdGetType<CRdBag>()->dt_mcMemory.dtm_ctLive, ctBags) << c.c_strName;
    }
  }
}

TEST_F(MetaOwnership, TextNumbersThatDoNotFitTheirFieldAreErrors) {
  RdBagFile bf;
  bf.bf_bText = TRUE;
  const std::string strBag = RdWriteBagFile(bf);
  struct Case {
    const char *c_strOld, *c_strNew, *c_strError;
  };
  const Case aCases[] = {
      {"Ptr: -1", "Ptr: 4294967295", "Integer out of range ': 4294967295'"},
      {"Ptr: -1", "Ptr: -2147483649", "Integer out of range ': -2147483649'"},
      {"Idents: 2", "Idents: 99999999999999999999", "Integer out of range ': 99999999999999999999'"},
      {"StructMembers 4 {", "StructMembers 4294967300 {", "Integer out of range ' 4294967300 {'"},
  };
  for (const Case &c : aCases) {
    std::string strBytes = strBag;
    const size_t i = strBytes.find(c.c_strOld);
    ASSERT_NE(i, std::string::npos) << c.c_strOld;
    strBytes.replace(i, strlen(c.c_strOld), c.c_strNew);
    // The line of the number, counted as the reader counts.
    const std::string strLine =
        "(" + std::to_string(std::count(strBytes.begin(), strBytes.begin() + i, '\n') + 2) + ")";
    const std::string strError = ReadError(strBytes);
    EXPECT_EQ(strError, "<memory stream>" + strLine + ": " + c.c_strError) << c.c_strNew;
  }
}
