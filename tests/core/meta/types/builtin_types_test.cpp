/*
 * Verifies the type records that mdRegisterBuiltInTypes creates: their kinds, sizes, flags,
 * aliases and enum names, and the per-type functions that create, assign, clear and delete values.
 * Records are looked up by name and are shared by the whole process, as are their memory counters.
 * Linking through mdUpdateDataTypes changes the records, so tests that need the state left by
 * registration run in a fresh process. Counter checks mostly compare against a value read
 * beforehand.
 */
#include "core/meta/types/builtin_types.h"

#include <gtest/gtest.h>

#include "core/memory/memory.h"
#include "core/meta/types/builtin_records.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/generic_operations.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/types/target_platforms.h"
#include "core/meta/types/trans_string.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_registry.h"
#include "tests/core/meta/meta_test_support.h"
#include "tests/support/console_capture.h"
#include "tests/support/fresh_process.h"

namespace {
class BuiltinTypes : public ::testing::Test {
protected:
  void SetUp() override { mdRegisterBuiltInTypes(); }
};

// A missing name is recorded as a failure but does not stop the test, so null can come back; the
// table loops assert on the result before they dereference it.
CDataType *Find(const char *strName) {
  CDataType *pdt = mdFindDataTypeByName(strName);
  EXPECT_NE(pdt, nullptr) << strName;
  return pdt;
}
}  // namespace

TEST_F(BuiltinTypes, KindsAndSizesOnThisHost) {
  // The records as registration leaves them, before any update links them.
  ExpectInFreshProcess([] {
    // Sizes written with sizeof follow the host, while fixed numbers must hold everywhere. The
    // plain flag is expected only on the numeric types here: EPlatform and other composite records
    // are still without it, because linking is what grants it to them later.
    const struct {
      const char *strName;
      SLONG slKind;
      SLONG slSize;
      bool bPlain;
    } aCases[] = {
        {"CDataType_Struct", DTT_SIMPLE, SLONG(sizeof(CDataType_Struct)), false},
        {"CString", DTT_SIMPLE, SLONG(sizeof(CString)), false},
        {"CString&", DTT_REFERENCE, SLONG(sizeof(void *)), false},
        {"CTransString", DTT_STRUCT, SLONG(sizeof(CTransString)), false},
        {"CHAR", DTT_SIMPLE, 1, true},
        {"SWORD", DTT_SIMPLE, 2, true},
        {"ULONG", DTT_SIMPLE, 4, true},
        {"SQUAD", DTT_SIMPLE, 8, true},
        {"DOUBLE", DTT_SIMPLE, 8, true},
        {"IDENT", DTT_SIMPLE, SLONG(sizeof(IDENT)), false},
        {"void", DTT_VOID, 0, false},
        {"void*", DTT_POINTER, SLONG(sizeof(void *)), false},
        {"Unknown", DTT_UNKNOWN, 0, false},
        {"ZVPoint", DTT_STRUCT, 8, false},
        {"CObject", DTT_STRUCT, SLONG(sizeof(CObject)), false},
        {"CTypePtr", DTT_STRUCT, SLONG(sizeof(void *)), false},
        {"CMetaHandle", DTT_STRUCT, SLONG(sizeof(CMetaHandle)), false},
        {"EPlatform", DTT_VALUEFIELD, 4, false},
    };
    for (const auto &c : aCases) {
      const CDataType *pdt = Find(c.strName);
      ASSERT_NE(pdt, nullptr);
      EXPECT_EQ(pdt->dt_slKind, c.slKind) << c.strName;
      EXPECT_EQ(pdt->dt_slSize, c.slSize) << c.strName;
      EXPECT_EQ((pdt->dt_ulFlags & DTF_PLAIN) != 0, c.bPlain) << c.strName;
    }
    EXPECT_EQ(Find("EPlatform")->dt_slVersion, 0);
    EXPECT_EQ(Find("ZVPoint")->dt_slVersion, 1);
    EXPECT_EQ(mdGetVoidType(), Find("void"));
    EXPECT_EQ(mdGetUnknownType(), Find("Unknown"));
    EXPECT_EQ(mdGetType<CString>(), Find("CString"));
  });
}

