/*
 * Compiles parsed statements and expressions into bytecode written at _vm_slIP.
 * sccCompileStatement picks a compiler by node kind, blocks call it for their children, and
 * control statements call back into blocks. Expressions go through sccEvaluateExpression, which
 * answers with the index of the symbol holding the value, or -1 on failure. Errors are thrown:
 * expressions turn them into -1, while a block drops what the failed statement left behind and
 * goes on with the next. Forward jumps are reserved first and rewritten once their target is
 * known; those of "break" and "continue" wait in a shared list of pending jumps.
 */
#include "engine/script/compiler/statements.h"

#include "core/errors/exception.h"
#include "core/lexer/lex_token.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/type_registry.h"
#include "core/text/compare.h"
#include "engine/script/compiler/body_prefetch.h"
#include "engine/script/compiler/calls.h"
#include "engine/script/compiler/class_scopes.h"
#include "engine/script/compiler/codegen_support.h"
#include "engine/script/compiler/compile_error.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/conversions.h"
#include "engine/script/compiler/declarations.h"
#include "engine/script/compiler/expression_types.h"
#include "engine/script/compiler/node_names.h"
#include "engine/script/compiler/operator_code.h"
#include "engine/script/compiler/operator_table.h"
#include "engine/script/compiler/parse_node.h"
#include "engine/script/compiler/script_tokens.h"
#include "engine/script/compiler/type_resolution.h"
#include "engine/script/opcodes.h"
#include "engine/script/script_lookup.h"
#include "engine/script/script_module.h"

using QuorvelEngine::CException;

namespace {
// Gives -1 for a null node or one without a token, so callers can switch on the result without
// testing the node.
SLONG TokenOf(CParseNode *ppn) {
  return ppn != nullptr && ppn->pn_ptokToken != nullptr ? ppn->pn_ptokToken->lt_slID : -1;
}
const CHAR *TextOf(CParseNode *ppn) {
  return ppn != nullptr && ppn->pn_ptokToken != nullptr ? ppn->pn_ptokToken->lt_strText.Text() : "";
}
inline CSymbolTable *Symbols(void) {
  CScriptCompiler *psc = sccGetCompiler();
  return psc != nullptr ? &psc->sc_stSymbols : nullptr;
}
inline const CSymbol *SymbolOf(INDEX iSymbol) {
  CSymbolTable *pst = Symbols();
  return pst != nullptr ? pst->GetSymbol(iSymbol) : nullptr;
}
inline INDEX KindOf(INDEX iSymbol) {
  const CSymbol *psym = SymbolOf(iSymbol);
  return psym != nullptr ? psym->sym_iKind : -1;
}
// A symbol's type with aliases skipped, read from the table here: nearly
// every node asks for its operands' types. An alias takes the calls.
inline CDataType *TypeOf(INDEX iSymbol) {
  const CSymbol *psym = SymbolOf(iSymbol);
  CDataType *pdt = psym != nullptr ? psym->sym_pdtType : nullptr;
  if (pdt != nullptr && pdt->dt_slKind == DTT_TYPEDEF) pdt = CDataType::SkipTypedefs(CDataType::SkipTypedefs(pdt));
  return pdt;
}
CDataType *Basic(EBasicType e) { return sccGetBasicType(e); }

// A scope opened here is closed on every way out, an error included. Every
// block and expression statement opens one: the table is used directly.
class CScope {
public:
  // The table is picked once and kept, so the destructor closes the scope in the same place where
  // it was opened.
  CScope(void) : sc_pst(Symbols()) {
    if (sc_pst != nullptr) {
      sc_pst->PushScope();
    } else {
      sccPushScope();
    }
  }
  ~CScope(void) {
    if (sc_pst != nullptr) {
      sc_pst->PopScope();
    } else {
      sccPopScope();
    }
  }
  CScope(const CScope &) = delete;
  CScope &operator=(const CScope &) = delete;
  // Destroys the objects bound inside the scope.
  void DestroyObjects(void) {
    // Has to run before the destructor pops the scope, because it works on the current depth. When
    // an error unwinds, only the pop happens and no destruction code is emitted.
    sccEmitScopeDestruction(sc_pst != nullptr ? sc_pst->GetScopeDepth() : sccGetScopeDepth());
  }

private:
  CSymbolTable *sc_pst;
};

// ---- forward jumps: emitted with room for their operands, rewritten once
// the target is known. Offsets count from the end of the instruction.

SLONG ReserveBranch(SLONG slOpcode, INDEX iCondition) {
  // The room must match what PatchBranch writes later: the condition's operand and a 4-byte
  // offset, so a 2-byte operand makes 6. The result is the start of the instruction, and patching
  // needs the same condition again.
  const SLONG slPos = _vm_slIP;
  sccEmitOpcode(slOpcode, sccGetSymbolOperandSize(iCondition) + 4);
  return slPos;
}
// The condition takes a fixed 2 bytes, so the branch can be reserved before the symbol that will
// hold the condition exists, as sccCompileInfix needs.
SLONG ReserveWideBranch(SLONG slOpcode) {
  const SLONG slPos = _vm_slIP;
  sccEmitOpcode(slOpcode, 2 + 4);
  return slPos;
}
SLONG ReserveJump(void) {
  const SLONG slPos = _vm_slIP;
  sccEmitOpcode(OP_JUMP, 4);
  return slPos;
}
// The offset is measured from the end of its own 4 bytes. With the operand at 100, a target of 140
// gives 140 - 104 = 36, and a loop back to 60 gives 60 - 104 = -44.
void EmitOffsetTo(SLONG slTarget) { sccEmitSymbolOperand(sccIntConstant(slTarget - (_vm_slIP + 4))); }

// Moves the write position back to the reserved instruction, writes it in full and then returns to
// the end of the code. The opcode given here replaces the reserved one.
void PatchBranch(SLONG slPos, SLONG slOpcode, INDEX iCondition, SLONG slTarget) {
  const SLONG slResume = _vm_slIP;
  _vm_slIP = slPos;
  sccEmitOpcode(slOpcode, 0);
  sccEmitSymbolOperand(iCondition);
  EmitOffsetTo(slTarget);
  _vm_slIP = slResume;
}
// The condition as a 16-bit frame cell, whatever its offset.
void PatchWideBranch(SLONG slPos, SLONG slOpcode, INDEX iCondition, SLONG slTarget) {
  const SLONG slResume = _vm_slIP;
  _vm_slIP = slPos;
  sccEmitOpcode(slOpcode, 0);
  // The symbol's value is used as its cell in the frame, so the condition has to be a frame symbol
  // whose cell fits 16 bits.
  const SWORD swCell = SWORD(sccGetSymbolValue(iCondition));
  sccEmitFrameOperand(&swCell, TRUE, FALSE);
  EmitOffsetTo(slTarget);
  _vm_slIP = slResume;
}
// Also fills in the jumps of "break" and "continue", so the positions recorded for those must be
// the start of an OP_JUMP with a 4-byte operand.
void PatchJump(SLONG slPos, SLONG slTarget) {
  const SLONG slResume = _vm_slIP;
  _vm_slIP = slPos;
  sccEmitOpcode(OP_JUMP, 0);
  EmitOffsetTo(slTarget);
  _vm_slIP = slResume;
}
void EmitJumpTo(SLONG slTarget) {
  sccEmitOpcode(OP_JUMP, 0);
  EmitOffsetTo(slTarget);
}

// A breakable statement: its pending jumps and its scope level for "break"
// and "continue".
class CBreakable {
public:
  CBreakable(void) {
    CCompilationState &cs = sccGetState();
    // Jumps already pending belong to outer statements; this count marks where the ones of this
    // statement begin.
    br_ctJumps = cs.cs_apjPendingJumps.Count();
    // One more than the current depth, because the block of the body opens a scope of its own: for
    // a loop at depth 3 the body is at 4.
    cs.cs_aslEnclosingStatements.Push(sccGetScopeDepth() + 1);
  }
  ~CBreakable(void) {
    CCompilationState &cs = sccGetState();
    // Drops what was added since the constructor, patched or not, so an outer Patch does not meet
    // it. Doing this in the destructor keeps both lists balanced when an error unwinds.
    while (cs.cs_apjPendingJumps.Count() > br_ctJumps)
      cs.cs_apjPendingJumps.RemoveAt(cs.cs_apjPendingJumps.Count() - 1);
    cs.cs_aslEnclosingStatements.RemoveAt(cs.cs_aslEnclosingStatements.Count() - 1);
  }
  CBreakable(const CBreakable &) = delete;
  CBreakable &operator=(const CBreakable &) = delete;

