// Opcodes of addresses, handles and types, of creating, copying, cloning
// and deleting objects, and the type checks between handles and pointers.

#include <string>
#include <vector>

#include "core/handles/handles.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_operations.h"
#include "core/meta/types/type_registry.h"
#include "core/objects/object.h"
#include "core/resources/text.h"
#include "engine/script/bytecode.h"
#include "engine/script/class_functions.h"
#include "tests/engine/script/script_test_support.h"

// A class and a class derived from it; each object keeps its class type at a
// place of its own, as scripted objects do.
class CObjTestA : public CObject {
public:
  MD_DECLARE_TYPE()
  CDataType *ota_pdtType = nullptr;
  INDEX ota_iValue = 0;
  CString ota_strName;
  // The object records its own type here because the opcodes that need it are given the offset of
  // this field and read the type from the object.
  CObjTestA(void) : ota_pdtType(md_pdtTypeOf<CObjTestA>) {}
};
class CObjTestB : public CObjTestA {
public:
  MD_DECLARE_TYPE()
  INDEX otb_iMore = 0;
  // The base constructor has already stored CObjTestA's type, so the derived one must overwrite
  // it; otherwise a CObjTestB would pass for its base in every check that reads this field.
  CObjTestB(void) { ota_pdtType = md_pdtTypeOf<CObjTestB>; }
};

// The name in the parentheses is the one SetUp passes to mdProcessModuleDeclarations. ota_pdtType
// is not declared as a member, which is why opcodes receive its offset as a constant.
MD_DECLARATIONS(ScriptObjectTest) {
  MD_CLASS(CObjTestA, CObject, 1)
    MD_MEMBER(INDEX, ota_iValue, 1, 0)
    MD_MEMBER(CString, ota_strName, 2, 0)
  MD_END_CLASS()
  MD_CLASS(CObjTestB, CObjTestA, 1)
    MD_MEMBER(INDEX, otb_iMore, 1, 0)
  MD_END_CLASS()
}

namespace {

// The module's used types: 0 CObjTestA, 1 CObjTestB; its external type 0 is
// CObjTestB too.
class ObjectOpcode : public ScriptMachineTest {
protected:
  CDataType *oo_pdtA = nullptr;
  CDataType *oo_pdtB = nullptr;
  // Objects the fixture deletes in TearDown. A test that deletes one of them itself must also take
  // it out of this list, or it would be deleted twice.
  std::vector<CObject *> oo_apobj;

  void SetUp() override {
    ScriptMachineTest::SetUp();
    // Types are registered for the whole process, so the first test does it and later ones only
    // look them up. mdUpdateDataTypes comes after the declarations of both modules have been
    // processed.
    static BOOL bRegistered = FALSE;
    if (!bRegistered) {
      mdRegisterBuiltInTypes();
      mdProcessModuleDeclarations("Core");
      mdProcessModuleDeclarations("ScriptObjectTest");
      mdUpdateDataTypes();
      bRegistered = TRUE;
    }
    oo_pdtA = mdGetType<CObjTestA>();
    oo_pdtB = mdGetType<CObjTestB>();
    // The module does not own these types: it keeps them in a table of
    // its own only for the test, emptied before it is destroyed.
    smt_scm.scm_apdtUsedTypes.Push(oo_pdtA);
    smt_scm.scm_apdtUsedTypes.Push(oo_pdtB);
    smt_scm.scm_apdtExternalTypes.Push(oo_pdtB);
  }
  // The used-types table is emptied before the base tear-down, so the module no longer holds types
  // it does not own.
  void TearDown() override {
    smt_scm.scm_apdtUsedTypes.Clear();
    for (CObject *pobj : oo_apobj) memDeleteObject(pobj);
    ScriptMachineTest::TearDown();
  }
  // Allocates through the operator new that takes the data type, sets the value and hands
  // ownership to oo_apobj. The returned pointer is only borrowed by the test.
  template <class T> T *Make(INDEX iValue) {
    T *p = new (mdGetType<T>()) T;
    p->ota_iValue = iValue;
    oo_apobj.push_back(p);
    return p;
  }
  // Measured on a live object as the byte distance from its start, in the SWORD form the opcodes
  // take as a constant.
  static SWORD TypeOffset(CObjTestA &ota) {
    return SWORD(reinterpret_cast<UBYTE *>(&ota.ota_pdtType) - reinterpret_cast<UBYTE *>(&ota));
  }
};
}  // namespace

