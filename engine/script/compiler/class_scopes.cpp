#include "engine/script/compiler/class_scopes.h"

#include "core/meta/types/data_type.h"
#include "engine/script/compiler/compile_error.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/symbol_table.h"
#include "engine/script/compiler_symbols.h"
#include "engine/script/opcodes.h"
#include "engine/script/script_lookup.h"

void sccEmitConstructExtern(CDataType *pdtType, INDEX iSymbol, SLONG ctElements, INDEX iMode) {
  const SLONG slIndex = sccFindExternalType(pdtType);
  if (slIndex < 0) sccError("unknown data type: %1\n", pdtType->GetName().GetText());
  sccEmitOpcode(iMode == CSM_CONSTRUCT ? OP_CONSTRUCT_EXTERN : OP_DESTRUCT_EXTERN, 0);
  sccEmitSymbolOperand(iSymbol);
  sccEmitSymbolOperand(sccAddConstant(CNK_SLONG, &slIndex));
  sccEmitSymbolOperand(sccAddConstant(CNK_SLONG, &ctElements));
}

// Neutral until class construction code exists.
void sccEmitConstructDestruct(CDataType *pdtType, INDEX iSymbol, INDEX iMode) {
  CDataType *pdt = CDataType::SkipTypedefs(pdtType);
  if (pdt == nullptr) return;
  if (pdt == sccGetBasicType(BTY_CSTRING) || pdt == sccGetBasicType(BTY_IDENT)) {
    sccEmitConstructExtern(pdt, iSymbol, 1, iMode);
    return;
  }
  sccError("construction of %1 cannot be compiled yet.", pdt->GetName().GetText());
}
