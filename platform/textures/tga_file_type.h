#pragma once
// TGA images as resource files.

// Creates the file handler of "*.tga" images (load only) and registers it
// with the resource file types. Engine start-up calls it once.
void texRegisterTGALoader(void);
