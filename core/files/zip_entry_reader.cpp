#include "core/files/zip_entry_reader.h"

#include "core/files/zip_crc.h"
#include "core/errors/exception.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <utility>

using QuorvelEngine::CFileException;
using QuorvelEngine::CSimpleException;

CZipEntryReader::~CZipEntryReader(void) { Close(); }

namespace {

// One inflater is kept idle for the next entry: an installer opens thousands
// of entries one after another, and setting one up takes several allocations
// and zlib's initialisation, where a reset is all the next entry needs.
std::atomic<ZipInflater *> s_pziIdle{nullptr};

ZipInflater *TakeInflater(void) {
  ZipInflater *pzi = s_pziIdle.exchange(nullptr, std::memory_order_acquire);
  if (pzi != nullptr) {
    inflateReset(&pzi->zi_zs);
    return pzi;
  }
  // In the C heap, beside the state and window that zlib allocates there
  // and that the inflater points to, so that the one kept idle stays
  // reachable through it to the end.
  pzi = static_cast<ZipInflater *>(std::malloc(sizeof(ZipInflater)));
  if (pzi == nullptr) return nullptr;
  pzi->zi_zs = z_stream{};
  // Raw deflate data: negative window bits, no zlib header.
  if (inflateInit2(&pzi->zi_zs, -MAX_WBITS) != Z_OK) {
    std::free(pzi);
    return nullptr;
  }
  return pzi;
}

void GiveBackInflater(ZipInflater *pzi) {
  ZipInflater *pziNone = nullptr;
  if (s_pziIdle.compare_exchange_strong(pziNone, pzi, std::memory_order_release)) return;
  inflateEnd(&pzi->zi_zs);
  std::free(pzi);
}

}  // namespace

void CZipEntryReader::Open(CZipEntry ze) {
  Close();
  zr_ze = std::move(ze);
  zr_slPackedPos = SLONG(zr_ze.ze_ulDataPos);
  zr_slPos = 0;
  zr_ctRestarts = 0;
  // Stored data is read straight from the archive: only deflated data needs
  // an inflater.
  if (!(zr_ze.ze_ulFlags & ZEF_STORED)) {
    zr_pzi = TakeInflater();
    if (zr_pzi == nullptr) {
      zr_slPos = -1;
      throw CSimpleException("Canot init inflation.");
    }
    zr_pzs = &zr_pzi->zi_zs;
    zr_pzs->next_in = zr_pzi->zi_aubInput;
    zr_pzs->avail_in = 0;
    zr_bInputViewed = FALSE;
    zr_pubInput = zr_pzi->zi_aubInput;
    zr_pubHistory = zr_pzi->zi_aubHistory;
  }
  zr_ulRunningCRC = ULONG(crc32(0, Z_NULL, 0));
  zr_slCheckedBytes = 0;
  zr_bOpen = TRUE;
}

void CZipEntryReader::Close(void) {
  if (!zr_bOpen) return;
  zr_bOpen = FALSE;
  if (zr_pzi != nullptr) GiveBackInflater(zr_pzi);
  zr_pzi = nullptr;
  zr_pzs = nullptr;
  zr_pubInput = nullptr;
  zr_bInputViewed = FALSE;
  zr_pubHistory = nullptr;
  zr_ze = CZipEntry();
  zr_slPos = -1;
}

void CZipEntryReader::ThrowOutside(const CHAR *strMessage) { throw CFileException(strMessage, zr_ze.ze_strName); }

SLONG CZipEntryReader::Read(void *pvBuffer, SLONG ctBytes) {
  if (!zr_bOpen) return 0;
  if (zr_slPos < 0) ThrowOutside("Trying to read ahead of the file start.\n");
  if (zr_slPos >= GetSize()) ThrowOutside("Trying to read behind the end of file.\n");
  if (ctBytes <= 0) return 0;
  ctBytes = std::min(ctBytes, GetSize() - zr_slPos);
  if (zr_ze.ze_ulFlags & ZEF_STORED) {
    ReadStored((UBYTE *)pvBuffer, ctBytes);
  } else {
    ReadDeflated((UBYTE *)pvBuffer, ctBytes);
  }
  return ctBytes;
}

