#pragma once
// A companion process that reads the console's log creates a named event to
// say so; while it exists, log prefixes keep their six characters.

#include "core/strings/string.h"

// The event's name for a process: "v7_" and the ID combined with a fixed key.
CString conGetCompanionEventName(ULONG ulProcessID);
