#include "engine/script/compiler/compile_driver.h"

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/lexer/lexer.h"
#include "core/log/console.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/script/script_stack.h"
#include "engine/script/compiled_files.h"
#include "engine/script/compiler/class_declarations.h"
#include "engine/script/compiler/compile_error.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/declarations.h"
#include "engine/script/compiler/function_bodies.h"
#include "engine/script/compiler/parse_node.h"
#include "engine/script/compiler/script_compiler.h"
#include "engine/script/compiler/statements.h"
#include "engine/script/compiler/tree_prefetch.h"
#include "engine/script/compiler/type_resolution.h"
#include "engine/script/compiler_symbols.h"
#include "engine/script/emit.h"
#include "engine/script/opcodes.h"
#include "engine/script/script_lookup.h"
#include "engine/script/script_module.h"

#include <cstring>
#include <exception>

using QuorvelEngine::CException;

namespace {

// The console channel that compilation keeps quiet.
constexpr INDEX SCC_MUTED_CHANNEL = 2;

// Puts back what a compilation changed, on every way out, an exception
// included: the parser's trees and tokens go, the outcome is stored in the
// module, the frame offset counter (the machine's stack top, which a running
// script may be using) and the previously current module come back.
class CCompilationExit {
public:
  CCompilationExit(CScriptModule &scm, BOOL bMuteChannel)
      : ce_scm(scm), ce_pscmPrevious(_vm_pscmCurrent), ce_slSavedSP(_vm_slSP), ce_bMuted(bMuteChannel) {
    if (ce_bMuted) {
      ce_bChannelWasEnabled = conIsChannelEnabled(SCC_MUTED_CHANNEL);
      conDisableChannel(SCC_MUTED_CHANNEL);
    }
    _vm_pscmCurrent = &scm;
  }
  ~CCompilationExit(void) {
    CScriptCompiler *psc = sccGetCompiler();
    if (psc != nullptr) psc->CleanUpParser();
    ce_scm.scm_bCompiled = sccGetState().cs_bSucceeded;
    // A command's module stays current for its caller to run, unless the
    // compilation was abandoned.
    if (ce_pscmPrevious != nullptr && (!ce_bKeepCurrent || std::uncaught_exceptions() > 0)) {
      _vm_pscmCurrent = ce_pscmPrevious;
    }
    _vm_slSP = ce_slSavedSP;
    if (ce_bMuted && ce_bChannelWasEnabled) conEnableChannel(SCC_MUTED_CHANNEL);
    if (ce_bReleaseNames && psc != nullptr) {
      CSymbolTable &st = psc->sc_stSymbols;
      while (st.st_assScopes.Count() > ce_ctScopes) st.PopScope();
      st.ReleaseTo(ce_ssNames);
    }
  }
  CCompilationExit(const CCompilationExit &) = delete;
  CCompilationExit &operator=(const CCompilationExit &) = delete;

