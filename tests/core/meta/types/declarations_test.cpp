/*
 * Writes declaration blocks word by word, has mdProcessDeclarations read them, and checks the
 * types and globals that come out. A block is a flat row of words without separators, so the order
 * in which the Block helpers are chained is the format itself, and one word too many or too few
 * shifts whatever follows. Read adds the end marker and starts the reader. The registry outlives a
 * single block, so the tests use names of their own, compare counts with earlier ones, and take
 * out types that would disturb later linking.
 */
#include "core/meta/types/declarations.h"

#include "core/modules/module.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/meta/types/builtin_types.h"
#include "core/meta/types/data_type_functions.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_registry.h"
#include "tests/core/meta/meta_test_support.h"

namespace {
void DeleteSomething(CDataType *, void *, INDEX) {}
CMetaPointer PointToSomething(CDataType *pdt, void *pv) { return CMetaPointer(pdt, pv); }

// A block written word by word.
class Block {
public:
  // One word holds either a number or an address, and nothing in the block says which; the reader
  // knows it from the position.
  std::vector<MetaWord> b_aw;

  Block &W(SLONG sl) {
    // Going through intptr_t extends the sign, so -1 fills the whole word.
    b_aw.push_back(MetaWord(intptr_t(sl)));
    return *this;
  }
  Block &T(const char *str) {
    // Only the address is stored, so the text has to live at least until Read; the literals used
    // here do.
    b_aw.push_back(reinterpret_cast<MetaWord>(str));
    return *this;
  }
  Block &A(const void *pv) {
    b_aw.push_back(reinterpret_cast<MetaWord>(pv));
    return *this;
  }
  // A type reference takes two words, a tag and then a name or slot number. An empty name stands
  // for no type, as for a class without a base.
  Block &ByName(const char *str) { return W(MDR_BYNAME).T(str); }
  Block &ByIndex(SLONG sl) { return W(MDR_BYINDEX).W(sl); }
  // Entry kind, kind, index, name, version, size, flags, functions.
  Block &Header(SLONG slKind, SLONG slIndex, const char *strName, SLONG slVersion, SLONG slSize) {
    // The last two words, flags and functions, are zero for the types built here.
    return W(MDE_TYPE).W(slKind).W(slIndex).T(strName).W(slVersion).W(slSize).W(0).W(0);
  }
  Block &Container(SLONG slIndex, const char *strName, const char *strElement) {
    return Header(DTT_DYNAMICCONTAINER, slIndex, strName, 0, 24).ByName(strElement);
  }
  // A class with the given members already written by the caller after it.
  Block &ClassHead(const char *strName, SLONG slSize, const char *strBase) {
    return Header(DTT_STRUCT, 0, strName, 1, slSize).ByName(strBase).T("").T("");
  }
  // The reference to the member's type comes before these words, so callers chain ByName or
  // ByIndex first.
  Block &Member(const char *strName, const char *strID, SLONG slOffset, ULONG ulFlags) {
    return T("").T(strName).T(strID).T("").W(slOffset).W(SLONG(ulFlags)).W(0).W(0).W(0);
  }
  void Read(void) {
    b_aw.push_back(MetaWord(intptr_t(-1)));
    // The address is taken after the last push_back, since growing the vector can move its words.
    mdProcessDeclarations(b_aw.data());
  }
};

CDataType_Struct *FindClass(const char *strName) {
  // The cast is unchecked and fits only names declared with ClassHead; an unknown name gives null.
  return static_cast<CDataType_Struct *>(mdFindDataTypeByName(strName));
}

class DeclarationBlocks : public ::testing::Test {
protected:
  void SetUp() override { mdRegisterBuiltInTypes(); }
};
}  // namespace

TEST_F(DeclarationBlocks, EndMarkerAloneDeclaresNothing) {
  const INDEX ctTypes = mdGetDataTypeList().Count();
  const INDEX ctGlobals = mdGetMetaGlobals().Count();
  Block().Read();
  EXPECT_EQ(mdGetDataTypeList().Count(), ctTypes);
  EXPECT_EQ(mdGetMetaGlobals().Count(), ctGlobals);
}

