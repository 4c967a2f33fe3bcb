/*
 * Checks type records that are built by hand: the table of kind names, the defaults a record
 * starts with, twins, references that find a type by its name, hints, and the table of operations.
 * Much of it works on records on the stack that are not registered. The reference test registers a
 * type halfway through, and the last test needs the built-in types first, because it reads the
 * memory counters kept in the records of the record classes themselves.
 */
#include "core/meta/types/data_type.h"

#include <gtest/gtest.h>

#include "core/errors/exception.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_registry.h"
#include "tests/core/meta/meta_test_support.h"

namespace {
// The callbacks do no work because the builder test only compares their addresses.
void Nothing(CDataType *, void *) {}
CMetaPointer NewNothing(CDataType *pdt, INDEX) { return CMetaPointer(pdt, nullptr); }
}  // namespace

TEST(DataTypeKinds, NameTableOrderAndEnd) {
  const struct {
    INDEX i;
    SLONG slKind;
    const char *strName;
  } aCases[] = {
      {0, DTT_SIMPLE, "DTT_SIMPLE"},
      {10, DTT_VOID, "DTT_VOID"},
      {11, DTT_UNKNOWN, "DTT_UNKNOWN"},
      {12, DTT_SMARTPOINTER, "DTT_SMARTPOINTER"},
      {14, DTT_TYPEDEF, "DTT_TYPEDEF"},
      {16, DTT_SCRIPTLATENT, "DTT_SCRIPTLATENT"},
      {17, -1, ""},
  };
  for (const auto &c : aCases) {
    // Here c.i is a position in the table, not a kind. Position 17 is the end marker, with kind -1
    // and an empty name.
    EXPECT_EQ(md_adtknKindNames[c.i].dtkn_slKind, c.slKind) << c.i;
    EXPECT_STREQ(md_adtknKindNames[c.i].dtkn_strName, c.strName) << c.i;
  }
  EXPECT_STREQ(mdGetKindName(DTT_STATICSTACKARRAY), "DTT_STATICSTACKARRAY");
  // Position 14 holds DTT_TYPEDEF, yet kind 14 has no name, so the lookup has to go by dtkn_slKind
  // and not by position.
  EXPECT_STREQ(mdGetKindName(14), "");
}

TEST(DataTypeRecords, EmptyRecordsAndValueSizes) {
  CDataType_Struct dts;
  EXPECT_EQ(dts.dt_slKind, DTT_STRUCT);
  EXPECT_EQ(dts.dt_slVersion, 1);
  // A record without a partner is its own twin, so dt_pdtTwin is not null here.
  EXPECT_EQ(dts.dt_pdtTwin, &dts);
  EXPECT_EQ(dts.dt_slFileTypeID, -1);
  CDataType_Pointer dtp;
  EXPECT_EQ(dtp.dt_slVersion, -1);

  // Sizes of values on this 64-bit host.
  const CDataTypeRef dtr("SomeType");
  // "SomeType" is not registered by this test, so the constructors must set these sizes without
  // resolving the element.
  CDataType_Pointer dtpValue("SomeType*", 1, nullptr, 0, dtr);
  CDataType_Reference dtrValue("SomeType&", 1, nullptr, 0, dtr);
  CDataType_CStaticArray dtsa("CStaticArray<SomeType>", 1, nullptr, 0, dtr);
  CDataType_CStaticStackArray dtssa("CStaticStackArray<SomeType>", 1, nullptr, 0, dtr);
  CDataType_CDynamicContainer dtdc("CDynamicContainer<SomeType>", 1, nullptr, 0, dtr);
  CDataType_SmartPointer dtsp("Ptr<SomeType>", 1, nullptr, 0, dtr);
  CDataType_Handle dth("Handle<SomeType>", 1, nullptr, 0, dtr);
  CDataType_Typedef dttd("SomeAlias", 1, nullptr, 0, dtr);
  CDataType_Void dtv("void");
  const struct {
    const CDataType *pdt;
    SLONG slSize;
  } aCases[] = {
      {&dtpValue, 8}, {&dtrValue, 8}, {&dtsa, 16}, {&dtssa, 24}, {&dtdc, 24},
      {&dtsp, 8},     {&dth, 4},      {&dttd, 4},  {&dtv, 0},
  };
  for (const auto &c : aCases) EXPECT_EQ(c.pdt->dt_slSize, c.slSize) << c.pdt->dt_idName.GetText();
  EXPECT_EQ(dtv.dt_slVersion, 1);
}

TEST(DataTypeRecords, TwinIsReleasedWithEitherRecord) {
  CDataType_Simple dtsKept("Kept", 1, nullptr, 0, 4);
  {
    CDataType_Simple dtsStored("Kept", 1, nullptr, DTF_STORED, 4);
    // The twins are linked by hand in both directions. When dtsStored leaves the scope, its
    // destructor has to turn dtsKept back into its own twin, or dtsKept would point at a dead
    // record.
    dtsStored.dt_pdtTwin = &dtsKept;
    dtsKept.dt_pdtTwin = &dtsStored;
  }
  EXPECT_EQ(dtsKept.dt_pdtTwin, &dtsKept);
}

