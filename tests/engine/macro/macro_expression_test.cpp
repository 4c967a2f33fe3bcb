/*
 * Tests macro expressions from text to value: parsing, printing, evaluation, and the state that
 * conditions keep for each thread. A typical test parses a text, sets variables on the fixture's
 * thread, evaluates with Test or Value and compares the result. Parse frees the tree of the call
 * before, so tests finish with one expression before they parse the next. Time conditions run
 * against a simulation whose clock the test sets by hand, and the parser and print tests compare
 * whole trees through their printed text.
 */
#include "tests/engine/macro/macro_expression_support.h"

#include <stdexcept>

#include "core/log/console.h"
#include "core/memory/memory.h"
#include "engine/macro/macro_markers.h"
#include "engine/world/simulation.h"
#include "tests/support/console_capture.h"

namespace {
using MacroBoolExpr = MacroExprTest;
using MacroObjectExpr = MacroExprTest;
using MacroExprParser = MacroExprTest;
using MacroExprPrint = MacroExprTest;

// Adds a current simulation to the fixture, whose clock the time conditions are tested against.
// The simulation is created after the base set-up and deleted after the base teardown, so the
// expression and its scope are gone before it is.
class MacroTimeExpr : public MacroExprTest {
protected:
  CSimulation *te_psim = nullptr;
  void SetUp() override {
    MacroExprTest::SetUp();
    te_psim = new (mdGetType<CSimulation>()) CSimulation;
    simSetCurrentSimulation(te_psim);
  }
  void TearDown() override {
    MacroExprTest::TearDown();
    memDeleteObject(te_psim);
  }
  // Sets the clock without stepping the simulation, so no macro thread advances as a side effect.
  void At(SQUAD llTicks) { te_psim->sim_tmCurrentTime = Time(llTicks); }
};

// Time counts in fractions of 1/2^32 second, so half a second is 0x80000000 ticks and one tick is
// the smallest step past a limit.
constexpr SQUAD TICKS_PER_SECOND = 0x100000000ll;

// Lists the marker classes in source order, each without its first letter and separated by spaces,
// so two prints can be compared as one string.
std::string MarkerKinds(const CMacroSource &msrc) {
  std::string str;
  for (INDEX i = 0; i < msrc.msrc_cmsmMarkers.Count(); i++) {
    if (!str.empty()) str += " ";
    const std::string strClass = msrc.msrc_cmsmMarkers[i]->mdGetDataType()->GetName().GetText();
    str += strClass.substr(1);
  }
  return str;
}
}  // namespace

TEST_F(MacroTimeExpr, APeriodPassesStrictlyAfterItsEndCountedFromTheFirstTest) {
  CMacroExpression *pme = Parse("2 sec\n");
  ASSERT_NE(pme, nullptr) << et_strError;
  At(5 * TICKS_PER_SECOND);
  EXPECT_FALSE(Test(pme));  // the first test starts the period
  At(7 * TICKS_PER_SECOND);
  EXPECT_FALSE(Test(pme));  // exactly at its end
  At(7 * TICKS_PER_SECOND + 1);
  EXPECT_TRUE(Test(pme));
  At(9 * TICKS_PER_SECOND);
  EXPECT_FALSE(Test(pme));  // spent until reset
  static_cast<CBoolMacroExpression *>(pme)->Reset();
  EXPECT_FALSE(Test(pme));
  // The test after Reset, at 9 s, began a new 2 s period. It ends at 11 s, so one tick later is
  // the first moment it passes.
  At(11 * TICKS_PER_SECOND + 1);
  EXPECT_TRUE(Test(pme));
}

