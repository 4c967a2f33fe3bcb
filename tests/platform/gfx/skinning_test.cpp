/*
 * Checks the text rewriting that turns a vertex program into a skinned one. Each test sends a
 * small program, a weight count and a set of register numbers through Skinned, then compares the
 * text that comes back, whole or in pieces. The expected output has a block after the definitions
 * that loads or blends bone matrix rows into r2 to r4 and puts the skinned vectors into free
 * temporaries, which then replace the old inputs in the body. That block names constant c255, so
 * the fixture pins the global constant count at 256 and restores it afterwards.
 */
#include "platform/gfx/skinning.h"

#include "platform/gfx/gfx_api.h"

#include <gtest/gtest.h>

#include <string>

namespace {
class SkinningTest : public ::testing::Test {
protected:
  INDEX st_ctKeptConstants = 0;
  void SetUp(void) override {
    st_ctKeptConstants = gfx_gcCapabilities.gc_ctVertexConstants;
    gfx_gcCapabilities.gc_ctVertexConstants = 256;
  }
  void TearDown(void) override { gfx_gcCapabilities.gc_ctVertexConstants = st_ctKeptConstants; }

  // The output string starts with junk, so a refused program that compares equal to an empty
  // string proves the output was cleared and not merely left alone.
  static std::string Skinned(const CHAR *strSource, SLONG ctWeights, const ShaderSkinRegisters &ssr) {
    CString strOut("left over");
    shaMakeSkinnedProgram(strOut, CString(strSource), ctWeights, &ssr);
    return strOut.Text();
  }
};

// In order: the first constant of the bone matrices, then the inputs for bone indices, weights,
// position, normal and tangent. So 17 turns up in c[a0.x +17] and 4 in v4. A value of -1 means
// there is no such input.
const ShaderSkinRegisters ssrPositionOnly = {17, 4, -1, 0, -1, -1};
const ShaderSkinRegisters ssrWithNormal = {17, 4, -1, 0, 1, -1};

// One weight needs no blending: the three matrix rows are copied straight into r2 to r4 and no
// weight input is read. The position lands in r5, its w taken from c255.x, which is 1.0.
const CHAR *const strOneWeightPosition =
    "def  c255, 1.0, 0.5, 0.0, 765.01 \n"
    "mul  r0.x, v4.x, c255.w \n"
    "mov  a0.x, r0.x \n"
    "mov  r2, c[a0.x +17] \n"
    "mov  r3, c[a0.x +18] \n"
    "mov  r4, c[a0.x +19] \n"
    "dp4  r5.x, v0, r2 \n"
    "dp4  r5.y, v0, r3 \n"
    "dp4  r5.z, v0, r4 \n"
    "mov  r5.w, c255.x \n";
}  // namespace

TEST_F(SkinningTest, OneWeightPositionGoesAfterTheDefinitions) {
  const std::string strExpected =
      std::string("ZVvs.1.1 \ndef    c0, 0.0, 0.5, 1.0, 3.0 \n") + strOneWeightPosition + "m4x4 oPos, r5, c1 \n";
  EXPECT_EQ(Skinned("ZVvs.1.1 \ndef    c0, 0.0, 0.5, 1.0, 3.0 \nm4x4 oPos, v0, c1 \n", 1, ssrPositionOnly),
            strExpected);
}

// The search starts at r5, and a register counts as used only as a whole token: r50 and xr5 do not
// block r5, but r5.x does, as the dot ends the name. With r5, r6 and r7 taken the position goes to
// r8.
TEST_F(SkinningTest, TemporaryIsTheFirstUnusedWholeToken) {
  const struct {
    const CHAR *strBody;
    const CHAR *strExpectedTemp;
  } acases[] = {
      {"mov  r5, v0 \n", "r6"},
      {"mov  r50, v0 \n", "r5"},
      {"mov  xr5, v0 \n", "r5"},
      {"mov  r5.x, v0 \nmov  r6, r7 \n", "r8"},
      {"mov  r5, r6 \nmov  r7, r8 \nmov  r9, r10 \n", "r11"},
  };
  for (const auto &c : acases) {
    const std::string strOut = Skinned((std::string("def c0, 0, 0, 0, 0 \n") + c.strBody).c_str(), 1, ssrPositionOnly);
    EXPECT_NE(strOut.find(std::string("dp4  ") + c.strExpectedTemp + ".x, v0, r2 \n"), std::string::npos) << c.strBody;
  }
}

