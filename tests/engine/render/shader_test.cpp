/*
 * Checks shader argument values, the modifiers that override them, the stack on which modifier
 * lists are pushed, and the service that registers the shader file type. The stack tests follow a
 * draw: push the outer and inner lists, apply them to an argument block, then pop both. Applying
 * either leaves the caller's block in place or redirects the pointer to the shader's scratch block
 * with the bindings written in. The modifier stack and the animation time are global, so the
 * fixture restores both after each test.
 */
#include "engine/render/shader.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/memory/memory.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "engine/model/anim_time.h"
#include "engine/render/graph.h"
#include "engine/render/modifier_stack.h"
#include "tests/engine/render/shader_test_support.h"
#include "tests/support/ident_text.h"

namespace {
// Allocates with the object's own data type; tests release such objects with memDeleteObject
// unless they hand them to an owner.
template <class T> T *New(void) { return new (mdGetType<T>()) T; }

// The modifier takes psav over, so callers pass a fresh value and don't delete it themselves.
CConstantShaderModifier *Constant(const char *strSrc, const char *strDst, CShaderArgumentValue *psav) {
  CConstantShaderModifier *pcsm = New<CConstantShaderModifier>();
  pcsm->csm_idSrc = Id(strSrc);
  pcsm->csm_idDst = Id(strDst);
  pcsm->csm_psav = psav;
  return pcsm;
}

CShaderArgValFLOAT *Float(FLOAT f) {
  CShaderArgValFLOAT *p = New<CShaderArgValFLOAT>();
  p->value = f;
  return p;
}

class ShaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Has to come before the first New of a test type, which looks up that type's data; repeated
    // calls return at once.
    RegisterShaderTestTypes();
    tmOld = anmGetCurrentTime();
  }
  // Pops whatever a test that stopped at a failed assertion left behind, so the next one starts
  // with an empty stack.
  void TearDown() override {
    while (shaGetModifierStack().Count() > 0) shaPopShaderModifiers();
    anmSetCurrentTime(tmOld);
  }
  Time tmOld;
};

// The empty subclasses only sort the tests into suites by subject.
class ShaderArgsTest : public ShaderTest {};
class ShaderModifierTest : public ShaderTest {};
class ModifierStackTest : public ShaderTest {};
class ShaderServiceTest : public ShaderTest {};

TEST_F(ShaderArgsTest, ValuesCopyAndCloneByClass) {
  CShaderArgValDepthCmp *pdc = New<CShaderArgValDepthCmp>();
  CShaderArgValBlendType *pbt = New<CShaderArgValBlendType>();
  CShaderArgValGradient *pgv = New<CShaderArgValGradient>();
  CShaderArgValMatrix44f *pmv = New<CShaderArgValMatrix44f>();
  EXPECT_EQ(pdc->value, GFX_LESS_EQUAL);
  EXPECT_EQ(pbt->value, GFU_BT_OPAQUE);
  EXPECT_EQ(CShaderArgValCOLOR().value, 0xFFFFFFFFu);
  EXPECT_EQ(pgv->value.GetColorAt(0.5f), 0xFFFFFFFFu);
  for (FLOAT f : pmv->value.m) EXPECT_EQ(f, 0.0f);
  // Makes the gradient differ from a new one, so that the comparison with the clone can't pass on
  // default values.
  pgv->value.AddKeyFrame(1.0f, 0xFF000000);
  CShaderArgumentValue *pClone = pgv->Clone();
  // Clone returns the base type, so the exact class is confirmed before the cast below.
  EXPECT_EQ(pClone->mdGetDataType(), mdGetType<CShaderArgValGradient>());
  EXPECT_TRUE(static_cast<CShaderArgValGradient *>(pClone)->value.IsEqual(pgv->value));
  // The data type names the value type exactly.
  EXPECT_NE(mdGetType<CShaderArgValUVMap>(), mdGetType<CShaderArgValColorMap>());
  for (CObject *pobj : std::initializer_list<CObject *>{pdc, pbt, pgv, pmv, pClone}) memDeleteObject(pobj);
}

