#pragma once
// The script machine: one per process. Its registers, stack and flags are the
// process-wide ones of core/meta/script/script_stack.h, so runs started from
// anywhere (commands, state changes, constructors, checkpoints, the generic
// call) share them; runs nest but never interleave, and a native caller
// restores what it saved.

#include "core/crash/crash_handler.h"
#include "core/strings/string.h"
#include "engine/script/opcodes.h"

class CScriptModule;
class CProfileNode;

// An entry of the opcode table.
struct CVMOpcodeHandler {
  INDEX oh_iOpcode = 0;
  void (*oh_pfHandler)(void) = nullptr;
  CString oh_strName;
};
extern CVMOpcodeHandler _vm_aohHandlers[VM_OPCODE_COUNT];

class CScriptVM {
public:
  CScriptModule *svm_pscmConsole = nullptr;  // module of console commands; owned

  // Creates the console module and builds the opcode table.
  CScriptVM(void);
  ~CScriptVM(void);
  CScriptVM(const CScriptVM &) = delete;
  CScriptVM &operator=(const CScriptVM &) = delete;

  // Fills the opcode table with every handler the machine has.
  void BuildOpcodeTable(void);
  // Runs the current module's code from _vm_slIP until the run ends, is
  // suspended or a handler throws; a thrown CException is logged with the
  // script stack and ends only this run.
  void Run(void);
  // Executes exactly the instruction at _vm_slIP.
  void Step(void);
};

// The machine, created on first use.
CScriptVM *vmGetScriptVM(void);
// The machine, or null before its first use.
CScriptVM *vmPeekScriptVM(void);
// The run loop as the core's generic call reaches it.
void vmRun(void);

// Fills the core's hooks into the machine: the generic call's run loop and
// the crash report's script stack section. Engine start-up calls it.
void vmInstallCoreHooks(void);

// The crash report's script stack section.
void vmWriteStackToReport(CrhReportWriter *pfWriter);
// The script stack dump, when dbg_bDumpStackOnError is on.
void vmDumpStackOnError(void);

// Frames: entering one with a local area of ctLocals bytes (throws on
// overflow), and leaving the current one.
void vmEnterFrame(SLONG ctLocals);
void vmLeaveFrame(void);

// The "VM Execute" profile node, and the instructions executed since start.
CProfileNode *vmGetProfileNode(void);
extern UQUAD _vm_ullInstructions;

// Console variables.
extern BOOL vm_bAllowNatives;
extern BOOL dbg_bDumpStackOnError;

// The handler registration of each group of opcodes (one per source file).
void vmInstallDataHandlers(void);
void vmInstallMoveHandlers(void);
void vmInstallCompareHandlers(void);
void vmInstallStackHandlers(void);
void vmInstallControlHandlers(void);
// Adds a handler under the opcode's name.
void vmSetHandler(EOpcode op, void (*pfHandler)(void));
