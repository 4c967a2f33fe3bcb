/*
 * Calls the native script stubs the way the script machine does, through the shared byte stack,
 * and checks their results and the stack top. The fixture registers and links the types, finds a
 * stub by its global name, pushes the arguments, the result space and the object slot, and then
 * jumps to the stub's address. Table tests cover the float and integer functions; the others cover
 * vectors, references, strings, variants, console switches and a frame that is too small. The
 * stack top is global, so each test must start from 0 and take down what a call leaves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/math/euler.h"
#include "core/hooks.h"
#include "core/memory/memory_report.h"
#include "core/meta/script/binding_stub_declare.h"
#include "core/meta/types/builtin_types.h"
#include "core/meta/types/declaration_blocks.h"
#include "core/meta/types/declare.h"
#include "core/meta/script/script_stack.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/variants/variant.h"
#include "core/modules/random.h"
#include "core/profiler/profiler.h"
#include "tests/support/scoped_hook.h"

using QuorvelEngine::CException;

namespace {

class BindingStub : public ::testing::Test {
protected:
  void SetUp() override {
    // The order matters: built-in types first, then the declarations that name them, then the
    // linking that resolves those names.
    mdRegisterBuiltInTypes();
    mdProcessModuleDeclarations("Core");
    mdUpdateDataTypes();
    _vm_slSP = 0;
  }
  void TearDown() override { _vm_slSP = 0; }

  // Throws for an unknown name, so that a missing registration ends the test here instead of at a
  // call through a null pointer.
  static CMetaGlobal &Function(const char *strName) {
    CMetaGlobal *pmg = mdFindMetaGlobal(strName);
    if (pmg == nullptr) throw std::string("no meta-function ") + strName;
    return *pmg;
  }

  // Lays out the native call frame (arguments given in source order, each as
  // its bytes), calls the stub and checks the stack-top rule: with a result
  // the top drops by the object slot, without one it stays.
  static void Call(const char *strName, const std::vector<std::vector<UBYTE>> &aaubArgs, INDEX ctResult) {
    // Pushed from last to first, so the first argument lies next to the result space. For macSetX
    // the FLOAT is at 0, the Vector3f at 4, the result at 16 and the object slot at 28; after the
    // call the top is 28. The arguments stay on the stack, and after a stub without a result the
    // object slot does too, so the caller has to clear them.
    for (auto it = aaubArgs.rbegin(); it != aaubArgs.rend(); ++it) vmPushBytes(it->data(), INDEX(it->size()));
    vmPushZeros(ctResult);
    vmPushPointer(nullptr);
    const INDEX iCalled = _vm_slSP;
    reinterpret_cast<MetaStub>(Function(strName).mg_pvAddress)();
    EXPECT_EQ(_vm_slSP, ctResult > 0 ? iCalled - VM_SLOT_SIZE : iCalled) << strName;
  }

  // Copies the raw bytes of the value, so T must be trivially copyable. Objects such as strings
  // are passed as the bytes of their address instead.
  template <class T> static std::vector<UBYTE> Bytes(const T &t) {
    std::vector<UBYTE> aub(sizeof(T));
    memcpy(aub.data(), &t, sizeof(T));
    return aub;
  }

  // Calls a stub with 4-byte arguments and a 4-byte result; pops everything.
  template <class R, class A> static R Call4(const char *strName, const std::vector<A> &aArgs) {
    std::vector<std::vector<UBYTE>> aaub;
    for (const A &a : aArgs) aaub.push_back(Bytes(a));
    Call(strName, aaub, INDEX(sizeof(R)));
    // The result lies above the arguments and has to come off first. Together the two pops bring
    // the top back to where it was before the call.
    const R r = vmPopValue<R>();
    vmPop(INDEX(aArgs.size() * sizeof(A)));
    return r;
  }
};

// Lets a comparison tell -0.0 from 0.0, which are equal as floats but differ in the sign bit.
ULONG Bits(FLOAT f) {
  ULONG ul;
  memcpy(&ul, &f, sizeof(ul));
  return ul;
}

constexpr FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
constexpr FLOAT PI = 3.14159265f;

// One call of a float stub, with its arguments in source order.
struct FloatCase {
  const char *strName;
  std::vector<FLOAT> afArgs;
  FLOAT fExpected;
  FLOAT fTolerance;  // 0: the same bits (a NaN: any NaN)
};

}  // namespace

TEST_F(BindingStub, MathOnFloats) {
  // Many rows pin edge cases. A comparison with a NaN is false, so the maximum of 1 and NaN is 1
  // while the minimum is NaN. Halves round upwards: 2.5 gives 3 and -2.5 gives -2. With crossed
  // limits the upper one wins: 5 clamped to 10 and 0 gives 0. Angles wrap so that PI itself
  // becomes -PI. mthCalcRatio rises over the first quarter of the range and falls over the last:
  // 0.1 / 0.25 = 0.4, and (1 - 0.9) / 0.25 = 0.4.
  const FloatCase acases[] = {
      {"mthAbsF", {-2.5f}, 2.5f, 0},
      {"macAbsF", {-0.0f}, 0.0f, 0},
      {"mthSgnF", {-0.0f}, -0.0f, 0},
      {"mthSgnF", {0.0f}, 0.0f, 0},
      {"mthSgnF", {-7.0f}, -1.0f, 0},
      {"mthSgnF", {-NaN}, -1.0f, 0},
      {"mthSgnNZF", {-0.0f}, -1.0f, 0},
      {"mthSgnNZF", {0.0f}, 1.0f, 0},
      {"mthStepF", {0.0f}, 1.0f, 0},
      {"mthStepF", {NaN}, 0.0f, 0},
      {"mthFloorF", {-1.5f}, -2.0f, 0},
      {"mthCeilF", {-1.5f}, -1.0f, 0},
      {"mthRoundF", {-2.5f}, -2.0f, 0},
      {"mthRoundF", {2.5f}, 3.0f, 0},
      {"mthTruncF", {-2.9f}, -2.0f, 0},
      {"mthTruncF", {3e10f}, 3e10f, 0},
      {"mthMaxF", {1.0f, 2.0f}, 2.0f, 0},
      {"mthMaxF", {1.0f, NaN}, 1.0f, 0},
      {"mthClampDnF", {5.0f, 7.0f}, 7.0f, 0},
      {"mthMinF", {1.0f, 2.0f}, 1.0f, 0},
      {"mthMinF", {1.0f, NaN}, NaN, 0},
      {"mthClampUpF", {5.0f, 3.0f}, 3.0f, 0},
      {"mthFmodF", {-7.0f, 2.0f}, -1.0f, 0},
      {"mthWrapAngle", {PI}, -PI, 0},
      {"mthWrapAngle", {3 * PI / 2}, -PI / 2, 1e-6f},
      {"mthWrapAngle", {-3 * PI / 2}, PI / 2, 1e-6f},
      {"mthClampF", {5.0f, 10.0f, 0.0f}, 0.0f, 0},
      {"mthClampF", {NaN, -1.0f, 1.0f}, -1.0f, 0},
      {"mthClampF", {0.5f, -1.0f, 1.0f}, 0.5f, 0},
      {"mthSinF", {PI / 2}, 1.0f, 0},
      {"mthCosF", {0.0f}, 1.0f, 0},
      {"mthTanF", {PI / 4}, 1.0f, 1e-6f},
      {"mthASinF", {2.0f}, PI / 2, 0},
      {"mthASinF", {NaN}, -PI / 2, 0},
      {"mthACosF", {NaN}, PI, 0},
      {"mthATanF", {1.0f}, PI / 4, 0},
      {"mthATan2F", {1.0f, -1.0f}, 3 * PI / 4, 1e-6f},
      {"mthSqrtF", {-4.0f}, NaN, 0},
      {"mthSqrtF", {9.0f}, 3.0f, 0},
      {"mthSafeSqrtF", {-4.0f}, 0.0f, 0},
      {"mthSafeSqrtF", {NaN}, NaN, 0},
      {"mthLogEF", {1.0f}, 0.0f, 0},
      {"mthLog10F", {1000.0f}, 3.0f, 0},
      {"mthLog2F", {8.0f}, 3.0f, 1e-6f},
      {"mthLogAF", {2.0f, 16.0f}, 4.0f, 0},
      {"mthPow2F", {10.0f}, 1024.0f, 0},
      {"mthPow10F", {2.0f}, 100.0f, 0},
      {"mthPowEF", {1.0f}, 2.7182817f, 0},
      {"mthPowAF", {3.0f, 2.0f}, 9.0f, 0},
      {"mthDegToRad", {180.0f}, PI, 0},
      {"mthRadToDeg", {PI}, 180.0f, 2e-5f},
      {"mthStepUpF", {5.0f, 0.0f, 10.0f}, 0.5f, 0},
      {"mthStepUpF", {0.0f, 0.0f, 10.0f}, 0.0f, 0},
      {"mthStepUpF", {10.0f, 0.0f, 10.0f}, 1.0f, 0},
      {"mthStepDownF", {5.0f, 0.0f, 10.0f}, 0.5f, 0},
      {"mthStepDownF", {0.0f, 0.0f, 10.0f}, 1.0f, 0},
      {"mthCalcRatio", {0.5f, 0.0f, 1.0f, 0.25f, 0.25f}, 1.0f, 0},
      {"mthCalcRatio", {0.1f, 0.0f, 1.0f, 0.25f, 0.25f}, 0.4f, 1e-6f},
      {"mthCalcRatio", {0.9f, 0.0f, 1.0f, 0.25f, 0.25f}, 0.4f, 1e-6f},
      {"mthCalcRatio", {1.5f, 0.0f, 1.0f, 0.25f, 0.25f}, 0.0f, 0},
      {"mthCalcRatio", {0.0f, 0.0f, 1.0f, 0.0f, 0.0f}, 1.0f, 0},
  };
  for (const FloatCase &c : acases) {
    SCOPED_TRACE(std::string(c.strName) + "(" + std::to_string(c.afArgs[0]) + ", ...)");
    const FLOAT f = Call4<FLOAT>(c.strName, c.afArgs);
    // A NaN compares unequal even to itself and has many bit patterns, so it needs its own check.
    if (std::isnan(c.fExpected)) {
      EXPECT_TRUE(std::isnan(f)) << f;
    } else if (c.fTolerance == 0) {
      EXPECT_EQ(Bits(f), Bits(c.fExpected)) << f;
    } else {
      EXPECT_NEAR(f, c.fExpected, c.fTolerance);
    }
    // The stub and Call4 together must leave the stack empty, or the next row would start at a
    // wrong offset.
    EXPECT_EQ(_vm_slSP, 0);
  }
}

TEST_F(BindingStub, MathOnIntegers) {
  // The smallest value has no positive counterpart in 32 bits, so its absolute value and its
  // quotient by -1 are expected to be the value itself. A zero divisor gives 0 for both quotient
  // and remainder. Division cuts towards zero: -7 / 2 is -3 with remainder -1, since -3 * 2 - 1 =
  // -7.
  constexpr SLONG MIN = std::numeric_limits<SLONG>::min();
  const struct {
    const char *strName;
    std::vector<SLONG> aslArgs;
    SLONG slExpected;
  } acases[] = {
      {"mthAbsL", {-5}, 5},       {"mthAbsL", {MIN}, MIN},      {"mthSgnL", {-9}, -1},
      {"mthSgnL", {0}, 0},        {"mthSgnNZL", {0}, 1},        {"mthStepL", {-1}, 0},
      {"mthMaxL", {3, -4}, 3},    {"mthClampDnL", {3, 8}, 8},   {"mthMinL", {3, -4}, -4},
      {"mthClampUpL", {3, 2}, 2}, {"mthClampL", {5, 10, 0}, 0}, {"mthClampL", {-5, 0, 10}, 0},
      {"macDivI", {-7, 2}, -3},   {"macModI", {-7, 2}, -1},     {"macDivI", {7, 0}, 0},
      {"macModI", {7, 0}, 0},     {"macDivI", {MIN, -1}, MIN},  {"macModI", {MIN, -1}, 0},
  };
  for (const auto &c : acases) {
    SCOPED_TRACE(std::string(c.strName) + "(" + std::to_string(c.aslArgs[0]) + ", ...)");
    EXPECT_EQ(Call4<SLONG>(c.strName, c.aslArgs), c.slExpected);
  }
}

TEST_F(BindingStub, RandomStepsTheSharedGenerator) {
  // The native calls draw two numbers from a known state. After going back to that state the stubs
  // must draw the same two in the same order, which shows that both sides use one generator.
  rndSetState(RND_INITIAL_A, RND_INITIAL_B);
  const ULONG ulFirst = rndGetRandom();
  const FLOAT fSecond = rndGetRandomFloat();
  rndSetState(RND_INITIAL_A, RND_INITIAL_B);
  // There are no arguments; the empty vector only gives the template its argument type.
  EXPECT_EQ(Call4<ULONG>("mthRndL", std::vector<FLOAT>{}), ulFirst);
  EXPECT_EQ(Call4<FLOAT>("macRnd", std::vector<FLOAT>{}), fSecond);
}

TEST_F(BindingStub, VectorResultEndsOnTopWithTheObjectSlotRemoved) {
  // macSetX: a Vector3f then a FLOAT in, a Vector3f out.
  Call("macSetX", {Bytes(Vector3f{1, 2, 3}), Bytes(FLOAT(9))}, INDEX(sizeof(Vector3f)));
  EXPECT_EQ(_vm_slSP, 12 + 4 + 12);
  EXPECT_EQ(vmGetAt<Vector3f>(_vm_slSP - 12), (Vector3f{9, 2, 3}));
  // The FLOAT is the last argument, was pushed first and therefore lies at the bottom.
  EXPECT_EQ(vmGetAt<FLOAT>(0), 9.0f);  // the arguments stay for the caller
  _vm_slSP = 0;

  // The native function takes radians and the stub degrees, so PI / 2 here and 90 in the next call
  // describe the same rotation.
  const Quaternion4f qBank = mthEulerToQuat({0, 0, PI / 2});
  Call("macSetB", {Bytes(MTH_IDENTITYQUAT), Bytes(FLOAT(90))}, INDEX(sizeof(Quaternion4f)));
  const Quaternion4f q = vmGetAt<Quaternion4f>(_vm_slSP - 16);
  EXPECT_NEAR(q.x, qBank.x, 1e-6f);
  EXPECT_NEAR(q.y, qBank.y, 1e-6f);
  EXPECT_NEAR(q.z, qBank.z, 1e-6f);
  EXPECT_NEAR(q.w, qBank.w, 1e-6f);
  _vm_slSP = 0;

  const QuatVect qv = {qBank, {4, 5, 6}};
  Call("macSetV", {Bytes(qv), Bytes(Vector3f{7, 8, 9})}, INDEX(sizeof(QuatVect)));
  // The result is 28 bytes long, 16 for the quaternion and 12 for the vector, and ends at the top.
  EXPECT_EQ(vmGetAt<QuatVect>(_vm_slSP - 28), (QuatVect{qBank, {7, 8, 9}}));
  _vm_slSP = 0;

  Call("macGetH", {Bytes(mthEulerToQuat({PI / 4, 0, 0}))}, 4);
  EXPECT_NEAR(vmGetAt<FLOAT>(_vm_slSP - 4), 45.0f, 1e-4f);
  _vm_slSP = 0;
}

TEST_F(BindingStub, VoidStubWritesThroughReferencesAndLeavesTheTop) {
  FLOAT fSin = 0, fCos = 0;
  // A reference argument travels as the address of its target, so the results land in these locals
  // and not on the stack.
  Call("mthSinCosF", {Bytes(FLOAT(0)), Bytes(&fSin), Bytes(&fCos)}, 0);
  EXPECT_EQ(fSin, 0.0f);
  EXPECT_EQ(fCos, 1.0f);
}

TEST_F(BindingStub, StringArgumentsAndResultsGoThroughObjectCells) {
  // References to strings reach the installer as their texts.
  static std::string strSeen;
  // A hook lambda without captures can't reach locals, which is why the text it records is static.
  CScopedHook shCopy(stb_pfCreateCopyActionsFromFileList, [](CInstallationData *pid, const char *strList,
                                                             const char *strSource, const char *strDestination) {
    // The leading digit is 1 when the null installation pointer arrived as null.
    strSeen = std::to_string(pid == nullptr) + strList + "|" + strSource + "|" + strDestination;
  });
  mdProcessModuleDeclarations("Installer");
  CString strList("MediaList.lst"), strSource("/src"), strDestination("/dst");
  Call("insCreateCopyActionsFromFileList",
       {Bytes(static_cast<CInstallationData *>(nullptr)), Bytes(&strList), Bytes(&strSource), Bytes(&strDestination)},
       0);
  EXPECT_EQ(strSeen, "1MediaList.lst|/src|/dst");
  _vm_slSP = 0;

  // A CString result is assigned into the string cell of the result slot,
  // constructed or not.
  CScopedHook shThinker(stb_pfGetThinker, [](ULONG hen) { return CString(hen == 7 ? "think" : "none"); });
  mdProcessModuleDeclarations("Engine");
  // The cell is either a live string holding "old" or plain zero bytes, and the stub must cope
  // with both.
  for (BOOL bConstructed : {TRUE, FALSE}) {
    vmPushValue(ULONG(7));
    if (bConstructed) {
      vmPushString("old");
    } else {
      vmPushZeros(VM_SLOT_SIZE);
    }
    vmPushPointer(nullptr);
    // Called directly, because the helper can only fill the result space with zeros and one round
    // needs a constructed string there.
    reinterpret_cast<MetaStub>(Function("dbgGetThinker").mg_pvAddress)();
    EXPECT_EQ(_vm_slSP, 4 + VM_SLOT_SIZE);
    // The cell starts at offset 4, right above the ULONG argument.
    EXPECT_STREQ(vmGetStringCellText(_vm_aubStack + 4), "think");
    vmPopDeleteString();
    vmPop(4);
  }
}

TEST_F(BindingStub, DiagnosticStubsCallTheCoreDirectly) {
  // The list of marked types is global, so it is emptied before its exact text is compared.
  dbgClearMarkDataTypes();
  CString strPattern("SLONG");
  Call("dbgMarkDataType", {Bytes(&strPattern)}, INDEX(sizeof(BOOL)));
  EXPECT_EQ(vmPopValue<BOOL>(), TRUE);
  // Each marked name is stored with a blank before it and a comma behind it.
  EXPECT_EQ(std::string(dbg_strMarkedDataTypes.Text()), " SLONG,");
  _vm_slSP = 0;
  Call("dbgClearMarkDataTypes", {}, 0);
  EXPECT_EQ(std::string(dbg_strMarkedDataTypes.Text()), "");
}

TEST_F(BindingStub, ConsoleSwitchesAndRegistration) {
  // These calls have no result, so each one leaves its object slot and the stack grows until the
  // reset below. The helper compares against the top just before the call, so this does no harm.
  Call("prfFreezeProfiler", {}, 0);
  EXPECT_EQ(prf_bFrozenProfiler, 1);
  Call("prfUnfreezeProfiler", {}, 0);
  EXPECT_EQ(prf_bFrozenProfiler, 0);
  Call("gfuTakeScreenShot", {}, 0);
  EXPECT_EQ(gfu_bTakeScreenShot, TRUE);
  _vm_slSP = 0;

  // The console's completion offers console functions only; shared stubs
  // share one address; descriptions are found as aliases.
  EXPECT_EQ(Function("resDumpStock").mg_ulFlags & MGF_COMPLETION, MGF_COMPLETION);
  EXPECT_EQ(Function("mthSinF").mg_ulFlags & MGF_COMPLETION, 0u);
  EXPECT_EQ(Function("mthMaxF").mg_pvAddress, Function("mthClampDnF").mg_pvAddress);
  EXPECT_EQ(Function("mmtDumpDescriptions").mg_pvAddress, Function("mmtSetTraceEndAge").mg_pvAddress);
  // Compares addresses, so the alias has to lead to the same registered global as the name does.
  EXPECT_EQ(mdFindMetaGlobalByAlias("DumpStates"), &Function("dbgDumpStates"));
  EXPECT_EQ(mdFindMetaGlobalByAlias("disconnect"), &Function("cliDisconnect"));
}

TEST_F(BindingStub, StubWithoutItsFrameThrowsInsteadOfReadingBelowTheStack) {
  vmPushPointer(nullptr);  // an object slot, but no arguments
  // The stub needs three floats and space for a result below the object slot, but nothing is
  // there. It has to notice this before it moves the top, which therefore still counts one slot.
  EXPECT_THROW(reinterpret_cast<MetaStub>(Function("mthClampF").mg_pvAddress)(), CException);
  EXPECT_EQ(_vm_slSP, VM_SLOT_SIZE);
}

TEST_F(BindingStub, VariantArgumentsAreCopiedAndVariantResultsAssignedIntoTheSlot) {
  // macAddToGroup(void group, void members): the arguments' cells, the
  // result's cell holding a void variant, the object slot.
  CVariant *pvntMembers = vmPushNewObject<CVariant>();
  // The group is the first argument, so it is pushed after the members and lies next to the
  // result.
  CVariant *pvntGroup = vmPushNewObject<CVariant>();
  CVariant *pvntResult = vmPushNewObject<CVariant>();
  vmPushPointer(nullptr);
  reinterpret_cast<MetaStub>(Function("macAddToGroup").mg_pvAddress)();
  EXPECT_EQ(_vm_slSP, 3 * VM_SLOT_SIZE);
  EXPECT_TRUE(pvntResult->IsHandleArray());
  EXPECT_EQ(pvntResult->GetHandleCount(), 0);
  // The stub works on copies: the cells of the arguments are still void although the result became
  // a handle array.
  EXPECT_TRUE(pvntGroup->IsVoid());
  EXPECT_TRUE(pvntMembers->IsVoid());
  // The cells hold live variants, so they are destroyed one by one; setting the top to 0 would
  // skip their destructors.
  for (INDEX i = 0; i < 3; i++) vmPopDeleteObject<CVariant>();

  vmPushNewObject<CVariant>(CVariant::FromIndex(5));
  // A number is not a group, so the count is 0. The empty argument list makes Call4 pop only the
  // result, and the variant is destroyed separately below.
  EXPECT_EQ(Call4<INDEX>("macGetMembersCount", std::vector<FLOAT>{}), 0);  // the cell stays below
  vmPopDeleteObject<CVariant>();
  EXPECT_EQ(_vm_slSP, 0);
}
