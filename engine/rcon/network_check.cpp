#include "engine/rcon/network_check.h"

// Neutral until the network session exists.
void netCheckConnection(void) {}
