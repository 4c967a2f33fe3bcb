/*
 * Exercises destruction configurations and the holder that lists them: starting values, the name a
 * holder reports, the cut to one platform, the editing query and a save and load through a file.
 * AddConfig makes each listed configuration through the type system, so the fixture registers the
 * test types before every test. The objects live on the heap, and a test ends by deleting the
 * holder, or the loaded file in the case of the round trip.
 */
#include "engine/model/destruction.h"

#include <gtest/gtest.h>

#include "core/meta/types/create_by_type.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/type_operations.h"
#include "engine/model/dfx_distribution.h"
#include "tests/engine/model/model_test_support.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/temp_tree.h"

// A concrete effect, as a game would declare one.
class CTestDFX : public CBaseDFX {
public:
  MD_DECLARE_TYPE()
  INDEX tdfx_iPieces = 0;
};

#include "core/meta/types/declare.h"

MD_DECLARATIONS(ModelTest) {
  // The member is declared to the type system here, and the round-trip test depends on that: it
  // stores 12, which differs from the default 0, so a lost value would show.
  MD_CLASS(CTestDFX, CBaseDFX, 1)
    MD_MEMBER(INDEX, tdfx_iPieces, 1, 0)
  MD_END_CLASS()
}

namespace {
class DestructionTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterModelTestTypes(); }
  // Creates the configuration from its registered type, so registration has to come first. The
  // holder's array keeps the same pointer that is returned, which lets a caller go on setting
  // fields after the add.
  static CDestructionConfig *AddConfig(CDestructionHolder *pdh, const char *strName, EPlatform pla) {
    CDestructionConfig *pdc =
        static_cast<CDestructionConfig *>(mdCreateObject(mdGetType<CDestructionConfig>()).mp_pvObject);
    pdc->dc_idName = IDENT::FromText(strName);
    pdc->dc_plaPlatform = pla;
    pdh->dh_cdcConfigs.Add(pdc);
    return pdc;
  }
};
}  // namespace

TEST_F(DestructionTest, NewConfigurationsAndTheHoldersName) {
  CDestructionHolder *pdh = NewObject<CDestructionHolder>();
  CDestructionConfig *pdc = AddConfig(pdh, "Default", EPlatform(-1));
  // AddConfig overwrites the name and platform, so the defaults are read from a separate object
  // that nothing has touched.
  CDestructionConfig dcFresh;
  EXPECT_EQ(dcFresh.dc_idName, IDENT::FromText("Default"));
  EXPECT_EQ(dcFresh.dc_plaPlatform, EPlatform(-1));
  EXPECT_EQ(dcFresh.dc_pmcModel.Get(), nullptr);
  EXPECT_EQ(dcFresh.dc_cdeEffects.Count(), 0);
  EXPECT_NE(pdc, nullptr);
  AddConfig(pdh, "B", EPlatform(-1));
  AddConfig(pdh, "C", EPlatform(-1));
  // The count covers "Default", "B" and "C". The general describe call below must give the same
  // text when it gets only a CObject pointer and the type.
  EXPECT_STREQ(pdh->mdGetName().Text(), "3 configs");
  EXPECT_STREQ(mdDescribeObject(mdGetType<CDestructionHolder>(), static_cast<CObject *>(pdh)).Text(), "3 configs");
  memDeleteObject(pdh);
}

TEST_F(DestructionTest, FinalisingKeepsOnlyTheConfigurationsOfThePlatform) {
  CDestructionHolder *pdh = NewObject<CDestructionHolder>();
  AddConfig(pdh, "Every", EPlatform(-1));
  AddConfig(pdh, "PC", PLA_PC);
  AddConfig(pdh, "Xbox", PLA_XBOX);
  pdh->Finalize(PLA_XBOX, "");
  // Only "PC" is dropped: EPlatform(-1) passes for any platform asked for here, and "Xbox"
  // matches. The order is kept, so "Xbox" moves from index 2 to 1. The assertion stops the test
  // before a shorter array is indexed.
  ASSERT_EQ(pdh->dh_cdcConfigs.Count(), 2);
  EXPECT_EQ(pdh->dh_cdcConfigs[0]->dc_idName, IDENT::FromText("Every"));
  EXPECT_EQ(pdh->dh_cdcConfigs[1]->dc_idName, IDENT::FromText("Xbox"));
  memDeleteObject(pdh);
}

