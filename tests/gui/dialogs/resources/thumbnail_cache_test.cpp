/*
 * Checks the thumbnail cache through guiGetThumbnail, using TGA images written under a temporary
 * virtual root. Most tests write images, set a preference through tf_ptbnp, ask for a path and
 * then inspect the returned thumbnail or the cache's list of folders. The cache outlives a single
 * test, so the fixture empties it on both sides of each one; a test that replaces a stored record
 * or wants a fresh start frees the cache itself in between. The last tests turn to the byte count
 * that decides when the stock is freed.
 */
#include <chrono>
#include <filesystem>
#include <string>

#include "core/meta/files/object_files.h"
#include "core/meta/types/create_by_type.h"
#include "core/files/file_queries.h"
#include "core/format/print.h"
#include "core/resources/stock.h"
#include "core/text/compare.h"
#include "core/text/hash.h"
#include "engine/render/texture_obtain.h"
#include "platform/textures/base_texture.h"
#include "tests/gui/dialogs/resources/thumbnail_fixture.h"

namespace {
class Thumbnail : public ThumbnailFixture {
protected:
  // Pushes the file's time a minute on, as a later save would.
  void Touch(const std::string &strFile) {
    // std::filesystem needs the real path, not the virtual one the gui functions take. Adding to
    // the file's own time, instead of writing the present one, makes the change certain even
    // within one tick of the file system's clock.
    const std::filesystem::path path = af_tt.Path(strFile);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::minutes(1));
  }
  // A null thumbnail gives a null texture, so one ASSERT_NE on the result covers both a missing
  // thumbnail and one without a texture.
  static CTexture *TextureOf(CThumbnail *ptbn) { return ptbn != nullptr ? ptbn->tbn_ptxTexture.Get() : nullptr; }
};

// Colours are 0xAARRGGBB: the shift brings red to the low byte and the cast drops the alpha above
// it. TF_RED, 0xFFFF0000, becomes 0xFFFF and then 0xFF.
UBYTE Red(ULONG ul) { return UBYTE(ul >> 16); }
UBYTE Blue(ULONG ul) { return UBYTE(ul); }

// Red in every fourth column, blue elsewhere: level 2 of its mip chain is a
// blend, while every fourth texel of level 0 is red.
uint32_t Stripes(int x, int) { return x % 4 == 0 ? TF_RED : TF_BLUE; }
}  // namespace

TEST_F(Thumbnail, AThumbnailIsCutFromTheMipLevelNearestTheSize) {
  struct Case {
    int iWidth, iHeight;
    BOOL bMipmaps;
    PIX pixWidth, pixHeight;  // 0: none
    BOOL bBlend;              // the pixels come from a level of the chain
  };
  // clang-format off
  const Case acase[] = {
    {512, 256, TRUE,  128, 64,  TRUE},   // level 2
    {64,  64,  TRUE,  64,  64,  FALSE},  // level 0
    {300, 256, TRUE,  0,   0,   FALSE},  // no power of two
    {512, 512, FALSE, 128, 128, FALSE},  // no levels: level 0 sampled
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(testing::Message() << c.iWidth << " x " << c.iHeight << (c.bMipmaps ? "" : " without mipmaps"));
    // Width and mipmap flag go into the folder name, so the two cases 512 wide get separate files
    // and neither finds the other's texture or thumbnail.
    const std::string strFile = "Images" + std::to_string(c.iWidth) + std::to_string(c.bMipmaps) + "/Image.tga";
    WriteImage(strFile, c.iWidth, c.iHeight, Stripes);
    // Held until the end of the round: the case without mipmaps counts on the cache meeting this
    // loaded object, with its flag cleared, and not a fresh load.
    Ptr<CTexture> ptex = texObtainTexture(strFile.c_str(), "");
    if (!c.bMipmaps) static_cast<CBaseTexture *>(ptex.Get())->ClearFlags(TXF_MIPMAPS);
    CThumbnail *ptbn = guiGetThumbnail(strFile.c_str());
    // An expected width of 0 stands for no thumbnail, and the checks further down would
    // dereference it.
    if (c.pixWidth == 0) {
      EXPECT_EQ(ptbn, nullptr);
      continue;
    }
    ASSERT_NE(TextureOf(ptbn), nullptr);
    CTexture *ptexThumb = TextureOf(ptbn);
    EXPECT_EQ(ptexThumb->GetWidth(), c.pixWidth);
    EXPECT_EQ(ptexThumb->GetHeight(), c.pixHeight);
    EXPECT_EQ(ptbn->tbn_strFile, strFile.c_str());
    // The image's description, read before its pixels were.
    EXPECT_TRUE(strHasPrefix(ptbn->tbn_strInfo.Text(), strPrintF("%1x%2 (", c.iWidth, c.iHeight).Text()));
    const ULONG ulFirst = ptexThumb->GetPixels(TRUE)[0];
    // A level 2 texel averages four columns, one red and three blue: roughly 255 / 4 = 64 of red
    // and 191 of blue, well clear of both bounds.
    if (c.bBlend) {
      EXPECT_GT(Red(ulFirst), 20);
      EXPECT_GT(Blue(ulFirst), 100);
    } else if (c.pixWidth < c.iWidth) {
      // Sampling level 0 from 512 down to 128 steps four texels at a time, so it lands on columns
      // 0, 4, 8, which are red without any blue. The 64 x 64 case is not reduced and skips both
      // branches.
      EXPECT_GT(Red(ulFirst), 200);
      EXPECT_LT(Blue(ulFirst), 50);
    }
  }
}

