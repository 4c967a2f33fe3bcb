/*
 * Evaluates, prints and parses the conditions of macros, which form trees polled through
 * IsFulfilled. A parent polls its operands, and passes Activate and Deactivate down to them.
 * Polling can change state: occurrences are counted, waits begin and fulfilled conditions are
 * reset. That state lives outside the nodes, in instance objects reached through InstanceOf; Reset
 * of a counting, once-only or timed condition removes its instance, and thereby starts it afresh.
 * Operators between two operands receive them through ParseFirstOperand and ParseSecondOperand,
 * while words in front of one operand read it in Parse.
 */
#include "engine/macro/macro_bool_expressions.h"

#include <cmath>

#include "core/errors/code_guard.h"
#include "core/format/print.h"
#include "core/meta/types/declare.h"
#include "engine/macro/macro_expression_parser.h"
#include "engine/macro/macro_markers.h"
#include "engine/macro/macro_object_expressions.h"
#include "engine/macro/macro_parser.h"
#include "engine/macro/macro_simple_statements.h"
#include "engine/macro/macro_source.h"
#include "engine/world/simulation.h"

namespace {
// A missing operand counts as not fulfilled, so a condition with a gap in it can be polled without
// a crash.
BOOL Test(CBoolMacroExpression *pbme) { return pbme != nullptr && pbme->IsFulfilled(); }
// This and the helpers below accept a null operand and then do nothing, since a tree may have gaps
// where an operand is missing.
void ResetOf(CBoolMacroExpression *pbme) {
  if (pbme != nullptr) pbme->Reset();
}
void ActivateOf(CBoolMacroExpression *pbme) {
  if (pbme != nullptr) pbme->Activate();
}
void DeactivateOf(CBoolMacroExpression *pbme) {
  if (pbme != nullptr) pbme->Deactivate();
}
void GatherOf(CMacroExpression *pme, CStaticStackArray<IDENT> &aidVariables) {
  if (pme != nullptr) pme->GatherVariables(aidVariables);
}
void AssignOf(CMacroExpression *pme) {
  if (pme != nullptr) macAssignID(pme);
}

// The cast is unchecked: Instance has to be the type that belongs to this very expression class.
// Callers test the result for null before they use it.
template <class Instance> Instance *InstanceOf(CMacroExpression *pme) {
  BOOL bCreated = FALSE;
  return static_cast<Instance *>(macGetExpressionInstance(pme, bCreated));
}

// The operand of a word that takes everything to its right down to the
// precedence given.
CBoolMacroExpression *ParseBoolOperand(INDEX iMinPrecedence) {
  // Steps over the word itself, so that the expression parser starts at the operand.
  macNextToken();
  return macSetBoolOperand(macParseExpression(iMinPrecedence));
}
}  // namespace

// Converts seconds to ticks of 1/2^32 second: 1.5 gives 6442450944 and 0.5 gives 2147483648.
// Not-a-number gives 0, a period that has already passed at the next tick.
SQUAD macPeriodTicks(FLOAT fSeconds) {
  const FLOAT fTicks = fSeconds * 4294967296.0f;
  // Beyond the range of a tick count the period saturates instead of
  // wrapping into a short or negative one.
  if (std::isnan(fTicks)) return 0;
  // As a FLOAT this constant rounds to exactly 2^63, one more than the largest tick count, so each
  // value below it converts without overflow. The limit is reached at 2147483648 seconds; infinity
  // ends here too.
  if (fTicks >= 9.2233720e18f) return 0x7FFFFFFFFFFFFFFFll;
  if (fTicks <= -9.2233720e18f) return -0x7FFFFFFFFFFFFFFFll - 1;
  return SQUAD(std::llrint(fTicks));
}

void CFalseMacroExpression::Print(CMacroSource &msrc) { macWriteMarked<CBoolExpressionSourceMarker>(msrc, "False"); }

// ---- and, and then, or

CBinaryLogicMacroExpression::~CBinaryLogicMacroExpression() {
  macDeleteNode(me_pbmeLeft);
  macDeleteNode(me_pbmeRight);
}