TEST_F(BuiltinTypes, AliasesOfTheIntegers) {
  const struct {
    const char *strAlias;
    const char *strAliased;
  } aCases[] = {{"INDEX", "SLONG"}, {"BOOL", "SLONG"}, {"PIX", "SLONG"}, {"COLOR", "ULONG"}};
  for (const auto &c : aCases) {
    const CDataType *pdt = Find(c.strAlias);
    ASSERT_NE(pdt, nullptr);
    EXPECT_EQ(pdt->dt_slKind, DTT_TYPEDEF) << c.strAlias;
    EXPECT_EQ(pdt->dt_slSize, 4) << c.strAlias;
    // An alias has a record of its own and refers to its target by a reference that must resolve
    // to the very record found by name, so BOOL leads to the SLONG record and not to a copy. The
    // cast relies on the kind checked above.
    EXPECT_EQ(static_cast<const CDataType_Typedef *>(pdt)->dti_dtrElement.Resolve(), Find(c.strAliased));
  }
}

TEST_F(BuiltinTypes, PlatformNames) {
  const IDENT idPlatform = IDENT::FromText("EPlatform");
  EXPECT_STREQ(mdGetValueFieldName(idPlatform, PLA_PC).Text(), "PLA_PC");
  EXPECT_STREQ(mdGetValueFieldName(idPlatform, PLA_XBOX).Text(), "PLA_XBOX");
  // Values with no entry give an empty name instead of an error, and so do a type that is not an
  // enum and a name that is not registered.
  EXPECT_STREQ(mdGetValueFieldName(idPlatform, 3).Text(), "");
  EXPECT_STREQ(mdGetValueFieldName(idPlatform, 0).Text(), "");
  EXPECT_STREQ(mdGetValueFieldName(IDENT::FromText("SLONG"), 1).Text(), "");
  EXPECT_STREQ(mdGetValueFieldName(IDENT::FromText("NoSuchEnum"), 1).Text(), "");
  const CDataType_ValueField *pdtvf = static_cast<const CDataType_ValueField *>(Find("EPlatform"));
  EXPECT_EQ(pdtvf->dtvf_ulFlagSet, 1u);
  // Stops the test before entry 3 is read if the list is shorter. Position and value are different
  // things: index 3 holds the Xbox entry, though looking up the value 3 above finds no name.
  ASSERT_EQ(pdtvf->dtvf_avfeEntries.Count(), 5);
  EXPECT_STREQ(pdtvf->dtvf_avfeEntries[3].vfe_strDescription.Text(), "Xbox");
}

TEST_F(BuiltinTypes, StringArraysAreCountedAndReleased) {
  CDataType *pdtString = Find("CString");
  // A copy, not a reference, so it keeps the counters as they were before the array is allocated.
  const CDataTypeMemory mcBefore = pdtString->dt_mcMemory;
  const CMetaPointer mp = pdtString->dt_pdtfFunctions->Get<MDS_NEW>()(pdtString, 3);
  ASSERT_NE(mp.mp_pvObject, nullptr);
  CString *astr = static_cast<CString *>(mp.mp_pvObject);
  EXPECT_EQ(memArrayWord(astr), 3u);
  EXPECT_TRUE(astr[2].IsEmpty());
  // Gives one element a text buffer of its own, so the byte counter returns to its start only if
  // deletion destroys the elements as well as the array block.
  astr[1] = "kept in a buffer charged to CString";
  EXPECT_EQ(pdtString->dt_mcMemory.dtm_ctArrays, mcBefore.dtm_ctArrays + 1);
  // The last argument is 1 although the array holds 3 strings; the live, array and byte counters
  // must still all return to the snapshot.
  pdtString->dt_pdtfFunctions->Get<MDS_DELETE>()(pdtString, astr, 1);
  EXPECT_EQ(pdtString->dt_mcMemory.dtm_ctLive, mcBefore.dtm_ctLive);
  EXPECT_EQ(pdtString->dt_mcMemory.dtm_ctArrays, mcBefore.dtm_ctArrays);
  EXPECT_EQ(pdtString->dt_mcMemory.dtm_slBytes, mcBefore.dtm_slBytes);
}

