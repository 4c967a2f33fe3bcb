/*
 * Tests calling a script-visible function or method by name with a list of variants. Small native
 * stubs are declared under their own module; each reads its arguments from the script stack
 * through CFrame and either records them in gct_seen or returns a value. The tests go through
 * vmGenericFunctionCall and check how variants become arguments, how results become variants, and
 * which message each refusal gives. They also check that the stack top and the machine's other
 * global state come back after success and failure. The types, globals and signatures registered
 * here stay for the whole process, while the fixture resets the records and the stack for each
 * test.
 */
#include "core/meta/script/generic_call.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/handles/handles.h"
#include "core/hooks.h"
#include "core/memory/memory.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_registry.h"
#include "core/meta/variants/variant_imp.h"
#include "core/profiler/profiler.h"
#include "core/resources/resource.h"
#include "tests/core/meta/meta_test_support.h"
#include "tests/support/scoped_hook.h"
#include "tests/support/thrown_message.h"

using QuorvelEngine::CException;

// The class that the method, handle and pointer tests aim at; the value lets a test see which
// object a call reached.
class CGctItem : public CObject {
public:
  MD_DECLARE_TYPE()
  INDEX gi_iValue = 0;
};
// Adds nothing of its own, so a method found for it must come from the base class.
class CGctDerived : public CGctItem {
public:
  MD_DECLARE_TYPE()
};
// Shares only CObject with CGctItem, which makes it the unrelated type in the conversion tests.
class CGctOther : public CObject {
public:
  MD_DECLARE_TYPE()
};
// A class that scripts declared, on a native base.
class CGctScripted : public CGctItem {
public:
  MD_DECLARE_TYPE()
};

enum EGctMode { GCM_OFF = 0, GCM_ON = 5 };

namespace {
// The frame of the running stub: the object pointer on top, the result slot
// below it, then the arguments in source order.
class CFrame {
public:
  // Works out offsets from the stack top. For gctScale the FLOAT is at 0, the vector at 4, the
  // 12-byte result at 16 and the object slot at 28, so the result offset is the top minus one slot
  // minus 12, which is 16. The first read then steps down to 4 and the next to 0. fr_iNext is
  // initialised from fr_iResult, so fr_iResult must stay declared before it.
  explicit CFrame(INDEX ctResult) : fr_iResult(_vm_slSP - VM_SLOT_SIZE - ctResult), fr_iNext(fr_iResult) {}
  // Steps down by the size of T before reading, so calls must follow the declared argument order
  // with the exact declared sizes; one wrong type shifts each later argument.
  template <class T> T Next(void) {
    fr_iNext -= INDEX(sizeof(T));
    return vmGetAt<T>(fr_iNext);
  }
  // An object argument takes one slot whatever the size of T is. The reference leads into the
  // caller's cell, so changing it changes the argument itself.
  template <class T> T &NextObject(void) {
    fr_iNext -= VM_SLOT_SIZE;
    return vmObjectAt<T>(fr_iNext);
  }
  // A string argument is the string cell itself.
  const char *NextString(void) {
    fr_iNext -= VM_SLOT_SIZE;
    return vmGetStringCellText(_vm_aubStack + fr_iNext);
  }
  // Reads relative to the current top, so it must be called before the result is returned, which
  // moves the top.
  void *Object(void) const { return vmGetAt<void *>(_vm_slSP - VM_SLOT_SIZE); }
  // Writes the result and removes the object pointer.
  template <class T> void Return(const T &t) {
    vmSetAt(fr_iResult, t);
    _vm_slSP -= VM_SLOT_SIZE;
  }
  // The cell must already hold a constructed T, since stubs assign to the reference.
  template <class T> T &ResultObject(void) { return vmObjectAt<T>(fr_iResult); }
  void ReturnObject(void) { _vm_slSP -= VM_SLOT_SIZE; }
  void ReturnString(const char *strText) {
    vmAssignStringCell(_vm_aubStack + fr_iResult, strText);
    _vm_slSP -= VM_SLOT_SIZE;
  }

