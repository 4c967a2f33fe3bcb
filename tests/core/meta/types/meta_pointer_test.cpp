/*
 * Tests objects that are handled only through a pair of data type and address: creating and
 * deleting them, finding their real type, calling hooks on their parts, describing them and
 * creating resources by type name. The classes below are declared to the type system, and the
 * fixture registers them and resets the two shared variables that hooks and constructors use.
 * Checks mostly compare live counts and allocation tallies before and after, so each test must
 * delete what it makes and undo what it registers or flags.
 */
#include "core/meta/types/meta_pointer.h"

#include <gtest/gtest.h>

#include "core/errors/exception.h"
#include "core/handles/handles.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/walk/clone.h"
#include "core/meta/types/create_by_name.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/files/stream.h"
#include "core/meta/files/meta_binary_writer_file.h"
#include "core/meta/files/meta_loader_file.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_operations.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/types/type_derivation.h"
#include "core/objects/smart_object.h"
#include "core/resources/resource.h"
#include "tests/core/meta/meta_test_support.h"
#include "tests/support/thrown_message.h"

#include <stdexcept>
#include <string>

// ---- classes handled only through their data types

enum EMptColour {
  MPC_RED = 1,
  MPC_BLUE = 2,
};

// Raised by CountHook wherever it is declared. Tests set it to zero just before the call they
// measure.
INDEX mpt_ctHookCalls = 0;
// Makes the constructor of CMptCircle throw, to see how creation by name deals with a failing
// type.
BOOL mpt_bCircleThrows = FALSE;

// Has a read hook, a description hook and a caption, so it can show both the hook's text and the
// fallback to the caption.
class CMptCounter : public CObject {
public:
  MD_DECLARE_TYPE()
  INDEX mc_iValue = 0;
};

// A plain struct that cannot tell its own type at run time, but has a read hook of its own.
class SMptTick {
public:
  INDEX mt_iTick = 0;
};

// Combines parts that belong to the object with pointers to other objects, so that visits can be
// checked to reach the former and not the latter. Its members also supply the unnamed types that
// AnyType finds, such as the pointer and container types.
class CMptHolder : public CObject {
public:
  MD_DECLARE_TYPE()
  CMptCounter mh_mcFirst;
  SMptTick mh_amtPair[2];
  CStaticArray<SMptTick> mh_amtMore;
  CMptCounter *mh_pmcOther = nullptr;
  CDynamicContainer<CMptCounter> mh_cmcAll;
  Ptr<CSmartObject> mh_pso;
};

// Has a caption but no description hook, and no hooks in any part.
class CMptCaptioned : public CObject {
public:
  MD_DECLARE_TYPE()
};

// Hooks only in the elements of a member array.
class CMptBox : public CObject {
public:
  MD_DECLARE_TYPE()
  SMptTick mb_amtTicks[2];
};

// Abstract, so it cannot be created itself. It derives from CResource because creation by name
// hands out resources.
class CMptShape : public CResource {
public:
  MD_DECLARE_TYPE()
  virtual INDEX Corners(void) const = 0;
};

// Declared to the type system before the square, which makes it the first creatable type derived
// from CMptShape.
class CMptCircle : public CMptShape {
public:
  MD_DECLARE_TYPE()
  CMptCircle(void) {
    if (mpt_bCircleThrows) excThrowF("Circle %1 refused.", 7);
  }
  INDEX Corners(void) const override { return 0; }
};

class CMptSquare : public CMptShape {
public:
  MD_DECLARE_TYPE()
  INDEX Corners(void) const override { return 4; }
};

typedef SLONG MptCount;

namespace {
void CountHook(CDataType *, void *) { mpt_ctHookCalls++; }
// Both answers differ from 0, so a result of 0 shows that this hook was not called. 5 or 6 tells
// whether an inner pointer was passed on.
ULONG NotifyHolder(CDataType *, void *, CDataType *, void *pvInner) { return pvInner != nullptr ? 5 : 6; }
// Gives an empty string for a value of 0, which makes the caller fall back to the type's caption.
CString DescribeCounter(CDataType *, void *pv) {
  const INDEX i = static_cast<CMptCounter *>(pv)->mc_iValue;
  return i != 0 ? CString("counter") : CString();
}
}  // namespace

