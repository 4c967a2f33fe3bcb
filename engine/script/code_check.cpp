#include "engine/script/code_check.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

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

// An instruction whose operand kinds are valid, its operands located.
CheckedInstruction Decoded(const UBYTE *pubCode, SLONG slPos, UWORD uwOpcode, UWORD uwKinds, INDEX ctOperands) {
  CheckedInstruction ci = {slPos, uwOpcode, {0, 0, 0, 0}, {nullptr, nullptr, nullptr, nullptr}, ctOperands};
  const UBYTE *pub = pubCode + slPos + 4;
  for (INDEX i = 0; i < ctOperands; i++) {
    ci.ci_aiKinds[i] = (uwKinds >> (4 * i)) & 0xF;
    ci.ci_apubOperands[i] = pub;
    pub += VM_KIND_SIZES[ci.ci_aiKinds[i]];
  }
  return ci;
}

// The frame displacement of a frame operand (kinds 1, 2, 3, 5, 8).
SQUAD FrameDisplacement(INDEX iKind, const UBYTE *pub) {
  switch (iKind) {
    case 1: return Load<SBYTE>(pub);
    case 5: return Load<SLONG>(pub);
    default: return Load<SWORD>(pub);
  }
}

// What the objects of a function's locals follow: their making and
// destroying, and where the code goes, in code order.
enum EObjectStep : UBYTE { OS_MAKE, OS_DESTROY, OS_BRANCH, OS_JUMP, OS_STOP, OS_ENTRY };
struct ObjectStep {
  SLONG os_slPos;
  SQUAD os_sqTarget;  // a branch's or a jump's
  INDEX os_iObject;   // a make's or a destroy's, among the function's objects
  EObjectStep os_eStep;
};

// The frame of one function and the objects it makes and destroys in its
// locals: {cell, external type index, count}.
struct FunctionFrame {
  SQUAD ff_sqLocals = -1;  // -1: code outside any function
  SQUAD ff_sqArguments = 0;  // bytes of arguments and result below the linkage
  SQUAD ff_sqThis = -1;      // bytes of this's class; -1: no this
  std::vector<std::tuple<SQUAD, SLONG, SLONG>> ff_aObjects;
  std::vector<ObjectStep> ff_aos;
  BOOL ff_bObjects = FALSE;  // whether any step makes or destroys
  BOOL ff_bFallsIn = FALSE;  // whether the instruction before runs into the current one

  // Written field by field: a step is recorded for every branch and stop.
  void AddStep(SLONG slPos, SQUAD sqTarget, INDEX iObject, EObjectStep eStep) {
    ObjectStep &os = ff_aos.emplace_back();
    os.os_slPos = slPos;
    os.os_sqTarget = sqTarget;
    os.os_iObject = iObject;
    os.os_eStep = eStep;
  }
  INDEX ObjectIndex(const std::tuple<SQUAD, SLONG, SLONG> &object) {
    const auto it = std::find(ff_aObjects.begin(), ff_aObjects.end(), object);
    if (it != ff_aObjects.end()) return INDEX(it - ff_aObjects.begin());
    ff_aObjects.push_back(object);
    return INDEX(ff_aObjects.size()) - 1;
  }
};

