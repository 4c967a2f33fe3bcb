/*
 * Checks the script stack as a CScriptStack object obtained from vmGetStack, with ss_iTop as its
 * byte offset and ss_pubBase as its buffer. Values and pointers go through its methods, while
 * owned objects go through free functions that take the stack as an argument. Both kinds of push
 * must respect the same size limit.
 */
#include "core/meta/script_stack.h"

#include <gtest/gtest.h>

#include "core/errors/exception.h"
#include "core/strings/string.h"

using QuorvelEngine::CException;

TEST(ScriptStack, ValuesArePackedWithoutAlignmentAndPopInReverse) {
  CScriptStack &ss = vmGetStack();
  ASSERT_NE(ss.ss_pubBase, nullptr);
  ASSERT_EQ(ss.ss_iTop, 0);
  ss.PushValue(UBYTE(0xAB));
  ss.PushValue(FLOAT(1.5f));
  ss.PushPointer(&ss);
  EXPECT_EQ(ss.ss_iTop, 1 + 4 + VM_SLOT_SIZE);
  EXPECT_EQ(ss.GetAt<FLOAT>(1), 1.5f);
  EXPECT_EQ(ss.PopPointer(), &ss);
  EXPECT_EQ(ss.PopValue<FLOAT>(), 1.5f);
  EXPECT_EQ(ss.PopValue<UBYTE>(), 0xAB);
  EXPECT_EQ(ss.ss_iTop, 0);
}

TEST(ScriptStack, ObjectCellsHoldTheAddressOfAnOwnedObject) {
  CScriptStack &ss = vmGetStack();
  ss.PushValue(UBYTE(1));  // the cell lands on an odd offset
  CString *pstr = vmPushNewObject<CString>(ss, "text");
  EXPECT_EQ(ss.ss_iTop, 1 + VM_SLOT_SIZE);
  // Offset 1 is where the cell begins, after the UBYTE; ObjectAt follows the address stored there,
  // so it yields the same object the push returned.
  EXPECT_EQ(&ss.ObjectAt<CString>(1), pstr);
  EXPECT_STREQ(ss.ObjectAt<CString>(1).Text(), "text");
  vmPopDeleteObject<CString>(ss);
  EXPECT_EQ(ss.ss_iTop, 1);
}

TEST(ScriptStack, PushPastTheEndThrowsAndLeavesTheStackAlone) {
  CScriptStack &ss = vmGetStack();
  ss.PushZeros(VM_STACK_SIZE - 2);
  struct Case {
    const char *strWhat;
    void (*pfPush)(CScriptStack &);
  } acases[] = {
      {"value", [](CScriptStack &s) { s.PushValue(FLOAT(1)); }},
      {"pointer", [](CScriptStack &s) { s.PushPointer(nullptr); }},
      {"zeros", [](CScriptStack &s) { s.PushZeros(3); }},
      {"object", [](CScriptStack &s) { vmPushNewObject<CString>(s); }},
  };
  for (const Case &c : acases) {
    SCOPED_TRACE(c.strWhat);
    try {
      // Each push needs more than the 2 free bytes, so one filled stack serves all four cases as
      // long as a failed push leaves ss_iTop unchanged.
      c.pfPush(ss);
      ADD_FAILURE() << "no exception";
    } catch (const CException &ex) {
      EXPECT_STREQ(ex.GetMessage(), "Fatal error in script execution: stack overflow.");
    }
    EXPECT_EQ(ss.ss_iTop, VM_STACK_SIZE - 2);
  }
  ss.PushValue(UWORD(7));  // exactly full is fine
  EXPECT_EQ(ss.ss_iTop, VM_STACK_SIZE);
}

TEST(ScriptStack, PopBelowTheBottomThrows) {
  CScriptStack &ss = vmGetStack();
  ss.PushValue(UWORD(7));
  EXPECT_THROW(ss.PopValue<ULONG>(), CException);
  EXPECT_EQ(ss.ss_iTop, 2);
}
