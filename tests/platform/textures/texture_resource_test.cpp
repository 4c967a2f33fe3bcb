/*
 * Follows textures through their life: creation, packing, saving to a file, loading through the
 * stock, upload to a graphics texture, release and reload. The fixture supplies a temporary folder
 * with Save and Load, and most file tests build a texture, save it, load it again and compare
 * pixels or error texts. The pixels move between packed content, a kept inflated copy, an editable
 * pixel buffer and the API texture, and many tests check which of these exists after a step.
 * Global state such as the class version, the size limit and the graphics capabilities is changed
 * for a while and must be put back.
 */
#include <atomic>
#include <thread>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors/exception.h"
#include "core/files/zip_compress.h"
#include "core/memory/memory.h"
#include "core/meta/types/data_type.h"
#include "core/meta/files/object_files.h"
#include "core/meta/walk/walker.h"
#include "core/resources/resource_file.h"
#include "core/resources/stock.h"
#include "platform/gfx/gfx_api.h"
#include "platform/gfx/texture_objects.h"
#include "platform/textures/base_texture.h"
#include "platform/textures/image_processing.h"
#include "platform/textures/noise_texture.h"
#include "core/meta/types/type_operations.h"
#include "platform/textures/static_texture.h"
#include "platform/textures/tga_file_type.h"
#include "core/resources/resource_file_type.h"
#include "platform/textures/texture_content.h"
#include "platform/textures/texture_list.h"
#include "platform/textures/texture_upload.h"
#include "tests/platform/textures/texture_test_support.h"
#include "tests/support/temp_tree.h"
#include "tests/support/tga_writer.h"

#include <gtest/gtest.h>

namespace {
using QuorvelEngine::CException;

class TextureResource : public ::testing::Test {
protected:
  CTempTree tr_tree;
  void SetUp() override { RegisterTextureTestTypes(); }

  // Resource calls take this prefixed full path, while the ReadFile and WriteFile of tr_tree take
  // the bare name.
  std::string Path(const std::string &strName) { return "$" + tr_tree.Path(strName); }

  // Writes the texture as the one resource of a "*.tex" file; the file takes
  // the texture and is gone afterwards.
  std::string Save(CStaticTexture *ptex, const std::string &strName, SLONG slVersion = TEX_CLASS_VERSION) {
    const std::string strPath = Path(strName);
    CResourceFile *prf = new (mdGetType<CResourceFile>()) CResourceFile;
    prf->SetFileName(strPath.c_str());
    prf->AddResource(ptex, -1);
    // The version to write comes from the data type of the base class, which all textures share.
    // It is therefore replaced just for the save and put back before anything else is saved or
    // loaded.
    CDataType *pdt = mdGetType<CBaseTexture>();
    const SLONG slSaved = pdt->dt_slVersion;
    pdt->dt_slVersion = slVersion;
    mdSaveObjectToFile(strPath.c_str(), CMetaPointer(mdGetType<CResourceFile>(), prf));
    pdt->dt_slVersion = slSaved;
    memDeleteObject(prf);
    return strPath;
  }
  // The texture of a "*.tex" file through the stock.
  Ptr<CBaseTexture> Load(const std::string &strPath) {
    // The new pointer takes its reference before pres goes out of scope, so the texture is held
    // throughout. A null resource stays null through the cast, which is why callers test the
    // result.
    Ptr<CResource> pres = resObtainResource(mdGetType<CTexture>(), strPath.c_str(), "");
    return Ptr<CBaseTexture>(static_cast<CBaseTexture *>(pres.Get()));
  }
  // What loading the file throws; empty when it loads.
  std::string LoadError(const std::string &strPath) {
    // A texture that loads is let go at once, as the result of Load is not kept. Only CException
    // becomes a text; another exception type would fail the test.
    try {
      Load(strPath);
    } catch (const CException &ex) {
      return ex.GetMessage();
    }
    return "";
  }
};

// Returns a plain pointer that nothing owns yet. Callers hand it to Save, whose resource file
// takes it over, so it must not be used after that. The vector has to cover the whole top level,
// for all six faces with a cube map.
CStaticTexture *RawTexture(PIX pixW, PIX pixH, TexFormat eFormat, ULONG ulFlags, const std::vector<ULONG> &aul) {
  CStaticTexture *ptex = new (mdGetType<CStaticTexture>()) CStaticTexture;
  ptex->Create(pixW, pixH, eFormat, ulFlags);
  ptex->SetPixels(aul.data());
  return ptex;
}

// Neighbouring pixels differ in each color channel while the alpha is constant: with alpha 0x80,
// pixel 2 is 0x8002060A. That makes shifted or swapped pixels show up in a comparison.
std::vector<ULONG> Ramp(INDEX ct, ULONG ulAlpha) {
  std::vector<ULONG> aul(size_t(ct), 0);
  for (INDEX i = 0; i < ct; i++) aul[size_t(i)] = (ulAlpha << 24) | ULONG(i * 0x010305 & 0xFFFFFF);
  return aul;
}
}  // namespace

TEST_F(TextureResource, CreateChoosesFormatShapeAndFlags) {
  // Compressed formats hold at 64 x 64 but fall back to RGBA4 at 2 x 2 and to RGB5 at 64 x 48. A
  // cube map gets its height from its width, so 64 x 1 becomes 64 x 64, and its edges clamp. With
  // all flag bits passed in, just those of 0x4F remain.
  const struct {
    PIX pixW, pixH;
    TexFormat eFormat;
    ULONG ulFlags;
    TexFormat eExpected;
    PIX pixExpectedH;
    GfxTexWrap eWrap;
    ULONG ulExpectedFlags;
  } acase[] = {
      {2, 2, TXF_RGBcA, 0, TXF_RGBA4, 2, GFX_REPEAT, 0},
      {64, 48, TXF_RGBc, 0, TXF_RGB5, 48, GFX_REPEAT, 0},
      {64, 64, TXF_RGBAc, 0, TXF_RGBAc, 64, GFX_REPEAT, 0},
      {64, 1, TXF_RGBA8, TXF_CUBEMAP, TXF_RGBA8, 64, GFX_CLAMP, TXF_CUBEMAP},
      {8, 8, TXF_RGB8, 0xFFFFFFFF, TXF_RGB8, 8, GFX_CLAMP, 0x4F},
  };
  for (const auto &c : acase) {
    Ptr<CStaticTexture> ptex = NewTexture();
    EXPECT_EQ(ptex->Create(c.pixW, c.pixH, c.eFormat, c.ulFlags), c.eExpected) << c.pixW << "x" << c.pixH;
    EXPECT_EQ(ptex->GetFormat(), c.eExpected);
    EXPECT_EQ(ptex->GetHeight(), c.pixExpectedH);
    EXPECT_EQ(ptex->GetWrapU(), c.eWrap);
    EXPECT_EQ(ptex->GetWrapV(), c.eWrap);
    EXPECT_EQ(ptex->GetFlags(), c.ulExpectedFlags);
  }
}