  // Points the jumps made inside at their targets; a continue target below
  // 0 refuses "continue" with the message.
  void Patch(SLONG slBreak, SLONG slContinue, const CHAR *strContinueError, const CHAR *strOtherError) {
    CCompilationState &cs = sccGetState();
    // Call this when the last instruction of the statement is written, so that both targets are
    // known, and before the destructor drops the jumps. Nested breakable statements have removed
    // theirs by then, so the jumps from br_ctJumps on are this statement's own.
    for (INDEX i = br_ctJumps; i < cs.cs_apjPendingJumps.Count(); i++) {
      const CPendingJump &pj = cs.cs_apjPendingJumps[i];
      if (pj.pj_iKind == JMK_BREAK) {
        PatchJump(pj.pj_slCodePos, slBreak);
      } else if (pj.pj_iKind == JMK_CONTINUE && slContinue >= 0) {
        PatchJump(pj.pj_slCodePos, slContinue);
      } else {
        // This throws, so the first refused jump fails the whole statement.
        sccError("%1", pj.pj_iKind == JMK_CONTINUE ? strContinueError : strOtherError);
      }
    }
  }

private:
  INDEX br_ctJumps = 0;
};

// Unlike sccEvaluateExpression this throws on failure, so its callers can use the symbol without
// testing it.
INDEX EvaluateValue(CParseNode *ppn) {
  const INDEX iValue = sccEvaluateExpression(ppn);
  if (iValue < 0) sccError("error in expression");
  return iValue;
}

INDEX AsLogicalOperand(INDEX iSymbol);
// A branch reads its condition as 32 bits: narrower values are widened and
// a pointer becomes whether it is set.
INDEX EvaluateCondition(CParseNode *ppn) { return AsLogicalOperand(EvaluateValue(ppn)); }

// The body of a loop or a branch: a block, or a keyword statement.
void CompileBody(CParseNode *ppn) {
  // Serves the "else" part, where another "if" may follow without a block around it. Anything but
  // a keyword statement, a null node included, goes to sccCompileBlock, which refuses what is not
  // a block.
  if (ppn != nullptr && ppn->pn_eKind == PNK_STATEMENT) {
    sccCompileStatement(ppn);
  } else {
    sccCompileBlock(ppn);
  }
}

void CompileKeywordStatement(CParseNode *ppn) {
  switch (TokenOf(ppn)) {
    case TID_KWD_BREAK: sccEmitScopeExitJump(JMK_BREAK, ppn); return;
    case TID_KWD_CONTINUE: sccEmitScopeExitJump(JMK_CONTINUE, ppn); return;
    case TID_KWD_DO: sccCompileDo(ppn); return;
    case TID_KWD_MEMDELETE: sccCompileDelete(ppn); return;
    case TID_KWD_COPY: sccCompileCopy(ppn); return;
    case TID_KWD_FOR: sccCompileFor(ppn); return;
    case TID_KWD_WHILE: sccCompileWhile(ppn); return;
    case TID_KWD_IF: sccCompileIf(ppn); return;
    case TID_KWD_RETURN:
      // While a latent owner is set, the node is not passed on, so a value written after "return"
      // is not evaluated.
      if (sccGetState().cs_pdtLatentOwner != nullptr) {
        sccEmitLatentReturn();
      } else {
        sccCompileReturn(ppn);
      }
      return;
    case TID_KWD_SWITCH: sccCompileSwitch(ppn); return;
    case TID_KWD_GOTOSTATE: sccCompileGotoState(ppn); return;
    case TID_KWD_SLEEP:
    case TID_KWD_YIELD: sccCompileSleepYield(ppn); return;
    default: sccError("Invalid statement.");
  }
}

// Valid only while a state is being compiled. sccCompileSleepYield and sccCompileLabel test for
// that first; other callers of sccEmitResumeLabel have to do the same.
CDataType_ScriptState &CurrentState(void) {
  return *static_cast<CDataType_ScriptState *>(sccGetState().cs_pdtCurrentState);
}

// The owner class of a state, else the class being compiled.
CDataType *OwnerClassOf(CDataType *pdtState) {
  CDataType *pdt = sccTypeKind(pdtState) == DTT_SCRIPTSTATE
                       ? static_cast<CDataType_ScriptState *>(pdtState)->dtst_dtrOwner.Resolve()
                       : nullptr;
  return pdt != nullptr ? pdt : sccGetState().cs_pdtCurrentClass;
}

// Where code resumes after a sleep, a yield or a label: the frame bytes are
// set there, the operand is filled when the state's code is finished.
void EmitStateEntry(void) { sccEmitOpcode(OP_STATE_ENTER, 4); }

// "&&" and "||" keep a whole 32-bit value: narrower operands are widened,
// a pointer becomes whether it is set.
INDEX AsLogicalOperand(INDEX iSymbol) {
  CDataType *pdt = TypeOf(iSymbol);
  if (sccIsPointerLike(pdt) || sccTypeKind(pdt) == DTT_HANDLE) {
    const INDEX iResult = sccAddTemporary(Basic(BTY_ULONG));
    INDEX iPointer = sccTypeKind(pdt) == DTT_HANDLE ? sccLoadHandleTarget(iSymbol) : iSymbol;
    // The comparison reads a pointer out of a cell, so for an object symbol the address is loaded
    // into a temporary first.
    if (sccSymbolKind(iPointer) == SYK_OBJECT) {
      const INDEX iLoaded = sccAddTemporary(pdt);
      sccEmitInstruction(OP_LADDR, {iLoaded, iPointer});
      iPointer = iLoaded;
    }
    // The zero is widened to the pointer's type because OP_CMP_NE_P compares whole pointers.
    const INDEX iNull = sccWidenToPointer(sccIntConstant(0), TypeOf(iPointer));
    sccEmitInstruction(OP_CMP_NE_P, {iResult, iPointer, iNull});
    return iResult;
  }
  const INDEX iColumn = sccGetOperandColumn(pdt);
  // Only basic types under 4 bytes are converted: a 2-byte integer is widened, while a 4-byte
  // float passes as it is.
  if (iColumn >= 0 && pdt->dt_slSize < 4) sccConvertSymbol(Basic(BTY_ULONG), iSymbol);
  return iSymbol;
}

// The symbol a name is bound to; an unknown name is an error.
INDEX KnownSymbol(CParseNode *ppn, INDEX iSymbol) {
  if (iSymbol < 0) sccError("Unknown identifier: '%1'.", TextOf(ppn));
  return iSymbol;
}

INDEX EvaluateInner(CParseNode *ppn, INDEX *piObject) {
  const SLONG slToken = TokenOf(ppn);
  const BOOL bName = ppn->pn_eKind == PNK_IDENTIFIER;
  // A name is looked up once, here: a component's name is bound to its index,
  // a named integer, and compiles as the component. "memNew" and "clone" are
  // special whatever their node.
  if (bName && slToken != TID_KWD_MEMNEW && slToken != TID_KWD_CLONE) {
    // The parser keeps a name's interned identifier in its node.
    CSymbolTable *pst = Symbols();
    const INDEX iSymbol =
        pst != nullptr && ppn->pn_idName != IDENT() ? pst->FindNameSymbol(ppn->pn_idName) : sccFindNodeSymbol(ppn);
    if (KindOf(iSymbol) == SYK_NAMEDINT) {
      // When this gives no symbol, the name is used as the plain named integer it is bound to.
      const INDEX iComponent = sccCompileComponent(ppn);
      if (iComponent >= 0) return iComponent;
    }
    return KnownSymbol(ppn, iSymbol);
  }
  // Only calls, indexing, casts, identifier constants, "memNew", "clone" and
  // names are special; operators and constants skip the question.
  const SLONG eKind = ppn->pn_eKind;
  const BOOL bSpecial = eKind == PNK_CALL || eKind == PNK_INDEX || eKind == PNK_CAST || eKind == PNK_IDENT_CONSTANT ||
                        bName || slToken == TID_KWD_MEMNEW || slToken == TID_KWD_CLONE;
  const INDEX iSpecial = bSpecial ? sccCompileSpecialExpression(ppn, piObject) : -1;
  // A negative answer means that the node was not special after all, and the ordinary cases below
  // are tried.
  if (iSpecial >= 0) return iSpecial;
  if (ppn->pn_eKind == PNK_CONSTANT) return sccCompileConstant(ppn);
  // Reached only for "memNew" and "clone" nodes that are names, as the other names have returned
  // above.
  if (bName) return KnownSymbol(ppn, sccFindNodeSymbol(ppn));
  const BOOL bOperatorToken = ppn->pn_ptokToken != nullptr && ppn->pn_ptokToken->lt_plteOperator != nullptr;
  // Cross and dot are keywords that act as operators, so they are let through without an operator
  // entry on their token.
  if (!bOperatorToken && slToken != TID_KWD_CROSS && slToken != TID_KWD_DOT) sccError("Invalid expression.");
  const CExpressionOperator *peo = ppn->pn_popOperator;
  if (peo == nullptr) sccError("constant or operator expected in expression.");
  // Taken out before the infix test because, of the operators, member access alone is given
  // piObject.
  if (peo->eo_slIndex == OPI_MEMBER) return sccCompileMemberAccess(ppn, piObject);
  if (peo->IsInfix()) return sccCompileInfix(ppn);
  if (peo->IsPrefix()) return sccCompilePrefix(ppn);
  return sccCompilePostfix(ppn);
}
}  // namespace