TEST_F(ShaderArgsTest, ShaderListMovesTheLastIntoAFreedSlot) {
  // Positions are taken relative to this count because the list is global and may already hold
  // other shaders. Deleting the first of 0, 1, 2 gives 2, 1: the last entry fills the gap and the
  // order is not kept.
  const INDEX ct = shaGetShaderList().Count();
  CTestShader *psh0 = New<CTestShader>();
  CTestShader *psh1 = New<CTestShader>();
  CTestShader *psh2 = New<CTestShader>();
  memDeleteObject(psh0);
  ASSERT_EQ(shaGetShaderList().Count(), ct + 2);
  EXPECT_EQ(shaGetShaderList()[ct], psh2);
  EXPECT_EQ(shaGetShaderList()[ct + 1], psh1);
  memDeleteObject(psh1);
  memDeleteObject(psh2);
  EXPECT_EQ(shaGetShaderList().Count(), ct);
}

TEST_F(ShaderModifierTest, CopiesAndCloneOwnTheirValues) {
  CConstantShaderModifier *pcsm = Constant("a", "b", Float(2.0f));
  CConstantShaderModifier *pcsmCopy = static_cast<CConstantShaderModifier *>(pcsm->Clone());
  EXPECT_NE(pcsmCopy->csm_psav, pcsm->csm_psav);
  EXPECT_EQ(pcsmCopy->csm_idDst, Id("b"));
  CFloatGraphShaderModifier *pfg = New<CFloatGraphShaderModifier>();
  ASSERT_NE(pfg->fgsm_pgrGraph, nullptr);
  EXPECT_EQ(pfg->fgsm_pgrGraph->mdGetDataType(), mdGetType<CValueGraph>());
  // The modifier comes with a graph of its own, which must be deleted before the pointer is
  // overwritten.
  grDeleteGraph(pfg->fgsm_pgrGraph);
  pfg->fgsm_pgrGraph = New<CStepUpGraph>();
  pfg->fgsm_pgrGraph->SetStretchX(2.0f);
  pfg->fgsm_fLoopPeriod = 3.0f;
  CFloatGraphShaderModifier *pfgCopy = static_cast<CFloatGraphShaderModifier *>(pfg->Clone());
  // Deleted before the copy is examined, so the checks below hold only if the clone has its own
  // graph.
  memDeleteObject(pfg);
  ASSERT_NE(pfgCopy->fgsm_pgrGraph, nullptr);
  // A stretch of 2 along x halves the position: 0.5 / 2 = 0.25.
  EXPECT_EQ(pfgCopy->fgsm_pgrGraph->GetValue(0.5f), 0.25f);
  EXPECT_EQ(pfgCopy->fgsm_fLoopPeriod, 3.0f);

  CShaderModifierList sml;
  // An empty list clones to null, so callers must be ready for a null result.
  EXPECT_EQ(sml.Clone(), nullptr);
  sml.sml_csmModifiers.Add(pcsm);
  sml.sml_csmModifiers.Add(pfgCopy);
  CShaderModifierList *psml = sml.Clone();
  ASSERT_EQ(psml->sml_csmModifiers.Count(), 2);
  EXPECT_EQ(psml->sml_csmModifiers[1]->mdGetDataType(), mdGetType<CFloatGraphShaderModifier>());
  // The caller owns the cloned list. The modifiers added to sml are not deleted here; pcsmCopy was
  // never added and therefore is.
  delete psml;
  memDeleteObject(pcsmCopy);
}

TEST_F(ShaderModifierTest, LoopPhaseOfTheAnimationTime) {
  anmSetCurrentTime(Time::FromSeconds(3.5f));
  // 3.5 s is one full period of 2 s plus 1.5 s, and 1.5 / 2 = 0.75.
  EXPECT_FLOAT_EQ(shaGetLoopPhase(2.0f), 0.75f);
  // A period of zero or less means no loop and gives phase 0 instead of a division.
  EXPECT_EQ(shaGetLoopPhase(0.0f), 0.0f);
  EXPECT_EQ(shaGetLoopPhase(-1.0f), 0.0f);
  // The upper 32 bits hold whole seconds and the lower 32 the fraction, where 0x80000000 is one
  // half. With a period of 3 s, 33333 loops take 99999 s, leaving 1.5 s and a phase of 0.5.
  anmSetCurrentTime(Time(SQUAD(100000) << 32 | 0x80000000));  // 100000.5 s
  EXPECT_FLOAT_EQ(shaGetLoopPhase(3.0f), (100000.5f - 3.0f * 33333.0f) / 3.0f);
}

