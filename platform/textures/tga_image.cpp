#include "platform/textures/tga_image.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/memory/memory.h"
#include "platform/textures/image_processing.h"
#include "platform/textures/texture.h"

namespace {
using QuorvelEngine::CFileException;

constexpr SLONG TGA_HEADER = 18;
// Larger images are refused as damaged: width x height x 4 bytes at most.
constexpr SQUAD TGA_MAX_BYTES = SQUAD(256) << 20;

[[noreturn]] void ThrowCorrupt(const char *strFileName) { throw CFileException("Corrupt TGA file.", strFileName); }

// Where the pixels go: room for width x height pixels, asked for once the
// header is read, and given back when the data turn out damaged.
class CPixelRoom {
public:
  virtual ULONG *Take(INDEX iWidth, INDEX iHeight) = 0;
  virtual void GiveBack(ULONG *pul) = 0;

protected:
  ~CPixelRoom(void) = default;
};

// A buffer of its own from the raw engine heap.
class CRawRoom final : public CPixelRoom {
public:
  ULONG *Take(INDEX iWidth, INDEX iHeight) override {
    return static_cast<ULONG *>(memAllocateRaw(size_t(SQUAD(iWidth) * iHeight) * 4));
  }
  void GiveBack(ULONG *pul) override { memFreeRaw(pul); }
};

// The top of a mip chain, which the image is read into directly instead of
// being copied there.
class CChainRoom final : public CPixelRoom {
public:
  explicit CChainRoom(CStaticArray<UBYTE> &aub) : cr_aub(aub) {}
  ULONG *Take(INDEX iWidth, INDEX iHeight) override {
    cr_aub.Clear();
    cr_aub.New(INDEX(texGetChainPixels(iWidth, iHeight) * 4));
    return reinterpret_cast<ULONG *>(cr_aub.sa_pArray);
  }
  void GiveBack(ULONG *) override { cr_aub.Clear(); }

private:
  CStaticArray<UBYTE> &cr_aub;
};

// Run-length packets into the output, packed at the pixel size; FALSE when
// the data end early or a packet runs past the image.
BOOL DecodeRunLength(const UBYTE *pub, const UBYTE *pubEnd, UBYTE *pubOut, SQUAD ctPixels, INDEX ctBytes) {
  SQUAD iPixel = 0;
  while (iPixel < ctPixels) {
    if (pub >= pubEnd) return FALSE;
    const UBYTE ubHeader = *pub++;
    const SQUAD ct = (ubHeader & 0x7F) + 1;
    if (iPixel + ct > ctPixels) return FALSE;
    if (ubHeader & 0x80) {
      if (pubEnd - pub < ctBytes) return FALSE;
      for (SQUAD i = 0; i < ct; i++) std::memcpy(pubOut + (iPixel + i) * ctBytes, pub, size_t(ctBytes));
      pub += ctBytes;
    } else {
      if (pubEnd - pub < ct * ctBytes) return FALSE;
      std::memcpy(pubOut + iPixel * ctBytes, pub, size_t(ct * ctBytes));
      pub += ct * ctBytes;
    }
    iPixel += ct;
  }
  return TRUE;
}
}  // namespace

void imgFlipImage(const ULONG *pulSource, ULONG *pulDestination, INDEX iWidth, INDEX iHeight, INDEX iMode) {
  const SQUAD ct = SQUAD(iWidth) * iHeight;
  // Each exchange reads both source pixels before writing both.
  auto Exchange = [&](SQUAD a, SQUAD b) {
    const ULONG ulA = pulSource[a], ulB = pulSource[b];
    pulDestination[a] = ulB;
    pulDestination[b] = ulA;
  };
  switch (iMode) {
    case 1:
      for (INDEX y = 0; y < iHeight; y++) {
        const SQUAD iRow = SQUAD(y) * iWidth;
        for (INDEX x = 0; x < (iWidth + 1) / 2; x++) Exchange(iRow + x, iRow + iWidth - 1 - x);
      }
      return;
    case 2:
      for (INDEX y = 0; y < (iHeight + 1) / 2; y++) {
        for (INDEX x = 0; x < iWidth; x++) Exchange(SQUAD(y) * iWidth + x, SQUAD(iHeight - 1 - y) * iWidth + x);
      }
      return;
    case 3:
      for (SQUAD k = 0; k < (ct + 1) / 2; k++) Exchange(k, ct - 1 - k);
      return;
    default:
      if (pulSource != pulDestination) std::memmove(pulDestination, pulSource, size_t(ct) * 4);
      return;
  }
}

