#include "platform/textures/base_texture.h"

#include <algorithm>
#include <cstring>

#include "core/files/stream.h"
#include "core/memory/memory.h"
#include "core/paths/paths.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/gfx_api_table.h"
#include "platform/gfx/texture_objects.h"
#include "platform/textures/image_processing.h"
#include "platform/textures/texture_content.h"
#include "platform/textures/texture_list.h"
#include "platform/textures/texture_upload.h"
#include "platform/textures/tga_image.h"

namespace {
BOOL IsPow2(PIX pix) { return pix > 0 && (pix & (pix - 1)) == 0; }

// Reloading looks for the content's marker in one read of this size; one
// buffer serves the process, as reloading runs on one thread at a time.
constexpr SLONG SL_RELOAD_SCRATCH = 128;
UBYTE _aubReloadScratch[SL_RELOAD_SCRATCH];

// Why a reload gave up; never shown, the caller only learns FALSE.
class CReloadFailure {};

SLONG ReadLittleLong(const UBYTE *pub) {
  return SLONG(ULONG(pub[0]) | ULONG(pub[1]) << 8 | ULONG(pub[2]) << 16 | ULONG(pub[3]) << 24);
}

// The content from an image file of the same name: the RGBA8 chain of the
// image.
void ReloadFromImage(const CString &strFileName, CStaticArray<UBYTE> &aubContent) {
  if (!strToLowerCopy(strGetFileExt(strFileName.Text()).Text()).EqualsText(".tga")) throw CReloadFailure();
  INDEX iWidth = 0, iHeight = 0;
  BOOL bAlpha = FALSE;
  imgLoadTGAChain(strFileName.Text(), iWidth, iHeight, bAlpha, aubContent);
  imgMakeMipmaps(reinterpret_cast<ULONG *>(aubContent.sa_pArray), iWidth, iHeight, FALSE);
}

// The content array of a metadata file: found by its marker within the
// scratch read at the remembered position.
void ReloadFromMetaFile(CBaseTexture *ptex, const CString &strFileName, CStaticArray<UBYTE> &aubContent) {
  CStream strm;
  strm.Open(strFileName.Text(), "r");
  strm.SetPos(ptex->tx_slContentPos);
  // Reading past the end throws, so the scratch read stops at the end.
  const SLONG slRead =
      strm.Read(_aubReloadScratch, std::clamp<SLONG>(strm.GetSize() - strm.GetPos(), 0, SL_RELOAD_SCRATCH));
  SLONG slMarker = -1;
  for (SLONG i = 0; i <= slRead - 9; i++) {
    if (std::memcmp(_aubReloadScratch + i, "STAR", 4) == 0) {
      slMarker = i;
      break;
    }
  }
  if (slMarker < 0) throw CReloadFailure();
  const SLONG slLength = ReadLittleLong(_aubReloadScratch + slMarker + 4);
  if (slLength <= 0 || SQUAD(slLength) > SQUAD(ptex->tx_pixWidth) * ptex->tx_pixHeight * 6) throw CReloadFailure();
  aubContent.New(slLength);
  const SLONG slHeld = std::min(slRead - (slMarker + 8), slLength);
  if (slHeld > 0) std::memcpy(aubContent.sa_pArray, _aubReloadScratch + slMarker + 8, size_t(slHeld));
  const SLONG slRest = slLength - std::max<SLONG>(slHeld, 0);
  if (slRest > 0 && strm.Read(aubContent.sa_pArray + (slLength - slRest), slRest) != slRest) throw CReloadFailure();
  strm.Close();
}
}  // namespace

CBaseTexture::~CBaseTexture() {
  texUnlistTexture(this);
  ClearContent();
  tx_aubContent.Clear();
}

// Every texture class leaves the list first in its own destructor: see
// texUnlistTexture.
CStaticTexture::~CStaticTexture() { texUnlistTexture(this); }

BOOL CBaseTexture::IsNonPowerOf2(void) { return !IsPow2(tx_pixWidth) || !IsPow2(tx_pixHeight); }

void CBaseTexture::GetWrapping(GfxTexWrap &eU, GfxTexWrap &eV) {
  eU = tx_eWrapU;
  eV = tx_eWrapV;
}

void CBaseTexture::SetWrapping(GfxTexWrap eU, GfxTexWrap eV) {
  tx_eWrapU = eU;
  tx_eWrapV = eV == 0 ? eU : eV;
}

ULONG CBaseTexture::GetAPITexture(void) {
  if (tx_ulAPITexture == 0) Upload();
  return tx_ulAPITexture;
}

ULONG *CBaseTexture::GetPixels(BOOL bReadOnly) {
  if (tx_pulPixels == nullptr) texLoadPixels(this);
  if (!bReadOnly && tx_pulPixels != nullptr) SetFlags(TXF_MODIFIED);
  return tx_pulPixels;
}

