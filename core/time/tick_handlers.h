#pragma once
// The tick handlers: callbacks with their user data that the GUI's update loop
// calls once per frame, in the order they were added.

#include "core/types.h"

typedef void (*TimTickHandler)(void *pvUserData);

void timAddTickHandler(TimTickHandler pfHandler, void *pvUserData);
// Removes the first pair equal in both members; no such pair, no change.
void timRemoveTickHandler(TimTickHandler pfHandler, void *pvUserData);
void timCallTickHandlers(void);