TEST_F(Thumbnail, NoneIsGivenWhileThumbnailsAreOffEvenWhenCached) {
  WriteImage("Images/Image.tga", 64, 64, TF_GREEN);
  ASSERT_NE(guiGetThumbnail("Images/Image.tga"), nullptr);
  // Switched off after a successful lookup, so the null that follows can't come from an image that
  // failed to load.
  tf_ptbnp->tbnp_bUseThumbnails = FALSE;
  EXPECT_EQ(guiGetThumbnail("Images/Image.tga"), nullptr);
  tf_ptbnp->tbnp_bUseThumbnails = TRUE;
  EXPECT_NE(guiGetThumbnail("Images/Image.tga"), nullptr);
}

TEST_F(Thumbnail, WithoutCachingOnDemandThumbnailsAreOnlyFound) {
  WriteImage("Images/Image.tga", 64, 64, TF_GREEN);
  WriteImage("Images/Other.tga", 64, 64, TF_GREEN);
  CThumbnail *ptbn = guiGetThumbnail("Images/Image.tga");
  ASSERT_NE(ptbn, nullptr);
  // Copied before the renewal, because the old thumbnail may be gone or rewritten afterwards.
  const Time tmMade = ptbn->tbn_tmFileTime;
  Touch("Images/Image.tga");

  tf_ptbnp->tbnp_bAutoCache = FALSE;
  // With caching on demand off, a lookup neither makes nor renews: the outdated entry comes back
  // as the same pointer, and the image not asked for before gives null.
  EXPECT_EQ(guiGetThumbnail("Images/Image.tga"), ptbn) << "a changed image keeps its thumbnail";
  EXPECT_EQ(guiGetThumbnail("Images/Other.tga"), nullptr);

  tf_ptbnp->tbnp_bAutoCache = TRUE;
  CThumbnail *ptbnRenewed = guiGetThumbnail("Images/Image.tga");
  ASSERT_NE(ptbnRenewed, nullptr);
  EXPECT_NE(ptbnRenewed->tbn_tmFileTime.value, tmMade.value);
  // Renewing must replace the entry. A second one for the same file would make this 2.
  EXPECT_EQ(guiGetThumbnailCache()->tbnb_ctbdThumbnailDirectories[0]->tbd_ctbnThumbnails.Count(), 1);
}