TEST_F(TextureResource, ChainSizesAndTheTextureList) {
  // More levels are asked for than exist: a 1 x 1 texture has one, so the size is a single 4-byte
  // texel. Likewise 256 x 1 halves one side only, and 256 + 128 + ... + 1 = 511.
  EXPECT_EQ(texGetMipmapsSize(16, 1, 1, 1, GFX_RGBA8), 4);
  EXPECT_EQ(texGetChainPixels(256, 1), 511);
  EXPECT_EQ(texGetMipmapsSize(16, 8, 8, 1, GFX_RGBc), 32 + 8 + 8 + 8);  // blocks of at least 4 x 4
  // Sizes whose product wraps in 32 bits are counted in 64.
  EXPECT_EQ(texGetFormatSize(65535, 65535, 1, GFX_RGBA8), SQUAD(65535) * 65535 * 4);
  // Other textures may be alive already, so the list is measured against this count and not
  // against zero.
  const INDEX ctBefore = texGetTextureList().Count();
  {
    Ptr<CStaticTexture> ptexA = NewTexture();
    Ptr<CStaticTexture> ptexB = NewTexture();
    EXPECT_EQ(texGetTextureList().Count(), ctBefore + 2);
    // Removing an entry must leave no hole. Whether the rest moves down or the last entry fills
    // the gap, ptexB ends up last.
    ptexA.Reset();
    EXPECT_EQ(texGetTextureList()[texGetTextureList().Count() - 1], ptexB.Get());
  }
  EXPECT_EQ(texGetTextureList().Count(), ctBefore);
}

TEST_F(TextureResource, DefaultTextureHasFourQuartersBetweenBlackLines) {
  Ptr<CStaticTexture> ptex(texCreateDefaultTexture());
  ASSERT_EQ(ptex->GetWidth(), 32);
  EXPECT_TRUE(ptex->HasMipmaps());
  const ULONG *pul = ptex->GetPixels(TRUE);
  ASSERT_NE(pul, nullptr);
  // The black lines are row and column 0 and 16, so (16, 5) is black although row 5 lies inside a
  // quarter. Each other sample sits within one colored quarter.
  const struct {
    INDEX iColumn, iRow;
    ULONG ulColor;
  } acase[] = {{0, 0, 0xFF000000},   {1, 1, 0xFF00FF00},  {17, 1, 0xFF00FFFF}, {1, 17, 0xFFFF00FF},
               {17, 17, 0xFFFFFF00}, {16, 5, 0xFF000000}, {31, 31, 0xFFFFFF00}};
  for (const auto &c : acase) EXPECT_EQ(pul[c.iRow * 32 + c.iColumn], c.ulColor) << c.iColumn << "," << c.iRow;
  // Read-only pixels leave the content as the newer data.
  EXPECT_FALSE(ptex->GetFlags() & TXF_MODIFIED);
  // Asking for writable pixels is enough to mark the texture as modified, even if nothing is
  // written.
  ptex->GetPixels(FALSE);
  EXPECT_TRUE(ptex->GetFlags() & TXF_MODIFIED);
}

TEST_F(TextureResource, PackedRGBContentUnpacksOpaqueWithRebuiltMipmaps) {
  // The low alpha is there to be lost: RGB packing drops it, and unpacking has to fill in 0xFF.
  std::vector<ULONG> aul = Ramp(16, 0x12);
  Ptr<CStaticTexture> ptex = NewTexture(4, 4, TXF_RGB8, TXF_MIPMAPS, aul);
  texPackContent(ptex);
  EXPECT_TRUE(ptex->GetFlags() & TXF_PACKED);
  const ULONG *pul = ptex->GetPixels(TRUE);
  ASSERT_NE(pul, nullptr);
  for (INDEX i = 0; i < 16; i++) EXPECT_EQ(pul[i], aul[size_t(i)] | 0xFF000000) << i;
  // Level 1 is the box filter of the opaque top level.
  std::vector<ULONG> aulOpaque(aul);
  for (ULONG &ul : aulOpaque) ul |= 0xFF000000;
  // The top level takes 16 texels, so level 1 is the four texels from index 16 on. It is compared
  // with a halving of the opaque pixels, since mipmaps made from alpha 0x12 would differ.
  std::vector<ULONG> aulHalf(4);
  imgHalveImage(aulOpaque.data(), aulHalf.data(), 4, 4);
  EXPECT_EQ(std::vector<ULONG>(pul + 16, pul + 20), aulHalf);
}

TEST_F(TextureResource, WhatTheCheckInflatedUnpacksWithRoomForWhatIsAskedFor) {
  // The inflation the file check keeps serves the first unpacking, with or
  // without the levels below the top, as a buffer of the unpacked size (or
  // of the top levels when only those are asked for).
  const struct {
    TexFormat eFormat;
    ULONG ulFlags;
    BOOL bLowerLevels;
  } acase[] = {
      {TXF_RGBA8, 0, FALSE},           {TXF_RGBA8, 0, TRUE},          {TXF_RGB8, 0, TRUE},
      {TXF_RGBA8, TXF_MIPMAPS, FALSE}, {TXF_RGB8, TXF_MIPMAPS, TRUE},
  };
  for (const auto &c : acase) {
    std::vector<ULONG> aulChain = Ramp(16 * 8, 0xFF);
    Ptr<CStaticTexture> ptex = NewTexture(16, 8, c.eFormat, c.ulFlags, aulChain);
    // The texture was made from the 128 top texels alone; the vector now grows to the whole chain,
    // 128 + 32 + 8 + 2 + 1 = 171, to serve as the expected result.
    aulChain.resize(size_t(texGetChainPixels(16, 8)));
    imgMakeMipmaps(aulChain.data(), 16, 8, FALSE);
    texPackContent(ptex);
    // This check has to come first: it inflates the packed content and leaves the result in
    // tx_pubInflated, which the unpacking below then uses.
    texCheckStoredContent(ptex, "kept.tex");
    ASSERT_NE(ptex->tx_pubInflated, nullptr);
    UBYTE *pubTemporary = nullptr;
    // The result and the temporary are the same buffer here, so it belongs to the caller and is
    // freed at the end of the round. It must hold 171 x 4 = 684 bytes with the lower levels and
    // 128 x 4 = 512 without.
    const UBYTE *pub = texGetUnpackedContent(ptex, pubTemporary, c.bLowerLevels);
    ASSERT_NE(pub, nullptr);
    EXPECT_EQ(pub, pubTemporary);
    const size_t ctTexels = c.bLowerLevels ? aulChain.size() : 16 * 8;
    EXPECT_GE(memGetUsableSize(pubTemporary), ctTexels * 4) << c.eFormat << " " << c.bLowerLevels;
    const ULONG *pul = reinterpret_cast<const ULONG *>(pub);
    EXPECT_EQ(std::vector<ULONG>(pul, pul + ctTexels),
              std::vector<ULONG>(aulChain.begin(), aulChain.begin() + ptrdiff_t(ctTexels)))
        << c.eFormat << " " << c.bLowerLevels;
    memFreeRaw(pubTemporary);
  }
}

