/*
 * Tests the ambient mask of the light map baker: the directions it samples, when its cache is
 * computed, kept or replaced, how the settings are held in range, and how mask and baker go
 * through a file. Most bakes have no model, so the mask comes out as the uniform grey 0x7F, and a
 * byte changed by hand then shows whether it was computed again. Settings are changed either
 * directly, which has no further effect, or through the fixture's Edit, whose notification makes
 * the baker react. The tests also touch process-wide flags, which the fixture puts back.
 */
#include "engine/render/ambient_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/type_operations.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_registry.h"
#include "engine/core/engine_startup.h"
#include "engine/model/model_configuration.h"
#include "engine/model/model_instance.h"
#include "engine/render/texture_baker_light_map.h"
#include "platform/gfx/shadow_depth_buffer.h"
#include "platform/gfx/software_shaders.h"
#include "platform/swr/rasterizer.h"
#include "tests/engine/render/render_test_support.h"
#include "tests/support/code_guard_counter.h"
#include "tests/support/console_capture.h"
#include "tests/support/fresh_process.h"
#include "tests/support/temp_tree.h"

namespace {
class AmbientMaskTest : public ::testing::Test {
protected:
  CTextureBakerLightMap *amt_ptb = nullptr;
  // Holds the pixels that the targets from Target point to, so it has to live as long as they are
  // in use.
  std::vector<COLOR> amt_acolTexels;

  BOOL amt_bKeepEditData = FALSE;
  ULONG amt_ulMaskTypeFlags = 0;

  void SetUp(void) override {
    // The types must be registered before the first mdGetType below.
    RegisterRenderTestTypes();
    amt_ptb = new (mdGetType<CTextureBakerLightMap>()) CTextureBakerLightMap;
    amt_bKeepEditData = md_bKeepEditData;
    // Flags of the type and not of an object: a test that changes them changes them for all caches
    // in the process.
    amt_ulMaskTypeFlags = mdGetType<CAmbientMaskCache>()->dt_ulFlags;
  }
  void TearDown(void) override {
    memDeleteObject(amt_ptb);
    md_bKeepEditData = amt_bKeepEditData;
    mdGetType<CAmbientMaskCache>()->dt_ulFlags = amt_ulMaskTypeFlags;
  }

  // A target of that size with no instance: nothing is drawn, so every
  // texel of the mask stays uncovered.
  CBakeTarget Target(INDEX w, INDEX h) {
    // Every call refills the same buffer and may move it. A target from an earlier call must not
    // be baked after a new one was made.
    amt_acolTexels.assign(size_t(w) * size_t(h), 0);
    CBakeTarget bt;
    bt.bt_pixWidth = w;
    bt.bt_pixHeight = h;
    bt.bt_pcolTexels = amt_acolTexels.data();
    return bt;
  }

  // Changes a member as an editor does: the value, then the notification.
  template <class T> void Edit(T &member, T value) {
    member = value;
    mdNotifyChange(mdGetType<CTextureBakerLightMap>(), amt_ptb, mdGetType<T>(), &member);
  }
};
}  // namespace

TEST_F(AmbientMaskTest, SixSamplesRunFromPoleToPoleAlongASpiral) {
  // With 6 samples z runs from -1 to 1 in five steps of 0.4, which gives -1, -0.6, -0.2, 0.2, 0.6
  // and 1.
  const std::vector<Vector3f> av = bkrAmbientSampleDirections(6);
  ASSERT_EQ(av.size(), 6u);
  EXPECT_NEAR(av[0].z, -1.0f, 1e-6f);
  EXPECT_NEAR(av[5].z, 1.0f, 1e-6f);
  EXPECT_NEAR(av[0].x, 0.0f, 1e-6f);
  EXPECT_NEAR(av[5].x, 0.0f, 1e-6f);
  // Between the poles z steps evenly and the angle turns by 3.6 / sqrt((1 -
  // z^2) N) from the last.
  const FLOAT afZ[4] = {-0.6f, -0.2f, 0.2f, 0.6f};
  DOUBLE dPhi = 0.0;
  // The poles are left out: 1 - z^2 is 0 there, and the formula would divide by it.
  for (INDEX i = 0; i < 4; i++) {
    const Vector3f &d = av[size_t(i) + 1];
    // For z = -0.6 the root is sqrt(0.64 * 6) = 1.960, so the first turn is 1.837. For z = -0.2 it
    // is sqrt(0.96 * 6) = 2.4, which adds 1.5 and makes 3.337.
    dPhi += 3.6 / std::sqrt((1.0 - DOUBLE(afZ[i]) * afZ[i]) * 6.0);
    EXPECT_NEAR(d.z, afZ[i], 1e-6f) << i;
    // The sum keeps growing while atan2 stays between -pi and pi, so the sum is folded into that
    // range: 3.337 becomes -2.946.
    EXPECT_NEAR(std::atan2(d.y, d.x), std::remainder(dPhi, 2.0 * M_PI), 1e-5) << i;
    EXPECT_NEAR(mthDot(d, d), 1.0f, 1e-6f) << i;
  }
}

