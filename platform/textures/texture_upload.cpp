/*
 * Turns the content or edited pixels of textures into API textures, and sets the state they are
 * drawn with. Upload picks a size and a format from the settings, reuses or replaces the API
 * texture, and feeds it the mip chain from the first level that fits. The upload and release of
 * all textures go through the list walk, which calls a function here for each texture. The
 * quality, size and filtering settings are shared globals, clamped in place where they are used,
 * so reading them can also correct them.
 */
#include "platform/textures/texture_upload.h"

#include <algorithm>
#include <cstring>

#include "core/color/color.h"
#include "core/memory/memory.h"
#include "core/meta/types/declare.h"
#include "core/time/timer.h"
#include "engine/rcon/network_check.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/draw_2d.h"
#include "platform/gfx/draw_port.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/texture_objects.h"
#include "platform/textures/base_texture.h"
#include "platform/textures/image_processing.h"
#include "platform/textures/texture_content.h"
#include "platform/textures/texture_list.h"
#include "platform/window/window.h"

GfxTexFilter tex_eCurrentFilter = GFX_BILINEAR_BILINEAR_NEAREST;
INDEX tex_iFiltering = 22;
INDEX tex_iAnisotropy = 1;
FLOAT tex_fLODBias = 0.0f;
INDEX tex_iQuality = 0;
INDEX lmp_iQuality = 0;
// An exponent that bounds the area and not the side: 11 allows 1 << 22 = 4194304 texels, so
// 2048x2048 and 4096x1024 both fit.
INDEX tex_iMaxSize = 11;
INDEX lmp_iMaxSize = 11;
// Counts top levels to leave out before the area limit is applied; Upload keeps it within 0 to 4.
INDEX tex_iBaseMip = 0;
INDEX lmp_iBaseMip = 0;
BOOL lmp_bAllowAnisotropy = FALSE;
BOOL tex_bColorizeMipmaps = FALSE;
INDEX tex_iReportAnomalies = 0;
FLOAT tex_fLowCoverageThreshold = 0.2f;

