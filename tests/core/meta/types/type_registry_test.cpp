/*
 * Exercises the type registry, the ident hash table behind name lookups, and type linking. Small
 * helpers build bare records, which a test either registers or hands straight to Link; a type that
 * another one names by text has to be registered before that other one is linked. Link failures
 * are checked both by the returned value and by the console lines, which CConsoleCapture limits to
 * the running test. The table tests use local IDENT variables as records and compare them by
 * address.
 */
#include "core/meta/types/type_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ident/ident_table.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/ident_hash_table.h"
#include "core/meta/types/type_linking.h"
#include "tests/core/meta/meta_test_support.h"
#include "tests/support/console_capture.h"

namespace {
CDataType_Simple *NewSimple(const char *strName, SLONG slSize = 4, ULONG ulFlags = DTF_PLAIN) {
  return NewTypeRecord<CDataType_Simple>(strName, 1, nullptr, ulFlags, slSize);
}

// Without strBase the reference is built from a null text and the class has no base. A base given
// by name is looked up later, at link time, so it need not exist yet.
CDataType_Struct *NewClass(const char *strName, SLONG slSize, const char *strBase = nullptr) {
  return NewTypeRecord<CDataType_Struct>(strName, 1, nullptr, 0UL, slSize, CDataTypeRef(strBase));
}

CDataType_Function *NewMemberFunction(const char *strName, const char *strOwner) {
  return NewTypeRecord<CDataType_Function>(strName, 0, nullptr, 0UL, CDataTypeRef(strOwner), CDataTypeRef("void"));
}

// The table holds untyped record pointers and asks this callback for their keys. Here a record is
// simply an IDENT, so the pointer itself leads to the key.
IDENT KeyOf(const void *pv) { return *static_cast<const IDENT *>(pv); }

class TypeRegistryLinking : public ::testing::Test {
protected:
  void SetUp() override { mdRegisterBuiltInTypes(); }
  static BOOL Link(CDataType *pdt) { return mdLinkDataType(CDataTypeRef(pdt), "<test>"); }
};
}  // namespace

TEST(TypeRegistry, LaterRegistrationShadowsUntilRemoved) {
  CDataType_Simple *pdtOld = NewSimple("Shadowed");
  CDataType_Simple *pdtNew = NewSimple("Shadowed");
  // Registered last so that it is the entry that moves when pdtNew is taken out of the list.
  CDataType_Simple *pdtOther = NewSimple("Other");
  mdRegisterDataType(pdtOld);
  mdRegisterDataType(pdtNew);
  mdRegisterDataType(pdtOther);
  EXPECT_EQ(mdFindDataTypeByName("Shadowed"), pdtNew);

  CDynamicContainer<CDataType> &cdt = mdGetDataTypeList();
  // The index has to be read before the removal, because afterwards the slot belongs to another
  // type.
  const INDEX iNew = cdt.Find(pdtNew);
  mdUnregisterDataType(pdtNew);
  EXPECT_EQ(mdFindDataTypeByName("Shadowed"), pdtOld);
  // The last registered type took the removed one's place.
  EXPECT_EQ(cdt[iNew], pdtOther);
  const INDEX ctTypes = cdt.Count();
  // Removing a type that is no longer listed must change nothing, hence the unchanged count.
  mdUnregisterDataType(pdtNew);
  EXPECT_EQ(cdt.Count(), ctTypes);
}

TEST(TypeRegistry, FormerNamesFindClassesOnly) {
  CDataType_Struct *pdts = NewClass("CHybridBodyTemplate", 8);
  pdts->dts_idFormerName = IDENT::FromText("CHibridBodyTemplate");
  mdRegisterDataType(pdts);
  EXPECT_EQ(mdFindDataTypeByFormerName("CHibridBodyTemplate"), pdts);
  EXPECT_EQ(mdFindDataTypeByName("CHibridBodyTemplate"), nullptr);
  // The lookup for stored names accepts the former name, which the plain name lookup above
  // refuses. Its second argument turns on matching without regard to case: the lowercase current
  // name is found with TRUE only.
  EXPECT_EQ(mdFindStoredDataType("CHibridBodyTemplate", FALSE), pdts);
  EXPECT_EQ(mdFindStoredDataType("chybridbodytemplate", FALSE), nullptr);
  EXPECT_EQ(mdFindStoredDataType("chybridbodytemplate", TRUE), pdts);
  mdUnregisterDataType(pdts);
  EXPECT_EQ(mdFindDataTypeByFormerName("CHibridBodyTemplate"), nullptr);
}