TEST_F(MacroTimeExpr, AnIntegerPeriodNeverPassesAndThreadsKeepTheirOwnStart) {
  CMacroExpression *pme = Parse("period sec\n");
  ASSERT_NE(pme, nullptr) << et_strError;
  // The variable holds an integer, not a float. It isn't taken as one second: the condition is
  // still false at 100 s.
  Var("period", CVariant::FromIndex(1));
  At(0);
  EXPECT_FALSE(Test(pme));
  At(100 * TICKS_PER_SECOND);
  EXPECT_FALSE(Test(pme));
  // Closes the scope that Var opened, because the rest of the test makes a scope for each thread
  // itself.
  Leave();

  CMacroExpression *pmeTimed = Parse("1 sec\n");
  Start();  // a second waiting thread
  Step();
  CMacroThread &mtA = Thread(0);
  CMacroThread &mtB = Thread(1);
  CBoolMacroExpression *pbme = static_cast<CBoolMacroExpression *>(pmeTimed);
  At(0);
  {
    const CMacroExecutionScope mes(&mtA);
    EXPECT_FALSE(pbme->IsFulfilled());
  }
  // Thread B tests the same expression for the first time here, so its period runs from 0.5 s to
  // 1.5 s, while A's runs from 0 to 1 s.
  At(TICKS_PER_SECOND / 2);
  {
    const CMacroExecutionScope mes(&mtB);
    EXPECT_FALSE(pbme->IsFulfilled());
  }
  At(TICKS_PER_SECOND + 1);
  {
    const CMacroExecutionScope mes(&mtA);
    EXPECT_TRUE(pbme->IsFulfilled());
  }
  {
    // B has waited just over half a second, so A's success must not count for it.
    const CMacroExecutionScope mes(&mtB);
    EXPECT_FALSE(pbme->IsFulfilled());
  }
  At(TICKS_PER_SECOND * 3 / 2 + 1);
  {
    const CMacroExecutionScope mes(&mtB);
    EXPECT_TRUE(pbme->IsFulfilled());
  }
}

TEST_F(MacroTimeExpr, AHugePeriodSaturates) {
  // 1e30 seconds times 2^32 is far beyond a signed 64-bit number, so the conversion stops at the
  // largest one.
  EXPECT_EQ(macPeriodTicks(1.0e30f), 0x7FFFFFFFFFFFFFFFll);
  EXPECT_EQ(macPeriodTicks(2.0f), 2 * TICKS_PER_SECOND);
  // 10^10 seconds is about 4.3e19 ticks, more than the 9.2e18 that fit.
  CMacroExpression *pme = Parse("10000000000 sec\n");
  ASSERT_NE(pme, nullptr) << et_strError;
  At(0);
  EXPECT_FALSE(Test(pme));
  // The period started at 0 and its end is the largest time there is. Passing needs a time
  // strictly after the end, so even this one fails.
  At(0x7FFFFFFFFFFFFFFFll);
  EXPECT_FALSE(Test(pme));  // never passes instead of wrapping into the past
}

TEST_F(MacroBoolExpr, ConditionsOverVariables) {
  struct Case {
    const char *strText;
    int iA, iB;  // values of a and b
    BOOL bExpected;
  } const acases[] = {
      {"Not a and b\n", 1, 0, TRUE},  // Not takes everything to its right
      {"Not a and b\n", 1, 1, FALSE},
      {"a and b\n", 1, 1, TRUE},
      {"a or b\n", 0, 1, TRUE},
      {"a or b\n", 0, 0, FALSE},
      {"1 >= 1\n", 0, 0, TRUE},
      {"2 > 1\n", 0, 0, TRUE},
      {"1 < 1\n", 0, 0, FALSE},
      {"a <= 1\n", 1, 0, TRUE},
      {"a != b\n", 1, 0, TRUE},
      {"? > 1\n", 0, 0, FALSE},  // a missing operand
      {"Not ?\n", 0, 0, FALSE},  // nothing to negate
      {"a\n", 2, 0, TRUE},       // an object as condition: a non-zero integer
      {"a\n", 0, 0, FALSE},
      {"True\n", 0, 0, TRUE},
      {"False\n", 0, 0, FALSE},
  };
  for (const Case &c : acases) {
    // macSetBoolOperand may put a condition around an object expression such as "a", and that
    // condition owns it. et_pme has to take the outer node, or the next Parse would free the inner
    // one and leave the outer one behind.
    CMacroExpression *pme = macSetBoolOperand(Parse(c.strText));
    et_pme = pme;
    ASSERT_NE(pme, nullptr) << c.strText << et_strError;
    Var("a", CVariant::FromIndex(c.iA));
    Var("b", CVariant::FromIndex(c.iB));
    EXPECT_EQ(Test(pme), c.bExpected) << c.strText << c.iA << c.iB;
  }
  // Values of other kinds make an object used as condition false.
  CMacroExpression *pme = macSetBoolOperand(Parse("a\n"));
  et_pme = pme;
  // Not even a non-zero float or the string "1" counts as true; the table above shows that the
  // integer 2 does.
  for (const CVariant &vnt : {CVariant::FromFloat(1.5f), CVariant::FromString("1"), CVariant()}) {
    Var("a", vnt);
    EXPECT_FALSE(Test(pme));
  }
}

