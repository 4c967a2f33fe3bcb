/*
 * Tests the list of registered globals and the functions that edit arrays, containers and pointers
 * knowing only their data type. The fixture registers the declarations below, and the edit tests
 * take the types of arrays, containers and Ptr from the members of a declared box. Each edit gets
 * such a type plus the address of an ordinary typed object, which is then read back directly. The
 * list of globals is shared by the whole process, so those tests compare only what lies past the
 * count they found.
 */
#include "core/meta/types/meta_global.h"

#include <gtest/gtest.h>

#include "core/handles/handles.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/container_by_type.h"
#include "core/meta/types/container_layout.h"
#include "core/memory/memory.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_registry.h"
#include "core/objects/smart_object.h"
#include "tests/core/meta/meta_test_support.h"

// Deletes itself once its last reference is dropped, so releasing a Ptr shows up as a lower live
// count of the type.
class CMgtItem : public CSmartObject {
public:
  MD_DECLARE_TYPE()
  void OnUnreferenced(void) override { memDeleteObject(this); }
};

// Serves as a source of member types. Tests pick them by position, so the order of the declared
// members below must stay in step with the indices given to MemberType.
class SMgtBox {
public:
  CStaticArray<CString> mb_astrNames;
  CStaticStackArray<CString> mb_sastrStack;
  CDynamicContainer<CMgtItem> mb_cmiItems;
  Ptr<CMgtItem> mb_pmiHeld;
};

// Its address, name and alias are what the lookup test expects to find.
PIX mgt_pixResWidth = 640;

// The name in parentheses is the one SetUp passes as text to process these declarations; the two
// must match.
MD_DECLARATIONS(MetaGlobalTest) {
  MD_CLASS(CMgtItem, CSmartObject, 1)
  MD_END_CLASS()
  MD_STRUCT(SMgtBox, 1)
    MD_MEMBER(CStaticArray<CString>, mb_astrNames, 1, 0)
    MD_MEMBER(CStaticStackArray<CString>, mb_sastrStack, 2, 0)
    MD_MEMBER(CDynamicContainer<CMgtItem>, mb_cmiItems, 3, 0)
    MD_MEMBER(Ptr<CMgtItem>, mb_pmiHeld, 4, 0)
  MD_END_CLASS()
  MD_VARIABLE(PIX, mgt_pixResWidth, MGF_COMPLETION, "width")
}

namespace {
class MetaGlobal : public ::testing::Test {
protected:
  // Runs before each test, so these calls are repeated within one process. Built-in types come
  // first because the declarations refer to them, and the update comes last, once the new types
  // are there.
  void SetUp() override {
    mdRegisterBuiltInTypes();
    mdProcessModuleDeclarations("MetaGlobalTest");
    mdUpdateDataTypes();
  }
  // The type of the box's member.
  static CDataType *MemberType(INDEX i) {
    // The index is the zero-based position in the declaration, one less than the member's number
    // there: 0 is mb_astrNames, declared with number 1.
    return static_cast<CDataType_Struct *>(mdGetType<SMgtBox>())->dts_asmMembers[i].sm_dtrType.Resolve();
  }
};

// Puts a comma after each name, so empty elements still show: a, b, c and two empty strings give
// "a,b,c,,,".
std::string Names(const CStaticArray<CString> &astr) {
  std::string str;
  for (INDEX i = 0; i < astr.Count(); i++) str += std::string(astr[i].Text()) + ",";
  return str;
}

// Gives distinct addresses that stand for modules and are used here just as keys. The pointers
// must not be dereferenced, and i has to stay below 4, the size of the array.
CModule *FakeModule(INDEX i) {
  static UBYTE aub[4];
  return reinterpret_cast<CModule *>(aub + i);
}
}  // namespace

TEST_F(MetaGlobal, FoundByNameAndAlias) {
  CMetaGlobal *pmg = mdFindMetaGlobal("mgt_pixResWidth");
  ASSERT_NE(pmg, nullptr);
  EXPECT_EQ(mdFindMetaGlobalByAlias("width"), pmg);
  EXPECT_EQ(pmg->mg_pvAddress, &mgt_pixResWidth);
  // A second index of -1 is what a plain variable, declared without an array dimension, carries.
  EXPECT_EQ(pmg->mg_slSecondIndex, -1);
  // Alias lookup respects case, and an empty or null alias finds nothing, even though globals may
  // be registered without one.
  EXPECT_EQ(mdFindMetaGlobalByAlias("Width"), nullptr);
  EXPECT_EQ(mdFindMetaGlobalByAlias(""), nullptr);
  EXPECT_EQ(mdFindMetaGlobalByAlias(nullptr), nullptr);
  EXPECT_EQ(mdFindMetaGlobal("mgt_pixResHeight"), nullptr);
}

