#pragma once
// Small helpers that every stage of code generation shares: type kinds and
// names that tolerate null, constants, and instructions whose operands are
// all symbols.

#include <initializer_list>

#include "core/meta/types/data_type.h"
#include "engine/script/compiler/symbol_table.h"
#include "engine/script/compiler_symbols.h"

inline const CHAR *sccTypeName(const CDataType *pdt) { return pdt != nullptr ? pdt->GetName().GetText() : ""; }
inline SLONG sccTypeKind(const CDataType *pdt) { return pdt != nullptr ? pdt->dt_slKind : DTT_NONE; }
inline BOOL sccIsPointerLike(const CDataType *pdt) {
  return sccTypeKind(pdt) == DTT_POINTER || sccTypeKind(pdt) == DTT_SMARTPOINTER;
}
// The type a pointer, handle, reference or array wraps, aliases skipped.
inline CDataType *sccTargetOf(CDataType *pdt) { return sccSkipTypedefs(CDataType::GetInnerType(sccSkipTypedefs(pdt))); }
inline INDEX sccSymbolKind(INDEX iSymbol) {
  const CSymbol *psym = sccGetSymbol(iSymbol);
  return psym != nullptr ? psym->sym_iKind : -1;
}
inline INDEX sccIntConstant(SLONG slValue) { return sccAddConstant(CNK_SLONG, &slValue); }

// The opcode followed by the symbols' operands, one piece after the other.
void sccEmitInstructionByPieces(SLONG slOpcode, std::initializer_list<INDEX> aiSymbols);
// The same written in one piece from the current table; an index outside the
// table or more operands than an instruction holds take the way that
// reports them. Inline: nearly every construct ends in one.
inline void sccEmitInstruction(SLONG slOpcode, std::initializer_list<INDEX> aiSymbols) {
  CScriptCompiler *psc = sccGetCompiler();
  if (psc != nullptr) {
    const CStaticStackArray<CSymbol> &asym = psc->sc_stSymbols.st_asymSymbols;
    if (sccTryEmitSymbolInstruction(slOpcode, asym.ssa_saStorage.sa_pArray, asym.Count(), aiSymbols.begin(),
                                    INDEX(aiSymbols.size()))) {
      return;
    }
  }
  sccEmitInstructionByPieces(slOpcode, aiSymbols);
}
// The object slot below the frame of the running body: the entity a body of
// a class works on.
INDEX sccEntitySlot(void);