MD_DECLARATIONS(MetaPointerTest) {
  MD_ENUM(EMptColour, 0)
    MD_VALUE(MPC_RED, "Red")
    MD_VALUE(MPC_BLUE, "Blue")
  MD_END_ENUM()

  MD_CLASS(CMptCounter, CObject, 1)
    MD_CAPTION("counter =")
    MD_MEMBER(INDEX, mc_iValue, 1, 0)
    MD_OPERATION(MDF_AFTERREAD, &CountHook)
    MD_OPERATION(MDF_DESCRIBE, &DescribeCounter)
  MD_END_CLASS()

  MD_STRUCT(SMptTick, 1)
    MD_MEMBER(INDEX, mt_iTick, 1, 0)
    MD_OPERATION(MDF_AFTERREAD, &CountHook)
  MD_END_CLASS()

  MD_CLASS(CMptHolder, CObject, 1)
    MD_MEMBER(CMptCounter, mh_mcFirst, 1, 0)
    MD_MEMBER(SMptTick[2], mh_amtPair, 2, 0)
    MD_MEMBER(CStaticArray<SMptTick>, mh_amtMore, 3, 0)
    MD_MEMBER(CMptCounter *, mh_pmcOther, 4, 0)
    MD_MEMBER(CDynamicContainer<CMptCounter>, mh_cmcAll, 5, 0)
    MD_MEMBER(Ptr<CSmartObject>, mh_pso, 6, 0)
    MD_OPERATION(MDF_AFTERREAD, &CountHook)
    MD_OPERATION(MDF_CHANGENOTIFY, &NotifyHolder)
  MD_END_CLASS()

  MD_CLASS(CMptCaptioned, CObject, 1)
    MD_CAPTION("var =")
  MD_END_CLASS()

  MD_CLASS(CMptBox, CObject, 1)
    MD_MEMBER(SMptTick[2], mb_amtTicks, 1, 0)
  MD_END_CLASS()

  MD_CLASS(CMptShape, CResource, 1)
  MD_END_CLASS()
  MD_CLASS(CMptCircle, CMptShape, 1)
  MD_END_CLASS()
  MD_CLASS(CMptSquare, CMptShape, 1)
  MD_END_CLASS()

  MD_ALIAS(MptCount, SLONG)
}

namespace {
// A missing type is recorded as a test failure but does not stop the test; the caller then goes on
// with null.
CDataType *Type(const char *strName) {
  CDataType *pdt = mdFindDataTypeByName(strName);
  EXPECT_NE(pdt, nullptr) << strName;
  return pdt;
}

// Named types, and the anonymous ones through the holder's members.
CDataType *AnyType(const char *strName) {
  // Named types win. Otherwise the members of CMptHolder are searched by the name of their type,
  // so a new unnamed type can be tested by adding a member there.
  CDataType *pdt = mdFindDataTypeByName(strName);
  if (pdt != nullptr) return pdt;
  const CDataType_Struct *pdts = static_cast<const CDataType_Struct *>(mdGetType<CMptHolder>());
  for (INDEX i = 0; i < pdts->dts_asmMembers.Count(); i++) {
    CDataType *pdtMember = pdts->dts_asmMembers[i].sm_dtrType.Resolve();
    if (pdtMember != nullptr && std::string(pdtMember->dt_idName.GetText()) == strName) return pdtMember;
  }
  // Records the failure and returns null, so callers that go on to use the type have to check it
  // first.
  ADD_FAILURE() << strName;
  return nullptr;
}

class MetaPointer : public ::testing::Test {
protected:
  // Runs before each test. The registration calls are thus repeated, while the counter and the
  // throw switch start fresh even if an earlier test left them changed.
  void SetUp() override {
    mdRegisterBuiltInTypes();
    mdProcessModuleDeclarations("MetaPointerTest");
    mdUpdateDataTypes();
    mpt_ctHookCalls = 0;
    mpt_bCircleThrows = FALSE;
  }
};

// A negative count asks for a single object, anything else for an array of that size. What a
// successful creation returns is dropped, so this is meant for types that are expected to throw.
std::string CreationMessage(CDataType *pdt, INDEX ctArray) {
  return ThrownMessage([&] {
    if (ctArray < 0) {
      mdCreateObject(pdt);
    } else {
      mdCreateArray(pdt, ctArray);
    }
  });
}
}  // namespace

