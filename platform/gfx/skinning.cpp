#include "platform/gfx/skinning.h"

#include "platform/gfx/gfx_api.h"

#include <cstring>

namespace {

// Every template line ends with a blank and a line feed, as the programs the
// templates go into are written.
const CHAR *const strBlendHead = "def  cLast, 1.0, 0.5, 0.0, 765.01 \n";

const CHAR *const strBlend1 =
    "mul  r0.x, vInIdx.x, cLast.w \n"
    "mov  a0.x, r0.x \n"
    "mov  r2, c[a0.x +cOfs0] \n"
    "mov  r3, c[a0.x +cOfs1] \n"
    "mov  r4, c[a0.x +cOfs2] \n";

// Weighting of bones x and y, shared by the two-, three- and four-weight blends.
const CHAR *const strWeightXY =
    "mov  a0.x, r0.x \n"
    "mul  r2, r1.x, c[a0.x +cOfs0] \n"
    "mul  r3, r1.x, c[a0.x +cOfs1] \n"
    "mul  r4, r1.x, c[a0.x +cOfs2] \n"
    "mov  a0.x, r0.y \n"
    "mad  r2, r1.y, c[a0.x +cOfs0], r2 \n"
    "mad  r3, r1.y, c[a0.x +cOfs1], r3 \n"
    "mad  r4, r1.y, c[a0.x +cOfs2], r4 \n";

const CHAR *const strWeightZ =
    "mov  a0.x, r0.z \n"
    "mad  r2, r1.z, c[a0.x +cOfs0], r2 \n"
    "mad  r3, r1.z, c[a0.x +cOfs1], r3 \n"
    "mad  r4, r1.z, c[a0.x +cOfs2], r4 \n";

const CHAR *const strWeightW =
    "mov  a0.x, r0.w \n"
    "mad  r2, r1.w, c[a0.x +cOfs0], r2 \n"
    "mad  r3, r1.w, c[a0.x +cOfs1], r3 \n"
    "mad  r4, r1.w, c[a0.x +cOfs2], r4 \n";

const CHAR *const strBlend2Head =
    "mul  r0.xy, vInIdx.xy, cLast.w \n"
    "mov  r1.x, vInWgh.x \n"
    "add  r1.y, -r1.x, cLast.x \n";

const CHAR *const strBlend3Head =
    "mul  r0.xyz, vInIdx.xyz, cLast.w \n"
    "mov  r1.xy, vInWgh.xy \n"
    "add  r1.z,  r1.x,  r1.y \n"
    "add  r1.z, -r1.z, cLast.x \n";

const CHAR *const strBlend4Head =
    "mul  r0, vInIdx, cLast.w \n"
    "mov  r1.xyz, vInWgh \n"
    "dp3  r1.w,  r1,   cLast.x \n"
    "add  r1.w, -r1.w, cLast.x \n";

struct SkinnedVector {
  const CHAR *sv_strInput;   // placeholder of the input register
  const CHAR *sv_strOutput;  // placeholder of the chosen temporary
  const CHAR *sv_strBlock;
};

const SkinnedVector asvVectors[3] = {
    {"vInPos", "rOutPos",
     "dp4  rOutPos.x, vInPos, r2 \n"
     "dp4  rOutPos.y, vInPos, r3 \n"
     "dp4  rOutPos.z, vInPos, r4 \n"
     "mov  rOutPos.w, cLast.x \n"},
    {"vInNor", "rOutNor",
     "dp3  rOutNor.x, vInNor, r2 \n"
     "dp3  rOutNor.y, vInNor, r3 \n"
     "dp3  rOutNor.z, vInNor, r4 \n"
     "dp3  rOutNor.w, rOutNor, rOutNor \n"
     "rsq  rOutNor.w, rOutNor.w \n"
     "mul  rOutNor.xyz, rOutNor, rOutNor.w \n"},
    {"vInTan", "rOutTan",
     "dp3  rOutTan.x, vInTan, r2 \n"
     "dp3  rOutTan.y, vInTan, r3 \n"
     "dp3  rOutTan.z, vInTan, r4 \n"
     "mov  rOutTan.w, vInTan.w \n"
     "dp3  r0.w, rOutTan, rOutTan \n"
     "rsq  r0.w, r0.w \n"
     "mul  rOutTan.xyz, rOutTan, r0.w \n"},
};

constexpr SLONG iFirstFreeTemporary = 5;
constexpr SLONG iLastFreeTemporary = 11;

BOOL IsLetterOrDigit(CHAR ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

// Offset of the first occurrence of strName from iFrom on that stands as a
// token of its own (no letter or digit touching it on either side), or -1.
INDEX FindToken(const CHAR *strText, INDEX iFrom, const CHAR *strName) {
  const INDEX ctName = strLen(strName);
  const INDEX ctText = strLen(strText);
  for (INDEX i = iFrom; i + ctName <= ctText; i++) {
    if (strncmp(strText + i, strName, size_t(ctName)) != 0) continue;
    const BOOL bJoinedBefore = i > 0 && IsLetterOrDigit(strText[i - 1]);
    const BOOL bJoinedAfter = IsLetterOrDigit(strText[i + ctName]);
    if (!bJoinedBefore && !bJoinedAfter) return i;
  }
  return -1;
}

// Redirects every whole-token read of one input register to a temporary.
// A plain text search would also rewrite "v10" when looking for "v1".
void ReplaceToken(CString &str, const CHAR *strFind, const CHAR *strReplace) {
  const INDEX ctFind = strLen(strFind);
  const INDEX ctReplace = strLen(strReplace);
  for (INDEX iResume = 0;;) {
    const INDEX iFound = FindToken(str, iResume, strFind);
    if (iFound < 0) return;
    strDeleteRange(str, iFound, ctFind);
    strInsertTextAt(str, iFound, strReplace);
    iResume = iFound + ctReplace;
  }
}

CString Numbered(const CHAR *strLetter, SLONG iNumber) { return strConcatTextString(strLetter, strFromIndex(iNumber)); }

// The next number from iCandidate to r11 whose "r<n>" the source never uses
// as a token, or -1.
SLONG FindFreeTemporary(const CString &strSource, SLONG iCandidate) {
  for (SLONG iReg = iCandidate; iReg <= iLastFreeTemporary; iReg++) {
    if (FindToken(strSource, 0, Numbered("r", iReg)) < 0) return iReg;
  }
  return -1;
}

BOOL IsDefinitionLine(const CString &strLine) {
  if (strLine.Length() < 3) return FALSE;
  const CString strHead = strToLowerCopy(strLeft(strLine, 3));
  return strHead == "def" && !IsLetterOrDigit(strLine.CharAt(3));
}

// Start of the first line after the definitions that is neither a comment nor
// a definition; the end of the text when there is none.
INDEX FindInsertionPoint(const CString &strSource) {
  const INDEX ctText = strSource.Length();
  BOOL bDefinitionSeen = FALSE;
  for (INDEX iLine = 0; iLine < ctText;) {
    INDEX iEnd = iLine;
    while (iEnd < ctText && strSource.CharAt(iEnd) != '\n') iEnd++;
    CString strLine = strMid(strSource, iLine, iEnd - iLine);
    strTrimSpaces(strLine);
    if (!strLine.IsEmpty() && strncmp(strLine, "//", 2) != 0) {
      if (IsDefinitionLine(strLine)) {
        bDefinitionSeen = TRUE;
      } else if (bDefinitionSeen) {
        return iLine;
      }
    }
    iLine = iEnd + 1;
  }
  return ctText;
}

const CHAR *BlendTemplate(SLONG ctWeights, CString &strBlock) {
  strBlock = strBlendHead;
  switch (ctWeights) {
    case 1: strBlock += strBlend1; break;
    case 2:
      strBlock += strBlend2Head;
      strBlock += strWeightXY;
      break;
    case 3:
      strBlock += strBlend3Head;
      strBlock += strWeightXY;
      strBlock += strWeightZ;
      break;
    case 4:
      strBlock += strBlend4Head;
      strBlock += strWeightXY;
      strBlock += strWeightZ;
      strBlock += strWeightW;
      break;
    default: return nullptr;
  }
  return strBlock;
}

}  // namespace

void shaMakeSkinnedProgram(CString &strOut, const CString &strSource, SLONG ctWeights,
                           const ShaderSkinRegisters *pssr) {
  if (ctWeights < 1) {
    strOut = strSource;
    return;
  }
  CString strBlock;
  if (BlendTemplate(ctWeights, strBlock) == nullptr) {
    strOut.Clear();
    return;
  }

  // Without a normal the tangent is not skinned either.
  const SLONG aiInputs[3] = {pssr->ssr_iPositionInput, pssr->ssr_iNormalInput, pssr->ssr_iTangentInput};
  INDEX ctVectors = 2 + (pssr->ssr_iTangentInput >= 0 ? 1 : 0);
  if (pssr->ssr_iNormalInput < 0) ctVectors--;

  SLONG aiTemporaries[3] = {-1, -1, -1};
  SLONG iCandidate = iFirstFreeTemporary;
  for (INDEX iVector = 0; iVector < ctVectors; iVector++) {
    aiTemporaries[iVector] = FindFreeTemporary(strSource, iCandidate);
    if (aiTemporaries[iVector] >= 0) iCandidate = aiTemporaries[iVector] + 1;
  }

  CString strProgram = strSource;
  for (INDEX iVector = 0; iVector < ctVectors; iVector++) {
    if (aiInputs[iVector] < 0) continue;
    if (aiTemporaries[iVector] < 0) {
      strOut.Clear();
      return;
    }
    const SkinnedVector &sv = asvVectors[iVector];
    const CString strInput = Numbered("v", aiInputs[iVector]);
    const CString strTemp = Numbered("r", aiTemporaries[iVector]);
    ReplaceToken(strProgram, strInput, strTemp);
    strBlock += sv.sv_strBlock;
    strReplaceAllExact(strBlock, sv.sv_strInput, strInput);
    strReplaceAllExact(strBlock, sv.sv_strOutput, strTemp);
  }

  const SLONG iFirstBone = pssr->ssr_iFirstBoneConstant;
  strReplaceAllExact(strBlock, "cOfs0", strFromIndex(iFirstBone));
  strReplaceAllExact(strBlock, "cOfs1", strFromIndex(iFirstBone + 1));
  strReplaceAllExact(strBlock, "cOfs2", strFromIndex(iFirstBone + 2));
  strReplaceAllExact(strBlock, "cLast", Numbered("c", gfx_gcCapabilities.gc_ctVertexConstants - 1));
  strReplaceAllExact(strBlock, "vInWgh", Numbered("v", pssr->ssr_iWeightInput));
  strReplaceAllExact(strBlock, "vInIdx", Numbered("v", pssr->ssr_iIndexInput));

  const INDEX iInsert = FindInsertionPoint(strProgram);
  strOut = strLeft(strProgram, iInsert);
  strOut += strBlock;
  strOut += strProgram.Text() + iInsert;
}
