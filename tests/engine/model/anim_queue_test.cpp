/*
 * Plays animations on a queue at chosen times and compares the resulting level with a value worked
 * out by hand. Records go straight into the queue's lists through AddPlayedList and AddPlayedAnim;
 * Level then sets the global animation time and runs one evaluation from begin to end. The ramp
 * animations have a value equal to their frame number, so the level read back is the playback
 * position itself.
 */
#include "engine/model/anim_queue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/resources/resource_file.h"
#include "engine/model/anim_evaluation.h"
#include "engine/model/evaluation_query.h"
#include "engine/model/motion_handler.h"
#include "tests/engine/model/anim_test_support.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/support/console_capture.h"
#include "tests/support/temp_tree.h"

namespace {
// A handler that counts the calls around evaluations.
class CCountingHandler : public CMotionHandler {
public:
  MD_DECLARE_TYPE()
  INDEX ch_ctBegin = 0;
  INDEX ch_ctEnd = 0;
  void OnBeginEvaluation(void) override { ch_ctBegin++; }
  void OnEndEvaluation(void) override { ch_ctEnd++; }
};

class AnimQueueTest : public ::testing::Test {
protected:
  // The queue makes its records through the metadata, so the types come first.
  struct Registered {
    // Members are built in declaration order and SetUp runs after the last of them, so a call in
    // SetUp alone would come too late for aqt_aq.
    Registered(void) { RegisterModelTestTypes(); }
  } aqt_reg;
  CScopedAnimTime aqt_sat{0.0f};
  CAnimHost *aqt_pah = nullptr;
  CTestAnimQueue aqt_aq;

  void SetUp() override {
    RegisterModelTestTypes();
    // "Ramp" takes the value of its frame; the others are constants.
    CAnimation *panRamp = NewAnimation("Ramp", 0, 30, {NewFloatEnvelope("Level", {{0, 0.0f}, {30, 30.0f}})});
    // The two rates are reciprocals and must be set together. "Slow" keeps the defaults of 1, so
    // its position in frames equals the elapsed seconds.
    panRamp->an_fFramesPerSec = 30.0f;
    panRamp->an_fSecPerFrame = 1.0f / 30.0f;
    CAnimation *panSlow = NewAnimation("Slow", 0, 30, {NewFloatEnvelope("Level", {{0, 0.0f}, {30, 30.0f}})});
    aqt_pah = NewObject<CAnimHost>();
    SetHostAnimSets(*aqt_pah, {NewAnimSet({panRamp, panSlow, Constant("Twenty", 20.0f), Constant("Forty", 40.0f),
                                           Constant("Hundred", 100.0f)})});
    aqt_aq.taq_pah = aqt_pah;
  }
  void TearDown() override {
    anmEndEvaluation();
    memDeleteObject(aqt_pah);
  }

  static CAnimation *Constant(const char *strName, FLOAT fValue) {
    return NewAnimation(strName, 0, 30, {NewFloatEnvelope("Level", {{0, fValue}})});
  }

  // The level at the time, from a start of 0.
  FLOAT Level(FLOAT fTime, BOOL *pbPlays = nullptr) {
    aqt_sat.Set(fTime);
    const BOOL bPlays = anmBeginEvaluation(&aqt_aq);
    if (pbPlays != nullptr) *pbPlays = bPlays;
    // The queue is mixed into a base of 0, so frame 10 of "Slow" at strength 0.5 gives 0 + (10 -
    // 0) * 0.5 = 5. The end call below is made even when begin reports that nothing plays.
    const FLOAT f = anmEvaluateStrength(0.0f, IDENT::FromText("Level"));
    anmEndEvaluation();
    return f;
  }
};
}  // namespace

// clang-format off
MD_DECLARATIONS(ModelTest) {
  MD_CLASS(CCountingHandler, CMotionHandler, 1)
  MD_END_CLASS()
}  // clang-format on