TEST_F(TextureResource, FilesReadBackTheSamePixels) {
  const struct {
    const char *strName;
    PIX pixW, pixH;
    TexFormat eFormat;
    ULONG ulFlags;
    bool bUnpacked;
  } acase[] = {
      {"packed.tex", 8, 4, TXF_RGBA8, TXF_MIPMAPS, false},
      {"opaque.tex", 4, 4, TXF_RGB8, TXF_MIPMAPS, false},
      {"unpacked.tex", 8, 8, TXF_RGBA4, TXF_MIPMAPS, true},
      {"cube.tex", 4, 4, TXF_RGBA8, TXF_CUBEMAP | TXF_MIPMAPS, false},
      {"block.tex", 8, 8, TXF_RGBcA, TXF_MIPMAPS, false},
  };
  for (const auto &c : acase) {
    // A cube map stores six faces of equal size, so the 4 x 4 case needs 96 top texels.
    const INDEX ctFaces = (c.ulFlags & TXF_CUBEMAP) ? 6 : 1;
    CStaticTexture *ptex = RawTexture(c.pixW, c.pixH, c.eFormat, c.ulFlags, Ramp(c.pixW * c.pixW * ctFaces, 0x80));
    // With this flag the save leaves the content unpacked, and the texture read back must then
    // lack TXF_PACKED.
    if (c.bUnpacked) ptex->SetFlags(TXF_DONTPACK);
    // The pixels are taken before saving because the texture is gone once Save returns.
    std::vector<ULONG> aulBefore = TopLevels(ptex);
    // Opaque content is stored without its alpha.
    if (c.eFormat == TXF_RGB8) {
      for (ULONG &ul : aulBefore) ul |= 0xFF000000;
    }
    const std::string strPath = Save(ptex, c.strName);
    Ptr<CBaseTexture> ptexRead = Load(strPath);
    ASSERT_NE(ptexRead.Get(), nullptr) << c.strName;
    EXPECT_EQ(ptexRead->GetWidth(), c.pixW);
    EXPECT_EQ(ptexRead->GetFormat(), c.eFormat);
    EXPECT_EQ(bool(ptexRead->GetFlags() & TXF_PACKED), !c.bUnpacked) << c.strName;
    EXPECT_EQ(TopLevels(ptexRead), aulBefore) << c.strName;
    EXPECT_EQ(ptexRead->tx_iReadVersion, TEX_CLASS_VERSION);
  }
}

TEST_F(TextureResource, OldVersionsAreMigratedOrRefused) {
  const std::vector<ULONG> aul = Ramp(16, 0xFF);
  // Only the beginning of the message is compared: rfind with position 0 matches at the start or
  // not at all.
  EXPECT_EQ(LoadError(Save(RawTexture(4, 4, TXF_RGBA8, 0, aul), "v3.tex", 3))
                .rfind("Cannot load texture in too old format; please recreate! (", 0),
            0u);

  // Version 6 kept four bytes before the packed data.
  CStaticTexture *ptex = RawTexture(4, 4, TXF_RGBA8, 0, aul);
  texPackContent(ptex);
  // This copy of the packed bytes is both the raw material of the old layout and the expected
  // content after loading, when the four leading bytes must have been dropped.
  const std::vector<UBYTE> aubPacked(ptex->tx_aubContent.sa_pArray,
                                     ptex->tx_aubContent.sa_pArray + ptex->tx_aubContent.Count());
  CStaticArray<UBYTE> aubOld;
  aubOld.New(INDEX(aubPacked.size() + 4));
  std::memcpy(aubOld.sa_pArray, "\x01\x02\x03\x04", 4);
  std::memcpy(aubOld.sa_pArray + 4, aubPacked.data(), aubPacked.size());
  ptex->tx_aubContent.Swap(aubOld);
  // The content is packed already and has been rearranged by hand; the flag keeps the save from
  // packing it again.
  ptex->SetFlags(TXF_DONTPACK);
  Ptr<CBaseTexture> ptexRead = Load(Save(ptex, "v6.tex", 6));
  ASSERT_NE(ptexRead.Get(), nullptr);
  EXPECT_TRUE(ptexRead->GetFlags() & TXF_PACKED);
  EXPECT_EQ(std::vector<UBYTE>(ptexRead->tx_aubContent.sa_pArray,
                               ptexRead->tx_aubContent.sa_pArray + ptexRead->tx_aubContent.Count()),
            aubPacked);
  EXPECT_EQ(TopLevels(ptexRead), aul);
}

