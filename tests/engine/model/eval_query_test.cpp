/*
 * Runs animation queries against a queue of played lists and checks the values left in the
 * records. Request fills a query with start values, Evaluate sets the time and runs the query
 * between the begin and end calls, and the tests read the temporaries and results. Lists are taken
 * from older to newer: each mixes its animations into the temporaries by strength, then fades
 * those into the results. The tests share no state, since the fixture builds its own host, queue
 * and query.
 */
#include "engine/model/evaluation_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/memory/memory.h"
#include "engine/model/anim_evaluation.h"
#include "tests/engine/model/anim_test_support.h"
#include "tests/engine/model/model_test_support.h"

namespace {
class EvaluationQueryTest : public ::testing::Test {
protected:
  // Registers the types from a constructor because SetUp would be too late: the host below is
  // created by a member initialiser. Members are built in order of declaration, so this one has to
  // stay ahead of eqt_pah.
  struct Registered {
    Registered(void) { RegisterModelTestTypes(); }
  } eqt_reg;
  CScopedAnimTime eqt_sat{0.0f};
  CAnimHost *eqt_pah = NewObject<CAnimHost>();
  CTestAnimQueue eqt_aq;
  CEvaluationQuery eqt_eq;

  void SetUp() override { eqt_aq.taq_pah = eqt_pah; }
  void TearDown() override {
    // Ends any evaluation that a test left open before the host goes away. Evaluate has often
    // ended it already, so the call must also be harmless with nothing open.
    anmEndEvaluation();
    memDeleteObject(eqt_pah);
  }

  // A query for the names in identifier order, every kind with one record
  // per name holding (default, temporary, result) = the start values.
  void Request(std::vector<const char *> astrNames, BOOL bLengths, FLOAT fStart = 0.0f) {
    std::vector<IDENT> aid;
    for (const char *str : astrNames) aid.push_back(IDENT::FromText(str));
    // The query is walked in step with the envelopes, so its names must be in the order of
    // anmCompareIdents, which need not be the order a test lists them in. Tests with several names
    // therefore look up their records through Index.
    std::sort(aid.begin(), aid.end(), [](IDENT a, IDENT b) { return anmCompareIdents(a, b) < 0; });
    eqt_eq.Clear();
    for (IDENT id : aid) {
      // The tables run in parallel: record i of each kind belongs to name i, so a name and its
      // records are pushed together.
      eqt_eq.eq_aidEnvelopes.Push() = id;
      const Vector3f v = {fStart, fStart, fStart};
      eqt_eq.eq_apePositions.Push() = {v, v, v};
      eqt_eq.eq_areRotations.Push() = {MTH_IDENTITYQUAT, MTH_IDENTITYQUAT, MTH_IDENTITYQUAT};
      eqt_eq.eq_aseStrengths.Push() = {fStart, fStart, fStart};
      // Three different values show which field a result was copied from.
      eqt_eq.eq_aceColors.Push() = {0x11, 0x22, 0x33};
      // Left empty unless asked for, and this choice decides which position envelopes count.
      if (bLengths) eqt_eq.eq_afPosLengths.Push() = 2.0f;
    }
  }
  INDEX Index(const char *strName) const {
    for (INDEX i = 0; i < eqt_eq.eq_aidEnvelopes.Count(); i++) {
      if (eqt_eq.eq_aidEnvelopes[i] == IDENT::FromText(strName)) return i;
    }
    // Callers use the result directly as an array index, so a name passed in must have been
    // requested.
    return -1;
  }
  void Evaluate(FLOAT fTime) {
    // The time is set before the evaluation begins, and the query has to run before it ends, since
    // outside that span the records stay as filled.
    eqt_sat.Set(fTime);
    anmBeginEvaluation(&eqt_aq);
    anmEvaluateQuery(eqt_eq);
    anmEndEvaluation();
  }
};

CAnimation *Constant(const char *strName, const char *strTarget, FLOAT fValue) {
  // A single key gives the same value at any time, so expected numbers depend only on strengths
  // and fades.
  return NewAnimation(strName, 0, 30, {NewFloatEnvelope(strTarget, {{0, fValue}})});
}
}  // namespace

