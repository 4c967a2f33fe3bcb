/*
 * Declares the nodes that answer yes or no in a macro's tree, and the records some of them need
 * while a thread runs. Logic nodes own child conditions and build their answer from them;
 * comparison nodes own two object values and leave the test itself to a hook that each class
 * supplies. IsFulfilled asks for the answer, and Reset, Activate and Deactivate have to travel
 * down to the children as well. The instance classes near the end belong to the and-then, timed,
 * counted and once conditions.
 */
#pragma once
// The conditions of macro text: and, and then, or, not, true and false,
// timed ("2 sec"), counted ("3 times"), once and every, an object value used
// as a condition, and the comparisons of two values. Conditions that must
// remember something between tests keep it per thread in an instance.

#include "core/time/time.h"
#include "engine/macro/macro_expression.h"
#include "engine/macro/macro_interpreter.h"
#include "engine/macro/macro_source.h"

// The constant answer sits in ExpressionFlag alone: the class adds no IsFulfilled of its own and
// owns no child.
class CFalseMacroExpression : public CBoolMacroExpression {
public:
  MD_DECLARE_TYPE()
  CFalseMacroExpression(void) { me_iPrecedence = 10000; }
  BOOL ExpressionFlag(void) override { return FALSE; }
  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return "FALSE"; }
  static CString GetDisplayName(void) { return "False"; }
};

// Two conditions: And, And then, Or.
class CBinaryLogicMacroExpression : public CBoolMacroExpression {
public:
  MD_DECLARE_TYPE()
  CBoolMacroExpression *me_pbmeLeft = nullptr;   // owned
  CBoolMacroExpression *me_pbmeRight = nullptr;  // owned
  ~CBinaryLogicMacroExpression() override;
  void GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) override;
  void AssignChildIDs(void) override;
  // Operands arrive as general CMacroExpression pointers, but the two fields take only conditions.
  // A plain value therefore has to be wrapped first, and CObjectAdapterBoolExpression is the
  // condition that holds one.
  void ParseFirstOperand(CMacroExpression *pme) override;
  void ParseSecondOperand(CMacroExpression *pme) override;
  // A reset has to reach both sides, since either may be a timed or counted condition with state
  // of its own. A "2 sec" that has already fired would otherwise stay false.
  void Reset(void) override;
  void Activate(void) override;
  void Deactivate(void) override;
  void Print(CMacroSource &msrc) override;
  // The text carries its own spaces to keep the word apart from its operands; the comparison
  // operators further down have none.
  virtual const char *OperatorText(void) = 0;
};

// And has 2500, Or 2000 and And then 1000, all below the comparisons' 3000 and 3500. Changing one
// of these numbers can change how existing macro text groups.
class CAndBoolMacroExpression : public CBinaryLogicMacroExpression {
public:
  MD_DECLARE_TYPE()
  CAndBoolMacroExpression(void) { me_iPrecedence = 2500; }
  BOOL IsFulfilled(void) override;
  const char *OperatorText(void) override { return " and "; }
  CString GetTemplate(void) override { return "(^? And ?)"; }
  static CString GetDisplayName(void) { return "And"; }
};

// The left side's success is recorded in CAndThenBoolMacroExpressionInstance, so it may come at an
// earlier test than the right side's. And and Or have no such record.
class CAndThenBoolMacroExpression : public CBinaryLogicMacroExpression {
public:
  MD_DECLARE_TYPE()
  CAndThenBoolMacroExpression(void) { me_iPrecedence = 1000; }
  BOOL IsFulfilled(void) override;
  const char *OperatorText(void) override { return " and then "; }
  CString GetTemplate(void) override { return "^? And then ?"; }
  static CString GetDisplayName(void) { return "And then"; }
};

class COrBoolMacroExpression : public CBinaryLogicMacroExpression {
public:
  MD_DECLARE_TYPE()
  COrBoolMacroExpression(void) { me_iPrecedence = 2000; }
  BOOL IsFulfilled(void) override;
  const char *OperatorText(void) override { return " or "; }
  CString GetTemplate(void) override { return "(^? Or ?)"; }
  static CString GetDisplayName(void) { return "Or"; }
};

// One condition under a word: Not, Once, every, N times.
class CUnaryLogicMacroExpression : public CBoolMacroExpression {
public:
  MD_DECLARE_TYPE()
  ~CUnaryLogicMacroExpression() override;
  void GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) override;
  void AssignChildIDs(void) override;
  void Activate(void) override;
  void Deactivate(void) override;
  // Returns a reference to the derived class's own pointer, so code in this base can both read the
  // child and replace it. The base's destructor cannot use it: the derived part is gone by then
  // and the call would reach a pure virtual. That is why each derived class declares a destructor
  // for the child it owns.
  virtual CBoolMacroExpression *&Operand(void) = 0;
};

