// Conditions own the conditions under them: deleting one deletes its
// operand with it.

#include "tests/engine/macro/macro_expression_support.h"

namespace {
class MacroExpressionOwnership : public MacroExprTest {};

SLONG LiveOperands(void) { return mdGetType<CObjectAdapterBoolExpression>()->dt_mcMemory.dtm_ctLive; }
}  // namespace

TEST_F(MacroExpressionOwnership, ConditionsUnderOneWordGoWithIt) {
  for (const char *strText : {"Not a\n", "3 times a\n", "once a\n", "every a\n", "a and b\n"}) {
    const SLONG ctBefore = LiveOperands();
    ASSERT_NE(Parse(strText), nullptr) << et_strError;
    EXPECT_GT(LiveOperands(), ctBefore) << strText;
    macDeleteNode(et_pme);
    et_pme = nullptr;
    EXPECT_EQ(LiveOperands(), ctBefore) << strText;
  }
}
