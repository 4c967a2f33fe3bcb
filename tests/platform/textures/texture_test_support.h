#pragma once
// What the texture tests share: the engine's types registered once, new
// textures, and a graphics API table that records the texture calls while
// the software back end keeps the textures.

#include <vector>

#include "core/objects/ptr.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/textures/base_texture.h"

// Registers the built-in, core and engine types once per process.
void RegisterTextureTestTypes(void);

// A texture that is in no file; it deletes itself with its last reference.
Ptr<CStaticTexture> NewTexture(void);
// One made by Create and filled by SetPixels with the given top levels.
Ptr<CStaticTexture> NewTexture(PIX pixWidth, PIX pixHeight, TexFormat eFormat, ULONG ulFlags,
                               const std::vector<ULONG> &aulPixels);
// The first level of every face of the texture's pixel buffer.
std::vector<ULONG> TopLevels(CBaseTexture *ptex);

struct RecordedCreate {
  PIX rc_pixWidth, rc_pixHeight;
  BOOL rc_bMipmaps;
  GfxColorFormat rc_eFormat;
};
struct RecordedTextureCalls {
  std::vector<RecordedCreate> rtc_aCreates;
  std::vector<ULONG> rtc_aulDeleted;
  std::vector<std::pair<INDEX, ULONG>> rtc_aBinds;
  std::vector<GfxTexWrap> rtc_aeWraps;  // u, v, w of each call
  std::vector<COLOR> rtc_acolBorders;
  INDEX rtc_ctUploads = 0;
  INDEX rtc_ctCanvasBuffers = 0;
};

// The software back end's table with the texture calls recorded, the API
// reported as started; the table and API come back when the scope ends.
class ScopedRecordingGfx {
public:
  ScopedRecordingGfx(void);
  ~ScopedRecordingGfx(void);
  ScopedRecordingGfx(const ScopedRecordingGfx &) = delete;
  ScopedRecordingGfx &operator=(const ScopedRecordingGfx &) = delete;
  RecordedTextureCalls &Calls(void);

private:
  GfxFunctionTable srg_ftSaved;
  GfxAPI srg_eSavedAPI;
};

// The software back end's own table, unrecorded, and the API reported as
// started; the table and API come back when the scope ends.
class ScopedSoftwareTextures {
public:
  ScopedSoftwareTextures(void);
  ~ScopedSoftwareTextures(void);
  ScopedSoftwareTextures(const ScopedSoftwareTextures &) = delete;
  ScopedSoftwareTextures &operator=(const ScopedSoftwareTextures &) = delete;

private:
  GfxFunctionTable sst_ftSaved;
  GfxAPI sst_eSavedAPI;
};