TEST_F(BuiltinTypes, ValueOperations) {
  CDataType *pdtTrans = Find("CTransString");
  const CDataTypeFunctions &dtf = *pdtTrans->dt_pdtfFunctions;
  CTransString tsSource;
  tsSource.ts_strValue = "Hello";
  // Only the value was assigned, so the 8 characters of the header come from default construction.
  EXPECT_EQ(tsSource.ts_strHeader.Length(), 8);
  alignas(CTransString) unsigned char aub[sizeof(CTransString)];
  // The object is built in raw local storage, so it has to be constructed before the assignment
  // and ended with MDS_DESTRUCT rather than MDS_DELETE, which also releases memory.
  dtf.Get<MDS_CONSTRUCT>()(pdtTrans, aub);
  CTransString &ts = *reinterpret_cast<CTransString *>(aub);
  dtf.Get<MDS_ASSIGN>()(pdtTrans, &ts, pdtTrans, &tsSource, 0);
  EXPECT_STREQ(ts.ts_strValue.Text(), "Hello");
  EXPECT_STREQ(ts.ts_strHeader.Text(), tsSource.ts_strHeader.Text());
  dtf.Get<MDS_CLEAR>()(pdtTrans, &ts);
  EXPECT_TRUE(ts.ts_strHeader.IsEmpty() && ts.ts_strValue.IsEmpty());
  dtf.Get<MDS_DESTRUCT>()(pdtTrans, &ts);

  CDataType *pdtTypePtr = Find("CTypePtr");
  // A count of -1 asks for a single object rather than an array, and the matching delete passes -1
  // too.
  const CMetaPointer mp = pdtTypePtr->dt_pdtfFunctions->Get<MDS_NEW>()(pdtTypePtr, -1);
  EXPECT_EQ(static_cast<CTypePtr *>(mp.mp_pvObject)->tp_pdtType, nullptr);
  pdtTypePtr->dt_pdtfFunctions->Get<MDS_DELETE>()(pdtTypePtr, mp.mp_pvObject, -1);
}

TEST_F(BuiltinTypes, AllLinkAndOnlyPlainRecordsGetThePlainFlag) {
  {
    // The capture lives only in this block, around the update, and its text is shown if some type
    // failed to link.
    CConsoleCapture cc;
    mdUpdateDataTypes();
    EXPECT_EQ(cc.Count("Can't update type"), 0u) << cc.Text();
  }
  EXPECT_FALSE(Find("CTransString")->dt_ulFlags & DTF_PLAIN);
  EXPECT_TRUE(Find("ZVRect")->dt_ulFlags & DTF_PLAIN);
  EXPECT_TRUE(Find("BOOL")->dt_ulFlags & DTF_PLAIN);
  // Linking has changed this flag: the same record was not plain straight after registration.
  EXPECT_TRUE(Find("EPlatform")->dt_ulFlags & DTF_PLAIN);
  EXPECT_FALSE(Find("CSmartObject")->dt_ulFlags & DTF_PLAIN);
}

TEST_F(BuiltinTypes, UntypedMemoryAndStringsAreChargedToTheirTypes) {
  CDataType *pdtUnknown = Find("Unknown");
  const SLONG ctUnknown = pdtUnknown->dt_mcMemory.dtm_ctLive;
  void *pv = memAllocate(32, nullptr);
  EXPECT_EQ(pdtUnknown->dt_mcMemory.dtm_ctLive, ctUnknown + 1);
  // Accounting is a separate call from releasing the memory, and it gets the same null type as the
  // allocation so that the charge is taken off Unknown.
  memAccountFree(pv, nullptr);
  memFree(pv);
  EXPECT_EQ(strGetStringDataType(), Find("CString"));
}

TEST_F(BuiltinTypes, RegisteringAgainChangesNothing) {
  // Only the built-in types, before any declaration adds its own.
  ExpectInFreshProcess([] {
    // The count is taken before the second registration, so it also serves for the total below: 23
    // + 2 + 1 + 11 + 4 and 11 single types make 52, plus 4 resource types. A new built-in type
    // must be added to that sum.
    const INDEX ctTypes = mdGetDataTypeList().Count();
    mdRegisterBuiltInTypes();
    EXPECT_EQ(mdGetDataTypeList().Count(), ctTypes);
    // 23 records, 2 strings, CTransString, 11 numbers, 4 aliases, IDENT, void,
    // void*, Unknown, ZVPoint, CObject, CSmartObject, ZVRect, CTypePtr,
    // CMetaHandle, EPlatform; CResourceName, CResourceFile, CResourceCustomData
    // and CResource.
    EXPECT_EQ(ctTypes, 52 + 4);
  });
}

TEST_F(BuiltinTypes, EmptyObjectArraysAreReleasedAgainstTheGivenType) {
  CDataType *pdtObject = Find("CObject");
  // Builds an array block by hand with a header and no elements. The element pointer therefore
  // points just past the header, and the stored count must be set to 0 before deletion. With no
  // element to tell the type, the release has to be charged to the type passed in.
  void *pvBlock = memAllocateArray(MEM_ARRAY_HEADER, 0, pdtObject);
  UBYTE *pubElements = static_cast<UBYTE *>(pvBlock) + MEM_ARRAY_HEADER;
  memArrayWord(pubElements) = 0;
  EXPECT_EQ(pdtObject->dt_mcMemory.dtm_ctArrays, 1);
  mdDeleteObjectGeneric(pdtObject, pubElements, 0);
  EXPECT_EQ(pdtObject->dt_mcMemory.dtm_ctArrays, 0);
}
