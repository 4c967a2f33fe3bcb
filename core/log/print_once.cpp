/*
 * Prints a text only if the same text of the same type is not among the last ten remembered. The
 * console mutex covers lookup, insertion and writing, so two threads cannot both print it as new.
 */
#include "core/log/console.h"

#include "core/log/console_globals.h"
#include "core/log/line_writer.h"

void conPrintOnceV(ULONG ulType, const char *strFormat, const FormatArgList &fal) {
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  CString strText = strPrintFV(strFormat, fal);
  // A match does not move its entry, so the list stays in order of first printing and a often
  // repeated text still ages out.
  for (INDEX i = cg.cg_ctPrintOnce - 1; i >= 0; i--) {
    const ConsolePrintOnce &cpo = cg.cg_acpoPrintOnce[i];
    if (cpo.cpo_ulType == ulType && cpo.cpo_strText == strText) return;
  }
  if (cg.cg_ctPrintOnce == CON_PRINTONCE) {
    for (INDEX i = 1; i < CON_PRINTONCE; i++) cg.cg_acpoPrintOnce[i - 1] = std::move(cg.cg_acpoPrintOnce[i]);
    cg.cg_ctPrintOnce--;
  }
  ConsolePrintOnce &cpo = cg.cg_acpoPrintOnce[cg.cg_ctPrintOnce++];
  cpo.cpo_strText = strText;
  cpo.cpo_ulType = ulType;
  conWriteText(ulType, strText.Text());
}

void conForgetPrintedOnce(void) {
  ConsoleGlobals &cg = conGlobals();
  CMutexLocker ml(&cg.cg_mxConsole, TRUE);
  for (INDEX i = 0; i < cg.cg_ctPrintOnce; i++) cg.cg_acpoPrintOnce[i] = ConsolePrintOnce();
  cg.cg_ctPrintOnce = 0;
}
