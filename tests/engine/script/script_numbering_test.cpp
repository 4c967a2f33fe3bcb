/*
 * Checks how the script compiler finds and numbers types, functions, states and latent functions.
 * Types come either from the registry filled in SetUp or from records a test builds itself, and
 * many lookups also depend on the module in _vm_pscmCurrent. Tests therefore set that pointer
 * before they ask and put it back or clear it at the end. Much of the checking is about answers
 * that must change with the tables behind them: after a type is registered or removed, a list
 * grows or shrinks, or another module becomes current.
 */
#include <string>
#include <vector>

#include "core/meta/types/builtin_types.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_registry.h"
#include "core/errors/exception.h"
#include "engine/script/class_functions.h"
#include "engine/script/script_lookup.h"
#include "tests/core/meta/meta_test_support.h"
#include "tests/engine/script/script_test_support.h"
#include "tests/support/script_class_builder.h"

namespace {
class ScriptNumberingTypes : public ScriptMachineTest {
protected:
  // The machine is set up first, then the built-in types are registered before the module
  // declarations and the final type update. Type() depends on this, since it finds types by name
  // in the registry.
  void SetUp(void) override {
    ScriptMachineTest::SetUp();
    mdRegisterBuiltInTypes();
    mdProcessModuleDeclarations("Core");
    mdUpdateDataTypes();
  }
  static CDataType *Type(const char *strName) { return mdFindDataTypeByName(strName); }
};

using ScriptNumbering = ScriptNumberingTypes;

}  // namespace

TEST_F(ScriptNumberingTypes, CompatibilityBasicIndicesAndObjectTypes) {
  CDataType_ValueField *pdtEnum = NewTypeRecord<CDataType_ValueField>("ESntMode", 1, nullptr, 0UL, 4, 0UL);
  CDataType_Struct *pdtClass = NewTypeRecord<CDataType_Struct>("CSntClass", 1, nullptr, 0UL, 8, CDataTypeRef());
  // Integers of equal size are compatible whatever their sign, and a four-byte enum goes with
  // SLONG. UWORD against SLONG fails on size; SLONG against FLOAT fails although both take four
  // bytes, so size alone does not decide.
  EXPECT_TRUE(scrAreTypesCompatible(Type("UWORD"), Type("SWORD")));
  EXPECT_TRUE(scrAreTypesCompatible(Type("SLONG"), pdtEnum));
  EXPECT_TRUE(scrAreTypesCompatible(Type("ULONG"), Type("SLONG")));
  EXPECT_FALSE(scrAreTypesCompatible(Type("UWORD"), Type("SLONG")));
  EXPECT_FALSE(scrAreTypesCompatible(Type("FLOAT"), pdtClass));
  EXPECT_FALSE(scrAreTypesCompatible(Type("SLONG"), Type("FLOAT")));
  EXPECT_TRUE(scrAreTypesCompatible(pdtClass, pdtClass));

  EXPECT_EQ(sccGetBasicTypeIndex(Type("CString")), 8);
  EXPECT_EQ(sccGetBasicTypeIndex(Type("DOUBLE")), 0);
  EXPECT_EQ(sccGetBasicTypeIndex(pdtClass), -1);

  EXPECT_TRUE(scrIsObjectType(pdtClass));
  EXPECT_TRUE(scrIsObjectType(Type("IDENT")));
  EXPECT_FALSE(scrIsObjectType(Type("SLONG")));
  EXPECT_FALSE(scrIsObjectType(nullptr));
  const SLONG aslDimensions[] = {4};
  CDataType_Array *pdtArray = NewTypeRecord<CDataType_Array>("CString[4]", 1, nullptr, 0UL, 32,
                                                             CDataTypeRef(Type("CString")), 1, aslDimensions);
  EXPECT_TRUE(scrIsObjectType(pdtArray));
}

TEST_F(ScriptNumberingTypes, BasicIndicesBelongToTheRegisteredTypesOfTheBasicNames) {
  const char *const astrBasic[] = {"DOUBLE", "FLOAT", "ULONG", "SLONG",   "UWORD",
                                   "SWORD",  "UBYTE", "SBYTE", "CString", "IDENT"};
  // The place of a name in the array is the index expected for it, so the order of the names above
  // is part of the check: SLONG stands fourth and must give 3.
  for (INDEX i = 0; i < INDEX(ARRAYCOUNT(astrBasic)); i++) {
    SCOPED_TRACE(astrBasic[i]);
    EXPECT_EQ(sccGetBasicTypeIndex(Type(astrBasic[i])), i);
  }
  // A type that only bears a basic name is none, nor is any other type.
  CDataType *pdtLookAlike = NewTypeRecord<CDataType>(DTT_SIMPLE, "SLONG", 1, nullptr, 0UL, 4);
  EXPECT_EQ(sccGetBasicTypeIndex(pdtLookAlike), -1);
  EXPECT_EQ(sccGetBasicTypeIndex(Type("COLOR")), -1);
  EXPECT_EQ(sccGetBasicTypeIndex(nullptr), -1);
  EXPECT_EQ(sccGetBasicTypeIndex(Type("SLONG")), 3);
}