TEST(TypeRegistry, EmptyNamesFindNothingWithoutInterning) {
  // Touches the registry before counting, so that idents made by its first use cannot be mistaken
  // for ones made by the empty lookups.
  mdGetDataTypeList();
  const INDEX ctIdents = identGetTableStats().its_ctIdents;
  EXPECT_EQ(mdFindDataTypeByName(nullptr), nullptr);
  EXPECT_EQ(mdFindDataTypeByName(""), nullptr);
  EXPECT_EQ(mdFindDataTypeByFormerName(static_cast<const char *>(nullptr)), nullptr);
  EXPECT_EQ(identGetTableStats().its_ctIdents, ctIdents);
}

TEST(TypeRegistry, IdentTableChainsMoveFoundRecordsToTheFront) {
  // One bucket: every key shares a chain.
  CIdentHashTable iht;
  iht.Init(1, 1, 1, &KeyOf);
  IDENT aid[4] = {IDENT::FromText("k0"), IDENT::FromText("k1"), IDENT::FromText("k2"), IDENT::FromText("k3")};
  // The loop variable must be a reference: the table keeps the address, and the checks below
  // expect the addresses of the array's elements.
  for (IDENT &id : aid) iht.Add(&id);
  EXPECT_EQ(iht.Count(), 4);
  // With a single bucket, node 0 is its head, and the node's ihn_iValue is an index into
  // iht_stRecords. That is how the next check sees that Find moved k0 forward.
  EXPECT_EQ(iht.Find(aid[0]), &aid[0]);
  // The found record is now the bucket head.
  EXPECT_EQ(iht.iht_stRecords[iht.iht_ihtIndex.iht_aihnNodes[0].ihn_iValue], &aid[0]);
  // Removal goes by record address. The second call finds nothing and returns FALSE, and the other
  // three records must remain reachable through the shared chain.
  EXPECT_TRUE(iht.Remove(&aid[2]));
  EXPECT_FALSE(iht.Remove(&aid[2]));
  EXPECT_EQ(iht.Find(aid[2]), nullptr);
  for (INDEX i : {0, 1, 3}) EXPECT_EQ(iht.Find(aid[i]), &aid[i]);
  EXPECT_EQ(iht.Find(IDENT::FromText("k4")), nullptr);
}

TEST(TypeRegistry, AnEmptiedIdentTableKeepsItsStorageAndWorksAsANewOne) {
  CIdentHashTable iht;
  iht.Init(3, 2, 2, &KeyOf);
  IDENT aid[8];
  for (INDEX i = 0; i < 8; i++) {
    aid[i] = IDENT::FromText(("e" + std::to_string(i)).c_str());
    iht.Add(&aid[i]);
  }
  // One removal comes first, so that Empty meets a table that has already given a record back; the
  // free count must still end at 0.
  EXPECT_TRUE(iht.Remove(&aid[5]));
  // The address of the node array is kept to show that Empty reuses the storage instead of
  // allocating it anew.
  const IndexHashNode *pihnStorage = iht.iht_ihtIndex.iht_aihnNodes.ssa_saStorage.sa_pArray;
  iht.Empty();
  EXPECT_EQ(iht.Count(), 0);
  EXPECT_EQ(iht.iht_stRecords.Count(), 0);
  EXPECT_EQ(iht.iht_stRecords.CountFree(), 0);
  EXPECT_EQ(iht.iht_ihtIndex.iht_aihnNodes.ssa_saStorage.sa_pArray, pihnStorage);
  for (INDEX i = 0; i < 8; i++) EXPECT_EQ(iht.Find(aid[i]), nullptr);
  // Records go in from the first slot, as in a new table.
  for (INDEX i : {6, 1, 5}) iht.Add(&aid[i]);
  EXPECT_EQ(iht.iht_stRecords[0], &aid[6]);
  for (INDEX i : {6, 1, 5}) EXPECT_EQ(iht.Find(aid[i]), &aid[i]);
  EXPECT_EQ(iht.Find(aid[0]), nullptr);
  EXPECT_EQ(iht.Count(), 3);
}

