/*
 * Checks how a skeleton picks a level for a distance, answers bad arguments, finds bones by name
 * and gets its bone lookup tables. The skeletons are built in memory from a list of maximum
 * distances and then given bones one at a time. The lookup tables are checked after a trip through
 * a file and after cloning.
 */
#include "engine/model/skeleton.h"

#include <gtest/gtest.h>

#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/temp_tree.h"

namespace {
class SkeletonTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterModelTestTypes(); }

  static CSkeleton *NewSkeleton(std::initializer_list<FLOAT> afMaxDistances) {
    CSkeleton *pskl = NewObject<CSkeleton>();
    pskl->skl_aslodSkeletonLODs.New(INDEX(afMaxDistances.size()));
    INDEX i = 0;
    for (FLOAT f : afMaxDistances) pskl->skl_aslodSkeletonLODs[i++].slod_fMaxDistance = f;
    return pskl;
  }
  static void AddBone(CSkeletonLOD &slod, const char *strName) {
    slod.slod_asbBones.Push().sb_idName = IDENT::FromText(strName);
  }
};
}  // namespace

TEST_F(SkeletonTest, LevelsAreChosenByTheSmallestMaximumAboveTheDistance) {
  CSkeleton *pskl = NewSkeleton({10.0f, 50.0f, 1000000.0f});
  // A maximum is exclusive: distance 10 is not below level 0's maximum of 10, so level 1 is
  // picked. Past the largest maximum the answer is -1.
  const struct {
    FLOAT fDistance;
    INDEX iLOD;
  } acases[] = {{0.0f, 0}, {10.0f, 1}, {60.0f, 2}, {2000000.0f, -1}};
  for (const auto &c : acases) EXPECT_EQ(CSkeleton::GetLODForDistance(pskl, c.fDistance), c.iLOD) << c.fDistance;
  memDeleteObject(pskl);

  // Equal maxima pick the later level, and the array need not be sorted.
  pskl = NewSkeleton({50.0f, 20.0f, 20.0f});
  // Distance 5 lies below all three maxima; the smallest, 20, belongs to levels 1 and 2, and the
  // later wins. At 30 only the 50 of level 0 is left.
  EXPECT_EQ(CSkeleton::GetLODForDistance(pskl, 5.0f), 2);
  EXPECT_EQ(CSkeleton::GetLODForDistance(pskl, 30.0f), 0);
  memDeleteObject(pskl);
}

TEST_F(SkeletonTest, AccessorsReportMisuseOnceAndAnswerNeutrally) {
  CCodeGuardCounter cgc;
  EXPECT_EQ(CSkeleton::GetLODCount(nullptr), 0);
  EXPECT_EQ(CSkeleton::GetLODForDistance(nullptr, 0.0f), -1);
  EXPECT_EQ(CSkeletonLOD::GetMaxDistance(nullptr), -1.0f);
  EXPECT_EQ(CSkeletonLOD::GetBoneCount(nullptr), 0);
  EXPECT_EQ(CSkeletonLOD::FindBone(nullptr, IDENT::FromText("A")), nullptr);
  CSkeleton *pskl = NewSkeleton({10.0f});
  for (INDEX i = 0; i < 2; i++) {
    EXPECT_EQ(CSkeleton::GetLOD(pskl, 1), nullptr);
    EXPECT_EQ(CSkeleton::GetLOD(pskl, -1), nullptr);
  }
  EXPECT_EQ(CSkeleton::GetLOD(pskl, 0), &pskl->skl_aslodSkeletonLODs[0]);
  // Five calls with null report once each, and the four out-of-range GetLOD calls add a single
  // report between them: 5 + 1 = 6. The valid call adds none.
  EXPECT_EQ(cgc.Count(), 6);
  EXPECT_FALSE(pskl->IsBeingEdited());
  memDeleteObject(pskl);
}

TEST_F(SkeletonTest, FindBoneReturnsTheFirstOfEqualNames) {
  CSkeleton *pskl = NewSkeleton({10.0f});
  CSkeletonLOD &slod = pskl->skl_aslodSkeletonLODs[0];
  AddBone(slod, "Spine");
  AddBone(slod, "Arm");
  AddBone(slod, "Arm");
  // Addresses are compared because both Arm bones carry the same name; only the address shows that
  // index 1 was found and not index 2.
  EXPECT_EQ(CSkeletonLOD::FindBone(&slod, IDENT::FromText("Arm")), &slod.slod_asbBones[1]);
  EXPECT_EQ(CSkeletonLOD::FindBone(&slod, IDENT::FromText("Leg")), nullptr);
  EXPECT_EQ(CSkeletonLOD::GetBoneCount(&slod), 3);
  memDeleteObject(pskl);
}

