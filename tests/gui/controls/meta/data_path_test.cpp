/*
 * Checks paths that lead from an object of a root, step by step through members, array entries,
 * pointers and handles, to an address and its type. The fixture binds a path without steps to a
 * list of two objects, and With() appends steps to copies of it. The tests resolve such paths for
 * one object or for both, then list children and search for members by name. Others let the data
 * change under a path, or let objects point back to each other, and expect an empty result or a
 * walk that ends.
 */
#include "gui/controls/meta/data_path.h"

#include <vector>
#include <gtest/gtest.h>

#include <cstring>

#include "core/handles/typed_handle.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/type_registry.h"
#include "core/objects/ptr.h"
#include "core/resources/resource.h"
#include "core/resources/resource_file.h"
#include "gui/controls/meta/common_value_type.h"
#include "gui/controls/meta/data_path_root.h"
#include "tests/gui/augments/augment_fixture.h"

// A small described class graph: a base, a derived class with a nested
// record, fixed and growable arrays, a container, a pointer, a Ptr, a
// Handle, an alias and an enumeration.
enum EDptMode : SLONG {
  DPT_OFF = 0,
  DPT_ON = 1,
};
typedef SLONG DptCount;

class CDptRecord : public CObject {
public:
  MD_DECLARE_TYPE()
  INDEX iTarget = 1;  // the name searched for, nested
};

// A node of a chain in which every level is reached through three pointers
// to the same next level.
class CDptFan : public CObject {
public:
  MD_DECLARE_TYPE()
  CDptFan *f_pA = nullptr;
  CDptFan *f_pB = nullptr;
  CDptFan *f_pC = nullptr;
  INDEX f_iLeaf = 0;
};

class CDptBase : public CObject {
public:
  MD_DECLARE_TYPE()
  INDEX b_iValue = 7;
  INDEX b_iHidden = 8;  // no editor name
};

class CDptDerived : public CDptBase {
public:
  MD_DECLARE_TYPE()
  CDptRecord d_rRecord;
  INDEX d_aiFixed[3] = {10, 11, 12};
  CStaticStackArray<INDEX> d_aiGrowable;
  CDynamicContainer<CDptRecord> d_crRecords;
  CDptDerived *d_pdNext = nullptr;
  Ptr<CDummyResource> d_presShared;
  Handle<CDptDerived> d_hdOther;
  DptCount d_ctAlias = 5;
  EDptMode d_eMode = DPT_ON;
  INDEX iTarget = 2;  // the same name, directly
};

// The last argument of a member is its editor name, and it decides what a plain child listing
// shows. CDptDerived has ten named members and CDptBase one, which gives the 11 the tests expect.
// b_iHidden has no such name, so it appears only when all members are asked for, which gives 12. A
// member added here changes both numbers, and the fixed list positions as well.
MD_DECLARATIONS(GuiAugmentsTest) {
  MD_ENUM(EDptMode, 0)
    MD_VALUE(DPT_OFF, "Off")
    MD_VALUE(DPT_ON, "On")
  MD_END_ENUM()
  MD_ALIAS(DptCount, SLONG)
  MD_CLASS(CDptFan, CObject, 1)
    MD_MEMBER(CDptFan *, f_pA, 1, 0, "A")
    MD_MEMBER(CDptFan *, f_pB, 2, 0, "B")
    MD_MEMBER(CDptFan *, f_pC, 3, 0, "C")
    MD_MEMBER(INDEX, f_iLeaf, 4, 0, "Leaf")
  MD_END_CLASS()
  MD_CLASS(CDptRecord, CObject, 1)
    MD_MEMBER(INDEX, iTarget, 1, 0, "Target")
  MD_END_CLASS()
  MD_CLASS(CDptBase, CObject, 1)
    MD_MEMBER(INDEX, b_iValue, 1, SMF_EDIT, "Value")
    MD_MEMBER(INDEX, b_iHidden, 2, 0)
  MD_END_CLASS()
  MD_CLASS(CDptDerived, CDptBase, 1)
    MD_MEMBER(CDptRecord, d_rRecord, 1, 0, "Record")
    MD_MEMBER(INDEX[3], d_aiFixed, 2, 0, "Fixed")
    MD_MEMBER(CStaticStackArray<INDEX>, d_aiGrowable, 3, 0, "Growable")
    MD_MEMBER(CDynamicContainer<CDptRecord>, d_crRecords, 4, 0, "Records")
    MD_MEMBER(CDptDerived *, d_pdNext, 5, 0, "Next")
    MD_MEMBER(Ptr<CDummyResource>, d_presShared, 6, 0, "Shared")
    MD_MEMBER(Handle<CDptDerived>, d_hdOther, 7, 0, "Other")
    MD_MEMBER(DptCount, d_ctAlias, 8, 0, "Alias")
    MD_MEMBER(EDptMode, d_eMode, 9, 0, "Mode")
    MD_MEMBER(INDEX, iTarget, 10, 0, "Target")
  MD_END_CLASS()
}