// "Ramp" at 0.25 s and speed 2 is at frame 0.25 * 30 * 2 = 15 and reaches frame 30 at 0.5 s; if
// removed on end, it has lost 0.125 / 0.5 of its strength by 0.625 s, giving 30 * 0.75 = 22.5. A
// loop over frames 0 to 30 is 31 frames long, since the way back from 30 to 0 takes a frame of its
// own: position 40 is 40 - 31 = 9, and 30.5 lies halfway between 30 and 0, giving 15. Reversed, 32
// wraps to 1 and plays 30 - 1 = 29.
TEST_F(AnimQueueTest, PlaybackPositionsAndStrengths) {
  // clang-format off
  const struct { const char *strAnim; ULONG ulFlags; FLOAT fSpeed; FLOAT fStrength; FLOAT fOffset; FLOAT fFade;
                 FLOAT fTime; FLOAT fLevel; const char *strWhat; } acase[] = {
    {"Ramp", 0, 2.0f, 1.0f, 0.0f, 0.0f, 0.25f, 15.0f, "30 frames a second at speed 2"},
    {"Ramp", 0, 2.0f, 1.0f, 0.0f, 0.0f, 0.5f, 30.0f, "the last frame after (last - first) / 60 s"},
    {"Ramp", 0, 2.0f, 1.0f, 0.0f, 0.0f, 0.6f, 30.0f, "then holds it"},
    {"Ramp", PAF_REMOVEONEND, 2.0f, 1.0f, 0.0f, 0.5f, 0.625f, 22.5f, "removed on end: a quarter faded"},
    {"Ramp", PAF_REMOVEONEND, 2.0f, 1.0f, 0.0f, 0.5f, 0.75f, 15.0f, "removed on end: half faded"},
    {"Ramp", PAF_REMOVEONEND, 2.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, "removed on end: gone"},
    {"Ramp", PAF_REMOVEONEND, 2.0f, 1.0f, 0.0f, 0.0f, 0.51f, 0.0f, "removed on end without a fade time"},
    {"Slow", PAF_LOOPING, 1.0f, 1.0f, 0.0f, 0.0f, 40.0f, 9.0f, "looping 0-30 at position 40 plays frame 9"},
    {"Slow", PAF_LOOPING, 1.0f, 1.0f, 0.0f, 0.0f, 30.5f, 15.0f, "looping from the last frame to the first"},
    {"Slow", PAF_LOOPING | PAF_REVERSE, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 30.0f, "reversed looping starts at the last frame"},
    {"Slow", PAF_LOOPING | PAF_REVERSE, 1.0f, 1.0f, 0.0f, 0.0f, 32.0f, 29.0f, "reversed looping goes round"},
    {"Slow", PAF_REVERSE, 1.0f, 1.0f, 0.0f, 0.0f, 10.0f, 20.0f, "reversed"},
    {"Slow", PAF_REVERSE, 1.0f, 1.0f, 0.0f, 0.0f, 50.0f, 0.0f, "reversed holds the first frame"},
    {"Slow", PAF_MANUAL_STEP, 1.0f, 1.0f, 7.0f, 0.0f, 100.0f, 7.0f, "a manual step is the offset alone"},
    {"Slow", 0, 1.0f, 1.0f, 3.0f, 0.0f, 4.0f, 7.0f, "an offset adds to the elapsed time"},
    {"Slow", 0, 1.0f, 0.5f, 0.0f, 0.0f, 10.0f, 5.0f, "half strength"},
    {"Slow", 0, 1.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f, "strength 0 takes no part"},
    {"Slow", PAF_MANUAL_STEP, 1.0f, 1.0f, -1.0f, 0.0f, 10.0f, 0.0f, "a negative time takes no part"},
  };
  // clang-format on
  for (const auto &c : acase) {
    aqt_aq.aq_paqi->aq_aplLists.Clear();
    const INDEX iList = AddPlayedList(aqt_aq, 0.0f, c.fFade);
    AddPlayedAnim(aqt_aq, iList, c.strAnim, 0.0f, c.ulFlags, c.fStrength, c.fSpeed).pai_fTimeOffset = c.fOffset;
    BOOL bPlays = FALSE;
    EXPECT_FLOAT_EQ(Level(c.fTime, &bPlays), c.fLevel) << c.strWhat;
    // A list that has started counts as playing even where its animation adds nothing, as with
    // strength 0 or a negative time.
    EXPECT_TRUE(bPlays) << c.strWhat;
  }
}

TEST_F(AnimQueueTest, ListsStartedInTheFutureTakeNoPart) {
  AddPlayedAnim(aqt_aq, AddPlayedList(aqt_aq, 10.0f, 0.0f), "Twenty", 10.0f);
  BOOL bPlays = TRUE;
  EXPECT_EQ(Level(5.0f, &bPlays), 0.0f);
  EXPECT_FALSE(bPlays);
  EXPECT_EQ(Level(10.0f, &bPlays), 20.0f);
  EXPECT_TRUE(bPlays);
}

TEST_F(AnimQueueTest, AFullyFadedListCoversTheOlderOnesAndIsMixedFirst) {
  AddPlayedAnim(aqt_aq, AddPlayedList(aqt_aq, 0.0f, 0.0f), "Hundred", 0.0f);
  AddPlayedAnim(aqt_aq, AddPlayedList(aqt_aq, 1.0f, 1.0f), "Twenty", 1.0f);
  // At 5 s the fade of this list is (5 - 4) / 2 = 0.5, so the level is 20 + (40 - 20) * 0.5 = 30;
  // at 6 s the fade is 1.
  AddPlayedAnim(aqt_aq, AddPlayedList(aqt_aq, 4.0f, 2.0f), "Forty", 4.0f);
  // The middle list gives 20, then the newest, half faded in, mixes 40 into it.
  EXPECT_FLOAT_EQ(Level(5.0f), 30.0f);
  // Once the newest has faded in, it alone counts.
  EXPECT_FLOAT_EQ(Level(6.0f), 40.0f);
}

