#pragma once
// Shader input streams and the shaders' device programs.

// Every shader makes its device programs for the current API.
void shaPrepareAllShaders(void);
// Every shader releases its device programs, before the API stops.
void shaReleaseAllShaders(void);
// Every stream record empty; no primitive and no vertices.
void shaClearInputStreams(void);