// Compiles one statement and throws when it fails; sccCompileBlock catches that. A null node is
// accepted and emits nothing.
void sccCompileStatement(CParseNode *ppn) {
  if (ppn == nullptr) return;
  sccPrefetchStep();
  CCompilationState &cs = sccGetState();
  // A node without a token keeps the line set before it, so the record below still has a line to
  // name.
  if (ppn->pn_ptokToken != nullptr) cs.cs_iLine = ppn->pn_ptokToken->lt_slLine;
  if (_vm_pscmCurrent != nullptr) {
    // Recorded before the statement's own code is emitted, so the position is that of its first
    // byte. A statement that emits nothing shares its position with the next one.
    CScriptLineRecord &lr = _vm_pscmCurrent->scm_alrLines.PushGrowing();
    lr.slr_slFile = cs.cs_iSourceIndex;
    lr.slr_slLine = cs.cs_iLine;
    lr.slr_slCodePos = _vm_slIP;
  }
  switch (ppn->pn_eKind) {
    case PNK_BLOCK: sccCompileBlock(ppn); return;
    case PNK_STATEMENT: CompileKeywordStatement(ppn); return;
    case PNK_OPERATOR:
    case PNK_CALL: {
      // Objects bound while the expression is evaluated are destroyed at the end of the statement.
      // The value itself is dropped, and a failure needs no handling here because it was already
      // reported.
      CScope sc;
      sccEvaluateExpression(ppn);
      sc.DestroyObjects();
      return;
    }
    case PNK_VARIABLE: sccDeclareVariables(ppn); return;
    case PNK_PRINT: sccCompilePrint(ppn); return;
    case PNK_PROFILE: sccCompileProfile(ppn); return;
    case PNK_VM_TRACE: sccCompileVmTrace(ppn); return;
    case PNK_VM_BREAK: sccEmitBreakpoint(); return;
    case PNK_LABEL: sccCompileLabel(ppn); return;
    default: sccError("Invalid statement.");
  }
}