namespace {
// The step of a member of a class, found by its code name.
CDataPathElement Member(const char *strClass, const char *strMember) {
  CDataPathElement dpe;
  dpe.dpe_dtkKind = DTT_STRUCT;
  dpe.dpe_strClassName = strClass;
  dpe.dpe_strCodeName = strMember;
  // An unknown class or member is not reported here. dpe_iElement then keeps its default, so a
  // misspelt name shows up only in the test that uses the step. The cast relies on strClass naming
  // a structure type.
  const CDataType_Struct *pdts = static_cast<CDataType_Struct *>(mdFindDataTypeByName(strClass));
  for (INDEX i = 0; pdts != nullptr && i < pdts->dts_asmMembers.Count(); i++) {
    if (strcmp(pdts->dts_asmMembers[i].GetName(), strMember) == 0) dpe.dpe_iElement = i;
  }
  return dpe;
}

CDataType *Type(const char *strName) { return mdFindDataTypeByName(strName); }

// The index matters for steps into arrays and containers. Steps through a pointer, a smart pointer
// or a handle have a single target and leave it at 0.
CDataPathElement Step(DataTypeKind dtk, INDEX i = 0) {
  CDataPathElement dpe;
  dpe.dpe_dtkKind = dtk;
  dpe.dpe_iElement = i;
  return dpe;
}

// Holds two objects of the same class in one root, A at index 0 and B at index 1, and a bound path
// with no steps, which stands for the object itself.
class DataPath : public ::testing::Test {
protected:
  void SetUp(void) override {
    AugmentRegisterTestMetadata();
    dpt_pdA = new (mdGetType<CDptDerived>()) CDptDerived;
    dpt_pdB = new (mdGetType<CDptDerived>()) CDptDerived;
    // The element type is set before a path is resolved, because the list stores bare addresses
    // and a path without steps reports this type for them.
    dpt_list.dpol_pdtElement = mdGetType<CDptDerived>();
    dpt_list.AddObject(dpt_pdA);
    dpt_list.AddObject(dpt_pdB);
    dpt_dp.InitWithRoot(&dpt_list);
  }
  void TearDown(void) override {
    // The path leaves the root before the objects go, since the list still holds their addresses.
    dpt_dp.Clear();
    delete dpt_pdA;
    delete dpt_pdB;
  }
  // The path of the root with these steps.
  CDataPath With(std::initializer_list<CDataPathElement> adpe) const {
    // The steps go onto a copy, so dpt_dp stays without steps and each call starts from the root
    // again.
    CDataPath dp(dpt_dp);
    for (const CDataPathElement &dpe : adpe) dp.dp_adpeElements.Push(dpe);
    return dp;
  }

  CDptDerived *dpt_pdA = nullptr;
  CDptDerived *dpt_pdB = nullptr;
  CDataPathObjectList dpt_list;
  CDataPath dpt_dp;
};
}  // namespace