TEST_F(MacroBoolExpr, CountedOnceAndThenConditionsKeepPerThreadState) {
  CMacroExpression *pme = Parse("3 times a\n");
  ASSERT_NE(pme, nullptr) << et_strError;
  Var("a", CVariant::FromIndex(1));
  EXPECT_FALSE(Test(pme));
  EXPECT_FALSE(Test(pme));
  EXPECT_TRUE(Test(pme));   // the third success
  EXPECT_FALSE(Test(pme));  // and no later one
  // The condition is made false before the reset, so the last check shows that a reset counter
  // doesn't succeed by itself.
  Var("a", CVariant::FromIndex(0));
  static_cast<CBoolMacroExpression *>(pme)->Reset();
  EXPECT_FALSE(Test(pme));

  pme = Parse("a and then b\n");
  ASSERT_NE(pme, nullptr) << et_strError;
  // The order matters, not the simultaneous truth: b alone does nothing, a is remembered once
  // seen, and a later b succeeds although a is false again by then.
  Var("a", CVariant::FromIndex(0));
  Var("b", CVariant::FromIndex(1));
  EXPECT_FALSE(Test(pme));  // b first
  Var("a", CVariant::FromIndex(1));
  Var("b", CVariant::FromIndex(0));
  EXPECT_FALSE(Test(pme));  // a seen
  Var("a", CVariant::FromIndex(0));
  Var("b", CVariant::FromIndex(1));
  EXPECT_TRUE(Test(pme));  // b after a

  pme = Parse("Once a\n");
  ASSERT_NE(pme, nullptr) << et_strError;
  Var("a", CVariant::FromIndex(1));
  EXPECT_TRUE(Test(pme));
  EXPECT_FALSE(Test(pme));
}

TEST_F(MacroBoolExpr, ACountPastTheCountersRangeSaturates) {
  // The first two values exceed 2147483647, and 4294967295 would turn into -1 if it were cut to 32
  // signed bits. 1e20 doesn't fit 64 bits either.
  for (const char *strText : {"3000000000 times a\n", "4294967295 times a\n", "1e20 times a\n"}) {
    CCounterMacroExpression *pcme = dynamic_cast<CCounterMacroExpression *>(Parse(strText));
    ASSERT_NE(pcme, nullptr) << strText << et_strError;
    EXPECT_EQ(pcme->me_ctCountTo, 0x7FFFFFFF) << strText;
  }
  // The largest count that fits is kept as it is, which marks the border of the clamping.
  CCounterMacroExpression *pcme = dynamic_cast<CCounterMacroExpression *>(Parse("2147483647 times a\n"));
  ASSERT_NE(pcme, nullptr) << et_strError;
  EXPECT_EQ(pcme->me_ctCountTo, 0x7FFFFFFF);
}

TEST_F(MacroBoolExpr, CountedConditionsResetTheirConditionAfterEachSuccess) {
  CCounterMacroExpression *pcme = macNewNode<CCounterMacroExpression>();
  et_pme = pcme;
  pcme->me_ctCountTo = 2;
  pcme->me_pbmeCondition = macNewNode<CTestResetCountingCondition>();
  // A tree built by hand skips Parse, so it gets its IDs here in the same way, with the program
  // current for just that call.
  mac_pmpCurrentProgram = mrt_pmp;
  macAssignID(pcme);
  mac_pmpCurrentProgram = nullptr;
  // Opens the test condition, so each evaluation is a success: 1 of 2 gives false, 2 of 2 gives
  // true. The condition is reset after both, hence the two resets.
  run_bOpen = TRUE;
  EXPECT_FALSE(Test(pcme));
  EXPECT_TRUE(Test(pcme));
  EXPECT_EQ(run_ctResets, 2);
}

