/*
 * Finds or makes the small texture that shows a resource path. A request goes from guiGetThumbnail
 * to CThumbnailsBase::GetThumbnail, which asks guiFindThumbnailSource for an image, looks up the
 * record of the image's folder, and there looks for a thumbnail of that image. When none fits and
 * the preferences allow it, one is cut from the image and added to the record. Cache, listings and
 * the count of loaded bytes live in one shared state that guiFreeThumbnailCache resets. Thumbnails
 * belong to their folder record and folder records to the cache, so trimming or freeing deletes
 * them.
 */
#include "gui/dialogs/resources/thumbnail_cache.h"

#include <algorithm>
#include <vector>

#include "core/errors/exception.h"
#include "core/files/file_queries.h"
#include "core/files/stream.h"
#include "core/format/print.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/meta/files/object_files.h"
#include "core/meta/types/create_by_type.h"
#include "core/meta/types/declare.h"
#include "core/paths/paths.h"
#include "core/resources/resource.h"
#include "core/resources/stock.h"
#include "core/resources/stock_free.h"
#include "core/text/compare.h"
#include "core/text/hash.h"
#include "core/time/timer.h"
#include "engine/render/texture_obtain.h"
#include "gui/dialogs/resources/thumbnails_preferences.h"
#include "platform/textures/base_texture.h"

using QuorvelEngine::CException;

namespace {
// One line of a listing. The key is compared with the whole resource path, ignoring case; the
// image and the name are what guiFindThumbnailSource then hands out.
struct ListingEntry {
  CString le_strKey;
  CString le_strImage;
  CString le_strUserName;
};

struct ListingRecord {
  CString lr_strFile;
  std::vector<ListingEntry> lr_aleEntries;
};

struct ThumbnailState {
  CThumbnailsBase *ts_ptbb = nullptr;
  std::vector<ListingRecord> ts_alrListings;
  // Image bytes loaded since the stock was last freed: in 64 bits, so that
  // it reaches a limit of 4096 megabytes or more.
  UQUAD ts_uqStockBytes = 0;
};

// Made on first use and kept to the end of the program (or a free), so
// that nothing of it outlives the engine heap in a static destructor.
ThumbnailState &State(void) {
  static ThumbnailState *pts = new ThumbnailState;
  return *pts;
}

// A power of two has a single bit set, which pix - 1 clears: 128 & 127 is 0, but 96 & 95 is 64.
// Zero and negative sizes are refused first.
BOOL IsPowerOfTwo(PIX pix) { return pix > 0 && (pix & (pix - 1)) == 0; }

BOOL SameText(const char *strA, const char *strB) { return strCompareNoCase(strA, strB) == 0; }

// Every line of the listing that holds three quoted strings; others are
// skipped.
void ReadListing(ListingRecord &lr) {
  try {
    CStream strm;
    strm.Open(lr.lr_strFile.Text(), "r");
    strm.DetectTextEncoding();
    while (!strm.IsAtEOF()) {
      const CString strLine = strm.ReadLine();
      if (strLine.IsEmpty() || strHasPrefixExact(strLine.Text(), "//")) continue;
      // The scan ends early, and well, where the line does: a quote, which
      // no quoted string holds, tells that the third string never came.
      ListingEntry le;
      le.le_strUserName = "\"";
      if (strScanF(strLine.Text(), "%1 %2 %3", strFmt(&le.le_strKey, "q"), strFmt(&le.le_strImage, "q"),
                   strFmt(&le.le_strUserName, "q")) < 0 ||
          le.le_strUserName == "\"") {
        continue;
      }
      lr.lr_aleEntries.push_back(le);
    }
  } catch (const CException &ex) {
    // The entries read before the failure stay. The record is already in the list, so the file is
    // not read again until the cache is freed.
    conWarning("%1\n", ex.GetMessage());
  }
}

// The listing of the file, read on first use; null while the file is
// missing, so that it is looked for again.
ListingRecord *FindListing(const CString &strListing) {
  // The pointer returned goes into this vector, and a listing added later may move its records.
  // Use it before the next call and do not keep it.
  std::vector<ListingRecord> &alr = State().ts_alrListings;
  for (ListingRecord &lr : alr) {
    if (SameText(lr.lr_strFile.Text(), strListing.Text())) return &lr;
  }
  if (!filFileExists(strListing.Text())) return nullptr;
  alr.push_back(ListingRecord{strListing, {}});
  ReadListing(alr.back());
  return &alr.back();
}

// The stored record, when the file holds one.
CThumbnailsDirectory *ReadStoredDirectory(const CString &strFile) {
  if (!filFileExists(strFile.Text())) return nullptr;
  CMetaPointer mp;
  try {
    mp = mdLoadObjectFromFile(strFile.Text());
  } catch (const CException &) {
    return nullptr;
  }
  // The type must match exactly for the cast below. An object of another type was created by the
  // load all the same, so it is deleted here.
  if (mp.mp_pvObject == nullptr || mp.mp_pdtType != mdGetType<CThumbnailsDirectory>()) {
    if (mp.IsValid()) mdDeleteObject(mp.mp_pdtType, mp.mp_pvObject);
    return nullptr;
  }
  return static_cast<CThumbnailsDirectory *>(mp.mp_pvObject);
}

// The pixels of the thumbnail: level L of the image's mip chain. An image
// without mipmaps has only level 0 to read, so every 2^L-th texel of every
// 2^L-th row of it stands in for level L.
void CutLevel(CTexture *ptex, const ULONG *pulPixels, PIX pixWidth, PIX pixHeight, INDEX iLevel, PIX pixThumbWidth,
              PIX pixThumbHeight, ULONG *pulThumb) {
  if (ptex->HasMipmaps()) {
    // The size of the levels before iLevel is where that level starts; it is in bytes, and four of
    // them make one RGBA8 pixel.
    const SQUAD sqOffset = texGetMipmapsSize(iLevel, pixWidth, pixHeight, 1, GFX_RGBA8) / 4;
    std::copy(pulPixels + sqOffset, pulPixels + sqOffset + SQUAD(pixThumbWidth) * pixThumbHeight, pulThumb);
    return;
  }
  for (PIX y = 0; y < pixThumbHeight; y++) {
    // With a width of 512 and level 2, thumbnail pixel (3, 1) is read from row 4, column 12, which
    // is index 4 * 512 + 12 = 2060. The shift is done in 64 bits.
    const ULONG *pulRow = pulPixels + (SQUAD(y) << iLevel) * pixWidth;
    for (PIX x = 0; x < pixThumbWidth; x++) pulThumb[SQUAD(y) * pixThumbWidth + x] = pulRow[SQUAD(x) << iLevel];
  }
}
}  // namespace