  // Public because the script machine test moves both offsets down by one more slot.
  INDEX fr_iResult;
  INDEX fr_iNext;
};

// What the recording stubs saw.
struct Seen {
  // The fixture replaces this record with a fresh one before each test, so counts and values never
  // come from an earlier test.
  SLONG sl = 0;
  FLOAT f = 0;
  std::string str;
  UBYTE ub = 0;
  SBYTE sb = 0;
  UWORD uw = 0;
  ULONG ul = 0;
  DOUBLE d = 0;
  IDENT id;
  ULONG ulHandle = 0;
  void *pv = nullptr;
  INDEX ctCalls = 0;
} gct_seen;

// Only reads the frame. A stub without a result leaves the object slot on the stack for its caller
// to remove.
void StubRecord(void) {
  CFrame fr(0);
  gct_seen.sl = fr.Next<SLONG>();
  gct_seen.f = fr.Next<FLOAT>();
  gct_seen.str = fr.NextString();
  gct_seen.ctCalls++;
}
void StubNumbers(void) {
  CFrame fr(0);
  // The reads follow the declaration: 1, 1, 2, 4 and 8 bytes, packed without gaps.
  gct_seen.ub = fr.Next<UBYTE>();
  gct_seen.sb = fr.Next<SBYTE>();
  gct_seen.uw = fr.Next<UWORD>();
  gct_seen.ul = fr.Next<ULONG>();
  gct_seen.d = fr.Next<DOUBLE>();
}
// 200 does not fit a signed byte, so the result shows how the caller widens it.
void StubUByte(void) { CFrame(1).Return(UBYTE(200)); }
void StubUWord(void) { CFrame(2).Return(UWORD(40000)); }
void StubDouble(void) { CFrame(8).Return(DOUBLE(2.75)); }
void StubBool(void) { CFrame(4).Return(BOOL(TRUE)); }
void StubEcho(void) {
  CFrame fr(VM_SLOT_SIZE);
  // Assigns from cell to cell on the stack, so the result is a copy and the caller still owns both
  // variants.
  fr.ResultObject<CVariant>() = fr.NextObject<CVariant>();
  fr.ReturnObject();
}
void StubIdentText(void) {
  CFrame fr(VM_SLOT_SIZE);
  // The temporary strings live until the end of this statement, so the text stays valid while it
  // is copied into the cell.
  fr.ReturnString(CString(CString("id:") + fr.Next<IDENT>().GetText()).Text());
}
void StubScale(void) {
  CFrame fr(sizeof(Vector3f));
  // Read in a statement of its own, because C++ does not fix which operand of the product is
  // evaluated first and the vector has to come off before the factor.
  const Vector3f v = fr.Next<Vector3f>();
  fr.Return(v * fr.Next<FLOAT>());
}
void StubMode(void) {
  CFrame fr(4);
  // An enum value travels as a plain four-byte integer.
  fr.Return(fr.Next<SLONG>());
}
void StubTakesVariant(void) { gct_seen.ctCalls++; }
void StubThrows(void) {
  CFrame fr(VM_SLOT_SIZE);
  // The result cell is filled before the throw, so the caller's cleanup meets a string that is
  // already in use.
  vmAssignStringCell(_vm_aubStack + fr.fr_iResult, "half done");
  excThrowF("Stub failed.");
}
// The stub itself is sound; the generic call is expected to refuse IDENT as a result type.
void StubIdentResult(void) { CFrame(sizeof(IDENT)).Return(IDENT()); }
void StubHandle(void) {
  CFrame fr(4);
  const ULONG ulHandle = fr.Next<ULONG>();
  gct_seen.ulHandle = ulHandle;
  // Hands back the bare handle number, so any type in the resulting variant has to come from
  // somewhere else.
  fr.Return(ulHandle);
}
void StubPointer(void) {
  CFrame fr(0);
  gct_seen.pv = fr.Next<void *>();
}
void StubResource(void) {
  CFrame fr(VM_SLOT_SIZE);
  CSmartObject *pso = static_cast<CSmartObject *>(fr.Next<void *>());
  gct_seen.pv = pso;
  // The result holds its own reference, which the caller releases.
  CSmartObject::AddRef(pso);
  fr.Return(static_cast<void *>(pso));
}
void StubGetValue(void) {
  // Needs the object slot to hold a CGctItem or something derived from it; the cast does not
  // check.
  CFrame fr(4);
  fr.Return(static_cast<CGctItem *>(fr.Object())->gi_iValue);
}

// A resource that frees itself.
class CGctResource : public CResource {
public:
  // The value is filled in by the resource test, which builds the type record by hand.
  CDataType *mdGetDataType(void) const override { return md_pdtTypeOf<CGctResource>; }
  // Instances must therefore be on the heap, and nobody else may delete one that references have
  // been held on.
  void OnUnreferenced(void) override { memDeleteObject(this); }
};
}  // namespace

