/*
 * Turns a symbol whose value overflows its 16-bit operand field into a compile error that names
 * the culprit. The symbol's kind decides where the name comes from: constants are read from the
 * current module's tables at the symbol's value, while other symbols are searched for in the
 * compiler's bindings. A name that cannot be found becomes an empty text, so the error is still
 * reported.
 */
#include "engine/script/operand_range.h"

#include "core/ident/ident.h"
#include "core/strings/string.h"
#include "engine/script/compiler/compile_error.h"
#include "engine/script/compiler_symbols.h"
#include "engine/script/script_module.h"

namespace {
// The name the symbol was declared under; empty for a temporary.
CString DeclaredName(const CScriptSymbol &sym) {
  CScriptCompiler *psc = sccGetCompiler();
  if (psc == nullptr) return "";
  CSymbolTable &st = psc->sc_stSymbols;
  const INDEX ctSymbols = st.st_asymSymbols.Count();
  if (ctSymbols == 0) return "";
  // The index comes from the symbol's address, so the caller must pass the table's own element; a
  // copy would not be found.
  const INDEX iSymbol = INDEX(&sym - &st.st_asymSymbols[0]);
  if (iSymbol < 0 || iSymbol >= ctSymbols) return "";
  // The search runs from the newest binding to the oldest, so the latest name wins when a symbol
  // has several.
  for (INDEX i = st.st_asbBindings.Count() - 1; i >= 0; i--) {
    const CSymbolBinding &sb = st.st_asbBindings[i];
    if (sb.sb_iSymbol != iSymbol || sb.sb_iName < 0 || sb.sb_iName >= st.st_asnNames.Count()) continue;
    return st.st_asnNames[sb.sb_iName].sn_idName.GetText();
  }
  return "";
}

// The text of a constant of the current module's table; empty when the index
// lies outside it.
template <class T> CString ConstantText(const CStaticStackArray<T> &a, SLONG slIndex, const CHAR *(*pfText)(const T &)) {
  if (slIndex < 0 || slIndex >= a.Count()) return "";
  return pfText(a[slIndex]);
}
const CHAR *StringText(const CString &str) { return str.Text(); }
const CHAR *IdentText(const IDENT &id) { return id.GetText(); }
}  // namespace

void sccReportOperandOutOfRange(const CScriptSymbol &sym) {
  const CScriptModule *pscm = _vm_pscmCurrent;
  const SLONG sl = sym.sym_slValue;
  // The function is declared noreturn and relies on sccError to throw, which is why the cases have
  // no break.
  switch (sym.sym_iKind) {
    case 11: {
      const CString str = pscm != nullptr ? ConstantText(pscm->scm_astrStrings, sl, &StringText) : CString();
      sccError("Too many constants: string %1 would be constant %2, beyond a 16-bit index.", strFmt(str.Text(), "q"),
               sl);
    }
    case 12: {
      const CString str = pscm != nullptr ? ConstantText(pscm->scm_aidIdents, sl, &IdentText) : CString();
      sccError("Too many constants: identifier %1 would be constant %2, beyond a 16-bit index.",
               strFmt(str.Text(), "q"), sl);
    }
    default:
      // Here the value is a byte offset: 32767 still fits, 32768 ends up here.
      sccError("Class too large: member %1 starts %2 bytes into its object, beyond a 16-bit offset.",
               strFmt(DeclaredName(sym).Text(), "q"), sl);
  }
}
