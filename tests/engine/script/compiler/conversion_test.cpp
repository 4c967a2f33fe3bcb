/*
 * Checks how the compiler converts, balances, pushes, pops and takes addresses of symbols, by
 * comparing the opcodes it emits. The fixture registers a small family of types: a base struct,
 * one derived from it, an unrelated one, and pointers, a handle and a smart pointer to them. Tests
 * make temporary symbols of these types, call one compiler function and decode the code buffer
 * from its start. vmInitStack goes before each measured stretch, so that only its own instructions
 * are seen.
 */
#include "engine/script/compiler/conversions.h"

#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/type_registry.h"
#include "engine/script/compiler/compile_error.h"
#include "engine/script/compiler_symbols.h"
#include "engine/script/opcodes.h"
#include "tests/engine/script/compiler/compiler_test_support.h"

namespace {
// Builds a type from the given constructor arguments and registers it, which makes it findable by
// name. The registry is global, so each type made here must be unregistered and deleted again;
// passing it through Keep arranges that.
template <class T, class... Args> T *NewType(const Args &...args) {
  T *pdt = new (mdGetType<T>()) T(args...);
  mdRegisterDataType(pdt);
  return pdt;
}

// Holds the test types and the helpers that emit and decode conversions.
class Conversion : public CompilerTest {
protected:
  // Types in the order they were created, which TearDown walks backwards.
  std::vector<CDataType *> cv_apdt;
  CDataType *cv_pdtBasePtr = nullptr, *cv_pdtDerivedPtr = nullptr, *cv_pdtOtherPtr = nullptr;
  CDataType *cv_pdtHandle = nullptr, *cv_pdtSmart = nullptr, *cv_pdtEnum = nullptr;

  // The structs come first because the pointer, handle and smart pointer types refer to them.
  // CCvDerived has CCvBase as its base and CCvOther has none, which gives the tests both related
  // and unrelated classes.
  void SetUp(void) override {
    CompilerTest::SetUp();
    CDataType *pdtBase = Keep(NewType<CDataType_Struct>("CCvBase", 1, nullptr, 0UL, 8, CDataTypeRef()));
    CDataType *pdtDerived = Keep(NewType<CDataType_Struct>("CCvDerived", 1, nullptr, 0UL, 16, CDataTypeRef(pdtBase)));
    CDataType *pdtOther = Keep(NewType<CDataType_Struct>("CCvOther", 1, nullptr, 0UL, 8, CDataTypeRef()));
    cv_pdtBasePtr = Keep(NewType<CDataType_Pointer>("CCvBase*", 1, nullptr, 0UL, CDataTypeRef(pdtBase)));
    cv_pdtDerivedPtr = Keep(NewType<CDataType_Pointer>("CCvDerived*", 1, nullptr, 0UL, CDataTypeRef(pdtDerived)));
    cv_pdtOtherPtr = Keep(NewType<CDataType_Pointer>("CCvOther*", 1, nullptr, 0UL, CDataTypeRef(pdtOther)));
    cv_pdtHandle = Keep(NewType<CDataType_Handle>("Handle<CCvBase>", 1, nullptr, 0UL, CDataTypeRef(pdtBase)));
    cv_pdtSmart = Keep(NewType<CDataType_SmartPointer>("Ptr<CCvBase>", 1, nullptr, 0UL, CDataTypeRef(pdtBase)));
    cv_pdtEnum = Keep(NewType<CDataType_ValueField>("ECvMode", 1, nullptr, 0UL, 4, 0UL));
    sccDeclarePredefinedNames();
  }
  // Goes from the newest type to the oldest, so a pointer or derived type is gone before the
  // struct it refers to. Each type is unregistered before its memory is released, so the registry
  // never holds a deleted type.
  void TearDown(void) override {
    for (auto it = cv_apdt.rbegin(); it != cv_apdt.rend(); ++it) {
      mdUnregisterDataType(*it);
      memDeleteObject(*it);
    }
    CompilerTest::TearDown();
  }
  // Hands the type back so that creating, recording and assigning it fit in one expression.
  CDataType *Keep(CDataType *pdt) {
    cv_apdt.push_back(pdt);
    return pdt;
  }
  static CDataType *Type(const char *strName) { return mdFindDataTypeByName(strName); }

