#include "platform/textures/texture_content.h"

#include <cstring>

#include "core/errors/exception.h"
#include "core/files/zip_compress.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "platform/textures/dxt_decode.h"
#include "platform/textures/image_processing.h"

using QuorvelEngine::CFileException;

namespace {
// Deflate cannot expand data by more than this ratio (plus its headers), so
// packed content that claims more can be refused before inflating it.
constexpr SQUAD SQ_MAX_INFLATE_RATIO = 1032;
constexpr SQUAD SQ_INFLATE_SLACK = 64;

// Whether packed data of that length can inflate to the expected size,
// which must also fit one content array.
BOOL PackedSizeIsPlausible(SQUAD sqExpected, SQUAD sqPacked) {
  return sqExpected > 0 && sqExpected <= 0x7FFFFFFF && sqExpected <= sqPacked * SQ_MAX_INFLATE_RATIO + SQ_INFLATE_SLACK;
}

GfxColorFormat ContentFormat(CBaseTexture *ptex) { return texGetContentFormat(ptex->tx_txfDefault); }

SQUAD ChainBytes(CBaseTexture *ptex) {
  return texGetMipmapsSize(IMG_MAX_MIP_LEVELS, ptex->tx_pixWidth, ptex->tx_pixHeight, 1, ContentFormat(ptex));
}

SQUAD TopPixels(CBaseTexture *ptex) { return SQUAD(ptex->tx_pixWidth) * ptex->tx_pixHeight; }

// Bytes per pixel of the packed top levels of a 32-bit content format.
INDEX PackedPixelBytes(CBaseTexture *ptex) { return ContentFormat(ptex) == GFX_RGB8 ? 3 : 4; }

void ResizeContent(CBaseTexture *ptex, SQUAD sqBytes) {
  texDropInflatedContent(ptex);
  ptex->tx_aubContent.Clear();
  ptex->tx_aubContent.New(INDEX(sqBytes));
}

// Compresses the bytes into the content and marks it packed.
void PackBytes(CBaseTexture *ptex, const UBYTE *pubSource, SQUAD sqBytes) {
  SLONG slPacked = zipCompressBound(SLONG(sqBytes));
  UBYTE *pubPacked = static_cast<UBYTE *>(memAllocateRaw(size_t(slPacked)));
  const BOOL bPacked = zipCompress(pubSource, SLONG(sqBytes), pubPacked, slPacked);
  if (bPacked) {
    ResizeContent(ptex, slPacked);
    if (slPacked > 0) std::memcpy(ptex->tx_aubContent.sa_pArray, pubPacked, size_t(slPacked));
    ptex->SetFlags(TXF_PACKED);
  }
  memFreeRaw(pubPacked);
}

// Inflates packed data into the start of the destination; FALSE when they
// do not inflate to exactly the size the shape asks for.
BOOL InflateContent(CBaseTexture *ptex, const UBYTE *pubPacked, SQUAD sqPacked, UBYTE *pubDestination) {
  const SQUAD sqExpected = texGetPackingSourceSize(ptex);
  if (!PackedSizeIsPlausible(sqExpected, sqPacked)) return FALSE;
  SLONG slSize = SLONG(sqExpected);
  return zipUncompress(pubPacked, SLONG(sqPacked), pubDestination, slSize) && slSize == sqExpected;
}

// Turns the inflated top levels at the start of the buffer into every face's
// chain in the content format; without bLowerLevels only their top levels.
void ExpandContent(CBaseTexture *ptex, UBYTE *pubDestination, BOOL bLowerLevels) {
  const GfxColorFormat eFormat = ContentFormat(ptex);
  if (texIsBlockFormat(eFormat)) return;
  const SQUAD sqChain = ChainBytes(ptex);
  const SQUAD sqTop = TopPixels(ptex);
  const INDEX ctBytes = PackedPixelBytes(ptex);
  // From the last face to the first: each face's place in the chains lies
  // at or after its packed top level, so nothing is overwritten before it
  // is read.
  for (INDEX iFace = ptex->GetFaceCount() - 1; iFace >= 0; iFace--) {
    const UBYTE *pubTop = pubDestination + sqTop * ctBytes * iFace;
    ULONG *pulChain = reinterpret_cast<ULONG *>(pubDestination + sqChain * iFace);
    if (ctBytes == 3) {
      imgRGBToARGB(pubTop, pulChain, INDEX(sqTop));
    } else if (pubTop != reinterpret_cast<const UBYTE *>(pulChain)) {
      std::memmove(pulChain, pubTop, size_t(sqTop * 4));
    }
    if (bLowerLevels) imgMakeMipmaps(pulChain, ptex->tx_pixWidth, ptex->tx_pixHeight, FALSE);
  }
}

// Bytes the file check inflates into and keeps: a texture without mipmaps
// is first uploaded from its top level alone, so one face of 32-bit content
// needs room for that level only; the rest need the whole unpacked size.
SQUAD InflatedRoom(CBaseTexture *ptex) {
  if (ptex->HasMipmaps() || ptex->GetFaceCount() != 1 || texIsBlockFormat(ContentFormat(ptex))) {
    return texGetUnpackedSize(ptex);
  }
  return TopPixels(ptex) * 4;
}

// What the file check inflated from the current content, handed over to the
// caller (who frees it) with room for the whole unpacked size when the
// levels below the top are asked for; null when nothing is kept for it.
UBYTE *TakeInflatedContent(CBaseTexture *ptex, BOOL bLowerLevels) {
  UBYTE *pubInflated = ptex->tx_pubInflated;
  const BOOL bCurrent = ptex->tx_pubInflatedFrom == ptex->tx_aubContent.sa_pArray;
  ptex->tx_pubInflated = nullptr;
  ptex->tx_pubInflatedFrom = nullptr;
  if (pubInflated != nullptr && !bCurrent) {
    memFreeRaw(pubInflated);
    return nullptr;
  }
  const SQUAD sqWhole = texGetUnpackedSize(ptex);
  if (pubInflated != nullptr && bLowerLevels && SQUAD(memGetUsableSize(pubInflated)) < sqWhole) {
    pubInflated = static_cast<UBYTE *>(memReallocateRaw(pubInflated, size_t(sqWhole)));
  }
  return pubInflated;
}
}  // namespace

