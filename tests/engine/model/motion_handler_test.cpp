/*
 * Checks how motion handlers change the results of an evaluation query. Fill builds a query for
 * one bone name, ApplyToQuery hands its records to the Modify operation of their kind, and the
 * return value tells whether anything was changed. The inverse kinematics handler writes its
 * stored placement into er_vResult. The later tests reach the same handler through an animation
 * queue, first during an evaluation, then after a trip through a file. A test takes its handler
 * out of the queue before freeing it, since the queue holds a plain pointer.
 */
#include "engine/model/motion_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/data_type_memory.h"
#include "engine/model/anim_evaluation.h"
#include "engine/model/evaluation_query.h"
#include "tests/engine/model/anim_test_support.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/support/temp_tree.h"

namespace {
// Logs each Modify call with the record it was given; changes nothing.
class CLoggingHandler : public CMotionHandler {
public:
  MD_DECLARE_TYPE()
  std::vector<std::string> lh_astrCalls;
  // Starts TRUE and is only ever lowered, so a single wrong reference in a run of calls still
  // shows at the end.
  BOOL lh_bResultIsTheRecords = TRUE;

  // The addresses are compared, not the values: the last argument has to be the record's own
  // er_vResult, or a handler writing to it would leave the query unchanged.
  BOOL ModifyPosition(IDENT id, CPositionEval &pe, Vector3f &v) override {
    return Log("Position", id, &pe.er_vResult == &v);
  }
  BOOL ModifyRotation(IDENT id, CRotationEval &re, Quaternion4f &q) override {
    return Log("Rotation", id, &re.er_vResult == &q);
  }
  BOOL ModifyStrength(IDENT id, CStrengthEval &se, FLOAT &f) override {
    return Log("Strength", id, &se.er_vResult == &f);
  }
  BOOL ModifyColor(IDENT id, CColorEval &ce, COLOR &col) override { return Log("Color", id, &ce.er_vResult == &col); }
  // The length is cut to a whole number for the log, so 5.0f gives "PositionWithLength 5 Knee".
  BOOL ModifyPositionWithLength(IDENT id, CPositionEval &pe, Vector3f &v, FLOAT fLength) override {
    return Log("PositionWithLength " + std::to_string(INDEX(fLength)), id, &pe.er_vResult == &v);
  }

private:
  // Returning FALSE says the value was left alone; ApplyToQuery is then expected to report no
  // change as well.
  BOOL Log(const std::string &strWhat, IDENT id, bool bResultIsTheRecords) {
    lh_astrCalls.push_back(strWhat + " " + id.GetText());
    if (!bResultIsTheRecords) lh_bResultIsTheRecords = FALSE;
    return FALSE;
  }
};

// The base's own operations.
class CPlainHandler : public CMotionHandler {
public:
  MD_DECLARE_TYPE()
};

class MotionHandlerTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterModelTestTypes(); }

  // One name, with the kinds asked for.
  static void Fill(CEvaluationQuery &eq, const char *strName, BOOL bPositions, BOOL bLengths, BOOL bRotations,
                   BOOL bStrengths, BOOL bColors) {
    // Clearing first lets a test refill the same query. The name and each record pushed then sit
    // at index 0 of their arrays.
    eq.Clear();
    eq.eq_aidEnvelopes.Push() = IDENT::FromText(strName);
    // The three values differ so that a test can tell the fields apart: the second is
    // er_vTemporary, the third er_vResult.
    if (bPositions) eq.eq_apePositions.Push() = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    if (bLengths) eq.eq_afPosLengths.Push() = 5.0f;
    if (bRotations) eq.eq_areRotations.Push() = {MTH_IDENTITYQUAT, MTH_IDENTITYQUAT, MTH_IDENTITYQUAT};
    if (bStrengths) eq.eq_aseStrengths.Push() = {1.0f, 2.0f, 3.0f};
    if (bColors) eq.eq_aceColors.Push() = {1, 2, 3};
  }

  // The caller owns the handler and frees it with memDeleteObject.
  static CIKMotionHandler *NewIKHandler(void) {
    CIKMotionHandler *pikmh = NewObject<CIKMotionHandler>();
    CIKEnvelopeData &ike = pikmh->ikmh_aikeEnvelopeData.Push();
    ike.ike_idEnvelope = IDENT::FromText("Elbow");
    // Neither part matches what Fill stores, so an imposed placement can't be mistaken for an
    // untouched record.
    ike.ike_qvEnvelope = {{0.0f, 1.0f, 0.0f, 0.0f}, {7.0f, 8.0f, 9.0f}};
    ike.ike_fBoneLength = 2.0f;
    ike.ike_abIKControlledAxis[1] = TRUE;
    return pikmh;
  }
};
}  // namespace