void CBaseTexture::ReleaseAPITexture(void) {
  if (tx_ulAPITexture != 0 && !HasFlag(TXF_ACQUIRED)) gfx_ftAPI.DeleteTexture(tx_ulAPITexture);
  tx_ulAPITexture = 0;
}

void CBaseTexture::ClearContent(void) {
  texDropInflatedContent(this);
  tx_aubContent.Clear();
  memFreeRaw(tx_pulPixels);
  tx_pulPixels = nullptr;
  ReleaseAPITexture();
  tx_pixWidth = 0;
  tx_pixHeight = 0;
  tx_ulFlags = TexFlags(0);
  tx_slContentPos = -1;
}

TexFormat CBaseTexture::Create(PIX pixWidth, PIX pixHeight, TexFormat eFormat, ULONG ulFlags) {
  tx_slContentPos = -1;
  ClearContent();
  tx_pixWidth = pixWidth;
  tx_pixHeight = (ulFlags & TXF_CUBEMAP) ? pixWidth : pixHeight;
  if (tx_pixWidth < 4 || tx_pixHeight < 4 || !IsPow2(tx_pixWidth) || !IsPow2(tx_pixHeight)) {
    if (eFormat == TXF_RGBc) eFormat = TXF_RGB5;
    if (eFormat == TXF_RGBcA || eFormat == TXF_RGBAc) eFormat = TXF_RGBA4;
  } else if (ulFlags & TXF_CUBEMAP) {
    tx_eWrapU = GFX_CLAMP;
    tx_eWrapV = GFX_CLAMP;
  }
  tx_ulFlags = TexFlags(ulFlags & TXF_CREATEMASK);
  tx_txfDefault = eFormat;
  return eFormat;
}

void CBaseTexture::SetPixels(const ULONG *pulPixels) {
  ClearFlags(TXF_PACKED);
  texDropInflatedContent(this);
  tx_aubContent.Clear();
  if (HasFlag(TXF_MODIFIED)) {
    // An editor holds the pixel buffer: it takes the new pixels, and the
    // content is rebuilt from it when saved or uploaded.
    const SQUAD sqChain = texGetChainPixels(tx_pixWidth, tx_pixHeight);
    const SQUAD sqTop = SQUAD(tx_pixWidth) * tx_pixHeight;
    memFreeRaw(tx_pulPixels);
    tx_pulPixels = static_cast<ULONG *>(memAllocateRaw(size_t(sqChain * GetFaceCount() * 4)));
    for (INDEX iFace = 0; iFace < GetFaceCount(); iFace++) {
      std::memcpy(tx_pulPixels + sqChain * iFace, pulPixels + sqTop * iFace, size_t(sqTop * 4));
    }
    imgMakeMipmaps(tx_pulPixels, tx_pixWidth, tx_pixHeight, IsCubeMap());
    return;
  }
  memFreeRaw(tx_pulPixels);
  tx_pulPixels = nullptr;
  texBuildContent(this, pulPixels, FALSE);
}

void CBaseTexture::AcquireAPITexture(ULONG ulHandle) {
  tx_slContentPos = -1;
  ClearContent();
  tx_ulAPITexture = ulHandle;
  PIX pixDepth = 0;
  gfxGetTextureSize(ulHandle, tx_pixWidth, tx_pixHeight, pixDepth);
  GfxTexWrap eW = GFX_REPEAT;
  gfxGetTextureWrap(ulHandle, tx_eWrapU, tx_eWrapV, eW);
  tx_txfDefault = texFormatOfAPIFormat(GfxColorFormat(gfxGetTextureFormat(ulHandle)));
  ULONG ulFlags = TXF_ACQUIRED;
  if (gfxTextureHasMipmaps(ulHandle)) ulFlags |= TXF_MIPMAPS;
  if (gfxTextureFlag4(ulHandle)) ulFlags |= TXF_CUBEMAP;
  tx_ulFlags = TexFlags(ulFlags);
}

BOOL CBaseTexture::ReloadContent(BOOL bForce) {
  if (tx_pixWidth <= 0 || tx_pixHeight <= 0 || tx_txfDefault == TXF_NONE) return FALSE;
  if (!bForce && tx_aubContent.Count() > 0) return TRUE;
  // The content is read aside and taken over only once it is whole.
  CStaticArray<UBYTE> aubContent;
  texDropInflatedContent(this);
  try {
    const CString strFileName = GetOwnerFileName();
    if (tx_slContentPos == -1) {
      ReloadFromImage(strFileName, aubContent);
      tx_aubContent.Swap(aubContent);
      ClearFlags(TXF_PACKED);
    } else {
      ReloadFromMetaFile(this, strFileName, aubContent);
      tx_aubContent.Swap(aubContent);
      texMigrateContent(this);
    }
  } catch (...) {
    // A reload that fails only means there is nothing to upload.
    tx_slContentPos = -1;
    return FALSE;
  }
  return TRUE;
}

CString CBaseTexture::GetNameForMessages(void) { return GetOwnerFileName(); }