TEST_F(AnimQueueTest, MissingAnimationsWarnOnceAndTheOthersStillPlay) {
  CConsoleCapture cc;
  const INDEX iList = AddPlayedList(aqt_aq, 0.0f, 0.0f);
  // The missing animation stands first in the list, so a failed lookup that ended the list early
  // would lose "Twenty".
  AddPlayedAnim(aqt_aq, iList, "Ghost", 0.0f);
  AddPlayedAnim(aqt_aq, iList, "Twenty", 0.0f);
  for (INDEX i = 0; i < 3; i++) EXPECT_EQ(Level(1.0f), 20.0f);
  EXPECT_EQ(cc.Count("Can't find animation 'Ghost' in anim host ."), 1u) << cc.Text();
}

TEST_F(AnimQueueTest, MotionHandlersAreCalledAroundEvaluationsAndRemovedInOrder) {
  CCountingHandler *apch[3];
  for (CCountingHandler *&pch : apch) {
    pch = NewObject<CCountingHandler>();
    aqt_aq.AddMotionHandler(pch);
  }
  const ULONG ulAge = aqt_aq.GetAge();
  EXPECT_EQ(ulAge, 3u);
  BOOL bPlays = FALSE;
  // No list is played here: the handlers alone make the queue count as playing.
  Level(1.0f, &bPlays);
  EXPECT_TRUE(bPlays);
  EXPECT_EQ(apch[2]->ch_ctBegin, 1);
  EXPECT_EQ(apch[2]->ch_ctEnd, 1);
  anmRemoveMotionHandler(&aqt_aq, apch[1]);
  EXPECT_EQ(aqt_aq.GetAge(), ulAge + 1);
  const CDynamicContainer<CMotionHandler> &cmh = aqt_aq.aq_paqi->aq_amhMotionHandlers;
  ASSERT_EQ(cmh.Count(), 2);
  EXPECT_EQ(cmh[0], apch[0]);
  EXPECT_EQ(cmh[1], apch[2]);
  // apch[1] has already left the queue, so this also covers the removal of a handler that is not
  // there.
  for (CCountingHandler *pch : apch) anmRemoveMotionHandler(&aqt_aq, pch);
  EXPECT_EQ(cmh.Count(), 0);
  for (CCountingHandler *pch : apch) memDeleteObject(pch);
}

namespace {
class AnimLoops : public AnimQueueTest {};
}  // namespace

// An animation read from a file whose last frame is its first minus one has
// a loop of no frames: looping, it holds its first frame instead of taking
// every value to "not a number".
TEST_F(AnimLoops, ALoopWithoutFramesHoldsItsFirstFrame) {
  CTempTree tt;
  const std::string strPath = "$" + tt.Path("Empty.bin");
  // The loop from 5 to 4 is 4 - 5 + 1 = 0 frames long, and wrapping a position by that length
  // would divide by zero. The keys at 5 and 6 hold 7 and 9, so a position that slips off the first
  // frame shows in the level.
  SaveResourceFile(strPath, NewAnimSet({NewAnimation("Empty", 5, 4, {NewFloatEnvelope("Level", {{5, 7.0f}, {6, 9.0f}})})}));
  CResourceFile *prf = LoadResourceFile(strPath);
  ASSERT_NE(prf, nullptr);
  CAnimSet *pas = static_cast<CAnimSet *>(prf->GetDefaultResource().Get());
  ASSERT_NE(pas, nullptr);
  CAnimHost *pah = NewObject<CAnimHost>();
  SetHostAnimSets(*pah, {pas});
  aqt_aq.taq_pah = pah;
  for (const ULONG ulFlags : {ULONG(PAF_LOOPING), ULONG(PAF_LOOPING | PAF_REVERSE)}) {
    aqt_aq.aq_paqi->aq_aplLists.Clear();
    AddPlayedAnim(aqt_aq, AddPlayedList(aqt_aq, 0.0f, 0.0f), "Empty", 0.0f, ulFlags);
    for (const FLOAT fTime : {0.0f, 0.5f, 12.25f}) {
      const FLOAT fLevel = Level(fTime);
      EXPECT_FALSE(std::isnan(fLevel)) << ulFlags << " at " << fTime;
      EXPECT_FLOAT_EQ(fLevel, 7.0f) << ulFlags << " at " << fTime;
    }
  }
  // The queue goes back to the fixture's host before this one is deleted. This host in turn goes
  // before the file, which holds the set it refers to.
  aqt_aq.taq_pah = aqt_pah;
  memDeleteObject(pah);
  memDeleteObject(prf);
}