TEST_F(EvaluationQueryTest, WithoutASelectedListRecordsStayAsFilled) {
  SetHostAnimSets(*eqt_pah, {NewAnimSet({Constant("Ten", "Level", 10.0f)})});
  // The list starts at 5 and the evaluation is at 1, so no list has begun and the start value 3
  // must survive.
  AddPlayedAnim(eqt_aq, AddPlayedList(eqt_aq, 5.0f, 0.0f), "Ten", 5.0f);
  Request({"Level"}, FALSE, 3.0f);
  Evaluate(1.0f);
  EXPECT_EQ(eqt_eq.eq_aseStrengths[0].er_vTemporary, 3.0f);
  EXPECT_EQ(eqt_eq.eq_aseStrengths[0].er_vResult, 3.0f);
  EXPECT_EQ(eqt_eq.eq_apePositions[0].er_vResult, Vector3f({3.0f, 3.0f, 3.0f}));
  // And without any preparation at all.
  Request({"Level"}, FALSE, 4.0f);
  // Evaluate has closed its evaluation, so this call finds nothing prepared and leaves the 4 in
  // place.
  anmEvaluateQuery(eqt_eq);
  EXPECT_EQ(eqt_eq.eq_aseStrengths[0].er_vResult, 4.0f);
}

TEST_F(EvaluationQueryTest, AnimationsMixByStrengthAndListsFadeIntoResults) {
  SetHostAnimSets(*eqt_pah, {NewAnimSet({Constant("Ten", "Level", 10.0f), Constant("Twenty", "Level", 20.0f),
                                         Constant("Forty", "Level", 40.0f)})});
  // clang-format off
  const struct { FLOAT fFade; std::vector<std::pair<const char *, FLOAT>> aAnims; FLOAT fTemporary; FLOAT fResult;
                 const char *strWhat; } acase[] = {
    {2.0f, {{"Ten", 1.0f}}, 10.0f, 5.0f, "one list half faded in"},
    {0.0f, {{"Ten", 1.0f}}, 10.0f, 10.0f, "one list faded in"},
    {0.0f, {{"Ten", 1.0f}, {"Twenty", 0.5f}}, 15.0f, 15.0f, "strengths 1 and 0.5 give 10, then 15"},
  };
  // clang-format on
  for (const auto &c : acase) {
    // Removes the list of the previous case, which would otherwise be mixed in first.
    eqt_aq.aq_paqi->aq_aplLists.Clear();
    const INDEX iList = AddPlayedList(eqt_aq, 0.0f, c.fFade);
    // Each animation moves the temporary towards its own value by its strength: 0 + (10 - 0) × 1 =
    // 10, then 10 + (20 - 10) × 0.5 = 15.
    for (const auto &anim : c.aAnims) AddPlayedAnim(eqt_aq, iList, anim.first, 0.0f, 0, anim.second);
    Request({"Level"}, FALSE);
    Evaluate(1.0f);
    EXPECT_FLOAT_EQ(eqt_eq.eq_aseStrengths[0].er_vTemporary, c.fTemporary) << c.strWhat;
    // At time 1 a fade of 2 is half done, so the temporary of 10 gives a result of 5. With no fade
    // the result equals the temporary.
    EXPECT_FLOAT_EQ(eqt_eq.eq_aseStrengths[0].er_vResult, c.fResult) << c.strWhat;
  }
}

TEST_F(EvaluationQueryTest, WorkingValuesCarryFromListToList) {
  SetHostAnimSets(*eqt_pah, {NewAnimSet({Constant("Twenty", "Level", 20.0f), Constant("Forty", "Level", 40.0f)})});
  AddPlayedAnim(eqt_aq, AddPlayedList(eqt_aq, 0.0f, 0.0f), "Twenty", 0.0f);
  // Started at 1 with a fade of 2, this list is at (2 - 1) / 2 = 0.5 when evaluated at time 2. It
  // has to be added after the older list, whose values it builds on.
  AddPlayedAnim(eqt_aq, AddPlayedList(eqt_aq, 1.0f, 2.0f), "Forty", 1.0f, 0, 0.5f);
  Request({"Level"}, FALSE);
  Evaluate(2.0f);
  // The newer list mixes 40 at half strength into the 20 the older one left
  // (30), and fades that in by half over the older result.
  EXPECT_FLOAT_EQ(eqt_eq.eq_aseStrengths[0].er_vTemporary, 30.0f);
  EXPECT_FLOAT_EQ(eqt_eq.eq_aseStrengths[0].er_vResult, 25.0f);
}