TEST_F(ObjectOpcode, NewCopyCloneAndDeleteThroughHandles) {
  CObjTestA *potaSource = Make<CObjTestA>(42);
  potaSource->ota_strName = "source";
  SetLocal<void *>(0, potaSource);
  // OP_NEW leaves a handle in its result cell, not a pointer, so OP_LEA has to turn it into an
  // address before OP_COPY can use it as the target. The constants are indices into the used
  // types, 0 being CObjTestA.
  smt_w.Emit(OP_NEW, {Frame(P), smt_w.Constant(ULONG(0))});
  smt_w.Emit(OP_LEA, {Frame(2 * P), Frame(P)});
  smt_w.Emit(OP_COPY, {Frame(2 * P), Frame(0), smt_w.Constant(ULONG(0))});
  smt_w.Emit(OP_CLONE, {Frame(3 * P), Frame(0), smt_w.Constant(ULONG(0))});
  smt_w.Emit(OP_END, {});
  Run();
  const ULONG hNew = Local<ULONG>(P);
  CObjTestA *potaNew = static_cast<CObjTestA *>(hdlHandleToPointer(hNew));
  ASSERT_NE(potaNew, nullptr);
  EXPECT_EQ(Local<void *>(2 * P), potaNew);
  EXPECT_EQ(potaNew->ota_iValue, 42);
  EXPECT_STREQ(potaNew->ota_strName.Text(), "source");
  CObjTestA *potaClone = static_cast<CObjTestA *>(hdlHandleToPointer(Local<ULONG>(3 * P)));
  ASSERT_NE(potaClone, nullptr);
  // A clone has to be an object of its own; equal values alone would not show that.
  EXPECT_NE(potaClone, potaSource);
  EXPECT_EQ(potaClone->ota_iValue, 42);

  // Deleting by the type the object keeps; a stale handle then resolves to
  // null with a message, and deleting it again deletes nothing.
  SetLocal<ULONG>(4 * P, Local<ULONG>(3 * P));
  // The clone's handle was first saved at 4 * P because OP_LEA_CMP below overwrites 3 * P.
  // OP_DELETE is given the offset where the object keeps its type, whereas OP_DELETE_EXTERN is
  // given an index into the external types.
  const SLONG slDelete = smt_w.Emit(OP_DELETE, {Frame(P), smt_w.Constant(TypeOffset(*potaNew))});
  smt_w.Emit(OP_DELETE_EXTERN, {Frame(4 * P), smt_w.Constant(ULONG(0))});
  smt_w.Emit(OP_LEA, {Frame(2 * P), Frame(P)});
  smt_w.Emit(OP_LEA_CMP, {Frame(3 * P), Frame(P)});
  // The object behind this handle is already gone, so there is no type to read and the offset 0
  // does not matter.
  smt_w.Emit(OP_DELETE, {Frame(P), smt_w.Constant(SWORD(0))});
  smt_w.Emit(OP_END, {});
  Run(slDelete);
  EXPECT_EQ(hdlHandleToPointer(hNew), nullptr);
  EXPECT_EQ(hdlHandleToPointer(Local<ULONG>(4 * P)), nullptr);
  EXPECT_EQ(Local<void *>(2 * P), nullptr);
  EXPECT_EQ(Local<void *>(3 * P), nullptr);
  EXPECT_EQ(NewLinesWith("Access to invalid handle detected."), 2u);
}

TEST_F(ObjectOpcode, CopyingBetweenDifferentTypesThrowsAndEndsTheRun) {
  SetLocal<void *>(0, Make<CObjTestA>(1));
  SetLocal<void *>(P, Make<CObjTestB>(2));
  // The target is a CObjTestA and the source a CObjTestB. Being derived is not enough for a copy:
  // the types must be the same.
  smt_w.Emit(OP_COPY, {Frame(0), Frame(P), smt_w.Constant(ULONG(0))});
  smt_w.Emit(OP_MOV_L2L, {Frame(2 * P), smt_w.Constant(SLONG(9))});
  smt_w.Emit(OP_END, {});
  Run();
  EXPECT_EQ(NewLinesWith("Tried to copy objects of incompatible types: \"CObjTestA\" to \"CObjTestB\"."), 1u);
  // The move after the copy would have stored 9 here, so the 0 shows that the run ended at the
  // throw.
  EXPECT_EQ(Local<SLONG>(2 * P), 0);
  EXPECT_EQ(static_cast<CObjTestA *>(Local<void *>(0))->ota_iValue, 1);
}

