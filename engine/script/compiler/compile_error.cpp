/*
 * Builds the text of a compile error from the compilation state and the current module, and ends
 * the running step by throwing it. The success flag is cleared first, so code that catches the
 * exception still sees a failed compilation.
 */
#include "engine/script/compiler/compile_error.h"

#include "core/errors/exception.h"
#include "core/log/console.h"
#include "core/meta/script/script_stack.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/script_module.h"

void sccReportError(const CHAR *strMessage) {
  CCompilationState &cs = sccGetState();
  cs.cs_bSucceeded = FALSE;
  CString strText;
  if (cs.cs_iLine == -1) {
    strText = strPrintF("unknown file(0) : error : %1\n", strMessage);
  } else {
    CString strFile;
    const CScriptModule *pscm = _vm_pscmCurrent;
    if (pscm != nullptr && cs.cs_iSourceIndex >= 0 && cs.cs_iSourceIndex < pscm->scm_astrSourceFiles.Count()) {
      strFile = pscm->scm_astrSourceFiles[cs.cs_iSourceIndex];
    }
    strText = strPrintF("%1(%2) : error : %3\n", strFile, cs.cs_iLine, strMessage);
  }
  // Passed as an argument, since a "%" in the message must not be read as a format.
  conError("%1", strText);
  excThrowF("%1", strText);
}
