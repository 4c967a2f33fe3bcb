/*
 * Checks shader presets and the records around them: default values, the argument block that
 * follows a configuration's shader, the filtering of a preset by platform, and a preset's trip
 * through a file. Each test starts from a fixture that registers the shader test types, because
 * objects here are created through their registered data types. A configuration holds a shader and
 * a raw pointer to an argument block, and a change notification keeps the two in step. The later
 * tests skip the shader and set the block directly, telling configurations apart by the alpha
 * value stored in it.
 */
#include "engine/render/shader_preset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/type_operations.h"
#include "core/resources/meta_file_type.h"
#include "core/resources/resource_file.h"
#include "engine/render/default_shader.h"
#include "engine/render/material_attributes.h"
#include "engine/render/material_mixer.h"
#include "tests/engine/render/shader_test_support.h"
#include "tests/support/temp_tree.h"

namespace {
class MaterialsTest : public ::testing::Test {
protected:
  void SetUp(void) override { RegisterShaderTestTypes(); }

  // Assigning the member alone would leave the arguments as they were. The notification, which
  // names the member by its type and address, is what makes the configuration rebuild its block.
  static void ChangeShader(CShaderConfig &sc, CShader *psh) {
    sc.sc_pshShader = psh;
    mdNotifyChange(mdGetType<CShaderConfig>(), &sc, mdGetType<Ptr<CShader>>(), &sc.sc_pshShader);
  }
};
}  // namespace

TEST_F(MaterialsTest, DefaultsOfTheRecords) {
  CMaterialAttributes *pma = new (mdGetType<CMaterialAttributes>()) CMaterialAttributes;
  Ptr<CResource> pHold = pma;
  EXPECT_EQ(pma->ma_fBuoyancyDensity, 1000.0f);
  EXPECT_EQ(pma->ma_fFriction, 0.707f);
  EXPECT_EQ(pma->ma_fRollingFriction, 0.1f);
  ULONG ulBounce;
  // Compared by its bits, so a default that differs in the last place fails too.
  std::memcpy(&ulBounce, &pma->ma_fBounce, sizeof(ulBounce));
  EXPECT_EQ(ulBounce, 0x3F0C3782u);
  mtrInitDefaultMaterialAttributes();
  ASSERT_NE(mtr_pmaDefaultAttributes.Get(), nullptr);
  EXPECT_EQ(mtr_pmaDefaultAttributes->ma_fBounce, pma->ma_fBounce);
  CMaterialComponent mc;
  EXPECT_TRUE(mc.mc_bResetMixer);
  EXPECT_EQ(mc.mc_iPriority, 100);
  CMaterialMixer mm;
  EXPECT_TRUE(mm.mm_bOpaqueMaterial);
  EXPECT_EQ(mm.mm_amcComponents.ssa_ctGrowStep, 16);
  EXPECT_EQ(mdGetType<CShaderPreset>()->dt_slVersion, 3);
  EXPECT_EQ(mdGetType<CMaterialAttributes>()->dt_slVersion, 7);
}

TEST_F(MaterialsTest, ConfigurationArgumentsFollowTheShader) {
  CShaderConfig sc;
  Ptr<CShader> pshTest = new (mdGetType<CTestShader>()) CTestShader;
  ChangeShader(sc, pshTest);
  ASSERT_NE(sc.sc_pspParams, nullptr);
  EXPECT_EQ(sc.sc_pspParams->mdGetDataType(), mdGetType<CTestDerivedShaderArgs>());
  // Another shader's default block comes in as a copy.
  Ptr<CShader> pshDefault = new (mdGetType<CDefaultShader>()) CDefaultShader;
  // Changed before the shader is assigned, so a copy of this block can be told from a newly
  // constructed one.
  static_cast<CDefaultShaderArgs *>(pshDefault->sh_psaDefault)->dsa_savcFrontFill.value = 0xFF010203;
  ChangeShader(sc, pshDefault);
  CDefaultShaderArgs *pdsa = dynamic_cast<CDefaultShaderArgs *>(sc.sc_pspParams);
  ASSERT_NE(pdsa, nullptr);
  EXPECT_NE(static_cast<CShaderArgs *>(pdsa), pshDefault->sh_psaDefault);
  EXPECT_EQ(pdsa->dsa_savcFrontFill.value, 0xFF010203u);
  static_cast<CDefaultShaderArgs *>(pshDefault->sh_psaDefault)->dsa_savcFrontFill.value = 0xFFAAAAAA;
  // No shader, no arguments; other members change nothing.
  ChangeShader(sc, nullptr);
  EXPECT_EQ(sc.sc_pspParams, nullptr);
  ChangeShader(sc, pshTest);
  // The block's address is kept: a rebuilt block could hold equal values, so the test below
  // compares pointers.
  CShaderArgs *psaKept = sc.sc_pspParams;
  mdNotifyChange(mdGetType<CShaderConfig>(), &sc, mdGetType<EPlatform>(), &sc.sc_plaPlatform);
  EXPECT_EQ(sc.sc_pspParams, psaKept);
}