TEST_F(MetaPointer, PairsAndDynamicPointer) {
  CMptSquare sq;
  // The pair names the base type on purpose while the object is a square, so the dynamic lookup
  // below has something to correct.
  const CMetaPointer mp = CMetaPointer::FromTypeName("CMptShape", &sq);
  EXPECT_EQ(mp.mp_pdtType, mdGetType<CMptShape>());
  EXPECT_TRUE(mp.IsValid());
  // A pair is valid only with both halves present: an unknown type name or a null object each make
  // it invalid.
  EXPECT_FALSE(CMetaPointer::FromTypeName("NoSuchType", &sq).IsValid());
  EXPECT_FALSE(CMetaPointer(mdGetType<CMptShape>(), nullptr).IsValid());

  EXPECT_EQ(mdGetDynamicPointer(mp.mp_pdtType, &sq).mp_pdtType, mdGetType<CMptSquare>());
  // With no object to ask, the stated type is kept. An alias of a plain number cannot tell a
  // dynamic type either, so it comes back unchanged.
  EXPECT_EQ(mdGetDynamicPointer(mp.mp_pdtType, nullptr).mp_pdtType, mdGetType<CMptShape>());
  EXPECT_EQ(mdGetDynamicPointer(Type("MptCount"), &sq).mp_pdtType, Type("MptCount"));

  const CMetaPointer mpHeap = mdCreateObject(mdGetType<CMptCounter>());
  // The handle is built from the object's address and type; a null object gives handle 0.
  const CMetaHandle mh(mpHeap.mp_pvObject, mpHeap.mp_pdtType);
  EXPECT_NE(mh.mh_ulHandle, 0u);
  EXPECT_EQ(hdlHandleToPointer(mh.mh_ulHandle), mpHeap.mp_pvObject);
  EXPECT_EQ(CMetaHandle(nullptr, mpHeap.mp_pdtType).mh_ulHandle, 0u);
  mdDeleteObject(mpHeap.mp_pdtType, mpHeap.mp_pvObject);
  // After deletion the old handle value leads to null instead of the freed memory.
  EXPECT_EQ(hdlHandleToPointer(mh.mh_ulHandle), nullptr);
}

TEST_F(MetaPointer, DerivationAndCommonBase) {
  CDataType *pdtShape = Type("CMptShape");
  CDataType *pdtCircle = Type("CMptCircle");
  CDataType *pdtSquare = Type("CMptSquare");
  CDataType *pdtObject = Type("CObject");
  CDataType *pdtLong = Type("SLONG");
  // A class counts as derived from itself, but a simple type such as SLONG does not, and null on
  // either side gives false.
  const struct {
    CDataType *pdt;
    CDataType *pdtBase;
    bool bDerived;
  } aCases[] = {
      {pdtCircle, pdtShape, true},  {pdtCircle, pdtObject, true},  {pdtCircle, pdtCircle, true},
      {pdtShape, pdtCircle, false}, {pdtCircle, pdtSquare, false}, {pdtLong, pdtLong, false},
      {nullptr, pdtShape, false},   {pdtCircle, nullptr, false},
  };
  for (const auto &c : aCases) {
    EXPECT_EQ(bool(CDataType::IsDerivedFrom(c.pdt, c.pdtBase)), c.bDerived)
        << (c.pdt ? c.pdt->dt_idName.GetText() : "null") << " "
        << (c.pdtBase ? c.pdtBase->dt_idName.GetText() : "null");
  }
  // The common base is the nearest one: siblings give CMptShape, a type with itself gives itself,
  // and unrelated classes meet only at CObject. A type without bases, such as SLONG, gives null.
  EXPECT_EQ(mdFindCommonBase(pdtCircle, pdtSquare), pdtShape);
  EXPECT_EQ(mdFindCommonBase(pdtCircle, pdtCircle), pdtCircle);
  EXPECT_EQ(mdFindCommonBase(pdtCircle, Type("CMptCounter")), pdtObject);
  EXPECT_EQ(mdFindCommonBase(pdtCircle, pdtLong), nullptr);

  // A base named before it is registered counts once it is.
  CDataType_Struct *pdtsLate =
      NewTypeRecord<CDataType_Struct>("CMptLateChild", 1, nullptr, 0UL, 8, CDataTypeRef("CMptLateBase"));
  CDataType_Struct *pdtsBase = NewTypeRecord<CDataType_Struct>("CMptLateBase", 1, nullptr, 0UL, 8, CDataTypeRef());
  // The child names its base by text, so the link holds only while a record of that name is
  // registered, even though the base record already exists.
  EXPECT_FALSE(CDataType::IsDerivedFrom(pdtsLate, pdtsBase));
  mdRegisterDataType(pdtsBase);
  EXPECT_TRUE(CDataType::IsDerivedFrom(pdtsLate, pdtsBase));
  // Registration outlasts the test, so the base is taken out again to leave later tests the types
  // they expect.
  mdUnregisterDataType(pdtsBase);

  CDynamicContainer<CDataType> cdtAll, cdtCreatable;
  // The list of derived types starts with the type asked about, even though it is abstract; the
  // creatable list leaves it out and keeps circle and square in the same order.
  mdGetDerivedTypes(cdtAll, pdtShape);
  mdGetCreatableDerivedTypes(cdtCreatable, pdtShape);
  ASSERT_EQ(cdtAll.Count(), 3);
  EXPECT_EQ(cdtAll[0], pdtShape);
  EXPECT_EQ(cdtAll[1], pdtCircle);
  EXPECT_EQ(cdtAll[2], pdtSquare);
  ASSERT_EQ(cdtCreatable.Count(), 2);
  EXPECT_EQ(cdtCreatable[0], pdtCircle);
}