TEST_F(DataPath, EachStepKindResolvesItsValue) {
  dpt_pdA->d_aiGrowable.Push() = 20;
  dpt_pdA->d_aiGrowable.Push() = 21;
  // The container is given the address of a record inside B. The expected result is that same
  // address, so a container step must yield the object an entry refers to, not the slot that holds
  // the reference.
  dpt_pdA->d_crRecords.Add(&dpt_pdB->d_rRecord);
  dpt_pdA->d_pdNext = dpt_pdB;
  dpt_pdA->d_hdOther = dpt_pdB;
  dpt_pdB->b_iValue = 70;
  Ptr<CDummyResource> pres(new (mdGetType<CDummyResource>()) CDummyResource);
  dpt_pdA->d_presShared = pres;
  struct {
    CDataPath dp;
    void *pvExpected;
    CDataType *pdtExpected;
  } acase[] = {
      // a class step that names the base resolves on the derived object
      {With({Member("CDptBase", "b_iValue")}), &dpt_pdA->b_iValue, Type("INDEX")},
      {With({Member("CDptDerived", "d_rRecord"), Member("CDptRecord", "iTarget")}), &dpt_pdA->d_rRecord.iTarget,
       Type("INDEX")},
      {With({Member("CDptDerived", "d_aiFixed"), Step(DTT_ARRAY, 2)}), &dpt_pdA->d_aiFixed[2], Type("INDEX")},
      {With({Member("CDptDerived", "d_aiGrowable"), Step(DTT_STATICSTACKARRAY, 1)}), &dpt_pdA->d_aiGrowable[1],
       Type("INDEX")},
      {With({Member("CDptDerived", "d_crRecords"), Step(DTT_DYNAMICCONTAINER, 0)}), &dpt_pdB->d_rRecord,
       mdGetType<CDptRecord>()},
      {With({Member("CDptDerived", "d_pdNext"), Step(DTT_POINTER), Member("CDptBase", "b_iValue")}), &dpt_pdB->b_iValue,
       Type("INDEX")},
      {With({Member("CDptDerived", "d_hdOther"), Step(DTT_HANDLE)}), dpt_pdB, mdGetType<CDptDerived>()},
      {With({Member("CDptDerived", "d_presShared"), Step(DTT_SMARTPOINTER)}), pres.Get(), mdGetType<CDummyResource>()},
      {With({}), dpt_pdA, mdGetType<CDptDerived>()},
  };
  for (size_t i = 0; i < std::size(acase); i++) {
    // The second argument is the number of steps to leave off at the end, so 0 walks the whole
    // path.
    const CMetaPointer mp = acase[i].dp.ResolveFrom(0, 0);
    EXPECT_EQ(mp.mp_pvObject, acase[i].pvExpected) << i;
    EXPECT_EQ(mp.mp_pdtType, acase[i].pdtExpected) << i;
  }
  // A lets go of the resource here, while pres still holds a reference to it.
  dpt_pdA->d_presShared = nullptr;
}

TEST_F(DataPath, StepsThatNoLongerFitResolveEmpty) {
  dpt_pdA->d_aiGrowable.Push() = 20;
  dpt_pdA->d_aiGrowable.Push() = 21;
  const CDataPath dpEntry = With({Member("CDptDerived", "d_aiGrowable"), Step(DTT_STATICSTACKARRAY, 1)});
  // The path has to work before the array shrinks, or the empty result afterwards would prove
  // nothing.
  EXPECT_NE(dpEntry.ResolveFrom(0, 0).mp_pvObject, nullptr);
  // Lowering the used count leaves the old entry's memory in place. Index 1 must therefore be
  // refused by comparing it with the count, which is now 1.
  dpt_pdA->d_aiGrowable.ssa_ctUsed = 1;  // the array shrank
  const struct {
    CDataPath dp;
    INDEX iObject;
  } acase[] = {
      {dpEntry, 0},
      {With({Member("CDptDerived", "d_aiFixed"), Step(DTT_ARRAY, 3)}), 0},
      {With({Member("CDptDerived", "d_aiFixed"), Step(DTT_STATICARRAY, 0)}), 0},  // kind mismatch
      {With({Member("CDptRecord", "iTarget")}), 0},                               // not in the chain
      {With({}), 2},                                                              // no such object
      {With({}), -1},
  };
  for (size_t i = 0; i < std::size(acase); i++) {
    const CMetaPointer mp = acase[i].dp.ResolveFrom(acase[i].iObject, 0);
    EXPECT_FALSE(mp.IsValid()) << i;
  }
  // A null pointer ends the walk with the pointer step's type and no address.
  const CMetaPointer mpNull =
      With({Member("CDptDerived", "d_pdNext"), Step(DTT_POINTER), Member("CDptBase", "b_iValue")}).ResolveFrom(0, 0);
  // The type is that of the pointer's target, CDptDerived, and not the INDEX of the member behind
  // it. Callers must therefore test the address and not rely on the type alone.
  EXPECT_EQ(mpNull.mp_pvObject, nullptr);
  EXPECT_EQ(mpNull.mp_pdtType, mdGetType<CDptDerived>());
  // A stale handle resolves to nothing as well.
  CDptDerived *pdGone = new (mdGetType<CDptDerived>()) CDptDerived;
  // The handle is set while the object lives and resolved after its deletion, so it has to notice
  // that its target is gone.
  dpt_pdA->d_hdOther = pdGone;
  delete pdGone;
  EXPECT_EQ(With({Member("CDptDerived", "d_hdOther"), Step(DTT_HANDLE)}).ResolveFrom(0, 0).mp_pvObject, nullptr);
}

