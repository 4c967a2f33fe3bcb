/*
 * Checks the argument block of the default shader in two steps: the values a new block holds, and
 * what CopyFrom carries from one block to another. The texture argument is a counted reference, so
 * the copy test also follows the reference count of one shared resource.
 */
#include "engine/render/default_shader_args.h"

#include <gtest/gtest.h>

#include "engine/render/modifier_stack.h"
#include "tests/engine/render/shader_test_support.h"
#include "tests/support/ident_text.h"

namespace {
class ShaderExecDefaultArgsTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterShaderTestTypes(); }
};
}  // namespace

TEST_F(ShaderExecDefaultArgsTest, DefaultsAndNoDefaultShaderYet) {
  CDefaultShaderArgs *pdsa = new (mdGetType<CDefaultShaderArgs>()) CDefaultShaderArgs;
  EXPECT_EQ(pdsa->mdGetDataType(), mdGetType<CDefaultShaderArgs>());
  EXPECT_EQ(pdsa->dsa_savcFrontWire.value, 0xFFEEEEEEu);
  EXPECT_EQ(pdsa->dsa_savcFrontFill.value, 0xFFAAAAAAu);
  // Back colours of 0 have a zero alpha byte, and a colour with zero alpha draws no pass.
  EXPECT_EQ(pdsa->dsa_savcBackWire.value, 0u);
  EXPECT_EQ(pdsa->dsa_savcBackFill.value, 0u);
  EXPECT_EQ(pdsa->dsa_savbUnlit.value, 1);
  EXPECT_TRUE(pdsa->dsa_savColorMap.value == IDENT());
  EXPECT_EQ(pdsa->dsa_savTexture.value.Get(), nullptr);
  EXPECT_TRUE(pdsa->dsa_savUVMap.value == IDENT());
  EXPECT_EQ(pdsa->dsa_savfStretchU.value, 1.0f);
  EXPECT_EQ(pdsa->dsa_savfStretchV.value, 1.0f);
  EXPECT_EQ(pdsa->dsa_savfOffset.value, 0.0f);
  EXPECT_EQ(pdsa->dsa_savfExtra.value, 0.0f);
  delete pdsa;
  // Making and deleting a private block must leave both shared globals null.
  EXPECT_EQ(sha_pshDefaultShader.Get(), nullptr);
  EXPECT_EQ(sha_pdsaDefaultArgs, nullptr);
}

TEST_F(ShaderExecDefaultArgsTest, CopyTakesAllTwelveAndReferencesTheTexture) {
  CTestShader *pshTexture = new (mdGetType<CTestShader>()) CTestShader;
  Ptr<CResource> pTexture = pshTexture;
  {
    // The inner scope destroys both blocks before the last count, while pTexture keeps the
    // resource alive.
    CDefaultShaderArgs dsaSource, dsaTarget;
    // Each argument gets a value unlike its default, and the four colours differ from one another,
    // so a skipped or swapped field shows up below.
    dsaSource.dsa_savcFrontWire.value = 1;
    dsaSource.dsa_savcFrontFill.value = 2;
    dsaSource.dsa_savcBackWire.value = 3;
    dsaSource.dsa_savcBackFill.value = 4;
    dsaSource.dsa_savbUnlit.value = 0;
    dsaSource.dsa_savColorMap.value = Id("Colours");
    dsaSource.dsa_savTexture.value = pTexture;
    dsaSource.dsa_savUVMap.value = Id("Texture");
    dsaSource.dsa_savfStretchU.value = 2.0f;
    dsaSource.dsa_savfStretchV.value = 3.0f;
    dsaSource.dsa_savfOffset.value = 0.5f;
    dsaSource.dsa_savfExtra.value = 7.0f;
    dsaTarget.CopyFrom(dsaSource);
    // Three holders: pTexture, dsaSource and dsaTarget. A copy that took the pointer without a
    // reference would leave 2.
    EXPECT_EQ(pshTexture->GetRefCount(), 3);
    EXPECT_EQ(dsaTarget.dsa_savcFrontWire.value, 1u);
    EXPECT_EQ(dsaTarget.dsa_savcFrontFill.value, 2u);
    EXPECT_EQ(dsaTarget.dsa_savcBackWire.value, 3u);
    EXPECT_EQ(dsaTarget.dsa_savcBackFill.value, 4u);
    EXPECT_EQ(dsaTarget.dsa_savbUnlit.value, 0);
    EXPECT_TRUE(dsaTarget.dsa_savColorMap.value == Id("Colours"));
    EXPECT_EQ(dsaTarget.dsa_savTexture.value.Get(), pshTexture);
    EXPECT_TRUE(dsaTarget.dsa_savUVMap.value == Id("Texture"));
    EXPECT_EQ(dsaTarget.dsa_savfStretchU.value, 2.0f);
    EXPECT_EQ(dsaTarget.dsa_savfStretchV.value, 3.0f);
    EXPECT_EQ(dsaTarget.dsa_savfOffset.value, 0.5f);
    EXPECT_EQ(dsaTarget.dsa_savfExtra.value, 7.0f);
  }
  // Both blocks released their references when they went.
  EXPECT_EQ(pshTexture->GetRefCount(), 1);
}
