#pragma once
// Textures with content of their own: the stored content (what a "*.tex"
// file holds), the working 32-bit pixel buffer and the graphics API's
// texture; and the concrete class of texture files.

#include "core/containers/static_array.h"
#include "platform/textures/texture.h"

class CBaseTexture : public CTexture {
public:
  MD_DECLARE_TYPE()
  PIX tx_pixWidth = 0;
  PIX tx_pixHeight = 0;
  TexFlags tx_ulFlags = TexFlags(0);
  TexFormat tx_txfDefault = TXF_RGBA8;
  // Every face's mip chain in the content format, or packed with zlib.
  CStaticArray<UBYTE> tx_aubContent;
  GfxTexWrap tx_eWrapU = GFX_REPEAT;
  GfxTexWrap tx_eWrapV = GFX_REPEAT;
  COLOR tx_colBorder = 0;
  ULONG tx_ulAPITexture = 0;
  // Every face's RGBA8 mip chain, from the raw engine heap; null = none.
  ULONG *tx_pulPixels = nullptr;
  // Where the object's data starts in the file it was read from; -1 unknown.
  SLONG tx_slContentPos = -1;
  // The class version of the data the object was read from.
  INDEX tx_iReadVersion = 9;
  // Packed content that the file check inflated (the top levels at the start
  // of a buffer from the raw engine heap, of the unpacked size or, for one
  // face of 32-bit content without mipmaps, of its top level), kept so that
  // the first upload or pixel load does not inflate it again; it holds only
  // for the content array it was inflated from. Null = none.
  UBYTE *tx_pubInflated = nullptr;
  const UBYTE *tx_pubInflatedFrom = nullptr;

  CBaseTexture(void) = default;
  // Releases the API texture and frees the content and the pixel buffer.
  ~CBaseTexture() override;

  BOOL HasFlag(ULONG ulFlag) const { return (ULONG(tx_ulFlags) & ulFlag) != 0; }
  void SetFlags(ULONG ulFlags) { tx_ulFlags = TexFlags(ULONG(tx_ulFlags) | ulFlags); }
  void ClearFlags(ULONG ulFlags) { tx_ulFlags = TexFlags(ULONG(tx_ulFlags) & ~ulFlags); }
  INDEX GetFaceCount(void) const { return HasFlag(TXF_CUBEMAP) ? 6 : 1; }

  PIX GetWidth(void) override { return tx_pixWidth; }
  PIX GetHeight(void) override { return tx_pixHeight; }
  BOOL HasMipmaps(void) override { return HasFlag(TXF_MIPMAPS); }
  BOOL HasAlpha(void) override { return texFormatHasAlpha(tx_txfDefault); }
  BOOL IsCubeMap(void) override { return HasFlag(TXF_CUBEMAP); }
  BOOL IsLightMap(void) override { return HasFlag(TXF_LIGHTMAP); }
  BOOL IsNonPowerOf2(void) override;
  BOOL IsConstant(void) override { return HasFlag(TXF_CONSTANT); }
  BOOL IsResident(void) override { return HasFlag(TXF_RESIDENT); }
  SQUAD GetUsedMemory(void) override;
  // The bytes of the API format's chain, every face: the used memory
  // without the resident share.
  SQUAD GetAPIMemory(void);
  ULONG GetFlags(void) override { return ULONG(tx_ulFlags); }
  TexFormat GetFormat(void) override { return tx_txfDefault; }
  GfxTexWrap GetWrapU(void) override { return tx_eWrapU; }
  GfxTexWrap GetWrapV(void) override { return tx_eWrapV; }
  void GetWrapping(GfxTexWrap &eU, GfxTexWrap &eV) override;
  COLOR GetBorderColor(void) override { return tx_colBorder; }
  void SetBorderColor(COLOR col) override { tx_colBorder = col; }
  void SetWrapU(GfxTexWrap eWrap) override { tx_eWrapU = eWrap; }
  void SetWrapV(GfxTexWrap eWrap) override { tx_eWrapV = eWrap; }
  void SetWrapping(GfxTexWrap eU, GfxTexWrap eV) override;
  ULONG GetAPITexture(void) override;
  // Builds the pixel buffer when there is none; unless read-only, marks it
  // as newer than the content.
  ULONG *GetPixels(BOOL bReadOnly) override;
  void Upload(void) override;
  BOOL ReloadContent(BOOL bForce) override;
  void ReleaseAPITexture(void) override;
  void Finalize(INDEX iPlatform, const CString &strFileName) override;

  // Prepares an empty texture of that shape; returns the format chosen.
  TexFormat Create(PIX pixWidth, PIX pixHeight, TexFormat eFormat, ULONG ulFlags);
  // Replaces the content from top-level pixels, one top level per face.
  void SetPixels(const ULONG *pulPixels);
  // Makes the texture stand for an existing API texture.
  void AcquireAPITexture(ULONG ulHandle);
  // Frees content and pixel buffer, releases the API texture, forgets the
  // shape.
  virtual void ClearContent(void);

  // The name of the file the texture belongs to, for messages.
  CString GetNameForMessages(void);
};

// The class of texture files and of the default texture.
class CStaticTexture : public CBaseTexture {
public:
  MD_DECLARE_TYPE()
  ~CStaticTexture() override;
};