namespace {
// Rows by quality, columns by storage format (TXF_RGB8 .. TXF_A8).
constexpr SLONG _aaslUploadFormats[4][12] = {
    {220, 221, 222, 223, 224, 225, 226, 230, 231, 232, 233, 227},
    {222, 224, 222, 223, 224, 225, 226, 222, 224, 224, 233, 227},
    {220, 221, 220, 221, 221, 225, 226, 220, 221, 221, 233, 227},
    {230, 232, 230, 231, 232, 232, 230, 230, 231, 232, 233, 232},
};

constexpr ULONG _aulMipTints[11] = {0xFF7F7F, 0x7FFF7F, 0x7F7FFF, 0xFF0000, 0x00FF00, 0x0000FF,
                                    0x7F0000, 0x007F00, 0x00007F, 0xFFFFFF, 0x000000};

// A progress bar needs more textures than this.
constexpr INDEX CT_PROGRESS_THRESHOLD = 9;
constexpr DOUBLE F_NETWORK_CHECK_SECONDS = 0.1;
// Style of the progress window: a popup without frame.
constexpr ULONG UL_PROGRESS_WINDOW_FLAGS = 18;

// Gives the base-2 logarithm rounded down: 256 gives 8, 300 gives 8 as well, and 0 gives -1.
INDEX HighestBit(UQUAD uq) {
  INDEX i = -1;
  while (uq != 0) {
    uq >>= 1;
    i++;
  }
  return i;
}

// Both settings are clamped whichever is returned, so the result can be used as a row of the
// format table.
INDEX QualityFor(CTexture *ptex) {
  tex_iQuality = std::clamp<INDEX>(tex_iQuality, 0, 3);
  lmp_iQuality = std::clamp<INDEX>(lmp_iQuality, 0, 3);
  return ptex->IsLightMap() ? lmp_iQuality : tex_iQuality;
}

// The top bits of each channel are repeated in the low ones so that full intensity stays full: 31
// becomes 248 | 7 = 255. Pack565 drops those low bits again, so an untinted colour survives the
// round trip.
COLOR Expand565(UWORD uw) {
  const ULONG ulR = (uw >> 11) & 31, ulG = (uw >> 5) & 63, ulB = uw & 31;
  return 0xFF000000 | ((ulR << 3 | ulR >> 2) << 16) | ((ulG << 2 | ulG >> 4) << 8) | (ulB << 3 | ulB >> 2);
}

UWORD Pack565(COLOR col) { return UWORD(((col >> 19) & 31) << 11 | ((col >> 10) & 63) << 5 | ((col >> 3) & 31)); }

// The first four bytes of a colour block are its two end colours, each 16 bits with the low byte
// first. Tinting these colours the block without decoding it; the index bits after them stay as
// they are.
void TintEndPoints(UBYTE *pubBlock, COLOR colTint) {
  for (INDEX i = 0; i < 2; i++) {
    const UWORD uw = UWORD(pubBlock[2 * i] | pubBlock[2 * i + 1] << 8);
    const UWORD uwTinted = Pack565(colLerp(Expand565(uw), colTint, 192));
    pubBlock[2 * i] = UBYTE(uwTinted);
    pubBlock[2 * i + 1] = UBYTE(uwTinted >> 8);
  }
}

// An API texture around the 32-bit chain the upload owns: the buffer the
// content was unpacked into, or content that goes after the upload anyway.
// The texture takes it over; 0 when the API cannot, leaving all as it was.
ULONG CreateAroundOwnTexels(CBaseTexture *ptex, UBYTE *&pubUnpacked) {
  // When the API refuses the unpacked buffer, the content array is not tried instead: the caller
  // still holds the buffer, uploads from it and frees it. On success the pointer is cleared so
  // that the caller does not free what the texture now owns.
  if (pubUnpacked != nullptr) {
    const ULONG ulHandle =
        gfxCreateTextureAround(ptex->tx_pixWidth, ptex->tx_pixHeight, ptex->HasMipmaps(),
                               reinterpret_cast<ULONG *>(pubUnpacked), SQUAD(memGetUsableSize(pubUnpacked)));
    if (ulHandle != 0) pubUnpacked = nullptr;
    return ulHandle;
  }
  CStaticArray<UBYTE> &aub = ptex->tx_aubContent;
  // The array can be given away only if it was to be cleared after the upload and holds raw
  // texels. Packed bytes are no image, and content without TXF_RELEASE is still needed.
  if (!ptex->HasFlag(TXF_RELEASE) || ptex->HasFlag(TXF_PACKED) || aub.Count() == 0) return 0;
  const ULONG ulHandle = gfxCreateTextureAround(ptex->tx_pixWidth, ptex->tx_pixHeight, ptex->HasMipmaps(),
                                                reinterpret_cast<ULONG *>(aub.sa_pArray), aub.Count());
  if (ulHandle == 0) return 0;
  // The array's storage is now the texture's: its charge is given back as
  // freeing the array would, and the array forgets it. Byte arrays keep no
  // count of their own in front of the elements, so the texture's free
  // finds the block.
  static_assert(!QuorvelEngine::ArrayKeepsCount<UBYTE>);
  texDropInflatedContent(ptex);
  memAccountFreeArray(aub.sa_pArray, ContainerElementType<UBYTE>::Get());
  aub.sa_pArray = nullptr;
  aub.sa_ctCount = 0;
  return ulHandle;
}

// The progress window and canvas of a long upload; nothing when there are
// few textures or no main window.
class CUploadProgress {
public:
  COSWindow *up_pwndCreated = nullptr;
  CCanvas *up_pcv = nullptr;