// Left before right, the order in which the operands are written; the two may name the same
// variable.
void CBinaryLogicMacroExpression::GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) {
  GatherOf(me_pbmeLeft, aidVariables);
  GatherOf(me_pbmeRight, aidVariables);
}

void CBinaryLogicMacroExpression::AssignChildIDs(void) {
  AssignOf(me_pbmeLeft);
  AssignOf(me_pbmeRight);
}

// Called once the left side has already been parsed as an expression of its own; macSetBoolOperand
// makes it usable as a condition.
void CBinaryLogicMacroExpression::ParseFirstOperand(CMacroExpression *pme) { me_pbmeLeft = macSetBoolOperand(pme); }
void CBinaryLogicMacroExpression::ParseSecondOperand(CMacroExpression *pme) { me_pbmeRight = macSetBoolOperand(pme); }

// Resets both sides regardless of which one was fulfilled, unlike polling, which may stop after
// the left one.
void CBinaryLogicMacroExpression::Reset(void) {
  ResetOf(me_pbmeLeft);
  ResetOf(me_pbmeRight);
}
void CBinaryLogicMacroExpression::Activate(void) {
  ActivateOf(me_pbmeLeft);
  ActivateOf(me_pbmeRight);
}
void CBinaryLogicMacroExpression::Deactivate(void) {
  DeactivateOf(me_pbmeLeft);
  DeactivateOf(me_pbmeRight);
}

void CBinaryLogicMacroExpression::Print(CMacroSource &msrc) {
  macPrintCondition(msrc, me_pbmeLeft);
  // Compares the exact type, so only the plain And has its operator marked in the source; And then
  // and Or are written as bare text.
  if (mdGetDataType() == mdGetType<CAndBoolMacroExpression>()) {
    macWriteMarked<CBoolExpressionSourceMarker>(msrc, OperatorText());
  } else {
    msrc.Write(OperatorText());
  }
  macPrintCondition(msrc, me_pbmeRight);
}

// The right side is polled only while the left one holds. This matters because polling has
// effects: a counter on the right misses occurrences that fall in a poll where the left is false.
BOOL CAndBoolMacroExpression::IsFulfilled(void) { return Test(me_pbmeLeft) && Test(me_pbmeRight); }
// A fulfilled left side ends the poll, so the state of the right side does not advance in it.
BOOL COrBoolMacroExpression::IsFulfilled(void) { return Test(me_pbmeLeft) || Test(me_pbmeRight); }

// The sides may be fulfilled at different times, but in order. If the left holds only at poll 3
// and the right only at poll 7, this is fulfilled at poll 7, where And would never be.
BOOL CAndThenBoolMacroExpression::IsFulfilled(void) {
  CAndThenBoolMacroExpressionInstance *pi = InstanceOf<CAndThenBoolMacroExpressionInstance>(this);
  if (CODEGUARD_FAILS(pi != nullptr)) return FALSE;
  // Once the left side has held it is remembered and no longer polled. The right side is tried in
  // the same poll, so both can be met at once.
  if (!pi->mei_bFirstExpressionFulfilled) {
    pi->mei_bFirstExpressionFulfilled = Test(me_pbmeLeft);
    if (!pi->mei_bFirstExpressionFulfilled) return FALSE;
  }
  if (!Test(me_pbmeRight)) return FALSE;
  // Only success resets the operands, which lets conditions that report a single time, such as a
  // wait, be fulfilled again.
  ResetOf(me_pbmeLeft);
  ResetOf(me_pbmeRight);
  return TRUE;
}

// ---- not, counter, once, every

CUnaryLogicMacroExpression::~CUnaryLogicMacroExpression() {}
// Each owns its operand under a member of its own, which the base cannot
// reach once the derived part is gone.
CNotBoolMacroExpression::~CNotBoolMacroExpression() { macDeleteNode(me_pbmeOperand); }
CCounterMacroExpression::~CCounterMacroExpression() { macDeleteNode(me_pbmeCondition); }
COnceMacroExpression::~COnceMacroExpression() { macDeleteNode(me_pbmeCondition); }
CEveryMacroExpression::~CEveryMacroExpression() { macDeleteNode(me_pbmeCondition); }