TEST_F(DeclarationBlocks, FunctionListMakesTheTableAndFunctionFlags) {
  // In the last row the count 2 covers 0x3, which takes one word, and MDF_DELETE with its code. A
  // reader that expected code after 0x3 would swallow MDF_DELETE as that code and lose the
  // operation.
  const struct {
    const char *strClass;
    std::vector<MetaWord> awEntries;  // count, then the entries
    bool bTable;
    ULONG ulFlags;
  } aCases[] = {
      {"NoFunctions", {0}, false, 0},
      {"DynamicAndDelete",
       {2, MDF_DYNAMICPOINTER, reinterpret_cast<MetaWord>(&PointToSomething), MDF_DELETE,
        reinterpret_cast<MetaWord>(&DeleteSomething)},
       true,
       0xA},
      // A flag that is no operation has no code word.
      {"StrayFlag", {2, 0x3, MDF_DELETE, reinterpret_cast<MetaWord>(&DeleteSomething)}, true, MDF_DELETE},
  };
  for (const auto &c : aCases) {
    static CDataType *pdtVariable;
    // Cleared for each row, so the record of the previous class cannot satisfy the comparison
    // below.
    pdtVariable = nullptr;
    Block b;
    // The first zero is the number of members. The function list follows the third zero, and the
    // block ends with the address that receives the finished record.
    b.ClassHead(c.strClass, 8, "").W(0).W(0).W(0);
    b.b_aw.insert(b.b_aw.end(), c.awEntries.begin(), c.awEntries.end());
    b.A(&pdtVariable).Read();
    CDataType_Struct *pdts = FindClass(c.strClass);
    ASSERT_NE(pdts, nullptr) << c.strClass;
    EXPECT_EQ(pdtVariable, pdts) << c.strClass;
    EXPECT_EQ(pdts->dt_pdtfFunctions != nullptr, c.bTable) << c.strClass;
    EXPECT_EQ(pdts->dts_ulFunctionFlags, c.ulFlags) << c.strClass;
  }
  const CDataTypeFunctions *pdtf = FindClass("DynamicAndDelete")->dt_pdtfFunctions;
  EXPECT_EQ(pdtf->Get<MDS_DYNAMICPOINTER>(), &PointToSomething);
  EXPECT_EQ(pdtf->Get<MDS_DELETE>(), &DeleteSomething);
}

TEST_F(DeclarationBlocks, MembersPointAtTheirAnonymousTypes) {
  Block b;
  b.Container(0, "CDynamicContainer<CObject>", "CObject");
  b.Container(1, "CDynamicContainer<CObject>", "CObject");
  b.ClassHead("Holder", 48, "").W(2);
  // Both containers have the same text, so only the slot tells them apart. The members take the
  // slots in reverse order, the first slot 1 and the second slot 0.
  b.ByIndex(1).Member("ho_cFirst", "1", 0, SMF_OWNED);
  b.ByIndex(0).Member("ho_cSecond", "2", 24, 0x2005);
  // The last zero is an empty function list, and the null address says that no variable wants the
  // record.
  b.W(0).W(0).W(0).A(nullptr).Read();
  const CDataType_Struct *pdts = FindClass("Holder");
  ASSERT_NE(pdts, nullptr);
  ASSERT_EQ(pdts->dts_asmMembers.Count(), 2);
  const CDataType_StructMember &smFirst = pdts->dts_asmMembers[0];
  const CDataType_StructMember &smSecond = pdts->dts_asmMembers[1];
  // The pointer is read directly instead of through Resolve, which shows that reading the block
  // has already linked the member.
  const CDataType *pdtFirst = smFirst.sm_dtrType.dtr_pdtType;
  const CDataType *pdtSecond = smSecond.sm_dtrType.dtr_pdtType;
  ASSERT_NE(pdtFirst, nullptr);
  ASSERT_NE(pdtSecond, nullptr);
  EXPECT_NE(pdtFirst, pdtSecond);
  EXPECT_EQ(pdtFirst->dt_slKind, DTT_DYNAMICCONTAINER);
  EXPECT_STREQ(pdtFirst->dt_idName.GetText(), "CDynamicContainer<CObject>");
  EXPECT_STREQ(smSecond.GetName(), "ho_cSecond");
  EXPECT_STREQ(smSecond.sm_idID.GetText(), "2");
  EXPECT_EQ(smSecond.sm_slOffset, 24);
  EXPECT_EQ(smSecond.sm_ulFlags, 0x2005u);
  // Anonymous types are not registered by name.
  EXPECT_EQ(mdFindDataTypeByName("CDynamicContainer<CObject>"), nullptr);
}