  explicit CUploadProgress(INDEX ctTextures) {
    COSWindow *pwndMain = wndGetMainWindow();
    // Ten textures or more bring up the bar; with fewer, the object stays empty and Show does
    // nothing.
    if (pwndMain == nullptr || ctTextures <= CT_PROGRESS_THRESHOLD) return;
    COSWindow *pwnd = pwndMain;
    // In full screen the bar is drawn in the main window itself. Otherwise a popup is made over
    // the main window's rectangle, and that popup is the only window the destructor destroys.
    if (gfx_pixFullScreenWidth <= 0) {
      up_pwndCreated = wndCreateWindow(nullptr, "TestPerf", wndGetWindowRect(pwndMain), UL_PROGRESS_WINDOW_FLAGS, 0);
      pwnd = up_pwndCreated;
    }
    if (pwnd != nullptr) up_pcv = gfxCreateCanvas(pwnd, GFX_DMAIN);
    if (up_pcv == nullptr) return;
    gfxPushDrawPortState();
    gfxSetDrawPort(up_pcv->cv_pdpDrawPort);
    gfx_ftAPI.DisableDepthTest();
    gfx_ftAPI.DisableAlphaTest();
    gfx_ftAPI.DisableBlend();
    gfxSetPixelProjection();
  }
  ~CUploadProgress(void) {
    // The draw port state was pushed only when a canvas was made, so it is popped under the same
    // condition. The created window goes last, after the canvas that was made on it, and also when
    // making the canvas failed.
    if (up_pcv != nullptr) {
      gfxDestroyCanvas(up_pcv);
      gfxPopDrawPortState();
    }
    if (up_pwndCreated != nullptr) wndDestroyWindow(up_pwndCreated);
  }
  CUploadProgress(const CUploadProgress &) = delete;
  CUploadProgress &operator=(const CUploadProgress &) = delete;

  void Show(INDEX iDone, INDEX ctTotal) {
    if (up_pcv == nullptr) return;
    const PIX pixW = up_pcv->cv_pdpDrawPort->GetWidth();
    const PIX pixH = up_pcv->cv_pdpDrawPort->GetHeight();
    const PIX pixX = pixW / 4, pixY = 3 * pixH / 4, pixBar = pixW / 2;
    // The texture in hand counts as done. With a bar 400 pixels wide, index 4 of 10 gives 5 * 400
    // / 10 = 200. The product is formed in SQUAD so that it does not overflow before the division.
    const PIX pixDone = PIX(SQUAD(iDone + 1) * pixBar / ctTotal);
    gfxClearColor(0x7F);
    gfxClearRect(pixX, pixY, pixBar, 16, 0);
    gfxClearRect(pixX, pixY, pixDone, 16, 0xFF);
    const FLOAT fLine = FLOAT(pixX + pixDone - 1) + 0.5f;
    gfuDrawLine({fLine, FLOAT(pixY) + 0.5f, 0.0f}, {fLine, FLOAT(pixY + 15) + 0.5f, 0.0f}, 0xFFFF, GFU_SOLID);
    gfuDrawRect(
        {FLOAT(pixX) + 0.5f, FLOAT(pixY) + 0.5f, 0.0f, FLOAT(pixX + pixBar - 1) + 0.5f, FLOAT(pixY + 15) + 0.5f, 0.0f},
        0xFFFF, GFU_SOLID);
    gfxSwapBuffers(up_pcv, 0);
  }
};
}  // namespace

GfxColorFormat texGetUploadFormat(INDEX iQuality, TexFormat eFormat) {
  // Formats outside the table's columns, TXF_YV12 for one, are caught before they can index past
  // the row.
  if (eFormat < TXF_RGB8 || eFormat > TXF_A8) return GfxColorFormat(233);
  return GfxColorFormat(_aaslUploadFormats[std::clamp<INDEX>(iQuality, 0, 3)][eFormat]);
}

// Maps a texture format to the one it would have after an upload at this quality; Finalize uses it
// to find the compressed counterpart of a plain format.
TexFormat texGetUploadTexFormat(INDEX iQuality, TexFormat eFormat) {
  return texFormatOfAPIFormat(texGetUploadFormat(iQuality, eFormat));
}

