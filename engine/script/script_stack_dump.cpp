/*
 * Walks the script call stack outward and turns it into text. It starts at the machine's current
 * position and frame pointer; the two slots below each frame pointer hold the caller's position
 * and frame pointer, which lead to the next frame. Building the text only reads the machine's
 * state, and the logging function prints that text.
 */
#include "engine/script/script_stack_dump.h"

#include "core/log/console.h"
#include "core/meta/types/meta_global.h"
#include "core/meta/script/script_stack.h"
#include "engine/script/script_module.h"
#include "engine/script/script_vm.h"

namespace {
// A broken stack must not make the dump loop or read outside the stack.
constexpr INDEX gc_ctMaxFrames = VM_STACK_SIZE / (3 * VM_SLOT_SIZE);

BOOL ReadFrameWord(SQUAD sqOffset, SQUAD &sqValue) {
  if (sqOffset < 0 || sqOffset + VM_SLOT_SIZE > VM_STACK_SIZE) return FALSE;
  sqValue = vmGetAt<SQUAD>(INDEX(sqOffset));
  return TRUE;
}
}  // namespace

CString scrGetScriptStackDump(void) {
  CString strDump;
  // Peeks at the machine, since asking for it the usual way would create one just to report on it.
  if (vmPeekScriptVM() == nullptr || _vm_aubStack == nullptr || _vm_slFP == 0) return strDump;
  SQUAD sqPos = _vm_slIP;
  SQUAD sqFP = _vm_slFP;
  for (INDEX iFrame = 0; iFrame < gc_ctMaxFrames; iFrame++) {
    CMetaGlobal *pmg = CScriptModule::FindFunctionAt(SLONG(sqPos));
    if (pmg != nullptr) {
      CString strFile;
      SLONG slLine = -1;
      if (CScriptModule::FindSourceLine(SLONG(sqPos), strFile, slLine)) {
        strDump += strPrintF("%1(%2) : %3\n", strFile, slLine, pmg->mg_idName.GetText());
      } else {
        const SLONG slStart = pmg->mg_slScriptCodePos;
        strDump += strPrintF("%1(+%2) %3\n", strFmt(slStart, "#08X"), strFmt(SLONG(sqPos) - slStart, "#08X"),
                             pmg->mg_idName.GetText());
      }
    }
    SQUAD sqNextPos, sqNextFP;
    if (!ReadFrameWord(sqFP - 2 * VM_SLOT_SIZE, sqNextPos) || !ReadFrameWord(sqFP - VM_SLOT_SIZE, sqNextFP)) break;
    // Saved frame pointers must strictly fall, so a corrupt chain cannot loop. A return position
    // of 0, as native callers push it, ends the walk there.
    if (sqNextPos <= 0 || sqNextPos > 0x7FFFFFFF || sqNextFP <= 0 || sqNextFP >= sqFP) break;
    sqPos = sqNextPos;
    sqFP = sqNextFP;
  }
  return strDump;
}

void scrDumpScriptStack(void) {
  const CString strDump = scrGetScriptStackDump();
  const ULONG ulMask = conGetChannelMask(2);
  // The text is already built, so a failure while building it cannot leave the channel muted.
  conSetChannelMask(2, 0);
  conDebug("\nScript stack dump:\n%1", strDump);
  conSetChannelMask(2, ulMask);
}
