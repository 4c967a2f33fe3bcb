// Texture files: the "Texture" service that registers them, the default
// texture that creation by type name makes, and the task that uploads a
// texture on the main thread.

#include "platform/textures/static_texture.h"

#include "core/hooks.h"
#include "core/meta/types/create_by_name.h"
#include "core/meta/types/declare.h"
#include "core/modules/service.h"
#include "core/resources/browse_info.h"
#include "core/resources/main_thread_queue.h"
#include "platform/textures/noise_texture.h"
#include "platform/textures/texture_content.h"
#include "platform/textures/texture_upload.h"

namespace {
// The service's start and stop both loop over this table, so a name added here is registered and
// unregistered alike.
const char *const _astrTextureTypeNames[3] = {"CTexture", "CBaseTexture", "CStaticTexture"};

// The requested name is ignored, so "CTexture" and "CBaseTexture" yield a CStaticTexture too.
CResource *CreateDefaultTextureByName(IDENT) { return texCreateDefaultTexture(); }

// Black lines through row and column 0 and 16 part four coloured quarters.
ULONG DefaultTexel(INDEX iRow, INDEX iColumn) {
  // The line test comes first, so in a 32 x 32 texture the returns below see rows and columns 1 to
  // 15 and 17 to 31: row 5, column 20 gives 0xFF00FFFF.
  if (iRow % 16 == 0 || iColumn % 16 == 0) return 0xFF000000;
  if (iRow < 16) return iColumn < 16 ? 0xFF00FF00 : 0xFF00FFFF;
  return iColumn < 16 ? 0xFFFF00FF : 0xFFFFFF00;
}
}  // namespace

// The cast is unchecked, so the task may be posted only for a CBaseTexture. Residency is read when
// the task runs, not when it is posted.
void CTextureUploadTask::Execute(CResource *pres) {
  CBaseTexture *ptex = static_cast<CBaseTexture *>(pres);
  if (ptex->IsResident()) {
    texLoadPixels(ptex);
  } else {
    ptex->Upload();
  }
}

void texQueueUpload(CTexture *ptex) {
  resPostToMainThread(ptex, new (mdGetType<CTextureUploadTask>()) CTextureUploadTask);
}

CStaticTexture *texCreateDefaultTexture(void) {
  CStaticTexture *ptex = new (mdGetType<CStaticTexture>()) CStaticTexture;
  ptex->Create(32, 32, TXF_RGBA8, TXF_MIPMAPS);
  // The buffer, the loops and the row stride must match the size passed to Create.
  ULONG aulPixels[32 * 32];
  for (INDEX iRow = 0; iRow < 32; iRow++) {
    for (INDEX iColumn = 0; iColumn < 32; iColumn++) aulPixels[iRow * 32 + iColumn] = DefaultTexel(iRow, iColumn);
  }
  ptex->SetPixels(aulPixels);
  return ptex;
}

void texRegisterTextureType(void) {
  resRegisterFileType("CTexture", "Textures", "*.tex", "CStaticTexture;CAnimTexture", "Texture");
  for (const char *strName : _astrTextureTypeNames) {
    mdRegisterCreateCallback(IDENT::FromText(strName), &CreateDefaultTextureByName);
  }
  stb_pfReloadTextures = &texReloadTextures;
}

void texUnregisterTextureType(void) {
  // Undoes the start in reverse order, hook first, so the hook is already null while the rest is
  // withdrawn.
  stb_pfReloadTextures = nullptr;
  texReleaseRandomNoise();
  for (const char *strName : _astrTextureTypeNames) {
    mdUnregisterCreateCallback(IDENT::FromText(strName), &CreateDefaultTextureByName);
  }
  resUnregisterFileType("CTexture", "Textures", "*.tex", "CStaticTexture;CAnimTexture", "Texture");
}

SVC_SERVICE(Engine, tex_svcTexture, "Texture", "Application", 11, 100, SST_AUTOMATIC, &texRegisterTextureType,
            &texUnregisterTextureType)

MD_DECLARATIONS(Engine) {
  MD_CLASS(CTextureUploadTask, CResourceTask, 1)
  MD_END_CLASS()
}