  void KeepCompiledModuleCurrent(void) { ce_bKeepCurrent = TRUE; }
  void RestorePreviousModule(void) { _vm_pscmCurrent = ce_pscmPrevious; }
  void RestoreFrameOffset(void) { _vm_slSP = ce_slSavedSP; }
  // What the compilation declares from here on goes with it: a module's
  // names may point at its types, which die with the module.
  void ReleaseNamesOnExit(void) {
    CScriptCompiler *psc = sccGetCompiler();
    if (psc == nullptr) return;
    ce_ssNames = psc->sc_stSymbols.Mark();
    ce_ctScopes = psc->sc_stSymbols.st_assScopes.Count();
    ce_bReleaseNames = TRUE;
  }

private:
  CScriptModule &ce_scm;
  CScriptModule *ce_pscmPrevious;
  SLONG ce_slSavedSP;
  BOOL ce_bMuted;
  BOOL ce_bChannelWasEnabled = FALSE;
  BOOL ce_bKeepCurrent = FALSE;
  BOOL ce_bReleaseNames = FALSE;
  CSymbolScope ce_ssNames;
  INDEX ce_ctScopes = 0;
};

void ResetPerCompilationState(void) {
  CCompilationState &cs = sccGetState();
  cs.cs_iSourceIndex = -1;
  cs.cs_iLine = -1;
  cs.cs_apjPendingJumps.Clear();
  cs.cs_aslEnclosingStatements.Clear();
}

void EmitEnd(void) { sccEmitOpcode(OP_END, 0); }

// The list keeps its room for the next module: a large module queues
// thousands of bodies, and growing the list anew every time maps and unmaps
// its storage again and again.
void ForgetPendingBodies(void) { sccGetState().cs_apfbPendingBodies.ssa_ctUsed = 0; }

// In command mode an expression shows its value: a console line such as
// "1+2;" prints 3.
void PrintCommandValue(INDEX iSymbol) {
  CSymbol *psym = sccGetSymbol(iSymbol);
  if (psym == nullptr) return;
  CDataType *pdt = CDataType::SkipTypedefs(psym->sym_pdtType);
  const INDEX iBasic = sccGetBasicTypeIndex(pdt);
  if (iBasic >= 0) {
    const SLONG slOne = 1;
    CSymbolTable &st = sccGetCompiler()->sc_stSymbols;
    sccEmitOpcode(OP_PRINT_D + iBasic, 0);
    sccEmitSymbolOperand(iSymbol);
    sccEmitSymbolOperand(st.AddConstant(CNK_SLONG, &slOne));
    sccEmitOpcode(OP_PRINT_LN, 0);
    sccEmitSymbolOperand(st.AddConstant(CNK_SLONG, &slOne));
  } else if (pdt != nullptr && pdt->dt_slKind == DTT_FUNCTION) {
    sccError("expected '()' after function name %1.", pdt->GetName().GetText());
  }
}

void CompileTopLevelNode(CParseNode &pn) {
  switch (pn.pn_eKind) {
    case PNK_BLOCK: sccCompileBlock(&pn); return;
    case PNK_STATEMENT: sccCompileStatement(&pn); return;
    case PNK_VARIABLE: sccDeclareVariables(&pn); return;
    case PNK_FUNCTION: sccDeclareFunction(&pn, ""); return;
    case PNK_STRUCT: sccDeclareClass(&pn); return;
    case PNK_ENUM: sccDeclareEnum(&pn); return;
    case PNK_VM_TRACE: sccCompileVmTrace(&pn); return;
    case PNK_ENTITY_CLASS: sccDeclareEntityClass(&pn); return;
    default: break;
  }
  const INDEX iSymbol = sccEvaluateExpression(&pn);
  if (_scc_bCompilingCommand && iSymbol >= 0) PrintCommandValue(iSymbol);
}

// A large source's items were parsed long ago and are out of the cache; each
// is asked for in three steps, one item apart, each step reading only what
// the one before brought in: the nodes of the third item ahead, the tokens
// of the second (their addresses are in its nodes), the texts of the next
// (their addresses are in its tokens). The siblings are read anew every
// item, as declaring one may change the list.
void PrefetchItemsAhead(CParseNode *ppn) {
  CParseNode *ppnAhead1 = ppn->NextSibling();
  if (ppnAhead1 == nullptr) return;
  CParseNode *ppnAhead2 = ppnAhead1->NextSibling();
  if (ppnAhead2 != nullptr) {
    sccPrefetchNodesAround(ppnAhead2->NextSibling(), SCC_HEADER_NODES_BEFORE, SCC_HEADER_NODES_AFTER);
    sccPrefetchTokensAround(ppnAhead2->pn_ptokToken, SCC_HEADER_TOKENS_BEFORE, SCC_HEADER_TOKENS_AFTER);
  }
  sccPrefetchDeclarationTexts(ppnAhead1);
}

}  // namespace

void sccCompileUnits(void) {
  CCompilationState &cs = sccGetState();
  CScriptCompiler *psc = sccGetCompiler();
  CScriptModule *pscm = _vm_pscmCurrent;
  if (CODEGUARD_FAILS(psc != nullptr && pscm != nullptr)) return;
  cs.cs_iSourceIndex = -1;
  cs.cs_iLine = -1;
  for (INDEX iUnit = 0; iUnit < psc->sc_apnUnits.Count(); iUnit++) {
    if (iUnit < pscm->scm_astrSourceFiles.Count()) {
      cs.cs_iSourceIndex = iUnit;
      scrRegisterCompiledFile(pscm->scm_astrSourceFiles[iUnit], pscm, iUnit);
    }
    // An error abandons the rest of its unit only: it is reported and the
    // module fails, but later sources still show their errors.
    try {
      for (CParseNode *ppn = psc->sc_apnUnits[iUnit]->FirstChild(); ppn != nullptr; ppn = ppn->NextSibling()) {
        PrefetchItemsAhead(ppn);
        if (ppn->pn_ptokToken != nullptr) cs.cs_iLine = ppn->pn_ptokToken->lt_slLine;
        CompileTopLevelNode(*ppn);
      }
    } catch (CException &) {
      // Already printed, and succeeded is clear.
    }
  }
  cs.cs_iSourceIndex = -1;
  cs.cs_iLine = -1;
  try {
    sccFinishModuleTypes();
  } catch (CException &) {
    // Reported; the module failed.
  }
}

