#pragma once
// Evaluating an anim queue for one pose: anmBeginEvaluation selects, at the
// global animation time, the played lists that are visible and the frame,
// position and strength of each of their animations; evaluation queries
// (engine/model/evaluation_query.h) then mix the envelopes in that order;
// anmEndEvaluation forgets the selection. The selection is one process-wide
// state, so one queue is evaluated at a time, on one thread.

#include "core/types.h"

class CAnimQueue;

// FALSE when nothing is played and the rest pose applies: no selected list
// holds a played animation (found or not) and the queue has no motion
// handler.
BOOL anmBeginEvaluation(CAnimQueue *paq);
void anmEndEvaluation(void);