TEST_F(MetaPointer, CreatedByKindAndDeletedWithEveryTallyRestored) {
  // Creating an enum charges ULONG and creating an alias charges the type it names, not the type
  // asked for. A null entry means that no live count is checked for that kind, just the allocated
  // bytes.
  const struct {
    const char *strType;
    SLONG slKind;
    CDataType *pdtCharged;  // the type whose live count goes up by one
  } aCases[] = {
      {"EMptColour", DTT_VALUEFIELD, mdGetType<ULONG>()},
      {"CMptCounter*", DTT_POINTER, nullptr},
      {"Ptr<CSmartObject>", DTT_SMARTPOINTER, nullptr},
      {"CStaticArray<SMptTick>", DTT_STATICARRAY, nullptr},
      {"CDynamicContainer<CMptCounter>", DTT_DYNAMICCONTAINER, nullptr},
      {"MptCount", DTT_TYPEDEF, mdGetType<SLONG>()},
      {"CMptHolder", DTT_STRUCT, mdGetType<CMptHolder>()},
  };
  for (const auto &c : aCases) {
    CDataType *pdt = AnyType(c.strType);
    ASSERT_NE(pdt, nullptr) << c.strType;
    EXPECT_EQ(pdt->dt_slKind, c.slKind) << c.strType;
    // Read before creation; the same figure must return after deletion, which catches memory left
    // behind by any kind.
    const SQUAD slAllocated = memGetTallies().mt_slAllocated;
    const SLONG ctCharged = c.pdtCharged != nullptr ? c.pdtCharged->dt_mcMemory.dtm_ctLive : 0;

    const CMetaPointer mp = mdCreateObject(pdt);
    ASSERT_TRUE(mp.IsValid()) << c.strType;
    // The pair carries the type that was asked for, even where another type was charged for the
    // object.
    EXPECT_EQ(mp.mp_pdtType, pdt);
    if (c.pdtCharged != nullptr) {
      EXPECT_EQ(c.pdtCharged->dt_mcMemory.dtm_ctLive, ctCharged + 1) << c.strType;
    }
    mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);

    EXPECT_EQ(memGetTallies().mt_slAllocated, slAllocated) << c.strType;
    if (c.pdtCharged != nullptr) {
      EXPECT_EQ(c.pdtCharged->dt_mcMemory.dtm_ctLive, ctCharged) << c.strType;
    }
  }
  // Deleting a null object is allowed, with or without a type.
  mdDeleteObject(nullptr, nullptr);
  mdDeleteObject(mdGetType<CMptHolder>(), nullptr);
}