TEST_F(ScriptNumberingTypes, TypeLookupsFollowRegistrationAndRemoval) {
  // With no current module the answer has to come from the registry. The lookup before
  // registration must not leave a lasting miss, and the one after removal must not return the old
  // pointer. The repeated call checks that a second answer equals the first.
  CScriptModule *pscmSaved = _vm_pscmCurrent;
  _vm_pscmCurrent = nullptr;
  const IDENT idName = IDENT::FromText("CSntLater");
  EXPECT_EQ(scrFindDataType(idName), nullptr);
  CDataType_Struct *pdt = NewTypeRecord<CDataType_Struct>("CSntLater", 1, nullptr, 0UL, 8, CDataTypeRef());
  mdRegisterDataType(pdt);
  EXPECT_EQ(scrFindDataType(idName), pdt);
  EXPECT_EQ(scrFindDataType(idName), pdt);
  mdUnregisterDataType(pdt);
  EXPECT_EQ(scrFindDataType(idName), nullptr);
  EXPECT_EQ(scrFindDataType(IDENT::FromText("SLONG")), Type("SLONG"));
  _vm_pscmCurrent = pscmSaved;
}

TEST_F(ScriptNumbering, TypesAndObjectsAreNumberedOnceAndResetToMinusOne) {
  CDataType_Struct *pdtBase = NewTypeRecord<CDataType_Struct>("CSntBase", 1, nullptr, 0UL, 8, CDataTypeRef());
  CDataType_Struct *pdtScript =
      NewTypeRecord<CDataType_Struct>("CSntScript", 1, nullptr, ULONG(DTF_SCRIPTDEFINED), 16, CDataTypeRef(pdtBase));
  pdtScript->AddMember(CDataTypeRef(Type("FLOAT")), "ss_fValue", "1", 8, 0);
  mdRegisterDataType(pdtScript);
  CDataType_Pointer *pdtPointer = NewKeptTypeRecord<CDataType_Pointer>(
      "CSntScript*", 1, nullptr, ULONG(DTF_SCRIPTDEFINED), CDataTypeRef(pdtScript));
  // The pointer type is the single entry in the used list. Numbering has to reach the others from
  // it: the pointer leads to CSntScript, and that class to its base CSntBase and to FLOAT through
  // its member. ULONG gets its number later, as the type of the numbered object.
  smt_scm.AddUsedDataType(pdtPointer);
  ULONG ul = 0;
  CMetaGlobal mgInstance("snt_ulValue", &ul, -1, CDataTypeRef(Type("ULONG")), nullptr, 0, nullptr);

  // Nothing is numbered until the writer allows it.
  smt_scm.NumberObject(&mgInstance);
  EXPECT_EQ(mgInstance.mg_slSecondIndex, -1);
  smt_scm.scm_bNumberingAllowed = TRUE;
  smt_scm.NumberUsedDataTypes();
  for (CDataType *pdt : std::initializer_list<CDataType *>{pdtPointer, pdtScript, pdtBase, Type("FLOAT")}) {
    EXPECT_NE(pdt->dt_slModuleIndex, -1) << pdt->GetName().GetText();
  }
  smt_scm.NumberObject(&mgInstance);
  const SLONG slIndex = mgInstance.mg_slSecondIndex;
  EXPECT_EQ(slIndex, 0);
  EXPECT_NE(Type("ULONG")->dt_slModuleIndex, -1);
  smt_scm.NumberObject(&mgInstance);  // numbered already: nothing changes
  EXPECT_EQ(mgInstance.mg_slSecondIndex, slIndex);
  EXPECT_EQ(smt_scm.scm_apmgNumberedObjects.Count(), 1);

  // The module did not compile: its script class leaves the registry.
  smt_scm.ResetNumbering();
  // The records themselves are still alive and readable here. Resetting clears their indices and
  // empties the list of numbered types, while the class flagged DTF_SCRIPTDEFINED also leaves the
  // registry, so its name can no longer be found.
  for (CDataType *pdt :
       std::initializer_list<CDataType *>{pdtPointer, pdtScript, pdtBase, Type("FLOAT"), Type("ULONG")}) {
    EXPECT_EQ(pdt->dt_slModuleIndex, -1) << pdt->GetName().GetText();
  }
  EXPECT_EQ(mgInstance.mg_slSecondIndex, -1);
  EXPECT_EQ(smt_scm.scm_apdtNumberedTypes.Count(), 0);
  EXPECT_EQ(mdFindDataTypeByName("CSntScript"), nullptr);
}