TEST_F(DeclarationBlocks, SignatureIndicesBelongToTheirBlock) {
  static CDataType *apdtSignature[2];
  static SLONG aslCounters[2];
  const char *const astrNames[2] = {"tstFirstCounter", "tstSecondCounter"};
  for (INDEX i = 0; i < 2; i++) {
    Block b;
    // Both blocks use slot 0 and the name "tstCount". The empty reference is the owner, "void" the
    // return type and 3 the number of arguments.
    b.Header(DTT_FUNCTION, 0, "tstCount", 0, 0).ByName("").ByName("void").W(3);
    // Last source argument first.
    b.ByName("FLOAT").T("fZ").W(0).ByName("FLOAT").T("fY").W(0).ByName("FLOAT").T("fX").W(0);
    b.A(&apdtSignature[i]);
    // Slot 0 has to mean the signature of this very block. If slots survived from one block to the
    // next, the second counter could end up with the first signature.
    b.W(MDE_GLOBAL).T(astrNames[i]).T("").A(&aslCounters[i]).ByIndex(0).W(MGF_COMPLETION).W(0);
    b.Read();
  }
  ASSERT_NE(apdtSignature[0], nullptr);
  EXPECT_NE(apdtSignature[0], apdtSignature[1]);
  for (INDEX i = 0; i < 2; i++) {
    const CMetaGlobal *pmg = mdFindMetaGlobal(astrNames[i]);
    ASSERT_NE(pmg, nullptr);
    EXPECT_EQ(pmg->mg_dtrType.dtr_pdtType, apdtSignature[i]);
    EXPECT_EQ(pmg->mg_pvAddress, &aslCounters[i]);
    EXPECT_EQ(pmg->mg_ulFlags, ULONG(MGF_COMPLETION));
  }
  const CDataType_Function &dtfn = static_cast<const CDataType_Function &>(*apdtSignature[0]);
  ASSERT_EQ(dtfn.dtfn_aargArguments.Count(), 3);
  EXPECT_STREQ(dtfn.dtfn_aargArguments[0].arg_strName.Text(), "fZ");
  EXPECT_STREQ(dtfn.dtfn_aargArguments[2].arg_strName.Text(), "fX");
  EXPECT_EQ(mdFindDataTypeByName("tstCount"), nullptr);
}

TEST_F(DeclarationBlocks, GlobalsRecordTheRegistrationModule) {
  static BOOL bValue;
  // Read before a module is opened, so this global belongs to none. The words after the type are
  // the flags, here 6, and the number of hints.
  Block().W(MDE_GLOBAL).T("tst_bLoose").T("loose").A(&bValue).ByName("BOOL").W(6).W(0).Read();
  CModule *pmod = modCreateModule("DeclTest");
  Block().W(MDE_GLOBAL).T("tst_bOwned").T("").A(&bValue).ByName("BOOL").W(0).W(1).T("key").T("value").Read();
  // Closing the registration keeps globals read later from being booked to "DeclTest".
  modEndRegistration();
  const CMetaGlobal *pmgLoose = mdFindMetaGlobal("tst_bLoose");
  const CMetaGlobal *pmgOwned = mdFindMetaGlobal("tst_bOwned");
  ASSERT_NE(pmgLoose, nullptr);
  ASSERT_NE(pmgOwned, nullptr);
  EXPECT_EQ(pmgLoose->mg_pmodModule, nullptr);
  EXPECT_STREQ(pmgLoose->mg_idAlias.GetText(), "loose");
  EXPECT_EQ(pmgLoose->mg_ulFlags, 6u);
  EXPECT_EQ(pmgLoose->mg_slScriptCodePos, -1);
  EXPECT_EQ(pmgOwned->mg_pmodModule, pmod);
  EXPECT_EQ(pmgOwned->mg_dtrType.Resolve(), mdFindDataTypeByName("BOOL"));
  ASSERT_EQ(pmgOwned->mg_ahntHints.Count(), 1);
  EXPECT_STREQ(pmgOwned->mg_ahntHints[0].hnt_strValue.Text(), "value");
}