TEST_F(TextureResource, DamagedFilesAreRefusedWithTheirName) {
  const std::vector<ULONG> aul = Ramp(64, 0xFF);
  // Each damage changes the fields directly, without Create, so that shape and content can
  // disagree. They start from an 8 x 8 texture with mipmaps.
  struct Case {
    const char *strName;
    void (*pfDamage)(CStaticTexture *ptex);
  } acase[] = {
      // Unpacked content shorter than the shape.
      {"short.tex",
       [](CStaticTexture *ptex) {
         ptex->SetFlags(TXF_DONTPACK);
         // The chain has 85 texels, or 340 bytes; the 170 that remain do not even cover the 256
         // bytes of the top level.
         ptex->tx_aubContent.Resize(ptex->tx_aubContent.Count() / 2);
       }},
      // A huge shape over a small packed content.
      {"huge.tex",
       [](CStaticTexture *ptex) {
         // Packing comes first, while the shape still matches the content. The flag then makes the
         // save write those packed bytes unchanged under the new shape.
         texPackContent(ptex);
         ptex->SetFlags(TXF_DONTPACK);
         ptex->tx_pixWidth = 65535;
         ptex->tx_pixHeight = 65535;
       }},
      // Packed data that does not inflate.
      {"garbage.tex",
       [](CStaticTexture *ptex) {
         texPackContent(ptex);
         ptex->SetFlags(TXF_DONTPACK);
         // The first two bytes stay as packed, so the damage lies in the data behind them.
         for (INDEX i = 2; i < ptex->tx_aubContent.Count(); i++) ptex->tx_aubContent[i] = UBYTE(i * 37);
       }},
      // Packed data that inflates to less than the shape asks.
      {"truncated.tex",
       [](CStaticTexture *ptex) {
         texPackContent(ptex);
         ptex->SetFlags(TXF_DONTPACK);
         // A 16 x 8 top level asks for 128 texels, but 64 were packed.
         ptex->tx_pixWidth = 16;
       }},
      // Packed data that inflates to more than the shape asks.
      {"long.tex",
       [](CStaticTexture *ptex) {
         texPackContent(ptex);
         ptex->SetFlags(TXF_DONTPACK);
         // A 4 x 8 top level asks for 32 texels, but 64 were packed. Surplus data is refused just
         // like missing data.
         ptex->tx_pixWidth = 4;
       }},
  };
  for (const Case &c : acase) {
    CStaticTexture *ptex = RawTexture(8, 8, TXF_RGBA8, TXF_MIPMAPS, aul);
    c.pfDamage(ptex);
    const std::string strPath = Save(ptex, c.strName);
    const std::string strError = LoadError(strPath);
    // Searching within the message allows for other text around it, such as the file name that the
    // next check looks for.
    EXPECT_NE(strError.find("Texture content does not match its size; please recreate!"), std::string::npos)
        << c.strName << ": " << strError;
    EXPECT_NE(strError.find(c.strName), std::string::npos) << strError;
  }
  // A file cut short is the metadata reader's error.
  const std::string strPath = Save(RawTexture(8, 8, TXF_RGBA8, TXF_MIPMAPS, aul), "cut.tex");
  std::string strBytes = tr_tree.ReadFile("cut.tex");
  tr_tree.WriteFile("cut.tex", strBytes.substr(0, strBytes.size() / 2));
  // The wording belongs to another reader, so any non-empty error will do.
  EXPECT_NE(LoadError(strPath), "");
}

namespace {
// The software back end started with textures of any size in these tests.
class ScopedSoftwareGfx {
public:
  // Runs after both members are set up, so the size limit is set with the recording back end
  // already started.
  ScopedSoftwareGfx(void) { gfx_gcCapabilities.gc_iMaxTextureSize = 4096; }
  ~ScopedSoftwareGfx(void) { gfx_gcCapabilities = ssg_gcSaved; }
  ScopedSoftwareGfx(const ScopedSoftwareGfx &) = delete;
  ScopedSoftwareGfx &operator=(const ScopedSoftwareGfx &) = delete;

private:
  // Must stay declared before ssg_srg. Members are initialised in order, so this copy is taken
  // before the recording back end starts; the destructor body puts it back before that back end
  // ends.
  GfxCapabilities ssg_gcSaved = gfx_gcCapabilities;
  ScopedRecordingGfx ssg_srg;
};

// The chain the texture's API texture holds, as many texels as the record
// has.
std::vector<ULONG> UploadedTexels(CTexture *ptex) {
  // GetAPITexture uploads a texture that has no API texture yet, so calling this helper is what
  // triggers the upload in the tests. Without a record the result is empty and fails the
  // comparison with a chain.
  const GfxTextureRecord *ptr = gfxGetTextureRecord(ptex->GetAPITexture());
  if (ptr == nullptr) return {};
  return std::vector<ULONG>(ptr->tr_pulTexels, ptr->tr_pulTexels + ptr->tr_ulBytes / 4);
}

// The top level with the levels below it.
std::vector<ULONG> ChainOf(std::vector<ULONG> aulTop, PIX pixW, PIX pixH) {
  // The vector is passed by value and grown in place, so the caller's top level stays as it was.
  // For 8 x 4 it goes from 32 to 43 texels, and the new ones are filled from the level above.
  aulTop.resize(size_t(texGetChainPixels(pixW, pixH)));
  imgMakeMipmaps(aulTop.data(), pixW, pixH, FALSE);
  return aulTop;
}
}  // namespace

TEST_F(TextureResource, ReadTexturesUploadTheChainsOfTheirPixels) {
  // The API texture holds the texels from the first uploaded level on: all
  // levels below it with mipmaps, that level alone without.
  const struct {
    const char *strName;
    PIX pixW, pixH;
    TexFormat eFormat;
    ULONG ulFlags;
    INDEX iMaxSize;
    size_t iFirstTexel, ctTexels;
  } acase[] = {
      {"up-rgba.tex", 8, 4, TXF_RGBA8, TXF_MIPMAPS, 11, 0, 43},
      {"up-rgb.tex", 8, 8, TXF_RGB8, TXF_MIPMAPS, 11, 0, 85},
      {"up-flat.tex", 4, 4, TXF_RGBA4, 0, 11, 0, 16},
      {"up-flat-rgb.tex", 8, 4, TXF_RGB8, 0, 11, 0, 32},
      {"up-halved.tex", 64, 64, TXF_RGBA8, 0, 5, 4096, 1024},
      {"up-kept.tex", 8, 8, TXF_RGBA8, TXF_MIPMAPS | TXF_DONTPACK, 11, 0, 85},
  };
  // The limit counts in powers of two: 5 allows a side of 32, so the 64 x 64 case skips its 4096
  // top texels and uploads the 1024 of the next level. A limit of 11 leaves the other sizes whole.
  // The global value is restored after each case.
  const INDEX iSavedMaxSize = tex_iMaxSize;
  for (const auto &c : acase) {
    std::vector<ULONG> aulTop = Ramp(c.pixW * c.pixH, 0x80);
    CStaticTexture *ptex = RawTexture(c.pixW, c.pixH, c.eFormat, c.ulFlags & ~TXF_DONTPACK, aulTop);
    ptex->SetFlags(c.ulFlags & TXF_DONTPACK);
    const std::string strPath = Save(ptex, c.strName);
    // Opaque content is stored without its alpha.
    if (c.eFormat == TXF_RGB8) {
      for (ULONG &ul : aulTop) ul |= 0xFF000000;
    }
    const std::vector<ULONG> aulChain = ChainOf(aulTop, c.pixW, c.pixH);
    // The expected range is cut out of this chain with iterators, which must not run past its end.
    ASSERT_LE(c.iFirstTexel + c.ctTexels, aulChain.size());
    // Read while no graphics API runs, uploaded once it does.
    Ptr<CBaseTexture> ptexRead = Load(strPath);
    ASSERT_NE(ptexRead.Get(), nullptr) << c.strName;
    EXPECT_EQ(ptexRead->tx_ulAPITexture, 0u);
    {
      ScopedSoftwareGfx ssg;
      tex_iMaxSize = c.iMaxSize;
      EXPECT_EQ(UploadedTexels(ptexRead),
                std::vector<ULONG>(aulChain.begin() + ptrdiff_t(c.iFirstTexel),
                                   aulChain.begin() + ptrdiff_t(c.iFirstTexel + c.ctTexels)))
          << c.strName;
      // The upload must use up the inflated copy that the file check kept.
      EXPECT_EQ(ptexRead->tx_pubInflated, nullptr) << c.strName;
      // The API texture has to go while the software back end still runs; ssg ends it at the close
      // of this block.
      ptexRead->ReleaseAPITexture();
      tex_iMaxSize = iSavedMaxSize;
    }
  }
}

