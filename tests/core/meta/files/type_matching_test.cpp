/*
 * Checks how stored types are matched to the types the program has now, and what happens to the
 * data when they differ. Most tests write a bag file whose CRdItem record differs in format
 * number, members or array size, read it through ReadFirstItem and compare the first item. One
 * test calls the compatibility check directly on pairs of types, and the last one builds a binary
 * file item by item to get a member order of its own. Registration has to come first, since the
 * files name these types.
 */
#include <gtest/gtest.h>

#include "core/files/file_settings.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/files/meta_loader.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/types/target_platforms.h"
#include "core/meta/files/type_matching.h"
#include "core/meta/types/type_registry.h"
#include "tests/core/meta/files/meta_reader_fixture.h"

namespace {
class TypeMatching : public ::testing::Test {
protected:
  void SetUp() override { RdRegisterTypes(); }

  // The first item of the bag file read, or the read's error.
  static std::string ReadFirstItem(const RdBagFile &bf, CRdItem &riOut) {
    // The fields are copied out because the item does not outlive the bag. If the read throws,
    // riOut keeps the values it came with.
    return RdThrown([&] {
      CStream strm;
      RdFillStream(strm, RdWriteBagFile(bf));
      const CMetaPointer mp = mdReadMetaFile(strm);
      CRdBag *pbag = static_cast<CRdBag *>(mp.mp_pvObject);
      const CRdItem &ri = *pbag->rb_criItems[0];
      riOut.ri_strName = ri.ri_strName;
      riOut.ri_iCount = ri.ri_iCount;
      for (INDEX i = 0; i < 3; i++) riOut.ri_afWeights[i] = ri.ri_afWeights[i];
      memDeleteObject(pbag);
    });
  }
};
}  // namespace

// A member the class lost and one it gained: accepted from an older format,
// refused from the same or a newer one.
TEST_F(TypeMatching, ChangedMembersNeedARaisedFormat) {
  // The program's own format for CRdItem is 2. Format 1 may therefore differ, format 2 must not,
  // and format 3 is reported as a file from a newer application.
  const struct {
    SLONG slFormat;
    BOOL bText;
    const char *strError;
  } aCases[] = {
      {1, FALSE, ""},
      {1, TRUE, ""},
      {2, FALSE,
       "File '<memory stream>', type 'CRdItem', format 2:\n"
       "Format numbering inconsistency, format must be incremented for changed types."},
      {3, TRUE,
       "File '<memory stream>', type 'CRdItem', format 3:\n"
       "Current format is 2, the file was saved by a newer version of the application."},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.slFormat);
    RdBagFile bf;
    bf.bf_bText = c.bText;
    bf.bf_slItemFormat = c.slFormat;
    // The file gets a member the class does not have and also lacks the weights, so both
    // directions of change are met in one read.
    bf.bf_bItemOldMember = TRUE;
    bf.bf_bItemNoWeights = TRUE;
    CRdItem ri;
    EXPECT_EQ(ReadFirstItem(bf, ri), c.strError);
    // After a refused read the item was never filled, so its values say nothing.
    if (c.strError[0] != 0) continue;
    // The old member is skipped; the new one keeps its constructor's value.
    EXPECT_STREQ(ri.ri_strName.Text(), "first");
    EXPECT_EQ(ri.ri_iCount, 5);
    EXPECT_EQ(ri.ri_afWeights[0], 0.5f);
  }
}

TEST_F(TypeMatching, NewerFormatWithTheSameMembersReads) {
  RdBagFile bf;
  // Format 4 is above the current 2, yet it is accepted because a newer number alone is no
  // obstacle; only together with changed members does it lead to refusal.
  bf.bf_slItemFormat = 4;
  CRdItem ri;
  EXPECT_EQ(ReadFirstItem(bf, ri), "");
  EXPECT_EQ(ri.ri_afWeights[2], 3.0f);
}

TEST_F(TypeMatching, MembersAreFoundByNameAsWellAsByIdentifier) {
  RdBagFile bf;
  bf.bf_bMemberNames = TRUE;
  CRdItem ri;
  EXPECT_EQ(ReadFirstItem(bf, ri), "");
  EXPECT_STREQ(ri.ri_strName.Text(), "first");
  // The value 2 comes from the file; a member that was not found would have kept 0.5.
  EXPECT_EQ(ri.ri_afWeights[1], 2.0f);
}

// A fixed array that grew keeps its new elements; one that shrank skips the
// elements it no longer has; raw loading off reads the same.
TEST_F(TypeMatching, FixedArraysOfAnotherSize) {
  // With two stored weights the third element keeps its constructor value 0.5. With five, the
  // first three are read and the other two are passed over.
  const struct {
    SLONG ctStored;
    FLOAT afExpected[3];
  } aCases[] = {
      {2, {1.0f, 2.0f, 0.5f}},
      {5, {1.0f, 2.0f, 3.0f}},
  };
  for (BOOL bRaw : {TRUE, FALSE}) {
    md_bAllowRawLoading = bRaw;
    for (const auto &c : aCases) {
      SCOPED_TRACE(c.ctStored);
      RdBagFile bf;
      bf.bf_ctWeights = c.ctStored;
      CRdItem ri;
      ASSERT_EQ(ReadFirstItem(bf, ri), "");
      for (INDEX i = 0; i < 3; i++) EXPECT_EQ(ri.ri_afWeights[i], c.afExpected[i]) << i;
    }
  }
  // The setting outlives this test, so it is turned on again for those that follow.
  md_bAllowRawLoading = 1;
}