TEST_F(DataPath, LeftOutStepsRootsAndUnboundPaths) {
  const CDataPath dp = With({Member("CDptDerived", "d_rRecord"), Member("CDptRecord", "iTarget")});
  // The path has two steps. Leaving out none gives iTarget, one gives the record, two gives the
  // object itself, and three is more than the path has, so the result is empty.
  const CMetaPointer mpRoot = dp.ResolveFrom(0, 2);
  EXPECT_EQ(mpRoot.mp_pvObject, dpt_pdA);
  EXPECT_EQ(dp.ResolveFrom(1, 1).mp_pvObject, &dpt_pdB->d_rRecord);
  EXPECT_FALSE(dp.ResolveFrom(0, 3).IsValid());
  CDataPath dpUnbound;
  EXPECT_FALSE(dpUnbound.ResolveFrom(0, 0).IsValid());
  EXPECT_EQ(dpUnbound.GetObjectCount(), 0);
  EXPECT_EQ(dpUnbound.ResolveAll().Count(), 0);

  const CStaticStackArray<CMetaPointer> &amp = dp.ResolveAll();
  // The result has one entry for each object of the root, in the root's order.
  ASSERT_EQ(amp.Count(), 2);
  EXPECT_EQ(amp[0].mp_pvObject, &dpt_pdA->d_rRecord.iTarget);
  EXPECT_EQ(amp[1].mp_pvObject, &dpt_pdB->d_rRecord.iTarget);
  EXPECT_EQ(guiGetCommonValueType(amp), Type("INDEX"));
  // Of two types there is no common one; a missing address does not count.
  CStaticStackArray<CMetaPointer> ampMixed;
  ampMixed.Push(CMetaPointer(Type("INDEX"), &dpt_pdA->b_iValue));
  // This entry has another type but no address, so the common type stays INDEX. The same type with
  // an address, pushed below, leaves no common type.
  ampMixed.Push(CMetaPointer(mdGetType<CDptRecord>(), nullptr));
  EXPECT_EQ(guiGetCommonValueType(ampMixed), Type("INDEX"));
  ampMixed.Push(CMetaPointer(mdGetType<CDptRecord>(), &dpt_pdA->d_rRecord));
  EXPECT_EQ(guiGetCommonValueType(ampMixed), nullptr);
}

namespace {
// A list whose objects carry flags of their own.
class CFlaggedList : public CDataPathObjectList {
public:
  ULONG GetObjectFlags(INDEX iObject) const override { return iObject == 0 ? 0x6u : 0x3u; }
};
}  // namespace

TEST_F(DataPath, FlagsComeFromTheLastStepOrTheRoot) {
  CFlaggedList fl;
  fl.dpol_pdtElement = mdGetType<CDptDerived>();
  fl.AddObject(dpt_pdA);
  fl.AddObject(dpt_pdB);
  CDataPath dp;
  dp.InitWithRoot(&fl);
  EXPECT_EQ(dp.GetFlags(0), 0x6u);
  const CStaticStackArray<ULONG> &aul = dp.GetAllFlags();
  ASSERT_EQ(aul.Count(), 2);
  // Only bits that every object has remain: 0x6 is 110 and 0x3 is 011 in binary, which leaves 010,
  // or 0x2.
  EXPECT_EQ(guiGetCommonFlags(aul), 0x2u);
  dp.dp_adpeElements.Push(Member("CDptBase", "b_iValue"));
  dp.dp_adpeElements[0].dpe_ulFlags = SMF_EDIT;
  // Once the path has a step, that step's flags are the answer. The 0x3 the root would give for
  // object 1 no longer shows.
  EXPECT_EQ(dp.GetFlags(1), ULONG(SMF_EDIT));
  // No flags at all must give 0. Combining with AND from a start value of all ones would give
  // every flag for an empty list.
  EXPECT_EQ(guiGetCommonFlags(CStaticStackArray<ULONG>()), 0u);
}