TEST_F(MetaPointer, ContainersAndPointersOwnWhatTheKindSays) {
  CDataType *pdtCounter = mdGetType<CMptCounter>();
  const SLONG ctLive = pdtCounter->dt_mcMemory.dtm_ctLive;

  // A container gets the grow step 16 and does not own its objects.
  const CMetaPointer mpContainer = mdCreateObject(AnyType("CDynamicContainer<CMptCounter>"));
  auto &cmc = *static_cast<CDynamicContainer<CMptCounter> *>(mpContainer.mp_pvObject);
  EXPECT_EQ(cmc.Count(), 0);
  EXPECT_EQ(cmc.ssa_ctGrowStep, 16);
  const CMetaPointer mpCounter = mdCreateObject(pdtCounter);
  cmc.Add(static_cast<CMptCounter *>(mpCounter.mp_pvObject));
  // Deletes the container but not the counter in it, so one counter more than at the start is
  // still alive.
  mdDeleteObject(mpContainer.mp_pdtType, mpContainer.mp_pvObject);
  EXPECT_EQ(pdtCounter->dt_mcMemory.dtm_ctLive, ctLive + 1);

  // A pointer cell owns what it points to.
  const CMetaPointer mpCell = mdCreateObject(AnyType("CMptCounter*"));
  // A newly created pointer cell must start as null, because deleting the cell also deletes
  // whatever it points to.
  EXPECT_EQ(*static_cast<void **>(mpCell.mp_pvObject), nullptr);
  *static_cast<void **>(mpCell.mp_pvObject) = mpCounter.mp_pvObject;
  // Here the counter goes along with the cell, which is why it is not deleted separately.
  mdDeleteObject(mpCell.mp_pdtType, mpCell.mp_pvObject);
  EXPECT_EQ(pdtCounter->dt_mcMemory.dtm_ctLive, ctLive);

  // A static array's elements go through the element type's delete.
  CDataType *pdtTick = mdGetType<SMptTick>();
  const SLONG ctTicks = pdtTick->dt_mcMemory.dtm_ctLive;
  const CMetaPointer mpArray = mdCreateObject(AnyType("CStaticArray<SMptTick>"));
  // The elements come from the type system's own array creation, since the array's deletion will
  // release them through the element type.
  const CMetaPointer mpElements = mdCreateArray(pdtTick, 3);
  EXPECT_EQ(pdtTick->dt_mcMemory.dtm_ctLive, ctTicks + 3);
  // Count and pointer are set by hand, which hands the three elements over to the array; they must
  // not be deleted on their own afterwards.
  auto &samt = *static_cast<CStaticArray<SMptTick> *>(mpArray.mp_pvObject);
  samt.sa_ctCount = 3;
  samt.sa_pArray = static_cast<SMptTick *>(mpElements.mp_pvObject);
  mdDeleteObject(mpArray.mp_pdtType, mpArray.mp_pvObject);
  EXPECT_EQ(pdtTick->dt_mcMemory.dtm_ctLive, ctTicks);
  EXPECT_EQ(pdtTick->dt_mcMemory.dtm_ctArrays, 0);

  // Arrays of objects with their own count.
  const CMetaPointer mpCounters = mdCreateArray(pdtCounter, 2);
  EXPECT_EQ(pdtCounter->dt_mcMemory.dtm_ctLive, ctLive + 2);
  // No count is passed: the number of elements is found from the array itself, and the live count
  // falls by two.
  mdDeleteArrayByFunctions(pdtCounter, mpCounters.mp_pvObject);
  EXPECT_EQ(pdtCounter->dt_mcMemory.dtm_ctLive, ctLive);

  // An alias gives the aliased type's object under its own name.
  CDataType *pdtAlias = Type("MptCount");
  const CMetaPointer mpAlias = mdCreateObject(pdtAlias);
  EXPECT_EQ(mpAlias.mp_pdtType, pdtAlias);
  // The block must hold at least the 4 bytes of the aliased SLONG.
  EXPECT_GE(memGetUsableSize(mpAlias.mp_pvObject), 4u);
  mdDeleteObject(pdtAlias, mpAlias.mp_pvObject);
  const CMetaPointer mpAliases = mdCreateArray(pdtAlias, 4);
  EXPECT_EQ(mpAliases.mp_pdtType, pdtAlias);
  // The array was made through the alias but is deleted through SLONG, so both names must lead to
  // the same way of allocating.
  mdDeleteArrayByFunctions(mdGetType<SLONG>(), mpAliases.mp_pvObject);
}

TEST_F(MetaPointer, CreationFailures) {
  CDataType *pdtShape = Type("CMptShape");
  // A count of -1 tries a single object, 2 an array; both must fail with the same message.
  EXPECT_EQ(CreationMessage(pdtShape, -1), "Cannot create objects of type CMptShape.");
  EXPECT_EQ(CreationMessage(pdtShape, 2), "Cannot create objects of type CMptShape.");
  // Unlike mdCreateObject, this reports an abstract or unknown type by an invalid pair and does
  // not throw.
  EXPECT_FALSE(mdNewObject(CDataTypeRef("CMptShape")).IsValid());
  EXPECT_FALSE(mdNewObject(CDataTypeRef("NoSuchType")).IsValid());
  const CMetaPointer mp = mdNewObject(CDataTypeRef("CMptSquare"));
  ASSERT_TRUE(mp.IsValid());
  mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
}

