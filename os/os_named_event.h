#pragma once
// Named events that another process can create to signal its presence: a
// named POSIX semaphore stands in for each one.

#include "core/types.h"

// True when a process has created the event (it is opened, never created).
BOOL osNamedEventExists(const char *strName);
// Creates the event for companions of this process; false on failure.
BOOL osCreateNamedEvent(const char *strName);
// Removes the event's name.
void osRemoveNamedEvent(const char *strName);
