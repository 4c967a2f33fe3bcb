#pragma once
// Scheduled actions: work queued to run at a fixed point of a later pass of
// the message loop.

#include "core/types.h"

enum ScheduledActionOccurrence : SLONG {
  SAO_AFTER = 0,   // after the pass's main dispatch
  SAO_BEFORE = 1,  // before it
  SAO_ONIDLE = 2,  // in the idle pass, between the root's Idle and the SAO_AFTER actions
};

// Runs the queued actions of the occurrence, in scheduling order.
void guiRunScheduledActions(ScheduledActionOccurrence sao);