TEST_F(Thumbnail, ListingsNameTheImageOfAPath) {
  af_tt.WriteFile("Models/Crate.mdl", "model");
  // The reader has to pass a commented line, an empty one and one with two strings instead of
  // three, then match the path without regard to case. Of two complete matches the first wins, so
  // "Images/Later.tga" must not appear.
  af_tt.WriteFile("Models/Crate.thl",
                  "// \"Models/Crate.mdl\" \"Images/Wrong.tga\" \"Comment\"\n"
                  "\n"
                  "\"Models/Crate.mdl\" \"Images/Damaged.tga\"\n"
                  "\"MODELS/CRATE.MDL\" \"Images/Crate.tga\" \"Wooden crate\"\n"
                  "\"Models/Crate.mdl\" \"Images/Later.tga\" \"Later\"\n");
  struct Case {
    const char *strPath;
    const char *strImage;
    const char *strUserName;
  };
  // clang-format off
  const Case acase[] = {
    {"Models/Crate.mdl",  "Images/Crate.tga",  "Wooden crate"},
    {"Models/crate.MDL",  "Images/Crate.tga",  "Wooden crate"},
    {"Models/Barrel.mdl", "",                  ""},  // no listing
    {"Models/Crate.tex",  "Models/Crate.tex",  ""},  // listed nowhere: a texture shows itself
    {"Models/Plank.TGA",  "Models/Plank.TGA",  ""},
  };
  // clang-format on
  for (const Case &c : acase) {
    SCOPED_TRACE(c.strPath);
    // Both results start out filled to show that they are written even when nothing is found: the
    // barrel has to come back with two empty strings.
    CString strImage = "stale", strUserName = "stale";
    guiFindThumbnailSource(c.strPath, strImage, strUserName);
    EXPECT_STREQ(strImage.Text(), c.strImage);
    EXPECT_STREQ(strUserName.Text(), c.strUserName);
  }
  // The image is written only now, as finding the source needs the listing alone while making the
  // thumbnail needs the pixels.
  WriteImage("Images/Crate.tga", 64, 32, TF_GREEN);
  CThumbnail *ptbn = guiGetThumbnail("Models/Crate.mdl");
  ASSERT_NE(ptbn, nullptr);
  EXPECT_STREQ(ptbn->tbn_strUserName.Text(), "Wooden crate");
  EXPECT_STREQ(ptbn->tbn_strFile.Text(), "Images/Crate.tga");
}

// Record files are named after the folder's hash, so folders that collide need a number to stay
// apart. Here 65 * 16 + 66 and 66 * 16 + 50 both give 1106, and the same slash follows.
TEST_F(Thumbnail, FoldersOfOneHashAreNumberedInTheirRecordNames) {
  // "AB/" and "B2/" hash alike: 'A' * 16 + 'B' == 'B' * 16 + '2'.
  ASSERT_EQ(strHashNoCase("AB/"), strHashNoCase("B2/"));
  WriteImage("AB/Image.tga", 64, 64, TF_GREEN);
  WriteImage("B2/Image.tga", 64, 64, TF_BLUE);
  ASSERT_NE(guiGetThumbnail("AB/Image.tga"), nullptr);
  ASSERT_NE(guiGetThumbnail("B2/Image.tga"), nullptr);
  ASSERT_NE(guiGetThumbnail("ab/Image.tga"), nullptr) << "the first folder again, another case";
  const CDynamicContainer<CThumbnailsDirectory> &ctbd = guiGetThumbnailCache()->tbnb_ctbdThumbnailDirectories;
  // Three lookups but two folders: "ab/" has to find the entry of "AB/" and not add its own.
  ASSERT_EQ(ctbd.Count(), 2);
  const CString strHash = strPrintF("%1", strFmt(strHashNoCase("AB/"), "08x"));
  EXPECT_EQ(ctbd[0]->tbd_strHashFileName, "Temp/ThumbnailsCache/" + strHash + "_0000.dtb");
  EXPECT_EQ(ctbd[1]->tbd_strHashFileName, "Temp/ThumbnailsCache/" + strHash + "_0001.dtb");
  EXPECT_EQ(ctbd[1]->tbd_strDir, "B2/");
}