// clang-format off
MD_DECLARATIONS(ModelTest) {
  MD_CLASS(CLoggingHandler, CMotionHandler, 1)
  MD_END_CLASS()
  MD_CLASS(CPlainHandler, CMotionHandler, 1)
  MD_END_CLASS()
}  // clang-format on

TEST_F(MotionHandlerTest, TheBaseOffersEachCarriedKindAndReportsNoChange) {
  // clang-format off
  const struct { BOOL bPositions, bLengths, bRotations, bStrengths, bColors; std::vector<std::string> astrCalls; } acase[] = {
    {TRUE, FALSE, TRUE, TRUE, TRUE, {"Position Knee", "Rotation Knee", "Strength Knee", "Color Knee"}},
    {TRUE, TRUE, FALSE, FALSE, FALSE, {"PositionWithLength 5 Knee"}},
    {FALSE, TRUE, FALSE, TRUE, FALSE, {"Strength Knee"}},
    {FALSE, FALSE, FALSE, FALSE, FALSE, {}},
  };
  // clang-format on
  for (const auto &c : acase) {
    // A new handler for each case, so that the log and the flag carry nothing over.
    CLoggingHandler lh;
    CEvaluationQuery eq;
    Fill(eq, "Knee", c.bPositions, c.bLengths, c.bRotations, c.bStrengths, c.bColors);
    // The expected lists also fix the order: position, rotation, strength, color. A length turns
    // the position call into the one with length, and a length without a position gives no call.
    EXPECT_FALSE(lh.ApplyToQuery(eq));
    EXPECT_EQ(lh.lh_astrCalls, c.astrCalls);
    EXPECT_TRUE(lh.lh_bResultIsTheRecords);
  }
  CPlainHandler ph;
  CEvaluationQuery eq;
  // With a length the base's ModifyPositionWithLength is run; the refill below drops the length to
  // reach ModifyPosition.
  Fill(eq, "Knee", TRUE, TRUE, TRUE, TRUE, TRUE);
  EXPECT_FALSE(ph.ApplyToQuery(eq));
  Fill(eq, "Knee", TRUE, FALSE, TRUE, TRUE, TRUE);
  EXPECT_FALSE(ph.ApplyToQuery(eq));
  EXPECT_EQ(eq.eq_apePositions[0].er_vResult, Vector3f({3, 3, 3}));
  EXPECT_EQ(eq.eq_aseStrengths[0].er_vResult, 3.0f);
  EXPECT_EQ(eq.eq_aceColors[0].er_vResult, 3u);
}

