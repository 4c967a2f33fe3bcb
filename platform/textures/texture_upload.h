#pragma once
// Texture upload and binding.

// After the graphics API started: every registered texture gets its API
// object.
void texUploadAllTextures(void);
// Before the graphics API stops: every texture forgets its API object.
void texReleaseAllTextures(void);
// Normalises the texture filtering settings; after every present.
void texNormalizeFiltering(void);
