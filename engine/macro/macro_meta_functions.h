#pragma once
// The engine's side of the macro meta-functions that the core registers: the
// sender of the last event and the geometry between two entities. The core's
// binding stubs reach them through its hooks, which the "MacroProgram"
// service fills while it runs.

#include "core/math/vector.h"
#include "core/types.h"

// The handle of the most recently delivered event's sender; 0 before any.
ULONG macGetEventSender(void);
// -1 when a handle does not resolve.
FLOAT macGetDistance(ULONG henSrc, ULONG henDst);
// Where the destination lies in the source's frame; zero when a handle does
// not resolve.
Vector3f macGetRelDistance3D(ULONG henSrc, ULONG henDst);
// Heading, pitch and banking in degrees at which the watcher sees the
// target; zero when a handle does not resolve.
Vector3f macGetViewAngle(ULONG henWatcher, ULONG henTarget);

// Fill and empty the core's hooks of the four functions.
void macFillMetaFunctionHooks(void);
void macClearMetaFunctionHooks(void);
