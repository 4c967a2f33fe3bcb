#include "engine/script/compiler/codegen_support.h"

#include "engine/script/compiler/compiler_state.h"

void sccEmitInstruction(SLONG slOpcode, std::initializer_list<INDEX> aiSymbols) {
  // The instruction is written in one piece; an index outside the table or
  // more operands than an instruction holds take the way that reports them.
  CScriptCompiler *psc = sccGetCompiler();
  if (psc != nullptr) {
    const CStaticStackArray<CSymbol> &asym = psc->sc_stSymbols.st_asymSymbols;
    if (sccTryEmitSymbolInstruction(slOpcode, asym.ssa_saStorage.sa_pArray, asym.Count(), aiSymbols.begin(),
                                    INDEX(aiSymbols.size()))) {
      return;
    }
  }
  sccEmitOpcode(slOpcode, 0);
  for (INDEX iSymbol : aiSymbols) sccEmitSymbolOperand(iSymbol);
}

INDEX sccEntitySlot(void) {
  const INDEX iSlot = sccAddTemporary(sccGetBasicType(BTY_ULONG));
  CSymbol *psym = sccGetSymbol(iSlot);
  if (psym == nullptr) return -1;
  psym->sym_iKind = SYK_OBJECT;
  psym->sym_slValue = SCC_THIS_OFFSET;
  return iSlot;
}