TEST_F(AmbientMaskTest, TheMaskIsComputedOncePerSize) {
  CBakeTarget bt = Target(40, 20);
  // Switched off, so that the size isn't halved: 40 x 20 at precision 0.5 gives 20 x 10, or 200
  // bytes.
  amt_ptb->tb_bAntiAliasing = FALSE;
  amt_ptb->tb_iOcclusionBlurRadius = 0;
  amt_ptb->UpdateAmbientMask(bt);
  CAmbientMaskCache *pamc = amt_ptb->tb_pamcDirectionalAmbientMask.Get();
  ASSERT_NE(pamc, nullptr);
  EXPECT_EQ(pamc->amc_pixSizeX, 20);  // precision 0.5
  EXPECT_EQ(pamc->amc_pixSizeY, 10);
  ASSERT_EQ(pamc->amc_aubMask.Count(), 200);
  EXPECT_EQ(pamc->amc_aubMask[0], 0x7F) << "nothing covered: the middle grey";

  // The same size again computes nothing: a byte changed since stays.
  pamc->amc_aubMask[5] = 0x11;
  amt_ptb->UpdateAmbientMask(bt);
  EXPECT_EQ(amt_ptb->tb_pamcDirectionalAmbientMask.Get(), pamc);
  EXPECT_EQ(pamc->amc_aubMask[5], 0x11);

  // A new precision keeps the cache; the next request has a new size.
  Edit(amt_ptb->tb_fMaskPrecision, 0.25f);
  EXPECT_EQ(amt_ptb->tb_pamcDirectionalAmbientMask.Get(), pamc);
  amt_ptb->UpdateAmbientMask(bt);
  EXPECT_EQ(pamc->amc_pixSizeX, 10);
  EXPECT_EQ(pamc->amc_pixSizeY, 5);
  // The marked byte is grey again, so the new size did cause a new computation, in the same cache
  // object.
  EXPECT_EQ(pamc->amc_aubMask[5], 0x7F);

  // Anti-aliasing halves the size of the double-size target.
  Edit(amt_ptb->tb_bAntiAliasing, TRUE);
  // 80 x 40 is halved to 40 x 20, and precision 0.25 makes that 10 x 5, the size the cache already
  // has.
  CBakeTarget btLarge = Target(80, 40);
  amt_ptb->UpdateAmbientMask(btLarge);
  EXPECT_EQ(pamc->amc_pixSizeX, 10);
  EXPECT_EQ(pamc->amc_pixSizeY, 5);

  // What the mask is made from drops the cache at once for a new, empty one.
  const Ptr<CAmbientMaskCache> pHold = pamc;
  Edit(amt_ptb->tb_ctNumSamples, INDEX(12));
  ASSERT_NE(amt_ptb->tb_pamcDirectionalAmbientMask.Get(), nullptr);
  EXPECT_NE(amt_ptb->tb_pamcDirectionalAmbientMask.Get(), pamc);
  // A size of 0 matches no request, so the next one has to compute the mask.
  EXPECT_EQ(amt_ptb->tb_pamcDirectionalAmbientMask->amc_pixSizeX, 0);
}

TEST_F(AmbientMaskTest, TheSamplesGiveBackTheRasterizerAndTheDepthBuffer) {
  // The bake with an instance needs the inverse rendering set up, and the UV map checked below
  // belongs to it.
  swrStartInverseRendering();
  // Set to a value other than the expected one, so that GFX_BACK afterwards can only come from the
  // bake.
  ras_rs.rs_eCullFace = GFX_NONE;
  CModelInstance *pmi = mdlNewModelInstance();
  CModelConfiguration *pmc = new (mdGetType<CModelConfiguration>()) CModelConfiguration;
  pmc->mc_boxBoundingBox = {-1, 0, -1, 1, 0, 1};  // flat: a view along it has no extent
  pmi->mi_pmcConfiguration = pmc;
  CBakeTarget bt = Target(16, 16);
  bt.bt_pmiInstance = pmi;
  amt_ptb->tb_bAntiAliasing = FALSE;
  // Out of range and set without a notification, so the bake itself has to bring it down to 2.
  amt_ptb->tb_fDepthPrecision = 5.0f;
  amt_ptb->UpdateAmbientMask(bt);
  EXPECT_EQ(amt_ptb->tb_fDepthPrecision, 2.0f);
  // 16 at the default precision of 0.5.
  EXPECT_EQ(amt_ptb->tb_pamcDirectionalAmbientMask->amc_pixSizeX, 8);
  EXPECT_EQ(swr_dbDepthBuffer.db_pfValues, nullptr) << "the depth buffer is freed";
  EXPECT_EQ(ras_rs.rs_eCullFace, GFX_BACK) << "back faces are culled again";
  EXPECT_TRUE(swr_pisaInverseArgs->sp_idUVMap.value == IDENT()) << "the UV map is emptied";
  // Comes after the checks, as they still read the state of the inverse rendering.
  swrStopInverseRendering();
  mdlDeleteModelInstance(pmi);
}