TEST_F(Thumbnail, TrimmingDropsTheOldestFolderButNeverTheLast) {
  // With a limit of 0 any thumbnail is over it, so each new folder forces a trim.
  tf_ptbnp->tbnp_ulMaxCachedMemory = 0;
  for (const char *strFolder : {"One", "Two", "Three"})
    WriteImage(std::string(strFolder) + "/Image.tga", 64, 64, TF_GREEN);
  ASSERT_NE(guiGetThumbnail("One/Image.tga"), nullptr);
  const CDynamicContainer<CThumbnailsDirectory> &ctbd = guiGetThumbnailCache()->tbnb_ctbdThumbnailDirectories;
  EXPECT_EQ(ctbd.Count(), 1) << "alone over the limit, and kept";
  EXPECT_GT(guiGetThumbnailsMemory(), 0);
  CThumbnail *ptbn = guiGetThumbnail("Two/Image.tga");
  ASSERT_NE(ptbn, nullptr);
  ASSERT_EQ(ctbd.Count(), 1);
  EXPECT_EQ(ctbd[0]->tbd_strDir, "Two/");
  // The thumbnail just returned must survive the trim its own making caused, or the caller would
  // hold a dangling pointer.
  EXPECT_EQ(ctbd[0]->tbd_ctbnThumbnails[0], ptbn);

  tf_ptbnp->tbnp_ulMaxCachedMemory = 32;
  ASSERT_NE(guiGetThumbnail("Three/Image.tga"), nullptr);
  // "One" was trimmed above and is made anew here, which brings the count to three.
  ASSERT_NE(guiGetThumbnail("One/Image.tga"), nullptr);
  EXPECT_EQ(ctbd.Count(), 3) << "within the limit nothing goes";
}

TEST_F(Thumbnail, StoredFolderRecordsAreReadAndOthersCountAsMissing) {
  WriteImage("Stored/Image.tga", 64, 64, TF_GREEN);
  const ULONG ulHash = strHashNoCase("Stored/");
  const std::string strRecord =
      std::string("Temp/ThumbnailsCache/") + strPrintF("%1", strFmt(ulHash, "08x")).Text() + "_0000.dtb";
  af_tt.MakeFolder("Temp/ThumbnailsCache");
  // A stored record of the folder with the image's thumbnail.
  CThumbnailsDirectory *ptbd =
      static_cast<CThumbnailsDirectory *>(mdCreateObject(mdGetType<CThumbnailsDirectory>()).mp_pvObject);
  ptbd->tbd_strDir = "Stored/";
  ptbd->tbd_ulHash = ulHash;
  ptbd->tbd_strHashFileName = strRecord.c_str();
  CThumbnail *ptbnStored = static_cast<CThumbnail *>(mdCreateObject(mdGetType<CThumbnail>()).mp_pvObject);
  ptbnStored->tbn_strFile = "Stored/Image.tga";
  // No listing gives this name, so meeting it later proves that the entry came from the stored
  // file.
  ptbnStored->tbn_strUserName = "From the record";
  ptbnStored->tbn_tmFileTime = filGetFileTime_t("Stored/Image.tga");
  ptbd->tbd_ctbnThumbnails.Add(ptbnStored);
  mdSaveObjectToFile(strRecord.c_str(), CMetaPointer(mdGetType<CThumbnailsDirectory>(), ptbd));
  mdDeleteObject(mdGetType<CThumbnailsDirectory>(), ptbd);

  // Nothing can be made from the image now, so a thumbnail that is found must have been read from
  // the record.
  tf_ptbnp->tbnp_bAutoCache = FALSE;
  CThumbnail *ptbn = guiGetThumbnail("Stored/Image.tga");
  ASSERT_NE(ptbn, nullptr);
  EXPECT_STREQ(ptbn->tbn_strUserName.Text(), "From the record");

  // Damaged, or holding another type: a new empty record instead.
  CThumbnailsBase *ptbbOther = static_cast<CThumbnailsBase *>(mdCreateObject(mdGetType<CThumbnailsBase>()).mp_pvObject);
  mdSaveObjectToFile(strRecord.c_str(), CMetaPointer(mdGetType<CThumbnailsBase>(), ptbbOther));
  mdDeleteObject(mdGetType<CThumbnailsBase>(), ptbbOther);
  // The order matters: the first round reads the record of another type saved above, and the
  // second overwrites that same file with text.
  for (const BOOL bDamaged : {FALSE, TRUE}) {
    SCOPED_TRACE(bDamaged ? "damaged" : "another type");
    if (bDamaged) af_tt.WriteFile(strRecord, "not a metadata file");
    // The folder is already in memory from the lookup before; without freeing it the changed file
    // would not be read.
    guiFreeThumbnailCache();
    EXPECT_EQ(guiGetThumbnail("Stored/Image.tga"), nullptr);
    const CDynamicContainer<CThumbnailsDirectory> &ctbd = guiGetThumbnailCache()->tbnb_ctbdThumbnailDirectories;
    ASSERT_EQ(ctbd.Count(), 1);
    EXPECT_EQ(ctbd[0]->tbd_ctbnThumbnails.Count(), 0);
    EXPECT_STREQ(ctbd[0]->tbd_strDir.Text(), "Stored/");
    // The empty record keeps number 0000: an unreadable file does not push the folder on to the
    // next name.
    EXPECT_STREQ(ctbd[0]->tbd_strHashFileName.Text(), strRecord.c_str());
  }
}