void CZipEntryReader::ReadStored(UBYTE *pubBuffer, SLONG ctBytes) {
  const CZipArchive &za = *zr_ze.ze_pzaArchive;
  za.za_psrc->ReadAt(za.za_slStart + SLONG(zr_ze.ze_ulDataPos) + zr_slPos, pubBuffer, ctBytes);
  Checksum(zr_slPos, pubBuffer, ctBytes);
  zr_slPos += ctBytes;
}

void CZipEntryReader::ReadDeflated(UBYTE *pubBuffer, SLONG ctBytes) {
  if (uLong(zr_slPos) < zr_pzs->total_out) {
    const SLONG ctKept = ReadHistory(pubBuffer, ctBytes);
    pubBuffer += ctKept;
    ctBytes -= ctKept;
    zr_slPos += ctKept;
    if (ctBytes == 0) return;
  }
  if (uLong(zr_slPos) < zr_pzs->total_out) RestartInflate();
  // A stream that ends early cannot make progress, so it ends the read
  // instead of being asked again.
  UBYTE aubSkip[ZIP_SKIP_BUFFER_SIZE];
  while (zr_pzs->total_out < uLong(zr_slPos)) {
    const SLONG ctRoom = SLONG(std::min<uLong>(ZIP_SKIP_BUFFER_SIZE, uLong(zr_slPos) - zr_pzs->total_out));
    const int iResult = InflateInto(aubSkip, ctRoom);
    if (iResult != Z_OK && (iResult != Z_STREAM_END || zr_pzs->total_out < uLong(zr_slPos))) {
      throw CSimpleException("Error seeking in zip");
    }
  }
  if (ctBytes < ZIP_READ_AHEAD) {
    // Text reading asks for a character at a time: a block inflated ahead
    // goes to the kept bytes, which serve this read and the next ones.
    while (ctBytes > 0) {
      if (InflateAhead(ZIP_INFLATE_AHEAD) <= 0) throw CSimpleException("Error reading from zip");
      const SLONG ct = ReadHistory(pubBuffer, ctBytes);
      pubBuffer += ct;
      ctBytes -= ct;
      zr_slPos += ct;
    }
    return;
  }
  InflateExactly(pubBuffer, ctBytes);
  zr_slPos += ctBytes;
}

SLONG CZipEntryReader::PeekKept(const UBYTE *&pub, SLONG ctBytes, BOOL bInflate) {
  if (!zr_bOpen || (zr_ze.ze_ulFlags & ZEF_STORED) || zr_slPos < 0 || zr_slPos >= GetSize() || ctBytes <= 0) return 0;
  ctBytes = std::min(ctBytes, GetSize() - zr_slPos);
  // Only a position among the kept bytes, or just behind them, is served.
  if (uLong(zr_slPos) > zr_pzs->total_out || zr_pzs->total_out - uLong(zr_slPos) > uLong(ZIP_HISTORY_SIZE)) return 0;
  if (zr_pzs->total_out < uLong(zr_slPos + ctBytes)) {
    if (!bInflate) return 0;
    // Inflated ahead as a short read would; the oldest kept bytes that this
    // overwrites lie before the position.
    InflateAhead(ZIP_INFLATE_AHEAD);
  }
  const SLONG ctKept = SLONG(zr_pzs->total_out - uLong(zr_slPos));
  if (ctKept <= 0) return 0;
  const SLONG iRing = zr_slPos % ZIP_HISTORY_SIZE;
  pub = zr_pubHistory + iRing;
  return std::min({ctBytes, ctKept, ZIP_HISTORY_SIZE - iRing});
}