TEST_F(MacroBoolExpr, AOnceHandlerFiresOncePerThread) {
  mrt_pmp->ParseText("Macro Main ?\n{\n  Wait\n} On (once True) do {\n}\n");
  CMacroStatementBlock &msb = *MainBlock(*mrt_pmp);
  ASSERT_EQ(msb.mp_cOnHandlers.Count(), 1) << mrt_pmp->mp_msProgramSource.msrc_strSource.Text();
  // The wait is this test's own; the handler's body marks. The block owns
  // the statements it parsed.
  for (INDEX i = 0; i < msb.mp_cStatements.Count(); i++) macDeleteNode(msb.mp_cStatements[i]);
  msb.mp_cStatements.Clear();
  Add<CTestWaitStatement>(msb);
  AddMark(*msb.mp_cOnHandlers[0]->oh_pmsStatementBlock, "fired");
  // Two threads run the same handler. Each must leave one mark: a single mark would mean the
  // "once" state was shared, and a third that it was lost between steps.
  Start();
  Start();
  Step(4);
  EXPECT_EQ(Log(), "fired fired");
}

TEST_F(MacroObjectExpr, AssignmentWritesTheGlobalWhenOneExists) {
  CMacroExpression *pme = Parse("x = 5\n");
  ASSERT_NE(pme, nullptr) << et_strError;
  CMacroThread &mt = Enter();
  EXPECT_EQ(Value(pme).GetIndex(), 5);
  // The assignment created the variable in the thread, and the expression itself also yields the
  // assigned 5.
  ASSERT_EQ(mt.mt_cVariables.Count(), 1);  // no global: a thread variable
  EXPECT_EQ(mt.mt_cVariables[0]->mvi_vntValue.GetIndex(), 5);
  const IDENT idG = IDENT::FromText("g");
  Imp().SetGlobalVariable(idG, CVariant::FromIndex(1));
  // Gives the thread another variable, which must not draw the assignment to g away from the
  // global.
  mt.SetVariable(IDENT::FromText("unused"), CVariant());
  pme = Parse("g = 2 + 3\n");
  EXPECT_EQ(Value(pme).GetIndex(), 5);
  EXPECT_EQ(Imp().FindGlobalVariable(idG)->mvi_vntValue.GetIndex(), 5);
}

TEST_F(MacroObjectExpr, ValuesAndCalls) {
  CConsoleCapture cc;
  Var("group", Group(2));
  CStaticStackArray<CObject *> apobj;
  apobj.Push(run_apobObjects[0]);
  Var("one", CVariant::FromObjects(apobj));
  // Integer division truncates, so 7 / 2 is 3, while one float operand makes it 3.5. Division by
  // zero gives void without a warning. In "-7 + 1" the minus binds to the 7 first, giving -6
  // rather than -8.
  struct Case {
    const char *strText;
    const char *strValue;  // "i<n>", "f<x>", "void"
    const char *strWarning;
  } const acases[] = {
      {"7 / 2\n", "i3", nullptr},
      {"7.0 / 2\n", "f3.5", nullptr},
      {"7 / 0\n", "void", nullptr},
      {"-7 + 1\n", "i-6", nullptr},
      {"mtfTwice(21)\n", "i42", nullptr},
      {"group.mtfTwice(1)\n", "void", "Object expression evaluation called on non object value"},
      {"unknownName\n", "void", nullptr},
      {"NoSuchFunction(1)\n", "void", "Unknown global function \"NoSuchFunction\"."},
  };
  for (const Case &c : acases) {
    cc.Clear();
    CMacroExpression *pme = Parse(c.strText);
    ASSERT_NE(pme, nullptr) << c.strText << et_strError;
    const CVariant vnt = Value(pme);
    // Starts as "void" and is replaced for integers and floats, so a value of another kind would
    // also read as void here.
    std::string str = "void";
    if (vnt.IsIndex()) str = "i" + std::to_string(vnt.GetIndex());
    if (vnt.IsFloat()) str = "f" + std::string(strPrintF("%1", vnt.GetFloat()).Text());
    EXPECT_EQ(str, c.strValue) << c.strText;
    if (c.strWarning != nullptr) {
      EXPECT_EQ(cc.Count(CMT_WARNING, c.strWarning), 1u) << c.strText << cc.Text();
    } else {
      // A case without an expected warning must produce none whatever, since the empty text
      // matches each one.
      EXPECT_EQ(cc.Count(CMT_WARNING, ""), 0u) << c.strText << cc.Text();
    }
  }
}

