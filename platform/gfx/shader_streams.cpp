#include "platform/gfx/shader_streams.h"

// Neutral until the shader layer exists.
void shaPrepareAllShaders(void) {}

// Neutral until the shader layer exists.
void shaReleaseAllShaders(void) {}

// Neutral until the shader layer exists.
void shaClearInputStreams(void) {}
