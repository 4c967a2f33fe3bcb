/*
 * Compiles "1+2" as a console command, expects an add, a print, a line end and the end from offset
 * 4 on, then runs it and expects "3".
 */
#include "tests/engine/script/compiler/codegen_test_support.h"

namespace {
using ConsoleCommand = CodegenTest;
}  // namespace

TEST_F(ConsoleCommand, AnExpressionCompilesToItsPrintAndRunsThroughTheConsole) {
  BOOL bCompiled = FALSE;
  const std::vector<UWORD> auw = CommandOpcodes("1+2;", &bCompiled);
  EXPECT_TRUE(bCompiled);
  EXPECT_EQ(ct_scm.scm_slEntryPos, 4);
  UWORD uwFirst;
  memcpy(&uwFirst, ct_scm.GetCode(), 2);
  EXPECT_EQ(uwFirst, OP_END);
  EXPECT_EQ(auw, (std::vector<UWORD>{OP_ADD_L, OP_PRINT_LS, OP_PRINT_LN, OP_END}));
  EXPECT_EQ(RunText("1+2"), "3");
}