// Empty when, on every path through the function, each local object is
// destroyed only while it is made: once for each time. An object's state is
// the same on every path into a place, or it is unknown there, and an
// unknown object is not destroyed.
CString CheckDestroyed(const FunctionFrame &ff) {
  if (!ff.ff_bObjects) return "";
  constexpr UBYTE OBJ_NONE = 0, OBJ_MADE = 1, OBJ_UNKNOWN = 2, OBJ_UNREACHED = 3;
  const size_t ctSteps = ff.ff_aos.size(), ctObjects = ff.ff_aObjects.size();
  // The state of every object before each step.
  std::vector<UBYTE> aubStates(ctSteps * ctObjects, OBJ_UNREACHED);
  std::vector<size_t> aiWork;
  std::vector<UBYTE> aubState(ctObjects);
  const auto Flow = [&](size_t iStep, const std::vector<UBYTE> &aub) {
    if (iStep >= ctSteps) return;
    UBYTE *pubTo = aubStates.data() + iStep * ctObjects;
    BOOL bChanged = FALSE;
    for (size_t i = 0; i < ctObjects; i++) {
      const UBYTE ub = pubTo[i] == OBJ_UNREACHED ? aub[i] : pubTo[i] == aub[i] ? aub[i] : OBJ_UNKNOWN;
      bChanged = bChanged || ub != pubTo[i];
      pubTo[i] = ub;
    }
    if (bChanged) aiWork.push_back(iStep);
  };
  // The first step at or after a place in the code.
  const auto StepAt = [&ff](SQUAD sqPos) {
    const auto it = std::lower_bound(ff.ff_aos.begin(), ff.ff_aos.end(), sqPos,
                                     [](const ObjectStep &os, SQUAD sq) { return SQUAD(os.os_slPos) < sq; });
    return size_t(it - ff.ff_aos.begin());
  };
  const std::vector<UBYTE> aubNone(ctObjects, OBJ_NONE);
  for (size_t i = 0; i < ctSteps; i++) {
    if (ff.ff_aos[i].os_eStep == OS_ENTRY) Flow(i, aubNone);
  }
  while (!aiWork.empty()) {
    const size_t iStep = aiWork.back();
    aiWork.pop_back();
    const ObjectStep &os = ff.ff_aos[iStep];
    aubState.assign(aubStates.begin() + std::ptrdiff_t(iStep * ctObjects),
                    aubStates.begin() + std::ptrdiff_t((iStep + 1) * ctObjects));
    switch (os.os_eStep) {
      case OS_MAKE: aubState[size_t(os.os_iObject)] = OBJ_MADE; break;
      case OS_DESTROY:
        if (aubState[size_t(os.os_iObject)] != OBJ_MADE) {
          return At("object destroyed in a cell where its function has not made it", os.os_slPos);
        }
        aubState[size_t(os.os_iObject)] = OBJ_NONE;
        break;
      case OS_BRANCH:
      case OS_JUMP: Flow(StepAt(os.os_sqTarget), aubState); break;
      case OS_STOP:
      case OS_ENTRY: break;
    }
    if (os.os_eStep != OS_JUMP && os.os_eStep != OS_STOP) Flow(iStep + 1, aubState);
  }
  return "";
}