TEST_F(MaterialsTest, PreparingForAPlatformKeepsTheOrder) {
  Ptr<CShaderPreset> psp = new (mdGetType<CShaderPreset>()) CShaderPreset;
  const EPlatform aePlatforms[5] = {PLA_PC, PLA_XBOX, EPlatform(PLA_PC | PLA_XBOX), PLA_PC, PLA_XBOX};
  psp->sc_ascShaderConfigs.New(5);
  for (INDEX i = 0; i < 5; i++) {
    CShaderConfig &sc = psp->sc_ascShaderConfigs[i];
    sc.sc_plaPlatform = aePlatforms[i];
    CTestShaderArgs *psa = new (mdGetType<CTestShaderArgs>()) CTestShaderArgs;
    psa->tsa_savfAlpha.value = FLOAT(i);
    sc.sc_pspParams = psa;
  }
  // Configurations 1, 2 and 4 carry the Xbox bit, number 2 together with the PC bit, so 0 and 3
  // go. The alphas left must read 1, 2, 4: survivors close up without changing places.
  psp->PrepareForPlatforms(PLA_XBOX);
  ASSERT_EQ(psp->sc_ascShaderConfigs.Count(), 3);
  const FLOAT afKept[3] = {1, 2, 4};
  for (INDEX i = 0; i < 3; i++) {
    CTestShaderArgs *psa = static_cast<CTestShaderArgs *>(psp->sc_ascShaderConfigs[i].sc_pspParams);
    EXPECT_EQ(psa->tsa_savfAlpha.value, afKept[i]);
  }
  // A copy of a configuration owns a block of its own.
  CShaderConfig scCopy = psp->sc_ascShaderConfigs[0];
  EXPECT_NE(scCopy.sc_pspParams, psp->sc_ascShaderConfigs[0].sc_pspParams);
  EXPECT_EQ(static_cast<CTestShaderArgs *>(scCopy.sc_pspParams)->tsa_savfAlpha.value, 1.0f);
}

TEST_F(MaterialsTest, PresetReadFromAFileReportsTheBoneLimit) {
  resCreateMetaFileType();
  CTempTree tt;
  const std::string strPath = "$" + tt.Path("material.mtr");
  {
    CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
    prf->SetFileName(strPath.c_str());
    CShaderPreset *psp = new (mdGetType<CShaderPreset>()) CShaderPreset;
    // Saved as 7 but expected as 255 after loading, so the limit reported by a preset read from a
    // file does not come from the object that was saved.
    psp->mtr_iMaxBoneMatrices = 7;
    psp->sc_ascShaderConfigs.New(1);
    CTestShaderArgs *psa = new (mdGetType<CTestShaderArgs>()) CTestShaderArgs;
    psa->tsa_savfAlpha.value = 0.25f;
    psp->sc_ascShaderConfigs[0].sc_pspParams = psa;
    psp->sc_ascShaderConfigs[0].sc_plaPlatform = PLA_XBOX;
    prf->AddResource(psp, -1);
    mdSaveObjectToFile(strPath.c_str(), CMetaPointer(mdGetType<CResourceFile>(), prf));
    // The saved objects go before the load, so the values checked below come from reading the
    // file.
    memDeleteObject(prf);
  }
  CMetaPointer mp = mdLoadObjectFromFile(strPath.c_str());
  ASSERT_TRUE(mp.IsValid());
  CResourceFile *prf = static_cast<CResourceFile *>(static_cast<CObject *>(mp.mp_pvObject));
  {
    // The inner scope lets this pointer release the preset before the file object that holds it is
    // deleted.
    Ptr<CResource> pres = prf->GetDefaultResource();
    CShaderPreset *psp = dynamic_cast<CShaderPreset *>(pres.Get());
    ASSERT_NE(psp, nullptr);
    EXPECT_EQ(psp->mtr_iMaxBoneMatrices, 255);
    ASSERT_EQ(psp->sc_ascShaderConfigs.Count(), 1);
    EXPECT_EQ(psp->sc_ascShaderConfigs[0].sc_plaPlatform, PLA_XBOX);
    CTestShaderArgs *psa = dynamic_cast<CTestShaderArgs *>(psp->sc_ascShaderConfigs[0].sc_pspParams);
    ASSERT_NE(psa, nullptr);
    EXPECT_EQ(psa->tsa_savfAlpha.value, 0.25f);
  }
  memDeleteObject(prf);
}