void texDropInflatedContent(CBaseTexture *ptex) {
  memFreeRaw(ptex->tx_pubInflated);
  ptex->tx_pubInflated = nullptr;
  ptex->tx_pubInflatedFrom = nullptr;
}

SQUAD texGetUnpackedSize(CBaseTexture *ptex) { return ChainBytes(ptex) * ptex->GetFaceCount(); }

SQUAD texGetPackingSourceSize(CBaseTexture *ptex) {
  if (texIsBlockFormat(ContentFormat(ptex))) return texGetUnpackedSize(ptex);
  return TopPixels(ptex) * ptex->GetFaceCount() * PackedPixelBytes(ptex);
}

SQUAD texGetPixelBufferPixels(CBaseTexture *ptex) {
  return texGetChainPixels(ptex->tx_pixWidth, ptex->tx_pixHeight) * ptex->GetFaceCount();
}

void texBuildContent(CBaseTexture *ptex, const ULONG *pulPixels, BOOL bChainStride) {
  const GfxColorFormat eFormat = ContentFormat(ptex);
  const SQUAD sqChain = ChainBytes(ptex);
  ResizeContent(ptex, sqChain * ptex->GetFaceCount());
  const SQUAD sqTop = TopPixels(ptex);
  const SQUAD sqStride = bChainStride ? texGetChainPixels(ptex->tx_pixWidth, ptex->tx_pixHeight) : sqTop;
  for (INDEX iFace = 0; iFace < ptex->GetFaceCount() && pulPixels != nullptr; iFace++) {
    const ULONG *pulFace = pulPixels + sqStride * iFace;
    UBYTE *pubChain = ptex->tx_aubContent.sa_pArray + sqChain * iFace;
    if (texIsBlockFormat(eFormat)) {
      imgCompressDXT(pulFace, pubChain, ptex->tx_pixWidth, ptex->tx_pixHeight, eFormat, ptex->HasFlag(TXF_FASTDXTC));
    } else {
      std::memcpy(pubChain, pulFace, size_t(sqTop * 4));
      imgMakeMipmaps(reinterpret_cast<ULONG *>(pubChain), ptex->tx_pixWidth, ptex->tx_pixHeight, FALSE);
    }
  }
  ptex->ClearFlags(TXF_PACKED);
}

void texTakeChainContent(CBaseTexture *ptex, CStaticArray<UBYTE> &aubChain) {
  ResizeContent(ptex, 0);
  ptex->tx_aubContent.Swap(aubChain);
  imgMakeMipmaps(reinterpret_cast<ULONG *>(ptex->tx_aubContent.sa_pArray), ptex->tx_pixWidth, ptex->tx_pixHeight,
                 FALSE);
  ptex->ClearFlags(TXF_PACKED);
}

