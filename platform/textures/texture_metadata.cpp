// How base textures meet the metadata system: reading (which remembers where
// the content lies in the file, so that released content can be read again),
// preparing for writing, member edits, copies, and the finalisation of a
// texture for a target platform.

#include <algorithm>
#include <cstring>

#include "core/errors/exception.h"
#include "core/files/stream.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/walk/clone.h"
#include "core/meta/types/data_type_kinds.h"
#include "core/meta/types/declare.h"
#include "core/meta/files/meta_loader.h"
#include "core/meta/files/meta_reader.h"
#include "core/meta/files/stored_type.h"
#include "core/meta/files/stored_type_values.h"
#include "core/meta/types/type_linking.h"
#include "core/meta/walk/walker.h"
#include "core/resources/meta_read_position.h"
#include "platform/gfx/class_measuring.h"
#include "platform/gfx/stored_class_reading.h"
#include "platform/textures/base_texture.h"
#include "platform/textures/image_processing.h"
#include "platform/textures/texture_content.h"
#include "platform/textures/texture_report.h"
#include "platform/textures/texture_upload.h"

using QuorvelEngine::CFileException;

namespace {
// Zero and negative sizes fail the first test; without it 0 would pass, since 0 & -1 is 0. Of the
// rest, 64 passes because 64 & 63 is 0, and 96 fails because 96 & 95 leaves 64.
BOOL IsPow2(PIX pix) { return pix > 0 && (pix & (pix - 1)) == 0; }

// The untyped pointer is taken to be the address of the CObject part, so the cast goes through
// CObject: a direct cast to the texture class would skip any pointer adjustment between the two.
CBaseTexture *TextureOf(void *pvObject) { return static_cast<CBaseTexture *>(static_cast<CObject *>(pvObject)); }

// What a texture needs once its members are in.
void AfterMembersRead(CBaseTexture *ptex, const CString &strName) {
  // The flags are a stored member, so a file can bring in marks about the in-memory state of the
  // texture that was written. They are dropped before anything below acts on them.
  ptex->ClearFlags(TXF_ACQUIRED | TXF_MODIFIED);
  // An empty texture is no read error: it is reported, gets no upload queued, and the read goes
  // on.
  if (ptex->tx_pixWidth < 1 || ptex->tx_pixHeight < 1 || ptex->tx_txfDefault == TXF_NONE ||
      ptex->tx_aubContent.Count() == 0) {
    conWarning("Empty texture \"%1\"; please replace it with something meaningful.\n", strName);
    return;
  }
  // Block formats work in blocks of 4x4 texels, so a side below 4 stops the read with an
  // exception, while a side of 4 to 7 is only warned about: 2x16 throws, 4x16 warns, 8x8 passes
  // both tests.
  if (texIsBlockFormat(texGetContentFormat(ptex->tx_txfDefault))) {
    if (ptex->tx_pixWidth < 4 || ptex->tx_pixHeight < 4) {
      throw CFileException("Compressed texture cannot have dimension(s) less than 4 pixels; please recreate!", strName);
    }
    if (ptex->tx_pixWidth < 8 || ptex->tx_pixHeight < 8) {
      conWarning("Texture \"%1\" is too small to be compressed (%2x%3); please recreate in non-compressed format!\n",
                 strName, ptex->tx_pixWidth, ptex->tx_pixHeight);
    }
  }
  if (!IsPow2(ptex->tx_pixWidth) || !IsPow2(ptex->tx_pixHeight)) {
    conWarning("Texture \"%1\" has non-power-of-2 dimension(s); please recreate.\n", strName);
  }
  // A file is outside input: its sizes must agree with the bytes it holds
  // before anything is made from them.
  texCheckStoredContent(ptex, strName);
  // Content kept for editing may never be uploaded: what the check
  // inflated is not kept beside it.
  if (md_bKeepEditData) texDropInflatedContent(ptex);
  // The order from here on matters. The report may load pixels from the content, so it runs while
  // the content is still held. TXF_RELEASE is set before the upload is queued, because Upload
  // looks at that flag when it ends to decide whether the content is cleared.
  texMigrateContent(ptex);
  texReportContent(ptex, strName);
  if (!md_bKeepEditData) ptex->SetFlags(TXF_RELEASE);
  texQueueUpload(ptex);
}

// The class as the file stores it can differ in version from the one in memory, so both are passed
// along. The base levels are read first; the stream position right after them is where the
// texture's own members begin. It is kept together with the stored version, as both are needed to
// find and interpret those bytes again.
void BaseTextureRead(CMetaValueContext &mvc) {
  CMetaReader &mr = mdGetCurrentMetaReader();
  CDataType *pdtCurrent = mvc.mvc_pdtType;
  CDataType *pdtStored = gfxGetStoredClass(pdtCurrent);
  CBaseTexture *ptex = TextureOf(mvc.mvc_pvValue);
  const CString strName = mdGetReadStreamDescription();
  if (pdtStored->dt_slVersion < 4) {
    throw CFileException("Cannot load texture in too old format; please recreate!", strName);
  }
  gfxReadStoredBaseLevels(pdtStored, pdtCurrent, mvc.mvc_pvValue, mvc.mvc_ulMemberFlags);
  ptex->tx_slContentPos = mr.GetPos();
  ptex->tx_iReadVersion = pdtStored->dt_slVersion;
  gfxReadStoredOwnMembers(pdtStored, mvc.mvc_pvValue);
  AfterMembersRead(ptex, strName);
}

// Edited pixels are turned into content before packing, since packing works on the content and
// would otherwise store the bytes from before the edit. TXF_RELEASE is taken off first so that a
// later Upload does not clear the content.
void BaseTextureBeforeWrite(CDataType *, void *pvObject) {
  CBaseTexture *ptex = TextureOf(pvObject);
  ptex->ClearFlags(TXF_RELEASE);
  if (ptex->tx_pixWidth <= 0 || ptex->tx_pixHeight <= 0 || ptex->tx_txfDefault == TXF_NONE) return;
  if (ptex->HasFlag(TXF_MODIFIED) && ptex->tx_pulPixels != nullptr) {
    texBuildContent(ptex, ptex->tx_pulPixels, TRUE);
    ptex->ClearFlags(TXF_MODIFIED);
  }
  if (ptex->tx_aubContent.Count() > 0 && !ptex->HasFlag(TXF_DONTPACK | TXF_PACKED)) texPackContent(ptex);
  // The mark that Finalize sets is used up by one write; clearing it leaves later writes free to
  // pack.
  ptex->ClearFlags(TXF_DONTPACK);
}

// The changed member is recognised by its address, and members other than the size and the format
// leave the content alone. A new size or format makes the present bytes meaningless: the file
// position becomes -1, the packed mark and inflated content go, and zeroed content of the new size
// takes their place.
ULONG BaseTextureAfterChange(CDataType *, void *pvObject, CDataType *, void *pvMember) {
  CBaseTexture *ptex = TextureOf(pvObject);
  const BOOL bSize = pvMember == &ptex->tx_pixWidth || pvMember == &ptex->tx_pixHeight;
  if (!bSize && pvMember != &ptex->tx_txfDefault) return 0;
  ptex->tx_slContentPos = -1;
  ptex->ClearFlags(TXF_PACKED);
  texDropInflatedContent(ptex);
  ptex->tx_aubContent.Clear();
  const SQUAD sqSize = ptex->tx_pixWidth > 0 && ptex->tx_pixHeight > 0 ? texGetUnpackedSize(ptex) : 0;
  // The array is counted in INDEX, hence the upper bound. A 32768x32768 texture at 4 bytes a texel
  // needs 4294967296 bytes for its top level alone, so its content stays empty.
  if (sqSize > 0 && sqSize <= 0x7FFFFFFF) {
    ptex->tx_aubContent.New(INDEX(sqSize));
    std::memset(ptex->tx_aubContent.sa_pArray, 0, size_t(sqSize));
  }
  // The pixel buffer holds 32 bits a texel whatever the format, so a format change keeps it and
  // its TXF_MODIFIED mark. A new size no longer matches its layout, and the buffer is freed.
  if (bSize) {
    ptex->ClearFlags(TXF_MODIFIED);
    memFreeRaw(ptex->tx_pulPixels);
    ptex->tx_pulPixels = nullptr;
  }
  return 0;
}

// The general routine copies the declared members. The pixel buffer and the API texture are not
// declared, so they are carried over by hand afterwards.
void BaseTextureAssign(CDataType *pdtDst, void *pvDst, CDataType *pdtSrc, const void *pvSrc, ULONG ulFlags) {
  mdCopyValueByKind(pdtDst, pvDst, pdtSrc, pvSrc, ulFlags);
  CBaseTexture *ptexDst = TextureOf(pvDst);
  CBaseTexture *ptexSrc = TextureOf(const_cast<void *>(pvSrc));
  // Self-assignment has to stop here: below, the destination's pixel buffer is freed before the
  // source's is copied, and the two would be the same buffer.
  if (ptexDst == ptexSrc) return;
  texDropInflatedContent(ptexDst);
  memFreeRaw(ptexDst->tx_pulPixels);
  ptexDst->tx_pulPixels = nullptr;
  if (ptexSrc->tx_pulPixels != nullptr) {
    const size_t size =
        size_t(texGetChainPixels(ptexSrc->tx_pixWidth, ptexSrc->tx_pixHeight) * ptexSrc->GetFaceCount() * 4);
    ptexDst->tx_pulPixels = static_cast<ULONG *>(memAllocateRaw(size));
    std::memcpy(ptexDst->tx_pulPixels, ptexSrc->tx_pulPixels, size);
  }
  if (ptexSrc->tx_ulAPITexture == 0) return;
  // With edit data kept, the copy uploads an API texture from its own data; otherwise it is given
  // the source's handle.
  if (md_bKeepEditData) {
    ptexDst->Upload();
  } else {
    ptexDst->AcquireAPITexture(ptexSrc->tx_ulAPITexture);
  }
}

// Cuts the top levels off every face's chain of unpacked content.
void DropTopLevels(CBaseTexture *ptex, INDEX ctLevels) {
  const GfxColorFormat eFormat = texGetContentFormat(ptex->tx_txfDefault);
  // The content must be unpacked, with the faces' chains lying one after another, so the cut is
  // made in each face. For 256x256 at 4 bytes a texel and one level dropped, 262144 bytes are
  // skipped at the start of each chain and the rest is the new chain. The old sizes are taken
  // before the width and height change.
  const SQUAD sqOldChain = texGetMipmapsSize(IMG_MAX_MIP_LEVELS, ptex->tx_pixWidth, ptex->tx_pixHeight, 1, eFormat);
  const SQUAD sqSkipped = texGetMipmapsSize(ctLevels, ptex->tx_pixWidth, ptex->tx_pixHeight, 1, eFormat);
  ptex->tx_pixWidth = std::max<PIX>(ptex->tx_pixWidth >> ctLevels, 1);
  ptex->tx_pixHeight = std::max<PIX>(ptex->tx_pixHeight >> ctLevels, 1);
  const SQUAD sqNewChain = texGetMipmapsSize(IMG_MAX_MIP_LEVELS, ptex->tx_pixWidth, ptex->tx_pixHeight, 1, eFormat);
  CStaticArray<UBYTE> aubOld;
  aubOld.Swap(ptex->tx_aubContent);
  ptex->tx_aubContent.New(INDEX(sqNewChain * ptex->GetFaceCount()));
  for (INDEX iFace = 0; iFace < ptex->GetFaceCount(); iFace++) {
    std::memcpy(ptex->tx_aubContent.sa_pArray + sqNewChain * iFace, aubOld.sa_pArray + sqOldChain * iFace + sqSkipped,
                size_t(sqNewChain));
  }
}
}  // namespace