// Operand() gives the member that the derived class holds, so this base needs no pointer of its
// own to walk the tree.
void CUnaryLogicMacroExpression::GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) {
  GatherOf(Operand(), aidVariables);
}
void CUnaryLogicMacroExpression::AssignChildIDs(void) { AssignOf(Operand()); }
void CUnaryLogicMacroExpression::Activate(void) { ActivateOf(Operand()); }
void CUnaryLogicMacroExpression::Deactivate(void) { DeactivateOf(Operand()); }

// A missing operand gives FALSE here as well; negating Test would turn the gap into a condition
// that always holds.
BOOL CNotBoolMacroExpression::IsFulfilled(void) { return me_pbmeOperand != nullptr && !me_pbmeOperand->IsFulfilled(); }
void CNotBoolMacroExpression::Reset(void) { ResetOf(me_pbmeOperand); }
void CNotBoolMacroExpression::Print(CMacroSource &msrc) {
  msrc.Write("Not ");
  macPrintCondition(msrc, me_pbmeOperand);
}
// Precedence 0 lets the operand take in all that follows: "Not a And b" negates the whole of "a
// And b".
void CNotBoolMacroExpression::Parse(void) { me_pbmeOperand = ParseBoolOperand(0); }

// Fulfilled at exactly the wanted occurrence: with a count of 3, the first two give FALSE, the
// third TRUE and the fourth FALSE again, until Reset removes the count.
BOOL CCounterMacroExpression::IsFulfilled(void) {
  if (!Test(me_pbmeCondition)) return FALSE;
  // Without this reset a condition that reports once, such as a wait, could be counted only a
  // single time. It comes before the instance is fetched, so it happens for every occurrence.
  me_pbmeCondition->Reset();
  CCounterMacroExpressionInstance *pi = InstanceOf<CCounterMacroExpressionInstance>(this);
  if (CODEGUARD_FAILS(pi != nullptr)) return FALSE;
  pi->mei_ctTimesOccured++;
  return pi->mei_ctTimesOccured == me_ctCountTo;
}
// Removing the instance sets the count back to its start. The condition below is not touched; it
// is reset after each occurrence anyway.
void CCounterMacroExpression::Reset(void) { macRemoveExpressionInstance(this); }
void CCounterMacroExpression::Print(CMacroSource &msrc) {
  // The count is part of the marked text, for example "3 times ", with the condition following
  // outside the marker.
  macWriteMarked<CBoolExpressionSourceMarker>(msrc, strPrintF("%1 times ", me_ctCountTo));
  macPrintCondition(msrc, me_pbmeCondition);
}
// Reads the condition only and leaves me_ctCountTo as it is. The high precedence keeps the operand
// short, so looser operators after it apply to the counter as a whole.
void CCounterMacroExpression::Parse(void) { me_pbmeCondition = ParseBoolOperand(5000); }

// The flag is checked before the condition, so after the first success the condition is no longer
// polled and its state stands still.
BOOL COnceMacroExpression::IsFulfilled(void) {
  COnceMacroExpressionInstance *pi = InstanceOf<COnceMacroExpressionInstance>(this);
  if (CODEGUARD_FAILS(pi != nullptr)) return FALSE;
  if (pi->mei_bHasOccured) return FALSE;
  if (!Test(me_pbmeCondition)) return FALSE;
  // Set only on success; a poll that fails leaves the chance open.
  pi->mei_bHasOccured = 1;
  return TRUE;
}
// Forgets that the condition has occurred, so it can be reported one more time.
void COnceMacroExpression::Reset(void) { macRemoveExpressionInstance(this); }
void COnceMacroExpression::Print(CMacroSource &msrc) {
  macWriteMarked<CBoolExpressionSourceMarker>(msrc, "once ");
  macPrintCondition(msrc, me_pbmeCondition);
}
void COnceMacroExpression::Parse(void) { me_pbmeCondition = ParseBoolOperand(5000); }