TEST_F(SkeletonTest, AFileGivesEveryLevelASortedTableOfItsBones) {
  CTempTree tt;
  const std::string strPath = "$" + tt.Path("Bones.skl");
  CSkeleton *pskl = NewSkeleton({10.0f, 100.0f, 1000.0f});
  const char *astrNames[] = {"Hip", "Spine", "Neck", "Head", "ArmL", "ArmR"};
  // The names are added out of order, so a table that merely kept bone order would fail below.
  // Sorted by text, the bone indices run 4, 5, 3, 0, 2, 1, from ArmL to Spine.
  for (const char *str : astrNames) AddBone(pskl->skl_aslodSkeletonLODs[0], str);
  AddBone(pskl->skl_aslodSkeletonLODs[1], "Hip");
  pskl->skl_aslodSkeletonLODs[0].slod_asbBones[2].sb_fLength = 0.25f;
  pskl->skl_aslodSkeletonLODs[1].slod_plaPlatform = PLA_XBOX;
  SaveResourceFile(strPath, pskl);

  CResourceFile *prf = LoadResourceFile(strPath);
  ASSERT_NE(prf, nullptr);
  {
    // The inner block ends this pointer, and the references taken through it, before the file
    // object is deleted.
    Ptr<CResource> pres = prf->GetDefaultResource();
    CSkeleton *psklRead = dynamic_cast<CSkeleton *>(pres.Get());
    ASSERT_NE(psklRead, nullptr);
    ASSERT_EQ(CSkeleton::GetLODCount(psklRead), 3);
    const CSkeletonLOD &slod = psklRead->skl_aslodSkeletonLODs[0];
    ASSERT_EQ(slod.slod_asbBones.Count(), 6);
    EXPECT_FLOAT_EQ(slod.slod_asbBones[2].sb_fLength, 0.25f);
    EXPECT_EQ(slod.slod_asbBones[5].sb_qvRelPlacement.q, MTH_IDENTITYQUAT);
    ASSERT_EQ(slod.slod_ablBoneLookupTable.Count(), 6);
    for (INDEX i = 0; i < 6; i++) {
      const BoneLookup &bl = slod.slod_ablBoneLookupTable[i];
      EXPECT_EQ(slod.slod_asbBones[bl.bl_iBoneIndex].sb_idName, bl.bl_idBoneName);
      // Strictly rising names rule out duplicates, so six entries that each lead to a bone of
      // their own name cover all six bones once.
      if (i > 0) {
        EXPECT_LT(slod.slod_ablBoneLookupTable[i - 1].bl_idBoneName.GetText(), bl.bl_idBoneName.GetText());
      }
    }
    EXPECT_EQ(psklRead->skl_aslodSkeletonLODs[1].slod_ablBoneLookupTable.Count(), 1);
    EXPECT_EQ(psklRead->skl_aslodSkeletonLODs[2].slod_ablBoneLookupTable.Count(), 0);

    // Finalising for the PC drops the Xbox-only level and keeps the others.
    EXPECT_EQ(psklRead->skl_aslodSkeletonLODs[2].slod_plaPlatform, EPlatform(-1));
    psklRead->Finalize(PLA_PC, "");
    // The level with maximum 1000 moves from index 2 to 1. Levels are fetched from the skeleton
    // again here, as references taken before the array shrank may no longer hold.
    ASSERT_EQ(CSkeleton::GetLODCount(psklRead), 2);
    EXPECT_FLOAT_EQ(psklRead->skl_aslodSkeletonLODs[1].slod_fMaxDistance, 1000.0f);
    EXPECT_EQ(psklRead->skl_aslodSkeletonLODs[0].slod_asbBones.Count(), 6);
  }
  memDeleteObject(prf);
}

TEST_F(SkeletonTest, ACopyRebuildsItsTables) {
  CSkeleton *pskl = NewSkeleton({10.0f});
  AddBone(pskl->skl_aslodSkeletonLODs[0], "Hip");
  AddBone(pskl->skl_aslodSkeletonLODs[0], "Spine");
  CResource *presCopy = resCloneResource(pskl);
  CSkeleton *psklCopy = dynamic_cast<CSkeleton *>(presCopy);
  ASSERT_NE(psklCopy, nullptr);
  const CSkeletonLOD &slod = psklCopy->skl_aslodSkeletonLODs[0];
  ASSERT_EQ(slod.slod_ablBoneLookupTable.Count(), 2);
  // The index in the copy's table must lead to the right bone in the copy's own array.
  EXPECT_EQ(slod.slod_asbBones[slod.slod_ablBoneLookupTable[1].bl_iBoneIndex].sb_idName,
            slod.slod_ablBoneLookupTable[1].bl_idBoneName);
  memDeleteObject(presCopy);
  memDeleteObject(pskl);
}
