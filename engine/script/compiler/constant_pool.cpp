/*
 * Turns literal values into symbols of the symbol table. The value goes into the current module
 * and the symbol keeps only where it lies: a byte offset for numbers, a list index for strings and
 * identifiers. Tokens from the lexer come in through AddConstantFromToken, which picks the kind
 * and hands over to AddConstant. A kind that isn't supported is printed on the console and gives
 * -1 rather than an exception, so callers have to check the index.
 */
#include "core/errors/code_guard.h"
#include "core/lexer/lex_token.h"
#include "core/log/console.h"
#include "core/meta/script/script_stack.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/compiler/symbol_table.h"
#include "engine/script/script_module.h"

#include <cstring>

namespace {
const CHAR *const _strUnsupported = "Unsupported constant type in expression!\n";

// Four bytes appended to the module's constants, never merged with an equal
// value: the machine reads them unaligned by offset. A large module has
// hundreds of kilobytes of them, so the pool grows by its size, not by a
// step, as do its strings and identifiers.
SLONG AppendFourBytes(CScriptModule &scm, const void *pvValue) {
  CStaticStackArray<UBYTE> &aub = scm.scm_aubConstants;
  const SLONG slOffset = aub.Count();
  const INDEX ctAllocated = aub.ssa_saStorage.Count();
  // With 100 bytes used of 102 and a grow step of 16, only 2 are free, so room for 100 + 4 + 51 =
  // 155 is asked for.
  if (ctAllocated - slOffset < 4) {
    const INDEX ctHalf = ctAllocated / 2;
    aub.Reserve(slOffset + 4 + (ctHalf > aub.ssa_ctGrowStep ? ctHalf : aub.ssa_ctGrowStep));
  }
  // Writes past the used count straight into the storage, so the room must be reserved before and
  // the count raised after.
  std::memcpy(&aub.ssa_saStorage[slOffset], pvValue, 4);
  aub.ssa_ctUsed += 4;
  return slOffset;
}
}  // namespace

INDEX CSymbolTable::AddConstant(INDEX iConstantKind, const void *pvValue) {
  switch (iConstantKind) {
    case CNK_SLONG:
    case CNK_FLOAT: {
      if (CODEGUARD_FAILS(_vm_pscmCurrent != nullptr && pvValue != nullptr)) return -1;
      CSymbol sym;
      sym.sym_iKind = SYK_CONSTANT;
      // The offset is in bytes: the second number of an empty pool gets 4, not 1.
      sym.sym_slValue = AppendFourBytes(*_vm_pscmCurrent, pvValue);
      sym.sym_pdtType = sccGetBasicType(iConstantKind == CNK_SLONG ? BTY_SLONG : BTY_FLOAT);
      return AppendSymbol(sym);
    }
    case CNK_STRING: return AddStringConstant(static_cast<const CHAR *>(pvValue));
    case CNK_IDENT:
      if (CODEGUARD_FAILS(pvValue != nullptr)) return -1;
      return AddIdentConstant(*static_cast<const IDENT *>(pvValue));
    default: break;
  }
  conError(_strUnsupported);
  return -1;
}

INDEX CSymbolTable::AddStringConstant(const CHAR *strText) {
  if (CODEGUARD_FAILS(_vm_pscmCurrent != nullptr && strText != nullptr)) return -1;
  CScriptModule &scm = *_vm_pscmCurrent;
  CSymbol sym;
  sym.sym_iKind = SYK_STRING;
  // Read before the push, so the count is the index the new string will get.
  sym.sym_slValue = scm.scm_astrStrings.Count();
  sym.sym_pdtType = sccGetBasicType(BTY_CSTRING);
  scm.scm_astrStrings.PushGrowing(CString(strText));
  return AppendSymbol(sym);
}

INDEX CSymbolTable::AddIdentConstant(IDENT idText) {
  if (CODEGUARD_FAILS(_vm_pscmCurrent != nullptr)) return -1;
  CScriptModule &scm = *_vm_pscmCurrent;
  CSymbol sym;
  sym.sym_iKind = SYK_IDENT;
  // As with strings, the count before the push is the new entry's index.
  sym.sym_slValue = scm.scm_aidIdents.Count();
  sym.sym_pdtType = sccGetBasicType(BTY_IDENT);
  scm.scm_aidIdents.PushGrowing(idText);
  return AppendSymbol(sym);
}

INDEX CSymbolTable::AddConstantFromToken(const CLexToken &tok) {
  switch (tok.lt_slID) {
    case TID_CONST_INT: {
      // Keeps the bits and changes only the sign: 0xFFFFFFFF is stored as -1.
      const SLONG slValue = SLONG(tok.lt_ulValue);
      return AddConstant(CNK_SLONG, &slValue);
    }
    // The four bytes are copied as they are, with no conversion.
    case TID_CONST_FLOAT: return AddConstant(CNK_FLOAT, &tok.lt_fValue);
    case TID_CONST_STRING: return AddConstant(CNK_STRING, tok.lt_strText.Text());
    default: break;
  }
  conError(_strUnsupported);
  return -1;
}