// Resets the condition as soon as it holds, so it can hold again. "every 5 sec" is thus fulfilled
// repeatedly, where a bare "5 sec" is fulfilled once; no instance is needed because nothing has to
// be remembered.
BOOL CEveryMacroExpression::IsFulfilled(void) {
  if (!Test(me_pbmeCondition)) return FALSE;
  me_pbmeCondition->Reset();
  return TRUE;
}
void CEveryMacroExpression::Reset(void) { ResetOf(me_pbmeCondition); }
void CEveryMacroExpression::Print(CMacroSource &msrc) {
  macWriteMarked<CBoolExpressionSourceMarker>(msrc, "every ");
  macPrintCondition(msrc, me_pbmeCondition);
}
void CEveryMacroExpression::Parse(void) { me_pbmeCondition = ParseBoolOperand(5000); }

// ---- time

CTimeMacroExpressionInstance::CTimeMacroExpressionInstance(void) : mei_tmStartTime(simGetCurrentTime()) {}

CTimeMacroExpression::~CTimeMacroExpression() { macDeleteNode(me_poePeriodValue); }

// Fulfilled once, at the first poll after the period has run out, and then not again until Reset.
// A missing period, or a value that is not a valid float, gives FALSE.
BOOL CTimeMacroExpression::IsFulfilled(void) {
  if (me_poePeriodValue == nullptr) return FALSE;
  // Evaluated at every poll, so changing a variable used in the period moves the end of a wait
  // already under way.
  const CMacroValue mvPeriod(me_poePeriodValue);
  const CVariant &vntPeriod = mvPeriod.Get();
  if (!vntPeriod.IsFloat() || !vntPeriod.IsValid()) return FALSE;
  // Fetched only after the period proved usable. Its constructor takes the current simulation time
  // as the start of the wait.
  CTimeMacroExpressionInstance *pi = InstanceOf<CTimeMacroExpressionInstance>(this);
  if (CODEGUARD_FAILS(pi != nullptr)) return FALSE;
  if (pi->mei_bAlreadyFulfilled) return FALSE;
  const SQUAD llTicks = macPeriodTicks(vntPeriod.GetFloat());
  SQUAD llEnd = 0;
  // Start plus period may exceed the tick range even when each fits. The end then stays at the
  // limit, so a huge period means a wait that does not end instead of one that ends at once.
  if (__builtin_add_overflow(pi->mei_tmStartTime.value, llTicks, &llEnd)) {
    llEnd = llTicks > 0 ? 0x7FFFFFFFFFFFFFFFll : -0x7FFFFFFFFFFFFFFFll - 1;
  }
  // The end itself still counts as waiting: a start at 10 s with a period of 2 s gives FALSE at
  // exactly 12 s and TRUE at the first later time.
  if (simGetCurrentTime().value <= llEnd) return FALSE;
  pi->mei_bAlreadyFulfilled = TRUE;
  return TRUE;
}

// Drops start time and flag together, so the next wait measures from the time its new instance is
// made.
void CTimeMacroExpression::Reset(void) { macRemoveExpressionInstance(this); }

void CTimeMacroExpression::Print(CMacroSource &msrc) {
  // One marker spans both the period and " sec", so the two are handled as a single piece of
  // source; a missing period shows as "?".
  CBoolExpressionSourceMarker *pmsm = macNewMarker<CBoolExpressionSourceMarker>();
  msrc.BeginMarker(pmsm);
  if (me_poePeriodValue != nullptr) {
    me_poePeriodValue->Print(msrc);
  } else {
    msrc.Write("?");
  }
  msrc.Write(" sec");
  msrc.EndMarker(pmsm);
  msrc.AddMarker(pmsm);
}

// Data that holds only the plain number gets it as a constant expression, since IsFulfilled looks
// at the expression alone. A period expression that was loaded is kept.
void CTimeMacroExpression::UpgradeAfterLoad(void) {
  if (me_poePeriodValue == nullptr) me_poePeriodValue = macNewNode<CFloatConstObjectExpression>(me_fWaitPeriod);
}

// ---- an object as a condition