TEST_F(TextureResource, ContentReadAgainAfterItsFileChangedUploadsTheNewPixels) {
  const std::vector<ULONG> aulOld = Ramp(64, 0x40);
  std::vector<ULONG> aulNew = Ramp(64, 0xC0);
  // Both the alpha and the order of the pixels differ from the old content, so a mix-up of old and
  // new cannot pass.
  std::reverse(aulNew.begin(), aulNew.end());
  const std::string strPath = Save(RawTexture(8, 8, TXF_RGBA8, TXF_MIPMAPS, aulOld), "changing.tex");
  Save(RawTexture(8, 8, TXF_RGBA8, TXF_MIPMAPS, aulNew), "changed.tex");
  Ptr<CBaseTexture> ptex = Load(strPath);
  ASSERT_NE(ptex.Get(), nullptr);
  // What the file check inflated is waiting for the upload.
  EXPECT_NE(ptex->tx_pubInflated, nullptr);
  tr_tree.WriteFile("changing.tex", tr_tree.ReadFile("changed.tex"));
  // The reload has to drop the inflated copy along with the old content. If it stayed, the upload
  // below would take the old pixels from it.
  EXPECT_TRUE(ptex->ReloadContent(TRUE));
  ScopedSoftwareGfx ssg;
  EXPECT_EQ(UploadedTexels(ptex), ChainOf(aulNew, 8, 8));
  // Needed before the end of the test: ssg was declared after ptex, so the back end would end
  // before the texture does.
  ptex->ReleaseAPITexture();
}

namespace {
// A 4 x 4 texture without content that belongs to the file; the file owns
// it.
CStaticTexture *TextureInFile(CResourceFile *&prf, const std::string &strPath, SLONG slContentPos) {
  // The pointer passed in is overwritten, so a file from an earlier call must be deleted first.
  // Deleting this file also ends the texture. A content position of 0 or more tells the reload
  // where to look, and -1 means no position is known.
  prf = new (mdGetType<CResourceFile>()) CResourceFile;
  prf->SetFileName(strPath.c_str());
  CStaticTexture *ptex = new (mdGetType<CStaticTexture>()) CStaticTexture;
  ptex->Create(4, 4, TXF_RGBA8, 0);
  prf->AddResource(ptex, -1);
  ptex->tx_slContentPos = slContentPos;
  return ptex;
}

// Writes the low byte first, as the length in the file is stored: 97 gives 61 00 00 00 and -5
// gives FB FF FF FF. The unsigned cast keeps the sign out of the shifts.
std::string LittleLong(SLONG sl) {
  const ULONG ul = ULONG(sl);
  return std::string{char(ul), char(ul >> 8), char(ul >> 16), char(ul >> 24)};
}
}  // namespace

TEST_F(TextureResource, ReloadFindsTheContentMarkerNearItsPosition) {
  const struct {
    SLONG slPadding;
    SLONG slLength;
    bool bReloads;
  } acase[] = {
      {0, 64, true},    {119, 64, true},  // the marker's last possible place in the scratch read
      {120, 64, false},                   // "Texture has no content saved."
      {10, 96, true},                     // width x height x 6
      {10, 97, false},                    // one more
      {10, 0, false},   {10, -5, false},
  };
  for (const auto &c : acase) {
    const std::string strName = "reload" + std::to_string(c.slPadding) + "_" + std::to_string(c.slLength) + ".tex";
    // Zero and negative lengths get no data; a negative one converted to size_t would ask for an
    // enormous string.
    std::string strData(size_t(c.slLength > 0 ? c.slLength : 0), '\x5A');
    // The content record is the marker STAR, four length bytes and then the data. The padding
    // moves the marker away from the position where the search starts.
    tr_tree.WriteFile(strName, std::string(size_t(c.slPadding), 'x') + "STAR" + LittleLong(c.slLength) + strData);
    CResourceFile *prf = nullptr;
    CStaticTexture *ptex = TextureInFile(prf, Path(strName), 0);
    EXPECT_EQ(bool(ptex->ReloadContent(FALSE)), c.bReloads) << strName;
    EXPECT_EQ(ptex->tx_aubContent.Count(), c.bReloads ? c.slLength : 0) << strName;
    // A successful reload leaves the position where the search began, even with the marker 119
    // bytes further on. A failed one sets -1, so the file position counts as unknown from then on.
    EXPECT_EQ(ptex->tx_slContentPos, c.bReloads ? 0 : -1) << strName;
    memDeleteObject(prf);
  }
  // Content that the file does not hold whole is not kept half-read.
  tr_tree.WriteFile("cut.tex", "STAR" + LittleLong(64) + std::string(20, 'a'));
  CResourceFile *prf = nullptr;
  CStaticTexture *ptex = TextureInFile(prf, Path("cut.tex"), 0);
  // The marker and the length are valid here, but just 20 of the 64 bytes follow. The content must
  // end up empty and not partly filled.
  EXPECT_FALSE(ptex->ReloadContent(FALSE));
  EXPECT_EQ(ptex->tx_aubContent.Count(), 0);
  memDeleteObject(prf);
}

TEST_F(TextureResource, ReleasedContentComesBackFromItsFile) {
  const std::vector<ULONG> aul = Ramp(64, 0x40);
  Ptr<CBaseTexture> ptex = Load(Save(RawTexture(8, 8, TXF_RGBA8, TXF_MIPMAPS, aul), "released.tex"));
  ASSERT_NE(ptex.Get(), nullptr);
  const std::vector<UBYTE> aubStored(ptex->tx_aubContent.sa_pArray,
                                     ptex->tx_aubContent.sa_pArray + ptex->tx_aubContent.Count());
  // Stands for content released to save memory. The position noted while loading is still set and
  // leads the reload back to the bytes in the file.
  ptex->tx_aubContent.Clear();
  EXPECT_TRUE(ptex->ReloadContent(FALSE));
  EXPECT_EQ(
      std::vector<UBYTE>(ptex->tx_aubContent.sa_pArray, ptex->tx_aubContent.sa_pArray + ptex->tx_aubContent.Count()),
      aubStored);
  EXPECT_EQ(TopLevels(ptex), aul);
  // Without a known position only an image file of the same name serves.
  ptex->tx_slContentPos = -1;
  // The file is a "*.tex" and not an image, so with the position gone there is no other source.
  EXPECT_FALSE(ptex->ReloadContent(TRUE));
}

