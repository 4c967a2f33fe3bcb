/*
 * Exercises the script virtual machine's byte stack through free functions that share one global
 * buffer, _vm_aubStack, and one global byte offset, _vm_slSP. The tests push values, pointers,
 * objects and strings, look at cells by their offset from the bottom, and pop in reverse order.
 * The fixture zeroes the offset around each test, so expected offsets count from 0.
 */
#include "core/meta/script/script_stack.h"

#include <gtest/gtest.h>

#include "core/errors/exception.h"
#include "core/strings/string.h"

#include "core/meta/variants/variant.h"

using QuorvelEngine::CException;

// Every test starts and ends on an empty stack.
class ScriptStack : public ::testing::Test {
protected:
  void SetUp(void) override {
    vmInitStack();
    _vm_slSP = 0;
  }
  // Only the offset moves and no destructor runs, so a test must pop its own object and string
  // cells; plain leftovers are just dropped.
  void TearDown(void) override { _vm_slSP = 0; }
};

TEST_F(ScriptStack, ValuesArePackedWithoutAlignmentAndPopInReverse) {
  ASSERT_NE(_vm_aubStack, nullptr);
  ASSERT_EQ(_vm_slSP, 0);
  vmPushValue(UBYTE(0xAB));
  vmPushValue(FLOAT(1.5f));
  vmPushPointer(&_vm_slSP);
  EXPECT_EQ(_vm_slSP, 1 + 4 + VM_SLOT_SIZE);
  // The FLOAT sits unaligned in bytes 1 to 4, right after the UBYTE.
  EXPECT_EQ(vmGetAt<FLOAT>(1), 1.5f);
  EXPECT_EQ(vmPopPointer(), &_vm_slSP);
  EXPECT_EQ(vmPopValue<FLOAT>(), 1.5f);
  EXPECT_EQ(vmPopValue<UBYTE>(), 0xAB);
  EXPECT_EQ(_vm_slSP, 0);
}

TEST_F(ScriptStack, ObjectCellsHoldTheAddressOfAnOwnedObject) {
  vmPushValue(UBYTE(1));  // the cell lands on an odd offset
  CVariant *pvnt = vmPushNewObject<CVariant>(CVariant::FromIndex(5));
  EXPECT_EQ(_vm_slSP, 1 + VM_SLOT_SIZE);
  EXPECT_EQ(&vmObjectAt<CVariant>(1), pvnt);
  EXPECT_EQ(vmObjectAt<CVariant>(1).GetIndex(), 5);
  vmPopDeleteObject<CVariant>();
  EXPECT_EQ(_vm_slSP, 1);
  vmPop(1);
}

TEST_F(ScriptStack, StringCellsAreTheStringItselfNullWhileUnconstructed) {
  vmPushValue(UBYTE(1));  // the cell lands on an odd offset
  vmPushZeros(VM_SLOT_SIZE);
  UBYTE *pubCell = _vm_aubStack + 1;
  EXPECT_FALSE(vmIsStringCellConstructed(pubCell));
  EXPECT_STREQ(vmGetStringCellText(pubCell), "");
  vmDestroyStringCell(pubCell);  // nothing to destroy
  vmAssignStringCell(pubCell, "first");
  EXPECT_STREQ(vmGetStringCellText(pubCell), "first");
  vmAssignStringCell(pubCell, "second, longer");
  vmMoveStringIntoCell(pubCell, CString("moved"));
  EXPECT_STREQ(vmGetStringCellBuffer(pubCell), "moved");
  vmPopDeleteString();
  EXPECT_EQ(_vm_slSP, 1);
  vmPushString("pushed");
  EXPECT_STREQ(vmGetStringCellText(pubCell), "pushed");
  vmPopDeleteString();
  // The popped cell is above the top but still in the buffer, so popping must also leave it
  // reading as unconstructed.
  EXPECT_FALSE(vmIsStringCellConstructed(pubCell));
  vmPop(1);
}

TEST_F(ScriptStack, PushPastTheEndThrowsAndLeavesTheStackAlone) {
  // Two bytes stay free: too few for the 3 zeros or the 4-byte FLOAT, just enough for the final
  // UWORD.
  vmPushZeros(VM_STACK_SIZE - 2);
  struct Case {
    const char *strWhat;
    void (*pfPush)(void);
  } acases[] = {
      {"value", [] { vmPushValue(FLOAT(1)); }},
      {"pointer", [] { vmPushPointer(nullptr); }},
      {"zeros", [] { vmPushZeros(3); }},
      {"string", [] { vmPushString("x"); }},
  };
  for (const Case &c : acases) {
    SCOPED_TRACE(c.strWhat);
    try {
      c.pfPush();
      ADD_FAILURE() << "no exception";
    } catch (const CException &ex) {
      EXPECT_STREQ(ex.GetMessage(), "Fatal error in script execution: stack overflow.");
    }
    EXPECT_EQ(_vm_slSP, VM_STACK_SIZE - 2);
  }
  vmPushValue(UWORD(7));  // exactly full is fine
  EXPECT_EQ(_vm_slSP, VM_STACK_SIZE);
}

TEST_F(ScriptStack, PopBelowTheBottomThrows) {
  vmPushValue(UWORD(7));
  // Asking for 4 bytes when 2 are held must fail before the offset moves.
  EXPECT_THROW(vmPopValue<ULONG>(), CException);
  EXPECT_EQ(_vm_slSP, 2);
}