CObjectAdapterBoolExpression::~CObjectAdapterBoolExpression() { macDeleteNode(me_poeObject); }

void CObjectAdapterBoolExpression::GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) {
  GatherOf(me_poeObject, aidVariables);
}

// Only a valid INDEX other than 0 holds. Other kinds of value, a float 1.0 or a handle among them,
// give FALSE rather than being converted.
BOOL CObjectAdapterBoolExpression::IsFulfilled(void) {
  if (me_poeObject == nullptr) return FALSE;
  const CMacroValue mv(me_poeObject);
  const CVariant &vnt = mv.Get();
  return vnt.IsIndex() && vnt.IsValid() && vnt.GetIndex() != 0;
}

void CObjectAdapterBoolExpression::Print(CMacroSource &msrc) { macPrintValue(msrc, me_poeObject); }

// ---- comparisons

CValuesBoolExpression::~CValuesBoolExpression() {
  macDeleteNode(ms_poeOperandA);
  macDeleteNode(ms_poeOperandB);
}

void CValuesBoolExpression::GatherChildVariables(CStaticStackArray<IDENT> &aidVariables) {
  GatherOf(ms_poeOperandA, aidVariables);
  GatherOf(ms_poeOperandB, aidVariables);
}

void CValuesBoolExpression::ParseFirstOperand(CMacroExpression *pme) { ms_poeOperandA = macSetObjectOperand(pme); }
void CValuesBoolExpression::ParseSecondOperand(CMacroExpression *pme) { ms_poeOperandB = macSetObjectOperand(pme); }

// Both sides are evaluated anew at each poll, A before B, and left to the derived class to
// compare. With either operand missing the result is FALSE, even for the "not equal" forms.
BOOL CValuesBoolExpression::IsFulfilled(void) {
  if (ms_poeOperandA == nullptr || ms_poeOperandB == nullptr) return FALSE;
  CVariant vntA, vntB, vntScratch;
  ms_poeOperandA->Evaluate(vntA);
  ms_poeOperandB->Evaluate(vntB);
  return CompareValues(vntA, vntB, vntScratch);
}

void CValuesBoolExpression::Print(CMacroSource &msrc) {
  macPrintValue(msrc, ms_poeOperandA);
  PrintOperator(msrc);
  macPrintValue(msrc, ms_poeOperandB);
}

void CObjectCompareBoolExpression::ParseFirstOperand(CMacroExpression *pme) { macDeleteNode(pme); }

BOOL CObjectCompareBoolExpression::CompareValues(const CVariant &a, const CVariant &b, CVariant &) { return a == b; }
BOOL CObjectDifferBoolExpression::CompareValues(const CVariant &a, const CVariant &b, CVariant &) { return a != b; }
BOOL CIsEqualBoolExpression::CompareValues(const CVariant &a, const CVariant &b, CVariant &) { return a == b; }
BOOL CNotEqualBoolExpression::CompareValues(const CVariant &a, const CVariant &b, CVariant &) { return !(a == b); }
// The four orderings all rest on the variant's ">" operator: less-than swaps the operands, and the
// two below negate a strict comparison.
BOOL CIsGreaterThanBoolExpression::CompareValues(const CVariant &a, const CVariant &b, CVariant &) { return a > b; }
BOOL CIsLessThanBoolExpression::CompareValues(const CVariant &a, const CVariant &b, CVariant &) { return b > a; }
BOOL CIsGreaterOrEqualThanBoolExpression::CompareValues(const CVariant &a, const CVariant &b, CVariant &) {
  // "At least" means that b is not greater: 3 and 3 give TRUE, 2 and 3 give FALSE. Two values of
  // which neither is greater than the other therefore satisfy both this and "at most".
  return !(b > a);
}
BOOL CIsLessOrEqualThanBoolExpression::CompareValues(const CVariant &a, const CVariant &b, CVariant &) {
  return !(a > b);
}

namespace {
// Gives the after-read step the plain function it needs and passes the loaded object on to its own
// upgrade.
void PostReadTime(CDataType *, void *pv) { static_cast<CTimeMacroExpression *>(pv)->UpgradeAfterLoad(); }
}  // namespace

