#pragma once
// Registers the core and engine types once for the renderer tests.

void RegisterRenderTestTypes(void);

#include <string>

#include "core/types.h"

// The newest lines of the console history, oldest first.
std::string RecentRenderLog(INDEX ctLines);
