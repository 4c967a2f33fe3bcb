// Commands of the console and of configuration files, compiled into the
// machine's console module and run there, and the command history.

#include <cstring>

#include "core/errors/exception.h"
#include "core/meta/script/script_stack.h"
#include "engine/script/compiler_symbols.h"
#include "engine/script/script_module.h"
#include "engine/script/script_vm.h"

using QuorvelEngine::CSimpleException;

namespace {
// Whichever way a command ends, the module that was current before it is
// current again (when there was one) and the command flag is down.
class CCommandScope {
public:
  CCommandScope(void) : cs_pscmBefore(_vm_pscmCurrent) { _scc_bExecutingCommand = TRUE; }
  ~CCommandScope(void) {
    if (cs_pscmBefore != nullptr) _vm_pscmCurrent = cs_pscmBefore;
    _scc_bExecutingCommand = FALSE;
  }
  CCommandScope(const CCommandScope &) = delete;
  CCommandScope &operator=(const CCommandScope &) = delete;

private:
  CScriptModule *cs_pscmBefore;
};

// Compiling a command raises its own flag, also when the compiler throws.
BOOL CompileCommand(CScriptModule *pscm, const CString &strCommand) {
  struct CFlag {
    CFlag(void) { _scc_bCompilingCommand = TRUE; }
    ~CFlag(void) { _scc_bCompilingCommand = FALSE; }
  } f;
  return sccCompileCommand(pscm, strCommand);
}
}  // namespace

void CScriptVM::ExecuteCommand(const CString &strCommand, BOOL bAddToHistory) {
  CCommandScope cs;
  if (svm_pscmConsole == nullptr) svm_pscmConsole = new (nullptr) CScriptModule(IDENT::FromText("Console"));
  svm_pscmConsole->scm_bCompiled = FALSE;
  if (bAddToHistory) AddToHistory(strCommand);

  const CString strStatement = strCommand + ";";
  const BOOL bCompiled = CompileCommand(svm_pscmConsole, strStatement);
  _vm_bEnd = !bCompiled;
  if (!svm_pscmConsole->scm_bCompiled) throw CSimpleException("Syntax error in command.");
  if (!bCompiled) return;

  const SLONG slSP = _vm_slSP;
  const SLONG slIP = _vm_slIP;
  const SLONG slFP = _vm_slFP;
  // The outermost frame's linkage: a null this word and return position 0.
  vmPushZeros(2 * VM_SLOT_SIZE);
  _vm_pscmCurrent = svm_pscmConsole;
  _vm_slIP = svm_pscmConsole->scm_slEntryPos;
  Run();
  _vm_slSP = slSP;
  _vm_slIP = slIP;
  _vm_slFP = slFP;
}

void CScriptVM::ResetConsoleModule(void) {
  if (svm_pscmConsole == nullptr) return;
  delete svm_pscmConsole;
  svm_pscmConsole = new (nullptr) CScriptModule(IDENT::FromText("Console"));
}

void CScriptVM::AddToHistory(const CString &strText) {
  const CHAR *pch = strText.Text();
  for (;;) {
    const CHAR *pchEnd = strchr(pch, '\n');
    // The text after the last line feed is a line only when it is not empty;
    // a text without line feeds is always one.
    if (pchEnd == nullptr && *pch == 0 && pch != strText.Text()) break;
    const INDEX ctChars = pchEnd != nullptr ? INDEX(pchEnd - pch) : INDEX(strlen(pch));
    if (svm_astrHistory.Count() >= VM_HISTORY_LINES) svm_astrHistory.RemoveAt(0);
    svm_astrHistory.Push(strLeft(pch, ctChars));
    svm_iHistory = -1;
    if (pchEnd == nullptr) break;
    pch = pchEnd + 1;
  }
}
