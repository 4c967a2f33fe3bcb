/*
 * Reports when script code reaches a marked position, then carries on with the run. The machine
 * meets OP_CHECKPOINT there and enters vmCheckpointHandler, which finds the checkpoint by position
 * and current module, reports if the object qualifies, and has the checkpoint run the instruction
 * it covers. The report comes first, while the frame is still as that instruction will find it.
 * Only the two opcode bytes are exchanged; the kind word and operands stay in the code, so the
 * covered instruction decodes them as usual.
 */
#include "engine/script/checkpoint.h"

#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/meta/types/data_type.h"
#include "core/meta/types/declare.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/types/meta_pointer.h"
#include "core/meta/script/script_stack.h"
#include "engine/script/bytecode.h"
#include "engine/script/script_lookup.h"
#include "engine/script/script_module.h"
#include "engine/script/script_stack_dump.h"
#include "engine/script/script_vm.h"

MD_DECLARATIONS(Engine) {
  MD_STRUCT(CCheckpoint, 3)
    MD_MEMBER(BOOL, cp_bShouldBreak, 1, 0, "Break execution")
    MD_MEMBER(CString, cp_strEvalExpression, 2, 0, "Expression")
    MD_MEMBER(BOOL, cp_bDumpScriptStack, 3, 0, "Dump script stack")
    MD_MEMBER(CString, cp_strValidClass, 4, 0, "Valid class")
  MD_END_CLASS()
}

namespace {
void WriteOpcode(CScriptModule &scm, SLONG slPos, UWORD uwOpcode) {
  // The sum is taken in 64 bits, so a position near the SLONG maximum cannot wrap and pass the
  // test.
  if (slPos < 0 || SQUAD(slPos) + 2 > scm.GetCodeSize()) {
    excThrowF(strTranslate("ZODUScript.CheckpointOutside=Checkpoint at %1 lies outside its module's code."),
              strFmt(slPos, "#08X"));
  }
  vmStore(scm.GetCode() + slPos, uwOpcode);
}

CDataType *FunctionType(const CCheckpoint &cp) {
  return cp.cp_pmgFunction != nullptr ? cp.cp_pmgFunction->mg_dtrType.Resolve() : nullptr;
}

// Whether the current object is one the checkpoint is meant for: its
// dynamic type, as the function's class tells it, derives from the class.
BOOL ObjectIsValid(const CCheckpoint &cp) {
  if (cp.cp_strValidClass.IsEmpty()) return TRUE;
  // Without room for the this word below the frame pointer there is no object to judge: the report
  // is dropped, but the covered instruction still runs.
  if (_vm_slFP - 3 * VM_SLOT_SIZE < 0) return FALSE;
  void *pvThis = vmGetAt<void *>(_vm_slFP - 3 * VM_SLOT_SIZE);
  CDataType *pdtClass = scrFindDataTypeByName(cp.cp_strValidClass.Text());
  CDataType *pdtOwner = CDataType::GetInnerType(FunctionType(cp));
  if (pvThis == nullptr || pdtClass == nullptr || pdtOwner == nullptr) return FALSE;
  return CDataType::IsDerivedFrom(mdGetDynamicPointer(pdtOwner, pvThis).mp_pdtType, pdtClass);
}

void Report(const CCheckpoint &cp, SLONG slPos) {
  CString strFile;
  SLONG slLine = -1;
  if (CScriptModule::FindSourceLine(slPos, strFile, slLine)) {
    CDataType *pdtInner = CDataType::GetInnerType(FunctionType(cp));
    conDebug("%1: Checkpoint: %2(%3) - %4.  Note: %5\n", strFmt(_vm_ctCheckpoints, "05"), strFile, slLine,
             pdtInner != nullptr ? pdtInner->GetName().GetText() : "Global", strFmt(cp.cp_strEvalExpression, "q"));
  } else {
    conDebug("%1: Checkpoint reached at unknown line number. Address: %2\n", strFmt(_vm_ctCheckpoints, "05"),
             strFmt(slPos, "#08X"));
  }
  if (cp.cp_bDumpScriptStack) scrDumpScriptStack();
}
}  // namespace

CDynamicContainer<CCheckpoint> &scrGetCheckpoints(void) {
  static CDynamicContainer<CCheckpoint> ccp;
  return ccp;
}

CCheckpoint *scrFindCheckpoint(SLONG slCodePos) {
  CDynamicContainer<CCheckpoint> &ccp = scrGetCheckpoints();
  for (INDEX i = 0; i < ccp.Count(); i++) {
    CCheckpoint *pcp = ccp[i];
    // Positions repeat from module to module, so the position alone does not identify a
    // checkpoint.
    if (pcp->cp_slCodePos == slCodePos && pcp->cp_pscmModule == _vm_pscmCurrent) return pcp;
  }
  return nullptr;
}

void CCheckpoint::ExecuteReplacedInstruction(void) {
  if (cp_pscmModule == nullptr) excThrowF(strTranslate("ZODUScript.CheckpointModule=Checkpoint without a module."));
  CScriptModule &scm = *cp_pscmModule;
  // The handler is entered past the instruction head, so the position goes back for Step to fetch
  // the head again, now with the covered opcode.
  _vm_slIP = cp_slCodePos;
  _vm_pscmCurrent = &scm;
  WriteOpcode(scm, cp_slCodePos, UWORD(cp_slReplacedOpcode));
  try {
    vmGetScriptVM()->Step();
  } catch (...) {
    WriteOpcode(scm, cp_slCodePos, OP_CHECKPOINT);
    throw;
  }
  // scm was bound before the step, so the mark returns to its own module even if the instruction
  // changed the current one.
  WriteOpcode(scm, cp_slCodePos, OP_CHECKPOINT);
}

void vmCheckpointHandler(void) {
  _vm_ctCheckpoints++;
  // The fetch has moved on by opcode and kind word, two bytes each: with _vm_slIP at 0x24 the
  // checkpoint lies at 0x20.
  const SLONG slPos = _vm_slIP - 4;
  CCheckpoint *pcp = scrFindCheckpoint(slPos);
  if (pcp == nullptr) {
    // Without its checkpoint the covered opcode is unknown, so the run cannot go on.
    _vm_bHalted = TRUE;
    excThrowF("Invalid checkpoint reached at %1.\n", strFmt(slPos, "#08X"));
  }
  if (ObjectIsValid(*pcp)) Report(*pcp, slPos);
  pcp->ExecuteReplacedInstruction();
}
