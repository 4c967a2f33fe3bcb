#include "platform/input/input_startup.h"

// Neutral until the input devices exist.
void inpStartup(void) {}
