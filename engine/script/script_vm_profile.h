#pragma once
// Native work that opcodes start (external calls, creating, deleting,
// copying and constructing objects) is not the machine's own time: while an
// object of this class lives, "VM Execute" does not count, and the node
// counts one more call.

#include "core/profiler/profiler.h"
#include "engine/script/script_vm.h"
#include "os/os_time.h"

class CVMProfilePause {
public:
  CVMProfilePause(void) { vmGetProfileNode()->pn_ullTicks += osReadTimeStampCounter(); }
  ~CVMProfilePause(void) {
    CProfileNode *ppn = vmGetProfileNode();
    ppn->pn_ullTicks -= osReadTimeStampCounter();
    ppn->pn_ctCount++;
  }
  CVMProfilePause(const CVMProfilePause &) = delete;
  CVMProfilePause &operator=(const CVMProfilePause &) = delete;
};