TEST_F(MetaPointer, HooksReachEveryPartButNotPointees) {
  CMptHolder mh;
  // Has a read hook of its own. If the visit followed mh_pmcOther, the first case below would
  // count 8 calls instead of 7.
  CMptCounter mcElsewhere;
  mh.mh_amtMore.New(3);
  mh.mh_pmcOther = &mcElsewhere;
  // Only the read hook was declared with CountHook, so the other three visits must leave the
  // counter at 0.
  const struct {
    void (*pf)(CDataType *, void *);
    INDEX ctCalls;
  } aCases[] = {
      {&mdAfterRead, 1 + 1 + 2 + 3},  // holder, member, pair, array elements
      {&mdAfterWrite, 0},
      {&mdBeforeWrite, 0},
      {&mdAfterCopy, 0},
  };
  for (const auto &c : aCases) {
    mpt_ctHookCalls = 0;
    c.pf(mdGetType<CMptHolder>(), &mh);
    EXPECT_EQ(mpt_ctHookCalls, c.ctCalls);
  }
  // The inner pointer is not null, so the holder's hook answers 5. The counter type declares no
  // such hook and gives 0.
  EXPECT_EQ(mdNotifyChange(mdGetType<CMptHolder>(), &mh, nullptr, &mcElsewhere), 5u);
  EXPECT_EQ(mdNotifyChange(mdGetType<CMptCounter>(), &mcElsewhere, nullptr, nullptr), 0u);
  // Writing through a pointer is told apart from a change: the holder's change hook would have
  // answered 6 here.
  EXPECT_EQ(mdNotifyWrittenThrough(mdGetType<CMptHolder>(), &mh, nullptr, nullptr), 0u);
  // The search covers the bases too, so a type without a function of its own can still get one.
  EXPECT_NE(mdFindInheritedFunction(mdGetType<CMptCircle>(), MDS_DYNAMICPOINTER), nullptr);
  EXPECT_EQ(mdFindInheritedFunction(mdGetType<CMptCircle>(), MDS_DESCRIBE), nullptr);
  // The slot count is itself no valid slot; asking for it must give null and not read past the
  // table.
  EXPECT_EQ(mdFindInheritedFunction(mdGetType<CMptCircle>(), MDS_COUNT), nullptr);

  // Construction and destruction in place.
  alignas(CMptCounter) UBYTE aub[sizeof(CMptCounter)];
  // Only the constructor runs, on bytes the caller provides with the right size and alignment.
  // That the object can tell its type afterwards shows the constructor really ran.
  mdConstructInPlace(mdGetType<CMptCounter>(), aub);
  EXPECT_EQ(reinterpret_cast<CMptCounter *>(aub)->mdGetDataType(), mdGetType<CMptCounter>());
  // Runs the destructor without freeing anything, as the bytes live on the stack.
  mdDestructInPlace(mdGetType<CMptCounter>(), aub);
}