// clang-format off
MD_DECLARATIONS(GenericCallTest) {
  // In this block the two methods of CGctItem are declared without a native address. A later test
  // registers a global for GetValue only, so Undeclared stays a method that is known but can't be
  // called.
  MD_ENUM(EGctMode, 0)
    MD_VALUE(GCM_OFF, "Off")
    MD_VALUE(GCM_ON, "On")
  MD_END_ENUM()
  MD_CLASS(CGctItem, CObject, 1)
    MD_METHOD(INDEX, GetValue)
    MD_END_METHOD()
    MD_METHOD(INDEX, Undeclared)
    MD_END_METHOD()
  MD_END_CLASS()
  MD_CLASS(CGctDerived, CGctItem, 1)
  MD_END_CLASS()
  MD_CLASS(CGctOther, CObject, 1)
  MD_END_CLASS()
  MD_CLASS(CGctScripted, CGctItem, 1)
    MD_TYPE_FLAGS(DTF_SCRIPTED)
  MD_END_CLASS()

  MD_FUNCTION(void, gctRecord, &StubRecord, 0)
    MD_ARG(SLONG, slA)
    MD_ARG(FLOAT, fB)
    MD_ARG(CString, strC)
  MD_END_FUNCTION()
  MD_FUNCTION(void, gctNumbers, &StubNumbers, 0)
    MD_ARG(UBYTE, ub)
    MD_ARG(SBYTE, sb)
    MD_ARG(UWORD, uw)
    MD_ARG(ULONG, ul)
    MD_ARG(DOUBLE, d)
  MD_END_FUNCTION()
  MD_FUNCTION(UBYTE, gctUByte, &StubUByte, 0)
  MD_END_FUNCTION()
  MD_FUNCTION(UWORD, gctUWord, &StubUWord, 0)
  MD_END_FUNCTION()
  MD_FUNCTION(DOUBLE, gctDouble, &StubDouble, 0)
  MD_END_FUNCTION()
  MD_FUNCTION(BOOL, gctBool, &StubBool, 0)
  MD_END_FUNCTION()
  MD_FUNCTION(CVariant, gctEcho, &StubEcho, 0)
    MD_ARG(CVariant, vnt)
  MD_END_FUNCTION()
  MD_FUNCTION(CString, gctIdentText, &StubIdentText, 0)
    MD_ARG(IDENT, id)
  MD_END_FUNCTION()
  MD_FUNCTION(Vector3f, gctScale, &StubScale, 0)
    MD_ARG(Vector3f, v)
    MD_ARG(FLOAT, f)
  MD_END_FUNCTION()
  MD_FUNCTION(EGctMode, gctMode, &StubMode, 0)
    MD_ARG(EGctMode, eMode)
  MD_END_FUNCTION()
  MD_FUNCTION(void, gctTakesVariant, &StubTakesVariant, 0)
    MD_ARG(INDEX, i)
    MD_ARG(CVariant, vnt)
  MD_END_FUNCTION()
  MD_FUNCTION(CString, gctThrows, &StubThrows, 0)
    MD_ARG(CString, str)
  MD_END_FUNCTION()
  MD_FUNCTION(IDENT, gctIdentResult, &StubIdentResult, 0)
  MD_END_FUNCTION()
  MD_FUNCTION(void, gctPointer, &StubPointer, 0)
    MD_ARG(CGctItem *, pItem)
  MD_END_FUNCTION()
}  // clang-format on

// Registered as a global of type SLONG, to show that a name which exists but is not a function is
// refused like an unknown one.
INDEX gct_iNotAFunction = 3;

namespace {
// Handles and references to resources have no C++ spelling that the
// declarations take, so their signatures are made by hand.
CDataType *NewIndirect(SLONG slKind, const char *strName, CDataType *pdtTarget) {
  CDataType_Indirect *pdt;
  if (slKind == DTT_HANDLE) {
    // Made as a kept record, because the registry and the function signatures built on it go on
    // pointing to it after the test.
    pdt = NewKeptTypeRecord<CDataType_Handle>(strName, 1, static_cast<CDataTypeFunctions *>(nullptr), 0UL,
                                              CDataTypeRef(pdtTarget));
  } else {
    pdt = NewKeptTypeRecord<CDataType_SmartPointer>(strName, 1, static_cast<CDataTypeFunctions *>(nullptr), 0UL,
                                                    CDataTypeRef(pdtTarget));
  }
  mdRegisterDataType(pdt);
  return pdt;
}

// Test globals live until the process ends, as declared ones do: never
// destroyed, since the registry holds them to its end.
CMetaGlobal *NewGlobal(const char *strName, void *pvAddress, const CDataTypeRef &dtr, ULONG ulFlags) {
  // A deque, because adding at its end leaves existing elements where they are; a vector could
  // move them and invalidate the addresses already registered.
  static std::deque<CMetaGlobal> &amg = *new std::deque<CMetaGlobal>;
  amg.emplace_back(strName, pvAddress, -1, dtr, nullptr, ulFlags, nullptr);
  mdRegisterMetaGlobal(&amg.back());
  return &amg.back();
}

// Takes the arguments in source order and may be given no stub at all for a script function.
CMetaGlobal *RegisterFunction(const char *strName, CDataType *pdtResult, std::vector<CDataType *> apdtArgs,
                              MetaStub pfStub, ULONG ulFlags = 0) {
  CDataType_Function *pdtf = NewKeptTypeRecord<CDataType_Function>(
      strName, 1, static_cast<CDataTypeFunctions *>(nullptr), 0UL, CDataTypeRef(), CDataTypeRef(pdtResult));
  pdtf->dtfn_aargArguments.New(INDEX(apdtArgs.size()));
  for (size_t i = 0; i < apdtArgs.size(); i++) {
    // The argument array is stored from last to first: with two arguments the first goes to index
    // 1 and the second to index 0.
    pdtf->dtfn_aargArguments[INDEX(apdtArgs.size() - 1 - i)].arg_dtrType = CDataTypeRef(apdtArgs[i]);
  }
  return NewGlobal(strName, reinterpret_cast<void *>(pfStub), CDataTypeRef(pdtf), ulFlags);
}

class GenericCall : public ::testing::Test {
protected:
  void SetUp() override {
    mdRegisterBuiltInTypes();
    mdProcessModuleDeclarations("Core");
    mdProcessModuleDeclarations("GenericCallTest");
    mdUpdateDataTypes();
    gct_seen = Seen();
    _vm_slSP = 0;
    // A static initialiser runs once per process, so the variable is registered by the first test
    // only and not again for each one.
    static const BOOL bVariable =
        NewGlobal("gct_iNotAFunction", &gct_iNotAFunction, CDataTypeRef(mdGetType<SLONG>()), 0) != nullptr;
    (void)bVariable;
  }
  void TearDown() override { _vm_slSP = 0; }
  static CVariantList Args(std::initializer_list<CVariant> avnt) {
    CVariantList vl;
    for (const CVariant &vnt : avnt) vl.Add(vnt);
    return vl;
  }
  static CVariant Call(const char *strName, std::initializer_list<CVariant> avnt) {
    // The list is a local of its own, since the generic call takes its address.
    const CVariantList vl = Args(avnt);
    return vmGenericFunctionCall(nullptr, nullptr, strName, &vl, TRUE);
  }
  // The message of the call's exception; empty when it succeeded.
  static std::string Failure(const std::function<void(void)> &fCall) { return ThrownMessage(fCall); }
};

CVariant I(INDEX i) { return CVariant::FromIndex(i); }
CVariant F(FLOAT f) { return CVariant::FromFloat(f); }
CVariant S(const char *str) { return CVariant::FromString(str); }
}  // namespace