TEST_F(ObjectOpcode, TypeChecksPassTheSourceOnlyForTheTargetOrDerivedTypes) {
  CObjTestB *potb = Make<CObjTestB>(0);
  CObjTestA *pota = Make<CObjTestA>(0);
  // The handle is taken while the object lives and goes stale with the delete. The object leaves
  // oo_apobj so that TearDown does not delete it again.
  const ULONG hStale = hdlPointerToHandle(Make<CObjTestA>(0));
  memDeleteObject(oo_apobj.back());
  oo_apobj.pop_back();
  struct Case {
    EOpcode op;
    ULONG ulTarget;  // type reference: 0 A, 1 B, 0x80000000 external B
    void *pvObject;  // null: none (a stale handle for the handle forms)
    bool bPasses;
  };
  // A CObjTestB passes as a CObjTestA because it is derived from it, but not the other way round.
  // A null pointer and a stale handle fail without any type to compare.
  const std::vector<Case> acs = {
      {OP_RTTC_PTR2PTR, 0, potb, true},  {OP_RTTC_PTR2PTR, 1, potb, true},
      {OP_RTTC_PTR2PTR, 1, pota, false}, {OP_RTTC_PTR2PTR, 0x80000000, potb, true},
      {OP_RTTC_PTR2H, 1, potb, true},    {OP_RTTC_PTR2H, 1, nullptr, false},
      {OP_RTTC_H2PTR, 1, potb, true},    {OP_RTTC_H2H, 1, pota, false},
      {OP_RTTC_H2H, 0, nullptr, false},
  };
  for (const Case &c : acs) {
    SCOPED_TRACE(std::to_string(c.op) + " " + std::to_string(c.ulTarget));
    const bool bSourceHandle = c.op == OP_RTTC_H2H || c.op == OP_RTTC_H2PTR;
    const bool bResultHandle = c.op == OP_RTTC_H2H || c.op == OP_RTTC_PTR2H;
    if (bSourceHandle) {
      // The handle forms get a stale handle where the table says null, so they test a lookup that
      // finds no object.
      SetLocal<ULONG>(0, c.pvObject != nullptr ? hdlPointerToHandle(c.pvObject) : hStale);
    } else {
      SetLocal<void *>(0, c.pvObject);
    }
    // All bits are set beforehand, so a null or zero result can only come from the instruction.
    SetLocal<void *>(P, reinterpret_cast<void *>(-1));
    // The target type comes first, the result goes to P and the source is read from 0. Each case
    // is appended to the module, so the run has to start at the returned position.
    const SLONG slPos = smt_w.Emit(c.op, {smt_w.Constant(c.ulTarget), Frame(P), smt_w.Constant(ULONG(0)), Frame(0)});
    smt_w.Emit(OP_END, {});
    Run(slPos);
    if (bResultHandle) {
      // A failed check does not throw: it yields handle 0 here and a null pointer in the other
      // branch.
      EXPECT_EQ(Local<ULONG>(P), c.bPasses ? hdlPointerToHandle(c.pvObject) : 0UL);
    } else {
      EXPECT_EQ(Local<void *>(P), c.bPasses ? c.pvObject : nullptr);
    }
  }
}