// Compiles the children in a scope of their own. An error thrown by a child is caught here, so one
// pass can report errors in several statements; a node that is not a block throws to the caller
// before the scope is opened.
void sccCompileBlock(CParseNode *ppn) {
  if (ppn == nullptr || ppn->pn_eKind != PNK_BLOCK) sccError("Invalid statement block.");
  CCompilationState &cs = sccGetState();
  CScope sc;
  for (CParseNode *ppnChild = ppn->FirstChild(); ppnChild != nullptr; ppnChild = ppnChild->NextSibling()) {
    // The sizes of the shared lists before the statement. After an error the lists are cut back to
    // them, so an enclosing loop does not patch jumps that belong to the failed statement.
    const INDEX ctJumps = cs.cs_apjPendingJumps.Count();
    const INDEX ctEnclosing = cs.cs_aslEnclosingStatements.Count();
    try {
      sccCompileStatement(ppnChild);
    } catch (CException &) {
      // Reported; the next statement is compiled as if this one were not.
      while (cs.cs_apjPendingJumps.Count() > ctJumps) cs.cs_apjPendingJumps.RemoveAt(cs.cs_apjPendingJumps.Count() - 1);
      while (cs.cs_aslEnclosingStatements.Count() > ctEnclosing) {
        cs.cs_aslEnclosingStatements.RemoveAt(cs.cs_aslEnclosingStatements.Count() - 1);
      }
      // A throw can skip the decrement in sccCompileInfix, and the next statement starts outside
      // any "&&" or "||".
      cs.cs_ctEarlyOut = 0;
    }
  }
  // Emitted while the scope is still open; sc's destructor pops it afterwards.
  sc.DestroyObjects();
}

namespace {
// A leaf that cannot fail: a name bound to anything but a named integer, or
// a number or string constant. Most operands are one; they are answered
// without setting up the error recovery. FALSE for anything else.
inline BOOL EvaluateSafeLeaf(CParseNode *ppn, INDEX &iResult) {
  const CLexToken *ptok = ppn->pn_ptokToken;
  if (ptok == nullptr) return FALSE;
  const SLONG slToken = ptok->lt_slID;
  if (slToken == TID_KWD_MEMNEW || slToken == TID_KWD_CLONE) return FALSE;
  if (ppn->pn_eKind == PNK_CONSTANT) {
    // A character constant is left to the guarded path, where sccCompileConstant refuses it.
    if (slToken != TID_CONST_INT && slToken != TID_CONST_FLOAT && slToken != TID_CONST_STRING) return FALSE;
    iResult = sccGetCompiler()->sc_stSymbols.AddConstantFromToken(*ptok);
    return TRUE;
  }
  if (ppn->pn_eKind != PNK_IDENTIFIER || ppn->pn_idName == IDENT()) return FALSE;
  CSymbolTable *pst = Symbols();
  if (pst == nullptr) return FALSE;
  const INDEX iSymbol = pst->FindNameSymbol(ppn->pn_idName);
  const CSymbol *psym = pst->GetSymbol(iSymbol);
  // An unknown name is not reported here: the guarded path looks it up again and raises the error.
  // A named integer goes there too, because it may stand for a component.
  if (psym == nullptr || psym->sym_iKind == SYK_NAMEDINT) return FALSE;
  iResult = iSymbol;
  return TRUE;
}

// Everything else, where an error unwinds to here.
[[gnu::noinline]] INDEX EvaluateGuarded(CParseNode *ppn, INDEX *piObject) {
  // Put back after an error, since the throw skips the decrements in between. With one "&&" open
  // outside and one inside, the count is 2 when the inner one throws and goes back to 1, which the
  // outer one still takes off itself.
  const INDEX ctEarlyOut = sccGetState().cs_ctEarlyOut;
  try {
    return EvaluateInner(ppn, piObject);
  } catch (CException &) {
    // Reported already; the callers pass the failure on quietly.
    sccGetState().cs_ctEarlyOut = ctEarlyOut;
    return -1;
  }
}
}  // namespace

// Returns the index of the symbol holding the value, or -1 on failure. A null node gives -1 with
// nothing reported, which lets "for" go without its first and last parts. For a leaf, piObject is
// left untouched.
INDEX sccEvaluateExpression(CParseNode *ppn, INDEX *piObject) {
  if (ppn == nullptr) return -1;
  INDEX iLeaf = -1;
  return EvaluateSafeLeaf(ppn, iLeaf) ? iLeaf : EvaluateGuarded(ppn, piObject);
}

// Also reads the value of a "case" clause, so character constants are refused there as well.
INDEX sccCompileConstant(CParseNode *ppn) {
  if (TokenOf(ppn) == TID_CONST_CHAR) sccError("Invalid constant type.");
  return sccGetCompiler()->sc_stSymbols.AddConstantFromToken(*ppn->pn_ptokToken);
}