// One shaded draw's modifier work, as the graphics library does it.
struct StackCase {
  const char *strName;
  // Adds modifiers to the two levels; smlOuter is pushed first and smlInner on top of it.
  std::function<void(CShaderModifierList &smlOuter, CShaderModifierList &smlInner)> pfFill;
  BOOL bForeignBlock;
  BOOL bScratchUsed;
  // Compared only when bScratchUsed is set, so the value in the row without modifiers has no
  // effect.
  FLOAT fAlpha;
};

TEST_F(ModifierStackTest, BindingsReachTheScratchBlock) {
  const StackCase asc[] = {
      {"empty level leaves the block", [](CShaderModifierList &, CShaderModifierList &) {}, FALSE, FALSE, 0.5f},
      {"outer level wins",
       [](CShaderModifierList &o, CShaderModifierList &i) {
         // Both levels bind the same member, and the outer 1.0 must beat the inner 2.0.
         o.sml_csmModifiers.Add(Constant("", "tsa_savfAlpha", Float(1.0f)));
         i.sml_csmModifiers.Add(Constant("", "tsa_savfAlpha", Float(2.0f)));
       },
       FALSE, TRUE, 1.0f},
      {"type mismatch ignored",
       [](CShaderModifierList &o, CShaderModifierList &) {
         // A colour can't go into a float member, so alpha keeps the caller's 0.5 although the
         // scratch block is used.
         o.sml_csmModifiers.Add(Constant("", "tsa_savfAlpha", New<CShaderArgValCOLOR>()));
       },
       FALSE, TRUE, 0.5f},
      {"rename by source",
       [](CShaderModifierList &o, CShaderModifierList &i) {
         // The outer level gives "Opacity" the value 3.0, and the inner modifier passes its source
         // "Opacity" on to the alpha member. The inner constant 4.0 gives way because the source
         // is bound.
         o.sml_csmModifiers.Add(Constant("", "Opacity", Float(3.0f)));
         i.sml_csmModifiers.Add(Constant("Opacity", "tsa_savfAlpha", Float(4.0f)));
       },
       FALSE, TRUE, 3.0f},
      {"foreign block class",
       [](CShaderModifierList &o, CShaderModifierList &) {
         // The name matches no member. With a foreign block the scratch starts from the shader's
         // defaults, so alpha is 0.25 and not the foreign 9.0.
         o.sml_csmModifiers.Add(Constant("", "Unused", Float(1.0f)));
       },
       TRUE, TRUE, 0.25f},
      {"phase of a float graph",
       [](CShaderModifierList &o, CShaderModifierList &) {
         CFloatGraphShaderModifier *pfg = New<CFloatGraphShaderModifier>();
         grDeleteGraph(pfg->fgsm_pgrGraph);
         pfg->fgsm_pgrGraph = New<CStepUpGraph>();
         pfg->fgsm_idDst = Id("tsa_savfAlpha");
         // At 3.5 s the phase is 0.75, and the unstretched graph returns it unchanged.
         pfg->fgsm_fLoopPeriod = 2.0f;
         o.sml_csmModifiers.Add(pfg);
       },
       FALSE, TRUE, 0.75f},
  };
  anmSetCurrentTime(Time::FromSeconds(3.5f));
  for (const StackCase &sc : asc) {
    SCOPED_TRACE(sc.strName);
    CTestShader *psh = New<CTestShader>();
    // Default 0.25, own 0.5 and foreign 9.0 all differ, so the resulting alpha tells which block
    // it came from.
    static_cast<CTestShaderArgs *>(psh->sh_psaDefault)->tsa_savfAlpha.value = 0.25f;
    CTestDerivedShaderArgs *psaOwn = New<CTestDerivedShaderArgs>();
    psaOwn->tsa_savfAlpha.value = 0.5f;
    psaOwn->tdsa_savslPasses.value = 3;
    CTestForeignShaderArgs *psaForeign = New<CTestForeignShaderArgs>();
    psaForeign->tsa_savfAlpha.value = 9.0f;
    CShaderModifierList smlOuter, smlInner;
    sc.pfFill(smlOuter, smlInner);

    CShaderArgs *psaGiven = sc.bForeignBlock ? static_cast<CShaderArgs *>(psaForeign) : psaOwn;
    // A separate pointer, because applying the modifiers may redirect it; psaGiven keeps the
    // original for comparison.
    CShaderArgs *psa = psaGiven;
    shaPushShaderModifiers(&smlOuter);
    shaPushShaderModifiers(&smlInner);
    shaApplyShaderModifiers(psh, psa);
    EXPECT_EQ(psa == psh->sh_psaScratch, bool(sc.bScratchUsed));
    if (sc.bScratchUsed) {
      EXPECT_EQ(static_cast<CTestShaderArgs *>(psa)->tsa_savfAlpha.value, sc.fAlpha);
      // Members of the derived class come along.
      EXPECT_EQ(static_cast<CTestDerivedShaderArgs *>(psa)->tdsa_savslPasses.value, sc.bForeignBlock ? 0 : 3);
    } else {
      EXPECT_EQ(psa, psaGiven);
    }
    shaPopShaderModifiers();
    shaPopShaderModifiers();
    EXPECT_EQ(shaGetModifierStack().Count(), 0);
    memDeleteObject(psh);
    memDeleteObject(psaOwn);
    memDeleteObject(psaForeign);
  }
}