TEST(TypeRegistry, IdentTablesCountARecordWithoutReorderingEqualKeys) {
  CIdentHashTable iht;
  iht.Init(1, 1, 1, &KeyOf);
  // Two records with one key, the older one held twice.
  IDENT aid[3] = {IDENT::FromText("same"), IDENT::FromText("same"), IDENT::FromText("other")};
  // Record 0 goes in twice and record 1 has an equal key, so the counts 2 and 1 below show that
  // CountRecord compares addresses and not keys.
  for (INDEX i : {0, 0, 1, 2}) iht.Add(&aid[i]);
  const struct {
    INDEX iRecord;
    INDEX ct;
  } acs[] = {{0, 2}, {1, 1}, {2, 1}};
  for (const auto &c : acs) EXPECT_EQ(iht.CountRecord(&aid[c.iRecord]), c.ct) << c.iRecord;
  // The newest of the equal keys is still found first.
  EXPECT_EQ(iht.Find(aid[0]), &aid[1]);
  // Takes out one of the two entries of record 0, so its count drops from 2 to 1.
  EXPECT_TRUE(iht.Remove(&aid[0]));
  EXPECT_EQ(iht.CountRecord(&aid[0]), 1);
  IDENT idAbsent = IDENT::FromText("absent");
  EXPECT_EQ(iht.CountRecord(&idAbsent), 0);
}

TEST_F(TypeRegistryLinking, EmptyAndUndeclaredReferencesFail) {
  CConsoleCapture cc;  // this test's lines only
  EXPECT_FALSE(mdLinkDataType(CDataTypeRef(), "Somewhere"));
  EXPECT_FALSE(mdLinkDataType(CDataTypeRef("NoSuchType"), "Elsewhere"));
  const std::string strLog = cc.Text();
  EXPECT_NE(strLog.find("NULL type: used by Somewhere\n"), std::string::npos);
  EXPECT_NE(strLog.find("Undeclared type: NoSuchType used by Elsewhere\n"), std::string::npos);
}

TEST_F(TypeRegistryLinking, PlainWhenMemberSizesAddUp) {
  // A class is plain when its member sizes add up to its own size and each member is plain and
  // saved. Two SLONGs fill 4 + 4 = 8 bytes; size 12 leaves 4 bytes unaccounted for. The CString
  // row adds up exactly and still fails because of its member's type.
  const struct {
    const char *strCase;
    SLONG slSize;
    ULONG ulSecondFlags;
    const char *strSecondType;
    bool bPlain;
  } aCases[] = {
      {"exact", 8, 0, "SLONG", true},
      {"padding", 12, 0, "SLONG", false},
      {"dontsave", 8, SMF_DONTSAVE, "SLONG", false},
      {"temporary", 8, SMF_TEMPORARY, "SLONG", false},
      {"string", 4 + SLONG(sizeof(CString)), 0, "CString", false},
  };
  for (const auto &c : aCases) {
    // The case label doubles as the type's name, so each row links a type of its own.
    CDataType_Struct *pdts = NewClass(c.strCase, c.slSize);
    pdts->AddMember(CDataTypeRef("SLONG"), "m_a", "1", 0, 0);
    pdts->AddMember(CDataTypeRef(c.strSecondType), "m_b", "2", 4, c.ulSecondFlags);
    EXPECT_TRUE(Link(pdts)) << c.strCase;
    EXPECT_EQ((pdts->dt_ulFlags & DTF_PLAIN) != 0, c.bPlain) << c.strCase;
    EXPECT_TRUE(pdts->dt_ulFlags & DTF_LINKED) << c.strCase;
  }
  // The base counts like a member.
  CDataType_Struct *pdtsBase = NewClass("PlainBase", 4);
  pdtsBase->AddMember(CDataTypeRef("SLONG"), "pb_sl", "1", 0, 0);
  mdRegisterDataType(pdtsBase);
  // The base's 4 bytes and the FLOAT's 4 make up the 8 bytes of the class. The base is given by
  // name only, which is why it was registered first.
  CDataType_Struct *pdtsDerived = NewClass("PlainDerived", 8, "PlainBase");
  pdtsDerived->AddMember(CDataTypeRef("FLOAT"), "pd_f", "1", 4, 0);
  EXPECT_TRUE(Link(pdtsDerived));
  EXPECT_TRUE(pdtsDerived->dt_ulFlags & DTF_PLAIN);
}