class CNotBoolMacroExpression : public CUnaryLogicMacroExpression {
public:
  MD_DECLARE_TYPE()
  CBoolMacroExpression *me_pbmeOperand = nullptr;  // owned
  ~CNotBoolMacroExpression() override;
  CNotBoolMacroExpression(void) { me_iPrecedence = 9000; }
  CBoolMacroExpression *&Operand(void) override { return me_pbmeOperand; }
  // Without an operand: false.
  BOOL IsFulfilled(void) override;
  // The unary base declares no Reset, so each derived class brings its own; Once and N times have
  // a record of their own besides the child's state.
  void Reset(void) override;
  void Print(CMacroSource &msrc) override;
  void Parse(void) override;
  CString GetTemplate(void) override { return "Not ^?"; }
  static CString GetDisplayName(void) { return "Not"; }
};

// The target stays on the node in me_ctCountTo, while the running count is kept per thread in
// mei_ctTimesOccured. For "3 times" the target is 3, and what one thread has counted does not help
// another.
class CCounterMacroExpression : public CUnaryLogicMacroExpression {
public:
  MD_DECLARE_TYPE()
  INDEX me_ctCountTo = 1;
  CBoolMacroExpression *me_pbmeCondition = nullptr;  // owned
  ~CCounterMacroExpression() override;
  CCounterMacroExpression(void) { me_iPrecedence = 5000; }
  CBoolMacroExpression *&Operand(void) override { return me_pbmeCondition; }
  BOOL IsFulfilled(void) override;
  void Reset(void) override;
  void Print(CMacroSource &msrc) override;
  void Parse(void) override;
  // The number comes before the condition, so the caret lands on the count.
  CString GetTemplate(void) override { return "^? times ?"; }
  static CString GetDisplayName(void) { return "N times"; }
};

class COnceMacroExpression : public CUnaryLogicMacroExpression {
public:
  MD_DECLARE_TYPE()
  CBoolMacroExpression *me_pbmeCondition = nullptr;  // owned
  ~COnceMacroExpression() override;
  // Once, every and N times share 5000, between the timed condition's 4000 and Not's 9000.
  COnceMacroExpression(void) { me_iPrecedence = 5000; }
  CBoolMacroExpression *&Operand(void) override { return me_pbmeCondition; }
  BOOL IsFulfilled(void) override;
  void Reset(void) override;
  void Print(CMacroSource &msrc) override;
  void Parse(void) override;
  CString GetTemplate(void) override { return "once ^?"; }
  static CString GetDisplayName(void) { return "once"; }
};

class CEveryMacroExpression : public CUnaryLogicMacroExpression {
public:
  MD_DECLARE_TYPE()
  CBoolMacroExpression *me_pbmeCondition = nullptr;  // owned
  ~CEveryMacroExpression() override;
  CEveryMacroExpression(void) { me_iPrecedence = 5000; }
  CBoolMacroExpression *&Operand(void) override { return me_pbmeCondition; }
  BOOL IsFulfilled(void) override;
  void Reset(void) override;
  void Print(CMacroSource &msrc) override;
  void Parse(void) override;
  CString GetTemplate(void) override { return "every ^?"; }
  static CString GetDisplayName(void) { return "Every"; }
};

// A "2 sec" period is 2 * 2^32 = 8589934592 ticks. If a thread first tests at 10.0 s, a test at
// exactly 12.0 s is still false, one at 12.1 s is true, and the next is false again.
class CTimeMacroExpression : public CBoolMacroExpression {
public:
  MD_DECLARE_TYPE()
  FLOAT me_fWaitPeriod = 1.0f;                     // what older files stored instead of the period value
  // Null after loading an older file until UpgradeAfterLoad has run, so that call must come before
  // the condition is first tested.
  CObjectExpression *me_poePeriodValue = nullptr;  // owned
  CTimeMacroExpression(void) { me_iPrecedence = 4000; }
  ~CTimeMacroExpression() override;
  BOOL ExpressionFlag(void) override { return FALSE; }
  // True at the first test strictly after the period, counted from the
  // thread's first test; then false until reset.
  BOOL IsFulfilled(void) override;
  void Reset(void) override;
  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return "^? sec"; }
  // A period value made from me_fWaitPeriod when the file stored none.
  void UpgradeAfterLoad(void);
  static CString GetDisplayName(void) { return "Time"; }
};

// An object value as a condition: true only for a non-zero integer.
class CObjectAdapterBoolExpression : public CBoolMacroExpression {
public:
  MD_DECLARE_TYPE()
  CObjectExpression *me_poeObject = nullptr;  // owned
  ~CObjectAdapterBoolExpression() override;
  void GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) override;
  // An integer 5 or -1 gives true; an integer 0 gives false, and so does a float 1.5, because it
  // is not an integer.
  BOOL IsFulfilled(void) override;
  void Print(CMacroSource &msrc) override;
  CString GetTemplate(void) override { return "^?"; }
  static CString GetDisplayName(void) { return "bool"; }
};

