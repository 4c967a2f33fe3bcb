#pragma once
// The macro interpreter: threads that walk a program's tree, each with its
// current statement, its own variables and its per-thread state of
// statements and expressions; latent blocks that hold a thread until an
// action or another thread completes; and the context that tells the nodes
// which thread, interpreter and program they run for. Everything runs on the
// thread that steps the world, and nothing runs on a network client.

#include "core/handles/typed_handle.h"
#include "core/meta/variants/variant.h"
#include "engine/macro/macro_code_segment.h"

#include <vector>

class CMacroExpression;
class CMacroInterpreter;
class CMacroInterpreterImp;
class CMacroProgram;
class CMacroThread;
class CObjectExpression;

class CMacroVariableInstance : public CObject {
public:
  MD_DECLARE_TYPE()
  IDENT mvi_idName;
  INDEX mvi_iID = -1;
  // Set only by a file that stored the value as an object; turned into the
  // value's handle after the read.
  CObject *mvi_pobObject = nullptr;
  CVariant mvi_vntValue;
};

// A latent block: a thread waiting for something to complete. It is armed
// while its thread lives and the number is not negative; a later block of
// the same thread makes it stale.
class CMacroLatentID : public CObject {
public:
  MD_DECLARE_TYPE()
  Handle<CMacroThread> mlid_hThread;
  INDEX mlid_ctLatentBlock = -1;

  // Binds the block to the executing thread, which waits from now on.
  void Begin(void);
  // Ends the block and resumes its thread.
  void Complete(void);
  BOOL IsArmed(void) const { return mlid_hThread.Get() != nullptr && mlid_ctLatentBlock >= 0; }
  void Clear(void) {
    mlid_hThread = nullptr;
    mlid_ctLatentBlock = -1;
  }
};

class CMacroExpressionInstance : public CObject {
public:
  MD_DECLARE_TYPE()
  INDEX mei_iID = -1;  // of the expression the state belongs to
  // Called for a record leaving the executing thread: puts it back as a new
  // one of its class would be, having done what freeing it would do, so that
  // the thread may use it again; FALSE (changing nothing) for a class whose
  // records are freed instead.
  virtual BOOL Renew(void) { return FALSE; }
};

class CMacroStatementInstance : public CObject {
public:
  MD_DECLARE_TYPE()
  INDEX msi_iID = -1;  // of the statement the state belongs to
};

class CMacroThread : public CObject {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CMacroExpressionInstance> mt_ceiExpressions;  // owned
  CDynamicContainer<CMacroStatementInstance> mt_csiStatements;    // owned
  CDynamicContainer<CMacroVariableInstance> mt_cVariables;        // owned
  // Not stored: expression records that left, renewed, for reuse.
  CDynamicContainer<CMacroExpressionInstance> mt_ceiSpare;  // owned
  Ptr<CMacroProgram> mt_pmpMacro;
  INDEX mt_iCurrentStatement = -1;
  Handle<CMacroStatement> mt_hmsCurrentStatement;
  BOOL mt_bDeleted = FALSE;
  BOOL mt_bBlockedByLatent = FALSE;
  INDEX mt_ctLatentBlock = 0;
  Handle<CMacroInterpreterImp> mt_pmiiMacroInterpreterImp;
  BOOL mt_bBlockedByWait = FALSE;
  Handle<CMacroStatement> mt_hmsThreadStartStatement;
  CVariant mt_vntThis;
  // Armed while another thread waits for this one to end.
  CMacroLatentID mt_mlidCaller;
  BOOL mt_bAllowExecution = TRUE;
  BOOL mt_bExecutedAtLeastOnce = FALSE;
  // Threads that must still end before the latent block they were started
  // for completes (several started by one statement share one block).
  INDEX mt_ctJoinedThreads = 0;
  // Not stored: the thread's handle, for the waits it registers.
  ULONG mt_ulOwnHandle = 0;

  CMacroThread(void);
  ~CMacroThread() override;
  CMacroThread(const CMacroThread &) = delete;
  CMacroThread &operator=(const CMacroThread &) = delete;

  // Runs the thread as far as it can.
  void Execute(void);
  void EvaluateObjectExpression(CObjectExpression *poe, CVariant &vntResult);
  // The thread's own variable of that name, else the interpreter's global.
  CMacroVariableInstance *FindVariable(IDENT idName);
  // Void when there is none.
  void GetVariable(IDENT idName, CVariant &vntResult);
  // Writes the variable found, or makes a thread variable.
  void SetVariable(IDENT idName, const CVariant &vntValue);
  CMacroStatement *GetCurrentStatement(void) const { return mt_hmsCurrentStatement.Get(); }
  Handle<CMacroThread> GetOwnHandle(void) { return macKeptHandle<CMacroThread>(this, mt_ulOwnHandle); }
};

class CMacroInterpreterImp : public CObject {
public:
  MD_DECLARE_TYPE()
  CDynamicContainer<CMacroVariableInstance> mi_cVariables;  // owned globals
  CDynamicContainer<CMacroThread> mi_cThreads;              // owned
  INDEX mi_ctIDCounter = 0;
  // Executions of this interpreter's threads under way; it is not freed
  // while any runs.
  INDEX mi_ctRecursionPass = 0;
  BOOL mi_bDeleteSelf = FALSE;
  Handle<CMacroInterpreter> mi_pmiMacroInterpreter;