SLONG CZipEntryReader::InflateAhead(SLONG ctWanted) {
  const uLong ulOut = zr_pzs->total_out;
  const SLONG ctBehind = SLONG(ulOut - uLong(zr_slPos));
  const SLONG iRing = SLONG(ulOut % uLong(ZIP_HISTORY_SIZE));
  const SLONG ct = std::min({ctWanted, GetSize() - SLONG(ulOut), ZIP_HISTORY_SIZE - ctBehind, ZIP_HISTORY_SIZE - iRing});
  if (ct <= 0) return 0;
  InflateExactly(zr_pubHistory + iRing, ct);
  return ct;
}

void CZipEntryReader::InflateExactly(UBYTE *pubBuffer, SLONG ctBytes) {
  SLONG ctDone = 0;
  while (ctDone < ctBytes) {
    const uLong ulBefore = zr_pzs->total_out;
    const int iResult = InflateInto(pubBuffer + ctDone, ctBytes - ctDone);
    ctDone += SLONG(zr_pzs->total_out - ulBefore);
    if (iResult != Z_OK && (iResult != Z_STREAM_END || ctDone < ctBytes)) {
      throw CSimpleException("Error reading from zip");
    }
  }
}

SLONG CZipEntryReader::ReadHistory(UBYTE *pubBuffer, SLONG ctBytes) {
  const uLong ulBehind = zr_pzs->total_out - uLong(zr_slPos);
  if (ulBehind > uLong(ZIP_HISTORY_SIZE)) return 0;
  const SLONG ct = std::min(ctBytes, SLONG(ulBehind));
  for (SLONG ctDone = 0; ctDone < ct;) {
    const SLONG iRing = (zr_slPos + ctDone) % ZIP_HISTORY_SIZE;
    const SLONG ctPart = std::min(ct - ctDone, ZIP_HISTORY_SIZE - iRing);
    memcpy(pubBuffer + ctDone, zr_pubHistory + iRing, size_t(ctPart));
    ctDone += ctPart;
  }
  return ct;
}

void CZipEntryReader::KeepHistory(SLONG slAt, const UBYTE *pub, SLONG ct) {
  // Inflated ahead into the kept bytes: they are there already.
  if (pub == zr_pubHistory + slAt % ZIP_HISTORY_SIZE && ct <= ZIP_HISTORY_SIZE - slAt % ZIP_HISTORY_SIZE) return;
  // Only the last ZIP_HISTORY_SIZE bytes can ever be asked for again.
  if (ct > ZIP_HISTORY_SIZE) {
    pub += ct - ZIP_HISTORY_SIZE;
    slAt += ct - ZIP_HISTORY_SIZE;
    ct = ZIP_HISTORY_SIZE;
  }
  while (ct > 0) {
    const SLONG iRing = slAt % ZIP_HISTORY_SIZE;
    const SLONG ctPart = std::min(ct, ZIP_HISTORY_SIZE - iRing);
    memcpy(zr_pubHistory + iRing, pub, size_t(ctPart));
    pub += ctPart;
    slAt += ctPart;
    ct -= ctPart;
  }
}

void CZipEntryReader::RestartInflate(void) {
  zr_ctRestarts++;
  inflateReset(zr_pzs);
  zr_pzs->next_in = zr_pubInput;
  zr_pzs->avail_in = 0;
  zr_bInputViewed = FALSE;
  zr_slPackedPos = SLONG(zr_ze.ze_ulDataPos);
}

int CZipEntryReader::InflateInto(UBYTE *pubOut, SLONG ctRoom) {
  if (zr_pzs->avail_in == 0) {
    RefillInput();
  } else if (zr_bInputViewed) {
    ViewInputAgain();
  }
  const uLong ulBefore = zr_pzs->total_out;
  zr_pzs->next_out = pubOut;
  zr_pzs->avail_out = uInt(ctRoom);
  const int iResult = inflate(zr_pzs, Z_SYNC_FLUSH);
  KeepHistory(SLONG(ulBefore), pubOut, SLONG(zr_pzs->total_out - ulBefore));
  Checksum(SLONG(ulBefore), pubOut, SLONG(zr_pzs->total_out - ulBefore));
  return iResult;
}