TEST_F(ModifierStackTest, NullListsAndEmptyStack) {
  shaPopShaderModifiers();  // nothing to pop
  EXPECT_EQ(shaGetModifierStack().Count(), 0);
  CShaderArgValFLOAT savf;
  // Setting a value needs a level to hold it; the same call after the push below does take effect.
  shaSetModifierValue(IDENT(), Id("x"), &savf);  // no level: nothing happens
  shaPushShaderModifiers(nullptr);
  EXPECT_EQ(shaGetModifierStack().Count(), 1);
  shaSetModifierValue(IDENT(), Id("x"), &savf);
  shaPushShaderModifiers(nullptr);
  // Pushing null still adds a level, so each push needs its pop, and the new level inherits the
  // binding of "x".
  ASSERT_EQ(shaGetModifierStack()[1].Count(), 1);  // a copy of the level below
  shaPopShaderModifiers();
  shaPopShaderModifiers();
  EXPECT_EQ(shaGetModifierStack().Count(), 0);
}

TEST_F(ShaderServiceTest, ApplicationLevelElevenRegistersTheFileType) {
  const IDENT idGroup = IDENT::FromText("Group.Application");
  CResourceBrowseInfo rbi;
  svcSetGroupRunLevel(idGroup, 10);
  EXPECT_FALSE(resFindFileType("CShader", rbi, FALSE));
  svcSetGroupRunLevel(idGroup, 11);
  ASSERT_TRUE(resFindFileType("CShader", rbi, FALSE));
  EXPECT_EQ(rbi.rbi_strDescription, "Shaders");
  EXPECT_STREQ(rbi.rbi_strPatterns.Text(), "");
  EXPECT_EQ(rbi.rbi_strCreatableClasses, "CShader");
  EXPECT_EQ(rbi.rbi_strDisplayName, "Shader");
  // Dropping below level 11 must take the registration back, not just stop new ones.
  svcSetGroupRunLevel(idGroup, 10);
  EXPECT_FALSE(resFindFileType("CShader", rbi, FALSE));
  svcSetGroupRunLevel(idGroup, -1);

  CMetaGlobal *pmg = mdFindMetaGlobal("sha_ctMaxPrimitives");
  ASSERT_NE(pmg, nullptr);
  EXPECT_EQ(sha_ctMaxPrimitives, -1);
  EXPECT_EQ(sha_iRenderingMode, -1);
  EXPECT_NE(mdFindMetaGlobal("sha_bWireOverlay"), nullptr);
  EXPECT_EQ(sha_bWireOverlay, FALSE);
}
}  // namespace