TEST_F(MetaGlobal, ModuleGlobalsAreRemovedFromTheEnd) {
  CDynamicContainer<CMetaGlobal> &cmg = mdGetMetaGlobals();
  // Other globals, at least the one declared above, are already in the list; the records of this
  // test start at this index.
  const INDEX ctBefore = cmg.Count();
  // Module of each record: 0 stays, 1 goes.
  const INDEX aiModules[] = {0, 1, 0, 1, 0, 0};
  const char *astrNames[] = {"mgt_a", "mgt_b", "mgt_c", "mgt_d", "mgt_e", "mgt_f"};
  // The list stores the addresses of these local records, so all of them must be unregistered
  // before the function returns.
  CMetaGlobal amg[6];
  for (INDEX i = 0; i < 6; i++) {
    amg[i] = CMetaGlobal(astrNames[i], nullptr, -1, CDataTypeRef("SLONG"), FakeModule(aiModules[i]), 0, nullptr);
    mdRegisterMetaGlobal(&amg[i]);
  }
  mdUnregisterModuleGlobals(FakeModule(1));
  mdUnregisterModuleGlobals(nullptr);  // reported, nothing removed
  std::string strOrder;
  for (INDEX i = ctBefore; i < cmg.Count(); i++) strOrder += cmg[i]->mg_idName.GetText() + std::string(" ");
  // d is removed first (f takes its place), then b (e takes its place).
  EXPECT_EQ(strOrder, "mgt_a mgt_e mgt_c mgt_f ");
  EXPECT_EQ(mdFindMetaGlobal("mgt_b"), nullptr);
  // A record that was moved to another slot is still found by name, so lookup must follow the
  // move.
  EXPECT_EQ(mdFindMetaGlobal("mgt_e"), &amg[4]);

  mdUnregisterMetaGlobal(&amg[1]);  // no longer registered: nothing
  EXPECT_EQ(cmg.Count(), ctBefore + 4);
  // Takes out the four remaining records, a, e, c and f, which also clears the list of pointers
  // into this stack frame.
  mdUnregisterModuleGlobals(FakeModule(0));
  EXPECT_EQ(cmg.Count(), ctBefore);
}

TEST_F(MetaGlobal, UnregisteringTakesTheFirstSlotAndTheLastEntryMovesIn) {
  CDynamicContainer<CMetaGlobal> &cmg = mdGetMetaGlobals();
  const INDEX ctBefore = cmg.Count();
  const char *astrNames[] = {"mgu_a", "mgu_b", "mgu_c", "mgu_d"};
  CMetaGlobal amg[4];
  for (INDEX i = 0; i < 4; i++)
    amg[i] = CMetaGlobal(astrNames[i], nullptr, -1, CDataTypeRef("SLONG"), nullptr, 0, nullptr);
  const auto Order = [&]() {
    std::string str;
    for (INDEX i = ctBefore; i < cmg.Count(); i++) str += cmg[i]->mg_idName.GetText() + std::string(" ");
    return str;
  };
  // b is registered twice, so its first slot is the one that goes.
  const INDEX aiRegistered[] = {0, 1, 2, 1, 3};
  // The list now reads a, b, c, b, d. Removing b once puts d into slot 1 and leaves the later b:
  // a, d, c, b. The steps below build on each other, so their order matters.
  for (INDEX i : aiRegistered) mdRegisterMetaGlobal(&amg[i]);
  const struct {
    INDEX iRemoved;
    const char *strAfter;
  } aSteps[] = {
      {1, "mgu_a mgu_d mgu_c mgu_b "},  // first of two slots; the last entry moves in
      {0, "mgu_b mgu_d mgu_c "},
      {0, "mgu_b mgu_d mgu_c "},  // no longer registered: nothing
      {2, "mgu_b mgu_d "},
      {1, "mgu_d "},
      {3, ""},
  };
  for (const auto &step : aSteps) {
    mdUnregisterMetaGlobal(&amg[step.iRemoved]);
    EXPECT_EQ(Order(), step.strAfter) << astrNames[step.iRemoved];
  }
  // Both registrations of b are gone by now, so the name must no longer be found.
  EXPECT_EQ(mdFindMetaGlobal("mgu_b"), nullptr);
}