TEST_F(TextureResource, ContentWithoutPositionReloadsFromTheImage) {
  const std::vector<uint32_t> aulImage = {0xFF102030, 0x80405060, 0xFF708090, 0x00A0B0C0};
  tr_tree.WriteFile("image.tga", tgaEncode(aulImage, 2, 2, 32, TGA_TOP_LEFT, false));
  CResourceFile *prf = nullptr;
  CStaticTexture *ptex = TextureInFile(prf, Path("image.tga"), -1);
  // The helper makes a 4 x 4 texture, so its shape is set to that of the image by hand.
  ptex->tx_pixWidth = 2;
  ptex->tx_pixHeight = 2;
  EXPECT_TRUE(ptex->ReloadContent(FALSE));
  // The content is the whole chain of a 2 x 2 image, four texels and one for the 1 x 1 level, at 4
  // bytes each.
  ASSERT_EQ(ptex->tx_aubContent.Count(), 5 * 4);
  std::vector<ULONG> aulContent(5);
  std::memcpy(aulContent.data(), ptex->tx_aubContent.sa_pArray, 20);
  EXPECT_EQ(std::vector<ULONG>(aulContent.begin(), aulContent.begin() + 4),
            std::vector<ULONG>(aulImage.begin(), aulImage.end()));
  memDeleteObject(prf);
  // A file that is no image cannot give content.
  tr_tree.WriteFile("other.dat", "data");
  ptex = TextureInFile(prf, Path("other.dat"), -1);
  EXPECT_FALSE(ptex->ReloadContent(FALSE));
  memDeleteObject(prf);
}

TEST_F(TextureResource, EditingTheShapeResetsTheContent) {
  Ptr<CStaticTexture> ptex = NewTexture(4, 4, TXF_RGBA8, 0, Ramp(16, 0xFF));
  // Creates the pixel buffer and sets TXF_MODIFIED, so that the reset below has both of them to
  // clear.
  ptex->GetPixels(FALSE);
  ptex->tx_slContentPos = 12;
  ptex->tx_pixWidth = 8;
  // Writing the field alone changes nothing else. The texture resets itself when it is told that
  // the field at this address was edited.
  mdNotifyChange(mdGetType<CStaticTexture>(), static_cast<CObject *>(ptex.Get()), mdGetType<PIX>(), &ptex->tx_pixWidth);
  EXPECT_EQ(ptex->tx_slContentPos, -1);
  // The new shape is 8 x 4, and its content is sized for the full chain even though the texture
  // was made without mipmaps.
  EXPECT_EQ(ptex->tx_aubContent.Count(), (32 + 8 + 2 + 1) * 4);
  EXPECT_EQ(ptex->tx_pulPixels, nullptr);
  EXPECT_FALSE(ptex->GetFlags() & TXF_MODIFIED);
  EXPECT_EQ(TopLevels(ptex), std::vector<ULONG>(32, 0));
}

TEST(ImageProcNoise, SamplesTheAlphaOfTheNearestTexel) {
  RegisterTextureTestTypes();
  std::vector<ULONG> aul(256 * 256, 0);
  // Texel (64, 128) is hit by the coordinates 0.25 and 0.5, since 0.25 x 256 = 64 and 0.5 x 256 =
  // 128. Only the alpha is set, as that is the channel sampled.
  aul[128 * 256 + 64] = 0xFF000000;
  aul[255 * 256 + 255] = 0x80000000;
  Ptr<CStaticTexture> ptex = NewTexture(256, 256, TXF_RGBA8, 0, aul);
  EXPECT_EQ(texSampleNoise(0.25f, 0.5f, 0, 1.0f, ptex), 1.0f);
  // The factor multiplies the coordinates before the lookup: 0.125 x 2 and 0.25 x 2 lead to the
  // same texel.
  EXPECT_EQ(texSampleNoise(0.125f, 0.25f, 0, 2.0f, ptex), 1.0f);
  EXPECT_EQ(texSampleNoise(1.25f, -0.5f, 0, 1.0f, ptex), 1.0f);               // wraps both ways
  // Adding 1 to -1e-9 in single precision gives exactly 1, which would index texel 256. The
  // sampler has to stay on texel 255, whose alpha is 0x80 = 128.
  EXPECT_EQ(texSampleNoise(-1e-9f, -1e-9f, 0, 1.0f, ptex), 128.0f / 255.0f);  // just below 1 is the last texel
  EXPECT_EQ(texSampleNoise(0.3f, 0.3f, 0, 1.0f, ptex), 0.0f);
}

TEST(ImageProcNoise, WithoutTheNoiseTextureSamplesAreZero) {
  RegisterTextureTestTypes();
  // The content folder of the tests has no noise image.
  texLoadRandomNoise();
  EXPECT_EQ(texGetRandomNoise(), nullptr);
  EXPECT_EQ(texSampleNoise(0.25f, 0.5f, 0, 1.0f, nullptr), 0.0f);
}

namespace {
// Gives the image file tests a suite name of their own with the same temporary folder and helpers.
class TgaFileType : public TextureResource {};
}  // namespace