TEST_F(AmbientMaskTest, EditsKeepTheSettingsInRange) {
  // One edit and what must remain of it. The occlusion radius also loses its fraction, 12.7
  // becoming 12, and NAN, which fails every ordinary comparison, must end as 0 and not slip
  // through the limits.
  struct Case {
    const char *strMember;
    FLOAT fSet;
    FLOAT fExpected;
  };
  // clang-format off
  const Case acases[] = {
    {"tb_fOcclusionRadius", 12.7f, 12.0f}, {"tb_fOcclusionRadius", -3.0f, 0.0f},
    {"tb_fOcclusionRadius", NAN, 0.0f},
    {"tb_fBlurStrength", 1.5f, 1.0f}, {"tb_fBlurStrength", -1.0f, 0.0f},
    {"tb_fDepthPrecision", 0.0f, 0.1f}, {"tb_fDepthPrecision", 3.0f, 2.0f},
    {"tb_fFillBrightness", 2.0f, 1.0f}, {"tb_fAmbientBrightness", -2.0f, -1.0f},
    {"tb_fMaskPrecision", 0.05f, 0.1f}, {"tb_fMaskPrecision", 1.5f, 1.0f},
    {"tb_fContrast", 0.0f, 0.1f}, {"tb_fContrast", 11.0f, 10.0f},
  };
  // clang-format on
  for (const Case &c : acases) {
    // Stays null for a name not listed below, and the assertion then stops the test before the
    // pointer is used.
    FLOAT *pf = nullptr;
    const std::string str = c.strMember;
    if (str == "tb_fOcclusionRadius") pf = &amt_ptb->tb_fOcclusionRadius;
    if (str == "tb_fBlurStrength") pf = &amt_ptb->tb_fBlurStrength;
    if (str == "tb_fDepthPrecision") pf = &amt_ptb->tb_fDepthPrecision;
    if (str == "tb_fFillBrightness") pf = &amt_ptb->tb_fFillBrightness;
    if (str == "tb_fAmbientBrightness") pf = &amt_ptb->tb_fAmbientBrightness;
    if (str == "tb_fMaskPrecision") pf = &amt_ptb->tb_fMaskPrecision;
    if (str == "tb_fContrast") pf = &amt_ptb->tb_fContrast;
    ASSERT_NE(pf, nullptr) << c.strMember;
    Edit(*pf, c.fSet);
    // Compared exactly, since a clamped value is the limit itself and not the result of a
    // calculation.
    EXPECT_EQ(*pf, c.fExpected) << c.strMember << " set to " << c.fSet;
  }
  // The sample count is held between 6 and 256, the blur radius between 0 and 16.
  Edit(amt_ptb->tb_ctNumSamples, INDEX(2));
  EXPECT_EQ(amt_ptb->tb_ctNumSamples, 6);
  Edit(amt_ptb->tb_ctNumSamples, INDEX(1000));
  EXPECT_EQ(amt_ptb->tb_ctNumSamples, 256);
  Edit(amt_ptb->tb_iOcclusionBlurRadius, INDEX(-1));
  EXPECT_EQ(amt_ptb->tb_iOcclusionBlurRadius, 0);
  Edit(amt_ptb->tb_iOcclusionBlurRadius, INDEX(17));
  EXPECT_EQ(amt_ptb->tb_iOcclusionBlurRadius, 16);

  // The cache exists exactly while ambient occlusion is on.
  EXPECT_NE(amt_ptb->tb_pamcDirectionalAmbientMask.Get(), nullptr);
  // Turning occlusion off releases the cache at once, and turning it on makes a new one without
  // waiting for a bake.
  Edit(amt_ptb->tb_bAmbientOcclusion, FALSE);
  EXPECT_EQ(amt_ptb->tb_pamcDirectionalAmbientMask.Get(), nullptr);
  Edit(amt_ptb->tb_bAmbientOcclusion, TRUE);
  EXPECT_NE(amt_ptb->tb_pamcDirectionalAmbientMask.Get(), nullptr);
}