// ---- folder records

CThumbnailsDirectory::CThumbnailsDirectory(void) { tbd_ctbnThumbnails.SetGrowStep(16); }

CThumbnailsDirectory::~CThumbnailsDirectory(void) {
  // The container holds plain pointers, so each thumbnail is deleted by hand before the container
  // is emptied.
  for (INDEX i = 0; i < tbd_ctbnThumbnails.Count(); i++) mdDeleteObjectOf(tbd_ctbnThumbnails[i]);
  tbd_ctbnThumbnails.Clear();
}

Time CThumbnailsDirectory::GetLastUseTime(void) const {
  Time tmLast(0);
  for (INDEX i = 0; i < tbd_ctbnThumbnails.Count(); i++) {
    tmLast.value = std::max(tmLast.value, tbd_ctbnThumbnails[i]->tbn_tmLastUsed.value);
  }
  return tmLast;
}

SQUAD CThumbnailsDirectory::GetTextureMemory(void) const {
  SQUAD sqBytes = 0;
  for (INDEX i = 0; i < tbd_ctbnThumbnails.Count(); i++) {
    CTexture *ptex = tbd_ctbnThumbnails[i]->tbn_ptxTexture.Get();
    // A thumbnail without a texture adds nothing.
    if (ptex != nullptr) sqBytes += ptex->GetUsedMemory();
  }
  return sqBytes;
}

// ---- the cache

CThumbnailsBase::CThumbnailsBase(void) { tbnb_ctbdThumbnailDirectories.SetGrowStep(16); }

CThumbnailsBase::~CThumbnailsBase(void) {
  for (INDEX i = 0; i < tbnb_ctbdThumbnailDirectories.Count(); i++) mdDeleteObjectOf(tbnb_ctbdThumbnailDirectories[i]);
  tbnb_ctbdThumbnailDirectories.Clear();
}

// A linear search for the smallest last use. A folder without thumbnails reports time 0 and so
// goes before one used later than that.
void CThumbnailsBase::EvictOldestDirectory(void) {
  CDynamicContainer<CThumbnailsDirectory> &ctbd = tbnb_ctbdThumbnailDirectories;
  if (ctbd.Count() == 0) return;
  INDEX iOldest = 0;
  SQUAD sqOldest = ctbd[0]->GetLastUseTime().value;
  for (INDEX i = 1; i < ctbd.Count(); i++) {
    const SQUAD sq = ctbd[i]->GetLastUseTime().value;
    if (sq < sqOldest) {
      sqOldest = sq;
      iOldest = i;
    }
  }
  CThumbnailsDirectory *ptbd = ctbd[iOldest];
  // Taken out of the container before it is deleted, so that the cache never lists a deleted
  // folder.
  ctbd.RemoveSlot(iOldest);
  mdDeleteObjectOf(ptbd);
}

