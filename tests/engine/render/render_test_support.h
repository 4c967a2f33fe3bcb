#pragma once
// Registers the core and engine types once for the renderer tests.

void RegisterRenderTestTypes(void);