// Checks a frame entry, a stop or an object operation against its
// function's frame and records what it does to the function's objects.
// FALSE, with the fault, when it fails.
BOOL CheckFrame(const CModuleCodeTables &mct, const CheckedInstruction &ci, FunctionFrame &ff, CString &strFault) {
  const auto Constant = [&mct](const CheckedInstruction &ci, INDEX iOperand, SLONG &sl) {
    if (iOperand >= ci.ci_ctOperands || ci.ci_aiKinds[iOperand] != 4) return FALSE;
    const ULONG ulOffset = Load<ULONG>(ci.ci_apubOperands[iOperand]);
    if (SQUAD(ulOffset) + 4 > mct.mct_ctConstants) return FALSE;
    sl = Load<SLONG>(mct.mct_pubConstants + ulOffset);
    return TRUE;
  };
  if (ci.ci_uwOpcode == OP_CALL_ENTER || ci.ci_uwOpcode == OP_CALL_ENTER_RPC || ci.ci_uwOpcode == OP_STATE_ENTER) {
    SLONG slLocals = -1;
    if (!Constant(ci, 0, slLocals) || slLocals < 0 || slLocals >= SLONG(VM_STACK_SIZE)) {
      strFault = At("frame entry without a size of locals", ci.ci_slPos);
      return FALSE;
    }
    // Every label of a state's code enters the same frame.
    if (ci.ci_uwOpcode == OP_STATE_ENTER && ff.ff_sqLocals >= 0 && slLocals != ff.ff_sqLocals) {
      strFault = At("state label with another frame than its state's", ci.ci_slPos);
      return FALSE;
    }
    ff.ff_sqLocals = slLocals;
    // A state label the code before it does not run into is entered only
    // by the state's dispatch, in a new frame that holds no object.
    if (ci.ci_uwOpcode != OP_STATE_ENTER || !ff.ff_bFallsIn) ff.AddStep(ci.ci_slPos, 0, -1, OS_ENTRY);
    return TRUE;
  }
  // A return's operand is its frame's size, for readers of the code.
  if (ci.ci_uwOpcode == OP_RET || ci.ci_uwOpcode == OP_RET_LATENT || ci.ci_uwOpcode == OP_END) {
    ff.AddStep(ci.ci_slPos, 0, -1, OS_STOP);
    return TRUE;
  }
  if (ci.ci_uwOpcode != OP_CONSTRUCT_EXTERN && ci.ci_uwOpcode != OP_DESTRUCT_EXTERN) return TRUE;
  SLONG slType = -1, ctObjects = 0;
  if (!Constant(ci, 1, slType) || !Constant(ci, 2, ctObjects) || slType < 0 ||
      size_t(slType) >= mct.mct_aslExternalTypeSizes.size() || mct.mct_aslExternalTypeSizes[size_t(slType)] < 0) {
    {
      strFault = At("object operation on an unknown type", ci.ci_slPos);
      return FALSE;
    }
  }
  if (ctObjects <= 0) return TRUE;
  const SQUAD sqBytes = SQUAD(ctObjects) * mct.mct_aslExternalTypeSizes[size_t(slType)];
  // Members of this are the class's to make and destroy, inside it.
  const INDEX iKind = ci.ci_aiKinds[0];
  if (iKind == 7) {
    if (Load<SWORD>(ci.ci_apubOperands[0]) + sqBytes > ff.ff_sqThis) {
      strFault = At("objects reach past this's class", ci.ci_slPos);
      return FALSE;
    }
    return TRUE;
  }
  const SQUAD sqCell = FrameDisplacement(iKind, ci.ci_apubOperands[0]);
  const SQUAD sqEnd = sqCell + sqBytes;
  // The three words under the frame pointer (the saved frame pointer, the
  // return position, the this word) hold no object.
  if (sqCell < 0 && sqEnd > -3 * SQUAD(VM_SLOT_SIZE)) {
    strFault = At("object operation on the frame's linkage", ci.ci_slPos);
    return FALSE;
  }
  // An argument's cell lies below them: the caller made it.
  if (sqCell < 0) return TRUE;
  if (sqEnd > ff.ff_sqLocals) {
    strFault = At("objects reach past their function's frame", ci.ci_slPos);
    return FALSE;
  }
  ff.AddStep(ci.ci_slPos, 0, ff.ObjectIndex(std::make_tuple(sqCell, slType, ctObjects)),
             ci.ci_uwOpcode == OP_CONSTRUCT_EXTERN ? OS_MAKE : OS_DESTROY);
  ff.ff_bObjects = TRUE;
  return TRUE;
}

// What the check asks of each opcode, read once from the machine's opcode
// table, one record an opcode: how many operands it takes (OI_UNKNOWN: no
// such opcode, OI_ANY: a checkpoint's, those of the instruction it replaces),
// what it does to a function's frame, and the operand that holds a branch's
// displacement (-1: none).
constexpr SBYTE OI_UNKNOWN = -2, OI_ANY = -1;
enum EOpcodeRole : UBYTE { OR_NONE, OR_ENTRY, OR_STOP, OR_OBJECT };
struct COpcodeFacts {
  SBYTE of_sbTakes;
  UBYTE of_ubRole;
  SBYTE of_sbBranch;
};
struct COpcodeInfo {
  COpcodeFacts oi_aof[VM_OPCODE_COUNT];
  COpcodeInfo(void) {
    for (INDEX i = 0; i < VM_OPCODE_COUNT; i++) {
      COpcodeFacts &of = oi_aof[i];
      of.of_sbBranch = i == OP_JUMP ? 0 : i == OP_BRA_EQ || i == OP_BRA_NE ? 1 : -1;
      of.of_sbTakes =
          vmGetOpcodeName(i)[0] == 0 ? OI_UNKNOWN : SBYTE(std::max(INDEX(OI_ANY), vmGetOpcodeOperandCount(i)));
      of.of_ubRole = OR_NONE;
    }
    for (const INDEX i : {OP_CALL_ENTER, OP_CALL_ENTER_RPC, OP_STATE_ENTER}) oi_aof[i].of_ubRole = OR_ENTRY;
    for (const INDEX i : {OP_RET, OP_RET_LATENT, OP_END}) oi_aof[i].of_ubRole = OR_STOP;
    for (const INDEX i : {OP_CONSTRUCT_EXTERN, OP_DESTRUCT_EXTERN}) oi_aof[i].of_ubRole = OR_OBJECT;
  }
};
const COpcodeInfo gc_aoi;

