#include "engine/script/compiler/codegen_support.h"

#include "engine/script/compiler/compiler_state.h"

void sccEmitInstruction(SLONG slOpcode, std::initializer_list<INDEX> aiSymbols) {
  // The records are fetched once and the instruction written in one piece;
  // an index outside the table or more operands than an instruction holds
  // take the way that reports them.
  CScriptCompiler *psc = sccGetCompiler();
  if (psc != nullptr && aiSymbols.size() <= 4) {
    const CSymbol *apsym[4];
    INDEX ctSymbols = 0;
    for (INDEX iSymbol : aiSymbols) apsym[ctSymbols++] = psc->sc_stSymbols.GetSymbol(iSymbol);
    if (sccTryEmitSymbolInstruction(slOpcode, apsym, ctSymbols)) return;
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