TEST_F(GenericCall, MissingArgumentsGetDefaults) {
  Call("gctRecord", {I(7)});
  EXPECT_EQ(gct_seen.sl, 7);
  EXPECT_EQ(gct_seen.f, 0.0f);
  EXPECT_EQ(gct_seen.str, "");
  // The float loses its fraction towards zero, so -2.9 arrives as -2, and the integer 3 arrives as
  // 3.0.
  Call("gctRecord", {F(-2.9f), I(3), S("abc")});
  EXPECT_EQ(gct_seen.sl, -2);
  EXPECT_EQ(gct_seen.f, 3.0f);
  EXPECT_EQ(gct_seen.str, "abc");
  // A void value takes the default too.
  Call("gctRecord", {CVariant(), CVariant(), CVariant()});
  EXPECT_EQ(gct_seen.sl, 0);
  // The count starts at 0 for each test, so 3 means that each of the calls above reached the stub
  // once.
  EXPECT_EQ(gct_seen.ctCalls, 3);
  // A function without arguments needs no list.
  EXPECT_EQ(vmGenericFunctionCall(nullptr, nullptr, "gctBool", nullptr, TRUE).GetIndex(), 1);
  EXPECT_EQ(_vm_slSP, 0);
}

TEST_F(GenericCall, NumbersConvertToTheDeclaredTypes) {
  struct Case {
    CVariant vnt;  // given for every one of the five arguments
    UBYTE ub;
    SBYTE sb;
    UWORD uw;
    ULONG ul;
    DOUBLE d;
  } acase[] = {
      {I(0x12345678), 0x78, 0x78, 0x5678, 0x12345678, DOUBLE(0x12345678)},
      {I(-1), 0xFF, -1, 0xFFFF, 0xFFFFFFFF, -1.0},
      {F(2.9f), 2, 2, 2, 2, DOUBLE(2.9f)},
      {F(-2.9f), 0, -2, 0, 0, DOUBLE(-2.9f)},
      // Beyond the range a value stops at its end; a NaN gives 0.
      {F(1e10f), 255, 127, 65535, 0xFFFFFFFF, 1e10},
      {F(-1e10f), 0, -128, 0, 0, -1e10},
      {F(std::nanf("")), 0, 0, 0, 0, std::nan("")},
  };
  // Integers are cut to their low bits: 0x12345678 gives 0x78 as a byte and 0x5678 as a word, and
  // -1 gives all bits set. Floats instead lose their fraction and stop at the limits of the type:
  // -2.9 gives -2 where a sign is allowed and 0 where it is not.
  for (const Case &c : acase) {
    Call("gctNumbers", {c.vnt, c.vnt, c.vnt, c.vnt, c.vnt});
    const std::string strCase = c.vnt.vnt_pviVariantImp->ToString().Text();
    EXPECT_EQ(gct_seen.ub, c.ub) << strCase;
    EXPECT_EQ(gct_seen.sb, c.sb) << strCase;
    EXPECT_EQ(gct_seen.uw, c.uw) << strCase;
    EXPECT_EQ(gct_seen.ul, c.ul) << strCase;
    // A NaN never equals a NaN, so the DOUBLE needs its own check.
    if (std::isnan(c.d)) {
      EXPECT_TRUE(std::isnan(gct_seen.d)) << strCase;
    } else {
      EXPECT_EQ(gct_seen.d, c.d) << strCase;
    }
  }
}