TEST_F(TgaFileType, TgaFilesLoadAsTexturesThroughTheStock) {
  // The loader must be registered before the stock is asked for a "*.tga" path.
  texRegisterTGALoader();
  // The depth chooses the format, RGB5 for 24 bits and RGBA4 for 32. The 640 x 480 image, with
  // sides that are no powers of two, gets no mipmaps.
  const struct {
    const char *strName;
    int iWidth, iHeight, iBits;
    bool bRunLength;
    TexFormat eFormat;
    bool bMipmaps;
  } acase[] = {
      {"wide.tga", 640, 480, 24, false, TXF_RGB5, false},
      {"alpha.tga", 256, 256, 32, false, TXF_RGBA4, true},
      {"packed.tga", 16, 8, 24, true, TXF_RGB5, true},
  };
  for (const auto &c : acase) {
    std::vector<uint32_t> aul(size_t(c.iWidth * c.iHeight), 0xFF336699);
    aul[1] = 0x80123456;
    tr_tree.WriteFile(c.strName, tgaEncode(aul, c.iWidth, c.iHeight, c.iBits, TGA_BOTTOM_LEFT, c.bRunLength));
    Ptr<CBaseTexture> ptex = Load(Path(c.strName));
    ASSERT_NE(ptex.Get(), nullptr) << c.strName;
    EXPECT_EQ(ptex->GetWidth(), c.iWidth);
    EXPECT_EQ(ptex->GetFormat(), c.eFormat) << c.strName;
    EXPECT_EQ(bool(ptex->HasMipmaps()), c.bMipmaps) << c.strName;
    // A 24-bit file carries no alpha, so the 0x80 written into this pixel comes back as 0xFF.
    EXPECT_EQ(ptex->GetPixels(TRUE)[1], c.iBits == 32 ? 0x80123456u : 0xFF123456u);
  }
  // Images are read only.
  CString strReplaced;
  // The loop has let its textures go, but the file can still be found in the stock by its path.
  CResourceFile *prf = resFindFileInStock(Path("wide.tga").c_str(), strReplaced);
  ASSERT_NE(prf, nullptr);
  CResourceFileType *prft = resFindSaveFileType(prf);
  ASSERT_NE(prft, nullptr);
  std::string strError;
  try {
    prft->Save(prf);
  } catch (const CException &ex) {
    strError = ex.GetMessage();
  }
  EXPECT_EQ(strError, "Can't save tga files!");
  // A damaged image is a file error naming the file.
  tr_tree.WriteFile("bad.tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\x08\0\x08\0\x10\0", 18));
  // The bytes are a bare TGA header with no pixels behind it, so the depth must be refused before
  // any pixel is read.
  EXPECT_NE(LoadError(Path("bad.tga")).find("Unsupported BitsPerPixel in TGA format."), std::string::npos);
  EXPECT_NE(LoadError(Path("bad.tga")).find("bad.tga"), std::string::npos);
}

TEST_F(TgaFileType, AnImageChainTheAPITextureTookIsUploadedAgainAfterAReloadOrAnEdit) {
  texRegisterTGALoader();
  std::vector<uint32_t> aulImage(32 * 16, 0xFF336699);
  aulImage[1] = 0x80123456;
  tr_tree.WriteFile("taken.tga", tgaEncode(aulImage, 32, 16, 32, TGA_TOP_LEFT, false));
  Ptr<CBaseTexture> ptex = Load(Path("taken.tga"));
  ASSERT_NE(ptex.Get(), nullptr);
  const std::vector<ULONG> aulChain = ChainOf(std::vector<ULONG>(aulImage.begin(), aulImage.end()), 32, 16);
  ScopedSoftwareTextures sst;
  const GfxCapabilities gcSaved = gfx_gcCapabilities;
  gfx_gcCapabilities.gc_iMaxTextureSize = 4096;
  // The image's content goes after its upload: the API texture takes it.
  const UBYTE *pubContent = ptex->tx_aubContent.sa_pArray;
  EXPECT_EQ(UploadedTexels(ptex), aulChain);
  // Equal addresses show that the buffer was handed over and not copied. The content must then be
  // empty, or two owners would free the same memory.
  EXPECT_EQ(reinterpret_cast<const UBYTE *>(gfxGetTextureRecord(ptex->tx_ulAPITexture)->tr_pulTexels), pubContent);
  EXPECT_EQ(ptex->tx_aubContent.Count(), 0);
  // Reloading reads the image again for a new API texture.
  texReloadTextures();
  EXPECT_EQ(UploadedTexels(ptex), aulChain);
  // Edited pixels go up with the next upload.
  ptex->GetPixels(FALSE)[0] = 0xFF010203;
  ptex->Upload();
  // Only texel 0 changes in the expected chain: the upload sends the edited pixel buffer as it is
  // and does not rebuild the lower levels.
  std::vector<ULONG> aulEdited = aulChain;
  aulEdited[0] = 0xFF010203;
  EXPECT_EQ(UploadedTexels(ptex), aulEdited);
  // Done while sst still keeps the back end running; the capabilities are restored before it ends.
  ptex->ReleaseAPITexture();
  gfx_gcCapabilities = gcSaved;
}

TEST_F(TextureResource, MemoryUseCountsThePixelBufferAndTheAPITexture) {
  Ptr<CStaticTexture> ptex = NewTexture(8, 8, TXF_RGBA8, TXF_MIPMAPS, Ramp(64, 0x80));
  ASSERT_EQ(ptex->tx_pulPixels, nullptr);
  // The pixel buffer does not exist yet, so this is the texture with its content alone, the base
  // for the sums below.
  const SQUAD sqContent = mdGetObjectMemoryUsage(ptex.Get());
  ASSERT_NE(ptex->GetPixels(TRUE), nullptr);
  // The measure counts what the allocator really set aside, which may be more than the 85 x 4 =
  // 340 bytes of the chain.
  const SQUAD sqPixels = SQUAD(memGetUsableSize(ptex->tx_pulPixels));
  EXPECT_GE(sqPixels, 85 * 4);
  EXPECT_EQ(mdGetObjectMemoryUsage(ptex.Get()), sqContent + sqPixels);
  ScopedRecordingGfx srg;
  ASSERT_NE(ptex->GetAPITexture(), 0u);
  const SQUAD sqAPI = ptex->GetAPIMemory();
  EXPECT_GT(sqAPI, 0);
  const SQUAD sqWithAPI = mdGetObjectMemoryUsage(ptex.Get());
  EXPECT_EQ(sqWithAPI, sqContent + sqPixels + sqAPI);
  // The resident share counts in the used memory, not in the measure.
  ptex->SetFlags(TXF_RESIDENT);
  EXPECT_GT(ptex->GetUsedMemory(), sqAPI);
  EXPECT_EQ(mdGetObjectMemoryUsage(ptex.Get()), sqWithAPI);
  ptex->ReleaseAPITexture();
  // Releasing the API texture takes off exactly its own share; the pixel buffer and the content
  // still count.
  EXPECT_EQ(mdGetObjectMemoryUsage(ptex.Get()), sqWithAPI - sqAPI);
}