TEST_F(ScriptNumbering, UsedTypesAreFoundAtTheirPositionsWhileTheListGrows) {
  CScriptModule *pscmSaved = _vm_pscmCurrent;
  _vm_pscmCurrent = &smt_scm;
  std::vector<CDataType *> apdt;
  for (INDEX i = 0; i < 300; i++) {
    const std::string strName = "CSntUsed" + std::to_string(i);
    CDataType *pdt = NewKeptTypeRecord<CDataType_Struct>(strName.c_str(), 1, nullptr, 0UL, 8, CDataTypeRef());
    smt_scm.AddUsedDataType(pdt);
    apdt.push_back(pdt);
    // Asked between appends, as a compile asks.
    if (i % 37 == 0) {
      EXPECT_EQ(sccFindUsedDataType(pdt), i);
    }
  }
  for (INDEX i = 0; i < INDEX(apdt.size()); i++) {
    EXPECT_EQ(sccFindUsedDataType(apdt[size_t(i)]), i);
  }
  EXPECT_EQ(sccFindUsedDataType(Type("SLONG")), -1);
  EXPECT_EQ(sccFindUsedDataType(nullptr), -1);

  // Another module's list, and a list cut short, give their own positions.
  CScriptModule *pscmOther = new (nullptr) CScriptModule();
  CDataType *pdtOther = NewKeptTypeRecord<CDataType_Struct>("CSntOther", 1, nullptr, 0UL, 8, CDataTypeRef());
  pscmOther->AddUsedDataType(pdtOther);
  _vm_pscmCurrent = pscmOther;
  EXPECT_EQ(sccFindUsedDataType(apdt[0]), -1);
  EXPECT_EQ(sccFindUsedDataType(pdtOther), 0);
  _vm_pscmCurrent = &smt_scm;
  // Cutting the count to 100 hides the later entries without erasing them. Position 150 is then
  // out of reach and 99 is the last valid one; with the count back at 300 the same entry is found
  // at 150 again.
  smt_scm.scm_apdtUsedTypes.ssa_ctUsed = 100;
  EXPECT_EQ(sccFindUsedDataType(apdt[150]), -1);
  EXPECT_EQ(sccFindUsedDataType(apdt[99]), 99);
  smt_scm.scm_apdtUsedTypes.ssa_ctUsed = 300;
  EXPECT_EQ(sccFindUsedDataType(apdt[150]), 150);
  _vm_pscmCurrent = nullptr;
  EXPECT_EQ(sccFindUsedDataType(apdt[0]), -1);
  delete pscmOther;
  _vm_pscmCurrent = pscmSaved;
}

TEST_F(ScriptNumbering, FunctionsAreFoundInTheRegistryThenInTheModule) {
  CDataType_Function *pdtf =
      NewTypeRecord<CDataType_Function>("sntRun", 1, nullptr, 0UL, CDataTypeRef(), CDataTypeRef());
  CMetaGlobal *pmgScript =
      new CMetaGlobal("sntScripted", nullptr, 40, CDataTypeRef(pdtf), &smt_scm, MGF_SCRIPT, nullptr);
  smt_scm.AddFunction(pmgScript);
  _vm_pscmCurrent = &smt_scm;
  EXPECT_EQ(scrFindFunctionByName("sntScripted"), pmgScript);
  EXPECT_EQ(scrFindFunctionByName("sntNothing"), nullptr);
  // This search goes by the name of the function's type, sntRun, whereas scrFindFunctionByName
  // above found the same object by its own name, sntScripted. The null entry is passed over but
  // still counts as a position, so the match is at 1. Case matters: sntrun finds nothing.
  CMetaGlobal *apmg[] = {nullptr, pmgScript};
  EXPECT_EQ(scrFindFunctionInList("sntRun", apmg, 2), 1);
  EXPECT_EQ(scrFindFunctionInList("sntrun", apmg, 2), -1);
  EXPECT_EQ(sccFindModuleFunction(pmgScript), 0);
  EXPECT_EQ(sccFindDataInstance(pmgScript), -1);
  _vm_pscmCurrent = nullptr;
}