TEST_F(DataPath, EqualityParentsAndChildPaths) {
  const CDataPath dpRecord = With({Member("CDptDerived", "d_rRecord")});
  // The child carries the parent's steps followed by the new one, so iTarget is at index 1. It is
  // allocated for the caller, who deletes it at the end.
  CDataPath *pdpChild = CDataPath::MakeChild(dpRecord, Member("CDptRecord", "iTarget"));
  EXPECT_TRUE(dpRecord.IsParentOf(*pdpChild));
  EXPECT_FALSE(pdpChild->IsParentOf(dpRecord));
  EXPECT_FALSE(dpRecord.IsEqual(*pdpChild));
  CDataPath dpCopy;
  dpCopy.CopyFrom(*pdpChild);
  EXPECT_TRUE(dpCopy.IsEqual(*pdpChild));
  dpCopy.dp_adpeElements[1].dpe_strCodeName = "ITARGET";  // names compare exactly
  EXPECT_FALSE(dpCopy.IsEqual(*pdpChild));
  delete pdpChild;
}

TEST_F(DataPath, ChildrenListMembersEntriesAndLookThroughPointers) {
  // Members with an editor name, derived class first, then the base's.
  EXPECT_EQ(dpt_dp.GetChildCount(FALSE), 11);
  EXPECT_EQ(dpt_dp.GetChildCount(TRUE), 12);
  CDataPathList dpl;
  dpt_dp.GetChildren(dpl, FALSE);
  ASSERT_EQ(dpl.Count(), 11);
  // Positions 0 to 9 are the derived class's members in declaration order, and position 10 is the
  // one named member of the base.
  EXPECT_STREQ(dpl[0].dp_adpeElements[0].dpe_strCodeName.Text(), "d_rRecord");
  EXPECT_STREQ(dpl[10].dp_adpeElements[0].dpe_strClassName.Text(), "CDptBase");
  EXPECT_EQ(dpl[10].ResolveFrom(0, 0).mp_pvObject, &dpt_pdA->b_iValue);

  const CDataPath dpFixed = With({Member("CDptDerived", "d_aiFixed")});
  dpl.Clear();
  dpFixed.GetChildren(dpl, FALSE);
  ASSERT_EQ(dpl.Count(), 3);
  // An array entry has no name of its own, so its editor name is made from its index.
  EXPECT_STREQ(dpl[2].dp_adpeElements[1].dpe_strEditorName.Text(), "[2]");
  EXPECT_EQ(dpl[2].ResolveFrom(0, 0).mp_pvObject, &dpt_pdA->d_aiFixed[2]);

  // A pointer is looked through: its children are the target's members.
  dpt_pdA->d_pdNext = dpt_pdB;
  const CDataPath dpNext = With({Member("CDptDerived", "d_pdNext")});
  dpl.Clear();
  dpNext.GetChildren(dpl, FALSE);
  ASSERT_EQ(dpl.Count(), 11);
  // The child path gets a pointer step of its own between the two members: d_pdNext at index 0,
  // the pointer step at 1, and the target's member at 2. Without that step the path could not
  // resolve into B.
  EXPECT_EQ(dpl[0].dp_adpeElements[1].dpe_dtkKind, DTT_POINTER);
  EXPECT_EQ(dpl[10].ResolveFrom(0, 0).mp_pvObject, &dpt_pdB->b_iValue);
  // Simple values, an alias of one and a null pointer have none.
  dpt_pdA->d_pdNext = nullptr;
  // The pointer is now null, so there is no target whose members could be listed, although the
  // type of the target is known.
  EXPECT_EQ(dpNext.GetChildCount(TRUE), 0);
  EXPECT_EQ(With({Member("CDptDerived", "d_ctAlias")}).GetChildCount(TRUE), 0);
  EXPECT_EQ(With({Member("CDptDerived", "d_eMode")}).GetChildCount(TRUE), 0);
}