TEST_F(AmbientMaskTest, ReadingOlderBakersGivesThemTheirAmbient) {
  struct Case {
    INDEX iVersion;
    FLOAT fStored;
    FLOAT fExpected;
  };
  // Version 12 with a stored 0 gets 0.4, but a value of its own, 0.2, is kept. From version 13 on
  // a stored 0 is meant as 0 and stays.
  const Case acases[] = {{12, 0.0f, 0.4f}, {12, 0.2f, 0.2f}, {13, 0.0f, 0.0f}};
  for (const Case &c : acases) {
    amt_ptb->tb_fAmbientBrightness = c.fStored;
    // Emptied so that the check below shows mdPostRead making the cache.
    amt_ptb->tb_pamcDirectionalAmbientMask.Reset();
    amt_ptb->mdPostRead(c.iVersion);
    EXPECT_EQ(amt_ptb->tb_fAmbientBrightness, c.fExpected) << c.iVersion << " " << c.fStored;
    EXPECT_NE(amt_ptb->tb_pamcDirectionalAmbientMask.Get(), nullptr);
  }
}

TEST_F(AmbientMaskTest, WithoutOcclusionTheMaskIsAPreconditionFailure) {
  // Set without a notification, so the cache has to be removed by hand to reach the state under
  // test.
  amt_ptb->tb_bAmbientOcclusion = FALSE;
  amt_ptb->tb_pamcDirectionalAmbientMask.Reset();
  CBakeTarget bt = Target(8, 8);
  CCodeGuardCounter cgc;
  amt_ptb->UpdateAmbientMask(bt);
  amt_ptb->UpdateAmbientMask(bt);
  // Two calls but one count: the failure is reported the first time and not again on the second.
  EXPECT_EQ(cgc.Count(), 1);
  EXPECT_EQ(amt_ptb->tb_pamcDirectionalAmbientMask.Get(), nullptr);
}

TEST_F(AmbientMaskTest, AStoredMaskThatDoesNotFillItsSizeReadsAsCleared) {
  CTempTree tt;
  struct Case {
    INDEX ctX, ctY, ctBytes;
    BOOL bKept;
  };
  // The first case fits, 4 * 2 = 8. 5 * 2 = 10 doesn't match 8 bytes. -4 * -2 is also 8, so the
  // product alone is not enough and the signs matter. 65536 * 65536 is 2^32, which becomes 0 in 32
  // bits and would then match an empty mask.
  const Case acases[] = {{4, 2, 8, TRUE}, {5, 2, 8, FALSE}, {-4, -2, 8, FALSE}, {65536, 65536, 0, FALSE}};
  for (const Case &c : acases) {
    Ptr<CAmbientMaskCache> pamc = new (mdGetType<CAmbientMaskCache>()) CAmbientMaskCache;
    pamc->amc_pixSizeX = c.ctX;
    pamc->amc_pixSizeY = c.ctY;
    pamc->amc_aubMask.New(c.ctBytes);
    // The bytes count up from 1, so none of them is 0.
    for (INDEX i = 0; i < c.ctBytes; i++) pamc->amc_aubMask[i] = UBYTE(i + 1);
    const std::string strFile = "$" + tt.Path("Mask.bin");
    mdSaveObjectToFile(strFile.c_str(), CMetaPointer(mdGetType<CAmbientMaskCache>(), pamc.Get()));

    // Begins after saving, so just the messages of the load are counted.
    CConsoleCapture cc;
    const CMetaPointer mp = mdLoadObjectFromFile(strFile.c_str());
    ASSERT_TRUE(mp.IsValid());
    Ptr<CAmbientMaskCache> pamcRead = static_cast<CAmbientMaskCache *>(static_cast<CObject *>(mp.mp_pvObject));
    if (c.bKept) {
      EXPECT_EQ(pamcRead->amc_pixSizeX, c.ctX);
      EXPECT_EQ(pamcRead->amc_aubMask.Count(), c.ctBytes);
      EXPECT_EQ(cc.Count(CMT_WARNING, "Ambient mask"), 0u);
    } else {
      // Size and bytes are cleared together. A size left without its bytes would let later code
      // read past the end.
      EXPECT_EQ(pamcRead->amc_pixSizeX, 0) << c.ctX;
      EXPECT_EQ(pamcRead->amc_pixSizeY, 0) << c.ctX;
      EXPECT_EQ(pamcRead->amc_aubMask.Count(), 0) << c.ctX;
      // The warning names the file, so that a user can find the damaged one.
      EXPECT_EQ(cc.Count(CMT_WARNING, "Mask.bin"), 1u) << cc.Text();
    }
  }
}

