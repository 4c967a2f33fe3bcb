#pragma once
// Texture resources: the abstract interface that everything draws with, the
// storage formats and flags, and the process-wide list of live textures.

#include "core/containers/static_stack_array.h"
#include "core/meta/types/type_variable.h"
#include "core/resources/resource.h"
#include "platform/gfx/gfx_types.h"

// Storage formats of a texture.
enum TexFormat : SLONG {
  TXF_RGB8 = 0,
  TXF_RGBA8 = 1,
  TXF_RGB5 = 2,
  TXF_RGB5A1 = 3,
  TXF_RGBA4 = 4,
  TXF_LA8 = 5,
  TXF_L8 = 6,
  TXF_RGBc = 7,
  TXF_RGBcA = 8,
  TXF_RGBAc = 9,
  TXF_NONE = 10,
  TXF_A8 = 11,
  TXF_YV12 = 12,
};

enum TexFlags : ULONG {
  TXF_MIPMAPS = 0x1,
  TXF_CUBEMAP = 0x2,
  TXF_CONSTANT = 0x4,
  TXF_RESIDENT = 0x8,
  TXF_LIGHTMAP = 0x10,
  TXF_PACKED = 0x20,
  TXF_FASTDXTC = 0x40,
  TXF_DONTPACK = 0x10000000,
  TXF_ACQUIRED = 0x20000000,
  TXF_MODIFIED = 0x40000000,
  TXF_RELEASE = 0x80000000,
};
// The flags a new texture may be created with.
constexpr ULONG TXF_CREATEMASK = 0x4F;

class CTexture : public CResource {
public:
  MD_DECLARE_TYPE()
  // Joins the texture list.
  CTexture(void);
  // Leaves it; the last texture moves into the freed place.
  ~CTexture() override;

  virtual PIX GetWidth(void) = 0;
  virtual PIX GetHeight(void) = 0;
  virtual BOOL HasMipmaps(void) = 0;
  virtual BOOL HasAlpha(void) = 0;
  virtual BOOL IsCubeMap(void) = 0;
  virtual BOOL IsLightMap(void) = 0;
  virtual BOOL IsNonPowerOf2(void) = 0;
  virtual BOOL IsConstant(void) = 0;
  virtual BOOL IsResident(void) = 0;
  // Bytes that the graphics API's texture takes.
  virtual SQUAD GetUsedMemory(void) = 0;
  virtual ULONG GetFlags(void) = 0;
  virtual TexFormat GetFormat(void) = 0;
  virtual GfxTexWrap GetWrapU(void) = 0;
  virtual GfxTexWrap GetWrapV(void) = 0;
  virtual void GetWrapping(GfxTexWrap &eU, GfxTexWrap &eV) = 0;
  virtual COLOR GetBorderColor(void) = 0;
  virtual void SetBorderColor(COLOR col) = 0;
  virtual void SetWrapU(GfxTexWrap eWrap) = 0;
  virtual void SetWrapV(GfxTexWrap eWrap) = 0;
  // A V of 0 stands for the U value.
  virtual void SetWrapping(GfxTexWrap eU, GfxTexWrap eV) = 0;
  // The graphics API's texture handle, uploading first when there is none.
  virtual ULONG GetAPITexture(void) = 0;
  // The 32-bit pixel buffer (every face's whole mip chain), or null.
  virtual ULONG *GetPixels(BOOL bReadOnly) = 0;
  // Creates or refreshes the graphics API's texture.
  virtual void Upload(void) {}
  // Brings back released content; TRUE when there is content to upload.
  virtual BOOL ReloadContent(BOOL bForce);
  virtual void ReleaseAPITexture(void) {}

  // "%1x%2 (%3 KB)" and the texture's traits.
  CString GetInfoText(void) override;
  // The texture's row of "TextureRelated.csv".
  void GetUsageInfo(CResourceUsageInfo &rui) override;
  // The file-name list: the holding file's name, and, among the extra
  // files, the texture's source image in double quotes (for a "*.tex" its
  // ".psd" when there is one, else its ".tga"; for an image file the file
  // itself). Nothing when the texture is in no file.
  using CResource::GetSourceFileName;
  void GetSourceFileName(CString &strFileName, CString &strExtraFiles) override;
};

// Every live texture, in no particular order.
CStaticStackArray<CTexture *> &texGetTextureList(void);

// Whether the storage format has an alpha channel.
BOOL texFormatHasAlpha(TexFormat eFormat);
// The format that a texture's content is kept in; 0 for TXF_NONE.
GfxColorFormat texGetContentFormat(TexFormat eFormat);
BOOL texIsBlockFormat(GfxColorFormat eFormat);
// Bytes of that many pixels of a format, without 32-bit overflow.
SQUAD texGetFormatSize(PIX pixWidth, PIX pixHeight, PIX pixDepth, GfxColorFormat eFormat);
// Bytes of a mip chain: at most ctLevels levels from the given size down to
// 1 x 1, every dimension halved per level (minimum 1).
SQUAD texGetMipmapsSize(INDEX ctLevels, PIX pixWidth, PIX pixHeight, PIX pixDepth, GfxColorFormat eFormat);
// The 32-bit chain of a face, in pixels.
SQUAD texGetChainPixels(PIX pixWidth, PIX pixHeight);