TEST_F(TextureResource, FileNameListNamesTheSourceImage) {
  // In no file: nothing is named.
  Ptr<CStaticTexture> ptexLoose = NewTexture(4, 4, TXF_RGBA8, 0, Ramp(16, 0xFF));
  // Both strings start with text so that any change to them shows.
  CString strFile = "kept", strExtra = "\"other\"";
  ptexLoose->GetSourceFileName(strFile, strExtra);
  EXPECT_STREQ(strFile.Text(), "kept");
  EXPECT_STREQ(strExtra.Text(), "\"other\"");

  texRegisterTGALoader();
  tr_tree.WriteFile("image.tga", tgaEncode(std::vector<uint32_t>(16, 0xFF102030), 4, 4, 32, TGA_BOTTOM_LEFT, false));
  // The source is the file's name with another extension: a psd when one lies beside it, otherwise
  // a tga, which is named even if it does not exist. The extension is matched in either case, as
  // upper.TEX shows.
  const struct {
    const char *strFile;
    const char *strPsd;  // written beside the file when set
    const char *strSource;
  } acase[] = {
      {"plain.tex", nullptr, "plain.tga"},
      {"painted.tex", "painted.psd", "painted.psd"},
      {"upper.TEX", nullptr, "upper.tga"},
      {"image.tga", nullptr, "image.tga"},
  };
  for (const auto &c : acase) {
    if (c.strPsd != nullptr) tr_tree.WriteFile(c.strPsd, "layers");
    // The tga was written above, so only the other names need a texture file saved.
    if (std::string(c.strFile).find(".tga") == std::string::npos) {
      Save(RawTexture(4, 4, TXF_RGBA8, 0, Ramp(16, 0xFF)), c.strFile);
    }
    Ptr<CBaseTexture> ptex = Load(Path(c.strFile));
    ASSERT_NE(ptex.Get(), nullptr) << c.strFile;
    // Starts with one entry to show that names are appended. For painted.tex the result is "first"
    // followed by the quoted path of painted.psd, both in one string.
    CString strName, strExtras = "\"first\"";
    // Reached as any resource, as the browser's source-control commands do.
    CResource &res = *ptex;
    res.GetSourceFileName(strName, strExtras);
    EXPECT_STREQ(strName.Text(), ptex->GetFileName().Text()) << c.strFile;
    const std::string strFileName = strName.Text();
    const std::string strExpected =
        "\"first\"\"" + strFileName.substr(0, strFileName.rfind('/') + 1) + c.strSource + "\"";
    EXPECT_EQ(std::string(strExtras.Text()), strExpected) << c.strFile;
  }
}

namespace {
// Keeps the tests of the longest chain in a suite of their own on the same fixture.
class TextureLimits : public TextureResource {};
}  // namespace

// Every chain has the same length, whoever computes it, and the mip levels
// made for an image stay inside it.
TEST_F(TextureLimits, OneChainLengthEverywhere) {
  // The lengths cover square, uneven and one-pixel-wide shapes; 8 x 2 gives 16 + 4 + 2 + 1 = 23.
  // The sides of 65536 and 131072 show that the two counts also agree for long sides.
  const struct {
    PIX pixW, pixH;
  } acase[] = {{1, 1}, {8, 2}, {IMG_MAX_CHAIN_SIDE, 1}, {1, IMG_MAX_CHAIN_SIDE}, {65536, 1}, {1, 131072}};
  for (const auto &c : acase) {
    SCOPED_TRACE(testing::Message() << c.pixW << " x " << c.pixH);
    const SQUAD sqTexels = texGetChainPixels(c.pixW, c.pixH);
    EXPECT_EQ(imgMipChainTexels(c.pixW, c.pixH), sqTexels);
    // Level 0 in one colour: the last level written is the chain's last.
    std::vector<ULONG> aul(size_t(sqTexels), 0);
    std::fill(aul.begin(), aul.begin() + SQUAD(c.pixW) * c.pixH, 0xFF204060u);
    imgMakeMipmaps(aul.data(), c.pixW, c.pixH, FALSE);
    // One nonzero color averages to nonzero at every level, so a zero here would mean that the mip
    // levels stopped short of the chain's end.
    EXPECT_NE(aul.back(), 0u);
  }
}

// A stored size past the longest chain is refused when the file is read,
// before its levels are rebuilt.
TEST_F(TextureLimits, AFileWithASideBeyondTheLongestChainIsRefused) {
  const std::vector<ULONG> aul = Ramp(256 * 256, 0xFF);
  // The first two shapes ask for 65536 pixels, exactly what is packed, so they can only be refused
  // for their side. The third has a side right at the limit and must still load.
  const struct {
    const char *strName;
    PIX pixW, pixH;
    BOOL bLoads;
  } acase[] = {
      {"wide.tex", 65536, 1, FALSE},
      {"tall.tex", 1, 65536, FALSE},
      {"widest.tex", IMG_MAX_CHAIN_SIDE, 2, TRUE},
  };
  for (const auto &c : acase) {
    // The packed top level holds as many pixels as the shape asks for.
    CStaticTexture *ptex = RawTexture(256, 256, TXF_RGBA8, TXF_MIPMAPS, aul);
    // Packed as 256 x 256 first; the flag and the two fields set next give the same bytes another
    // shape without repacking them.
    texPackContent(ptex);
    ptex->SetFlags(TXF_DONTPACK);
    ptex->tx_pixWidth = c.pixW;
    ptex->tx_pixHeight = c.pixH;
    const std::string strError = LoadError(Save(ptex, c.strName));
    if (c.bLoads) {
      EXPECT_EQ(strError, "") << c.strName;
    } else {
      EXPECT_NE(strError.find("Texture content does not match its size; please recreate!"), std::string::npos)
          << c.strName << ": " << strError;
    }
  }
}

// Textures are made and ended on the loader thread while the main thread
// reads the list: the list itself stays whole (the textures read are not
// touched, another thread may end them).
TEST_F(TextureResource, TheListIsWalkedWhileAnotherThreadMakesTextures) {
  constexpr INDEX CT_ROUNDS = 2000;
  const INDEX ctBefore = texGetTextureList().Count();
  // Atomic because one thread sets it while the other polls it, with no lock around either.
  std::atomic<BOOL> bDone{FALSE};
  std::thread th([&] {
    // Both textures end with each round, so the list grows and shrinks by two throughout the
    // walks.
    for (INDEX i = 0; i < CT_ROUNDS; i++) {
      Ptr<CStaticTexture> ptexA = NewTexture();
      Ptr<CStaticTexture> ptexB = NewTexture();
    }
    bDone = TRUE;
  });
  INDEX ctSeen = 0;
  // The body runs at least once, so the list is walked even if the other thread has finished by
  // then.
  do {
    for (INDEX i = 0;; i++) {
      // A null result marks the end of the list. Asking for one entry at a time avoids relying on
      // a count that the other thread may change in between.
      CTexture *ptex = texGetListedTexture(i);
      if (ptex == nullptr) break;
      ctSeen++;
    }
  } while (!bDone);
  // The count can be compared only after the join, when no texture of the thread is left.
  th.join();
  EXPECT_GE(ctSeen, ctBefore);
  EXPECT_EQ(texGetTextureList().Count(), ctBefore);
}