TEST_F(ObjectOpcode, AddressesHandlesTypesAndStateIndices) {
  CDataType_Struct dtsStates{"CObjStates", 1, nullptr, 0UL, 8, CDataTypeRef()};
  CMetaGlobal *apmgStates[2] = {nullptr, nullptr};  // only the count matters here
  dtsStates.dts_apmgStateTable.New(2);
  dtsStates.dts_apmgStateTable[0] = apmgStates[0];
  dtsStates.dts_apmgStateTable[1] = apmgStates[1];
  smt_scm.scm_apdtUsedTypes.Push(&dtsStates);  // used type 2
  INDEX iStorage = 0;
  // The test owns this global. It clears the module's table before the delete at the end, so the
  // table never holds a dead pointer.
  CMetaGlobal *pmg = new CMetaGlobal("oo_iStorage", &iStorage, -1, CDataTypeRef("INDEX"), nullptr, 0, nullptr);
  smt_scm.scm_apmgDataInstances.Push(pmg);
  CObjTestA *pota = Make<CObjTestA>(0);
  SetLocal<void *>(0, pota);

  smt_w.Emit(OP_LADDR, {Frame(P), Frame(5 * P)});
  smt_w.Emit(OP_LHANDLE, {Frame(2 * P), Frame(0)});
  smt_w.Emit(OP_LADDR_EX, {Frame(3 * P), smt_w.Constant(ULONG(0))});
  smt_w.Emit(OP_LPDT, {Frame(4 * P), smt_w.Constant(ULONG(1))});
  // The type has two states, so -1 and 1 are accepted, while the index 2 used further down throws.
  smt_w.Emit(OP_LCSI, {Frame(6 * P), smt_w.Constant(ULONG(2)), smt_w.Constant(INDEX(-1))});
  smt_w.Emit(OP_LCSI, {Frame(6 * P + 4), smt_w.Constant(ULONG(2)), smt_w.Constant(INDEX(1))});
  smt_w.Emit(OP_LHANDLE, {Frame(7 * P), Frame(8 * P)});
  smt_w.Emit(OP_LCSI, {Frame(6 * P), smt_w.Constant(ULONG(2)), smt_w.Constant(INDEX(2))});
  smt_w.Emit(OP_MOV_L2L, {Frame(7 * P), smt_w.Constant(SLONG(9))});
  smt_w.Emit(OP_END, {});
  // The cell starts as 5, so the 0 expected later must have been written by OP_LHANDLE for the
  // null pointer.
  SetLocal<ULONG>(7 * P, 5);
  Run();
  EXPECT_EQ(Local<void *>(P), LocalAddress(5 * P));
  EXPECT_EQ(Local<ULONG>(2 * P), hdlPointerToHandle(pota));
  EXPECT_EQ(Local<void *>(3 * P), &iStorage);
  EXPECT_EQ(Local<CDataType *>(4 * P), oo_pdtB);
  // The failing OP_LCSI had the same result cell; it still holds -1, so the throw left it
  // untouched.
  EXPECT_EQ(Local<INDEX>(6 * P), -1);
  EXPECT_EQ(Local<INDEX>(6 * P + 4), 1);
  EXPECT_EQ(Local<ULONG>(7 * P), 0UL);  // null gives handle 0; the move after the throw did not run
  EXPECT_EQ(NewLinesWith("Invalid state transition for type: CObjStates."), 1u);
  smt_scm.scm_apmgDataInstances.Clear();
  delete pmg;
}

TEST_F(ObjectOpcode, ConstructingExternalElementsInPlace) {
  struct Case {
    SLONG ctElements;
    INDEX ctConstructed;
  };
  // CObjTestB inherits the field, so an object is made only to measure its offset; the fixture
  // deletes it.
  const SWORD swTypeOffset = TypeOffset(*Make<CObjTestB>(0));
  for (const Case &c : {Case{0, 0}, Case{-3, 0}, Case{2, 2}}) {
    SCOPED_TRACE(c.ctElements);
    const SLONG slSize = oo_pdtB->dt_slSize;
    // Clears what the previous case left, so a type pointer found afterwards proves a constructor
    // ran in this case.
    memset(LocalAddress(0), 0, size_t(2 * slSize));
    const SLONG slPos =
        smt_w.Emit(OP_CONSTRUCT_EXTERN, {Frame(0), smt_w.Constant(ULONG(0)), smt_w.Constant(c.ctElements)});
    smt_w.Emit(OP_END, {});
    Run(slPos);
    for (INDEX i = 0; i < 2; i++) {
      UBYTE *pubElement = LocalAddress(i * slSize);
      // The constructor stores the type in the object, so reading it back tells constructed
      // elements from zeroed memory. Both places are checked in each case: counts of 0 and -3 must
      // leave both alone.
      const bool bConstructed = vmLoad<CDataType *>(pubElement + swTypeOffset) == oo_pdtB;
      EXPECT_EQ(bConstructed, i < c.ctConstructed);
      // The frame does not end these objects itself, and the next case's memset would wipe live
      // ones.
      if (bConstructed) mdDestructInPlace(oo_pdtB, pubElement);
    }
  }
}