  // Each call adds a new unnamed symbol, so two calls with the same type give two separate
  // operands.
  INDEX Local(CDataType *pdt) { return Table().AddTemporary(pdt); }

  // The opcodes written from code position 0 up to the write position.
  std::vector<UWORD> Emitted(void) {
    std::vector<UWORD> auw;
    const UBYTE *pub = ct_scm.GetCode();
    // Stops at the write position and not at the end of the buffer, so bytes left over from
    // earlier code are not decoded.
    for (SLONG slPos = 0; slPos < _vm_slIP;) {
      UWORD uwOpcode, uwKinds;
      memcpy(&uwOpcode, pub + slPos, 2);
      // The second word packs four operand kinds of four bits each, with the first operand in the
      // lowest bits.
      memcpy(&uwKinds, pub + slPos + 2, 2);
      auw.push_back(uwOpcode);
      slPos += 4;
      for (INDEX i = 0; i < 4; i++) {
        static const INDEX _actBytes[16] = {0, 1, 2, 2, 4, 4, 4, 2, 2, 2, 2, 0, 0, 0, 0, 0};
        // Adds the operand's length for its kind so that the next read lands on an opcode. A kinds
        // word of 0x0021 gives kinds 1, 2, 0 and 0, thus 1 + 2 + 0 + 0 = 3 bytes after the
        // four-byte head.
        slPos += _actBytes[(uwKinds >> (4 * i)) & 0xF];
      }
    }
    return auw;
  }
  // Converts a fresh symbol of the source type; the opcodes emitted, or the
  // compile error's text.
  std::string Convert(CDataType *pdtSource, CDataType *pdtTarget, std::vector<UWORD> &auw, INDEX iSource = -1) {
    vmInitStack();
    // A caller passes its own symbol when the conversion depends on a constant's value, as with
    // null; otherwise a fresh temporary is used.
    INDEX iSymbol = iSource >= 0 ? iSource : Local(pdtSource);
    const INDEX iBefore = iSymbol;
    try {
      // The index is passed by reference and may be replaced by that of a new symbol holding the
      // converted value.
      sccConvertSymbol(pdtTarget, iSymbol);
    } catch (const QuorvelEngine::CException &ex) {
      return ex.GetMessage();
    }
    auw = Emitted();
    // An unchanged index means the source symbol itself serves as the result, so only a new symbol
    // has its type checked. Typedefs are skipped because the symbol carries the underlying type.
    if (iSymbol != iBefore) {
      EXPECT_EQ(sccGetSymbolType(iSymbol), CDataType::SkipTypedefs(pdtTarget));
    }
    return "";
  }
};
}  // namespace

