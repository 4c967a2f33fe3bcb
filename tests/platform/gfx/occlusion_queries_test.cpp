/*
 * Checks the pool of occlusion queries against a fake API whose answer encodes the index of the
 * query asked. The fixture turns the capability on, plugs in two fake callbacks and builds a pool
 * of 64 before each test, then resets the pool and the globals it changed. The tests set frame
 * number and draw port checksum as globals, pass key, importance and user byte as arguments, and
 * tell from the pixel count which record answered.
 */
#include "platform/gfx/occlusion_queries.h"

#include "tests/platform/gfx/fake_gfx_table.h"

#include <gtest/gtest.h>

namespace {
// Outlives the fixture objects, so SetUp zeroes it for each test.
INDEX g_ctBegun = 0;
// The fake API's answer: ready, ten pixels per query index plus one.
BOOL QueryResult(INDEX iQuery, SLONG *psl, ULONG *) {
  *psl = 10 * iQuery + 1;
  return TRUE;
}
void BeginQuery(INDEX) { g_ctBegun++; }

// An API with occlusion queries, a pool of 64.
class OcclusionQueryTest : public ::testing::Test {
protected:
  ScopedFakeGfxTable oqt_sft;
  // These initialisers run at construction, before SetUp changes the limit, so they hold the
  // values TearDown puts back.
  INDEX oqt_ctSaved = gfx_ctMaxOcclusionQueries;
  ULONG oqt_ulFrame = gfx_ulFrameNumber;

  void SetUp(void) override {
    gfx_ulCapabilities |= GFX_CAP_OCCLUSIONQUERIES;
    gfx_ftAPI.GetOcclusionQueryResult = &QueryResult;
    gfx_ftAPI.BeginOcclusionQuery = &BeginQuery;
    g_ctBegun = 0;
    // The limit must be set before gfxInitOcclusionQueries, which reads it and writes back a
    // clamped value.
    gfx_ctMaxOcclusionQueries = 64;
    gfxInitOcclusionQueries();
  }
  void TearDown(void) override {
    gfxResetOcclusionQueries();
    gfx_ctMaxOcclusionQueries = oqt_ctSaved;
    gfx_bRelaxedOcclusionTest = FALSE;
    gfx_ulFrameNumber = oqt_ulFrame;
    gfx_ulDrawPortCRC = 0;
  }
};
}  // namespace

TEST_F(OcclusionQueryTest, FullPoolTakesOverOnlyForTheMostImportant) {
  // Keys 1 to 64 fill the pool in order, so key n holds record n - 1.
  for (ULONG ul = 1; ul <= 64; ul++) ASSERT_TRUE(gfxBeginOcclusionTest(ul, 0.5f, 0));
  // Equal importance is not enough to displace a record; the next call succeeds because 1.0 beats
  // 0.5.
  EXPECT_FALSE(gfxBeginOcclusionTest(100, 0.5f, 0));
  EXPECT_TRUE(gfxBeginOcclusionTest(100, 1.0f, 7));
  EXPECT_EQ(gfxCountOcclusionQueries(), 64);
  // Key 1 had record 0, which key 100 took over.
  SLONG slPixels = -5;
  // A key without a record still returns TRUE but writes nothing, so the -5 put in beforehand has
  // to survive.
  EXPECT_TRUE(gfxGetOcclusionTestResult(1, &slPixels, nullptr, nullptr));
  EXPECT_EQ(slPixels, -5);
  UBYTE ubUser = 0;
  EXPECT_TRUE(gfxGetOcclusionTestResult(100, &slPixels, &ubUser, nullptr));
  // Record 0 answers 10 * 0 + 1 = 1, which shows that key 100 sits in the record key 1 had.
  EXPECT_EQ(slPixels, 1);
  EXPECT_EQ(ubUser, 7);
}

TEST_F(OcclusionQueryTest, LimitIsClamped) {
  gfx_ctMaxOcclusionQueries = 10;
  gfxInitOcclusionQueries();
  EXPECT_EQ(gfx_ctMaxOcclusionQueries, 64);
  gfx_ctMaxOcclusionQueries = 5000;
  gfxInitOcclusionQueries();
  EXPECT_EQ(gfx_ctMaxOcclusionQueries, 4096);
}