TEST_F(GenericCall, ResultsBecomeVariants) {
  // Bytes and words widen with their sign, also the unsigned ones.
  EXPECT_EQ(Call("gctUByte", {}).GetIndex(), -56);
  EXPECT_TRUE(Call("gctUByte", {}).IsIndex());
  // 40000 has its top bit set as a word and reads as 40000 - 65536 = -25536; likewise the byte 200
  // above reads as 200 - 256 = -56.
  EXPECT_EQ(Call("gctUWord", {}).GetIndex(), -25536);
  // 2.75 has an exact float form, so narrowing the DOUBLE loses nothing and an exact comparison
  // works.
  EXPECT_EQ(Call("gctDouble", {}).GetFloat(), 2.75f);
  EXPECT_TRUE(Call("gctDouble", {}).IsFloat());
  EXPECT_EQ(Call("gctBool", {}).GetIndex(), 1);
  EXPECT_STREQ(Call("gctIdentText", {S("abc")}).GetString().Text(), "id:abc");
  EXPECT_STREQ(Call("gctIdentText", {}).GetString().Text(), "id:");
  EXPECT_TRUE(Call("gctScale", {CVariant::FromVector(1, 2, 3), I(2)}).GetVector() == (Vector3f{2, 4, 6}));
  // Another kind for a vector reads as the zero vector.
  EXPECT_TRUE(Call("gctScale", {CVariant::FromQuaternion(1, 2, 3, 4), F(2)}).GetVector() == (Vector3f{0, 0, 0}));
  EXPECT_EQ(Call("gctMode", {I(GCM_ON)}).GetIndex(), GCM_ON);
  EXPECT_TRUE(Call("gctRecord", {I(1)}).IsVoid());
  // A variant goes unchanged, void included.
  EXPECT_STREQ(Call("gctEcho", {S("v")}).GetString().Text(), "v");
  EXPECT_TRUE(Call("gctEcho", {CVariant()}).IsVoid());
  EXPECT_EQ(_vm_slSP, 0);
}

TEST_F(GenericCall, FailuresRestoreTheMachine) {
  struct Case {
    const char *strFunction;
    CVariantList vl;
    BOOL bList;
    std::string strMessage;
    BOOL bFound = TRUE;  // the machine is touched only for a function found
  } acase[] = {
      {"gctRecord", Args({S("abc")}), TRUE,
       "Function argument 0 for function \"gctRecord\" is of type \"SLONG\" and can't receive a string value."},
      {"gctRecord", Args({I(1), I(2), S("s"), I(4)}), TRUE, "Function \"gctRecord\" takes 3 arguments, not 4."},
      {"gctRecord", Args({}), FALSE, "Invalid argument array for generic function call on function \"gctRecord\"."},
      {"gctRecord", Args({I(1), F(2), I(3)}), TRUE,
       "Function argument 2 for function \"gctRecord\" is of type \"CString\" and can't receive an integer value."},
      {"gctIdentText", Args({I(1)}), TRUE,
       "Function argument 0 for function \"gctIdentText\" is an IDENT and can't receive an integer value."},
      {"gctIdentText", Args({F(1)}), TRUE,
       "Function argument 0 for function \"gctIdentText\" is of type \"IDENT\" and can't receive a float value."},
      {"gctMode", Args({F(1)}), TRUE,
       "Function argument 0 for function \"gctMode\" is of type \"EGctMode\" and can't receive a float value."},
      {"gctScale", Args({CVariant::FromVector(1, 2, 3), CVariant::FromVector(1, 2, 3)}), TRUE,
       "Function argument 1 for function \"gctScale\" is of unknown type \"FLOAT\"."},
      {"gctTakesVariant", Args({I(1)}), TRUE,
       "Function argument 1 for function \"gctTakesVariant\" is of type \"CVariant\" and can't receive a default "
       "value."},
      {"gctPointer", Args({}), TRUE,
       "Function argument 0 for function \"gctPointer\" is of type \"CGctItem*\" and can't receive a default value."},
      {"gctThrows", Args({S("x")}), TRUE, "Stub failed."},
      {"gctIdentResult", Args({}), TRUE,
       "Function \"gctIdentResult\" returns the an unsupported result type (\"IDENT\")."},
      {"gctUnknown", Args({}), TRUE, "Unknown global function \"gctUnknown\".", FALSE},
      {"gct_iNotAFunction", Args({}), TRUE, "Unknown global function \"gct_iNotAFunction\".", FALSE},
  };
  // Only the address matters: it stands in for a running module and is compared, never read as
  // one.
  static int iFakeModule = 0;
  CScriptModule *psmFake = reinterpret_cast<CScriptModule *>(&iFakeModule);
  for (const Case &c : acase) {
    // The machine starts in an unusual state: three bytes on the stack, a position, a module and a
    // set end flag. A cleanup that simply cleared these values, instead of restoring them, would
    // show up.
    vmPushZeros(3);
    _vm_slIP = 77;
    _vm_pscmCurrent = psmFake;
    _vm_bEnd = 1;
    EXPECT_EQ(Failure([&] { vmGenericFunctionCall(nullptr, nullptr, c.strFunction, c.bList ? &c.vl : nullptr, TRUE); }),
              c.strMessage);
    EXPECT_EQ(_vm_slSP, 3) << c.strFunction;
    EXPECT_EQ(_vm_slIP, 77);
    EXPECT_EQ(_vm_pscmCurrent, psmFake);
    // The flag was set to 1 before the call. It comes back as 0 once a function was found, and
    // stays 1 when the lookup failed before the machine was touched.
    EXPECT_EQ(_vm_bEnd, c.bFound ? 0 : 1) << c.strFunction;
    // Removes the marker bytes, so that the next round again starts with exactly three.
    _vm_slSP = 0;
  }
  // A call that does not fit on the stack is refused before it writes past
  // the end.
  _vm_slSP = VM_STACK_SIZE - 6;
  // Six free bytes can't even hold the integer and the float, which need eight, so the call must
  // throw and leave the top where it was.
  EXPECT_NE(Failure([&] { Call("gctRecord", {I(1), F(2), S("s")}); }).find("stack overflow"), std::string::npos);
  EXPECT_EQ(_vm_slSP, VM_STACK_SIZE - 6);
  _vm_slSP = 0;
}