void texPackContent(CBaseTexture *ptex) {
  if (ptex->tx_aubContent.Count() == 0) return;
  if (texIsBlockFormat(ContentFormat(ptex))) {
    PackBytes(ptex, ptex->tx_aubContent.sa_pArray, ptex->tx_aubContent.Count());
    return;
  }
  const SQUAD sqChain = ChainBytes(ptex);
  const SQUAD sqTop = TopPixels(ptex);
  const INDEX ctBytes = PackedPixelBytes(ptex);
  const SQUAD sqSource = texGetPackingSourceSize(ptex);
  if (sqChain * ptex->GetFaceCount() > ptex->tx_aubContent.Count()) return;
  UBYTE *pubSource = static_cast<UBYTE *>(memAllocateRaw(size_t(sqSource)));
  for (INDEX iFace = 0; iFace < ptex->GetFaceCount(); iFace++) {
    const ULONG *pulTop = reinterpret_cast<const ULONG *>(ptex->tx_aubContent.sa_pArray + sqChain * iFace);
    UBYTE *pubFace = pubSource + sqTop * ctBytes * iFace;
    if (ctBytes == 3) {
      imgARGBToRGB(pulTop, pubFace, INDEX(sqTop));
    } else {
      std::memcpy(pubFace, pulTop, size_t(sqTop * 4));
    }
  }
  PackBytes(ptex, pubSource, sqSource);
  memFreeRaw(pubSource);
}

BOOL texUnpackContent(CBaseTexture *ptex, UBYTE *pubDestination) {
  if (!InflateContent(ptex, ptex->tx_aubContent.sa_pArray, ptex->tx_aubContent.Count(), pubDestination)) return FALSE;
  ExpandContent(ptex, pubDestination, TRUE);
  return TRUE;
}

const UBYTE *texGetUnpackedContent(CBaseTexture *ptex, UBYTE *&pubTemporary, BOOL bLowerLevels) {
  pubTemporary = nullptr;
  if (!ptex->HasFlag(TXF_PACKED)) {
    // Content shorter than its shape would be read past its end.
    if (ptex->tx_aubContent.Count() < texGetUnpackedSize(ptex)) return nullptr;
    return ptex->tx_aubContent.sa_pArray;
  }
  if (UBYTE *pubInflated = TakeInflatedContent(ptex, bLowerLevels)) {
    ExpandContent(ptex, pubInflated, bLowerLevels);
    pubTemporary = pubInflated;
    return pubInflated;
  }
  const SQUAD sqSize = texGetUnpackedSize(ptex);
  if (!PackedSizeIsPlausible(texGetPackingSourceSize(ptex), ptex->tx_aubContent.Count())) return nullptr;
  pubTemporary = static_cast<UBYTE *>(memAllocateRaw(size_t(sqSize)));
  if (!InflateContent(ptex, ptex->tx_aubContent.sa_pArray, ptex->tx_aubContent.Count(), pubTemporary)) {
    memFreeRaw(pubTemporary);
    pubTemporary = nullptr;
    return nullptr;
  }
  ExpandContent(ptex, pubTemporary, bLowerLevels);
  return pubTemporary;
}

void texLoadPixels(CBaseTexture *ptex) {
  if (ptex->tx_pixWidth <= 0 || ptex->tx_pixHeight <= 0) {
    conWarning("Texture \"%1\" has invalid size; please recreate!", ptex->GetNameForMessages());
    return;
  }
  const SQUAD sqPixels = texGetPixelBufferPixels(ptex);
  memFreeRaw(ptex->tx_pulPixels);
  ptex->tx_pulPixels = static_cast<ULONG *>(memAllocateRaw(size_t(sqPixels * 4)));
  if (ptex->tx_aubContent.Count() == 0 && !ptex->ReloadContent(FALSE)) {
    std::memset(ptex->tx_pulPixels, 0, size_t(sqPixels * 4));
    return;
  }
  UBYTE *pubTemporary = nullptr;
  const UBYTE *pubContent = texGetUnpackedContent(ptex, pubTemporary);
  if (pubContent == nullptr) {
    // Damaged content draws as transparent black rather than as garbage.
    std::memset(ptex->tx_pulPixels, 0, size_t(sqPixels * 4));
  } else {
    const GfxColorFormat eFormat = ContentFormat(ptex);
    const SQUAD sqChainPixels = sqPixels / ptex->GetFaceCount();
    const SQUAD sqChainBytes = ChainBytes(ptex);
    for (INDEX iFace = 0; iFace < ptex->GetFaceCount(); iFace++) {
      ULONG *pulFace = ptex->tx_pulPixels + sqChainPixels * iFace;
      const UBYTE *pubFace = pubContent + sqChainBytes * iFace;
      if (texIsBlockFormat(eFormat)) {
        imgDecodeDXT(pubFace, pulFace, ptex->tx_pixWidth, ptex->tx_pixHeight, eFormat);
        imgMakeMipmaps(pulFace, ptex->tx_pixWidth, ptex->tx_pixHeight, FALSE);
      } else {
        std::memcpy(pulFace, pubFace, size_t(sqChainPixels * 4));
      }
    }
  }
  memFreeRaw(pubTemporary);
  if (ptex->HasFlag(TXF_RELEASE)) {
    ptex->tx_aubContent.Clear();
    ptex->ClearFlags(TXF_RELEASE);
  }
}