void CZipEntryReader::RefillInput(void) {
  const SLONG ctConsumed = zr_slPackedPos - SLONG(zr_ze.ze_ulDataPos);
  const SLONG ctRead = SLONG(std::min<ULONG>(zr_ze.ze_ulPackedSize - ULONG(ctConsumed), ZIP_INPUT_BUFFER_SIZE));
  zr_pzs->next_in = zr_pubInput;
  zr_pzs->avail_in = 0;
  zr_bInputViewed = FALSE;
  if (ctRead <= 0) return;
  const CZipArchive &za = *zr_ze.ze_pzaArchive;
  // Inflated where the source holds the bytes, when it does: copying the
  // whole compressed data once more cost a tenth of what inflating it does.
  const UBYTE *pubView = nullptr;
  const SLONG ctViewed = za.za_psrc->ViewAt(za.za_slStart + zr_slPackedPos, ctRead, pubView);
  if (ctViewed > 0) {
    zr_pzs->next_in = const_cast<UBYTE *>(pubView);
    zr_pzs->avail_in = uInt(ctViewed);
    zr_slPackedPos += ctViewed;
    zr_bInputViewed = TRUE;
    return;
  }
  za.za_psrc->ReadAt(za.za_slStart + zr_slPackedPos, zr_pubInput, ctRead);
  zr_slPackedPos += ctRead;
  zr_pzs->avail_in = uInt(ctRead);
}

void CZipEntryReader::ViewInputAgain(void) {
  const CZipArchive &za = *zr_ze.ze_pzaArchive;
  const SLONG ctLeft = SLONG(zr_pzs->avail_in);
  const SLONG slAt = za.za_slStart + zr_slPackedPos - ctLeft;
  const UBYTE *pubView = nullptr;
  if (za.za_psrc->ViewAt(slAt, ctLeft, pubView) == ctLeft) {
    zr_pzs->next_in = const_cast<UBYTE *>(pubView);
    return;
  }
  za.za_psrc->ReadAt(slAt, zr_pubInput, ctLeft);
  zr_pzs->next_in = zr_pubInput;
  zr_bInputViewed = FALSE;
}

void CZipEntryReader::Checksum(SLONG slAt, const UBYTE *pub, SLONG ct) {
  if (slAt == 0) {
    zr_ulRunningCRC = ULONG(crc32(0, Z_NULL, 0));
    zr_slCheckedBytes = 0;
  }
  if (slAt != zr_slCheckedBytes || ct <= 0) return;
  zr_ulRunningCRC = zipCRC32(zr_ulRunningCRC, pub, size_t(ct));
  zr_slCheckedBytes += ct;
  if (zr_slCheckedBytes == GetSize() && zr_ulRunningCRC != zr_ze.ze_ulCRC) {
    excThrowF("%1/%2: Checksum mismatch in zip", zr_ze.ze_pzaArchive->za_strName, zr_ze.ze_strName);
  }
}

void CZipEntryReader::Prefetch(SLONG ctBytes) {
  if (!zr_bOpen) return;
  if (zr_slPos < 0) ThrowOutside("Trying to read ahead of the file start.\n");
  if (ULONG(zr_slPos) >= zr_ze.ze_ulPackedSize) return;
  const CZipArchive &za = *zr_ze.ze_pzaArchive;
  const SLONG ct = SLONG(std::min<ULONG>(ULONG(std::max<SLONG>(ctBytes, 0)), zr_ze.ze_ulPackedSize - ULONG(zr_slPos)));
  za.za_psrc->Prefetch(za.za_slStart + SLONG(zr_ze.ze_ulDataPos) + zr_slPos, ct);
}