// The right operand is compiled even when the left one has failed, so errors on both sides are
// reported. For "&&" and "||" the code is laid out as: left operand, copy of it to the result,
// branch to the end, right operand, operation.
INDEX sccCompileInfix(CParseNode *ppn) {
  CCompilationState &cs = sccGetState();
  INDEX iLeft = sccEvaluateExpression(ppn->Child(0));
  const INDEX iOperator = ppn->pn_popOperator->eo_slIndex;
  const BOOL bShortCircuit = iOperator == OPI_LOG_AND || iOperator == OPI_LOG_OR;
  SLONG slCopy = -1, slBranch = -1;
  if (bShortCircuit) {
    if (iLeft >= 0) iLeft = AsLogicalOperand(iLeft);
    // Counts the operators whose right operand is being compiled, which is code that may be
    // skipped at run time. Each way out of this function has to take it off again.
    cs.cs_ctEarlyOut++;
    slCopy = _vm_slIP;
    // The result symbol is known only after the operation is compiled. The copy is therefore
    // reserved with 2 bytes for the result's cell and the operand size of the left symbol.
    sccEmitOpcode(OP_MOV_L2L, 2 + (iLeft >= 0 ? sccGetSymbolOperandSize(iLeft) : 0));
    // OP_BRA_EQ only holds the place here; the patch below writes the opcode that suits the
    // operator.
    slBranch = ReserveWideBranch(OP_BRA_EQ);
  }
  INDEX iRight = sccEvaluateExpression(ppn->Child(1));
  if (bShortCircuit && iRight >= 0) iRight = AsLogicalOperand(iRight);
  if (iLeft < 0 || iRight < 0) {
    if (bShortCircuit) cs.cs_ctEarlyOut--;
    return -1;
  }
  INDEX iResult = -1;
  switch (TokenOf(ppn)) {
    case TID_OP_ASSIGN:
    case TID_OP_ADD_ASSIGN:
    case TID_OP_SUB_ASSIGN:
    case TID_OP_MUL_ASSIGN:
    case TID_OP_DIV_ASSIGN:
    case TID_OP_MOD_ASSIGN:
    case TID_OP_BIT_AND_ASSIGN:
    case TID_OP_BIT_OR_ASSIGN:
    case TID_OP_BIT_XOR_ASSIGN:
    case TID_OP_BIT_SHL_ASSIGN:
    case TID_OP_BIT_SHR_ASSIGN: return sccCompileAssignment(ppn, iLeft, iRight);
    default: break;
  }
  CDataType *pdtLeft = TypeOf(iLeft);
  CDataType *pdtRight = TypeOf(iRight);
  // A pointer on either side decides before a handle does. Pointer operands of "&&" and "||" do
  // not come this way, because AsLogicalOperand has already made them 32-bit integers.
  if (sccIsPointerLike(pdtLeft) || sccIsPointerLike(pdtRight)) {
    iResult = sccCompilePointerInfix(ppn, iLeft, iRight);
  } else if (sccTypeKind(pdtLeft) == DTT_HANDLE || sccTypeKind(pdtRight) == DTT_HANDLE) {
    iResult = sccCompileHandleInfix(ppn, iLeft, iRight);
  } else {
    sccCompileBasicInfix(ppn, iResult, iLeft, iRight);
  }
  if (bShortCircuit) {
    // The left operand alone decides when the branch skips the rest: the
    // result then holds its value.
    const SLONG slResume = _vm_slIP;
    // For "a && b" with a = 0 the copy puts 0 in the result and b is skipped; for "a || b" with a
    // = 5 the result is 5. The bytes written must match those reserved, or they would run into the
    // branch that follows.
    _vm_slIP = slCopy;
    sccEmitOpcode(OP_MOV_L2L, 0);
    const SWORD swResult = SWORD(sccGetSymbolValue(iResult));
    sccEmitFrameOperand(&swResult, TRUE, FALSE);
    sccEmitSymbolOperand(iLeft);
    _vm_slIP = slResume;
    // OP_BRA_NE is taken when the condition is zero and OP_BRA_EQ when it is not, so "&&" skips on
    // a false left operand and "||" on a true one.
    PatchWideBranch(slBranch, iOperator == OPI_LOG_AND ? OP_BRA_NE : OP_BRA_EQ, iResult, slResume);
    cs.cs_ctEarlyOut--;
  }
  return iResult;
}

// The left symbol is returned as the value, so an assignment can itself be an operand. Plain "="
// passes both symbols on unconverted; the compound forms bring the right one to the left one's
// type first, because the result is stored in the left.
INDEX sccCompileAssignment(CParseNode *ppn, INDEX iLeft, INDEX iRight) {
  if (TokenOf(ppn) == TID_OP_ASSIGN) {
    sccCompileAssignmentOperation(ppn, iLeft, iRight, FALSE);
    return iLeft;
  }
  if (sccIsPointerLike(TypeOf(iLeft)) || sccIsPointerLike(TypeOf(iRight))) sccDenyCompoundAssignmentOnPointer();
  if (!scrAreTypesCompatible(TypeOf(iLeft), TypeOf(iRight))) sccConvertToTypeOf(iLeft, iRight);
  sccCompileCompoundAssignment(ppn, iLeft, iRight);
  return iLeft;
}

INDEX sccCompilePrefix(CParseNode *ppn) {
  const INDEX iOperand = sccEvaluateExpression(ppn->Child(0));
  const INDEX iOperator = ppn->pn_popOperator->eo_slIndex;
  // The operators sent to sccCompilePrefixIncrement change the operand in place, so the operand
  // itself is the value. The others return the symbol that their helper provides.
  if (iOperator == 7 || iOperator == 8) {
    sccCompilePrefixIncrement(ppn, iOperand);
    return iOperand;
  }
  return sccCompilePrefixOperation(ppn, iOperand);
}

INDEX sccCompilePostfix(CParseNode *ppn) {
  const INDEX iOperand = sccEvaluateExpression(ppn->Child(0));
  // The result gets a temporary of its own with the operand's type, so it stays apart from the
  // operand.
  const INDEX iResult = iOperand >= 0 ? sccAddTemporary(TypeOf(iOperand)) : -1;
  sccCompilePostfixOperation(ppn, iResult, iOperand);
  return iResult;
}

void sccCompileReturn(CParseNode *ppn) {
  CCompilationState &cs = sccGetState();
  // A command compiled outside a function has nothing to return from, so no code is emitted.
  if (_scc_bCompilingCommand && cs.cs_strCurrentFunction.Text()[0] == 0) return;
  // Only a return in the outermost block counts, since one in a nested block may not be reached.
  // With a primary depth of 2, a return at depth 3 counts and one inside an "if" at depth 4 does
  // not.
  if (sccGetScopeDepth() == cs.cs_iPrimaryScopeDepth + 1) cs.cs_bHasReturn = TRUE;
  CDataType *pdtReturn = cs.cs_iReturnValueSymbol >= 0 ? TypeOf(cs.cs_iReturnValueSymbol) : nullptr;
  CParseNode *ppnValue = ppn->FirstChild();
  if (pdtReturn == nullptr || sccTypeKind(pdtReturn) == DTT_VOID) {
    if (ppnValue != nullptr) {
      // Reported, and the return is still compiled.
      try {
        sccError("function with return type 'void' can not return a value");
      } catch (CException &) {}
    }
  } else {
    if (ppnValue == nullptr) sccError("function must return a value");
    INDEX iValue = EvaluateValue(ppnValue);
    if (!scrAreTypesCompatible(TypeOf(iValue), pdtReturn)) sccConvertSymbol(pdtReturn, iValue);
    // Basic types are moved with the matrix entry that pairs a type with itself. Types without a
    // column are copied as dt_slSize bytes.
    const INDEX iColumn = sccGetBasicTypeIndex(pdtReturn);
    if (iColumn >= 0) {
      sccEmitInstruction(sccGetMatrixOpcode(iColumn, iColumn), {cs.cs_iReturnValueSymbol, iValue});
    } else {
      sccEmitInstruction(OP_MOVN, {cs.cs_iReturnValueSymbol, iValue, sccIntConstant(pdtReturn->dt_slSize)});
    }
  }
  // Comes after the value is copied, because the value may lie in an object destroyed here. The
  // scopes stay open in the symbol table, as statements after the return are still compiled in
  // them.
  sccEmitScopeDestruction(cs.cs_iPrimaryScopeDepth);
  sccEmitOpcode(OP_RET, 0);
}