TexFormat texFormatOfAPIFormat(GfxColorFormat eFormat) {
  switch (eFormat) {
    case GFX_RGB8: return TXF_RGB8;
    case GFX_RGBA8: return TXF_RGBA8;
    case GFX_RGB5: return TXF_RGB5;
    case GFX_RGB5A1: return TXF_RGB5A1;
    case GFX_RGBA4: return TXF_RGBA4;
    case GFX_LA8: return TXF_LA8;
    case GFX_L8: return TXF_L8;
    case GFX_A8: return TXF_A8;
    case GFX_RGBc: return TXF_RGBc;
    case GFX_RGBcA: return TXF_RGBcA;
    case GFX_RGBAc: return TXF_RGBAc;
    default: return TXF_NONE;
  }
}

// Halves until the area fits the budget and the longest side fits the limit. For 1024x512 with a
// budget of 65536, the areas go 524288, 131072, 32768, so the answer is 2. Sides stop at 1 in the
// area test, so a budget below 1 could not be met; the cap of 64 ends the loop then.
INDEX texCountHalvings(SQUAD sqBudget, INDEX iLargest, PIX pixWidth, PIX pixHeight, PIX pixDepth) {
  INDEX ct = 0;
  SQUAD sqW = pixWidth, sqH = pixHeight;
  SQUAD sqMax = std::max<SQUAD>(std::max<SQUAD>(sqW, sqH), pixDepth);
  while ((sqW * sqH > sqBudget || sqMax > iLargest) && ct < 64) {
    sqW = std::max<SQUAD>(sqW / 2, 1);
    sqH = std::max<SQUAD>(sqH / 2, 1);
    sqMax /= 2;
    ct++;
  }
  return ct;
}

INDEX texGetDownscaleCount(CTexture *ptex, INDEX ctBaseMip, INDEX iSizeExponent, INDEX iLargest) {
  PIX pixW = ptex->GetWidth(), pixH = ptex->GetHeight();
  SQUAD sqBudget = SQUAD(0x7FFFFFFFFFFFFFFF);
  INDEX ctSkipped = 0;
  // A constant texture keeps its detail: it skips no base levels and has no area budget, so only
  // the largest side the API takes can shrink it. For the others, base levels are dropped while
  // the area is above 4096, so 128x128 can lose one and 64x64 none.
  if (!ptex->IsConstant()) {
    sqBudget = SQUAD(1) << (2 * iSizeExponent);
    while (ctSkipped < ctBaseMip && pixW > 1 && pixH >= 2 && SQUAD(pixW) * pixH > 4096) {
      pixW /= 2;
      pixH /= 2;
      ctSkipped++;
    }
  }
  return ctSkipped + texCountHalvings(sqBudget, iLargest, pixW, pixH, 1);
}