TEST_F(ScriptNumberingTypes, StatesAndTheAdapterRegionOfAClass) {
  CDataType_Struct *pdtBase = NewTypeRecord<CDataType_Struct>("CSntAdapterBase", 1, nullptr, 0UL, 24, CDataTypeRef());
  pdtBase->AddMember(CDataTypeRef(Type("ULONG")), "ena_ulDataType", "1", 8, 0);
  CDataType_Struct *pdtClass =
      NewTypeRecord<CDataType_Struct>("CSntWalker", 1, nullptr, 0UL, 32, CDataTypeRef(pdtBase));
  // States and latent functions are found in the class's tables, a derived
  // class's own entry in the slot of the inherited one of its name.
  CScriptClassBuilder scbBase("CSntMover", 16, 0, nullptr);
  // The base fills state slots 0 (Idle) and 1 (Walk). The derived class adds Run as slot 2, and
  // its own Idle takes over slot 0, so the index stays the same while the code position there
  // becomes 16. Latent functions are counted separately: Open is 0 and Close is 1.
  scbBase.State("Idle", {4});
  scbBase.State("Walk", {8});
  scbBase.Latent("Open", 4, -1, -1);
  CScriptClassBuilder scbDerived("CSntRunner", 24, 0, nullptr, &scbBase);
  scbDerived.State("Run", {12});
  scbDerived.State("Idle", {16});
  scbDerived.Latent("Close", -1, 4, -1);
  struct {
    const char *strName;
    INDEX iState, iLatent;
  } aCases[] = {{"Walk", 1, -1}, {"walk", -1, -1}, {"Run", 2, -1},    {"Idle", 0, -1},
                {"Open", -1, 0}, {"Close", -1, 1}, {"close", -1, -1}, {"", -1, -1}};
  for (const auto &c : aCases) {
    SCOPED_TRACE(c.strName);
    EXPECT_EQ(scrFindStateIndex(scbDerived.Class(), c.strName), c.iState);
    EXPECT_EQ(scrFindLatentIndex(scbDerived.Class(), c.strName), c.iLatent);
  }
  EXPECT_EQ(scbDerived.Class()->dts_apmgStateTable[0]->mg_slScriptCodePos, 16);
  EXPECT_EQ(scrFindStateIndex(scbBase.Class(), "Run"), -1);
  EXPECT_EQ(scrFindStateIndex(Type("SLONG"), "Walk"), -1);
  EXPECT_EQ(scrFindLatentIndex(Type("SLONG"), "Open"), -1);
  EXPECT_EQ(scrFindLatentIndex(scbBase.Class(), nullptr), -1);

  // Found in the base; a host class flagged scripted keeps it in its adapter.
  EXPECT_EQ(scrGetAdapterDataOffset(pdtClass), 8);
  CDataType_Struct *pdtHost =
      NewTypeRecord<CDataType_Struct>("CSntHost", 1, nullptr, ULONG(DTF_SCRIPTED), 16, CDataTypeRef());
  // ADD_FAILURE is reached when the call returns normally, so a missing exception fails the test
  // instead of passing unnoticed. The lookup must throw here because no CSntHostAdapter is
  // registered yet.
  try {
    scrGetAdapterDataOffset(pdtHost);
    ADD_FAILURE() << "no exception";
  } catch (const QuorvelEngine::CException &ex) {
    EXPECT_STREQ(ex.GetMessage(), "missing adapter class for class CSntHost.");
  }
  CDataType_Struct *pdtAdapter =
      NewTypeRecord<CDataType_Struct>("CSntHostAdapter", 1, nullptr, 0UL, 16, CDataTypeRef());
  pdtAdapter->AddMember(CDataTypeRef(Type("ULONG")), "ena_ulDataType", "1", 4, 0);
  mdRegisterDataType(pdtAdapter);
  // The adapter is found by the class name with Adapter added, and its member lies at offset 4.
  // Once it is unregistered the lookup must throw again and not answer from memory.
  EXPECT_EQ(scrGetAdapterDataOffset(pdtHost), 4);
  mdUnregisterDataType(pdtAdapter);
  try {
    scrGetAdapterDataOffset(pdtHost);  // the adapter is gone again
    ADD_FAILURE() << "no exception";
  } catch (const QuorvelEngine::CException &ex) {
    EXPECT_STREQ(ex.GetMessage(), "missing adapter class for class CSntHost.");
  }
  try {
    scrGetAdapterDataOffset(scbBase.StateType(0));
    ADD_FAILURE() << "no exception";
  } catch (const QuorvelEngine::CException &ex) {
    EXPECT_STREQ(ex.GetMessage(), "Invalid class declaration - no data type offset.");
  }
}
