#pragma once
// Checkpoints: marks on code positions. While one is set, the opcode word at
// its position holds OP_CHECKPOINT and the checkpoint keeps the opcode it
// covers; reaching it reports and then runs the covered instruction.

#include "core/containers/dynamic_container.h"
#include "core/strings/string.h"

class CMetaGlobal;
class CScriptModule;

class CCheckpoint {
public:
  BOOL cp_bShouldBreak = FALSE;
  CString cp_strEvalExpression;  // the note printed with the report
  BOOL cp_bDumpScriptStack = FALSE;
  CString cp_strValidClass;               // reports only for objects of this class
  CMetaGlobal *cp_pmgFunction = nullptr;  // the function the checkpoint lies in
  SLONG cp_slCodePos = -1;
  INDEX cp_iIndex = -1;
  CScriptModule *cp_pscmModule = nullptr;  // the module whose code holds it
  SLONG cp_slReplacedOpcode = -1;

  // Writes the covered opcode back, runs exactly that instruction and writes
  // OP_CHECKPOINT over it again, also when the instruction throws.
  void ExecuteReplacedInstruction(void);
};

// Every checkpoint, created on first use; whoever adds one owns it.
CDynamicContainer<CCheckpoint> &scrGetCheckpoints(void);
// The checkpoint at the position of the current module, or null.
CCheckpoint *scrFindCheckpoint(SLONG slCodePos);

// The handler of OP_CHECKPOINT.
void vmCheckpointHandler(void);