// The position takes r5 first, so the normal gets r6, whose w is scratch for the inverse length.
// In the body v1.x becomes r6.x, while v10 must stay, since v1 is just its beginning.
TEST_F(SkinningTest, NormalIsRedirectedToTheSecondTemporary) {
  const std::string strOut =
      Skinned("def  c0, 0, 0, 0, 0 \nmov  r0, v1.x \nadd  r0, v1, v10 \nm4x4 oPos, v0, c1 \n", 1, ssrWithNormal);
  const std::string strNormal =
      "dp3  r6.x, v1, r2 \n"
      "dp3  r6.y, v1, r3 \n"
      "dp3  r6.z, v1, r4 \n"
      "dp3  r6.w, r6, r6 \n"
      "rsq  r6.w, r6.w \n"
      "mul  r6.xyz, r6, r6.w \n";
  EXPECT_EQ(strOut, std::string("def  c0, 0, 0, 0, 0 \n") + strOneWeightPosition + strNormal +
                        "mov  r0, r6.x \nadd  r0, r6, v10 \nm4x4 oPos, r5, c1 \n");
}

TEST_F(SkinningTest, InsertionPointFollowsTheDefinitions) {
  const struct {
    const CHAR *strBefore;
    const CHAR *strAfter;
  } acases[] = {
      // No definition at all: the block ends the program.
      {"ZVvs.1.1 \nm4x4 oPos, r5, c1 \n", ""},
      // A comment and an empty line after the definitions stay before the block.
      {"ZVvs.1.1 \n// header comment\ndef c0, 1, 1, 1, 1 \n  DEF\tc9, 0, 0, 0, 0 \n\n  // comment\n",
       "  m4x4 oPos, r5, c1 \n"},
      // "default" is an instruction, not a definition.
      {"def c0, 1, 1, 1, 1 \n", "default r0 \nm4x4 oPos, r5, c1 \n"},
  };
  for (const auto &c : acases) {
    // The source is the expected text with r5 turned back into v0. In the first case that line
    // stands before the block, so text ahead of the insertion point has to be rewritten too.
    std::string strSource = std::string(c.strBefore) + c.strAfter;
    const size_t iPos = strSource.find("r5, c1");
    strSource.replace(iPos, 2, "v0");
    EXPECT_EQ(Skinned(strSource.c_str(), 1, ssrPositionOnly),
              std::string(c.strBefore) + strOneWeightPosition + c.strAfter)
        << strSource;
  }
}