  // Joins the interpreters that macExecuteInterpreters steps.
  CMacroInterpreterImp(void);
  ~CMacroInterpreterImp() override;
  CMacroInterpreterImp(const CMacroInterpreterImp &) = delete;
  CMacroInterpreterImp &operator=(const CMacroInterpreterImp &) = delete;

  // A new thread at the statement; with bWaitForEnd the executing thread
  // waits until the new one ends. The new thread first runs at its first
  // execution.
  void StartThread(const Ptr<CMacroProgram> &pmpProgram, CMacroStatement *pmsStart, const CVariant &vntThis,
                   BOOL bWaitForEnd);
  // One thread per value of This, all at the statement, and the executing
  // thread waits until the last of them has ended. Nothing for no values.
  void StartThreads(const Ptr<CMacroProgram> &pmpProgram, CMacroStatement *pmsStart,
                    const CStaticStackArray<CVariant> &avntThis);
  // A thread at the block of the program's function of that name; nothing
  // when there is no such function.
  void StartMacro(const Ptr<CMacroProgram> &pmpProgram, IDENT idFunction, const CVariant &vntThis);
  void EndThread(CMacroThread *pmt);
  void ExitAllThreads(void);
  BOOL HasGlobalVariable(IDENT idName);
  void SetGlobalVariable(IDENT idName, const CVariant &vntValue);
  CMacroVariableInstance *FindGlobalVariable(IDENT idName);
  // Executes every live thread once.
  void ExecuteThreads(void);
  // Frees the threads that have ended; only while no execution runs.
  void RemoveEndedThreads(void);
};

// What other objects embed: it owns the implementation, which outlives it
// while one of its threads executes.
class CMacroInterpreter : public CObject {
public:
  MD_DECLARE_TYPE()
  CMacroInterpreterImp *mi_pmii = nullptr;  // owned

  CMacroInterpreter(void);
  ~CMacroInterpreter() override;
  CMacroInterpreter(const CMacroInterpreter &) = delete;
  CMacroInterpreter &operator=(const CMacroInterpreter &) = delete;
};

// The context of the executing thread; null outside execution.
extern CMacroThread *mac_pmtCurrentThread;
extern CMacroInterpreterImp *mac_pmiiCurrentInterpreterImp;
extern CMacroInterpreter *mac_pmiCurrentInterpreter;
// Set by event delivery; the null identifier and null outside it.
extern IDENT mac_idCurrentEvent;
extern CObject *mac_pobCurrentEventSender;
extern CObject *mac_pobLastEventSender;
// The last sender's weak handle, taken at its delivery: the sender may be
// freed since.
extern ULONG mac_hobLastEventSender;
// Set whenever a latent block begins.
extern BOOL mac_bLatentStarted;
// The arguments of the calls by name under way, innermost last.
extern std::vector<CStaticStackArray<CVariant> *> &mac_aArgumentFrames;

// Saves the context, makes the thread's the current one and keeps its
// interpreter alive; the destructor restores the context, frees an
// interpreter whose owner went meanwhile, and runs the latent completions
// that waited for the outermost execution to return.
class CMacroExecutionScope {
public:
  explicit CMacroExecutionScope(CMacroThread *pmt);
  ~CMacroExecutionScope(void);
  CMacroExecutionScope(const CMacroExecutionScope &) = delete;
  CMacroExecutionScope &operator=(const CMacroExecutionScope &) = delete;

private:
  CMacroThread *mes_pmtThread;
  CMacroInterpreterImp *mes_pmiiInterpreterImp;
  CMacroInterpreter *mes_pmiInterpreter;
  Ptr<CMacroProgram> mes_pmpProgram;
  Handle<CMacroInterpreterImp> mes_hmiiEntered;
};

// Moves the executing thread: the statement left is deactivated, the new one
// activated and made current.
void macSetCurrentStatement(CMacroStatement *pms);
// The executing thread's state of the node, made on first use (bCreated);
// null when the node has no ID or no such state can be made.
CMacroExpressionInstance *macGetExpressionInstance(CMacroExpression *pme, BOOL &bCreated);
void macRemoveExpressionInstance(CMacroExpression *pme);
// The executing thread's state of the node moved to the end of its records,
// where removing it and making it anew would put it; null when there is none.
CMacroExpressionInstance *macRenewExpressionInstance(CMacroExpression *pme);
CMacroStatementInstance *macGetStatementInstance(CMacroStatement *pms, BOOL &bCreated);
void macRemoveStatementInstance(CMacroStatement *pms);
// A frame holding a copy of each argument; the count.
INDEX macPushArguments(const CStaticStackArray<CVariant> &avntArguments);
void macPopArguments(void);
// A program reference that still needs resolving (a reloaded or loading
// program) is made to hold the program it resolves to.
void macResolveProgram(Ptr<CMacroProgram> &pmp);
// Whether the macro runtime stands still: a network client runs nothing.
BOOL macIsClientSide(void);
