#include "engine/script/script_vm.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/meta/types/declare.h"
#include "core/meta/script/script_stack.h"
#include "core/modules/service.h"
#include "core/profiler/profiler.h"
#include "engine/script/bytecode.h"
#include "engine/script/class_functions.h"
#include "engine/script/script_module.h"
#include "engine/script/script_stack_dump.h"
#include "engine/script/stack_objects.h"
#include "os/os_time.h"

using QuorvelEngine::CException;

CVMOpcodeHandler _vm_aohHandlers[VM_OPCODE_COUNT];
UQUAD _vm_ullInstructions = 0;
BOOL vm_bAllowNatives = TRUE;
BOOL dbg_bDumpStackOnError = TRUE;

MD_DECLARATIONS(Engine) {
  MD_VARIABLE(BOOL, vm_bAllowNatives, MGF_COMPLETION)
  MD_VARIABLE(BOOL, dbg_bDumpStackOnError, MGF_COMPLETION)
}

namespace {
CScriptVM *_vm_psvmScriptVM = nullptr;
const char *const gc_strProfileScope = "VM Execute";

// The machine lives until the process ends; its console module goes with it.
struct CMachineRelease {
  ~CMachineRelease(void) {
    delete _vm_psvmScriptVM;
    _vm_psvmScriptVM = nullptr;
  }
};

inline void Dispatch(UWORD uwOpcode) {
  void (*pfHandler)(void) = uwOpcode < VM_OPCODE_COUNT ? _vm_aohHandlers[uwOpcode].oh_pfHandler : nullptr;
  if (pfHandler == nullptr) {
    excThrowF(strTranslate("ZODUScript.InvalidOpcode=Invalid opcode %1 at %2."), ULONG(uwOpcode),
              strFmt(_vm_slIP - 4, "#08X"));
  }
  pfHandler();
}

// Frame words are pointer-sized; their values are stack offsets and code
// positions, which must fit their registers.
SLONG LoadFrameWord(INDEX iOffset, SLONG slLimit) {
  const SQUAD sq = vmGetAt<SQUAD>(iOffset);
  if (sq < 0 || sq > slLimit) {
    excThrowF(strTranslate("ZODUScript.BrokenFrame=The script stack holds a broken frame at offset %1."), iOffset);
  }
  return SLONG(sq);
}
}  // namespace

CProfileNode *vmGetProfileNode(void) {
  static CProfileNode *ppn = prfGetRootNode()->FindOrAddChild(gc_strProfileScope);
  return ppn;
}

CScriptVM::CScriptVM(void) {
  svm_astrHistory.Reserve(VM_HISTORY_LINES);
  svm_pscmConsole = new (nullptr) CScriptModule(IDENT::FromText("Console"));
  BuildOpcodeTable();
}

CScriptVM::~CScriptVM(void) { delete svm_pscmConsole; }

void vmSetHandler(EOpcode op, void (*pfHandler)(void)) {
  CVMOpcodeHandler &oh = _vm_aohHandlers[op];
  oh.oh_iOpcode = op;
  oh.oh_pfHandler = pfHandler;
  oh.oh_strName = vmGetOpcodeName(op);
}

void CScriptVM::BuildOpcodeTable(void) {
  vmInstallDataHandlers();
  vmInstallMoveHandlers();
  vmInstallCompareHandlers();
  vmInstallStackHandlers();
  vmInstallControlHandlers();
  vmInstallObjectHandlers();
  vmInstallCallHandlers();
  vmInstallStateHandlers();
}