CThumbnail *CThumbnailsBase::GetThumbnail(const char *strResourcePath) {
  CThumbnailsPreferences *ptbnp = guiGetThumbnailsPreferences();
  if (ptbnp == nullptr || !ptbnp->tbnp_bUseThumbnails) return nullptr;
  CString strImage, strUserName;
  guiFindThumbnailSource(strResourcePath, strImage, strUserName);
  if (strImage.IsEmpty()) return nullptr;

  const Time tmNow = timGetCurrentTime();
  // Records are grouped by the folder of the image, which may differ from the folder of the
  // resource.
  const CString strDir = strGetPath(strImage.Text());
  const ULONG ulHash = strHashNoCase(strDir.Text());
  CThumbnailsDirectory *ptbd = nullptr;
  INDEX ctCollisions = 0;
  for (INDEX i = 0; i < tbnb_ctbdThumbnailDirectories.Count(); i++) {
    CThumbnailsDirectory *ptbdAt = tbnb_ctbdThumbnailDirectories[i];
    // The hash is a quick filter; the text decides. Folders that share the hash but differ in name
    // are counted, and the count becomes part of the record's file name.
    if (ptbdAt->tbd_ulHash != ulHash) continue;
    if (SameText(ptbdAt->tbd_strDir.Text(), strDir.Text())) {
      ptbd = ptbdAt;
      break;
    }
    ctCollisions++;
  }
  const BOOL bNewDirectory = ptbd == nullptr;
  if (bNewDirectory) {
    // A hash of 0x12345678 with one other folder already sharing it gives "12345678_0001.dtb".
    const CString strRecord = CString(GUI_THUMBNAILS_FOLDER) +
                              strPrintF("%1_%2", strFmt(ulHash, "08x"), strFmt(ULONG(ctCollisions), "04x")) + ".dtb";
    ptbd = ReadStoredDirectory(strRecord);
    if (ptbd == nullptr) {
      ptbd = mdCreateObjectOf<CThumbnailsDirectory>();
      ptbd->tbd_ulHash = ulHash;
      ptbd->tbd_strDir = strDir;
      ptbd->tbd_strHashFileName = strRecord;
    }
    // The record joins the cache before a thumbnail is known to exist. If none can be made, it
    // stays as an empty folder.
    tbnb_ctbdThumbnailDirectories.Add(ptbd);
  }

  CDynamicContainer<CThumbnail> &ctbn = ptbd->tbd_ctbnThumbnails;
  for (INDEX i = 0; i < ctbn.Count(); i++) {
    CThumbnail *ptbn = ctbn[i];
    if (!SameText(ptbn->tbn_strFile.Text(), strImage.Text())) continue;
    Time tmFile;
    try {
      tmFile = filGetFileTime_t(strImage.Text());
    } catch (const CException &ex) {
      conError("%1\n", ex.GetMessage());
      // Without a file time the stored thumbnail cannot be checked, so it is not given out.
      continue;
    }
    // Any difference in time counts, also an older file. With automatic caching off, the outdated
    // thumbnail is kept and given out, since no new one could replace it.
    if (tmFile.value != ptbn->tbn_tmFileTime.value && ptbnp->tbnp_bAutoCache) {
      ctbn.RemoveSlot(i);
      mdDeleteObjectOf(ptbn);
      break;
    }
    // Stamped before the trim, which judges the age of a folder by its latest stamp.
    ptbn->tbn_tmLastUsed = tmNow;
    if (bNewDirectory) guiTrimThumbnailCache();
    return ptbn;
  }

  if (!ptbnp->tbnp_bAutoCache) return nullptr;
  try {
    Ptr<CTexture> ptex = texObtainTexture(strImage.Text(), "");
    if (ptex.Get() == nullptr) return nullptr;
    const PIX pixWidth = ptex->GetWidth();
    const PIX pixHeight = ptex->GetHeight();
    // Other sizes get no thumbnail; the halving below then divides evenly until a side reaches one
    // pixel.
    if (!IsPowerOfTwo(pixWidth) || !IsPowerOfTwo(pixHeight)) return nullptr;
    const CString strInfo = ptex->GetInfoText();
    const ULONG *pulPixels = ptex->GetPixels(TRUE);
    if (pulPixels == nullptr) return nullptr;
    // A size below one pixel asks for no reduction.
    const PIX pixSize = ptbnp->tbnp_pixThumbSize;
    // Finds the largest level whose larger side is not below the wanted size. For 512 x 256 and a
    // size of 128 the ratio is 4 and the level 2, which gives 128 x 64. For a size of 100 the
    // ratio is 5 and the level again 2. An image smaller than the size has ratio 0 and is copied
    // at level 0.
    const PIX pixRatio = pixSize > 0 ? std::max(pixWidth, pixHeight) / pixSize : 0;
    INDEX iLevel = 0;
    while ((pixRatio >> (iLevel + 1)) > 0) iLevel++;
    // The shorter side of a narrow image may shift down to 0: 1024 x 2 at level 3 becomes 128 x 1.
    const PIX pixThumbWidth = std::max<PIX>(pixWidth >> iLevel, 1);
    const PIX pixThumbHeight = std::max<PIX>(pixHeight >> iLevel, 1);
    const Time tmFile = filGetFileTime_t(strImage.Text());

    ULONG *pulThumb = static_cast<ULONG *>(memAllocateRaw(size_t(SQUAD(pixThumbWidth) * pixThumbHeight * 4)));
    CutLevel(ptex.Get(), pulPixels, pixWidth, pixHeight, iLevel, pixThumbWidth, pixThumbHeight, pulThumb);
    CBaseTexture *ptexThumb = new (mdGetType<CBaseTexture>()) CBaseTexture;
    // Holds a reference from here on, so that the new texture has an owner before the thumbnail
    // takes it over.
    Ptr<CTexture> ptexKeep(ptexThumb);
    // Kept as 32-bit pixels: the software renderer compresses nothing,
    // and a block-compressed thumbnail would come out black.
    ptexThumb->Create(pixThumbWidth, pixThumbHeight, ptex->HasAlpha() ? TXF_RGBA8 : TXF_RGB8,
                      TXF_MIPMAPS | TXF_FASTDXTC);
    ptexThumb->SetPixels(pulThumb);
    memFreeRaw(pulThumb);

    CThumbnail *ptbn = mdCreateObjectOf<CThumbnail>();
    ptbn->tbn_strFile = strImage;
    ptbn->tbn_ptxTexture = ptexKeep;
    ptbn->tbn_strInfo = strInfo;
    ptbn->tbn_strUserName = strUserName;
    ptbn->tbn_tmFileTime = tmFile;
    ptbn->tbn_tmLastUsed = tmNow;
    ctbn.Add(ptbn);
    ptbd->tbd_bChanged = 1;
    // The cache is trimmed only when this request brought in a folder, and only after the
    // thumbnail has its time stamp.
    if (bNewDirectory) guiTrimThumbnailCache();

    if (guiCountThumbnailImageBytes(ptex->GetUsedMemory())) {
      // Gives up this function's reference first; while it is held, the image just loaded is still
      // in use and not part of the unused stock.
      ptex = nullptr;
      resFreeUnusedStock();
    }
    return ptbn;
  } catch (const CException &) {
    return nullptr;
  }
}