TEST_F(MotionHandlerTest, InverseKinematicsImposesTheStoredPlacementOnRequestedBonesOnly) {
  CIKMotionHandler *pikmh = NewIKHandler();
  CEvaluationQuery eq;
  Fill(eq, "Knee", TRUE, FALSE, TRUE, FALSE, FALSE);
  // The handler only knows "Elbow", so "Knee" keeps its 3, 3, 3 and no change is reported.
  EXPECT_FALSE(pikmh->ApplyToQuery(eq));
  EXPECT_EQ(eq.eq_apePositions[0].er_vResult, Vector3f({3, 3, 3}));
  // Only a rotation is carried here; the handler must cope without a position record and still
  // report the change.
  Fill(eq, "Elbow", FALSE, FALSE, TRUE, FALSE, FALSE);
  EXPECT_TRUE(pikmh->ApplyToQuery(eq));
  EXPECT_EQ(eq.eq_areRotations[0].er_vResult, Quaternion4f({0.0f, 1.0f, 0.0f, 0.0f}));
  // A later record of the same bone overwrites an earlier one.
  CIKEnvelopeData &ike = pikmh->ikmh_aikeEnvelopeData.Push();
  ike.ike_idEnvelope = IDENT::FromText("Elbow");
  ike.ike_qvEnvelope = {MTH_IDENTITYQUAT, {-1.0f, -2.0f, -3.0f}};
  Fill(eq, "Elbow", TRUE, TRUE, FALSE, FALSE, FALSE);
  EXPECT_TRUE(pikmh->ApplyToQuery(eq));
  // The second record wins over 7, 8, 9. The query's length of 5 does not alter the stored
  // position.
  EXPECT_EQ(eq.eq_apePositions[0].er_vResult, Vector3f({-1.0f, -2.0f, -3.0f}));
  // Only er_vResult is replaced; the intermediate value stays as Fill set it.
  EXPECT_EQ(eq.eq_apePositions[0].er_vTemporary, Vector3f({2, 2, 2}));
  memDeleteObject(pikmh);
}

