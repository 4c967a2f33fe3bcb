#include "platform/textures/texture_upload.h"

// Neutral until texture upload exists.
void texUploadAllTextures(void) {}

// Neutral until texture upload exists.
void texReleaseAllTextures(void) {}

// Neutral until texture upload exists.
void texNormalizeFiltering(void) {}
