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
// Whichever way a command ends, the machine's registers are as the command
// found them (the current module too, null included: the caller may be a
// run that the command interrupts, or nothing at all) and the command flag
// is down. Compiling the command already moves the code position, so they
// are taken before it.
class CCommandScope {
public:
  CCommandScope(void)
      : cs_pscmBefore(_vm_pscmCurrent),
        cs_slSP(_vm_slSP),
        cs_slFP(_vm_slFP),
        cs_slIP(_vm_slIP),
        cs_slKindWord(_vm_slKindWord),
        cs_ubOperand(_vm_ubOperand) {
    _scc_bExecutingCommand = TRUE;
  }
  ~CCommandScope(void) {
    _vm_pscmCurrent = cs_pscmBefore;
    _vm_slSP = cs_slSP;
    _vm_slFP = cs_slFP;
    _vm_slIP = cs_slIP;
    _vm_slKindWord = cs_slKindWord;
    _vm_ubOperand = cs_ubOperand;
    _scc_bExecutingCommand = FALSE;
  }
  CCommandScope(const CCommandScope &) = delete;
  CCommandScope &operator=(const CCommandScope &) = delete;

private:
  CScriptModule *cs_pscmBefore;
  SLONG cs_slSP;
  SLONG cs_slFP;
  SLONG cs_slIP;
  SLONG cs_slKindWord;
  UBYTE cs_ubOperand;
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

  // The outermost frame's linkage: a null this word and return position 0.
  vmPushZeros(2 * VM_SLOT_SIZE);
  _vm_pscmCurrent = svm_pscmConsole;
  _vm_slIP = svm_pscmConsole->scm_slEntryPos;
  Run();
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