// Integers of the same size and an enum read as SLONG need no instruction. A conversion to CString
// first constructs the string that receives the value. Related pointers go through the same
// runtime cast opcode in both directions, to the base and to the derived class.
TEST_F(Conversion, EmittedInstructionsByTypes) {
  const SLONG slNull = 0;
  // A constant zero is what may turn into a pointer or handle, so those two cases use this symbol
  // instead of a temporary SLONG.
  const INDEX iNull = Table().AddConstant(CNK_SLONG, &slNull);
  const struct {
    CDataType *pdtSource;
    CDataType *pdtTarget;
    INDEX iSource;
    std::vector<UWORD> auwOpcodes;
  } aCases[] = {
      {Type("SLONG"), Type("ULONG"), -1, {}},
      {cv_pdtEnum, Type("SLONG"), -1, {}},
      {Type("UBYTE"), Type("SBYTE"), -1, {}},
      {Type("SLONG"), Type("DOUBLE"), -1, {OP_MOV_LS2D}},
      {Type("ULONG"), Type("DOUBLE"), -1, {OP_MOV_L2D}},
      {Type("FLOAT"), Type("SWORD"), -1, {OP_MOV_F2W}},
      {Type("UWORD"), Type("CString"), -1, {OP_CONSTRUCT_EXTERN, OP_MOV_W2S}},
      {Type("DOUBLE"), Type("CString"), -1, {OP_CONSTRUCT_EXTERN, OP_MOV_D2S}},
      {Type("CString"), Type("IDENT"), -1, {OP_MOV_S2ID}},
      {Type("IDENT"), Type("CString"), -1, {OP_CONSTRUCT_EXTERN, OP_MOV_ID2S}},
      {Type("SLONG"), cv_pdtBasePtr, iNull, {OP_MOV_L2P}},
      {Type("SLONG"), cv_pdtHandle, iNull, {OP_MOV_L2L}},
      {cv_pdtDerivedPtr, cv_pdtBasePtr, -1, {OP_RTTC_PTR2PTR}},
      {cv_pdtBasePtr, cv_pdtDerivedPtr, -1, {OP_RTTC_PTR2PTR}},
      {cv_pdtHandle, cv_pdtDerivedPtr, -1, {OP_RTTC_H2PTR}},
      {cv_pdtDerivedPtr, cv_pdtHandle, -1, {OP_RTTC_PTR2H}},
  };
  for (const auto &c : aCases) {
    std::vector<UWORD> auw;
    EXPECT_EQ(Convert(c.pdtSource, c.pdtTarget, auw, c.iSource), "")
        << c.pdtSource->GetName().GetText() << " to " << c.pdtTarget->GetName().GetText();
    EXPECT_EQ(auw, c.auwOpcodes) << c.pdtSource->GetName().GetText() << " to " << c.pdtTarget->GetName().GetText();
  }
}

// Nothing here is compiled from a source, so each message begins with "unknown file(0)". The
// pointer case shows that unrelated classes are refused at compile time instead of being left to a
// runtime cast.
TEST_F(Conversion, RefusedConversionsAreCompileErrors) {
  const struct {
    CDataType *pdtSource;
    CDataType *pdtTarget;
    const char *strError;
  } aCases[] = {
      {Type("CString"), Type("SLONG"), "unknown file(0) : error : can't convert CString to SLONG\n"},
      {Type("IDENT"), Type("FLOAT"), "unknown file(0) : error : can't convert IDENT to FLOAT\n"},
      {cv_pdtBasePtr, cv_pdtOtherPtr,
       "unknown file(0) : error : can't cast from CCvBase* to CCvOther* because classes are not related.\n"},
      {cv_pdtHandle, cv_pdtSmart,
       "unknown file(0) : error : type CCvBase is not derived from \"CResource\", cannot assign it to a smart "
       "pointer.\n"},
      {cv_pdtHandle, Type("ULONG"),
       "unknown file(0) : error : can't cast from Handle<CCvBase> to ULONG because classes are not related.\n"},
  };
  for (const auto &c : aCases) {
    std::vector<UWORD> auw;
    EXPECT_EQ(Convert(c.pdtSource, c.pdtTarget, auw), c.strError);
    EXPECT_FALSE(sccGetState().cs_bSucceeded);
  }
}

// The operand of lower rank is converted to the other's type, whichever side it stands on: SLONG
// becomes FLOAT and DOUBLE becomes CString. The index is updated in place and also returned, while
// two operands of the same type give -1.
TEST_F(Conversion, OperandsAreBalancedByRank) {
  vmInitStack();
  INDEX iFloat = Local(Type("FLOAT"));
  INDEX iSlong = Local(Type("SLONG"));
  const INDEX iSlongBefore = iSlong;
  const INDEX iConverted = sccBalanceOperands(iFloat, iSlong);
  EXPECT_NE(iSlong, iSlongBefore);
  EXPECT_EQ(iConverted, iSlong);
  EXPECT_EQ(sccGetSymbolType(iSlong), Type("FLOAT"));
  EXPECT_EQ(Emitted(), (std::vector<UWORD>{OP_MOV_LS2F}));

  // Moves the write position back to the start, so the conversion from the first pair is not
  // decoded again.
  vmInitStack();
  INDEX iDouble = Local(Type("DOUBLE"));
  INDEX iString = Local(Type("CString"));
  sccBalanceOperands(iDouble, iString);
  EXPECT_EQ(sccGetSymbolType(iDouble), Type("CString"));
  EXPECT_EQ(Emitted(), (std::vector<UWORD>{OP_CONSTRUCT_EXTERN, OP_MOV_D2S}));

  INDEX iA = Local(Type("SWORD"));
  INDEX iB = Local(Type("SWORD"));
  EXPECT_EQ(sccBalanceOperands(iA, iB), -1);
}