// Changes the texture in place, and for platform 2 alone. Content is first brought up to date from
// the pixels, then unpacked, because the later cut and compression address it as raw texels;
// compression comes last so that it works on the levels that remain.
void CBaseTexture::Finalize(INDEX iPlatform, const CString &strFileName) {
  if (tx_pixWidth <= 0 || tx_pixHeight <= 0 || tx_txfDefault == TXF_NONE ||
      (tx_aubContent.Count() == 0 && tx_pulPixels == nullptr)) {
    conWarning("Cannot finalize texture that doesn't have a content (\"%1\").\n", strFileName);
    return;
  }
  if (iPlatform != 2) return;
  if ((HasFlag(TXF_MODIFIED) && tx_pulPixels != nullptr) || tx_aubContent.Count() == 0) {
    texBuildContent(this, tx_pulPixels, TRUE);
    ClearFlags(TXF_MODIFIED);
  }
  if (HasFlag(TXF_PACKED)) {
    UBYTE *pubUnpacked = nullptr;
    // The returned bytes may lie in the buffer handed over through pubUnpacked or elsewhere. They
    // are copied before that buffer is freed and before the swap discards the packed content.
    const UBYTE *pub = texGetUnpackedContent(this, pubUnpacked);
    if (pub == nullptr) {
      conWarning("Cannot finalize texture that doesn't have a content (\"%1\").\n", strFileName);
      return;
    }
    CStaticArray<UBYTE> aub;
    aub.New(INDEX(texGetUnpackedSize(this)));
    std::memcpy(aub.sa_pArray, pub, size_t(aub.Count()));
    memFreeRaw(pubUnpacked);
    tx_aubContent.Swap(aub);
    ClearFlags(TXF_PACKED);
  }
  // The platform's budget; one level goes first from large textures.
  const INDEX ctDrop = texGetDownscaleCount(this, 1, IsLightMap() ? 7 : 8, 4096);
  // A 512x512 texture that is not constant loses one level and then meets the budget of 65536
  // texels; as a light map its budget is 16384 and it loses two. A 64x64 texture loses none.
  if (ctDrop > 0) DropTopLevels(this, ctDrop);
  const TexFormat eTarget = texGetUploadTexFormat(3, tx_txfDefault);
  const GfxColorFormat eContent = texGetContentFormat(tx_txfDefault);
  if (tx_pixWidth >= 8 && tx_pixHeight >= 8 && !texIsBlockFormat(eContent) &&
      texIsBlockFormat(texGetContentFormat(eTarget))) {
    CStaticArray<UBYTE> aubPixels;
    // The texels move aside to serve as the source, and the format is switched before the new
    // content is built in it. TXF_FASTDXTC is off for this one build and is set again afterwards
    // if it was set before.
    aubPixels.Swap(tx_aubContent);
    tx_txfDefault = eTarget;
    const ULONG ulFast = ULONG(tx_ulFlags) & TXF_FASTDXTC;
    ClearFlags(TXF_FASTDXTC);
    texBuildContent(this, reinterpret_cast<const ULONG *>(aubPixels.sa_pArray), TRUE);
    SetFlags(ulFast);
  }
  SetFlags(TXF_DONTPACK);
}