TEST_F(TypeMatching, CompatibleTypes) {
  // The check is called here without reading a file, so the loader's known types are refreshed by
  // hand first.
  mdRefreshLoaderKnownTypes();
  CDataType_Struct *pdtsBag = static_cast<CDataType_Struct *>(mdGetType<CRdBag>());
  // The positions 6 and 0 follow the order in which CRdBag declares its members; reordering that
  // declaration changes which types are tested.
  CDataType *pdtItemPointer = pdtsBag->dts_asmMembers[6].sm_dtrType.Resolve();
  CDataType *pdtItems = pdtsBag->dts_asmMembers[0].sm_dtrType.Resolve();
  // The order of each pair matters: a stored CString may be read into a CTransString but not the
  // other way round. An enumeration accepts a stored BOOL or another enumeration, but not a plain
  // SLONG.
  const struct {
    CDataType *pdtStored;
    CDataType *pdtCurrent;
    BOOL bCompatible;
  } aCases[] = {
      {mdFindDataTypeByName("INDEX"), mdGetType<SLONG>(), TRUE},
      {mdGetType<SLONG>(), mdFindDataTypeByName("INDEX"), TRUE},
      {mdFindDataTypeByName("BOOL"), mdGetType<ERdShape>(), TRUE},
      {mdGetType<SLONG>(), mdGetType<ERdShape>(), FALSE},
      {mdGetType<EPlatform>(), mdGetType<ERdShape>(), TRUE},
      {mdGetType<CString>(), mdGetType<CTransString>(), TRUE},
      {mdGetType<CTransString>(), mdGetType<CString>(), FALSE},
      {mdGetType<FLOAT>(), mdGetType<SLONG>(), FALSE},
      {pdtItemPointer, pdtItemPointer, TRUE},
      {pdtItems, pdtItemPointer, FALSE},
  };
  for (const auto &c : aCases) {
    EXPECT_EQ(mdAreTypesCompatible(c.pdtStored, c.pdtCurrent), c.bCompatible)
        << c.pdtStored->dt_idName.GetText() << " / " << c.pdtCurrent->dt_idName.GetText();
  }
}

// An older file whose plain structures held their members in another order:
// the stored bytes are no image of today's structure, so an array of them
// is read member by member.
TEST_F(TypeMatching, ReorderedPlainMembersAreReadOneByOne) {
  CItemWriter w(FALSE);
  w.Header(8);
  w.BeginBlock("Info", "INFO");
  // The stripped flag is set, there are no files and no idents, and the five types and one object
  // must agree with the lists below.
  for (SLONG sl : {1, 0, 0, 5, 1}) w.Int("", sl);
  w.BeginList("", "RFIL", 0);
  w.BeginList("", "IDNT", 0);
  w.BeginList("", "EXTY", 0);
  w.BeginList("", "INTY", 5);
  // Writes the part that type records of every kind begin with; what follows it depends on the
  // kind.
  auto Head = [&](SLONG slIndex, const char *strName, SLONG slFormat, SLONG slKind) {
    w.BeginBlock("", "DTTY");
    w.Int("", slIndex);
    w.String("", strName);
    w.Int("", slFormat);
    w.Kind("", slKind);
  };
  Head(0, "CRdPath", 1, DTT_STRUCT);
  // Index 4 is the base type, CObject, whose record comes later in the list; a record may refer
  // forward.
  w.Int("", 4);
  w.BeginList("", "STMB", 1);
  w.String("", "1");
  w.Int("", 1);
  Head(1, "CStaticArray<ZVPoint>", 1, DTT_STATICARRAY);
  w.Int("", 2);
  Head(2, "ZVPoint", 0, DTT_STRUCT);
  // Here -1 says that the structure has no base type.
  w.Int("", -1);
  w.BeginList("", "STMB", 2);
  // Member "2" is stored before member "1", the reverse of today's order. Both have type 3, SLONG,
  // so only the identifiers tell the two values apart.
  w.String("", "2");
  w.Int("", 3);
  w.String("", "1");
  w.Int("", 3);
  Head(3, "SLONG", 1, DTT_SIMPLE);
  w.Int("", 4);
  w.Int("", 4);
  Head(4, "CObject", 1, DTT_STRUCT);
  w.Int("", -1);
  w.BeginList("", "STMB", 0);
  w.BeginList("", "EXOB", 0);
  w.BeginList("", "OBTY", 1);
  w.Int("", 0);
  w.Int("", 0);
  w.BeginList("", "EDTY", 0);
  w.BeginList("", "OBJS", 1);
  w.Int("", 0);
  w.Int("", 0);
  w.BeginList("", "STAR", 2);
  // The values follow the stored order, member "2" first: 20 and 10 form the first point, 40 and
  // 30 the second.
  for (SLONG sl : {20, 10, 40, 30}) w.Int("", sl);
  w.BeginList("", "EDOB", 0);
  w.Finish(8);

  CStream strm;
  RdFillStream(strm, w.iw_strBytes);
  const CMetaPointer mp = mdReadMetaFile(strm);
  ASSERT_EQ(mp.mp_pdtType, mdGetType<CRdPath>());
  CRdPath *prp = static_cast<CRdPath *>(mp.mp_pvObject);
  ASSERT_EQ(prp->rp_aptPoints.Count(), 2);
  // Member "1" is pt_slX, so it receives 10. Copying the stored bytes as they stand would have put
  // 20 here.
  EXPECT_EQ(prp->rp_aptPoints[0].pt_slX, 10);
  EXPECT_EQ(prp->rp_aptPoints[0].pt_slY, 20);
  EXPECT_EQ(prp->rp_aptPoints[1].pt_slX, 30);
  memDeleteObject(prp);
}
