/*
 * Writes an instruction as its opcode followed by its operands in list order, and makes the object
 * operand for the entity.
 */
#include "engine/script/compiler/codegen_support.h"

#include "engine/script/compiler/compiler_state.h"

void sccEmitInstructionByPieces(SLONG slOpcode, std::initializer_list<INDEX> aiSymbols) {
  sccEmitOpcode(slOpcode, 0);
  for (INDEX iSymbol : aiSymbols) sccEmitSymbolOperand(iSymbol);
}

INDEX sccEntitySlot(void) {
  const INDEX iSlot = sccAddTemporary(sccGetBasicType(BTY_ULONG));
  CSymbol *psym = sccGetSymbol(iSlot);
  // Without a symbol record the caller gets -1.
  if (psym == nullptr) return -1;
  psym->sym_iKind = SYK_OBJECT;
  psym->sym_slValue = SCC_THIS_OFFSET;
  return iSlot;
}