// A push raises the stack pointer by the type's size and returns that size; the matching pop
// brings the pointer back. A smart pointer has its own push but is popped as a plain pointer, and
// an enum travels as a long.
TEST_F(Conversion, PushAndPopFollowTheFrame) {
  const struct {
    CDataType *pdt;
    UWORD uwPush, uwPop;
  } aCases[] = {
      {Type("DOUBLE"), OP_PUSH_D, OP_POP_D},     {Type("ULONG"), OP_PUSH_L, OP_POP_L},
      {Type("CString"), OP_PUSH_S, OP_POP_S},    {cv_pdtBasePtr, OP_PUSH_P, OP_POP_P},
      {cv_pdtSmart, OP_PUSH_SP, OP_POP_P},       {cv_pdtEnum, OP_PUSH_L, OP_POP_L},
      {Type("CCvDerived"), OP_PUSH_N, OP_POP_N},
  };
  for (const auto &c : aCases) {
    const INDEX iSymbol = Local(c.pdt);
    vmInitStack();
    // Read after vmInitStack, which resets the machine, so that the differences below measure the
    // push and pop alone.
    const SLONG slBefore = _vm_slSP;
    EXPECT_EQ(sccEmitPush(iSymbol), c.pdt->dt_slSize);
    EXPECT_EQ(_vm_slSP, slBefore + c.pdt->dt_slSize);
    sccEmitPop(iSymbol);
    EXPECT_EQ(_vm_slSP, slBefore);
    EXPECT_EQ(Emitted(), (std::vector<UWORD>{c.uwPush, c.uwPop})) << c.pdt->GetName().GetText();
  }
  EXPECT_EQ(cv_pdtBasePtr->dt_slSize, VM_SLOT_SIZE);
}

// A struct, a pointer to it and a handle to it count as copies of one another, but a pointer to a
// derived class does not match one to its base. A plain number on either side throws instead of
// returning FALSE.
TEST_F(Conversion, CopyCompatibilityAndAddresses) {
  EXPECT_TRUE(sccAreCopyCompatible(cv_pdtBasePtr, cv_pdtHandle));
  EXPECT_TRUE(sccAreCopyCompatible(Type("CCvBase"), cv_pdtBasePtr));
  EXPECT_FALSE(sccAreCopyCompatible(cv_pdtDerivedPtr, cv_pdtBasePtr));
  EXPECT_THROW(sccAreCopyCompatible(Type("SLONG"), cv_pdtBasePtr), QuorvelEngine::CException);
  EXPECT_THROW(sccAreCopyCompatible(cv_pdtBasePtr, Type("FLOAT")), QuorvelEngine::CException);

  vmInitStack();
  const INDEX iPointer = Local(cv_pdtBasePtr);
  // A pointer already holds an address, so the same symbol comes back and no instruction is
  // emitted.
  EXPECT_EQ(sccTakeAddress(iPointer), iPointer);
  const INDEX iObject = Local(Type("CCvBase"));
  const INDEX iAddress = sccTakeAddress(iObject);
  EXPECT_EQ(sccGetSymbolType(iAddress), cv_pdtBasePtr);
  // Loading a handle's target gives an ordinary pointer to the handle's struct, at the cost of one
  // instruction.
  const INDEX iTarget = sccLoadHandleTarget(Local(cv_pdtHandle));
  EXPECT_EQ(sccGetSymbolType(iTarget), cv_pdtBasePtr);
  // Two instructions for three calls: one for the object's address and one for the handle, none
  // for the pointer.
  EXPECT_EQ(Emitted(), (std::vector<UWORD>{OP_LADDR, OP_LEA_CMP}));
  // Only after the opcodes have been compared is the refused type tried, so nothing it does can
  // disturb that check.
  EXPECT_THROW(sccTakeAddress(Local(Type("FLOAT"))), QuorvelEngine::CException);
}
