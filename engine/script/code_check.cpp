#include "engine/script/code_check.h"

#include <algorithm>
#include <cstring>
#include <tuple>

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

// One decoded instruction, its operands in the code.
struct CheckedInstruction {
  SLONG ci_slPos;
  UWORD ci_uwOpcode;
  INDEX ci_aiKinds[4];
  const UBYTE *ci_apubOperands[4];
  INDEX ci_ctOperands;
};

// The frame displacement of a frame operand (kinds 1, 2, 3, 5, 8).
SQUAD FrameDisplacement(INDEX iKind, const UBYTE *pub) {
  switch (iKind) {
    case 1: return Load<SBYTE>(pub);
    case 5: return Load<SLONG>(pub);
    default: return Load<SWORD>(pub);
  }
}
BOOL IsFrameKind(INDEX iKind) { return iKind == 1 || iKind == 2 || iKind == 3 || iKind == 5 || iKind == 8; }

// The frame of one function and the objects it makes and destroys in its
// locals: {cell, external type index, count} with the destroying position.
struct FunctionFrame {
  SQUAD ff_sqLocals = -1;  // -1: code outside any function
  std::vector<std::tuple<SQUAD, SLONG, SLONG>> ff_aMade;
  std::vector<std::pair<std::tuple<SQUAD, SLONG, SLONG>, SLONG>> ff_aDestroyed;
};

// Empty when every local object the function destroys is one it makes.
CString CheckDestroyed(const FunctionFrame &ff) {
  for (const auto &destroyed : ff.ff_aDestroyed) {
    if (std::find(ff.ff_aMade.begin(), ff.ff_aMade.end(), destroyed.first) == ff.ff_aMade.end()) {
      return At("object destroyed in a cell its function does not make of that type", destroyed.second);
    }
  }
  return "";
}

// The frame checks of the instructions, function by function.
CString CheckFrames(const CModuleCodeTables &mct, const std::vector<CheckedInstruction> &aci) {
  const auto Constant = [&mct](const CheckedInstruction &ci, INDEX iOperand, SLONG &sl) {
    if (iOperand >= ci.ci_ctOperands || ci.ci_aiKinds[iOperand] != 4) return FALSE;
    const ULONG ulOffset = Load<ULONG>(ci.ci_apubOperands[iOperand]);
    if (SQUAD(ulOffset) + 4 > mct.mct_ctConstants) return FALSE;
    sl = Load<SLONG>(mct.mct_pubConstants + ulOffset);
    return TRUE;
  };
  FunctionFrame ff;
  for (const CheckedInstruction &ci : aci) {
    if (ci.ci_uwOpcode == OP_CALL_ENTER || ci.ci_uwOpcode == OP_CALL_ENTER_RPC) {
      const CString strFault = CheckDestroyed(ff);
      if (strFault != "") return strFault;
      ff = FunctionFrame();
      SLONG slLocals = -1;
      if (!Constant(ci, 0, slLocals) || slLocals < 0 || slLocals >= SLONG(VM_STACK_SIZE)) {
        return At("frame entry without a size of locals", ci.ci_slPos);
      }
      ff.ff_sqLocals = slLocals;
      continue;
    }
    // A return's operand is its frame's size, for readers of the code.
    if (ci.ci_uwOpcode == OP_RET) continue;
    for (INDEX iOperand = 0; iOperand < ci.ci_ctOperands; iOperand++) {
      const INDEX iKind = ci.ci_aiKinds[iOperand];
      if (!IsFrameKind(iKind)) continue;
      if (ff.ff_sqLocals < 0) return At("frame operand outside any function", ci.ci_slPos);
      const SQUAD sqCell = FrameDisplacement(iKind, ci.ci_apubOperands[iOperand]);
      // A reference or a pointer held in the frame is read whole.
      const SQUAD sqHeld = iKind == 3 ? SQUAD(sizeof(SLONG)) : iKind == 5 || iKind == 8 ? SQUAD(VM_SLOT_SIZE) : 1;
      if (sqCell >= 0 && sqCell + sqHeld > ff.ff_sqLocals) {
        return At(strPrintF("operand %1 outside its function's frame", iOperand).Text(), ci.ci_slPos);
      }
    }
    if (ci.ci_uwOpcode != OP_CONSTRUCT_EXTERN && ci.ci_uwOpcode != OP_DESTRUCT_EXTERN) continue;
    SLONG slType = -1, ctObjects = 0;
    if (!Constant(ci, 1, slType) || !Constant(ci, 2, ctObjects) || slType < 0 ||
        size_t(slType) >= mct.mct_aslExternalTypeSizes.size() || mct.mct_aslExternalTypeSizes[size_t(slType)] < 0) {
      return At("object operation on an unknown type", ci.ci_slPos);
    }
    const INDEX iKind = ci.ci_ctOperands > 0 ? ci.ci_aiKinds[0] : 0;
    if (iKind != 1 && iKind != 2) continue;
    const SQUAD sqCell = FrameDisplacement(iKind, ci.ci_apubOperands[0]);
    if (ctObjects <= 0) continue;
    const SQUAD sqEnd = sqCell + SQUAD(ctObjects) * mct.mct_aslExternalTypeSizes[size_t(slType)];
    // The three words under the frame pointer (the saved frame pointer, the
    // return position, the this word) hold no object.
    if (sqCell < 0 && sqEnd > -3 * SQUAD(VM_SLOT_SIZE)) {
      return At("object operation on the frame's linkage", ci.ci_slPos);
    }
    // An argument's cell lies below them: the caller made it.
    if (sqCell < 0) continue;
    if (sqEnd > ff.ff_sqLocals) return At("objects reach past their function's frame", ci.ci_slPos);
    const auto object = std::make_tuple(sqCell, slType, ctObjects);
    if (ci.ci_uwOpcode == OP_CONSTRUCT_EXTERN) {
      ff.ff_aMade.push_back(object);
    } else {
      ff.ff_aDestroyed.push_back({object, ci.ci_slPos});
    }
  }
  return CheckDestroyed(ff);
}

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
  std::vector<CheckedInstruction> aci;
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
    CheckedInstruction ci = {slPos, uwOpcode, {0, 0, 0, 0}, {nullptr, nullptr, nullptr, nullptr}, 0};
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
      ci.ci_aiKinds[ci.ci_ctOperands] = iKind;
      ci.ci_apubOperands[ci.ci_ctOperands] = pub;
      ci.ci_ctOperands++;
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
    aci.push_back(ci);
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
  return CheckFrames(mct, aci);
}