TEST(DataTypeRef, ResolvesByNameOnFirstUseAndRetries) {
  EXPECT_TRUE(CDataTypeRef().IsEmpty());
  EXPECT_TRUE(CDataTypeRef(static_cast<const char *>(nullptr)).IsEmpty());
  EXPECT_EQ(CDataTypeRef().GetName(), IDENT());

  const CDataTypeRef dtr("LateType");
  EXPECT_FALSE(dtr.IsEmpty());
  // A failed lookup must not be remembered: the same reference has to find the record once it is
  // registered below.
  EXPECT_EQ(dtr.Resolve(), nullptr);
  CDataType_Simple *pdts = NewTypeRecord<CDataType_Simple>("LateType", 1, nullptr, 0UL, 4);
  mdRegisterDataType(pdts);
  EXPECT_EQ(dtr.Resolve(), pdts);

  const CDataTypeRef dtrPointer(pdts);
  // A reference made from a pointer leaves dtr_idName empty, and GetName takes the name from the
  // record instead.
  EXPECT_EQ(dtrPointer.dtr_idName, IDENT());
  EXPECT_STREQ(dtrPointer.GetName().GetText(), "LateType");
}

TEST(DataTypeRef, ResolveOrThrowNamesTheType) {
  try {
    CDataTypeRef("NoSuchType").ResolveOrThrow();
    FAIL();
  } catch (const QuorvelEngine::CException &ex) {
    EXPECT_STREQ(ex.GetMessage(), "Cannot resolve type 'NoSuchType'");
  }
}

TEST(DataTypeStruct, HintKeysIgnoreCase) {
  CDataType_Struct dts;
  dts.dts_ahntHints.New(2);
  dts.dts_ahntHints[0].hnt_strKey = "editor";
  dts.dts_ahntHints[0].hnt_strValue = "grid";
  dts.dts_ahntHints[1].hnt_strKey = "color";
  dts.dts_ahntHints[1].hnt_strValue = "red";
  EXPECT_STREQ(dts.GetHint("COLOR").Text(), "red");
  EXPECT_STREQ(dts.GetHint("Editor").Text(), "grid");
  // An absent, empty or null key gives an empty string, so the result can be used without a check.
  EXPECT_STREQ(dts.GetHint("size").Text(), "");
  EXPECT_STREQ(dts.GetHint("").Text(), "");
  EXPECT_STREQ(dts.GetHint(nullptr).Text(), "");
}

TEST(DataTypeFunctions, BuilderFillsSlotsOfSingleBitsOnly) {
  const MetaFunctionEntry amfe[] = {
      {0x3, reinterpret_cast<MetaCode>(&Nothing)},
      {0x10, reinterpret_cast<MetaCode>(&Nothing)},
      {0x400000, reinterpret_cast<MetaCode>(&Nothing)},
      mdOperation<MDF_NEW>(&NewNothing),
      mdOperation<MDF_CLEAR>(&Nothing),
      {0, nullptr},
  };
  const CDataTypeFunctions *pdtf = mdMakeFunctions(amfe);
  EXPECT_EQ(pdtf->Get<MDS_NEW>(), &NewNothing);
  EXPECT_EQ(pdtf->Get<MDS_CLEAR>(), &Nothing);
  // 0x3 has two bits and 0x400000 names no slot, so both entries are dropped. 0x10 stays although
  // no typed getter is used for it.
  EXPECT_EQ(pdtf->GetFlags(), ULONG(MDF_NEW | MDF_CLEAR | 0x10));
  EXPECT_EQ(mdSlotOfFunctionFlag(0x200000), 21);
  EXPECT_EQ(mdSlotOfFunctionFlag(0x3), -1);
  // Every single bit, none and pairs: the slot the flag names, or none.
  for (ULONG ulBit = 0; ulBit < 32; ulBit++) {
    // For bit 0 the second value is still a single bit, and for bit 31 the third one is, so the
    // pairs also cover a flag joined with itself.
    for (const ULONG ulFlag : {1u << ulBit, (1u << ulBit) | 1u, (1u << ulBit) | 0x80000000u}) {
      EXPECT_EQ(mdSlotOfFunctionFlag(ulFlag), QuorvelEngine::SlotOfFlag(ulFlag)) << ulFlag;
    }
  }
  EXPECT_EQ(mdSlotOfFunctionFlag(0), -1);
  // No type took the table.
  memAccountFree(const_cast<CDataTypeFunctions *>(pdtf), mdGetType<CDataTypeFunctions>());
  memFree(const_cast<CDataTypeFunctions *>(pdtf));
}

TEST(DataTypeRecords, RecordsAndArraysAreChargedToTheirClasses) {
  mdRegisterBuiltInTypes();
  CDataType *pdtStruct = mdFindDataTypeByName("CDataType_Struct");
  CDataType *pdtMember = mdFindDataTypeByName("CDataType_StructMember");
  // Other records of these classes may be alive, so the counts are compared with those taken here
  // and not with zero.
  const SLONG ctStructs = pdtStruct->dt_mcMemory.dtm_ctLive;
  const SLONG ctMembers = pdtMember->dt_mcMemory.dtm_ctLive;
  CDataType_Struct *pdts = NewKeptTypeRecord<CDataType_Struct>();
  pdts->dts_asmMembers.New(3);
  EXPECT_EQ(pdtStruct->dt_mcMemory.dtm_ctLive, ctStructs + 1);
  EXPECT_EQ(pdtMember->dt_mcMemory.dtm_ctLive, ctMembers + 3);
  EXPECT_EQ(pdts->mdGetDataType(), pdtStruct);
  // Deleting the record also releases its array of three members, which is charged to the member
  // class and not to the struct.
  memDeleteObject(pdts);
  EXPECT_EQ(pdtStruct->dt_mcMemory.dtm_ctLive, ctStructs);
  EXPECT_EQ(pdtMember->dt_mcMemory.dtm_ctLive, ctMembers);
}