TEST_F(ObjectOpcode, DestructingExternalElementsSkipsDestroyedOnes) {
  // {ena_ulDataType, ena_iCurrentState, a text}, carrying the adapter region.
  CDataType_Struct dtsAdapted{"CObjAdapted", 1, nullptr, ULONG(DTF_ADAPTER), 2 * P + 8, CDataTypeRef()};
  dtsAdapted.AddMember(CDataTypeRef("ULONG"), "ena_ulDataType", "1", 0, 0);
  dtsAdapted.AddMember(CDataTypeRef("SLONG"), "ena_iCurrentState", "2", P, 0);
  dtsAdapted.AddMember(CDataTypeRef("CString"), "oad_strText", "3", P + 8, 0);
  smt_scm.scm_apdtExternalTypes.Push(&dtsAdapted);  // external type 1
  const SLONG slSize = dtsAdapted.dt_slSize;
  for (INDEX i = 0; i < 2; i++) {
    // Both elements get a real text, but element 1 is marked with VM_DEAD_STATE and must be
    // skipped.
    new (LocalAddress(i * slSize + P + 8)) CString("element");
    SetLocal<ULONG>(i * slSize + P, i == 1 ? VM_DEAD_STATE : 0);
  }
  smt_w.Emit(OP_DESTRUCT_EXTERN, {Frame(0), smt_w.Constant(ULONG(1)), smt_w.Constant(SLONG(2))});
  smt_w.Emit(OP_END, {});
  Run();
  // The test never writes the type cells, so finding the type in both elements shows that the
  // instruction stores it, even for the dead one.
  EXPECT_EQ(Local<CDataType *>(0), &dtsAdapted);
  EXPECT_EQ(Local<CDataType *>(slSize), &dtsAdapted);
  CString *pstrKept = reinterpret_cast<CString *>(LocalAddress(slSize + P + 8));
  EXPECT_STREQ(pstrKept->Text(), "element");
  pstrKept->~CString();
  // The stand-in class has no destruct operation: the live element's text is
  // the test's to end as well.
  reinterpret_cast<CString *>(LocalAddress(P + 8))->~CString();
  // dtsAdapted lives on this function's stack, so the table must let go of it before the function
  // returns.
  smt_scm.scm_apdtExternalTypes.Clear();
}

TEST_F(ObjectOpcode, ComponentResourcesComeFromTheObjectsClass) {
  CDataType_Struct dtsOwner{"CObjOwner", 1, nullptr, 0UL, 8, CDataTypeRef()};
  dtsOwner.dts_acmpComponents.New(2);
  CObjTestA *pota = Make<CObjTestA>(0);
  CText *ptxt = new (mdGetType<CText>()) CText;
  dtsOwner.dts_acmpComponents[0].cmp_psoCached = ptxt;  // cached already
  // The object now claims dtsOwner as its class, which is where OP_LRESPTR looks for components
  // after reading the type at the given offset.
  pota->ota_pdtType = &dtsOwner;
  SetLocal<void *>(0, pota);
  const SWORD swOffset = TypeOffset(*pota);
  // Three lookups in a class with two components: 0 is cached, 1 has nothing to load and gives
  // null, and 2 lies outside and throws, so the move after it does not run.
  smt_w.Emit(OP_LRESPTR, {Frame(P), Indirect(0), smt_w.Constant(swOffset), smt_w.Constant(ULONG(0))});
  smt_w.Emit(OP_LRESPTR, {Frame(2 * P), Indirect(0), smt_w.Constant(swOffset), smt_w.Constant(ULONG(1))});
  smt_w.Emit(OP_LRESPTR, {Frame(3 * P), Indirect(0), smt_w.Constant(swOffset), smt_w.Constant(ULONG(2))});
  smt_w.Emit(OP_MOV_L2L, {Frame(4 * P), smt_w.Constant(SLONG(9))});
  smt_w.Emit(OP_END, {});
  // A non-null value is put here first, so the null expected for component 1 must have been
  // written.
  SetLocal<void *>(2 * P, pota);
  Run();
  // The cell holds the address of the CSmartObject part, which need not equal the CText address,
  // so the cast has to go through that base before void.
  EXPECT_EQ(Local<void *>(P), static_cast<void *>(static_cast<CSmartObject *>(ptxt)));
  EXPECT_EQ(Local<void *>(2 * P), nullptr);  // no file to load from
  EXPECT_EQ(NewLinesWith("component 2, which does not exist"), 1u);
  EXPECT_EQ(Local<SLONG>(4 * P), 0);
  // TearDown deletes this object after dtsOwner is gone, so its real type must be back by then.
  pota->ota_pdtType = oo_pdtA;
  dtsOwner.dts_acmpComponents[0].cmp_psoCached = nullptr;
}
