#pragma once
// Texture files ("*.tex": a metadata file holding one CStaticTexture) and
// the default texture.

#include "core/resources/main_thread_queue.h"
#include "platform/textures/base_texture.h"

// Uploads the texture it was posted for (or builds the pixel buffer of a
// resident one) on the main thread.
class CTextureUploadTask : public CResourceTask {
public:
  MD_DECLARE_TYPE()
  void Execute(CResource *pres) override;
};

// A 32 x 32 texture of four coloured quarters between black lines; what
// creating a texture by type name makes.
CStaticTexture *texCreateDefaultTexture(void);
// Start and stop of the "Texture" service: the file type, the creation of
// textures by type name, and the console's texture reload.
void texRegisterTextureType(void);
void texUnregisterTextureType(void);
