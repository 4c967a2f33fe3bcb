/*
 * Builds small animation sets in memory and checks what becomes of them when they are saved and
 * read, cloned, searched, measured or deleted. NewAnimSet fills the lookup tables, RoundTrip sends
 * a set through a file in the temporary tree, and ExpectWalkTable compares the outcome with the
 * one table NewWalk must give, whichever way the set came about. The closing test starts the
 * engine in a process of its own to see the file type come and go.
 */
#include "engine/model/anim_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/resources/browse_info.h"
#include "core/resources/resource_file.h"
#include "engine/core/engine_startup.h"
#include "engine/hooks.h"
#include "engine/model/anim_host.h"
#include "engine/model/edit_data_handler.h"
#include "engine/model/anim_event.h"
#include "tests/engine/model/anim_test_support.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/support/console_capture.h"
#include "tests/support/scoped_hook.h"
#include "tests/support/temp_tree.h"

namespace {
class AnimSetTest : public ::testing::Test {
protected:
  CTempTree ast_tt;
  void SetUp() override { RegisterModelTestTypes(); }

  // Saves the set and reads it back; the message of the exception the read
  // threw, or "" with the read set in pasOut (its file in prfOut).
  std::string RoundTrip(const char *strName, CAnimSet *pas, CResourceFile *&prfOut, CAnimSet *&pasOut) {
    const std::string strPath = "$" + ast_tt.Path(strName);
    SaveResourceFile(strPath, pas);
    // Both results are nulled before the read, so after an exception neither points anywhere. The
    // caller deletes prfOut, and the read set with it. A null file without an exception also
    // returns "", which is why callers check pasOut as well.
    prfOut = nullptr;
    pasOut = nullptr;
    try {
      prfOut = LoadResourceFile(strPath);
    } catch (const QuorvelEngine::CException &ex) {
      return ex.GetMessage();
    }
    if (prfOut != nullptr) pasOut = static_cast<CAnimSet *>(prfOut->GetDefaultResource().Get());
    return "";
  }

  // A walk (position and rotation of "Hip") and a strength of "Blink".
  static CAnimation *NewWalk(void) {
    // The order matters: envelope 0 is the position, 1 the rotation and 2 the strength, and
    // ExpectWalkTable looks for these indices.
    return NewAnimation(
        "Walk", 0, 30,
        {NewVec3Envelope("Hip", {{0, {0.0f, 0.0f, 0.0f}}, {30, {0.0f, 3.0f, 0.0f}}}),
         NewQuatEnvelope("Hip", {{0, MTH_IDENTITYQUAT}}), NewFloatEnvelope("Blink", {{0, 0.0f}, {15, 1.0f}})});
  }

  static void ExpectWalkTable(const CAnimation *pan) {
    ASSERT_EQ(pan->an_aelEnvelopeLookupTable.Count(), 2);
    const EnvelopeLookup *pelHip = pan->FindLookup(IDENT::FromText("Hip"));
    const EnvelopeLookup *pelBlink = pan->FindLookup(IDENT::FromText("Blink"));
    ASSERT_NE(pelHip, nullptr);
    ASSERT_NE(pelBlink, nullptr);
    const std::vector<INDEX> aiHip(pelHip->el_aiEnvIndices, pelHip->el_aiEnvIndices + AEK_COUNT);
    const std::vector<INDEX> aiBlink(pelBlink->el_aiEnvIndices, pelBlink->el_aiEnvIndices + AEK_COUNT);
    // One slot per kind of envelope, -1 where the target has none: slot 0 is the float, 1 the
    // position, 2 the rotation. "Hip" therefore starts with -1, 0, 1, and "Blink" has its 2 in
    // front.
    EXPECT_EQ(aiHip, std::vector<INDEX>({-1, 0, 1, -1, -1}));
    EXPECT_EQ(aiBlink, std::vector<INDEX>({2, -1, -1, -1, -1}));
    EXPECT_LT(anmCompareIdents(pan->an_aelEnvelopeLookupTable[0].el_idEnvelopeName,
                               pan->an_aelEnvelopeLookupTable[1].el_idEnvelopeName),
              0);
  }
};
}  // namespace

