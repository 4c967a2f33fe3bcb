#include "engine/script/compiler/function_bodies.h"

#include "core/errors/exception.h"
#include "engine/script/compiler/compile_error.h"
#include "engine/script/compiler/compiler_state.h"
#include "engine/script/emit.h"
#include "engine/script/opcodes.h"

using QuorvelEngine::CException;

// Neutral until function bodies can be compiled.
void sccCompilePendingBodies(void) {
  CCompilationState &cs = sccGetState();
  const INDEX ctBodies = cs.cs_apfbPendingBodies.Count();
  for (INDEX i = 0; i < ctBodies; i++) {
    cs.cs_iSourceIndex = cs.cs_apfbPendingBodies[i].pfb_iSourceIndex;
    try {
      sccError("a function body cannot be compiled yet.");
    } catch (CException &) {
      // Reported and counted; the next body follows.
    }
  }
  sccEmitOpcode(OP_END, 0);
}