namespace {
class BrowserSmallFaultsThumbnail : public Thumbnail {};
}  // namespace

// The megabytes that free the stock are counted in 64 bits: 4096 and more
// never wrap to a limit of a few bytes that frees it at every image.
TEST_F(BrowserSmallFaultsThumbnail, AStockLimitOfGigabytesIsNoLimitOfBytes) {
  const struct {
    // With a megabyte of 2^20 bytes, 4096 of them are 2^32, which is 0 in 32 bits, the very limit
    // that the first case shows freeing the stock.
    ULONG ctMegs;
    bool bFreed;
  } acase[] = {{0, true}, {4096, false}, {8192, false}};
  for (const auto &c : acase) {
    SCOPED_TRACE(c.ctMegs);
    guiFreeThumbnailCache();
    tf_ptbnp->tbnp_ctMegsToFreeStock = c.ctMegs;
    const std::string strFile = "Limit" + std::to_string(c.ctMegs) + "/Image.tga";
    WriteImage(strFile, 64, 64, TF_GREEN);
    ASSERT_NE(guiGetThumbnail(strFile.c_str()), nullptr);
    CString strReplaced;
    // An image still found in the stock means that it was not freed after the thumbnail was made.
    EXPECT_EQ(resFindFileInStock(strFile.c_str(), strReplaced) == nullptr, c.bFreed);
  }
}

namespace {
class ThumbnailLimitWide : public Thumbnail {};
}  // namespace

// The images counted towards freeing the stock pass 4 GiB when the limit
// lies beyond it: the count never stops short of it.
TEST_F(ThumbnailLimitWide, TheCountReachesALimitPastFourGigabytes) {
  guiFreeThumbnailCache();
  const SQUAD sqImage = SQUAD(512) * TBN_MEGABYTE;
  for (const ULONG ctMegs : {6000u, 4096u * 3u}) {
    SCOPED_TRACE(ctMegs);
    tf_ptbnp->tbnp_ctMegsToFreeStock = ctMegs;
    // For 6000 this is 11 + 1: eleven images make 5632 megabytes and the twelfth 6144. For 12288
    // it is 24 + 1: 24 images equal the limit exactly and must not free yet.
    const INDEX ctToPass = INDEX(ctMegs / 512u) + 1;
    // The second round shows that counting restarts from zero: at 12288, the 512 megabytes of
    // excess carried over would free the stock one image early.
    for (INDEX iRound = 0; iRound < 2; iRound++) {
      for (INDEX i = 1; i < ctToPass; i++) ASSERT_FALSE(guiCountThumbnailImageBytes(sqImage)) << i;
      // Passed: the stock is freed and counting starts again.
      EXPECT_TRUE(guiCountThumbnailImageBytes(sqImage)) << iRound;
    }
  }
  guiFreeThumbnailCache();
}
