#include "platform/textures/tga_file_type.h"

// Neutral until the texture loaders exist.
void texRegisterTGALoader(void) {}