TEST_F(TypeRegistryLinking, ArraysAndAliasesTakePlainFromTheirElement) {
  CDataType_Array *pdta = NewTypeRecord<CDataType_Array>();
  pdta->dti_dtrElement = CDataTypeRef("SLONG");
  CDataType_Typedef *pdttd = NewTypeRecord<CDataType_Typedef>();
  pdttd->dti_dtrElement = CDataTypeRef("CString");
  EXPECT_TRUE(Link(pdta));
  EXPECT_TRUE(Link(pdttd));
  EXPECT_TRUE(pdta->dt_ulFlags & DTF_PLAIN);
  EXPECT_FALSE(pdttd->dt_ulFlags & DTF_PLAIN);
}

TEST_F(TypeRegistryLinking, EditMembersAreSkippedWithoutEditData) {
  CDataType_Struct *pdts = NewClass("WithEditMember", 4);
  // The member's type does not exist, so linking can succeed only by passing over the member. With
  // md_bKeepEditData set, the same declaration fails below.
  pdts->AddMember(CDataTypeRef("NoSuchEditType"), "we_x", "1", 0, SMF_EDIT);
  EXPECT_TRUE(Link(pdts));

  CConsoleCapture cc;
  md_bKeepEditData = TRUE;
  CDataType_Struct *pdtsKept = NewClass("WithKeptEditMember", 4);
  pdtsKept->AddMember(CDataTypeRef("NoSuchEditType"), "wk_x", "1", 0, SMF_EDIT);
  EXPECT_FALSE(Link(pdtsKept));
  // The switch is global, so it is put back before the tests that follow can see it.
  md_bKeepEditData = FALSE;
  EXPECT_NE(cc.Text().find("Undeclared type: NoSuchEditType used by WithKeptEditMember::wk_x\n"), std::string::npos);
}

TEST_F(TypeRegistryLinking, LinkingTwiceReportsOnce) {
  // Only this test's lines: an earlier run of it logged the same.
  CConsoleCapture cc;
  CDataType_Struct *pdts = NewClass("Orphan", 4, "MissingBase");
  EXPECT_FALSE(Link(pdts));
  // A second link of the same type returns TRUE even though the first failed. TRUE therefore does
  // not prove that a type's references were all found.
  EXPECT_TRUE(Link(pdts));
  EXPECT_EQ(CountOccurrences(cc.Text(), "Orphan is derived from undeclared type MissingBase\n"), 1u);
}

TEST_F(TypeRegistryLinking, BaseMustBeAClassAndKeepTheDynamicPointer) {
  CConsoleCapture cc;  // this test's lines only
  CDataType_Struct *pdtsOnSimple = NewClass("OnSimple", 8, "SLONG");
  EXPECT_FALSE(Link(pdtsOnSimple));

  CDataType_Struct *pdtsObjectBase = NewClass("ObjectBase", 8);
  pdtsObjectBase->dts_ulFunctionFlags = MDF_DYNAMICPOINTER | MDF_DELETE;
  mdRegisterDataType(pdtsObjectBase);
  CDataType_Struct *pdtsForgetful = NewClass("Forgetful", 16, "ObjectBase");
  // The base has MDF_DYNAMICPOINTER and this class lacks it, which is enough to fail; Faithful
  // differs only in carrying the flag.
  pdtsForgetful->dts_ulFunctionFlags = MDF_DELETE;
  EXPECT_FALSE(Link(pdtsForgetful));
  CDataType_Struct *pdtsFaithful = NewClass("Faithful", 16, "ObjectBase");
  pdtsFaithful->dts_ulFunctionFlags = MDF_DYNAMICPOINTER | MDF_DELETE;
  EXPECT_TRUE(Link(pdtsFaithful));

  const std::string strLog = cc.Text();
  EXPECT_NE(strLog.find("OnSimple is derived from SLONG, but that is not a class/struct\n"), std::string::npos);
  EXPECT_NE(strLog.find("Forgetful doesn't override virtual function mdGetDataType() inherited from ObjectBase\n"),
            std::string::npos);
}

