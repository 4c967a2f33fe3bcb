/*
 * Keeps the process-wide list of live textures and computes the formats and byte sizes of texture
 * content. The CTexture constructor and destructor enter and remove each texture under the list's
 * mutex, and walks go over the same list with pins that removal shares. Size queries build on each
 * other: a chain adds up the sizes of its levels, and the pixel count of a face is its RGBA8 chain
 * size divided by 4.
 */
#include "platform/textures/texture.h"

#include <algorithm>

#include "core/files/file_queries.h"
#include "core/meta/types/type_registry.h"
#include "core/paths/paths.h"
#include "core/resources/stock.h"
#include "core/threads/mutex.h"
#include "platform/gfx/listed_walk.h"
#include "platform/gfx/texture_objects.h"
#include "platform/textures/image_processing.h"
#include "platform/textures/texture_list.h"
#include "platform/textures/texture_report.h"

// Built on first use, so a texture constructed during static initialisation already finds it.
// Nothing is locked here: callers hold texGetTextureListMutex while they use the list.
CStaticStackArray<CTexture *> &texGetTextureList(void) {
  static CStaticStackArray<CTexture *> aptex;
  return aptex;
}

std::mutex &texGetTextureListMutex(void) {
  static std::mutex mx;
  return mx;
}

// Gives null once the index reaches the count. The lock ends with the call, so the pointer does
// not keep the texture alive, and removals may put another texture at the same index.
CTexture *texGetListedTexture(INDEX i) {
  std::lock_guard<std::mutex> lg(texGetTextureListMutex());
  const CStaticStackArray<CTexture *> &aptex = texGetTextureList();
  return i < aptex.Count() ? aptex[i] : nullptr;
}

CTexture::CTexture(void) {
  std::lock_guard<std::mutex> lg(texGetTextureListMutex());
  CStaticStackArray<CTexture *> &aptex = texGetTextureList();
  aptex.SetGrowStep(256);
  aptex.Push() = this;
}

CTexture::~CTexture() { texUnlistTexture(this); }

namespace {
// Unlisting and walking must pass this same object, or a removal would not see the pins of a walk.
CListedWalkPins &Pins(void) {
  static CListedWalkPins lwp;
  return lwp;
}

// What a walk's work on a texture takes below the list's level (reloading
// reads the owner's file name and the file): a texture ends on the loader
// thread under these, and such an end must never wait for a pin while the
// pinned work waits for them.
struct CStockAndTypes {
  // Members are constructed in declaration order, so the stock is locked before the types and
  // unlocked after them.
  CMutexLocker sat_mlStock;
  CMutexLocker sat_mlTypes;
  CStockAndTypes(void) : sat_mlStock(&resGetStockMutex(), TRUE), sat_mlTypes(&mdGetTypeRegistryMutex(), TRUE) {}
};
}  // namespace

void texUnlistTexture(const CTexture *ptex) {
  lwUnlist(texGetTextureListMutex(), texGetTextureList(), Pins(), ptex);
}

void texWalkTextures(void (*pfVisit)(CTexture *ptex, INDEX iVisited, INDEX ctListed, void *pvData),
                     void (*pfBetween)(void *pvData), void *pvData) {
  lwWalk(
      texGetTextureListMutex(), texGetTextureList(), Pins(),
      [pfBetween, pvData] {
        // Runs before the two locks are taken; it may be null, unlike pfVisit, which is called
        // unchecked.
        if (pfBetween != nullptr) pfBetween(pvData);
        return CStockAndTypes();
      },
      [pfVisit, pvData](CTexture *ptex, INDEX iVisited, INDEX ctListed) { pfVisit(ptex, iVisited, ctListed, pvData); });
}

BOOL CTexture::ReloadContent(BOOL) { return TRUE; }

CString CTexture::GetInfoText(void) { return texGetDescription(this); }

void CTexture::GetUsageInfo(CResourceUsageInfo &rui) { texGetUsageInfo(this, rui); }