TEST_F(AnimSetTest, NewObjectsHaveTheirDefaults) {
  CAnimation *pan = NewObject<CAnimation>();
  EXPECT_EQ(pan->an_iFirstFrame, 0);
  EXPECT_EQ(pan->an_iLastFrame, 30);
  EXPECT_EQ(pan->an_fSecPerFrame, 1.0f);
  EXPECT_EQ(pan->an_fFramesPerSec, 1.0f);
  EXPECT_EQ(pan->an_paehHolder, nullptr);
  CAnimSet *pas = NewAnimSet({pan});
  EXPECT_STREQ(pas->as_idAnimSetName.GetText(), "Invalid");
  memDeleteObject(pas);
}

TEST_F(AnimSetTest, LookupTablesHoldOneEntryPerTargetInIdentifierOrder) {
  CAnimSet *pas = NewAnimSet({NewWalk()});
  ExpectWalkTable(pas->as_canAnimations[0]);
  memDeleteObject(pas);
}

TEST_F(AnimSetTest, LaterEnvelopesWinAndEnvelopesWithoutKeysAreLeftOut) {
  CConsoleCapture cc;
  CAnimation *pan = NewAnimation(
      "Wave", 0, 30,
      {NewFloatEnvelope("Arm", {{0, 1.0f}}), NewFloatEnvelope("Arm", {{0, 2.0f}}), NewFloatEnvelope("Hand", {})});
  CAnimSet *pas = NewAnimSet({pan});
  ASSERT_EQ(pan->an_aelEnvelopeLookupTable.Count(), 1);
  // Both "Arm" envelopes compete for the float slot, and index 1 takes the place of index 0.
  // "Hand" has no keys and gets no entry.
  EXPECT_EQ(pan->an_aelEnvelopeLookupTable[0].el_aiEnvIndices[AEK_FLOAT], 1);
  EXPECT_EQ(cc.Count("'Wave'"), 1u) << cc.Text();
  memDeleteObject(pas);
}

TEST_F(AnimSetTest, ReadSetsRebuildTheirTablesAndKeepTheirEvents) {
  CAnimation *pan = NewWalk();
  pan->an_paehHolder = NewObject<CAnimEventHolder>();
  CAnimEvent *pae = NewObject<CAnimEvent>();
  pae->ae_fFrame = 12.5f;
  pae->ae_ulFlags = AEF_ONLY_REVERSE;
  pan->an_paehHolder->aeh_caeEvents.Add(pae);
  CAnimSet *pas = NewAnimSet({pan});
  CResourceFile *prf = nullptr;
  CAnimSet *pasRead = nullptr;
  ASSERT_EQ(RoundTrip("Walk.ans", pas, prf, pasRead), "");
  ASSERT_NE(pasRead, nullptr);
  ASSERT_EQ(pasRead->as_canAnimations.Count(), 1);
  const CAnimation *panRead = pasRead->as_canAnimations[0];
  ExpectWalkTable(panRead);
  EXPECT_EQ(panRead->an_caeAnimEnvelopes[2]->ae_iLastFrame, 15);
  ASSERT_NE(panRead->an_paehHolder, nullptr);
  ASSERT_EQ(panRead->an_paehHolder->aeh_caeEvents.Count(), 1);
  EXPECT_EQ(panRead->an_paehHolder->aeh_caeEvents[0]->ae_fFrame, 12.5f);
  EXPECT_EQ(panRead->an_paehHolder->aeh_caeEvents[0]->ae_ulFlags, AEF_ONLY_REVERSE);
  memDeleteObject(prf);
}

// An event stored at version 8 with ae_bOIFL_OLD set gains AEF_ONLY_FIRST_LOOP on reading; with it
// clear the flags stay as they are, and at version 9 the old field is ignored.
TEST_F(AnimSetTest, OldEventDataGainsTheFirstLoopFlag) {
  // clang-format off
  const struct { SLONG slVersion; BOOL bOld; ULONG ulFlags; } acase[] = {
    {8, TRUE, AEF_ONLY_FORWARD | AEF_ONLY_FIRST_LOOP}, {8, FALSE, AEF_ONLY_FORWARD}, {9, TRUE, AEF_ONLY_FORWARD},
  };
  // clang-format on
  CDataType *pdt = mdGetType<CAnimEvent>();
  const SLONG slVersion = pdt->dt_slVersion;
  for (const auto &c : acase) {
    CAnimation *pan = NewAnimation("Step", 0, 30, {});
    pan->an_paehHolder = NewObject<CAnimEventHolder>();
    CAnimEvent *pae = NewObject<CAnimEvent>();
    pae->ae_ulFlags = AEF_ONLY_FORWARD;
    pae->ae_bOIFL_OLD = c.bOld;
    pan->an_paehHolder->aeh_caeEvents.Add(pae);
    pdt->dt_slVersion = c.slVersion;
    CResourceFile *prf = nullptr;
    CAnimSet *pasRead = nullptr;
    const std::string strError = RoundTrip("Step.ans", NewAnimSet({pan}), prf, pasRead);
    // Put back before the first ASSERT that could leave the test: the type record is shared, and
    // later tests would otherwise run with the altered version.
    pdt->dt_slVersion = slVersion;
    ASSERT_EQ(strError, "");
    ASSERT_NE(pasRead, nullptr);
    EXPECT_EQ(ULONG(pasRead->as_canAnimations[0]->an_paehHolder->aeh_caeEvents[0]->ae_ulFlags), c.ulFlags)
        << c.slVersion << c.bOld;
    memDeleteObject(prf);
  }
}

