#pragma once
// The script machine: one per process. Its registers, stack and flags are the
// process-wide ones of core/meta/script/script_stack.h, so runs started from
// anywhere (commands, state changes, constructors, checkpoints, the generic
// call) share them; runs nest but never interleave, and a native caller
// restores what it saved.

#include "core/containers/static_stack_array.h"
#include "core/crash/crash_handler.h"
#include "core/strings/string.h"
#include "engine/script/opcodes.h"

class CScriptModule;
class CProfileNode;
class CDataType;
class CMetaGlobal;
class CStream;

// An entry of the opcode table.
struct CVMOpcodeHandler {
  INDEX oh_iOpcode = 0;
  void (*oh_pfHandler)(void) = nullptr;
  CString oh_strName;
};
extern CVMOpcodeHandler _vm_aohHandlers[VM_OPCODE_COUNT];

// The longest command history kept.
constexpr INDEX VM_HISTORY_LINES = 128;

class CScriptVM {
public:
  BOOL svm_bExecutingRPC = FALSE;              // a received remote call runs
  CScriptModule *svm_pscmConsole = nullptr;    // module of console commands; owned
  CStaticStackArray<CString> svm_astrHistory;  // oldest first
  INDEX svm_iHistory = -1;                     // history cursor of the input line
  CString svm_strHistoryLine;
  INDEX svm_iGlobal = -1;  // last global-name candidate
  CString svm_strGlobalPrefix;
  CString svm_strMemberPrefix;
  INDEX svm_iMember = -1;          // last member candidate
  INDEX svm_iMemberFunction = -1;  // last member-function candidate
  INDEX svm_iCycle = -1;           // place in the cycle through all members
  BOOL svm_bCycle = FALSE;         // a bare "." was completed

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

  // Compiles the command (with ";" appended) into the console module and
  // runs it. Throws "Syntax error in command." when it does not compile;
  // errors while it runs are reported by the run loop and end only the run.
  void ExecuteCommand(const CString &strCommand, BOOL bAddToHistory);
  // A new, empty console module in place of the old one.
  void ResetConsoleModule(void);
  // Each line of the text, the last one also without a line feed after it.
  void AddToHistory(const CString &strText);

  // Replace the identifier that ends at the cursor by the next (walking the
  // candidates downward) or previous candidate; the new line is returned and
  // the cursor written.
  CString CompleteNext(const CString &strLine, INDEX iCursor, INDEX &iNewCursor);
  CString CompletePrevious(const CString &strLine, INDEX iCursor, INDEX &iNewCursor);
  // The input line changed other than by completing.
  void ResetCompletion(void);
  void ResetMemberCompletion(void);
  // The identifier (letters, digits, "_" and ".") at the end of the text.
  CString GetIdentifierPrefix(const CString &strText);
  // Prints the members, and for a global its functions, of the object that
  // the dotted path names.
  void ListCompletions(const CString &strPath);

  // The function a call names: entry iFunction of a script class's function
  // table, or the host class's iFunction-th function counted from its root
  // base.
  CMetaGlobal *FindMember(BOOL bScriptFunction, CDataType *pdtClass, INDEX iFunction);
  // Whether the network function being entered runs here; sends it to the
  // other side where due.
  BOOL CheckRPC(BOOL bScriptFunction, INDEX iFunction);
  void SendRPC(BOOL bScriptFunction, INDEX iFunction);
  // Writes the call's arguments from the machine's stack into the stream.
  void PackRPCArguments(CDataType *pdtFunction, CStream &strm, CMetaGlobal *pmgFunction);

private:
  CString Complete(const CString &strLine, INDEX iCursor, INDEX &iNewCursor, BOOL bNext);
  CString CompleteGlobal(const CString &strHead, BOOL bNext);
  CString CompleteMember(const CString &strHead, const CString &strIdentifier, BOOL bNext, BOOL &bStepBack);
};

// The machine, created on first use.
CScriptVM *vmGetScriptVM(void);
// The machine, or null before its first use.
CScriptVM *vmPeekScriptVM(void);
// The run loop as the core's generic call reaches it.
void vmRun(void);
// Executes the current module's code from _vm_slIP until an instruction
// ends or suspends the run; what a handler throws passes through.
void vmExecute(void);

// Fills the core's hooks into the machine: the generic call's run loop and
// the crash report's script stack section. The "ScriptMachine" service
// starts with it.
void vmInstallCoreHooks(void);
// Empties them again.
void vmRemoveCoreHooks(void);

// The crash report's script stack section.
void vmWriteStackToReport(CrhReportWriter *pfWriter);
// The script stack dump, when dbg_bDumpStackOnError is on.
void vmDumpStackOnError(void);

// Frames: entering one with a local area of ctLocals bytes (throws on
// overflow), and leaving the current one.
void vmEnterFrame(SLONG ctLocals);
void vmLeaveFrame(void);

// Throws unless the script function has code in the running module: the
// machine does not switch modules.
void vmCheckCallable(const CMetaGlobal *pmg);
// Calls the host entry point of the current module's data instance with the
// this word pushed; throws when the instance is no host function.
void vmCallExtern(void *pvThis, SQUAD sqInstance);
// The function a virtual call runs: slot iSlot of the class's function
// table, or, dispatching by state, the object's state's own function of that
// slot when it has one. Throws for a slot the class lacks and for a state
// word naming no state of the class ("Invalid state for class: %1").
CMetaGlobal *vmSelectVirtualFunction(CDataType *pdtClass, void *pvObject, INDEX iSlot, BOOL bByState);
// Pushes the object and the position after the current instruction and
// continues at the selected function's entry.
void vmCallVirtual(CDataType *pdtClass, void *pvObject, INDEX iSlot, BOOL bByState);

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
void vmInstallObjectHandlers(void);
void vmInstallCallHandlers(void);
void vmInstallStateHandlers(void);
// Adds a handler under the opcode's name.
void vmSetHandler(EOpcode op, void (*pfHandler)(void));