void texColorizeMipmaps(const void *pvSource, void *pvDestination, PIX pixWidth, PIX pixHeight, BOOL bCube,
                        GfxColorFormat eFormat) {
  const INDEX ctFaces = bCube ? 6 : 1;
  const SQUAD sqChain = texGetMipmapsSize(IMG_MAX_MIP_LEVELS, pixWidth, pixHeight, 1, eFormat);
  if (pvSource != pvDestination) std::memcpy(pvDestination, pvSource, size_t(sqChain * ctFaces));
  const INDEX ctLevels = std::min<INDEX>(HighestBit(UQUAD(std::max(pixWidth, pixHeight))) + 1, IMG_MAX_MIP_LEVELS);
  // Tints are aligned to the small end of the chain, so equal sizes get equal tints across square
  // textures. For 256x256 the highest bit of the area is 16, giving 10 - 7 = 3: level 1 takes tint
  // 3 and the 1x1 level takes tint 10. The top level keeps its colours.
  const INDEX iFirstTint = 10 - std::min<INDEX>(10, HighestBit(UQUAD(SQUAD(pixWidth) * pixHeight)) / 2 - 1);
  const BOOL bBlock = texIsBlockFormat(eFormat);
  const INDEX ctBlockBytes = eFormat == GFX_RGBc ? 8 : 16;
  for (INDEX iFace = 0; iFace < ctFaces; iFace++) {
    UBYTE *pubLevel = static_cast<UBYTE *>(pvDestination) + sqChain * iFace;
    PIX pixW = pixWidth, pixH = pixHeight;
    // Tiny textures would start past the last tint.
    INDEX iTint = std::min<INDEX>(iFirstTint, 10);
    for (INDEX iLevel = 0; iLevel < ctLevels; iLevel++) {
      const SQUAD sqBytes = texGetFormatSize(pixW, pixH, 1, eFormat);
      if (iLevel > 0) {
        const COLOR colTint = 0xFF000000 | _aulMipTints[iTint];
        if (bBlock) {
          for (SQUAD sq = 0; sq + ctBlockBytes <= sqBytes; sq += ctBlockBytes) {
            // In 16-byte blocks the colour half comes second, after eight bytes of alpha; in
            // 8-byte blocks the offset is 0.
            TintEndPoints(pubLevel + sq + (ctBlockBytes - 8), colTint);
          }
        } else {
          ULONG *pul = reinterpret_cast<ULONG *>(pubLevel);
          for (SQUAD sq = 0; sq < SQUAD(pixW) * pixH; sq++) pul[sq] = colLerp(pul[sq], colTint, 192);
        }
        iTint = std::min<INDEX>(iTint + 1, 10);
      }
      pubLevel += sqBytes;
      pixW = std::max<PIX>(pixW / 2, 1);
      pixH = std::max<PIX>(pixH / 2, 1);
    }
  }
}

// The size is calculated from the format that the current quality setting selects and from the
// full dimensions, without asking the API; levels that Upload leaves out are counted too.
SQUAD CBaseTexture::GetAPIMemory(void) {
  if (tx_txfDefault == TXF_NONE) return 0;
  const GfxColorFormat eAPI = texGetUploadFormat(QualityFor(this), tx_txfDefault);
  const SQUAD sqSize = HasMipmaps() ? texGetMipmapsSize(IMG_MAX_MIP_LEVELS, tx_pixWidth, tx_pixHeight, 1, eAPI)
                                    : texGetFormatSize(tx_pixWidth, tx_pixHeight, 1, eAPI);
  return sqSize * GetFaceCount();
}

SQUAD CBaseTexture::GetUsedMemory(void) {
  if (tx_txfDefault == TXF_NONE) return 0;
  SQUAD sqSize = GetAPIMemory();
  // A resident texture adds a 32-bit copy of its whole chain for each face, whatever the upload
  // format is.
  if (IsResident()) sqSize += texGetChainPixels(tx_pixWidth, tx_pixHeight) * 4 * GetFaceCount();
  return sqSize;
}