TEST_F(AnimSetTest, EditDataGoesToTheEditorsHandler) {
  // Takes what it is given and deletes it.
  struct CTakingHandler : IModelEditDataHandler {
    INDEX th_ctReleased = 0;
    BOOL IsBeingEdited(CObject *) override { return TRUE; }
    void Release(CObject *pobj) override {
      th_ctReleased++;
      memDeleteObject(pobj);
    }
  } th;
  // Declared after th, so the hooks are put back before the handler they point to goes away.
  CScopedHook shSet(mdl_pehAnimSetEditData, &th);
  CScopedHook shHost(mdl_pehAnimHostEditData, &th);
  CAnimSet *pas = NewAnimSet({});
  pas->as_peasEdit = NewObject<CEditAnimSet>();
  memDeleteObject(pas);
  CAnimHost *pah = NewObject<CAnimHost>();
  pah->ah_peahEdit = NewObject<CEditAnimHost>();
  memDeleteObject(pah);
  EXPECT_EQ(th.th_ctReleased, 2);
}

TEST_F(AnimSetTest, CopiesRebuildTheirTables) {
  CAnimSet *pas = NewAnimSet({NewWalk()});
  CAnimSet *pasCopy = static_cast<CAnimSet *>(resCloneResource(pas));
  ASSERT_NE(pasCopy, nullptr);
  ExpectWalkTable(pasCopy->as_canAnimations[0]);
  memDeleteObject(pasCopy);
  memDeleteObject(pas);
}

TEST_F(AnimSetTest, KeyFramesThatGoBackAreRefused) {
  // The third key goes back from frame 20 to 10. Neither NewAnimSet nor saving objects to that;
  // the read refuses it, with a message naming both the file and the animation.
  CAnimSet *pas =
      NewAnimSet({NewAnimation("Limp", 0, 30, {NewFloatEnvelope("Leg", {{0, 0.0f}, {20, 1.0f}, {10, 2.0f}})})});
  CResourceFile *prf = nullptr;
  CAnimSet *pasRead = nullptr;
  const std::string strError = RoundTrip("Limp.ans", pas, prf, pasRead);
  EXPECT_NE(strError.find("Limp.ans"), std::string::npos) << strError;
  EXPECT_NE(strError.find("'Limp'"), std::string::npos) << strError;
  EXPECT_EQ(prf, nullptr);
}

TEST_F(AnimSetTest, AnimationsAreFoundByNameInTheSetsInOrder) {
  CAnimSet *pasA = NewAnimSet({NewAnimation("Idle", 0, 10, {}), NewAnimation("Run", 0, 20, {})});
  CAnimSet *pasB = NewAnimSet({NewAnimation("Run", 0, 40, {}), NewAnimation("Jump", 0, 5, {})});
  CAnimHost *pah = NewObject<CAnimHost>();
  // The empty slot in the middle must be stepped over: "Jump" lies behind it, and collecting
  // yields two sets from three slots.
  SetHostAnimSets(*pah, {pasA, nullptr, pasB});
  CAnimation *panRun = anmFindAnimation(pah->ah_aasiAnimSets, IDENT::FromText("Run"));
  ASSERT_NE(panRun, nullptr);
  // "Run" is in both sets; 20 is the one from pasA, the earlier set, and not the 40 of pasB.
  EXPECT_EQ(panRun->an_iLastFrame, 20);
  ASSERT_NE(anmFindAnimation(pah->ah_aasiAnimSets, IDENT::FromText("Jump")), nullptr);
  EXPECT_EQ(anmFindAnimation(pah->ah_aasiAnimSets, IDENT::FromText("Crawl")), nullptr);
  CDynamicContainer<CAnimSet> cas;
  anmCollectAnimSets(pah->ah_aasiAnimSets, cas);
  ASSERT_EQ(cas.Count(), 2);
  EXPECT_EQ(cas[0], pasA);
  EXPECT_EQ(cas[1], pasB);
  memDeleteObject(pah);
}

