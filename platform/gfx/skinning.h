#pragma once
// Turns a vertex program written for static meshes into its skinned variant:
// a block that blends up to four bone matrices per vertex goes in right after
// the program's constant definitions, and the program's own reads of the
// position, normal and tangent inputs are redirected to the blended results.

#include "core/strings/string.h"

// Registers the skinned program uses. Bone b occupies the three constant
// registers from first + 3 x b (the rows of a 3x4 matrix).
struct ShaderSkinRegisters {
  SLONG ssr_iFirstBoneConstant;
  SLONG ssr_iIndexInput;
  SLONG ssr_iWeightInput;  // -1: none (one weight per vertex needs none)
  SLONG ssr_iPositionInput;
  SLONG ssr_iNormalInput;   // -1: no normal
  SLONG ssr_iTangentInput;  // -1: no tangent
};

// The skinned program; the source unchanged for fewer than one weight per
// vertex; the empty text when a skinned vector finds no free temporary among
// r5 to r11, or for more than four weights (there is no blend for them).
void shaMakeSkinnedProgram(CString &strOut, const CString &strSource, SLONG ctWeights, const ShaderSkinRegisters *pssr);