void CTexture::GetSourceFileName(CString &strFileName, CString &strExtraFiles) {
  if (IsInFile()) {
    const CString strFile = GetFileName();
    CString strSource = strFile;
    // "Wall.tex" gives "Wall.psd" if that exists, else "Wall.tga" without checking that it exists.
    if (strGetFileExt(strFile) == ".tex") {
      const CString strStem = strRemoveExt(strFile);
      strSource = strStem;
      strSource += ".psd";
      if (!filFileExists(strSource)) {
        strSource = strStem;
        strSource += ".tga";
      }
    }
    strExtraFiles += "\"";
    strExtraFiles += strSource;
    strExtraFiles += "\"";
  }
  GetSourceFileName(strFileName);
}

BOOL texFormatHasAlpha(TexFormat eFormat) {
  switch (eFormat) {
    case TXF_RGBA8:
    case TXF_RGB5A1:
    case TXF_RGBA4:
    case TXF_LA8:
    case TXF_RGBcA:
    case TXF_RGBAc:
    case TXF_A8: return TRUE;
    case TXF_RGB8:
    case TXF_RGB5:
    case TXF_L8:
    case TXF_RGBc:
    case TXF_NONE:
    case TXF_YV12: return FALSE;
  }
  // Reached only by a value outside the enumeration.
  return FALSE;
}

GfxColorFormat texGetContentFormat(TexFormat eFormat) {
  switch (eFormat) {
    case TXF_RGB8:
    case TXF_RGB5:
    case TXF_L8: return GFX_RGB8;
    case TXF_RGBc: return GFX_RGBc;
    case TXF_RGBcA: return GFX_RGBcA;
    case TXF_RGBAc: return GFX_RGBAc;
    case TXF_NONE: return GfxColorFormat(0);
    case TXF_RGBA8:
    case TXF_RGB5A1:
    case TXF_RGBA4:
    case TXF_LA8:
    case TXF_A8:
    case TXF_YV12: return GFX_RGBA8;
  }
  // A value that no file should hold: kept as 32-bit pixels.
  return GFX_RGBA8;
}

BOOL texIsBlockFormat(GfxColorFormat eFormat) {
  return eFormat == GFX_RGBc || eFormat == GFX_RGBcA || eFormat == GFX_RGBAc;
}

SQUAD texGetFormatSize(PIX pixWidth, PIX pixHeight, PIX pixDepth, GfxColorFormat eFormat) {
  const SQUAD sqPixels = SQUAD(pixWidth) * pixHeight * pixDepth;
  // Blocks cover 4 x 4 pixels, so a shorter side counts as 4: a 2 x 2 level takes 16 / 2 = 8 bytes
  // in GFX_RGBc and 16 in the other two.
  const SQUAD sqBlocks = SQUAD(std::max<PIX>(pixWidth, 4)) * std::max<PIX>(pixHeight, 4) * pixDepth;
  switch (eFormat) {
    case GFX_RGBc: return sqBlocks / 2;
    case GFX_RGBcA:
    case GFX_RGBAc: return sqBlocks;
    default: break;
  }
  if (eFormat == GFX_YV12) return 3 * sqPixels / 2;
  // The other formats take whole bytes per pixel: the graphics API's size
  // of one pixel.
  return sqPixels * gfxGetFormatSize(1, 1, 1, eFormat);
}

SQUAD texGetMipmapsSize(INDEX ctLevels, PIX pixWidth, PIX pixHeight, PIX pixDepth, GfxColorFormat eFormat) {
  SQUAD sqSize = 0;
  for (INDEX i = 0; i < ctLevels && (pixWidth > 0 || pixHeight > 0 || pixDepth > 0); i++) {
    sqSize += texGetFormatSize(pixWidth, pixHeight, pixDepth, eFormat);
    // Without this stop the minimum of 1 would keep adding 1 x 1 levels until ctLevels. An 8 x 8
    // GFX_RGBc chain with four levels allowed adds 32 + 8 + 8 + 8 = 56 bytes.
    if (pixWidth <= 1 && pixHeight <= 1 && pixDepth <= 1) break;
    pixWidth = std::max<PIX>(pixWidth / 2, 1);
    pixHeight = std::max<PIX>(pixHeight / 2, 1);
    pixDepth = std::max<PIX>(pixDepth / 2, 1);
  }
  return sqSize;
}

SQUAD texGetChainPixels(PIX pixWidth, PIX pixHeight) {
  return texGetMipmapsSize(IMG_MAX_MIP_LEVELS, pixWidth, pixHeight, 1, GFX_RGBA8) / 4;
}