TEST_F(MotionHandlerTest, HandlersOverrideTheEvaluatedResult) {
  CScopedAnimTime sat(1.0f);
  CAnimHost *pah = NewObject<CAnimHost>();
  SetHostAnimSets(
      *pah, {NewAnimSet({NewAnimation("Bend", 0, 30, {NewQuatEnvelope("Elbow", {{0, {1.0f, 0.0f, 0.0f, 0.0f}}})})})});
  CTestAnimQueue aq;
  aq.taq_pah = pah;
  AddPlayedAnim(aq, AddPlayedList(aq, 0.0f, 0.0f), "Bend", 0.0f);
  CIKMotionHandler *pikmh = NewIKHandler();
  aq.AddMotionHandler(pikmh);
  CEvaluationQuery eq;
  Fill(eq, "Elbow", FALSE, FALSE, TRUE, FALSE, FALSE);
  // The query is evaluated between begin and end, and the handler is already in the queue by then.
  EXPECT_TRUE(anmBeginEvaluation(&aq));
  anmEvaluateQuery(eq);
  anmEndEvaluation();
  // The temporary still holds the animation's key while the result holds the handler's rotation,
  // which shows that the handler had the last word.
  EXPECT_EQ(eq.eq_areRotations[0].er_vTemporary, Quaternion4f({1.0f, 0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(eq.eq_areRotations[0].er_vResult, Quaternion4f({0.0f, 1.0f, 0.0f, 0.0f}));
  anmRemoveMotionHandler(&aq, pikmh);
  memDeleteObject(pikmh);
  memDeleteObject(pah);
}

TEST_F(MotionHandlerTest, StoredQueuesBringTheirListsAndHandlers) {
  CTempTree tt;
  const std::string strPath = "$" + tt.Path("Queue.bin");
  CModelAnimQueue *paq = NewObject<CModelAnimQueue>();
  const INDEX iList = AddPlayedList(*paq, 2.0f, 0.5f);
  AddPlayedAnim(*paq, iList, "Wave", 2.5f, PAF_LOOPING, 0.75f, 2.0f);
  CIKMotionHandler *pikmh = NewIKHandler();
  paq->AddMotionHandler(pikmh);
  mdSaveObjectToFile(strPath.c_str(), CMetaPointer(mdGetType<CModelAnimQueue>(), paq));
  // The file is written while the handler is still in the queue. Both originals are then freed, so
  // the checks below can only see what was read back.
  anmRemoveMotionHandler(paq, pikmh);
  memDeleteObject(pikmh);
  memDeleteObject(paq);

  CMetaPointer mp = mdLoadObjectFromFile(strPath.c_str());
  ASSERT_EQ(mp.mp_pdtType, mdGetType<CModelAnimQueue>());
  CModelAnimQueue *paqRead = static_cast<CModelAnimQueue *>(static_cast<CObject *>(mp.mp_pvObject));
  const CAnimQueueImp &aqi = *paqRead->aq_paqi;
  ASSERT_EQ(aqi.aq_aplLists.Count(), 1);
  EXPECT_EQ(aqi.aq_aplLists[0].pli_fFadeTime, 0.5f);
  ASSERT_EQ(aqi.aq_aplLists[0].pli_apaPlayedAnims.Count(), 1);
  const PlayedAnimImp &pa = aqi.aq_aplLists[0].pli_apaPlayedAnims[0];
  EXPECT_STREQ(pa.pai_idAnimation.GetText(), "Wave");
  EXPECT_EQ(pa.pai_ulFlags, PAF_LOOPING);
  EXPECT_EQ(pa.pai_fSpeedMul, 2.0f);
  EXPECT_EQ(pa.pai_tmStartTime.value, Time::FromSeconds(2.5f).value);
  EXPECT_EQ(aqi.aq_ulPlayedLists, 1u);
  EXPECT_EQ(aqi.aq_ulPlayedAnims, 1u);
  ASSERT_EQ(aqi.aq_amhMotionHandlers.Count(), 1);
  CIKMotionHandler *pikmhRead = static_cast<CIKMotionHandler *>(aqi.aq_amhMotionHandlers[0]);
  // The cast above checks nothing, so the type is asserted before any field of the handler is
  // read.
  ASSERT_EQ(pikmhRead->mdGetDataType(), mdGetType<CIKMotionHandler>());
  ASSERT_EQ(pikmhRead->ikmh_aikeEnvelopeData.Count(), 1);
  EXPECT_STREQ(pikmhRead->ikmh_aikeEnvelopeData[0].ike_idEnvelope.GetText(), "Elbow");
  EXPECT_EQ(pikmhRead->ikmh_aikeEnvelopeData[0].ike_qvEnvelope.v, Vector3f({7.0f, 8.0f, 9.0f}));
  EXPECT_EQ(pikmhRead->ikmh_aikeEnvelopeData[0].ike_abIKControlledAxis[1], TRUE);
  // The queue frees only its array of handlers.
  anmRemoveMotionHandler(paqRead, pikmhRead);
  // Once out of the queue the read handler has to be freed here; left in, it would go with the
  // queue, as the next test shows.
  memDeleteObject(pikmhRead);
  memDeleteObject(paqRead);
}

// The handlers a stored queue brings along are the queue's own and go with
// it; one added by a user stays the user's.
TEST_F(MotionHandlerTest, ReadHandlersGoWithTheirQueue) {
  CTempTree tt;
  const std::string strPath = "$" + tt.Path("Queue.bin");
  CModelAnimQueue *paq = NewObject<CModelAnimQueue>();
  CIKMotionHandler *pikmh = NewIKHandler();
  paq->AddMotionHandler(pikmh);
  mdSaveObjectToFile(strPath.c_str(), CMetaPointer(mdGetType<CModelAnimQueue>(), paq));
  // Taken out but not freed: this handler later plays the user's part.
  anmRemoveMotionHandler(paq, pikmh);
  memDeleteObject(paq);

  const CDataTypeMemory &mc = mdGetType<CIKMotionHandler>()->dt_mcMemory;
  // The count is taken while the user's handler is alive, so it includes that one. Loading adds
  // one, and deleting the queue must take off exactly one; freeing the user's handler too would
  // end at ctLive - 1.
  const SLONG ctLive = memReadCounters(mc).dtm_ctLive;
  CMetaPointer mp = mdLoadObjectFromFile(strPath.c_str());
  ASSERT_EQ(mp.mp_pdtType, mdGetType<CModelAnimQueue>());
  CModelAnimQueue *paqRead = static_cast<CModelAnimQueue *>(static_cast<CObject *>(mp.mp_pvObject));
  ASSERT_EQ(paqRead->aq_paqi->aq_amhMotionHandlers.Count(), 1);
  EXPECT_EQ(memReadCounters(mc).dtm_ctLive, ctLive + 1);
  // The user's handler is left alone.
  paqRead->AddMotionHandler(pikmh);
  memDeleteObject(paqRead);
  EXPECT_EQ(memReadCounters(mc).dtm_ctLive, ctLive);
  // Still the test's to free, although it was in the queue when that was deleted.
  memDeleteObject(pikmh);
}
