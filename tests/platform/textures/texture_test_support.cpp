/*
 * Supplies test textures and changes the global graphics state for the length of a scope. Each
 * scope object copies gfx_ftAPI and gfx_eCurrentAPI, starts the API, reports the software back end
 * as current and puts both back in its destructor. The recording scope also replaces six table
 * entries with functions that log to the shared g_rtc, which is emptied when such a scope opens.
 * NewTexture finds its type through mdGetType, so RegisterTextureTestTypes has to run first.
 */
#include "tests/platform/textures/texture_test_support.h"

#include "core/meta/types/builtin_types.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/types/type_variable.h"
#include "core/resources/meta_file_type.h"
#include "engine/core/engine_metadata.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/texture_objects.h"
#include "platform/swr/swr_backend.h"
#include "platform/textures/texture_content.h"

namespace {
RecordedTextureCalls g_rtc;

// Creations, deletions and uploads are logged and then passed on, so the handles are real and
// tests can read the stored texels back. The depth is passed on but not logged.
ULONG RecordCreate(PIX pixWidth, PIX pixHeight, PIX pixDepth, BOOL bMipmaps, GfxColorFormat eFormat) {
  g_rtc.rtc_aCreates.push_back({pixWidth, pixHeight, bMipmaps, eFormat});
  return swrCreateTexture(pixWidth, pixHeight, pixDepth, bMipmaps, eFormat);
}
void RecordDelete(ULONG ulHandle) {
  g_rtc.rtc_aulDeleted.push_back(ulHandle);
  swrDeleteTexture(ulHandle);
}
// Binds, wraps and border colours end here: they are logged and do not reach the software back
// end.
void RecordBind(INDEX iUnit, ULONG ulHandle) { g_rtc.rtc_aBinds.push_back({iUnit, ulHandle}); }
void RecordWrap(INDEX, GfxTexWrap eU, GfxTexWrap eV, GfxTexWrap eW) {
  g_rtc.rtc_aeWraps.insert(g_rtc.rtc_aeWraps.end(), {eU, eV, eW});
}
void RecordBorder(INDEX, COLOR col) { g_rtc.rtc_acolBorders.push_back(col); }
void RecordUpload(ULONG ulHandle, const void *pv, GfxColorFormat eFormat, INDEX iFirst, INDEX iLast, INDEX iFace,
                  INDEX iLastFace) {
  g_rtc.rtc_ctUploads++;
  swrUploadTexture(ulHandle, pv, eFormat, iFirst, iLast, iFace, iLastFace);
}
}  // namespace

void RegisterTextureTestTypes(void) {
  static bool bDone = false;
  if (bDone) return;
  bDone = true;
  mdRegisterBuiltInTypes();
  mdRegisterCoreMetadata();
  mdRegisterEngineMetadata();
  mdUpdateDataTypes();
  resCreateMetaFileType();
}

Ptr<CStaticTexture> NewTexture(void) { return Ptr<CStaticTexture>(new (mdGetType<CStaticTexture>()) CStaticTexture); }

Ptr<CStaticTexture> NewTexture(PIX pixWidth, PIX pixHeight, TexFormat eFormat, ULONG ulFlags,
                               const std::vector<ULONG> &aulPixels) {
  Ptr<CStaticTexture> ptex = NewTexture();
  ptex->Create(pixWidth, pixHeight, eFormat, ulFlags);
  ptex->SetPixels(aulPixels.data());
  return ptex;
}

std::vector<ULONG> TopLevels(CBaseTexture *ptex) {
  const ULONG *pul = ptex->GetPixels(TRUE);
  std::vector<ULONG> aul;
  if (pul == nullptr) return aul;
  // Faces lie one after another, each with its whole mip chain, so the stride is the chain and not
  // the top level. For 4 x 4 the chain is 16 + 4 + 1 = 21 pixels, and face 1 starts at pixel 21.
  const SQUAD sqChain = texGetChainPixels(ptex->tx_pixWidth, ptex->tx_pixHeight);
  const SQUAD sqTop = SQUAD(ptex->tx_pixWidth) * ptex->tx_pixHeight;
  for (INDEX iFace = 0; iFace < ptex->GetFaceCount(); iFace++) {
    aul.insert(aul.end(), pul + sqChain * iFace, pul + sqChain * iFace + sqTop);
  }
  return aul;
}

// The initialisers copy the table and API before gfxStartupAPI and the assignments below can
// change them.
ScopedRecordingGfx::ScopedRecordingGfx(void) : srg_ftSaved(gfx_ftAPI), srg_eSavedAPI(gfx_eCurrentAPI) {
  g_rtc = RecordedTextureCalls();
  gfxStartupAPI();
  gfx_ftAPI.CreateTexture = &RecordCreate;
  gfx_ftAPI.DeleteTexture = &RecordDelete;
  gfx_ftAPI.BindTexture = &RecordBind;
  gfx_ftAPI.SetTextureWrap = &RecordWrap;
  gfx_ftAPI.SetTextureBorderColor = &RecordBorder;
  gfx_ftAPI.UploadTexture = &RecordUpload;
  gfx_eCurrentAPI = GFX_API_SWR;
}

ScopedRecordingGfx::~ScopedRecordingGfx(void) {
  gfx_ftAPI = srg_ftSaved;
  gfx_eCurrentAPI = srg_eSavedAPI;
  gfxFreeTextureTable();
}

RecordedTextureCalls &ScopedRecordingGfx::Calls(void) { return g_rtc; }

ScopedSoftwareTextures::ScopedSoftwareTextures(void) : sst_ftSaved(gfx_ftAPI), sst_eSavedAPI(gfx_eCurrentAPI) {
  gfxStartupAPI();
  gfx_eCurrentAPI = GFX_API_SWR;
}

ScopedSoftwareTextures::~ScopedSoftwareTextures(void) {
  gfx_ftAPI = sst_ftSaved;
  gfx_eCurrentAPI = sst_eSavedAPI;
  gfxFreeTextureTable();
}