void CScriptVM::Run(void) {
  if (_vm_bHalted) return;
  CProfileNode *ppn = vmGetProfileNode();
  ppn->pn_ullTicks -= osReadTimeStampCounter();
  ppn->pn_ctCount++;
  _vm_bSuspend = FALSE;
  _vm_bEnd = FALSE;
  // A failed run leaves no half-built frame behind: whoever runs next finds
  // the registers as this run found them.
  const SLONG slSP = _vm_slSP;
  const SLONG slFP = _vm_slFP;
  const SLONG slIP = _vm_slIP;
  CScriptModule *pscm = _vm_pscmCurrent;
  // However the run ends, what its frames made is no longer theirs to keep.
  struct CStackObjectsEnd {
    SLONG soe_slFrom;
    ~CStackObjectsEnd(void) { vmEndStackObjects(soe_slFrom, FALSE); }
  } soe{slSP};
  try {
    vmExecute();
  } catch (const CException &ex) {
    conError("%1\n", ex.GetMessage());
    scrDumpScriptStack();
    // The frames the error ends destroy what they made, as their returns
    // would have.
    vmEndStackObjects(slSP, TRUE);
    _vm_slSP = slSP;
    _vm_slFP = slFP;
    _vm_slIP = slIP;
    _vm_pscmCurrent = pscm;
  }
  // A run nested in a handler may have changed or freed the code the outer
  // instruction was fetched from: its remaining operands decode afresh.
  _vm_vfFetched = CVMFetched();
  ppn->pn_ullTicks += osReadTimeStampCounter();
  // The node's count is a float; the machine counts in 64 bits and copies.
  ppn->pn_fAmount = FLOAT(_vm_ullInstructions);
}

void CScriptVM::Step(void) {
  _vm_ullInstructions++;
  UWORD uwOpcode;
  vmFetchOpcode(uwOpcode);
  Dispatch(uwOpcode);
}

CScriptVM *vmGetScriptVM(void) {
  if (_vm_psvmScriptVM != nullptr) return _vm_psvmScriptVM;
  static CMachineRelease mr;
  vmGetProfileNode();
  _vm_psvmScriptVM = new CScriptVM;
  vmInitStack();
  return _vm_psvmScriptVM;
}

CScriptVM *vmPeekScriptVM(void) { return _vm_psvmScriptVM; }

void vmRun(void) { vmGetScriptVM()->Run(); }

void vmInstallCoreHooks(void) {
  vm_pfRun = &vmRun;
  vm_pfFindScriptFunction = &vmFindScriptFunction;
  crhSetScriptStackHook(&vmWriteStackToReport);
}

void vmRemoveCoreHooks(void) {
  vm_pfRun = nullptr;
  vm_pfFindScriptFunction = nullptr;
  crhSetScriptStackHook(nullptr);
}

// The core reaches the machine only while this service runs: it starts with
// the application group's first level and stops when the core ends.
SVC_SERVICE(Engine, vm_svcScriptMachine, "ScriptMachine", "Application", 0, 1, SST_AUTOMATIC, &vmInstallCoreHooks,
            &vmRemoveCoreHooks)

void vmWriteStackToReport(CrhReportWriter *pfWriter) {
  const CString strStack = scrGetScriptStackDump();
  conLog("%1\n", strStack);
  if (pfWriter != nullptr) pfWriter("\nScript stack begin:\n%s\nScript stack end.\n", strStack.Text());
}

void vmDumpStackOnError(void) {
  if (dbg_bDumpStackOnError) scrDumpScriptStack();
}

void vmEnterFrame(SLONG ctLocals) {
  if (ctLocals < 0) {
    excThrowF(strTranslate("ZODUScript.BadFrameSize=Invalid frame size %1 at %2."), ctLocals, strFmt(_vm_slIP, "#08X"));
  }
  vmPushValue(SQUAD(_vm_slFP));
  _vm_slFP = _vm_slSP;
  if (SQUAD(_vm_slSP) + ctLocals >= VM_STACK_SIZE) {
    excThrowF(strTranslate("ZODUScript.StackOverflow=Fatal error in script execution: stack overflow."));
  }
  vmPushZeros(ctLocals);
}

void vmLeaveFrame(void) {
  vmCheckStackRange(_vm_slFP, 0);
  _vm_slSP = _vm_slFP;
  if (_vm_slFP - 2 * VM_SLOT_SIZE < 0) {
    _vm_bEnd = TRUE;
    return;
  }
  if (_vm_slFP - 3 * VM_SLOT_SIZE < 0) {
    excThrowF(strTranslate("ZODUScript.BrokenFrame=The script stack holds a broken frame at offset %1."), _vm_slFP);
  }
  const INDEX iFrame = _vm_slFP;
  const SLONG slFP = LoadFrameWord(iFrame - VM_SLOT_SIZE, iFrame - 3 * VM_SLOT_SIZE);
  const SLONG slIP = LoadFrameWord(iFrame - 2 * VM_SLOT_SIZE, 0x7FFFFFFF);
  _vm_slFP = slFP;
  _vm_slIP = slIP;
  _vm_slSP = iFrame - 3 * VM_SLOT_SIZE;
}