// Does nothing without an API, or when there is neither content nor pixels and the content cannot
// be read back. The work falls into three parts: choosing size and format, finding the source
// chain, and handing it over from the first level that is not skipped.
void CBaseTexture::Upload(void) {
  if (gfx_eCurrentAPI == GFX_API_NULL) return;
  if (tx_aubContent.Count() == 0 && tx_pulPixels == nullptr && !ReloadContent(FALSE)) return;
  // Edited pixels win over the content, which is out of date until the next write rebuilds it.
  // Pixels are also the source when there is no content.
  const BOOL bFromPixels = (HasFlag(TXF_MODIFIED) && tx_pulPixels != nullptr) || tx_aubContent.Count() == 0;
  PIX pixOldW = 0, pixOldH = 0, pixOldD = 0;
  UBYTE ubOldFormat = 0;
  if (tx_ulAPITexture != 0) {
    ubOldFormat = gfxGetTextureFormat(tx_ulAPITexture);
    gfxGetTextureSize(tx_ulAPITexture, pixOldW, pixOldH, pixOldD);
  }
  tex_iBaseMip = std::clamp<INDEX>(tex_iBaseMip, 0, 4);
  lmp_iBaseMip = std::clamp<INDEX>(lmp_iBaseMip, 0, 4);
  tex_iMaxSize = std::clamp<INDEX>(tex_iMaxSize, 5, 15);
  lmp_iMaxSize = std::clamp<INDEX>(lmp_iMaxSize, 5, 15);
  const BOOL bLightMap = IsLightMap();
  const INDEX ctSkip =
      texGetDownscaleCount(this, bLightMap ? lmp_iBaseMip : tex_iBaseMip, bLightMap ? lmp_iMaxSize : tex_iMaxSize,
                           gfx_gcCapabilities.gc_iMaxTextureSize);
  PIX pixW = std::max<PIX>(tx_pixWidth >> ctSkip, 1);
  PIX pixH = std::max<PIX>(tx_pixHeight >> ctSkip, 1);
  INDEX iQuality = QualityFor(this);
  // The formats of quality 3 are not used when a side falls below the 4 texels of a block; row 1
  // of the table takes over.
  if (iQuality == 3 && (pixW < 4 || pixH < 4)) iQuality = 1;
  const GfxColorFormat eAPI = texGetUploadFormat(iQuality, tx_txfDefault);
  // An API texture of the same size and format is filled again under its old handle; a different
  // one is deleted before its replacement is made.
  BOOL bKept = tx_ulAPITexture != 0 && ubOldFormat == UBYTE(eAPI) && pixOldW == pixW && pixOldH == pixH;
  if (tx_ulAPITexture != 0 && !bKept) {
    gfx_ftAPI.DeleteTexture(tx_ulAPITexture);
    tx_ulAPITexture = 0;
  }

  UBYTE *pubUnpacked = nullptr;
  const UBYTE *pubSource = nullptr;
  GfxColorFormat eSource = GFX_RGBA8;
  if (bFromPixels) {
    pubSource = reinterpret_cast<const UBYTE *>(tx_pulPixels);
  } else {
    eSource = texGetContentFormat(tx_txfDefault);
    // A texture without mipmaps that is uploaded at its full size takes only
    // the top levels: the levels below them need not be built.
    const BOOL bLowerLevels = HasMipmaps() || ctSkip > 0 || (tex_bColorizeMipmaps && !IsConstant());
    pubSource = texGetUnpackedContent(this, pubUnpacked, bLowerLevels);
    // Content that does not unpack leaves the texture without an API
    // texture, as one that cannot be reloaded.
    if (pubSource == nullptr) return;
  }
  if (texIsBlockFormat(eSource)) {
    // A compressed texture is at least one block in each direction: 64x8 with two levels skipped
    // would be 16x2 and is made as 16x4.
    pixW = std::max<PIX>(pixW, 4);
    pixH = std::max<PIX>(pixH, 4);
  }
  const SQUAD sqChain = texGetMipmapsSize(IMG_MAX_MIP_LEVELS, tx_pixWidth, tx_pixHeight, 1, eSource);
  UBYTE *pubTinted = nullptr;
  if (tex_bColorizeMipmaps && !IsConstant()) {
    // The tints go into a copy, since the source can be the texture's own content or pixels, which
    // must keep their colours.
    pubTinted = static_cast<UBYTE *>(memAllocateRaw(size_t(sqChain * GetFaceCount())));
    texColorizeMipmaps(pubSource, pubTinted, tx_pixWidth, tx_pixHeight, IsCubeMap(), eSource);
    pubSource = pubTinted;
  }
  // The bytes of the skipped top levels come first in each face's chain, so adding them to the
  // chain's start points at the first level to upload.
  const SQUAD sqSkipped = texGetMipmapsSize(ctSkip, tx_pixWidth, tx_pixHeight, 1, eSource);
  if (IsCubeMap()) {
    if (!bKept) tx_ulAPITexture = gfx_ftAPI.CreateTexture(pixW, 0, 0, HasMipmaps(), eAPI);
    for (INDEX iFace = 0; iFace < 6; iFace++) {
      gfx_ftAPI.UploadTexture(tx_ulAPITexture, pubSource + sqChain * iFace + sqSkipped, eSource, 0, 15, iFace, iFace);
    }
  } else {
    // A whole unpacked chain that the upload owns becomes the texture's own
    // texels where the API can take them: nothing is copied.
    const BOOL bWhole = !bKept && !bFromPixels && pubTinted == nullptr && sqSkipped == 0 &&
                        (eSource == GFX_RGBA8 || eSource == GFX_RGB8);
    // Skipped levels, tints, edited pixels, a reused handle or a source in another format rule
    // this path out. A result of 0 leads to the ordinary creation and copy below, with the source
    // still intact.
    const ULONG ulAround = bWhole ? CreateAroundOwnTexels(this, pubUnpacked) : 0;
    if (ulAround != 0) {
      tx_ulAPITexture = ulAround;
    } else {
      if (!bKept) tx_ulAPITexture = gfx_ftAPI.CreateTexture(pixW, pixH, 1, HasMipmaps(), eAPI);
      gfx_ftAPI.UploadTexture(tx_ulAPITexture, pubSource + sqSkipped, eSource, 0, 15, 0, 0);
    }
  }
  memFreeRaw(pubTinted);
  memFreeRaw(pubUnpacked);
  // The source pointer may lead into the content array, so the array is cleared only after the
  // upload has read it. The flag goes with it: it stands for one release, and content loaded later
  // stays unless it is set again.
  if (HasFlag(TXF_RELEASE)) {
    tx_aubContent.Clear();
    ClearFlags(TXF_RELEASE);
  }
}