TEST_F(SkinningTest, MoreWeightsBlendAllBonesAndTheTangent) {
  const ShaderSkinRegisters ssr = {20, 4, 3, 0, 1, 2};
  const std::string strOut = Skinned("def c0, 0, 0, 0, 0 \nmov  r0, v2.w \nm4x4 oPos, v0, c1 \n", 4, ssr);
  // Four weights are stored as three: dp3 with c255.x sums x, y and z, and the fourth is 1 minus
  // that sum, so 0.5, 0.25 and 0.125 leave 0.125. The tangent's w is copied across before
  // normalizing, which therefore uses r0.w as scratch.
  const CHAR *const astrExpected[] = {
      "def  c255, 1.0, 0.5, 0.0, 765.01 \nmul  r0, v4, c255.w \nmov  r1.xyz, v3 \n",
      "dp3  r1.w,  r1,   c255.x \nadd  r1.w, -r1.w, c255.x \nmov  a0.x, r0.x \nmul  r2, r1.x, c[a0.x +20] \n",
      "mov  a0.x, r0.z \nmad  r2, r1.z, c[a0.x +20], r2 \n",
      "mov  a0.x, r0.w \nmad  r2, r1.w, c[a0.x +20], r2 \nmad  r3, r1.w, c[a0.x +21], r3 \n"
      "mad  r4, r1.w, c[a0.x +22], r4 \ndp4  r5.x, v0, r2 \n",
      "dp3  r7.x, v2, r2 \n",
      "mov  r7.w, v2.w \ndp3  r0.w, r7, r7 \nrsq  r0.w, r0.w \nmul  r7.xyz, r7, r0.w \nmov  r0, r7.w \n",
  };
  for (const CHAR *str : astrExpected) EXPECT_NE(strOut.find(str), std::string::npos) << str;

  const std::string strTwo = Skinned("def c0, 0, 0, 0, 0 \nm4x4 oPos, v0, c1 \n", 2, ssr);
  EXPECT_NE(strTwo.find("mul  r0.xy, v4.xy, c255.w \nmov  r1.x, v3.x \nadd  r1.y, -r1.x, c255.x \n"),
            std::string::npos);
  // Two weights mean two bones, so a third index must not be read.
  EXPECT_EQ(strTwo.find("r0.z"), std::string::npos);
  const std::string strThree = Skinned("def c0, 0, 0, 0, 0 \nm4x4 oPos, v0, c1 \n", 3, ssr);
  EXPECT_NE(strThree.find("mov  r1.xy, v3.xy \nadd  r1.z,  r1.x,  r1.y \nadd  r1.z, -r1.z, c255.x \n"),
            std::string::npos);
  // The dp4 straight after the third bone's last row shows that no fourth bone is blended.
  EXPECT_NE(strThree.find("mad  r4, r1.z, c[a0.x +22], r4 \ndp4"), std::string::npos);
}

// A tangent is skinned only along with a normal: with the normal at -1, v2 stays in the body and
// no normalization appears.
TEST_F(SkinningTest, TangentWithoutNormalIsNotSkinned) {
  const ShaderSkinRegisters ssr = {17, 4, -1, 0, -1, 2};
  const std::string strOut = Skinned("def c0, 0, 0, 0, 0 \nmov r0, v2 \nm4x4 oPos, v0, c1 \n", 1, ssr);
  EXPECT_NE(strOut.find("mov r0, v2 \n"), std::string::npos);
  EXPECT_EQ(strOut.find("rsq"), std::string::npos);
}

TEST_F(SkinningTest, UnskinnableProgramsGiveTheSourceOrNothing) {
  const CHAR *strSource = "def c0, 0, 0, 0, 0 \nm4x4 oPos, v0, c1 \n";
  // Zero or fewer weights hand the source back unchanged, while five are refused with an empty
  // result.
  EXPECT_EQ(Skinned(strSource, 0, ssrPositionOnly), strSource);
  EXPECT_EQ(Skinned(strSource, -3, ssrPositionOnly), strSource);
  EXPECT_EQ(Skinned(strSource, 5, ssrPositionOnly), "");
  // r5 to r11 all in use: the position finds no temporary.
  EXPECT_EQ(Skinned("def c0, 0, 0, 0, 0 \nmov r5, r6 \nmov r7, r8 \nmov r9, r10 \nmov r11, v0 \n", 1, ssrPositionOnly),
            "");
  // Only r11 left: the position gets it, the normal none.
  EXPECT_EQ(Skinned("def c0, 0, 0, 0, 0 \nmov r5, r6 \nmov r7, r8 \nmov r9, r10 \nmov r0, v0 \n", 1, ssrWithNormal),
            "");
  EXPECT_EQ(Skinned("", 1, ssrPositionOnly), strOneWeightPosition);
}