TEST_F(MacroObjectExpr, ACallOnAFreedObjectWarnsAndCallsNothing) {
  CConsoleCapture cc;
  CMacroExpression *pme = Parse("gone.mtfCount()\n");
  ASSERT_NE(pme, nullptr) << et_strError;
  Group(1);
  // The variable holds a handle to the object, which lets the call find out that the object has
  // been deleted.
  Var("gone", CVariant::FromHandle(CMetaHandle(run_apobObjects[0], mdGetType<CTestMacroObject>())));
  memDeleteObject(run_apobObjects[0]);
  run_apobObjects[0] = nullptr;
  EXPECT_TRUE(Value(pme).IsVoid());
  EXPECT_EQ(expr_ctCountCalls, 0);  // the global function of that name did not run
  EXPECT_EQ(cc.Count(CMT_WARNING, "mtfCount"), 1u) << cc.Text();
  // The same function called without an object does run and answers 1, so the zero above came from
  // the refused call and not from a missing function.
  pme = Parse("mtfCount()\n");
  EXPECT_EQ(Value(pme).GetIndex(), 1);
}

TEST_F(MacroObjectExpr, ACallFailingWithAnyErrorPopsItsArguments) {
  CMacroExpression *pme = Parse("mtfThrow(1)\n");
  ASSERT_NE(pme, nullptr) << et_strError;
  // Arguments are kept in a global list of frames during a call. An error from outside the
  // engine's own classes must unwind it too, or the failed call's frame would stay there for later
  // calls.
  const size_t ctFrames = mac_aArgumentFrames.size();
  EXPECT_THROW(Value(pme), std::runtime_error);
  EXPECT_EQ(mac_aArgumentFrames.size(), ctFrames);
}

TEST_F(MacroObjectExpr, PrintsOfConstantsAndVariables) {
  CFloatConstObjectExpression fce(1.5f);
  CMacroSource msrc;
  fce.Print(msrc);
  EXPECT_STREQ(msrc.msrc_strSource.Text(), "1.50");
  CVarObjectExpression voe("unknown");
  CMacroSource msrcVar;
  voe.Print(msrcVar);
  EXPECT_STREQ(msrcVar.msrc_strSource.Text(), "unknown");
  // A variable unknown at print time keeps its name in the text; the kind of its marker is what
  // shows the error.
  EXPECT_EQ(MarkerKinds(msrcVar), "ErrorVarSourceMarker");
  EXPECT_TRUE(Value(&voe).IsVoid());
}