TEST_F(OcclusionQueryTest, AnswersComeFromTheNewestQuery) {
  ASSERT_TRUE(gfxBeginOcclusionTest(5, 0.5f, 0));
  ASSERT_TRUE(gfxBeginOcclusionTest(5, 0.5f, 0));
  // A second begin for the same key starts another query instead of restarting the first, and that
  // one answers 10 * 1 + 1 = 11.
  EXPECT_EQ(g_ctBegun, 2);
  SLONG slPixels = 0;
  EXPECT_TRUE(gfxGetOcclusionTestResult(5, &slPixels, nullptr, nullptr));
  EXPECT_EQ(slPixels, 11);  // record 1
}

TEST_F(OcclusionQueryTest, AssumedResultsAndKeys) {
  ASSERT_TRUE(gfxSetOcclusionTestResult(9, TRUE, 0.5f, 0));
  SLONG slPixels = 0;
  EXPECT_TRUE(gfxGetOcclusionTestResult(9, &slPixels, nullptr, nullptr));
  // A result assumed visible reads as the largest positive SLONG, one assumed hidden as 0.
  EXPECT_EQ(slPixels, 0x7FFFFFFF);
  // The result is handed out once: the next read returns TRUE but leaves this 3 alone.
  slPixels = 3;
  EXPECT_TRUE(gfxGetOcclusionTestResult(9, &slPixels, nullptr, nullptr));
  EXPECT_EQ(slPixels, 3);
  // The same key under two draw ports: two queries.
  gfx_ulDrawPortCRC = 0x1111;
  ASSERT_TRUE(gfxSetOcclusionTestResult(9, TRUE, 0.5f, 0));
  gfx_ulDrawPortCRC = 0x2222;
  ASSERT_TRUE(gfxSetOcclusionTestResult(9, FALSE, 0.5f, 0));
  EXPECT_EQ(gfxCountOcclusionQueries(), 2);
  gfx_ulDrawPortCRC = 0x1111;
  EXPECT_TRUE(gfxGetOcclusionTestResult(9, &slPixels, nullptr, nullptr));
  EXPECT_EQ(slPixels, 0x7FFFFFFF);
  gfx_ulDrawPortCRC = 0x2222;
  EXPECT_TRUE(gfxGetOcclusionTestResult(9, &slPixels, nullptr, nullptr));
  EXPECT_EQ(slPixels, 0);
}

TEST_F(OcclusionQueryTest, RelaxedTestMatchesTheFrameParity) {
  gfx_bRelaxedOcclusionTest = TRUE;
  // Stored in an even frame, the result is held back in frame 3 and delivered in frame 4, the next
  // even one.
  gfx_ulFrameNumber = 2;
  ASSERT_TRUE(gfxSetOcclusionTestResult(4, TRUE, 0.5f, 0));
  gfx_ulFrameNumber = 3;
  SLONG slPixels = -1;
  EXPECT_TRUE(gfxGetOcclusionTestResult(4, &slPixels, nullptr, nullptr));
  EXPECT_EQ(slPixels, -1);
  gfx_ulFrameNumber = 4;
  EXPECT_TRUE(gfxGetOcclusionTestResult(4, &slPixels, nullptr, nullptr));
  EXPECT_EQ(slPixels, 0x7FFFFFFF);
}

TEST_F(OcclusionQueryTest, ForgottenQueriesAgeOut) {
  gfx_ulFrameNumber = 100;
  ASSERT_TRUE(gfxSetOcclusionTestResult(1, TRUE, 0.5f, 0));
  // One in use: keyed records live 7 frames.
  gfx_ulFrameNumber = 107;
  // 107 - 100 = 7 frames is still within the lifetime; at 108 the age is 8 and the record is
  // dropped.
  gfxUpdateOcclusionQueries();
  EXPECT_EQ(gfxCountOcclusionQueries(), 1);
  gfx_ulFrameNumber = 108;
  gfxUpdateOcclusionQueries();
  EXPECT_EQ(gfxCountOcclusionQueries(), 0);
  // Without queries in the API the pool is idle.
  gfx_ulCapabilities &= ~GFX_CAP_OCCLUSIONQUERIES;
  EXPECT_FALSE(gfxBeginOcclusionTest(2, 1.0f, 0));
  // FALSE here sets a missing capability apart from an unknown key, which returns TRUE.
  EXPECT_FALSE(gfxGetOcclusionTestResult(2, nullptr, nullptr, nullptr));
}