TEST_F(EvaluationQueryTest, NamesAndTablesAreWalkedTogether) {
  const Quaternion4f qTurn = {0.0f, 0.0f, 1.0f, 0.0f};
  // The names overlap only in part: "Unasked" has an envelope but no record, while "Still", "Zeta"
  // and "Alpha" have records but no envelope. The walk must skip on either side without losing
  // step. "Head" has a position envelope of both sorts, so the two passes below pick different
  // ones.
  CAnimation *pan = NewAnimation(
      "Pose", 0, 30,
      {NewVec3Envelope("Head", {{0, {1.0f, 2.0f, 3.0f}}}), NewVec3LenEnvelope("Head", 0.5f, {{0, {4.0f, 4.0f, 4.0f}}}),
       NewQuatEnvelope("Tail", {{0, qTurn}}), NewFloatEnvelope("Blink", {{0, 7.0f}}),
       NewFloatEnvelope("Unasked", {{0, 9.0f}}), NewVec3Envelope("Foot", {{0, {5.0f, 5.0f, 5.0f}}})});
  SetHostAnimSets(*eqt_pah, {NewAnimSet({pan})});
  AddPlayedAnim(eqt_aq, AddPlayedList(eqt_aq, 0.0f, 0.0f), "Pose", 0.0f);
  const std::vector<const char *> astrNames = {"Head", "Tail", "Blink", "Still", "Foot", "Zeta", "Alpha"};
  for (BOOL bLengths : {FALSE, TRUE}) {
    // Refills each record, so the second pass doesn't start from the results of the first.
    Request(astrNames, bLengths);
    Evaluate(1.0f);
    const Vector3f vZero = {0.0f, 0.0f, 0.0f};
    // With lengths only the envelopes stored divided by a length count (4 × 2 × 0.5).
    EXPECT_EQ(eqt_eq.eq_apePositions[Index("Head")].er_vResult,
              bLengths ? Vector3f({4.0f, 4.0f, 4.0f}) : Vector3f({1.0f, 2.0f, 3.0f}));
    // "Foot" has only a plain envelope, so once lengths are given nothing applies to it and the
    // start value stays.
    EXPECT_EQ(eqt_eq.eq_apePositions[Index("Foot")].er_vResult, bLengths ? vZero : Vector3f({5.0f, 5.0f, 5.0f}));
    EXPECT_EQ(eqt_eq.eq_areRotations[Index("Tail")].er_vResult, qTurn);
    EXPECT_EQ(eqt_eq.eq_aseStrengths[Index("Blink")].er_vResult, 7.0f);
    for (const char *str : {"Still", "Zeta", "Alpha"}) {
      EXPECT_EQ(eqt_eq.eq_apePositions[Index(str)].er_vResult, vZero) << str;
      EXPECT_EQ(eqt_eq.eq_areRotations[Index(str)].er_vResult, MTH_IDENTITYQUAT) << str;
      EXPECT_EQ(eqt_eq.eq_aseStrengths[Index(str)].er_vResult, 0.0f) << str;
    }
    // Colours are never mixed; a list faded in hands its temporaries on.
    EXPECT_EQ(eqt_eq.eq_aceColors[Index("Head")].er_vResult, 0x22u);
  }
}

TEST_F(EvaluationQueryTest, KindsTakePartOnlyWithARecordPerName) {
  SetHostAnimSets(*eqt_pah, {NewAnimSet({Constant("Ten", "Level", 10.0f)})});
  AddPlayedAnim(eqt_aq, AddPlayedList(eqt_aq, 0.0f, 0.0f), "Ten", 0.0f);
  Request({"Level", "Other"}, FALSE);
  // A third strength record for two names breaks the match, so the whole kind sits out: even
  // "Level", which is playing 10, keeps 0.
  eqt_eq.eq_aseStrengths.Push() = {0.0f, 0.0f, 0.0f};
  Evaluate(1.0f);
  for (INDEX i = 0; i < 3; i++) EXPECT_EQ(eqt_eq.eq_aseStrengths[i].er_vResult, 0.0f);
  // The single-strength evaluation asks for one name alone.
  eqt_sat.Set(1.0f);
  anmBeginEvaluation(&eqt_aq);
  // The first argument is the value to start from. "Level" is played at full strength and replaces
  // it with 10, while "Other" has no envelope and gets the 2 back.
  EXPECT_EQ(anmEvaluateStrength(2.0f, IDENT::FromText("Level")), 10.0f);
  EXPECT_EQ(anmEvaluateStrength(2.0f, IDENT::FromText("Other")), 2.0f);
  anmEndEvaluation();
}