TEST_F(AnimSetTest, StatisticsRowHasTheSharedColumns) {
  CAnimSet *pas = NewAnimSet({NewWalk()});
  CResourceUsageInfo rui;
  pas->GetUsageInfo(rui);
  EXPECT_STREQ(rui.rui_strCSVFile.Text(), "ModelRelated.csv");
  const std::string strHeader = rui.rui_strHeader.Text(), strValues = rui.rui_strValues.Text();
  // 15 commas make 16 columns, and the values must have as many as the header or the row would
  // shift against it.
  EXPECT_EQ(std::count(strHeader.begin(), strHeader.end(), ','), 15);
  EXPECT_EQ(std::count(strValues.begin(), strValues.end(), ','), 15);
  EXPECT_EQ(strHeader.substr(0, 23), "Size [KB], Attachments,");
  EXPECT_NE(strHeader.find("," + std::string(25, ' ') + "Skeleton Bones [LOD:(MaxDist)-NBones],"), std::string::npos);
  EXPECT_EQ(strHeader.substr(strHeader.size() - 17), ", Animations Size");
  // Size, 0 attachments, meshes and LODs, empty per-LOD columns, 0 skeleton
  // LODs, an empty bone column, 1 set, and the size again.
  EXPECT_EQ(strValues.find(",           0,      0,      0,"), size_t(9)) << strValues;
  EXPECT_NE(strValues.find(",             0," + std::string(62, ' ') + ",        1,"), std::string::npos) << strValues;
  const DOUBLE dKB = std::atof(strValues.substr(0, 9).c_str());
  const DOUBLE dSize = std::atof(strValues.substr(strValues.rfind(',') + 1).c_str());
  EXPECT_GT(dKB, 0.0);
  // Both columns give the same size, the last one in units of 1000 where the first uses 1024: 2.00
  // becomes 2.048. The tolerance takes up the rounding of the printed digits.
  EXPECT_NEAR(dSize, dKB * 1.024, 0.02);
  memDeleteObject(pas);
}

namespace {
// Filled and read within the child process. CheckAnimSetFileType is called by the engine without
// arguments, so it hands its findings back through a global.
std::vector<std::string> g_astrWiringFailures;

// The empty result stands for a type that is not registered; otherwise the three texts are joined
// by bars so that one comparison covers them.
std::string AnimSetFileType(void) {
  CResourceBrowseInfo rbi;
  if (!resFindFileType("CAnimSet", rbi, FALSE)) return "";
  return std::string(rbi.rbi_strDescription.Text()) + "|" + rbi.rbi_strPatterns.Text() + "|" +
         rbi.rbi_strDisplayName.Text();
}

void CheckAnimSetFileType(void) {
  if (AnimSetFileType() != "Animsets|*.ans|Animset") {
    g_astrWiringFailures.push_back("Service.AnimSet registered '" + AnimSetFileType() + "'");
  }
}

// CheckAnimSetFileType runs inside the application, while the type should be known; after the
// return it should be gone again. The function ends in std::exit because EXPECT_EXIT needs the
// process to end, and the exit code carries the verdict.
void RunSetupWithAnimSets(void) {
  if (engRunApplication(&CheckAnimSetFileType, "", 0, "notimer nozips") != 0) {
    g_astrWiringFailures.push_back("the application ran");
  }
  if (!AnimSetFileType().empty()) g_astrWiringFailures.push_back("Service.AnimSet removed its file type");
  for (const std::string &str : g_astrWiringFailures) std::fprintf(stderr, "failed: %s\n", str.c_str());
  std::exit(g_astrWiringFailures.empty() ? 0 : 1);
}
}  // namespace

// The engine's own start-up, as Setup runs it, in a process of its own.
TEST(AnimSetWiring, TheApplicationGroupRegistersAnimSetFiles) {
  // The style is a global flag, so it is saved and put back for the tests that follow.
  const std::string strStyle = GTEST_FLAG_GET(death_test_style);
  // "threadsafe" runs the test program afresh for the child, so the engine starts without state
  // left by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunSetupWithAnimSets(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, strStyle);
}