namespace {
// Memory use counts the pixel buffer and the API texture as well.
void BaseTextureMeasure(CMetaValueContext &mvc) {
  gfxWalkClassMembers(mvc);
  CBaseTexture *ptex = TextureOf(mvc.mvc_pvValue);
  if (ptex->tx_pulPixels != nullptr) mdAddWalkSize(SQUAD(memGetUsableSize(ptex->tx_pulPixels)));
  if (ptex->tx_ulAPITexture != 0) mdAddWalkSize(ptex->GetAPIMemory());
}
}  // namespace

// The pixel buffer, the API handle and the read position are not declared as members of
// CBaseTexture, so they are not stored; reading sets the position itself.
MD_DECLARATIONS(Engine) {
  MD_ENUM(TexFormat, 0)
    MD_VALUE(TXF_RGB8, "opaque (32-bit)")
    MD_VALUE(TXF_RGBA8, "translucent (32-bit)")
    MD_VALUE(TXF_RGB5, "opaque (16-bit)")
    MD_VALUE(TXF_RGB5A1, "TXF_RGB5A1")
    MD_VALUE(TXF_RGBA4, "translucent (16-bit)")
    MD_VALUE(TXF_LA8, "grayscale translucent (16-bit)")
    MD_VALUE(TXF_L8, "grayscale opaque (8-bit)")
    MD_VALUE(TXF_RGBc, "compressed opaque (4-bit)")
    MD_VALUE(TXF_RGBcA, "compressed translucent (8-bit)")
    MD_VALUE(TXF_RGBAc, "compressed alpha (8-bit)")
    MD_VALUE(TXF_NONE, "TXF_NONE")
    MD_VALUE(TXF_A8, "alpha only (8-bit)")
    MD_VALUE(TXF_YV12, "TXF_YV12")
  MD_END_ENUM()

  MD_ENUM(TexFlags, 1)
    MD_VALUE(TXF_MIPMAPS, "TXF_MIPMAPS")
    MD_VALUE(TXF_CUBEMAP, "TXF_CUBEMAP")
    MD_VALUE(TXF_CONSTANT, "TXF_CONSTANT")
    MD_VALUE(TXF_RESIDENT, "TXF_RESIDENT")
    MD_VALUE(TXF_LIGHTMAP, "TXF_LIGHTMAP")
    MD_VALUE(TXF_PACKED, "TXF_PACKED")
    MD_VALUE(TXF_FASTDXTC, "TXF_FASTDXTC")
    MD_VALUE(TXF_DONTPACK, "TXF_DONTPACK")
    MD_VALUE(TXF_ACQUIRED, "TXF_ACQUIRED")
    MD_VALUE(TXF_MODIFIED, "TXF_MODIFIED")
    MD_VALUE(TXF_RELEASE, "TXF_RELEASE")
  MD_END_ENUM()

  MD_ENUM(GfxTexWrap, 0)
    MD_VALUE(GFX_REPEAT, "repeat")
    MD_VALUE(GFX_CLAMP, "clamp to edge")
    MD_VALUE(GFX_BORDER, "clamp to border")
  MD_END_ENUM()

  MD_CLASS(CTexture, CResource, 1)
  MD_END_CLASS()

  MD_CLASS(CBaseTexture, CTexture, TEX_CLASS_VERSION)
    MD_MEMBER(PIX, tx_pixWidth, 1, 0, "Width")
    MD_MEMBER(PIX, tx_pixHeight, 2, 0, "Height")
    MD_MEMBER(TexFlags, tx_ulFlags, 3, 0, "Flags")
    MD_MEMBER(TexFormat, tx_txfDefault, 4, 0, "Format")
    MD_MEMBER(CStaticArray<UBYTE>, tx_aubContent, 5, 0)
    MD_MEMBER(GfxTexWrap, tx_eWrapU, 6, 0, "U wrapping")
    MD_MEMBER(GfxTexWrap, tx_eWrapV, 7, 0, "V wrapping")
    MD_MEMBER(COLOR, tx_colBorder, 8, 0, "Border color")
    MD_OPERATION(MDF_READ, &BaseTextureRead)
    MD_OPERATION(MDF_SKIP, &gfxSkipStoredClass)
    MD_OPERATION(MDF_BEFOREWRITE, &BaseTextureBeforeWrite)
    MD_OPERATION(MDF_CHANGENOTIFY, &BaseTextureAfterChange)
    MD_OPERATION(MDF_ASSIGN, &BaseTextureAssign)
    MD_OPERATION(MDF_MEASURE, &BaseTextureMeasure)
  MD_END_CLASS()

  MD_CLASS(CStaticTexture, CBaseTexture, 1)
  MD_END_CLASS()
}