TEST_F(MetaGlobal, StaticArrayEditsByType) {
  CDataType *pdt = MemberType(0);
  ASSERT_EQ(pdt->dt_slKind, DTT_STATICARRAY);
  // Each case starts from a, b, c. Growing keeps the old elements and adds empty ones, and removal
  // closes the gap in order. Removing index 3, just past the end, moving the first element earlier
  // and moving the last one later all leave the array as it was.
  const struct {
    void (*pf)(CDataType *, void *, INDEX);
    INDEX iArgument;
    const char *strAfter;
  } aCases[] = {
      {&mdResizeStaticArray, 5, "a,b,c,,,"},
      {&mdResizeStaticArray, 2, "a,b,"},
      {&mdResizeStaticArray, 0, ""},
      {&mdRemoveStaticArrayElement, 1, "a,c,"},
      {&mdRemoveStaticArrayElement, 3, "a,b,c,"},
      {&mdMoveStaticArrayElementEarlier, 0, "a,b,c,"},
      {&mdMoveStaticArrayElementEarlier, 2, "a,c,b,"},
      {&mdMoveStaticArrayElementLater, 2, "a,b,c,"},
      {&mdMoveStaticArrayElementLater, 0, "b,a,c,"},
  };
  for (const auto &c : aCases) {
    CStaticArray<CString> astr;
    astr.New(3);
    astr[0] = "a";
    astr[1] = "b";
    astr[2] = "c";
    c.pf(pdt, &astr, c.iArgument);
    EXPECT_EQ(Names(astr), c.strAfter) << c.iArgument;
    // An emptied array must also give up its storage, not just report a count of zero.
    if (astr.Count() == 0) {
      EXPECT_EQ(astr.sa_pArray, nullptr);
    }
  }
}

TEST_F(MetaGlobal, ArraysOfAnAliasAreFreedByTheTypeItNames) {
  CDataType *pdtIndex = mdFindDataTypeByName("INDEX");
  ASSERT_NE(pdtIndex, nullptr);
  ASSERT_EQ(pdtIndex->dt_slKind, DTT_TYPEDEF);
  // The second round gives back all it took: what the first use of a path
  // makes for itself stays, and depends on what ran before.
  for (INDEX iRound = 0; iRound < 2; iRound++) {
    // Taken before the array exists, so the comparison after the inner block covers each
    // allocation and release made in between.
    const SQUAD slBefore = memGetTallies().mt_slAllocated;
    {
      CAnyStaticArray sa;
      // Growing makes a new array and frees the old one; emptying frees the last.
      mdResizeStorage(pdtIndex, sa, 3);
      mdResizeStorage(pdtIndex, sa, 5);
      mdResizeStorage(pdtIndex, sa, 0);
      EXPECT_EQ(sa.sa_pArray, nullptr);
    }
    if (iRound == 1) {
      EXPECT_EQ(memGetTallies().mt_slAllocated, slBefore);
    }
  }
}

TEST_F(MetaGlobal, StackArrayEditsByType) {
  CDataType *pdt = MemberType(1);
  CStaticStackArray<CString> sastr;
  sastr.SetGrowStep(4);
  mdGrowStackArray(pdt, &sastr, 5);
  EXPECT_EQ(sastr.Count(), 5);
  // Storage grows in whole steps: 5 elements with a step of 4 need two steps, hence room for 8.
  EXPECT_EQ(sastr.ssa_saStorage.Count(), 8);
  // The exact variant ignores the step: 5 elements in use plus 4 more give room for exactly 9.
  mdGrowStackArrayExact(pdt, &sastr, 4);
  EXPECT_EQ(sastr.ssa_saStorage.Count(), 9);
  // Growing by zero elements is allowed and leaves the count at 9.
  mdGrowStackArray(pdt, &sastr, 0);
  EXPECT_EQ(sastr.Count(), 9);
  for (INDEX i = 0; i < 9; i++) sastr[i] = CString(std::to_string(i).c_str());

  mdMoveStackArrayElementLater(pdt, &sastr, 7);  // full: grows by a step for the swap
  EXPECT_STREQ(sastr[7].Text(), "8");
  EXPECT_STREQ(sastr[8].Text(), "7");
  EXPECT_EQ(sastr.Count(), 9);
  // The last element cannot move later nor the first earlier, so these two calls change nothing;
  // the third swaps "0" and "1".
  mdMoveStackArrayElementLater(pdt, &sastr, 8);
  mdMoveStackArrayElementEarlier(pdt, &sastr, 0);
  mdMoveStackArrayElementEarlier(pdt, &sastr, 1);
  EXPECT_STREQ(sastr[0].Text(), "1");
  // Before this the order is 1, 0, 2, 3, 4, 5, 6, 8, 7. Removal shifts the rest down by one, so
  // "0" comes first and "7" ends up at index 7.
  mdRemoveStackArrayElement(pdt, &sastr, 0);
  EXPECT_EQ(sastr.Count(), 8);
  EXPECT_STREQ(sastr[0].Text(), "0");
  EXPECT_STREQ(sastr[7].Text(), "7");
  // Clearing releases the storage as well as the elements.
  mdClearStackArray(pdt, &sastr);
  EXPECT_EQ(sastr.Count(), 0);
  EXPECT_EQ(sastr.ssa_saStorage.Count(), 0);
}