void sccCompileGotoState(CParseNode *ppn) {
  const CHAR *strState = TextOf(ppn->FirstChild());
  const INDEX iSymbol = sccFindNameSymbol(strState);
  if (iSymbol < 0) sccError("Unknown identifier: '%1'.", strState);
  CDataType *pdtState = TypeOf(iSymbol);
  if (sccTypeKind(pdtState) != DTT_SCRIPTSTATE) sccError("%1 is not a state", strState);
  CDataType *pdtClass = sccGetState().cs_pdtCurrentClass;
  const INDEX iState = scrFindStateIndex(pdtClass, strState);
  if (iState < 0) sccError("state %1 does not exist in class %2.", strState, sccTypeName(pdtClass));
  // The state's index was looked up in the class being compiled, while the data offset is that of
  // the class owning the state; the two classes can differ.
  sccEmitInstruction(
      sccIsImmediateStateChange() ? OP_GOTOSTATE_NOW : OP_GOTOSTATE,
      {sccEntitySlot(), sccIntConstant(sccGetAdapterDataOffset(OwnerClassOf(pdtState))), sccIntConstant(iState)});
}

void sccCompileSleepYield(CParseNode *ppn) {
  CCompilationState &cs = sccGetState();
  if (cs.cs_pdtCurrentState == nullptr) sccError("'sleep' and 'yield' must be used inside a state.");
  CDataType_ScriptState &dtst = CurrentState();
  // Read before sccEmitResumeLabel appends the label, so the count is the index the new label will
  // get. With two labels present, the operand is 2 and the label is named "#Label2".
  const INDEX iLabel = dtst.dtst_alblLabels.Count();
  const INDEX iOffset = sccIntConstant(sccGetAdapterDataOffset(cs.cs_pdtCurrentClass));
  if (TokenOf(ppn) == TID_KWD_SLEEP) {
    INDEX iDuration = EvaluateValue(ppn->FirstChild());
    sccConvertSymbol(Basic(BTY_FLOAT), iDuration);
    sccEmitInstruction(OP_SLEEP, {sccEntitySlot(), iOffset, iDuration, sccIntConstant(iLabel)});
  } else if (TokenOf(ppn) == TID_KWD_YIELD) {
    sccEmitInstruction(OP_YIELD, {sccEntitySlot(), iOffset, sccIntConstant(iLabel)});
  } else {
    sccError("'sleep' or 'yield' expected.");
  }
  sccEmitResumeLabel(TRUE);
}

void sccEmitResumeLabel(BOOL bEndScope) {
  CDataType_ScriptState &dtst = CurrentState();
  // The label records the position of the OP_STATE_ENTER emitted next, so nothing may be emitted
  // between the two.
  sccAppendStateLabel(dtst, strPrintF("#Label%1", dtst.dtst_alblLabels.Count()), _vm_slIP, _vm_slSP);
  EmitStateEntry();
  // Locals do not survive: the state's code resumes in a new frame.
  if (bEndScope && sccGetScopeDepth() >= 0) {
    sccEmitScopeDestruction(sccGetScopeDepth());
    // Popping and pushing together leave the depth as it was, so the enclosing CScope still has
    // its scope to pop, while the names declared in it so far are gone.
    sccPopScope();
    sccPushScope();
  }
}

// Fills in a label that must already be in the state's list; here it gets its code position and
// its stack size. Names are compared without regard to letter case.
void sccCompileLabel(CParseNode *ppn) {
  CCompilationState &cs = sccGetState();
  if (cs.cs_pdtCurrentState == nullptr) sccError("label found outside of state scope.");
  CDataType_ScriptState &dtst = CurrentState();
  for (INDEX i = 0; i < dtst.dtst_alblLabels.Count(); i++) {
    CDataType_StateLabel &lbl = dtst.dtst_alblLabels[i];
    if (strCompareNoCase(lbl.lbl_strName.Text(), TextOf(ppn)) != 0) continue;
    lbl.lbl_slCodePos = _vm_slIP;
    lbl.lbl_slByteCount = _vm_slSP;
    EmitStateEntry();
    return;
  }
  sccError("label %1 not found in state %2.", TextOf(ppn), sccTypeName(cs.cs_pdtCurrentState));
}

void sccCompileDelete(CParseNode *ppn) {
  const CHAR *strName = TextOf(ppn->FirstChild());
  const INDEX iHandle = sccFindNameSymbol(strName);
  if (iHandle < 0) sccError("Unknown identifier: '%1'.", strName);
  CDataType *pdtHandle = TypeOf(iHandle);
  if (sccTypeKind(pdtHandle) != DTT_HANDLE) sccError("'delete' must be used on a handle.");
  CDataType *pdtTarget = sccTargetOf(pdtHandle);
  CDataType *pdtEntity = mdFindDataTypeByName("CEntity");
  // The test is passed over when no type named "CEntity" is registered.
  if (pdtEntity != nullptr && CDataType::IsDerivedFrom(pdtTarget, pdtEntity)) {
    sccError("'delete' not allowed on entity classes, use '.Delete()' method instead.");
  }
  // The external types are searched only when the type is not among the used ones. The opcode
  // tells which number follows: a data offset for OP_DELETE, an index in the external list for
  // OP_DELETE_EXTERN.
  const INDEX iUsed = sccFindUsedDataType(pdtTarget);
  const INDEX iListed = iUsed < 0 ? sccFindExternalType(pdtTarget) : -1;
  if (iUsed < 0 && iListed < 0) sccError("identifier data type is unknown.");
  sccEmitInstruction(OP_LEA, {sccAddTemporary(sccMakePointerType(pdtTarget)), iHandle});
  if (iUsed >= 0) {
    sccEmitInstruction(OP_DELETE, {iHandle, sccIntConstant(sccGetAdapterDataOffset(pdtTarget))});
  } else {
    sccEmitInstruction(OP_DELETE_EXTERN, {iHandle, sccIntConstant(iListed)});
  }
}