namespace {
// Runs as the application inside a started engine, where it looks at the flag that start-up has
// set on the type.
void CheckAmbientMaskType(void) {
  CDataType *pdt = mdFindDataTypeByName("CAmbientMaskCache");
  ASSERT_NE(pdt, nullptr);
  EXPECT_NE(pdt->dt_ulFlags & DTF_EDITOBJECTS, 0u);
  // Pins the number itself, so that a changed flag value doesn't go unnoticed.
  EXPECT_EQ(ULONG(DTF_EDITOBJECTS), 0x80000u);
}
}  // namespace

TEST(AmbientMaskWiring, AfterSetupsStartupTheCacheTypeHoldsEditObjects) {
  // Start-up changes the whole process, and the tests above change the same type flags, so this
  // gets a process of its own. The checks run inside it, and the engine has to return 0.
  ExpectInFreshProcess([] { EXPECT_EQ(engRunApplication(&CheckAmbientMaskType, "", 0, "notimer nozips"), 0); });
}

TEST_F(AmbientMaskTest, AnEditorKeepsTheMaskThroughAFile) {
  // As engine start-up marks the type: every cache is an edit object, saved
  // with the baker that refers to it and read back where edit data is kept.
  mdGetType<CAmbientMaskCache>()->dt_ulFlags |= DTF_EDITOBJECTS;
  md_bKeepEditData = TRUE;
  CBakeTarget bt = Target(8, 8);
  amt_ptb->tb_bAntiAliasing = FALSE;
  amt_ptb->UpdateAmbientMask(bt);
  // A marker that a fresh bake would not produce, so finding it again proves that the mask came
  // from the file.
  amt_ptb->tb_pamcDirectionalAmbientMask->amc_aubMask[3] = 0x42;

  CTempTree tt;
  const std::string strFile = "$" + tt.Path("Baker.bin");
  mdSaveObjectToFile(strFile.c_str(), CMetaPointer(mdGetType<CTextureBakerLightMap>(), amt_ptb));
  // The same file is read twice, first as a game does and then as an editor does. Only this flag
  // differs.
  md_bKeepEditData = FALSE;
  CMetaPointer mp = mdLoadObjectFromFile(strFile.c_str());
  ASSERT_TRUE(mp.IsValid());
  // Without edit data the baker starts with an empty cache, to fill at its
  // first bake.
  CTextureBakerLightMap *ptbGame = static_cast<CTextureBakerLightMap *>(static_cast<CObject *>(mp.mp_pvObject));
  ASSERT_NE(ptbGame->tb_pamcDirectionalAmbientMask.Get(), nullptr);
  EXPECT_EQ(ptbGame->tb_pamcDirectionalAmbientMask->amc_pixSizeX, 0);
  memDeleteObject(ptbGame);

  md_bKeepEditData = TRUE;
  mp = mdLoadObjectFromFile(strFile.c_str());
  ASSERT_TRUE(mp.IsValid());
  CTextureBakerLightMap *ptbRead = static_cast<CTextureBakerLightMap *>(static_cast<CObject *>(mp.mp_pvObject));
  ASSERT_NE(ptbRead->tb_pamcDirectionalAmbientMask.Get(), nullptr);
  // The baker that was read has its own cache and doesn't share the one still in memory.
  EXPECT_NE(ptbRead->tb_pamcDirectionalAmbientMask.Get(), amt_ptb->tb_pamcDirectionalAmbientMask.Get());
  // 8 at precision 0.5 is 4, and 4 x 4 makes the 16 bytes.
  EXPECT_EQ(ptbRead->tb_pamcDirectionalAmbientMask->amc_pixSizeX, 4);
  ASSERT_EQ(ptbRead->tb_pamcDirectionalAmbientMask->amc_aubMask.Count(), 16);
  EXPECT_EQ(ptbRead->tb_pamcDirectionalAmbientMask->amc_aubMask[3], 0x42);
  // A baker read as version 12 would have got 0.4 in place of this 0, so the file must carry a
  // later version.
  EXPECT_EQ(ptbRead->tb_fAmbientBrightness, 0.0f) << "written by this version";
  memDeleteObject(ptbRead);
}