namespace {
struct UploadWalk {
  CUploadProgress *uw_pup;
  Time uw_tmLastCheck;
};

void UploadOne(CTexture *ptex, INDEX iVisited, INDEX ctListed, void *pvWalk) {
  UploadWalk &uw = *static_cast<UploadWalk *>(pvWalk);
  // Content dropped after an earlier upload is read back first. A texture that cannot be read back
  // is passed over, and the bar moves on all the same.
  if (ptex->ReloadContent(FALSE)) ptex->Upload();
  uw.uw_pup->Show(iVisited, ctListed);
}

// The network is looked after between textures, outside the walk's locks.
void CheckNetwork(void *pvWalk) {
  UploadWalk &uw = *static_cast<UploadWalk *>(pvWalk);
  const Time tmNow = timGetCurrentTime();
  // The time kept is the one from before the check, so time spent inside the check counts towards
  // the next interval.
  if (timTimeToSeconds(timSubTime(tmNow, uw.uw_tmLastCheck)) > F_NETWORK_CHECK_SECONDS) {
    netCheckConnection();
    uw.uw_tmLastCheck = tmNow;
  }
}

void ReleaseOne(CTexture *ptex, INDEX, INDEX, void *) { ptex->ReleaseAPITexture(); }
}  // namespace

void texUploadAllTextures(void) {
  INDEX ctTextures = 0;
  {
    // The lock covers the count alone and ends with this block: the walk takes its mutexes itself,
    // in a fixed order, and must not start with this one held. The count only decides whether a
    // progress bar is shown, so it may be outdated by then.
    std::lock_guard<std::mutex> lg(texGetTextureListMutex());
    ctTextures = texGetTextureList().Count();
  }
  CUploadProgress up(ctTextures);
  UploadWalk uw = {&up, timGetCurrentTime()};
  texWalkTextures(&UploadOne, &CheckNetwork, &uw);
}

void texReleaseAllTextures(void) { texWalkTextures(&ReleaseOne, nullptr, nullptr); }

void texReloadTextures(void) {
  // The release walk has ended, and let go of its locks, before the upload walk begins, so the
  // uploads follow the settings as they are now.
  texReleaseAllTextures();
  texUploadAllTextures();
}