namespace {
// An uncompressed 32-bit image, whose pixels are the file's bytes: read
// straight into them, with the same checks as the whole file's read and
// every byte of the file read, as that read does. Null when the header
// names another kind.
ULONG *LoadUncompressed32(CStream &strm, SLONG slSize, const char *strFileName, INDEX &iWidth, INDEX &iHeight,
                          CPixelRoom &room) {
  UBYTE aubHeader[TGA_HEADER];
  if (slSize < TGA_HEADER || strm.Peek(aubHeader, TGA_HEADER) != TGA_HEADER) return nullptr;
  if (aubHeader[2] != 2 || aubHeader[16] / 8 != 4) return nullptr;
  const SLONG slStart = TGA_HEADER + aubHeader[0];
  const INDEX iW = aubHeader[12] | aubHeader[13] << 8;
  const INDEX iH = aubHeader[14] | aubHeader[15] << 8;
  const INDEX iOrigin = (aubHeader[17] >> 4) & 3;
  const SQUAD ctPixels = SQUAD(iW) * iH;
  if (slSize < slStart || iW == 0 || iH == 0 || ctPixels * 4 > TGA_MAX_BYTES) ThrowCorrupt(strFileName);
  if (slSize - slStart < ctPixels * 4) ThrowCorrupt(strFileName);

  ULONG *pulOut = room.Take(iW, iH);
  try {
    UBYTE aubScratch[4096];
    BOOL bWhole =
        strm.Read(aubScratch, slStart) == slStart && strm.Read(pulOut, SLONG(ctPixels * 4)) == SLONG(ctPixels * 4);
    for (SLONG slLeft = slSize - slStart - SLONG(ctPixels * 4); bWhole && slLeft > 0;) {
      const SLONG ct = slLeft < SLONG(sizeof(aubScratch)) ? slLeft : SLONG(sizeof(aubScratch));
      bWhole = strm.Read(aubScratch, ct) == ct;
      slLeft -= ct;
    }
    if (!bWhole) ThrowCorrupt(strFileName);
  } catch (...) {
    room.GiveBack(pulOut);
    throw;
  }
  static const INDEX aiModes[4] = {2, 3, 0, 1};
  imgFlipImage(pulOut, pulOut, iW, iH, aiModes[iOrigin]);
  iWidth = iW;
  iHeight = iH;
  return pulOut;
}
}  // namespace

namespace {
ULONG *LoadTGA(const char *strFileName, INDEX &iWidth, INDEX &iHeight, BOOL &bHasAlpha, CPixelRoom &room) {
  std::vector<UBYTE> aubFile;
  {
    CStream strm;
    strm.Open(strFileName, "r");
    const SLONG slSize = strm.GetSize();
    if (ULONG *pulPixels = LoadUncompressed32(strm, slSize, strFileName, iWidth, iHeight, room)) {
      strm.Close();
      bHasAlpha = TRUE;
      return pulPixels;
    }
    aubFile.resize(size_t(slSize > 0 ? slSize : 0));
    if (slSize > 0 && strm.Read(aubFile.data(), slSize) != slSize) ThrowCorrupt(strFileName);
    strm.Close();
  }
  const SQUAD sqSize = SQUAD(aubFile.size());
  if (sqSize < TGA_HEADER) ThrowCorrupt(strFileName);
  const UBYTE *pubHeader = aubFile.data();
  const SLONG slStart = TGA_HEADER + pubHeader[0];
  const UBYTE ubType = pubHeader[2];
  const INDEX iW = pubHeader[12] | pubHeader[13] << 8;
  const INDEX iH = pubHeader[14] | pubHeader[15] << 8;
  const INDEX ctBytes = pubHeader[16] / 8;
  const INDEX iOrigin = (pubHeader[17] >> 4) & 3;
  if (ctBytes != 3 && ctBytes != 4) throw CFileException("Unsupported BitsPerPixel in TGA format.", strFileName);
  if (ubType != 2 && ubType != 10) throw CFileException("Unsupported TGA format.", strFileName);
  const SQUAD ctPixels = SQUAD(iW) * iH;
  if (sqSize < slStart || iW == 0 || iH == 0 || ctPixels * 4 > TGA_MAX_BYTES) ThrowCorrupt(strFileName);
  const UBYTE *pubData = aubFile.data() + slStart;
  const UBYTE *pubEnd = aubFile.data() + sqSize;
  if (ubType == 2 && pubEnd - pubData < ctPixels * ctBytes) ThrowCorrupt(strFileName);

  ULONG *pulOut = room.Take(iW, iH);
  const ULONG *pulSource = pulOut;
  if (ubType == 10) {
    if (!DecodeRunLength(pubData, pubEnd, reinterpret_cast<UBYTE *>(pulOut), ctPixels, ctBytes)) {
      room.GiveBack(pulOut);
      ThrowCorrupt(strFileName);
    }
    if (ctBytes == 3) imgRGBToARGB(reinterpret_cast<const UBYTE *>(pulOut), pulOut, INDEX(ctPixels));
  } else if (ctBytes == 3) {
    imgRGBToARGB(pubData, pulOut, INDEX(ctPixels));
  } else {
    // 32-bit pixels straight from the file, copied as they are turned.
    std::memcpy(pulOut, pubData, size_t(ctPixels) * 4);
  }
  static const INDEX aiModes[4] = {2, 3, 0, 1};
  imgFlipImage(pulSource, pulOut, iW, iH, aiModes[iOrigin]);
  iWidth = iW;
  iHeight = iH;
  bHasAlpha = ctBytes == 4;
  return pulOut;
}
}  // namespace

ULONG *imgLoadTGA(const char *strFileName, INDEX &iWidth, INDEX &iHeight, BOOL &bHasAlpha) {
  CRawRoom room;
  return LoadTGA(strFileName, iWidth, iHeight, bHasAlpha, room);
}

void imgLoadTGAChain(const char *strFileName, INDEX &iWidth, INDEX &iHeight, BOOL &bHasAlpha,
                     CStaticArray<UBYTE> &aubChain) {
  CChainRoom room(aubChain);
  LoadTGA(strFileName, iWidth, iHeight, bHasAlpha, room);
}

BOOL imgRecognizeTGA(CStream &strm) {
  UBYTE aub[7] = {};
  if (strm.Peek(aub, 7) != 7) return FALSE;
  return aub[0] == 0 && aub[1] == 0 && (aub[2] == 2 || aub[2] == 3) && aub[3] == 0 && aub[4] == 0 && aub[5] == 0 &&
         aub[6] == 0;
}