// ---- free functions

void guiFindThumbnailSource(const char *strResourcePath, CString &strImage, CString &strUserName) {
  strImage.Clear();
  strUserName.Clear();
  CString strFile, strName;
  strSplitAtBar(strResourcePath, strFile, strName);
  if (!strName.IsEmpty()) {
    Ptr<CResource> pres;
    try {
      pres = resObtainResource(mdGetType<CResource>(), strFile.Text(), strName.Text());
    } catch (const CException &ex) {
      conWarning("%1\n", ex.GetMessage());
    }
    // A resource that was named but could not be obtained ends the search; neither the listing nor
    // the file extension is tried.
    if (pres.Get() == nullptr) return;
    strImage = pres->GetThumbnailName();
    strUserName = strName;
    // A resource without a thumbnail image of its own falls through to the listing, with its name
    // kept as the user name.
    if (!strImage.IsEmpty()) return;
  }
  const CString strListing = strGetPath(strFile.Text()) + strGetFileName(strFile.Text()) + ".thl";
  const ListingRecord *plr = FindListing(strListing);
  if (plr != nullptr) {
    for (const ListingEntry &le : plr->lr_aleEntries) {
      if (!SameText(le.le_strKey.Text(), strResourcePath)) continue;
      strImage = le.le_strImage;
      strUserName = le.le_strUserName;
      return;
    }
  }
  const CString strExt = strGetFileExt(strResourcePath);
  // The last resort: a texture or TGA file shows itself.
  if (SameText(strExt.Text(), ".tex") || SameText(strExt.Text(), ".tga")) strImage = strResourcePath;
}