TEST_F(DeclarationBlocks, EnumerationIsFoundRightAfterItsBlock) {
  static CDataType *pdtVariable;
  Block b;
  // The pointer names its element before the block declares it, so the name has to be resolved
  // later and not while this entry is read.
  b.Header(DTT_POINTER, 0, "EInstallState*", 0, 8).ByName("EInstallState");
  // This entry also gives slot 0, but the enumeration has a name in the registry and must not
  // displace the pointer there: ByIndex(0) below still finds "EInstallState*".
  b.Header(DTT_VALUEFIELD, 0, "EInstallState", 0, 4).W(0).W(2);
  b.W(1).T("IST_INSTALLED").T("Installed").W(2).T("IST_REMOVED").T("Removed").A(&pdtVariable);
  // Holds the pointer, which no type of the block names otherwise.
  b.Header(DTT_TYPEDEF, 1, "EInstallStateRef", 0, 8).ByIndex(0);
  b.Read();
  const CDataType *pdt = mdFindDataTypeByName("EInstallState");
  ASSERT_NE(pdt, nullptr);
  EXPECT_EQ(pdtVariable, pdt);
  EXPECT_EQ(pdt->dt_slKind, DTT_VALUEFIELD);
  EXPECT_STREQ(mdGetValueFieldName(pdt->dt_idName, 2).Text(), "IST_REMOVED");
  EXPECT_EQ(mdFindDataTypeByName("EInstallState*"), nullptr);
  CDataType_Typedef *pdttdRef = static_cast<CDataType_Typedef *>(mdFindDataTypeByName("EInstallStateRef"));
  ASSERT_NE(pdttdRef, nullptr);
  CDataType *pdtPointer = pdttdRef->dti_dtrElement.Resolve();
  ASSERT_NE(pdtPointer, nullptr);
  EXPECT_EQ(pdtPointer->dt_idName, IDENT::FromText("EInstallState*"));
  // The pointer type is not registered by name and is reached only through the alias, so
  // pdtPointer was fetched before the alias is deleted.
  mdUnregisterDataType(pdttdRef);
  memDeleteObject(pdttdRef);
  memDeleteObject(pdtPointer);
}

TEST_F(DeclarationBlocks, UnknownKindsStopTheBlock) {
  const struct {
    SLONG slEntry;
    SLONG slKind;
    const char *strMessage;
  } aCases[] = {
      {7, 0, "Unknown declaration type encountered in declaration data.\n"},
      {MDE_TYPE, 14, "Unknown data type type encountered in declaration data.\n"},
      {MDE_TYPE, 18, "Unknown data type type encountered in declaration data.\n"},
  };
  for (const auto &c : aCases) {
    Block b;
    // DTT_SIMPLE takes just its two words, so the reader stands exactly at the damaged entry. In
    // the first row the entry kind 7 is already unknown.
    b.W(MDE_TYPE).W(DTT_SIMPLE).W(c.slEntry).W(c.slKind);
    // This entry is well formed but must not be registered: the length of an unknown entry cannot
    // be told, so the reader cannot find the start of the next one.
    b.Header(DTT_TYPEDEF, 0, "AfterDamage", 0, 4).ByName("SLONG");
    b.Read();
    EXPECT_EQ(mdFindDataTypeByName("AfterDamage"), nullptr) << c.slKind;
    EXPECT_NE(ConsoleText().find(c.strMessage), std::string::npos) << c.slKind;
  }
}

TEST_F(DeclarationBlocks, DamagedReferencesAndNullBlocksAreGuarded) {
  mdProcessDeclarations(nullptr);
  const SLONG ctPointers = mdGetType<CDataType_Pointer>()->dt_mcMemory.dtm_ctLive;
  Block b;
  // Slot -1 is outside the table. The count taken above shows that the refused record is freed and
  // not leaked.
  b.Header(DTT_POINTER, -1, "Lost*", 0, 8).ByName("Lost");
  // A reference to a slot that this block never filled.
  b.Header(DTT_TYPEDEF, 0, "ToNowhere", 0, 8).ByIndex(5);
  b.Read();
  // The record of a slot the table refuses is not kept.
  EXPECT_EQ(mdGetType<CDataType_Pointer>()->dt_mcMemory.dtm_ctLive, ctPointers);
  CDataType_Typedef *pdttd = static_cast<CDataType_Typedef *>(mdFindDataTypeByName("ToNowhere"));
  ASSERT_NE(pdttd, nullptr);
  // A reference to an unfilled slot becomes empty, and the type that holds it is registered all
  // the same.
  EXPECT_TRUE(pdttd->dti_dtrElement.IsEmpty());
  // Types that cannot be linked would fail every later update.
  mdUnregisterDataType(pdttd);
  mdUnregisterDataType(mdFindDataTypeByName("Lost*"));
  memDeleteObject(pdttd);
}