TEST_F(MetaGlobal, ContainerEditsAndPointerTargets) {
  CDataType *pdtContainer = MemberType(2);
  CDataType *pdtPtr = MemberType(3);
  CDataType *pdtItem = mdGetType<CMgtItem>();
  const SLONG ctLive = pdtItem->dt_mcMemory.dtm_ctLive;
  CMgtItem *apmi[3];
  CDynamicContainer<CMgtItem> cmi;
  for (CMgtItem *&pmi : apmi) {
    pmi = static_cast<CMgtItem *>(mdCreateObject(pdtItem).mp_pvObject);
    cmi.Add(pmi);
  }
  // The first two calls hit the ends and do nothing; the next two swap the first pair and swap it
  // back. Removing index 1 therefore drops apmi[1] from the list, but the object lives on: the
  // live count stays at three more than before.
  mdMoveContainerElementEarlier(pdtContainer, &cmi, 0);
  mdMoveContainerElementLater(pdtContainer, &cmi, 2);
  mdMoveContainerElementLater(pdtContainer, &cmi, 0);
  mdMoveContainerElementEarlier(pdtContainer, &cmi, 1);
  mdRemoveContainerElement(pdtContainer, &cmi, 1);
  ASSERT_EQ(cmi.Count(), 2);
  EXPECT_EQ(cmi[0], apmi[0]);
  EXPECT_EQ(cmi[1], apmi[2]);
  EXPECT_EQ(pdtItem->dt_mcMemory.dtm_ctLive, ctLive + 3);

  // A Ptr set to the object it holds keeps it alive.
  Ptr<CMgtItem> pmi;
  mdSetPointerTarget(pdtPtr, &pmi, nullptr, apmi[1]);
  mdSetPointerTarget(pdtPtr, &pmi, nullptr, apmi[1]);
  // Setting the same target twice must leave one reference, not two. It also must not let the
  // count touch zero in between, since the object would then delete itself.
  EXPECT_EQ(apmi[1]->GetRefCount(), 1);
  const CMetaPointer mp = mdGetPointerTarget(pdtPtr, &pmi);
  EXPECT_EQ(mp.mp_pdtType, pdtItem);
  EXPECT_EQ(mp.mp_pvObject, apmi[1]);
  // Dropping the only reference deletes apmi[1], which the container no longer lists, so two items
  // remain.
  mdSetPointerTarget(pdtPtr, &pmi, nullptr, nullptr);
  EXPECT_EQ(pdtItem->dt_mcMemory.dtm_ctLive, ctLive + 2);

  // A handle of a freed object names its type and no object.
  CDataType_Handle *pdth = NewTypeRecord<CDataType_Handle>("Handle<CMgtItem>", 1, nullptr, 0UL, CDataTypeRef(pdtItem));
  ULONG ulHandle = 0;
  mdSetPointerTarget(pdth, &ulHandle, nullptr, apmi[2]);
  EXPECT_EQ(mdGetPointerTarget(pdth, &ulHandle).mp_pvObject, apmi[2]);
  // The container must forget the object before it is deleted, otherwise mdDeleteContainerObjects
  // below would delete it a second time.
  mdRemoveContainerElement(pdtContainer, &cmi, 1);
  mdDeleteObject(pdtItem, apmi[2]);
  const CMetaPointer mpFreed = mdGetPointerTarget(pdth, &ulHandle);
  EXPECT_EQ(mpFreed.mp_pdtType, pdtItem);
  EXPECT_EQ(mpFreed.mp_pvObject, nullptr);
  // A type that is no kind of pointer yields an empty pair, without even a type.
  EXPECT_EQ(mdGetPointerTarget(mdGetType<SLONG>(), &ulHandle).mp_pdtType, nullptr);

  // Unlike removal, this deletes the objects still listed, here just apmi[0], and frees the
  // container's storage, bringing the live count back to its start.
  mdDeleteContainerObjects(pdtContainer, &cmi);
  EXPECT_EQ(cmi.Count(), 0);
  EXPECT_EQ(cmi.ssa_saStorage.sa_pArray, nullptr);
  EXPECT_EQ(pdtItem->dt_mcMemory.dtm_ctLive, ctLive);
}