// Names the class once for the describe operation, which is instantiated separately for each class
// that can be shown.
#define MAC_DESCRIBED(Class) MD_OPERATION(MDF_DESCRIBE, &macDescribeByDisplayName<Class>)

// Operands flagged as owned match the deletes in the destructors. The unary classes each register
// their own operand because their base has none, and the plain wait period stays registered for
// the upgrade after loading. The instance classes at the end register the state that polling
// builds up.
MD_DECLARATIONS(Engine) {
  MD_CLASS(CFalseMacroExpression, CBoolMacroExpression, 1)
    MD_CAPTION("FALSE")
    MAC_DESCRIBED(CFalseMacroExpression)
  MD_END_CLASS()

  MD_CLASS(CBinaryLogicMacroExpression, CBoolMacroExpression, 1)
    MD_TYPE_FLAGS(DTF_ABSTRACT)
    MD_MEMBER(CBoolMacroExpression *, me_pbmeLeft, 1, SMF_OWNED, "Left operand")
    MD_MEMBER(CBoolMacroExpression *, me_pbmeRight, 2, SMF_OWNED, "Right operand")
  MD_END_CLASS()
  MD_CLASS(CAndBoolMacroExpression, CBinaryLogicMacroExpression, 1)
    MD_CAPTION("? And ?")
    MAC_DESCRIBED(CAndBoolMacroExpression)
  MD_END_CLASS()
  MD_CLASS(CAndThenBoolMacroExpression, CBinaryLogicMacroExpression, 1)
    MD_CAPTION("? And then ?")
    MAC_DESCRIBED(CAndThenBoolMacroExpression)
  MD_END_CLASS()
  MD_CLASS(COrBoolMacroExpression, CBinaryLogicMacroExpression, 1)
    MD_CAPTION("? Or ?")
    MAC_DESCRIBED(COrBoolMacroExpression)
  MD_END_CLASS()

  MD_CLASS(CUnaryLogicMacroExpression, CBoolMacroExpression, 1)
    MD_TYPE_FLAGS(DTF_ABSTRACT)
  MD_END_CLASS()
  MD_CLASS(CNotBoolMacroExpression, CUnaryLogicMacroExpression, 1)
    MD_CAPTION("Not ?")
    MD_MEMBER(CBoolMacroExpression *, me_pbmeOperand, 1, SMF_OWNED, "Operand")
    MAC_DESCRIBED(CNotBoolMacroExpression)
  MD_END_CLASS()
  MD_CLASS(CCounterMacroExpression, CUnaryLogicMacroExpression, 1)
    MD_CAPTION("? times ?")
    MD_MEMBER(INDEX, me_ctCountTo, 1, 0, "Count")
    MD_MEMBER(CBoolMacroExpression *, me_pbmeCondition, 2, SMF_OWNED, "Condition")
    MAC_DESCRIBED(CCounterMacroExpression)
  MD_END_CLASS()
  MD_CLASS(COnceMacroExpression, CUnaryLogicMacroExpression, 1)
    MD_CAPTION("once ?")
    MD_MEMBER(CBoolMacroExpression *, me_pbmeCondition, 1, SMF_OWNED, "Condition")
    MAC_DESCRIBED(COnceMacroExpression)
  MD_END_CLASS()
  MD_CLASS(CEveryMacroExpression, CUnaryLogicMacroExpression, 1)
    MD_CAPTION("every ? times ?")
    MD_MEMBER(CBoolMacroExpression *, me_pbmeCondition, 1, SMF_OWNED, "Condition")
    MAC_DESCRIBED(CEveryMacroExpression)
  MD_END_CLASS()

  MD_CLASS(CTimeMacroExpression, CBoolMacroExpression, 2)
    MD_CAPTION("? sec")
    MD_MEMBER(FLOAT, me_fWaitPeriod, 1, 0)
    MD_MEMBER(CObjectExpression *, me_poePeriodValue, 2, SMF_OWNED, "Wait period")
    MAC_DESCRIBED(CTimeMacroExpression)
    MD_OPERATION(MDF_AFTERREAD, &PostReadTime)
  MD_END_CLASS()

  MD_CLASS(CObjectAdapterBoolExpression, CBoolMacroExpression, 3)
    MD_CAPTION("Object")
    MD_MEMBER(CObjectExpression *, me_poeObject, 1, SMF_OWNED, "Object")
    MAC_DESCRIBED(CObjectAdapterBoolExpression)
  MD_END_CLASS()

  MD_CLASS(CValuesBoolExpression, CBoolMacroExpression, 1)
    MD_TYPE_FLAGS(DTF_ABSTRACT)
    MD_MEMBER(CObjectExpression *, ms_poeOperandA, 1, SMF_OWNED, "Operand A")
    MD_MEMBER(CObjectExpression *, ms_poeOperandB, 2, SMF_OWNED, "Operand B")
  MD_END_CLASS()
  MD_CLASS(CObjectCompareBoolExpression, CValuesBoolExpression, 1)
    MD_CAPTION("?==?")
    MAC_DESCRIBED(CObjectCompareBoolExpression)
  MD_END_CLASS()
  MD_CLASS(CObjectDifferBoolExpression, CValuesBoolExpression, 1)
    MD_CAPTION("?!=?")
    MAC_DESCRIBED(CObjectDifferBoolExpression)
  MD_END_CLASS()
  MD_CLASS(CBinaryBoolMacroExpression, CValuesBoolExpression, 1)
    MD_TYPE_FLAGS(DTF_ABSTRACT)
  MD_END_CLASS()
  MD_CLASS(CIsEqualBoolExpression, CBinaryBoolMacroExpression, 2)
    MD_CAPTION("?==?")
    MAC_DESCRIBED(CIsEqualBoolExpression)
  MD_END_CLASS()
  MD_CLASS(CNotEqualBoolExpression, CBinaryBoolMacroExpression, 2)
    MD_CAPTION("?!=?")
    MAC_DESCRIBED(CNotEqualBoolExpression)
  MD_END_CLASS()
  MD_CLASS(CIsGreaterThanBoolExpression, CBinaryBoolMacroExpression, 1)
    MD_CAPTION("?>?")
    MAC_DESCRIBED(CIsGreaterThanBoolExpression)
  MD_END_CLASS()
  MD_CLASS(CIsLessThanBoolExpression, CBinaryBoolMacroExpression, 1)
    MD_CAPTION("?<?")
    MAC_DESCRIBED(CIsLessThanBoolExpression)
  MD_END_CLASS()
  MD_CLASS(CIsGreaterOrEqualThanBoolExpression, CBinaryBoolMacroExpression, 1)
    MD_CAPTION("?>=?")
    MAC_DESCRIBED(CIsGreaterOrEqualThanBoolExpression)
  MD_END_CLASS()
  MD_CLASS(CIsLessOrEqualThanBoolExpression, CBinaryBoolMacroExpression, 2)
    MD_CAPTION("?<=?")
    MAC_DESCRIBED(CIsLessOrEqualThanBoolExpression)
  MD_END_CLASS()

  MD_CLASS(CAndThenBoolMacroExpressionInstance, CMacroExpressionInstance, 1)
    MD_MEMBER(BOOL, mei_bFirstExpressionFulfilled, 1, 0)
  MD_END_CLASS()
  MD_CLASS(CTimeMacroExpressionInstance, CMacroExpressionInstance, 1)
    MD_MEMBER(Time, mei_tmStartTime, 1, 0)
    MD_MEMBER(BOOL, mei_bAlreadyFulfilled, 2, 0)
  MD_END_CLASS()
  MD_CLASS(CCounterMacroExpressionInstance, CMacroExpressionInstance, 1)
    MD_MEMBER(INDEX, mei_ctTimesOccured, 1, 0)
  MD_END_CLASS()
  MD_CLASS(COnceMacroExpressionInstance, CMacroExpressionInstance, 1)
    MD_MEMBER(INDEX, mei_bHasOccured, 1, 0)
  MD_END_CLASS()
}