CThumbnail *guiGetThumbnail(const char *strResourcePath) {
  ThumbnailState &ts = State();
  // The cache is made by the first request, even if that request yields no thumbnail.
  if (ts.ts_ptbb == nullptr) ts.ts_ptbb = mdCreateObjectOf<CThumbnailsBase>();
  return ts.ts_ptbb->GetThumbnail(strResourcePath);
}

CThumbnailsBase *guiGetThumbnailCache(void) { return State().ts_ptbb; }

SQUAD guiGetThumbnailsMemory(void) {
  CThumbnailsBase *ptbb = State().ts_ptbb;
  if (ptbb == nullptr) return 0;
  SQUAD sqBytes = 0;
  for (INDEX i = 0; i < ptbb->tbnb_ctbdThumbnailDirectories.Count(); i++) {
    sqBytes += ptbb->tbnb_ctbdThumbnailDirectories[i]->GetTextureMemory();
  }
  return sqBytes;
}

BOOL guiCountThumbnailImageBytes(SQUAD sqBytes) {
  CThumbnailsPreferences *ptbnp = guiGetThumbnailsPreferences();
  if (ptbnp == nullptr) return FALSE;
  ThumbnailState &ts = State();
  // Compared in 64 bits too: a limit of 4096 megabytes or more would wrap
  // to a few bytes in 32 and free the stock at every image.
  ts.ts_uqStockBytes += UQUAD(std::max(sqBytes, SQUAD(0)));
  // The limit itself does not trigger: with 128 megabytes set, 134217728 bytes return FALSE and
  // one more returns TRUE. Negative sizes were counted as 0 above.
  if (ts.ts_uqStockBytes <= UQUAD(ptbnp->tbnp_ctMegsToFreeStock) * TBN_MEGABYTE) return FALSE;
  ts.ts_uqStockBytes = 0;
  return TRUE;
}

void guiTrimThumbnailCache(void) {
  CThumbnailsBase *ptbb = State().ts_ptbb;
  CThumbnailsPreferences *ptbnp = guiGetThumbnailsPreferences();
  if (ptbb == nullptr || ptbnp == nullptr) return;
  // Widened before the multiplication, so that a limit of 4096 megabytes or more does not wrap in
  // 32 bits.
  const SQUAD sqLimit = SQUAD(ptbnp->tbnp_ulMaxCachedMemory) * TBN_MEGABYTE;
  // The memory is summed anew after each eviction. One folder is left alone even when it exceeds
  // the limit by itself.
  while (ptbb->tbnb_ctbdThumbnailDirectories.Count() > 1 && guiGetThumbnailsMemory() > sqLimit) {
    ptbb->EvictOldestDirectory();
  }
}

void guiFreeThumbnailCache(void) {
  ThumbnailState &ts = State();
  // Deletes the folders and their thumbnails too, so pointers from guiGetThumbnail are invalid
  // afterwards.
  mdDeleteObjectOf(ts.ts_ptbb);
  ts.ts_ptbb = nullptr;
  ts.ts_alrListings.clear();
  ts.ts_uqStockBytes = 0;
}

// The members listed are the ones the type system knows. The time of last use is left out, so a
// record read from a file brings none along. SMF_OWNED marks the containers whose objects the
// destructors above delete.
MD_DECLARATIONS(DovuvaDuz) {
  MD_STRUCT(CThumbnail, 1)
    MD_MEMBER(CString, tbn_strFile, 1, 0)
    MD_MEMBER(Ptr<CTexture>, tbn_ptxTexture, 2, 0)
    MD_MEMBER(CString, tbn_strInfo, 3, 0)
    MD_MEMBER(Time, tbn_tmFileTime, 4, 0)
    MD_MEMBER(CString, tbn_strUserName, 5, 0)
  MD_END_CLASS()
  MD_STRUCT(CThumbnailsDirectory, 1)
    MD_MEMBER(CDynamicContainer<CThumbnail>, tbd_ctbnThumbnails, 1, SMF_OWNED)
    MD_MEMBER(CString, tbd_strDir, 2, 0)
    MD_MEMBER(ULONG, tbd_ulHash, 3, 0)
    MD_MEMBER(CString, tbd_strHashFileName, 4, 0)
    MD_MEMBER(ULONG, tbd_bChanged, 5, 0)
  MD_END_CLASS()
  MD_STRUCT(CThumbnailsBase, 1)
    MD_MEMBER(CDynamicContainer<CThumbnailsDirectory>, tbnb_ctbdThumbnailDirectories, 1, SMF_OWNED)
  MD_END_CLASS()
}
