#pragma once
// Frame-pointer walk of the calling thread's stack, shared by crash reports
// and code-guard dumps. Safe in a signal handler.

#include "core/types.h"

struct CrhFrame {
  UQUAD fr_uqAddress;  // code address: the faulting instruction, then return addresses
  UQUAD fr_uqFrame;    // that frame's frame pointer
};

// Fills up to ctMax frames, the first being (uqAddress, uqFrame); each next one
// is the return address and frame pointer saved at the current frame pointer.
// The walk stops at a frame pointer that is not pointer-aligned, not above the
// current one, or not on the thread's readable stack. Returns the count.
INDEX crhWalkStack(UQUAD uqAddress, UQUAD uqFrame, CrhFrame *afr, INDEX ctMax);