void sccCompileCopy(CParseNode *ppn) {
  const INDEX iDestination = EvaluateValue(ppn->Child(0));
  const INDEX iSource = EvaluateValue(ppn->Child(1));
  CDataType *pdtDestination = TypeOf(iDestination);
  CDataType *pdtSource = TypeOf(iSource);
  if (!sccAreCopyCompatible(pdtDestination, pdtSource)) {
    sccError("can't copy object of type %1 to object of type %2.", sccTypeName(pdtSource), sccTypeName(pdtDestination));
  }
  const INDEX iDestinationAddress = sccTakeAddress(iDestination);
  const INDEX iSourceAddress = sccTakeAddress(iSource);
  // For a structure the symbol's own type is copied; otherwise it is the type that the source
  // refers to.
  CDataType *pdtObject = sccTypeKind(pdtSource) == DTT_STRUCT ? pdtSource : sccTargetOf(pdtSource);
  const INDEX iUsed = sccFindUsedDataType(pdtObject);
  if (iUsed >= 0) {
    // The operand here is the index in the used types, not the data offset that sccCompileDelete
    // passes.
    sccEmitInstruction(OP_COPY, {iDestinationAddress, iSourceAddress, sccIntConstant(iUsed)});
  } else {
    sccEmitInstruction(OP_COPY_EXTERN,
                       {iDestinationAddress, iSourceAddress, sccIntConstant(sccFindExternalType(pdtObject))});
  }
}

// Emits a print instruction for each argument and then a line end, all with the keyword's level.
// TID_KWD_CONWARNING with two arguments gives two prints and one OP_PRINT_LN, each at level 4.
void sccCompilePrint(CParseNode *ppn) {
  SLONG slLevel = 0;
  switch (TokenOf(ppn)) {
    case TID_KWD_CONLOG: slLevel = 0; break;
    case TID_KWD_CONINFO: slLevel = 1; break;
    case TID_KWD_CONTRACE: slLevel = 2; break;
    case TID_KWD_CONDEBUG: slLevel = 3; break;
    case TID_KWD_CONWARNING: slLevel = 4; break;
    case TID_KWD_CONERROR: slLevel = 5; break;
    default: break;
  }
  for (CParseNode *ppnArgument = ppn->FirstChild(); ppnArgument != nullptr; ppnArgument = ppnArgument->NextSibling()) {
    const INDEX iValue = sccEvaluateExpression(ppnArgument);
    // The failure was reported during evaluation, so the statement ends without a second message.
    if (iValue < 0) return;
    CDataType *pdt = TypeOf(iValue);
    const INDEX iColumn = sccTypeKind(pdt) == DTT_VALUEFIELD ? INDEX(BTY_SLONG) : sccGetBasicTypeIndex(pdt);
    if (iColumn < 0) sccError("unsupported data type in 'print'.");
    sccEmitInstruction(sccGetMatrixOpcode(OPM_PRINT_ROW, iColumn), {iValue, sccIntConstant(slLevel)});
  }
  sccEmitInstruction(OP_PRINT_LN, {sccIntConstant(slLevel)});
}

// Declares a hidden local object, constructs it and passes it the section name through a member
// call. No scope is opened for it, so the object belongs to the enclosing block and lasts until
// that block's objects are destroyed.
void sccCompileProfile(CParseNode *ppn) {
  CDataType *pdtSample = scrFindDataTypeByName("CProfileSampleManual");
  if (pdtSample == nullptr) {
    sccError("Unable to generate code for PROFILE because is \"CProfileSampleManual\" an unknown type.");
  }
  if (_vm_pscmCurrent != nullptr) _vm_pscmCurrent->NumberDataType(pdtSample);
  CMetaGlobal *pmgSetName = scrFindFunctionByName("CProfileSampleManual::SetSectionName");
  if (pmgSetName == nullptr) {
    sccError(
        "Unable to generate code for PROFILE because is \"CProfileSampleManual::SetSectionName\" an unknown "
        "function.");
  }
  // Has to come before sccFindDataInstance looks for the function below.
  if (_vm_pscmCurrent != nullptr) _vm_pscmCurrent->NumberObject(pmgSetName);
  const INDEX iName = sccAddConstant(CNK_STRING, TextOf(ppn));
  const CString strLocal = strPrintF("#PROFILE: %1", TextOf(ppn));
  sccRegisterName(strLocal.Text());
  const INDEX iSample = sccDeclareSymbol(strLocal.Text(), SYK_LOCAL, pdtSample);
  sccEmitConstructDestruct(pdtSample, iSample, CSM_CONSTRUCT);
  const INDEX iAddress = sccAddTemporary(sccGetEngineType(ETY_VOIDPTR));
  sccEmitInstruction(OP_LADDR, {iAddress, iName});
  const SLONG slBytes = sccEmitPush(iAddress);
  sccEmitInstruction(OP_CALL_EXTERN, {iSample, sccIntConstant(sccFindDataInstance(pmgSetName))});
  sccEmitInstruction(OP_CALL_EXIT, {sccIntConstant(slBytes)});
  // OP_CALL_EXIT is given the pushed bytes for run time, and the compiler's own count is lowered
  // to match. Without this the count would grow with each such statement.
  _vm_slSP -= slBytes;
}

void sccCompileVmTrace(CParseNode *ppn) {
  if (ppn == nullptr) return;
  const SLONG slKeyword = TokenOf(ppn);
  if (slKeyword != TID_KWD_VM_TRACEON && slKeyword != TID_KWD_VM_TRACEOFF) sccError("invalid vm_trace command.");
  SLONG slSwitch = 0;
  switch (TokenOf(ppn->FirstChild())) {
    case TID_KWD_VM_DECODE: slSwitch = 1; break;
    case TID_KWD_VM_EXECUTE: slSwitch = 3; break;
    // These two are accepted but emit no code.
    case TID_KWD_VM_ENCODE:
    case TID_KWD_VM_COMPILE: return;
    default: sccError("invalid trace type in vm_trace command.");
  }
  sccEmitInstruction(slKeyword == TID_KWD_VM_TRACEON ? OP_TRACE_ON : OP_TRACE_OFF, {sccIntConstant(slSwitch)});
}

