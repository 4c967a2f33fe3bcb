#include "core/files/zip_directory.h"

#include "core/errors/exception.h"
#include "core/format/translate.h"
#include "core/memory/memory.h"

#include <algorithm>
#include <string>

namespace {

// A raw block freed on every way out.
class CRawBlock {
public:
  UBYTE *rb_pub;
  explicit CRawBlock(SLONG ct) : rb_pub((UBYTE *)memAllocateRaw(size_t(ct > 0 ? ct : 1))) {}
  ~CRawBlock(void) { memFreeRaw(rb_pub); }
  CRawBlock(const CRawBlock &) = delete;
  CRawBlock &operator=(const CRawBlock &) = delete;
};

// The highest file offset that entry positions, kept as signed 32-bit
// numbers, can reach.
constexpr SQUAD ZIP_MAX_OFFSET = 0x7FFFFFFF;

// The name without its "." folder steps: some tools write "./Bin/game" for
// the file that everything else calls "Bin/game".
CString WithoutDotSteps(const CHAR *pchName, INDEX ctName) {
  std::string str;
  str.reserve(size_t(ctName));
  INDEX iStep = 0;
  for (INDEX i = 0; i <= ctName; i++) {
    if (i < ctName && pchName[i] != '/') continue;
    const BOOL bDot = i - iStep == 1 && pchName[iStep] == '.';
    if (!bDot) {
      str.append(pchName + iStep, size_t(i - iStep));
      if (i < ctName) str += '/';
    }
    iStep = i + 1;
  }
  return CString(str.data(), INDEX(str.size()));
}

[[noreturn]] void ThrowCorruptDirectory(const CZipArchive &za) {
  excThrowF("%1: Corrupt 'central directory'", za.za_strName);
}

}  // namespace

BOOL zipFindArchive(CZipArchive &za, ZipEndRecord &zer) {
  const SLONG slSize = za.za_psrc->GetSize();
  SLONG slEnd = za.za_slStart == 0 ? slSize : za.za_slStart;
  if (slEnd > slSize || slEnd < 0) slEnd = slSize;
  // The region below the end: positions above this bound hold candidates.
  const SLONG slBound = std::max<SLONG>(slEnd - 20 - ZIP_END_SEARCH_RANGE, 0);
  const SLONG ctBlock = slEnd - slBound;
  if (ctBlock < ZIP_END_SIZE + 1) return FALSE;

  // The record of an archive without a comment ends the file: its tail is
  // read first, and the whole search window (in one read, not a read per
  // position) only when the tail holds no signature. The search runs from
  // the end either way, so both find the same record.
  const SLONG ctTail = std::min<SLONG>(ctBlock, ZIP_END_TAIL_READ);
  CRawBlock rbTail(ctTail);
  za.za_psrc->ReadAt(slEnd - ctTail, rbTail.rb_pub, ctTail);
  SLONG slFound = zipFindEndSignature(rbTail.rb_pub, ctTail, ctTail == ctBlock ? 1 : 0);
  if (slFound >= 0) {
    zer = zipParseEndRecord(rbTail.rb_pub + slFound);
    slFound += slEnd - ctTail - slBound;
  } else {
    if (ctTail == ctBlock) return FALSE;
    CRawBlock rb(ctBlock);
    za.za_psrc->ReadAt(slBound, rb.rb_pub, ctBlock);
    slFound = zipFindEndSignature(rb.rb_pub, ctBlock, 1);
    if (slFound < 0) return FALSE;
    zer = zipParseEndRecord(rb.rb_pub + slFound);
  }
  const SLONG slRecord = slBound + slFound;

  if (zer.zer_uwDisk != 0 || zer.zer_uwDirDisk != 0 || zer.zer_uwEntriesHere != UWORD(zer.zer_swEntries)) {
    excThrowF(strTranslate("ZODUZipStream.MultiVolumesNotSupported=%1: Multi-volume zips are not supported"),
              za.za_strName);
  }
  if (zer.zer_swEntries < 1) excThrowF("%1: Empty zip", za.za_strName);
  // The directory ends where the end record begins; an archive start before
  // the file's start means the record does not describe these bytes.
  const SQUAD slStart = SQUAD(slRecord) - zer.zer_ulDirOffset - zer.zer_ulDirSize;
  if (slStart < 0) ThrowCorruptDirectory(za);
  za.za_slStart = SLONG(slStart);
  za.za_slDataEnd = SLONG(zer.zer_ulDirOffset);
  return TRUE;
}