TEST_F(DataPath, FindChildPrefersTheNestedMatch) {
  CDataPath dpFound;
  // Two members match: the one inside d_rRecord, which holds 1, and the object's own, which holds
  // 2. The record is declared first and the direct member last, and the expected address is the
  // one inside the record.
  ASSERT_TRUE(dpt_dp.FindChild(dpFound, "iTarget"));
  EXPECT_EQ(dpFound.ResolveFrom(0, 0).mp_pvObject, &dpt_pdA->d_rRecord.iTarget);
  ASSERT_TRUE(dpt_dp.FindChild(dpFound, "b_iHidden"));  // all members are searched
  EXPECT_EQ(dpFound.ResolveFrom(0, 0).mp_pvObject, &dpt_pdA->b_iHidden);
  EXPECT_FALSE(dpt_dp.FindChild(dpFound, "nothing"));
}

TEST_F(DataPath, AnObjectPointingToItselfEndsTheWalk) {
  // A reaches itself both through the pointer and through the handle, so both kinds of step need
  // the guard against walking in circles.
  dpt_pdA->d_pdNext = dpt_pdA;
  dpt_pdA->d_hdOther = dpt_pdA;
  dpt_pdB->d_pdNext = dpt_pdA;
  // The child count covers one level only, so the ring does not change it.
  EXPECT_EQ(dpt_dp.GetChildCount(TRUE), 12);
  CDataPath dpFound;
  EXPECT_FALSE(dpt_dp.FindChild(dpFound, "nothing"));
  // A longer ring (A -> B -> A) ends as well.
  dpt_pdA->d_pdNext = dpt_pdB;
  EXPECT_FALSE(dpt_dp.FindChild(dpFound, "nothing"));
  // d_eMode is declared after both d_pdNext and d_hdOther. A search in declaration order enters
  // the ring first and has to come back out of it before it can find the name.
  EXPECT_TRUE(dpt_dp.FindChild(dpFound, "d_eMode"));
}

TEST_F(DataPath, TheResourceFileOfTheDeepestResource) {
  CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
  prf->SetFileName("<DataPathTest>");
  CDummyResource *pres = new (mdGetType<CDummyResource>()) CDummyResource;
  prf->AddResource(pres, -1);
  dpt_pdA->d_presShared = pres;
  const CDataPath dp = With({Member("CDptDerived", "d_presShared"), Step(DTT_SMARTPOINTER)});
  EXPECT_EQ(dp.GetResourceFile(0), prf);
  // Without a resource on the path the root answers (nothing here).
  EXPECT_EQ(With({Member("CDptBase", "b_iValue")}).GetResourceFile(0), nullptr);
  // Object 1 is B, whose shared pointer is still null, so its path meets no resource.
  EXPECT_EQ(dp.GetResourceFile(1), nullptr);
  // A drops its reference to the resource before the file that the resource was added to is
  // deleted.
  dpt_pdA->d_presShared = nullptr;
  delete prf;
}

// A search meets a shared object once, not once per way to it: a chain of 40
// levels, each reached three ways, would take 3^30 visits the long way.
TEST_F(DataPath, ASharedObjectIsSearchedOnce) {
  // The vector gets its full size at once, because the nodes are linked by address and growing it
  // later would move them.
  std::vector<CDptFan> afn(40);
  // The loop stops one short, so the last node's pointers stay null and the chain ends there.
  for (size_t i = 0; i + 1 < afn.size(); i++) afn[i].f_pA = afn[i].f_pB = afn[i].f_pC = &afn[i + 1];
  CDataPathObjectList dpol(mdGetType<CDptFan>());
  dpol.AddObject(&afn[0]);
  CDataPath dp;
  dp.InitWithRoot(&dpol);
  CDataPath dpFound;
  EXPECT_FALSE(dp.FindChild(dpFound, "nothing"));
  // What lies below a shared object is still found, by its first way.
  ASSERT_TRUE(dp.FindChild(dpFound, "f_iLeaf"));
  // Each level has its own f_iLeaf, so the test asks only that the found path leads to an address,
  // not to which level.
  EXPECT_NE(dpFound.ResolveFrom(0, 0).mp_pvObject, nullptr);
  dp.Clear();
}