void sccCompileIf(CParseNode *ppn) {
  const INDEX iCondition = EvaluateCondition(ppn->Child(0));
  // OP_BRA_NE is taken when the condition is false, so it leads past the block.
  const SLONG slBranch = ReserveBranch(OP_BRA_NE, iCondition);
  sccCompileBlock(ppn->Child(1));
  CParseNode *ppnElse = ppn->Child(2);
  if (ppnElse == nullptr) {
    PatchBranch(slBranch, OP_BRA_NE, iCondition, _vm_slIP);
    return;
  }
  // Reserved before the branch is patched, so a false condition lands behind this jump, on the
  // first instruction of the "else" part.
  const SLONG slJump = ReserveJump();
  PatchBranch(slBranch, OP_BRA_NE, iCondition, _vm_slIP);
  CompileBody(ppnElse);
  PatchJump(slJump, _vm_slIP);
}

void sccCompileWhile(CParseNode *ppn) {
  // Taken before the condition is compiled, so each round, and each "continue", evaluates it
  // again.
  const SLONG slTop = _vm_slIP;
  const INDEX iCondition = EvaluateCondition(ppn->Child(0));
  const SLONG slBranch = ReserveBranch(OP_BRA_NE, iCondition);
  CBreakable br;
  sccCompileBlock(ppn->Child(1));
  // Has to be written before the exit branch is patched, so that the exit lies behind it.
  EmitJumpTo(slTop);
  PatchBranch(slBranch, OP_BRA_NE, iCondition, _vm_slIP);
  br.Patch(_vm_slIP, slTop, "invalid label type\n", "invalid label type\n");
}

void sccCompileFor(CParseNode *ppn) {
  CParseNode *ppnInit = ppn->Child(0);
  if (ppnInit != nullptr && ppnInit->pn_eKind == PNK_VARIABLE) {
    // The loop opens no scope for itself, so a variable declared here belongs to the enclosing
    // block.
    sccDeclareVariables(ppnInit);
  } else {
    sccEvaluateExpression(ppnInit);
  }
  const SLONG slTop = _vm_slIP;
  // A condition node is required, as a null one makes EvaluateValue throw.
  const INDEX iCondition = EvaluateCondition(ppn->Child(1));
  const SLONG slBranch = ReserveBranch(OP_BRA_NE, iCondition);
  CBreakable br;
  sccCompileBlock(ppn->Child(2));
  // The target of "continue", which therefore still runs the increment before the condition is
  // tested again.
  const SLONG slIncrement = _vm_slIP;
  sccEvaluateExpression(ppn->Child(3));
  EmitJumpTo(slTop);
  PatchBranch(slBranch, OP_BRA_NE, iCondition, _vm_slIP);
  br.Patch(_vm_slIP, slIncrement, "invalid label type", "invalid label type");
}

void sccCompileDo(CParseNode *ppn) {
  CBreakable br;
  const SLONG slTop = _vm_slIP;
  sccCompileBlock(ppn->Child(0));
  // The target of "continue": the rest of the body is skipped, but the condition is still tested.
  const SLONG slCondition = _vm_slIP;
  const INDEX iCondition = EvaluateCondition(ppn->Child(1));
  // The target lies behind and is known, so the branch is written at once with nothing to patch.
  // It goes back while the condition is true.
  sccEmitOpcode(OP_BRA_EQ, 0);
  sccEmitSymbolOperand(iCondition);
  EmitOffsetTo(slTop);
  br.Patch(_vm_slIP, slCondition, "invalid label type\n", "invalid label type\n");
}

// Lays out all the tests first, then a jump for the case that none matched, then the case bodies
// and last the default body. With cases 1 and 2, a value of 2 fails the first test, takes the
// second branch and runs only the second body.
void sccCompileSwitch(CParseNode *ppn) {
  INDEX iValue = EvaluateValue(ppn->Child(0));
  // The comparisons read 32 bits: a narrower value is widened first.
  if (!scrAreTypesCompatible(TypeOf(iValue), Basic(BTY_SLONG))) sccConvertSymbol(Basic(BTY_SLONG), iValue);
  struct CCase {
    CParseNode *c_ppnClause;
    // Each case has its own temporary, needed again when its branch is patched after all the tests
    // are written.
    INDEX c_iTest;
    SLONG c_slBranch;
  };
  std::vector<CCase> acCases;
  CParseNode *ppnDefault = nullptr;
  for (CParseNode *ppnClause = ppn->Child(1); ppnClause != nullptr; ppnClause = ppnClause->NextSibling()) {
    if (ppnClause->pn_eKind == PNK_CASE) {
      const INDEX iCase = sccCompileConstant(ppnClause->FirstChild());
      const INDEX iTest = sccAddTemporary(Basic(BTY_SLONG));
      sccEmitInstruction(OP_CMP_EQ_L, {iTest, iCase, iValue});
      acCases.push_back({ppnClause, iTest, ReserveWideBranch(OP_BRA_EQ)});
    } else if (ppnClause->pn_eKind == PNK_DEFAULT) {
      if (ppnDefault != nullptr) sccError("more than one 'default' clause in a switch statement.");
      ppnDefault = ppnClause;
    } else {
      sccError("'case' or 'default' clause in a switch statement.");
    }
  }
  const SLONG slJump = ReserveJump();
  CBreakable br;
  for (const CCase &c : acCases) {
    PatchWideBranch(c.c_slBranch, OP_BRA_EQ, c.c_iTest, _vm_slIP);
    sccCompileBlock(c.c_ppnClause->Child(1));
    // Each body ends in a jump out of the switch, so a case does not fall through into the next
    // one.
    sccEmitScopeExitJump(JMK_BREAK, c.c_ppnClause);
  }
  SLONG slDefault = -1;
  if (ppnDefault != nullptr) {
    // The default body comes last wherever it stands in the source, so it simply runs on into the
    // end of the switch.
    slDefault = _vm_slIP;
    sccCompileBlock(ppnDefault->FirstChild());
  }
  PatchJump(slJump, slDefault >= 0 ? slDefault : _vm_slIP);
  // The switch takes the jumps made in its bodies for itself, so a "continue" there is refused
  // even when a loop surrounds the switch.
  br.Patch(_vm_slIP, -1, "'continue' does nothing in 'switch'\n", "invalid label type\n");
}