INDEX zipReadDirectory(CZipArchive &za, const ZipEndRecord &zer, CStaticStackArray<CZipEntry> &aze) {
  const SLONG ctDir = SLONG(zer.zer_ulDirSize);
  CRawBlock rb(ctDir);
  za.za_psrc->ReadAt(za.za_slStart + za.za_slDataEnd, rb.rb_pub, ctDir);
  aze.Reserve(aze.Count() + zer.zer_swEntries);

  SLONG slAt = 0;
  for (INDEX iEntry = 0; iEntry < zer.zer_swEntries; iEntry++) {
    if (ctDir - slAt < ZIP_DIR_HEADER_SIZE) ThrowCorruptDirectory(za);
    const UBYTE *pubHeader = rb.rb_pub + slAt;
    if (zipGet32(pubHeader) != ZIP_DIR_SIGNATURE) {
      excThrowF("%1: Wrong signature for 'file header' number %2'", za.za_strName, iEntry);
    }
    const ZipDirHeader zdh = zipParseDirHeader(pubHeader);
    if (zdh.zdh_slNameLength > ZIP_MAX_NAME_LENGTH) excThrowF("%1: Too long filepath in zip", za.za_strName);
    if (zdh.zdh_slNameLength < 1) excThrowF("%1: Invalid filepath length in zip", za.za_strName);
    const SQUAD slNext =
        SQUAD(slAt) + ZIP_DIR_HEADER_SIZE + zdh.zdh_slNameLength + zdh.zdh_slExtraLength + zdh.zdh_slCommentLength;
    if (slNext > ctDir) ThrowCorruptDirectory(za);

    const CHAR *pchName = (const CHAR *)pubHeader + ZIP_DIR_HEADER_SIZE;
    const BOOL bFolder = pchName[zdh.zdh_slNameLength - 1] == '/';
    if (!zipIsSafeEntryName(pchName, zdh.zdh_slNameLength)) {
      excThrowF("%1: Invalid filepath in zip: %2", za.za_strName, CString(pchName, zdh.zdh_slNameLength));
    }
    const CString strName = WithoutDotSteps(pchName, zdh.zdh_slNameLength);
    // What is left must still be a name of the same kind inside the root.
    const BOOL bKindKept = bFolder || (!strName.IsEmpty() && strName.CharAt(strName.Length() - 1) != '/');
    if (!bKindKept || (!strName.IsEmpty() && !zipIsSafeEntryName(strName, strName.Length()))) {
      excThrowF("%1: Invalid filepath in zip: %2", za.za_strName, CString(pchName, zdh.zdh_slNameLength));
    }
    slAt = SLONG(slNext);

    if (bFolder) {
      if (zdh.zdh_ulPackedSize != 0 || zdh.zdh_ulSize != 0) {
        excThrowF("%1/%2: Invalid directory", za.za_strName, strName);
      }
      continue;
    }
    if (zdh.zdh_uwMethod != ZIP_METHOD_STORED && zdh.zdh_uwMethod != ZIP_METHOD_DEFLATED) {
      excThrowF(strTranslate("ZODUZipStream.DeflateSupported=%1/%2: Only 'deflate' compression is supported"),
                za.za_strName, strName);
    }
    // Positions in an entry are signed 32-bit; stored data is its own size.
    if (zdh.zdh_ulSize > ZIP_MAX_OFFSET ||
        (zdh.zdh_uwMethod == ZIP_METHOD_STORED && zdh.zdh_ulPackedSize != zdh.zdh_ulSize)) {
      excThrowF("%1/%2: Invalid entry sizes", za.za_strName, strName);
    }
    // The local header and the data must lie before the directory.
    if (SQUAD(zdh.zdh_ulLocalOffset) + ZIP_LOCAL_HEADER_SIZE + zdh.zdh_ulPackedSize > za.za_slDataEnd) {
      excThrowF("%1/%2: Entry data outside the zip", za.za_strName, strName);
    }

    CZipEntry &ze = aze.Push();
    ze.ze_pzaArchive = &za;
    ze.ze_strName = strName;
    ze.ze_ulPackedSize = zdh.zdh_ulPackedSize;
    ze.ze_ulSize = zdh.zdh_ulSize;
    ze.ze_ulDataPos = zdh.zdh_ulLocalOffset;
    ze.ze_ulCRC = zdh.zdh_ulCRC;
    ze.ze_ulFlags = ZEF_HEADER_UNREAD | (zdh.zdh_uwMethod == ZIP_METHOD_STORED ? ZEF_STORED : 0);
    ze.ze_uwDate = zdh.zdh_uwDate;
    ze.ze_uwTime = zdh.zdh_uwTime;
    // Unix archivers keep the file's mode in the high half of the attributes.
    if ((zdh.zdh_uwMadeBy >> 8) == 3) ze.ze_ulUnixMode = (zdh.zdh_ulExternalAttributes >> 16) & 0777;
  }
  return zer.zer_swEntries;
}

void zipReadLocalHeader(CZipEntry &ze) {
  if (!(ze.ze_ulFlags & ZEF_HEADER_UNREAD)) return;
  CZipArchive &za = *ze.ze_pzaArchive;
  UBYTE aubHeader[ZIP_LOCAL_HEADER_SIZE];
  za.za_psrc->ReadAt(za.za_slStart + SLONG(ze.ze_ulDataPos), aubHeader, ZIP_LOCAL_HEADER_SIZE);
  if (zipGet32(aubHeader) != ZIP_LOCAL_SIGNATURE) {
    excThrowF("%1/%2: Wrong signature for 'local file header'", za.za_strName, ze.ze_strName);
  }
  const SQUAD slData =
      SQUAD(ze.ze_ulDataPos) + ZIP_LOCAL_HEADER_SIZE + zipGet16(aubHeader + 26) + zipGet16(aubHeader + 28);
  if (slData + ze.ze_ulPackedSize > za.za_slDataEnd) {
    excThrowF("%1/%2: Entry data outside the zip", za.za_strName, ze.ze_strName);
  }
  ze.ze_ulDataPos = ULONG(slData);
  ze.ze_ulFlags &= ~ZEF_HEADER_UNREAD;
}