// Whether the hooks of a type have anything to call is told from the type
// alone and agrees with visiting an object of it; objects of a file whose
// hooks sit only in their parts still get them after a read.
TEST_F(MetaPointer, HookCheckAgreesWithTheVisit) {
  CMptHolder mh;
  // The array needs elements, or the visit would have fewer parts to call hooks on than the type
  // promises.
  mh.mh_amtMore.New(3);
  CMptBox mb;
  CMptCounter mc;
  CMptCaptioned mcap;
  // Elements are visited as the type each one tells, so a type with an array
  // of elements that can tell one may always have hooks; the cases here are
  // certain either way.
  const struct {
    CDataType *pdt;
    void *pv;
    INDEX iSlot;
    BOOL bMay;
  } aCases[] = {
      {mdGetType<CMptHolder>(), &mh, MDS_AFTERREAD, TRUE},  // its own
      {mdGetType<CMptBox>(), &mb, MDS_AFTERREAD, TRUE},     // only its array's elements
      {mdGetType<CMptCounter>(), &mc, MDS_AFTERREAD, TRUE},
      {mdGetType<CMptCounter>(), &mc, MDS_BEFOREWRITE, FALSE},
      {mdGetType<CMptCaptioned>(), &mcap, MDS_AFTERREAD, FALSE},
      {AnyType("CDynamicContainer<CMptCounter>"), &mh.mh_cmcAll, MDS_AFTERREAD, FALSE},  // pointees stay unvisited
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(testing::Message() << c.pdt->dt_idName.GetText() << ", slot " << c.iSlot);
    // The answer comes from the type alone. It is then compared with a real visit, so a wrong
    // FALSE, which would let hooks be skipped, is caught.
    EXPECT_EQ(mdSubobjectsMayHaveHooks(c.pdt, c.iSlot), c.bMay);
    mpt_ctHookCalls = 0;
    mdApplyToSubobjects(c.pdt, c.pv, c.iSlot);
    EXPECT_EQ(mpt_ctHookCalls > 0, bool(c.bMay));
  }

  CStream strm;
  strm.OpenMemory();
  mdWriteMetaFile(strm, CMetaPointer(mdGetType<CMptBox>(), &mb));
  // Writing leaves the position at the end, so the stream is rewound before reading.
  strm.SetPos(0);
  // Reset after the write, so that only hooks called by the read are counted.
  mpt_ctHookCalls = 0;
  const CMetaPointer mp = mdReadMetaFile(strm);
  // One call for each of the two ticks; the box itself has no read hook.
  EXPECT_EQ(mpt_ctHookCalls, 2);
  // Reading creates a new object that belongs to the caller.
  mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
}

TEST_F(MetaPointer, DescriptionFallsBackToCaption) {
  CMptCaptioned mc;
  CMptCounter mcZero, mcSet;
  mcSet.mc_iValue = 2;
  EXPECT_STREQ(mdDescribeObject(mdGetType<CMptCaptioned>(), &mc).Text(), "var =");
  EXPECT_STREQ(mdDescribeObject(mdGetType<CMptCounter>(), &mcSet).Text(), "counter");
  // The hook does run for this counter, but its value 0 gives an empty text, so the caption is
  // used instead.
  EXPECT_STREQ(mdDescribeObject(mdGetType<CMptCounter>(), &mcZero).Text(), "counter =");
  // With neither hook nor caption the description is empty.
  EXPECT_STREQ(mdDescribeObject(mdGetType<SLONG>(), &mcZero).Text(), "");
}

namespace {
// Each callback stores its square in its own slot, which lets the test tell which one ran.
CMptSquare *mpt_apsqMade[2] = {};
// Allocates through the data type, so the square can later be released with memDeleteObject like
// other typed objects.
CMptSquare *NewSquare(void) { return new (mdGetType<CMptSquare>()) CMptSquare; }
CResource *MakeFirst(IDENT) { return mpt_apsqMade[0] = NewSquare(); }
CResource *MakeSecond(IDENT) { return mpt_apsqMade[1] = NewSquare(); }

BOOL CreatedByName(CResource *pres) { return (pres->rs_ulCreationMarker & RCM_CREATEDBYNAME) != 0; }
}  // namespace

TEST_F(MetaPointer, CreationByNameUsesTheNewestCallback) {
  const IDENT idSquare = IDENT::FromText("CMptSquare");
  mdRegisterCreateCallback(idSquare, &MakeFirst);
  mdRegisterCreateCallback(idSquare, &MakeSecond);
  // The steps add up: with both callbacks registered the second one answers, without it the first,
  // and without either the object is created by its type, shown as -1.
  const struct {
    void (*pfBefore)(void);
    INDEX iMade;
  } aCases[] = {
      {[] {}, 1},
      {[] { mdUnregisterCreateCallback(IDENT::FromText("CMptSquare"), &MakeSecond); }, 0},
      {[] { mdUnregisterCreateCallback(IDENT::FromText("CMptSquare"), &MakeFirst); }, -1},
  };
  for (const auto &c : aCases) {
    c.pfBefore();
    // Cleared for each step, so a pointer left from the step before cannot pass for a new object.
    mpt_apsqMade[0] = mpt_apsqMade[1] = nullptr;
    CResource *pres = mdCreateObjectByTypeName(idSquare);
    ASSERT_NE(pres, nullptr);
    EXPECT_EQ(pres->mdGetDataType(), mdGetType<CMptSquare>());
    if (c.iMade >= 0) {
      EXPECT_EQ(pres, mpt_apsqMade[c.iMade]);
    }
    // Callbacks and creation by type alike mark what they made.
    EXPECT_TRUE(CreatedByName(pres));
    memDeleteObject(pres);
  }
  mdUnregisterCreateCallback(idSquare, &MakeFirst);  // unknown pair: ignored

  // An abstract type gives the first creatable derived type.
  CResource *pres = mdCreateObjectByTypeName(IDENT::FromText("CMptShape"));
  ASSERT_NE(pres, nullptr);
  // Circle comes before square in the list of derived types, so it is the one chosen.
  EXPECT_EQ(pres->mdGetDataType(), mdGetType<CMptCircle>());
  EXPECT_TRUE(CreatedByName(pres));
  mdDeleteObject(pres->mdGetDataType(), pres);
}