// Two values compared.
class CValuesBoolExpression : public CBoolMacroExpression {
public:
  MD_DECLARE_TYPE()
  CObjectExpression *ms_poeOperandA = nullptr;  // owned
  CObjectExpression *ms_poeOperandB = nullptr;  // owned
  // The starting value for every comparison. A derived constructor's body runs after this one and
  // may replace it, as the ordering comparisons do with 3500.
  CValuesBoolExpression(void) { me_iPrecedence = 3000; }
  ~CValuesBoolExpression() override;
  void GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) override;
  void ParseFirstOperand(CMacroExpression *pme) override;
  void ParseSecondOperand(CMacroExpression *pme) override;
  // False when an operand is missing.
  BOOL IsFulfilled(void) override;
  void Print(CMacroSource &msrc) override;
  // An implementation may overwrite vntScratch but not the operands, so a caller must not keep
  // anything it needs there.
  virtual BOOL CompareValues(const CVariant &vntA, const CVariant &vntB, CVariant &vntScratch) = 0;
  virtual void PrintOperator(CMacroSource &msrc) = 0;
};

// CompareValues is only declared by the expansion, so each class made this way needs its own
// definition. The expansion ends with a semicolon, which is why the uses have none.
#define MAC_VALUES_EXPRESSION(Class, Base, Operator, Template, Name, Precedence)                   \
  class Class : public Base {                                                                      \
  public:                                                                                          \
    MD_DECLARE_TYPE()                                                                              \
    Class(void) { me_iPrecedence = Precedence; }                                                   \
    BOOL CompareValues(const CVariant &vntA, const CVariant &vntB, CVariant &vntScratch) override; \
    void PrintOperator(CMacroSource &msrc) override { msrc.Write(Operator); }                      \
    CString GetTemplate(void) override { return Template; }                                        \
    static CString GetDisplayName(void) { return Name; }                                           \
  };

// Object compare and differ: compare stores only its second operand.
class CObjectCompareBoolExpression : public CValuesBoolExpression {
public:
  MD_DECLARE_TYPE()
  // The first operand is not kept (it is deleted).
  void ParseFirstOperand(CMacroExpression *pme) override;
  BOOL CompareValues(const CVariant &vntA, const CVariant &vntB, CVariant &vntScratch) override;
  // Same operator text and template as CIsEqualBoolExpression; only the class tells the two apart.
  void PrintOperator(CMacroSource &msrc) override { msrc.Write("=="); }
  CString GetTemplate(void) override { return "^?==?"; }
  static CString GetDisplayName(void) { return "Object compare"; }
};
// Derives from CValuesBoolExpression directly, so it does not inherit the ParseFirstOperand above
// that deletes its operand.
MAC_VALUES_EXPRESSION(CObjectDifferBoolExpression, CValuesBoolExpression, "!=", "^?!=?", "Object Differ", 3000)

class CBinaryBoolMacroExpression : public CValuesBoolExpression {
public:
  // Adds no behaviour and stays abstract; it gives the six comparisons below a common type.
  MD_DECLARE_TYPE()
};

// The two equality tests get 3000 and the four ordering tests 3500, so the levels differ in text
// such as a < b == c.
MAC_VALUES_EXPRESSION(CIsEqualBoolExpression, CBinaryBoolMacroExpression, "==", "^?==?", "Is equal", 3000)
MAC_VALUES_EXPRESSION(CNotEqualBoolExpression, CBinaryBoolMacroExpression, "!=", "^?!=?", "Not equal", 3000)
MAC_VALUES_EXPRESSION(CIsGreaterThanBoolExpression, CBinaryBoolMacroExpression, ">", "^?>?", "Is greater than", 3500)
MAC_VALUES_EXPRESSION(CIsLessThanBoolExpression, CBinaryBoolMacroExpression, "<", "^?<?", "Is less than", 3500)
MAC_VALUES_EXPRESSION(CIsGreaterOrEqualThanBoolExpression, CBinaryBoolMacroExpression, ">=", "^?>=?",
                      "Is greater or equal", 3500)
MAC_VALUES_EXPRESSION(CIsLessOrEqualThanBoolExpression, CBinaryBoolMacroExpression, "<=", "^?<=?",
                      "Is less or equal than", 3500)
#undef MAC_VALUES_EXPRESSION

class CAndThenBoolMacroExpressionInstance : public CMacroExpressionInstance {
public:
  MD_DECLARE_TYPE()
  BOOL mei_bFirstExpressionFulfilled = FALSE;
};

class CTimeMacroExpressionInstance : public CMacroExpressionInstance {
public:
  MD_DECLARE_TYPE()
  Time mei_tmStartTime;  // the simulation time at the thread's first test
  // Set once the period has been reported; without it every later test would be true again.
  BOOL mei_bAlreadyFulfilled = FALSE;
  CTimeMacroExpressionInstance(void);
};

class CCounterMacroExpressionInstance : public CMacroExpressionInstance {
public:
  MD_DECLARE_TYPE()
  INDEX mei_ctTimesOccured = 0;
};

class COnceMacroExpressionInstance : public CMacroExpressionInstance {
public:
  // Starts at 0, so a new instance begins with nothing having occurred.
  MD_DECLARE_TYPE()
  INDEX mei_bHasOccured = 0;
};

// The period in simulation ticks: seconds times 2^32 at single precision,
// saturated to the 64-bit range.
SQUAD macPeriodTicks(FLOAT fSeconds);