TEST_F(TypeRegistryLinking, MemberFunctionsAreNumberedAfterTheBases) {
  CDataType_Struct *pdtsBase = NewClass("Numbered", 8);
  CDataType_Struct *pdtsDerived = NewClass("NumberedMore", 8, "Numbered");
  mdRegisterDataType(pdtsBase);
  CDataType_Function *apdtfn[5];
  // Functions 0 and 1 belong to the base and 2 to 4 to the derived class, so the array position
  // equals the member index expected after linking.
  for (INDEX i = 0; i < 5; i++) {
    apdtfn[i] = NewMemberFunction(i < 2 ? "mdBase" : "mdDerived", i < 2 ? "Numbered" : "NumberedMore");
  }
  pdtsBase->dts_adtrMemberFunctions.New(2);
  pdtsDerived->dts_adtrMemberFunctions.New(3);
  for (INDEX i = 0; i < 2; i++) pdtsBase->dts_adtrMemberFunctions[i] = CDataTypeRef(apdtfn[i]);
  for (INDEX i = 0; i < 3; i++) pdtsDerived->dts_adtrMemberFunctions[i] = CDataTypeRef(apdtfn[2 + i]);
  // Only the derived class is linked here. The base's functions get 0 and 1 because linking
  // reaches the base through its name.
  EXPECT_TRUE(Link(pdtsDerived));
  for (INDEX i = 0; i < 5; i++) EXPECT_EQ(apdtfn[i]->dtfn_slMemberIndex, i) << i;
}

TEST_F(TypeRegistryLinking, SecondVoidIsReportedWhenUpdating) {
  CConsoleCapture cc;  // this test's lines only
  // SetUp has already registered a void and an unknown type, so these become the second instances
  // and are refused by name. The last check makes sure that the first void is not refused too.
  mdRegisterDataType(NewTypeRecord<CDataType_Void>("void2"));
  mdRegisterDataType(NewTypeRecord<CDataType_Unknown>("Unknown2"));
  mdUpdateDataTypes();
  const std::string strLog = cc.Text();
  EXPECT_NE(strLog.find("Second instance of void type found in <root>."), std::string::npos);
  EXPECT_NE(strLog.find("Second instance of unknown type found in <root>."), std::string::npos);
  EXPECT_NE(strLog.find("Can't update type void2\n"), std::string::npos);
  EXPECT_NE(strLog.find("Can't update type Unknown2\n"), std::string::npos);
  EXPECT_EQ(strLog.find("Can't update type void\n"), std::string::npos);
}

TEST_F(TypeRegistryLinking, ScriptStatesNeedAClassAndAStateBase) {
  CConsoleCapture cc;  // this test's lines only
  CDataType_ScriptState *pdtstLoose = NewTypeRecord<CDataType_ScriptState>();
  pdtstLoose->dt_idName = IDENT::FromText("Loose");
  EXPECT_FALSE(Link(pdtstLoose));
  CDataType_ScriptState *pdtst = NewTypeRecord<CDataType_ScriptState>();
  pdtst->dt_idName = IDENT::FromText("Walking");
  // This state has an owner, so the complaint about a missing class does not apply and the wrong
  // kind of base is what gets reported.
  pdtst->dtst_dtrOwner = CDataTypeRef("CObject");
  pdtst->dtst_dtrBase = CDataTypeRef("SLONG");
  EXPECT_FALSE(Link(pdtst));
  const std::string strLog = cc.Text();
  EXPECT_NE(strLog.find("State Loose is not a member of a class.\n"), std::string::npos);
  EXPECT_NE(strLog.find("Walking is derived from SLONG, but that is not a script state\n"), std::string::npos);
}
