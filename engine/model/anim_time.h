#pragma once
// The global animation time: set once per frame, read by every anim queue,
// motion handler, the model instance cache and time-driven shader modifiers.

#include "core/time/time.h"

void anmSetCurrentTime(Time tm);
Time anmGetCurrentTime(void);