TEST_F(DestructionTest, ANullHolderIsNeverBeingEdited) {
  CCodeGuardCounter cgc;
  EXPECT_FALSE(CDestructionHolder::IsBeingEdited(nullptr));
  EXPECT_FALSE(CDestructionHolder::IsBeingEdited(nullptr));
  // Two null calls add one to the counter, so the guard reports the first and stays quiet on the
  // second.
  EXPECT_EQ(cgc.Count(), 1);
  CDestructionHolder *pdh = NewObject<CDestructionHolder>();
  EXPECT_FALSE(CDestructionHolder::IsBeingEdited(pdh));
  memDeleteObject(pdh);
}

TEST_F(DestructionTest, AHolderRoundTripsThroughAFile) {
  CTempTree tt;
  const std::string strPath = "$" + tt.Path("Crate.dtn");
  CDestructionHolder *pdh = NewObject<CDestructionHolder>();
  CDestructionConfig *pdcA = AddConfig(pdh, "Shatter", PLA_PC);
  pdcA->dc_idShakeAnimation = IDENT::FromText("Shake");
  CTestDFX *ptdfx = NewObject<CTestDFX>();
  ptdfx->bde_idName = IDENT::FromText("Splinters");
  ptdfx->bde_bTransferVelocity = TRUE;
  ptdfx->tdfx_iPieces = 12;
  CDFXDistributionLine *pdl = NewObject<CDFXDistributionLine>();
  pdl->dfxdl_fLength = 3.5f;
  // The distribution hangs off the effect by pointer, which makes the file carry three levels of
  // objects below the holder.
  ptdfx->bde_pdepDistribution = pdl;
  pdcA->dc_cdeEffects.Add(ptdfx);
  AddConfig(pdh, "Crumble", EPlatform(-1))->dc_bKeepOriginalModel = TRUE;
  SaveResourceFile(strPath, pdh);

  CResourceFile *prf = LoadResourceFile(strPath);
  ASSERT_NE(prf, nullptr);
  {
    // The enclosing braces end this pointer's life before the file that supplied the resource is
    // deleted.
    Ptr<CResource> pres = prf->GetDefaultResource();
    CDestructionHolder *pdhRead = dynamic_cast<CDestructionHolder *>(pres.Get());
    ASSERT_NE(pdhRead, nullptr);
    ASSERT_EQ(pdhRead->dh_cdcConfigs.Count(), 2);
    CDestructionConfig *pdc = pdhRead->dh_cdcConfigs[0];
    EXPECT_EQ(pdc->dc_idName, IDENT::FromText("Shatter"));
    EXPECT_EQ(pdc->dc_plaPlatform, PLA_PC);
    EXPECT_EQ(pdc->dc_idShakeAnimation, IDENT::FromText("Shake"));
    ASSERT_EQ(pdc->dc_cdeEffects.Count(), 1);
    // The array holds base pointers, so the cast proves that the concrete effect type came back
    // and not just a CBaseDFX.
    CTestDFX *ptdfxRead = dynamic_cast<CTestDFX *>(pdc->dc_cdeEffects[0]);
    ASSERT_NE(ptdfxRead, nullptr);
    EXPECT_EQ(ptdfxRead->tdfx_iPieces, 12);
    EXPECT_TRUE(ptdfxRead->bde_bTransferVelocity);
    CDFXDistributionLine *pdlRead = dynamic_cast<CDFXDistributionLine *>(ptdfxRead->bde_pdepDistribution);
    ASSERT_NE(pdlRead, nullptr);
    EXPECT_FLOAT_EQ(pdlRead->dfxdl_fLength, 3.5f);
    EXPECT_TRUE(pdhRead->dh_cdcConfigs[1]->dc_bKeepOriginalModel);
    EXPECT_EQ(pdhRead->dh_cdcConfigs[1]->dc_plaPlatform, EPlatform(-1));
  }
  memDeleteObject(prf);
}