TEST_F(GenericCall, UnknownFunctionsWithoutReportGiveVoid) {
  EXPECT_TRUE(vmGenericFunctionCall(nullptr, nullptr, "gctUnknown", nullptr, FALSE).IsVoid());
  CGctItem item;
  EXPECT_TRUE(vmGenericFunctionCall(mdGetType<CGctItem>(), &item, "Unknown", nullptr, FALSE).IsVoid());
  // A method that is declared but has no global behind it counts as unknown too, so without
  // reporting it also gives a void variant instead of an exception.
  EXPECT_TRUE(vmGenericFunctionCall(mdGetType<CGctItem>(), &item, "Undeclared", nullptr, FALSE).IsVoid());
  EXPECT_EQ(_vm_slSP, 0);
}

TEST_F(GenericCall, MethodsByName) {
  CDataType_Struct *pdtsItem = static_cast<CDataType_Struct *>(mdGetType<CGctItem>());
  // GetValue must stay the first method declared in CGctItem, because it is fetched by index 0.
  CDataType *pdtGetValue = pdtsItem->dts_adtrMemberFunctions[0].Resolve();
  ASSERT_NE(pdtGetValue, nullptr);
  // Methods are looked up as globals named "Class::Method"; this links the declared signature with
  // the native stub.
  NewGlobal("CGctItem::GetValue", reinterpret_cast<void *>(&StubGetValue), CDataTypeRef(pdtGetValue), 0);
  CGctDerived derived;
  derived.gi_iValue = 42;
  // Found on the base class of the object's type.
  EXPECT_EQ(vmGenericFunctionCall(mdGetType<CGctDerived>(), &derived, "GetValue", nullptr, TRUE).GetIndex(), 42);
  // Letter case counts.
  EXPECT_EQ(Failure([&] { vmGenericFunctionCall(mdGetType<CGctDerived>(), &derived, "getValue", nullptr, TRUE); }),
            "Function \"getValue\" is unknown for an object of type \"CGctDerived\".");
  // Declared, but without a meta global: the message names the declaring
  // class.
  EXPECT_EQ(Failure([&] { vmGenericFunctionCall(mdGetType<CGctDerived>(), &derived, "Undeclared", nullptr, TRUE); }),
            "Function \"Undeclared\" is unknown for an object of type \"CGctItem\".");

  // A scripted class offers what the script machine finds first, then what
  // its native base declares.
  static CMetaGlobal *pmgScript = RegisterFunction("gctScriptGetValue", mdGetType<SLONG>(), {}, &StubBool);
  CGctScripted scripted;
  scripted.gi_iValue = 9;
  // No script function is found yet, so the call falls through to the native method of the base
  // class and returns the object's value, 9.
  EXPECT_EQ(vmGenericFunctionCall(mdGetType<CGctScripted>(), &scripted, "GetValue", nullptr, TRUE).GetIndex(), 9);
  // The hook has no captures and reaches the global only because it is static. Returning null for
  // other names leaves them to the native lookup.
  CScopedHook shFind(vm_pfFindScriptFunction, [](CDataType *, void *, const char *strName) -> CMetaGlobal * {
    return strcmp(strName, "GetValue") == 0 ? pmgScript : nullptr;
  });
  // The script function runs StubBool and returns 1, so the answer 1 instead of 9 shows that it
  // was preferred to the native method.
  EXPECT_EQ(vmGenericFunctionCall(mdGetType<CGctScripted>(), &scripted, "GetValue", nullptr, TRUE).GetIndex(), 1);
}