void texMigrateContent(CBaseTexture *ptex) {
  const INDEX iVersion = ptex->tx_iReadVersion;
  if (iVersion >= TEX_CLASS_VERSION) return;
  const BOOL bBlock = texIsBlockFormat(ContentFormat(ptex));
  if (iVersion <= 5) {
    // The whole stored content is what packing would compress.
    const SQUAD sqSource = texGetPackingSourceSize(ptex);
    if (sqSource > 0 && sqSource <= ptex->tx_aubContent.Count()) {
      CStaticArray<UBYTE> aubOld;
      aubOld.Swap(ptex->tx_aubContent);
      PackBytes(ptex, aubOld.sa_pArray, sqSource);
    }
  } else if (iVersion == 6 && ptex->tx_aubContent.Count() > 4) {
    CStaticArray<UBYTE> aubOld;
    aubOld.Swap(ptex->tx_aubContent);
    ResizeContent(ptex, aubOld.Count() - 4);
    std::memcpy(ptex->tx_aubContent.sa_pArray, aubOld.sa_pArray + 4, size_t(aubOld.Count() - 4));
    ptex->SetFlags(TXF_PACKED);
  }
  if (!ptex->IsLightMap()) return;
  if (iVersion <= 5) ptex->SetFlags(TXF_MIPMAPS);
  if (bBlock) {
    if (iVersion <= 8) ptex->SetFlags(TXF_FASTDXTC);
  } else if (iVersion <= 7) {
    // Old light maps were kept as 32-bit pixels; they are now compressed.
    texLoadPixels(ptex);
    if (ptex->tx_pulPixels == nullptr) return;
    ptex->tx_txfDefault = TXF_RGBc;
    ptex->SetFlags(TXF_MIPMAPS | TXF_FASTDXTC);
    texBuildContent(ptex, ptex->tx_pulPixels, TRUE);
    memFreeRaw(ptex->tx_pulPixels);
    ptex->tx_pulPixels = nullptr;
  }
}

void texCheckStoredContent(CBaseTexture *ptex, const CString &strFileName) {
  const SQUAD sqStored = ptex->tx_aubContent.Count();
  BOOL bFits = TRUE;
  // A side whose chain would need more levels than any chain has would make
  // the rebuilt levels outgrow the content.
  if (ptex->tx_pixWidth > IMG_MAX_CHAIN_SIDE || ptex->tx_pixHeight > IMG_MAX_CHAIN_SIDE) {
    bFits = FALSE;
  } else if (ptex->tx_iReadVersion <= 5) {
    bFits = sqStored >= texGetPackingSourceSize(ptex);
  } else if (ptex->tx_iReadVersion == 6 || ptex->HasFlag(TXF_PACKED)) {
    // Packed data must inflate to exactly what the shape asks for.
    const SQUAD sqSkip = ptex->tx_iReadVersion == 6 ? 4 : 0;
    const SQUAD sqExpected = texGetPackingSourceSize(ptex);
    bFits = sqStored > sqSkip && PackedSizeIsPlausible(sqExpected, sqStored - sqSkip);
    if (bFits && sqSkip == 0) {
      // Inflated where the upload unpacks it, and kept for it: the upload
      // then only builds the chains instead of inflating once more.
      texDropInflatedContent(ptex);
      UBYTE *pubInflated = static_cast<UBYTE *>(memAllocateRaw(size_t(InflatedRoom(ptex))));
      bFits = InflateContent(ptex, ptex->tx_aubContent.sa_pArray, sqStored, pubInflated);
      if (bFits) {
        ptex->tx_pubInflated = pubInflated;
        ptex->tx_pubInflatedFrom = ptex->tx_aubContent.sa_pArray;
      } else {
        memFreeRaw(pubInflated);
      }
    } else if (bFits) {
      bFits = zipUncompressesTo(ptex->tx_aubContent.sa_pArray + sqSkip, SLONG(sqStored - sqSkip), SLONG(sqExpected));
    }
  } else {
    bFits = sqStored >= texGetUnpackedSize(ptex);
  }
  if (!bFits) throw CFileException("Texture content does not match its size; please recreate!", strFileName);
}
