/*
 * Creates, fills and tears down the compiler object that the service keeps in the compilation
 * state. Starting the service allocates it together with its lexer, and stopping deletes it. A
 * clean-up empties the parsed units, the copied tokens and the lexer's tokens, so the same object
 * can take further sources.
 */
#include "engine/script/compiler/script_compiler.h"

#include "core/lexer/lexer.h"
#include "core/memory/memory.h"
#include "core/modules/service.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/parse_node.h"
#include "engine/script/compiler/script_tokens.h"
#include "engine/script/script_module.h"

SVC_SERVICE(Engine, scc_svcCompiler, "Compiler", "Application", 10, 100, SST_AUTOMATIC, &sccStartCompilerService,
            &sccStopCompilerService)

CScriptCompiler::CScriptCompiler(void) : sc_plxLexer(new CLexer()) { sc_apnUnits.SetGrowStep(16); }

CScriptCompiler::~CScriptCompiler(void) {
  // Has to run while the lexer still exists, since it frees the lexer's tokens.
  CleanUpParser();
  delete sc_plxLexer;
  CParseNode::ReleaseSpareBlocks();
}

void *CScriptCompiler::operator new(size_t size) { return memAllocate(size, nullptr); }

void CScriptCompiler::operator delete(void *pv) { memFree(pv); }

void CScriptCompiler::OpenSourceStream(CStream &strm) { sc_plxLexer->OpenStream(strm); }

void CScriptCompiler::SetTokenTables(void) {
  sc_plxLexer->SetOperatorTable(scc_alteOperators, &scc_ectOperatorNames);
  sc_plxLexer->SetKeywordTable(scc_alteKeywords, &scc_ectKeywordNames);
}

void CScriptCompiler::CleanUpParser(void) {
  // Trees go before tokens because their nodes hold plain pointers to them. The count is tested
  // first because an empty array has no element 0.
  if (sc_apnUnits.Count() > 0) CParseNode::DeleteTrees(&sc_apnUnits[0], sc_apnUnits.Count());
  sc_apnUnits.Clear();
  sc_tcCopies.Clear();
  sc_plxLexer->FreeTokens();
}

void sccStartCompilerService(void) {
  CCompilationState &cs = sccGetState();
  if (cs.cs_pscCompiler != nullptr) return;
  cs.cs_pscCompiler = new CScriptCompiler();
}

void sccStopCompilerService(void) {
  CCompilationState &cs = sccGetState();
  delete cs.cs_pscCompiler;
  cs.cs_pscCompiler = nullptr;
  // What deleted modules left for the next compile goes back with the rest.
  CScriptModule::ReleaseKeptRoom();
}