BOOL sccCompileModule(CScriptModule *pscm) {
  sccResetModuleLists();
  if (pscm == nullptr) return FALSE;
  CScriptCompiler *psc = sccGetCompiler();
  if (psc == nullptr) return pscm->scm_bCompiled = FALSE;
  CCompilationState &cs = sccGetState();

  ResetPerCompilationState();
  CCompilationExit ce(*pscm, TRUE);
  cs.cs_bSucceeded = TRUE;

  sccRefreshBasicTypes();
  ce.ReleaseNamesOnExit();
  sccDeclarePredefinedNames();
  vmInitStack();
  _vm_slSP = 0;
  _vm_slFP = 0;
  EmitEnd();
  ForgetPendingBodies();
  psc->CleanUpParser();

  for (INDEX iSource = 0; iSource < pscm->scm_astrSourceFiles.Count(); iSource++) {
    try {
      CStream strm;
      strm.Open(pscm->scm_astrSourceFiles[iSource].Text(), "r");
      sccReserveCode(strm.GetSize());
      pscm->ReserveRoom(strm.GetSize());
      psc->OpenSourceStream(strm);
      strm.Close();
    } catch (CException &ex) {
      ce.RestoreFrameOffset();
      sccReportError(ex.GetMessage());
    }
    psc->SetTokenTables();
    const BOOL bParsed = psc->ParseUnit();
    cs.cs_bSucceeded = cs.cs_bSucceeded && bParsed;
    if (!bParsed) conTrace("\n\nCode generation skipped: errors in parsing\n");
  }

  if (cs.cs_bSucceeded) {
    sccCompileUnits();
    if (cs.cs_bSucceeded) sccCompilePendingBodies();
  }

  CMetaGlobal *pmgMain = scrFindFunctionByName("Main");
  if (pmgMain != nullptr) pscm->scm_slEntryPos = pmgMain->mg_slScriptCodePos;
  return cs.cs_bSucceeded;
}

BOOL sccCompileCommand(CScriptModule *pscm, const CString &strCommand) {
  if (pscm == nullptr) return FALSE;
  CScriptCompiler *psc = sccGetCompiler();
  if (psc == nullptr) return pscm->scm_bCompiled = FALSE;
  CCompilationState &cs = sccGetState();

  ResetPerCompilationState();
  CCompilationExit ce(*pscm, FALSE);
  cs.cs_bSucceeded = FALSE;
  pscm->scm_bCompiled = FALSE;
  psc->CleanUpParser();

  try {
    CStream strm;
    strm.OpenMemory();
    strm.Write(strCommand.Text(), SLONG(strlen(strCommand.Text())));
    strm.SetPos(0);
    psc->OpenSourceStream(strm);
  } catch (CException &ex) {
    ce.RestorePreviousModule();
    conError("%1\n", ex.GetMessage());
    return FALSE;
  }
  psc->SetTokenTables();
  sccRefreshBasicTypes();
  sccDeclarePredefinedNames();
  cs.cs_apfbPendingBodies.Clear();

  cs.cs_bSucceeded = psc->ParseUnit();
  if (cs.cs_bSucceeded) {
    vmInitStack();
    EmitEnd();
    const SLONG slEntry = _vm_slIP;
    // Stays as the end of the code when the command generates nothing.
    EmitEnd();
    _vm_slIP = slEntry;
    pscm->scm_slEntryPos = slEntry;
    sccCompileUnits();
    sccCompilePendingBodies();
  }
  ce.KeepCompiledModuleCurrent();
  return cs.cs_bSucceeded;
}