void gfxSetTexture(INDEX iUnit, CTexture *ptex, INDEX) {
  if (ptex == nullptr) return;
  // Wrapping is set again at each bind, because a modifier can share its API texture with others
  // and ask for different addressing. The V mode also serves the third direction.
  gfx_ftAPI.BindTexture(iUnit, ptex->GetAPITexture());
  GfxTexWrap eU = GFX_REPEAT, eV = GFX_REPEAT;
  ptex->GetWrapping(eU, eV);
  gfx_ftAPI.SetTextureWrap(iUnit, eU, eV, eV);
  INDEX iAnisotropy = 1;
  FLOAT fLODBias = 0.0f;
  // Light maps are drawn without anisotropy and bias unless lmp_bAllowAnisotropy permits them.
  if (!ptex->IsLightMap() || lmp_bAllowAnisotropy) {
    iAnisotropy = tex_iAnisotropy;
    fLODBias = tex_fLODBias;
  }
  gfx_ftAPI.SetTextureFilter(iUnit, tex_eCurrentFilter, iAnisotropy, fLODBias);
  if (eU == GFX_BORDER || eV == GFX_BORDER) gfx_ftAPI.SetTextureBorderColor(iUnit, ptex->GetBorderColor());
}

// The setting is read as three decimal digits: first filter, second filter and mip filter. A first
// digit of 0 copies the second. So 22 adds 1 + 2 + 8 = 11 to the base value, while 121 adds 2 + 4
// = 6. Digits out of range are clamped and written back: 999 becomes 222.
INDEX texNormalizeFiltering(void) {
  const INDEX iFirst = std::clamp<INDEX>(tex_iFiltering / 100, 0, 2);
  const INDEX iSecond = std::clamp<INDEX>((tex_iFiltering / 10) % 10, 1, 2);
  const INDEX iMip = std::clamp<INDEX>(tex_iFiltering % 10, 0, 2);
  tex_iFiltering = iFirst * 100 + iSecond * 10 + iMip;
  const BOOL bFirstBilinear = (iFirst == 0 ? iSecond : iFirst) == 2;
  const BOOL bSecondBilinear = iSecond == 2;
  tex_eCurrentFilter =
      GfxTexFilter(GFX_NEAREST_NEAREST_NONE + (bFirstBilinear ? 1 : 0) + (bSecondBilinear ? 2 : 0) + 4 * iMip);
  // The limit is raised to at least 1 so that the clamp below has a valid range even when the API
  // reports 0.
  const INDEX iMaxAnisotropy = std::min<INDEX>(std::max<INDEX>(gfx_gcCapabilities.gc_iMaxAnisotropy, 1), 255);
  tex_iAnisotropy = std::clamp<INDEX>(tex_iAnisotropy, 1, iMaxAnisotropy);
  const FLOAT fRange = gfx_gcCapabilities.gc_fLODBiasRange;
  // Written as a comparison rather than a clamp so that a bias that is not a number fails the test
  // and becomes the lower bound.
  tex_fLODBias = tex_fLODBias >= -fRange ? std::min(tex_fLODBias, fRange) : -fRange;
  return INDEX(tex_eCurrentFilter) - 200;
}

// Registers the settings by name with the metadata system. Values set from outside are not checked
// here; the functions above bring them into range when they use them.
MD_DECLARATIONS(Engine) {
  MD_VARIABLE(INDEX, tex_iFiltering, 0)
  MD_VARIABLE(INDEX, tex_iAnisotropy, 0)
  MD_VARIABLE(FLOAT, tex_fLODBias, 0)
  MD_VARIABLE(INDEX, tex_iQuality, 0)
  MD_VARIABLE(INDEX, lmp_iQuality, 0)
  MD_VARIABLE(INDEX, tex_iMaxSize, 0)
  MD_VARIABLE(INDEX, lmp_iMaxSize, 0)
  MD_VARIABLE(INDEX, tex_iBaseMip, 0)
  MD_VARIABLE(INDEX, lmp_iBaseMip, 0)
  MD_VARIABLE(BOOL, lmp_bAllowAnisotropy, 0)
  MD_VARIABLE(BOOL, tex_bColorizeMipmaps, 0)
  MD_VARIABLE(INDEX, tex_iReportAnomalies, 0)
  MD_VARIABLE(FLOAT, tex_fLowCoverageThreshold, 0)
}
