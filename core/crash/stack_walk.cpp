#include "core/crash/stack_walk.h"

#include "os/os_crash.h"

INDEX crhWalkStack(UQUAD uqAddress, UQUAD uqFrame, CrhFrame *afr, INDEX ctMax) {
  if (ctMax <= 0) return 0;
  INDEX ct = 0;
  afr[ct++] = CrhFrame{uqAddress, uqFrame};
  // Even the first frame pointer is checked before it is read: the faulting
  // code may have used the register for something else.
  UQUAD uqNext = 0, uqReturn = 0;
  if (!osReadStackFrame(uqFrame, uqNext, uqReturn)) return ct;
  while (ct < ctMax) {
    if (uqNext % sizeof(UQUAD) != 0 || uqNext <= uqFrame) break;
    UQUAD uqNextNext = 0, uqNextReturn = 0;
    if (!osReadStackFrame(uqNext, uqNextNext, uqNextReturn)) break;
    afr[ct++] = CrhFrame{uqReturn, uqNext};
    uqFrame = uqNext;
    uqNext = uqNextNext;
    uqReturn = uqNextReturn;
  }
  return ct;
}