TEST_F(MacroExprParser, TextsAndTheirTrees) {
  // Ten thousand open brackets must end in the nesting error instead of exhausting the stack. The
  // table borrows this string's characters, so it has to outlive the loop.
  std::string strNested(10000, '(');
  strNested += "1\n";
  // An expression ends at a line end, ";", "do", ")" or "{", but not at the end of the text, so a
  // bare "x" fails. A comparison yields a condition, not an object, which is why the second "=="
  // of "a == b == c" refuses its left side.
  struct Case {
    const char *strText;
    const char *strResult;  // the tree's class and print, or the error
  } const acases[] = {
      {"a and then b\n", "AndThenBoolMacroExpression: (a) and then (b)"},
      {"a and b\n", "AndBoolMacroExpression: (a) and (b)"},
      {"a - b - c\n", "SubstractObjectExpression: a-b-c"},
      {"a == b == c\n", "error: Object expression expected at the left side of '=='."},
      {"x y\n", "error: Operator expected in expression."},
      {"x ?\n", "error: Invalid expression - unexpected '?'."},
      {"? == 1\n", "IsEqualBoolExpression: ?==1"},
      {"x;", "VarObjectExpression: x"},
      {"x do", "VarObjectExpression: x"},
      {"x)", "VarObjectExpression: x"},
      {"x {", "VarObjectExpression: x"},
      {"x", "error: Operator expected in expression."},
      {"-3\n", "NegObjectExpression: -3"},
      {"times x\n", "error: Don't know how to parse this prefix operator."},
      {"'c'\n", "error: Unsupported constant type (not a float, integer or string)"},
      {"door.Open(1, \"a\")\n", "FunctionObjectExpression: door.Open(1,\"a\")"},
      {"x = y + 1\n", "AssignmentObjectExpression: x=y+1"},
      {"(a + 1) sec\n", "TimeMacroExpression: a+1 sec"},
      {"a * 2 sec\n", "error: Object expression expected."},  // "2 sec" is a condition
      {"Not a\n", "NotBoolMacroExpression: Not (a)"},
      {"x.Open\n", "error: \"(\" expected after function name."},
      {"(1\n", "error: Closed bracket expected in expression."},
      {strNested.c_str(), "error: Statements nested too deeply."},
  };
  for (const Case &c : acases) {
    CMacroExpression *pme = Parse(c.strText);
    const std::string str = et_strError.empty() ? Describe(pme) : "error: " + et_strError;
    EXPECT_EQ(str, c.strResult) << c.strText;
  }
}

TEST_F(MacroExprParser, AndThenIsMarkedAsOneOperator) {
  // With the bracket at column 0 and a at 1, "and then" covers columns 3 to 10, both included. A
  // marker for "and" alone would end at 5.
  Parse("a and then b\n");
  // "(a and then b": the operator's marker covers both words.
  EXPECT_NE(MarkerListing(mrt_pmp->mp_msProgramSource).find("BoolExpression 0,3-0,10"), std::string::npos)
      << MarkerListing(mrt_pmp->mp_msProgramSource);
}

TEST_F(MacroExprPrint, EveryClassPrintsAndReadsBackTheSame) {
  // These texts are already in the form that Print writes, with brackets around conditions and two
  // decimals on floats. That is why the first print can be compared with the input directly.
  const char *const astrTexts[] = {
      "(a) and (b)",
      "(a) and then (b)",
      "(a) or (b)",
      "Not (a)",
      "True",
      "False",
      "2.00 sec",
      "x sec",
      "3 times (a)",
      "once (a)",
      "every (a)",
      "a==1",
      "a!=1",
      "a>1",
      "a<1",
      "a>=1",
      "a<=1",
      "1.50",
      "7",
      "\"s\\\\t\"",
      "x",
      "NULL",
      "This",
      "x=5",
      "door.Open(1,\"a\")",
      "mtfTwice(x)",
      "a+b",
      "a-b",
      "a*b",
      "a/b",
      "-a",
  };
  for (const char *strText : astrTexts) {
    CMacroExpression *pme = Parse((std::string(strText) + "\n").c_str());
    ASSERT_NE(pme, nullptr) << strText << et_strError;
    CMacroSource msrc;
    pme->Print(msrc);
    EXPECT_STREQ(msrc.msrc_strSource.Text(), strText);
    // This frees the tree behind pme. From here on, the first print survives just in msrc.
    CMacroExpression *pmeAgain = Parse((std::string(msrc.msrc_strSource.Text()) + "\n").c_str());
    ASSERT_NE(pmeAgain, nullptr) << strText << et_strError;
    CMacroSource msrcAgain;
    pmeAgain->Print(msrcAgain);
    EXPECT_STREQ(msrcAgain.msrc_strSource.Text(), strText);
    // Equal text isn't enough: the second print must also mark its parts with the same kinds in
    // the same order.
    EXPECT_EQ(MarkerKinds(msrcAgain), MarkerKinds(msrc)) << strText;
  }
}
