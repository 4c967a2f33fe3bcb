#include "engine/macro/macro_interpreters.h"

// Neutral until the macro interpreter exists.
void macExecuteInterpreters(void) {}
