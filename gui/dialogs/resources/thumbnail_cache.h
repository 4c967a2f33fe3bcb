#pragma once
// The thumbnail cache: small textures that show files and resources in the
// resource browser's thumbnail views. For a resource path it chooses the
// image that shows it (the resource's own thumbnail image, an entry of a
// ".thl" listing beside the resource file, or the file itself when it is a
// texture or a TGA image), cuts a reduced copy from one of the image's mip
// levels and keeps it grouped with the other thumbnails of the image's
// folder. Folders used longest ago are dropped when the thumbnails' textures
// take more memory than the preferences allow. Folder records stored as
// ".dtb" files in "Temp/ThumbnailsCache/" are read when present. GUI thread
// only.

#include "core/containers/dynamic_container.h"
#include "core/meta/types/type_variable.h"
#include "core/objects/ptr.h"
#include "core/strings/string.h"
#include "core/time/time.h"
#include "platform/textures/texture.h"

constexpr const char *GUI_THUMBNAILS_FOLDER = "Temp/ThumbnailsCache/";

class CThumbnail {
public:
  CString tbn_strFile;           // the image the thumbnail was cut from
  Ptr<CTexture> tbn_ptxTexture;  // the small texture
  CString tbn_strInfo;           // the image's description then
  Time tbn_tmFileTime;           // the image's file time then
  CString tbn_strUserName;       // the name given with the image; may be empty
  Time tbn_tmLastUsed;           // when last given out; not stored
};

// The thumbnails of the images of one folder.
class CThumbnailsDirectory {
public:
  CDynamicContainer<CThumbnail> tbd_ctbnThumbnails;  // owned
  CString tbd_strDir;                                // the images' folder, ending in "/"
  ULONG tbd_ulHash = 0;                              // the folder's hash, ASCII case ignored
  CString tbd_strHashFileName;                       // the record's ".dtb" file
  ULONG tbd_bChanged = 1;                            // set whenever a thumbnail is added

  CThumbnailsDirectory(void);
  ~CThumbnailsDirectory(void);
  CThumbnailsDirectory(const CThumbnailsDirectory &) = delete;
  CThumbnailsDirectory &operator=(const CThumbnailsDirectory &) = delete;

  // The latest use of its thumbnails; 0 without any.
  Time GetLastUseTime(void) const;
  // Bytes of its thumbnails' textures.
  SQUAD GetTextureMemory(void) const;
};

class CThumbnailsBase {
public:
  CDynamicContainer<CThumbnailsDirectory> tbnb_ctbdThumbnailDirectories;  // owned, in order of creation

  CThumbnailsBase(void);
  ~CThumbnailsBase(void);
  CThumbnailsBase(const CThumbnailsBase &) = delete;
  CThumbnailsBase &operator=(const CThumbnailsBase &) = delete;

  // The thumbnail of a resource path (a file, or a file, "|" and a resource
  // name), found or made; null when there is none.
  CThumbnail *GetThumbnail(const char *strResourcePath);
  // Drops the folder used longest ago (the first of equals) with its
  // thumbnails; the last folder takes its place.
  void EvictOldestDirectory(void);
};

// The cache's thumbnail for the resource path, or null. The cache keeps it;
// a caller that keeps the texture takes its own reference.
CThumbnail *guiGetThumbnail(const char *strResourcePath);
// The image that shows the resource path and the name given with it; both
// empty when there is none.
void guiFindThumbnailSource(const char *strResourcePath, CString &strImage, CString &strUserName);
// Drops folders, used longest ago first, while the thumbnails take more than
// the preferences allow; the last folder always stays.
void guiTrimThumbnailCache(void);
// Bytes of all the thumbnails' textures.
SQUAD guiGetThumbnailsMemory(void);
// Counts the bytes of an image loaded to make a thumbnail. TRUE when the
// images counted since the stock was last freed passed the preferred
// megabytes: the count starts again, and the caller frees the stock.
BOOL guiCountThumbnailImageBytes(SQUAD sqBytes);
// The cache while it exists; null before the first request.
CThumbnailsBase *guiGetThumbnailCache(void);
// Forgets the cache, the listings read and the count of images loaded; the
// next request starts afresh.
void guiFreeThumbnailCache(void);