TEST_F(GenericCall, ScriptFunctionsRunOnTheMachine) {
  static INDEX iCodePosSeen = -1;
  // A script function has no native address; the flag makes the call start the machine at the code
  // position set next.
  CMetaGlobal *pmg = RegisterFunction("gctScripted", mdGetType<FLOAT>(), {mdGetType<FLOAT>()}, nullptr, MGF_SCRIPT);
  pmg->mg_slScriptCodePos = 120;
  // Without the machine nothing can run it.
  EXPECT_EQ(Failure([&] { Call("gctScripted", {F(1)}); }),
            "Script function \"gctScripted\" cannot run without the script machine.");
  // The machine returns the way a stub does: the result on top.
  CScopedHook shRun(vm_pfRun, [] {
    iCodePosSeen = _vm_slIP;
    // CFrame allows for one slot above the result, but here there are two. With the argument at 0
    // and the result at 4, the constructor arrives at 4 plus one slot, and taking off another slot
    // gives 4. The read position has to be moved along with it.
    CFrame fr(4);
    fr.fr_iResult -= VM_SLOT_SIZE;  // below the frame word the call pushed
    fr.fr_iNext = fr.fr_iResult;
    const FLOAT f = fr.Next<FLOAT>();
    vmSetAt(fr.fr_iResult, f * 2);
    // Drops both slots at once and leaves the top just behind the 4-byte result.
    _vm_slSP = fr.fr_iResult + 4;
    // Ends the run with the flag set, so that the check for 0 below proves that the caller put the
    // old value back.
    _vm_bEnd = 1;
  });
  // A position different from the function's 120, to show that the call goes to 120 and then
  // returns to 5.
  _vm_slIP = 5;
  EXPECT_EQ(Call("gctScripted", {F(1.5f)}).GetFloat(), 3.0f);
  EXPECT_EQ(iCodePosSeen, 120);
  EXPECT_EQ(_vm_slIP, 5);
  EXPECT_EQ(_vm_bEnd, 0);
  EXPECT_EQ(_vm_slSP, 0);
}

TEST_F(GenericCall, HandlesPointersAndResources) {
  CDataType *pdtHandle = NewIndirect(DTT_HANDLE, "Handle<CGctItem>", mdGetType<CGctItem>());
  RegisterFunction("gctHandle", pdtHandle, {pdtHandle}, &StubHandle);
  CGctDerived *pDerived = new (mdGetType<CGctDerived>()) CGctDerived;
  CGctOther *pOther = new (mdGetType<CGctOther>()) CGctOther;
  CGctItem *pGone = new (mdGetType<CGctItem>()) CGctItem;
  // Taken while the object is alive and used after its deletion, which makes the handle stale.
  const CMetaHandle mhGone(pGone, mdGetType<CGctItem>());
  memDeleteObject(pGone);

  // The handle passes when the object's type is related; the result names the
  // object with its most-derived type.
  CVariant vnt = Call("gctHandle", {CVariant::FromHandle(CMetaHandle(pDerived, mdGetType<CGctItem>()))});
  EXPECT_EQ(gct_seen.ulHandle, hdlPointerToHandle(pDerived));
  // The stub returns only a number, and both the parameter and the passed handle say CGctItem, so
  // CGctDerived can only have come from the object itself.
  EXPECT_EQ(vnt.GetHandle().mh_pdtType, mdGetType<CGctDerived>());
  EXPECT_EQ(hdlHandleToPointer(vnt.GetHandle().mh_ulHandle), pDerived);
  // A stale handle is not valid: the parameter gets 0, and the result is
  // {0, the handle's type}.
  vnt = Call("gctHandle", {CVariant::FromHandle(mhGone)});
  EXPECT_EQ(gct_seen.ulHandle, 0u);
  EXPECT_EQ(vnt.GetHandle().mh_ulHandle, 0u);
  EXPECT_EQ(vnt.GetHandle().mh_pdtType, mdGetType<CGctItem>());
  EXPECT_EQ(Failure([&] { Call("gctHandle", {CVariant::FromHandle(CMetaHandle(pOther, mdGetType<CGctOther>()))}); }),
            "Function argument 0 for function \"gctHandle\" is of type \"Handle<CGctItem>\" and can't receive a "
            "\"CGctOther\" value - types are not related.");
  // The same handle given for a number fails for its kind, before any question of related types
  // arises, hence the different message.
  EXPECT_EQ(Failure([&] { Call("gctRecord", {CVariant::FromHandle(CMetaHandle(pOther, mdGetType<CGctOther>()))}); }),
            "Function argument 0 for function \"gctRecord\" is of type \"SLONG\" and can't receive a handle value.");

  Call("gctPointer", {CVariant::FromMetaPointer(CMetaPointer(mdGetType<CGctItem>(), pDerived))});
  EXPECT_EQ(gct_seen.pv, pDerived);
  EXPECT_EQ(
      Failure([&] { Call("gctPointer", {CVariant::FromMetaPointer(CMetaPointer(mdGetType<CGctOther>(), pOther))}); }),
      "Function argument 0 for function \"gctPointer\" is of type \"CGctItem*\" and can't receive a "
      "\"CGctOther\" value - types are not related.");
  // The type behind the pointer would fit, but a pointer is not turned into a handle on the way.
  EXPECT_EQ(
      Failure([&] { Call("gctHandle", {CVariant::FromMetaPointer(CMetaPointer(mdGetType<CGctItem>(), pDerived))}); }),
      "Function argument 0 for function \"gctHandle\" is of type \"Handle<CGctItem>\" and can't receive a "
      "pointer value.");

  // A resource travels with a reference of its own, released after the call.
  CDataType_Struct *pdtsResource = NewKeptTypeRecord<CDataType_Struct>(
      "CGctResource", 1, static_cast<CDataTypeFunctions *>(nullptr), 0UL, SLONG(sizeof(CGctResource)), CDataTypeRef());
  mdRegisterDataType(pdtsResource);
  // CGctResource has no declaration block, so its record is built by hand. This assignment makes
  // the class report that record as its type and must come before an instance is used.
  md_pdtTypeOf<CGctResource> = pdtsResource;
  CDataType *pdtPtr = NewIndirect(DTT_SMARTPOINTER, "Ptr<CGctResource>", pdtsResource);
  RegisterFunction("gctResource", pdtPtr, {pdtPtr}, &StubResource);
  CGctResource *prs = new (nullptr) CGctResource;
  {
    // The block matters: at its end the two variants give up the last references and the resource
    // deletes itself, which is why it is not deleted with the other objects below.
    const CVariant vntResource = CVariant::FromResource(Ptr<CResource>(prs));
    const CVariant vntResult = Call("gctResource", {vntResource});
    EXPECT_EQ(gct_seen.pv, prs);
    EXPECT_EQ(vntResult.GetResource().Get(), prs);
    // One reference belongs to the argument variant and one to the result variant; those taken for
    // the parameter and by the stub are gone again.
    EXPECT_EQ(prs->GetRefCount(), 2);
    EXPECT_EQ(Failure([&] { Call("gctHandle", {vntResource}); }),
              "Function argument 0 for function \"gctHandle\" is of type \"Handle<CGctItem>\" and can't receive a "
              "resource pointer.");
    // A refused conversion must not keep a reference, so the count is the same as before the
    // failed call.
    EXPECT_EQ(prs->GetRefCount(), 2);
  }
  EXPECT_EQ(Failure([&] { Call("gctRecord", {CVariant::FromVariantList()}); }),
            "Function argument 0 for function \"gctRecord\" is of unknown type \"SLONG\".");
  EXPECT_EQ(_vm_slSP, 0);
  memDeleteObject(pDerived);
  memDeleteObject(pOther);
}

