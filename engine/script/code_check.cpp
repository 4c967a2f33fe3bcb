#include "engine/script/code_check.h"

#include <cstring>

#include "core/format/print.h"
#include "core/meta/script/script_stack.h"
#include "engine/script/bytecode.h"
#include "engine/script/opcodes.h"

namespace {
template <class T> T Load(const UBYTE *pub) {
  T t;
  memcpy(&t, pub, sizeof(T));
  return t;
}

CString At(const CHAR *strWhat, SLONG slPos) { return strPrintF("%1 at %2", strWhat, strFmt(slPos, "#08X")); }

// A frame displacement reaches no further than the stack in either direction.
BOOL InsideStack(SQUAD sqOffset) { return sqOffset > -SQUAD(VM_STACK_SIZE) && sqOffset < SQUAD(VM_STACK_SIZE); }

// The operand that holds the displacement of a branch; -1 for no branch.
INDEX DisplacementOperand(UWORD uwOpcode) {
  switch (uwOpcode) {
    case OP_JUMP: return 0;
    case OP_BRA_EQ:
    case OP_BRA_NE: return 1;
    default: return -1;
  }
}
}  // namespace

CString scrCheckModuleCode(const CModuleCodeTables &mct, const std::vector<SLONG> &aslPositions) {
  const INDEX ctCode = mct.mct_ctCode;
  // Instruction starts, and where each branch goes.
  std::vector<bool> abStart(size_t(ctCode) + 1, false);
  std::vector<SQUAD> asqTargets;
  SLONG slPos = 0;
  while (slPos < ctCode) {
    if (ctCode - slPos < 4) {
      // The code's count runs past its last instruction by what was written
      // twice (reserved room filled later), and that room holds zeros.
      BOOL bZeros = TRUE;
      for (SLONG sl = slPos; sl < ctCode; sl++) bZeros = bZeros && mct.mct_pubCode[sl] == 0;
      if (bZeros) break;
      return At("instruction cut short", slPos);
    }
    abStart[size_t(slPos)] = true;
    const UBYTE *pubHead = mct.mct_pubCode + slPos;
    const UWORD uwOpcode = Load<UWORD>(pubHead);
    const UWORD uwKinds = Load<UWORD>(pubHead + 2);
    if (uwOpcode >= VM_OPCODE_COUNT || vmGetOpcodeName(uwOpcode)[0] == 0) {
      return At(strPrintF("unknown opcode %1", ULONG(uwOpcode)).Text(), slPos);
    }
    const INDEX iBranch = DisplacementOperand(uwOpcode);
    SLONG slOperand = slPos + 4;
    SQUAD sqDisplacement = 0;
    BOOL bAbsent = FALSE;
    for (INDEX iOperand = 0; iOperand < 4; iOperand++) {
      const INDEX iKind = (uwKinds >> (4 * iOperand)) & 0xF;
      if (iKind == 0) {
        bAbsent = TRUE;
        continue;
      }
      // Operands follow one another: none after a missing one.
      if (bAbsent || VM_KIND_SIZES[iKind] == 0) return At("invalid operand kind", slPos);
      const INDEX ctSize = VM_KIND_SIZES[iKind];
      if (slOperand + ctSize > ctCode) return At("instruction cut short", slPos);
      const UBYTE *pub = mct.mct_pubCode + slOperand;
      slOperand += ctSize;
      BOOL bInside = TRUE;
      // A return carries its frame's size for readers of the code; the
      // machine never decodes it.
      if (uwOpcode == OP_RET) continue;
      switch (iKind) {
        case 1: break;
        case 2:
        case 3:
        case 8: bInside = InsideStack(Load<SWORD>(pub)); break;
        case 5: bInside = InsideStack(Load<SLONG>(pub)); break;
        case 4: bInside = Load<ULONG>(pub) < ULONG(mct.mct_ctConstants); break;
        case 6: bInside = Load<ULONG>(pub) < ULONG(mct.mct_ctDataInstances); break;
        case 7: break;
        case 9: bInside = Load<SWORD>(pub) >= 0 && Load<SWORD>(pub) < mct.mct_ctStrings; break;
        case 10: bInside = Load<SWORD>(pub) >= 0 && Load<SWORD>(pub) < mct.mct_ctIdents; break;
      }
      if (!bInside) return At(strPrintF("operand %1 outside its table or the frame", iOperand).Text(), slPos);
      if (iOperand == iBranch) {
        // A branch goes to a place known before it runs.
        const ULONG ulConstant = Load<ULONG>(pub);
        if (iKind != 4 || SQUAD(ulConstant) + 4 > mct.mct_ctConstants) return At("branch without a target", slPos);
        sqDisplacement = Load<SLONG>(mct.mct_pubConstants + ulConstant);
      }
    }
    if (iBranch >= 0) {
      if (((uwKinds >> (4 * iBranch)) & 0xF) == 0) return At("branch without a target", slPos);
      asqTargets.push_back(SQUAD(slOperand) + sqDisplacement);
    }
    slPos = slOperand;
  }
  abStart[size_t(ctCode)] = true;
  for (const SQUAD sq : asqTargets) {
    if (sq < 0 || sq >= ctCode || !abStart[size_t(sq)]) {
      return strPrintF("branch to %1, outside the code or inside an instruction", strFmt(sq, "#08X"));
    }
  }
  for (const SLONG sl : aslPositions) {
    if (sl != -1 && (sl < 0 || sl > ctCode || !abStart[size_t(sl)])) {
      return strPrintF("code position %1 is no instruction", strFmt(sl, "#08X"));
    }
  }
  return "";
}