// How many operands a kinds word names (those before its first missing
// one), without a loop: a bit for each nibble that is not zero.
inline ULONG PresentOperands(UWORD uwKinds) {
  const ULONG u = ULONG(uwKinds) | (ULONG(uwKinds) >> 1) | (ULONG(uwKinds) >> 2) | (ULONG(uwKinds) >> 3);
  return (u & 1) | ((u >> 3) & 2) | ((u >> 6) & 4) | ((u >> 9) & 8);
}

}  // namespace

CString scrCheckModuleCode(const CModuleCodeTables &mct, const std::vector<SLONG> &aslPositions) {
  const INDEX ctCode = mct.mct_ctCode;
  // Instruction starts, a bit a byte of code, and where each branch goes.
  std::vector<UQUAD> aullStart(size_t(ctCode) / 64 + 1, 0);
  const auto Start = [&aullStart](SQUAD sq) { return (aullStart[size_t(sq) >> 6] >> (sq & 63)) & 1; };
  // Each branch's place and target, and where each function's (or
  // state's) code begins: a branch stays in the code it is part of, since
  // each function's objects are followed along its own paths alone.
  std::vector<std::pair<SLONG, SQUAD>> aBranches;
  std::vector<SLONG> aslBegins;
  // The function being decoded: its frame is checked as it goes, and its
  // objects when the next one begins.
  FunctionFrame ff;
  size_t iEntry = 0;
  // Whether the instruction before ends its code or jumps away.
  BOOL bAfterEnd = TRUE, bAfterJump = FALSE;
  const UBYTE *pubCode = mct.mct_pubCode;
  const SQUAD sqBelow = -3 * SQUAD(VM_SLOT_SIZE);
  // The lowest cell below the frame pointer of the function being decoded.
  SQUAD sqLowest = sqBelow - ff.ff_sqArguments;
  SLONG slPos = 0;
  while (slPos < ctCode) {
    if (ctCode - slPos < 4) {
      // The code's count runs past its last instruction by what was written
      // twice (reserved room filled later), and that room holds zeros.
      BOOL bZeros = TRUE;
      for (SLONG sl = slPos; sl < ctCode; sl++) bZeros = bZeros && pubCode[sl] == 0;
      if (bZeros) break;
      return At("instruction cut short", slPos);
    }
    aullStart[size_t(slPos) >> 6] |= UQUAD(1) << (slPos & 63);
    const UWORD uwOpcode = Load<UWORD>(pubCode + slPos);
    const UWORD uwKinds = Load<UWORD>(pubCode + slPos + 2);
    if (uwOpcode >= VM_OPCODE_COUNT) return At(strPrintF("unknown opcode %1", ULONG(uwOpcode)).Text(), slPos);
    const COpcodeFacts of = gc_aoi.oi_aof[uwOpcode];
    const INDEX ctTakes = of.of_sbTakes;
    if (ctTakes == OI_UNKNOWN) return At(strPrintF("unknown opcode %1", ULONG(uwOpcode)).Text(), slPos);
    const UBYTE ubRole = of.of_ubRole;
    // Objects are made and destroyed in cells named directly (the frame's,
    // or this object's members), never through a held pointer or reference.
    if (ubRole == OR_OBJECT && (uwKinds & 0xF) != 1 && (uwKinds & 0xF) != 2 && (uwKinds & 0xF) != 7) {
      return At(strPrintF("object operation with operand kind %1", INDEX(uwKinds & 0xF)).Text(), slPos);
    }
    const INDEX iBranch = of.of_sbBranch;
    // Frame entries and stops hold no cells of the frame; a return carries
    // its frame's size for readers of the code, which the machine never
    // decodes.
    const BOOL bCells = ubRole != OR_ENTRY && ubRole != OR_STOP;
    SLONG slOperand = slPos + 4;
    SQUAD sqDisplacement = 0;
    // Operands follow one another: none after a missing one.
    const ULONG uPresent = PresentOperands(uwKinds);
    const INDEX ctOperands = std::countr_one(uPresent);
    if ((uPresent >> ctOperands) != 0) return At("invalid operand kind", slPos);
    for (INDEX iOperand = 0; iOperand < ctOperands; iOperand++) {
      const INDEX iKind = (uwKinds >> (4 * iOperand)) & 0xF;
      const INDEX ctSize = VM_KIND_SIZES[iKind];
      if (ctSize == 0) return At("invalid operand kind", slPos);
      if (slOperand + ctSize > ctCode) return At("instruction cut short", slPos);
      const UBYTE *pub = pubCode + slOperand;
      slOperand += ctSize;
      if (uwOpcode == OP_RET) continue;
      // The constant pool and the frame's own cells come most often: they
      // are done with here.
      if (iKind == 4) {
        if (Load<ULONG>(pub) >= ULONG(mct.mct_ctConstants)) {
          return At(strPrintF("operand %1 outside its table or the frame", iOperand).Text(), slPos);
        }
        if (iOperand == iBranch) {
          // A branch goes to a place known before it runs.
          const ULONG ulConstant = Load<ULONG>(pub);
          if (SQUAD(ulConstant) + 4 > mct.mct_ctConstants) return At("branch without a target", slPos);
          sqDisplacement = Load<SLONG>(mct.mct_pubConstants + ulConstant);
        }
        continue;
      }
      if (iKind == 1 && bCells) {
        if (ff.ff_sqLocals < 0) return At("frame operand outside any function", slPos);
        const SQUAD sqCell = Load<SBYTE>(pub);
        if ((sqCell >= 0 && sqCell + 1 > ff.ff_sqLocals) || sqCell < sqLowest) {
          return At(strPrintF("operand %1 outside its function's frame", iOperand).Text(), slPos);
        }
        if (iOperand == iBranch) return At("branch without a target", slPos);
        continue;
      }
      BOOL bInside = TRUE;
      // A frame cell's displacement, and how much of it is read through (a
      // reference or a pointer held in the frame is read whole); -1 for no
      // frame cell.
      SQUAD sqCell = 0, sqHeld = -1;
      if (iKind == 1) {
        sqCell = Load<SBYTE>(pub);
        sqHeld = 1;
      } else {
        switch (iKind) {
          case 2:
          case 3:
          case 8:
            sqCell = Load<SWORD>(pub);
            sqHeld = iKind == 2 ? 1 : iKind == 3 ? SQUAD(sizeof(SLONG)) : SQUAD(VM_SLOT_SIZE);
            bInside = InsideStack(sqCell);
            break;
          case 5:
            sqCell = Load<SLONG>(pub);
            sqHeld = VM_SLOT_SIZE;
            bInside = InsideStack(sqCell);
            break;
          case 6: bInside = Load<ULONG>(pub) < ULONG(mct.mct_ctDataInstances); break;
          case 7:
            // A member of this lies in this's class.
            if (bCells && (ff.ff_sqThis < 0 || Load<SWORD>(pub) < 0 || Load<SWORD>(pub) >= ff.ff_sqThis)) {
              return At(strPrintF("operand %1 outside this's class", iOperand).Text(), slPos);
            }
            break;
          case 9: bInside = Load<SWORD>(pub) >= 0 && Load<SWORD>(pub) < mct.mct_ctStrings; break;
          case 10: bInside = Load<SWORD>(pub) >= 0 && Load<SWORD>(pub) < mct.mct_ctIdents; break;
        }
      }
      if (!bInside) return At(strPrintF("operand %1 outside its table or the frame", iOperand).Text(), slPos);
      if (sqHeld > 0 && bCells) {
        if (ff.ff_sqLocals < 0) return At("frame operand outside any function", slPos);
        if ((sqCell >= 0 && sqCell + sqHeld > ff.ff_sqLocals) || sqCell < sqLowest) {
          return At(strPrintF("operand %1 outside its function's frame", iOperand).Text(), slPos);
        }
      }
      if (iOperand == iBranch) {
        // A branch goes to a place known before it runs.
        const ULONG ulConstant = Load<ULONG>(pub);
        if (iKind != 4 || SQUAD(ulConstant) + 4 > mct.mct_ctConstants) return At("branch without a target", slPos);
        sqDisplacement = Load<SLONG>(mct.mct_pubConstants + ulConstant);
      }
    }
    // Each opcode takes its number of operands; a return that ends a
    // function's code carries the frame's size besides.
    // Words of that zeroed room stop with an invalid operand if they run.
    const BOOL bRoom = uwOpcode == 0 && uwKinds == 0;
    if (ctTakes != OI_ANY && ctOperands != ctTakes && !bRoom && !(uwOpcode == OP_RET && ctOperands == 1)) {
      return At(strPrintF("opcode %1 with %2 operands", ULONG(uwOpcode), ctOperands).Text(), slPos);
    }
    // A function's code, or a state's, begins at its frame entry; a state's
    // own labels enter frames of the state's code wherever they lie in it.
    const BOOL bBegins = ubRole == OR_ENTRY && (uwOpcode == OP_CALL_ENTER || uwOpcode == OP_CALL_ENTER_RPC ||
                                                (uwOpcode == OP_STATE_ENTER && (ff.ff_sqLocals < 0 || bAfterEnd)));
    if (bBegins) {
      aslBegins.push_back(slPos);
      if (ff.ff_bObjects) {
        const CString strFault = CheckDestroyed(ff);
        if (strFault.Length() > 0) return strFault;
      }
      // The next function's records reuse this one's room; what lies below
      // its frame and what this is come with its entry (none when unknown).
      while (iEntry < mct.mct_aeEntries.size() && mct.mct_aeEntries[iEntry].e_slPos < slPos) iEntry++;
      const BOOL bKnown = iEntry < mct.mct_aeEntries.size() && mct.mct_aeEntries[iEntry].e_slPos == slPos;
      ff.ff_sqArguments = bKnown ? mct.mct_aeEntries[iEntry].e_slArguments : 0;
      sqLowest = sqBelow - ff.ff_sqArguments;
      ff.ff_sqThis = bKnown ? mct.mct_aeEntries[iEntry].e_slThis : -1;
      ff.ff_sqLocals = -1;
      ff.ff_aObjects.clear();
      ff.ff_aos.clear();
      ff.ff_bObjects = FALSE;
    }
    if (ubRole != OR_NONE) {
      ff.ff_bFallsIn = !bAfterEnd && !bAfterJump;
      CString strFault;
      if (!CheckFrame(mct, Decoded(pubCode, slPos, uwOpcode, uwKinds, ctOperands), ff, strFault)) return strFault;
    }
    bAfterEnd = uwOpcode == OP_RET || uwOpcode == OP_RET_LATENT || uwOpcode == OP_END;
    bAfterJump = uwOpcode == OP_JUMP;
    if (iBranch >= 0) {
      if (((uwKinds >> (4 * iBranch)) & 0xF) == 0) return At("branch without a target", slPos);
      const SQUAD sqTarget = SQUAD(slOperand) + sqDisplacement;
      aBranches.emplace_back(slPos, sqTarget);
      ff.AddStep(slPos, sqTarget, -1, uwOpcode == OP_JUMP ? OS_JUMP : OS_BRANCH);
    }
    slPos = slOperand;
  }
  aullStart[size_t(ctCode) >> 6] |= UQUAD(1) << (ctCode & 63);
  // The number of the code a place lies in: how many beginnings lie at or before it.
  const auto CodeOf = [&aslBegins](SQUAD sq) {
    return std::upper_bound(aslBegins.begin(), aslBegins.end(), sq,
                            [](SQUAD sqPlace, SLONG slBegin) { return sqPlace < SQUAD(slBegin); }) -
           aslBegins.begin();
  };
  for (const auto &[slFrom, sq] : aBranches) {
    if (sq < 0 || sq >= ctCode || Start(sq) == 0) {
      return strPrintF("branch to %1, outside the code or inside an instruction", strFmt(sq, "#08X"));
    }
    if (CodeOf(sq) != CodeOf(slFrom)) {
      return strPrintF("branch at %1 to %2, outside its function", strFmt(slFrom, "#08X"), strFmt(sq, "#08X"));
    }
  }
  for (const SLONG sl : aslPositions) {
    if (sl != -1 && (sl < 0 || sl > ctCode || Start(sl) == 0)) {
      return strPrintF("code position %1 is no instruction", strFmt(sl, "#08X"));
    }
  }
  return CheckDestroyed(ff);
}