TEST_F(GenericCall, ProfilesItsScopeWhenAsked) {
  CScopedHook shShown(prf_bShowProfiler, TRUE);
  CProfileNode *ppnRoot = prfGetCurrentNode();
  // The profile tree keeps its nodes and counts for the process: the count
  // goes on from an earlier call.
  auto findScope = [&]() -> const CProfileNode * {
    const CProfileNode *ppn = ppnRoot->pn_ppnFirstChild;
    while (ppn != nullptr && strcmp(ppn->pn_strName, "vmGenericFunctionCall") != 0) ppn = ppn->pn_ppnNextSibling;
    return ppn;
  };
  const CProfileNode *ppnBefore = findScope();
  // The node is created by the first profiled call, so without one the count starts at 0.
  const INDEX ctBefore = ppnBefore != nullptr ? ppnBefore->pn_ctCount : 0;
  Call("gctBool", {});
  // The call must close the scope it opened, or later scopes would be nested under it.
  EXPECT_EQ(prfGetCurrentNode(), ppnRoot);
  const CProfileNode *ppn = findScope();
  ASSERT_NE(ppn, nullptr);
  EXPECT_EQ(ppn->pn_ctCount, ctBefore + 2);  // reopened after the native call
}

TEST_F(GenericCall, GroupFunctionsThroughTheirStubs) {
  CGctItem *pA = new (mdGetType<CGctItem>()) CGctItem;
  CGctItem *pB = new (mdGetType<CGctItem>()) CGctItem;
  const CVariant vntA = CVariant::FromHandle(CMetaHandle(pA, mdGetType<CGctItem>()));
  const CVariant vntB = CVariant::FromHandle(CMetaHandle(pB, mdGetType<CGctItem>()));
  const CVariant vntGroup = Call("macAddToGroup", {vntA, vntB});
  EXPECT_TRUE(vntGroup.IsHandleArray());
  EXPECT_EQ(Call("macGetMembersCount", {vntGroup}).GetIndex(), 2);
  EXPECT_EQ(Call("macIsMember", {vntGroup, vntB}).GetIndex(), 1);
  // Members are counted from 0 in the order they were added, so index 1 is the second object.
  const CVariant vntMember = Call("macGetMember", {vntGroup, I(1)});
  EXPECT_EQ(hdlHandleToPointer(vntMember.GetHandle().mh_ulHandle), pB);
  EXPECT_EQ(Call("macGetMembersCount", {Call("macRemoveFromGroup", {vntGroup, vntA})}).GetIndex(), 1);
  EXPECT_EQ(_vm_slSP, 0);
  // The group held only handles to these objects, so the test still has to delete them.
  memDeleteObject(pA);
  memDeleteObject(pB);
}