TEST_F(MetaPointer, CreationByNameLogsFailures) {
  CDataType *pdtSquare = mdGetType<CMptSquare>();
  // Only the circle can be created: it throws.
  pdtSquare->dt_ulFlags |= DTF_ABSTRACT;
  // With the square marked abstract, the circle is the only candidate left, and now its
  // constructor throws.
  mpt_bCircleThrows = TRUE;
  EXPECT_EQ(mdCreateObjectByTypeName(IDENT::FromText("CMptShape")), nullptr);
  // Cleared before the checks: the flag sits in the shared type record, and later tests need to
  // create squares again. The throw switch needs no such care, as SetUp resets it.
  pdtSquare->dt_ulFlags &= ~ULONG(DTF_ABSTRACT);
  const std::string strLog = ConsoleText();
  // Both the cause and the final failure must be logged, because the caller gets nothing but null.
  EXPECT_NE(strLog.find("Circle 7 refused."), std::string::npos) << strLog;
  EXPECT_NE(strLog.find("Cannot create objects of type CMptShape."), std::string::npos) << strLog;

  // Not resources, unknown names.
  EXPECT_EQ(mdCreateObjectByTypeName(IDENT::FromText("CMptCounter")), nullptr);
  EXPECT_EQ(mdCreateObjectByTypeName(IDENT::FromText("NoSuchType")), nullptr);
}

TEST_F(MetaPointer, CreationByNameCatchesEveryException) {
  const IDENT idSquare = IDENT::FromText("CMptSquare");
  // Throws a standard exception, not one of the engine's, so catching only CException in creation
  // by name would not be enough.
  const MetaCreateCallback pfThrows = [](IDENT) -> CResource * { throw std::runtime_error("square callback failed"); };
  mdRegisterCreateCallback(idSquare, pfThrows);
  CResource *pres = nullptr;
  EXPECT_NO_THROW(pres = mdCreateObjectByTypeName(idSquare));
  // Done before the checks, so the throwing callback does not stay registered for later tests.
  mdUnregisterCreateCallback(idSquare, pfThrows);
  EXPECT_EQ(pres, nullptr);
  EXPECT_NE(ConsoleText().find("square callback failed"), std::string::npos);
}

TEST_F(MetaPointer, FilesNeedTheMetadataFileCode) {
  // Both calls report failure by throwing, so a caller cannot rely on an invalid pair alone.
  EXPECT_THROW(mdLoadObjectFromFile("Temp/none.meta"), QuorvelEngine::CException);
  EXPECT_THROW(mdSaveObjectToFile("Temp/none.meta", CMetaPointer()), QuorvelEngine::CException);
}

// Copies (clones, edits of arrays) keep a weak handle's value.
TEST_F(MetaPointer, MetaHandlesCopyByValue) {
  CMptSquare *psq = NewSquare();
  const CMetaHandle mhSource(psq, mdGetType<CMptSquare>());
  ASSERT_NE(mhSource.mh_ulHandle, 0u);
  CDataType *pdtHandle = mdGetType<CMetaHandle>();
  CMetaHandle mhCopied;
  // Source and target have the same type, so the copy must carry over both the handle value and
  // the type it names, without making a new object.
  mdCopyValueByType(pdtHandle, &mhCopied, pdtHandle, &mhSource, 0);
  EXPECT_EQ(mhCopied.mh_ulHandle, mhSource.mh_ulHandle);
  EXPECT_EQ(mhCopied.mh_pdtType, mdGetType<CMptSquare>());
  // The two handles are weak and do not own the square, so it is deleted here by hand.
  memDeleteObject(psq);
}
