#include "core/files/zip_entry_reader.h"

#include "core/files/zip_crc.h"
#include "core/errors/exception.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <cstring>
#include <utility>

using QuorvelEngine::CFileException;
using QuorvelEngine::CSimpleException;

CZipEntryReader::~CZipEntryReader(void) { Close(); }

namespace {

// One inflater is kept idle for the next entry: an installer opens thousands
// of entries one after another, and setting up its buffers anew for each
// would cost more than the reset that the next entry needs.
std::atomic<ZipInflater *> s_pziIdle{nullptr};

ZipInflater *TakeInflater(void) {
  ZipInflater *pzi = s_pziIdle.exchange(nullptr, std::memory_order_acquire);
  if (pzi == nullptr) {
    // In the C heap, outside the engine's tallies, like the process's other
    // buffers that live to its end: the one kept idle stays.
    void *pv = std::malloc(sizeof(ZipInflater));
    if (pv == nullptr) return nullptr;
    pzi = new (pv) ZipInflater;
  }
  pzi->zi_zf.Reset();
  return pzi;
}

void GiveBackInflater(ZipInflater *pzi) {
  ZipInflater *pziNone = nullptr;
  if (s_pziIdle.compare_exchange_strong(pziNone, pzi, std::memory_order_release)) return;
  std::free(pzi);
}

}  // namespace

void CZipEntryReader::Open(CZipEntry ze) {
  Close();
  zr_ze = std::move(ze);
  // No byte is ever read of an empty entry, so its checksum is judged here:
  // one that is not that of no bytes says data was lost.
  if (zr_ze.ze_ulSize == 0 && zr_ze.ze_ulCRC != zipCRC32(0, nullptr, 0)) ThrowDamaged("Checksum mismatch in zip");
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
    zr_pzf = &zr_pzi->zi_zf;
    zr_pzf->zf_pubIn = zr_pzi->zi_aubInput;
    zr_pzf->zf_pubInEnd = zr_pzi->zi_aubInput;
    zr_pzf->zf_pfnMoreInput = &CZipEntryReader::RefillHook;
    zr_pzf->zf_pvHook = this;
    zr_bInputViewed = FALSE;
    zr_pubInput = zr_pzi->zi_aubInput;
    zr_pubWindow = zr_pzi->zi_aubWindow;
    zr_slWindowStart = 0;
    zr_ctWindow = 0;
    zr_bEnded = FALSE;
  }
  zr_ulRunningCRC = zipCRC32(0, nullptr, 0);
  zr_slCheckedBytes = 0;
  zr_bOpen = TRUE;
}

void CZipEntryReader::Close(void) {
  if (!zr_bOpen) return;
  zr_bOpen = FALSE;
  if (zr_pzi != nullptr) GiveBackInflater(zr_pzi);
  zr_pzi = nullptr;
  zr_pzf = nullptr;
  zr_pubInput = nullptr;
  zr_bInputViewed = FALSE;
  zr_pubWindow = nullptr;
  zr_slWindowStart = 0;
  zr_ctWindow = 0;
  zr_ze = CZipEntry();
  zr_slPos = -1;
}

void CZipEntryReader::ThrowDamaged(const CHAR *strWhat, BOOL bNamed) {
  const CString strMessage =
      bNamed ? strPrintF("%1/%2: %3", zr_ze.ze_pzaArchive->za_strName, zr_ze.ze_strName, strWhat) : CString(strWhat);
  throw CZipDamagedException(strMessage, zr_ze.ze_strName);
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
  // A step back before the window inflates again from the start; a skip
  // forwards inflates through the window.
  if (zr_slPos < zr_slWindowStart) RestartInflate();
  while (InflatedEnd() < zr_slPos) {
    if (InflateMore(std::min(zr_slPos - InflatedEnd(), ZIP_INFLATE_AHEAD), "Error seeking in zip") <= 0) {
      ThrowDamaged("Error seeking in zip", FALSE);
    }
  }
  while (ctBytes > 0) {
    if (InflatedEnd() <= zr_slPos) {
      const SLONG ctWanted = ctBytes < ZIP_READ_AHEAD ? ZIP_INFLATE_AHEAD : ctBytes;
      if (InflateMore(ctWanted, "Error reading from zip") <= 0) ThrowDamaged("Error reading from zip", FALSE);
    }
    const SLONG ct = std::min(ctBytes, InflatedEnd() - zr_slPos);
    memcpy(pubBuffer, zr_pubWindow + (zr_slPos - zr_slWindowStart), size_t(ct));
    pubBuffer += ct;
    ctBytes -= ct;
    zr_slPos += ct;
  }
}

SLONG CZipEntryReader::PeekKept(const UBYTE *&pub, SLONG ctBytes, BOOL bInflate) {
  if (!zr_bOpen || (zr_ze.ze_ulFlags & ZEF_STORED) || zr_slPos < 0 || zr_slPos >= GetSize() || ctBytes <= 0) return 0;
  ctBytes = std::min(ctBytes, GetSize() - zr_slPos);
  // Only a position in the window, or just behind it, is served.
  if (zr_slPos < zr_slWindowStart || zr_slPos > InflatedEnd()) return 0;
  if (InflatedEnd() - zr_slPos < ctBytes) {
    if (!bInflate) return 0;
    InflateMore(ZIP_INFLATE_AHEAD, "Error reading from zip");
  }
  const SLONG ctKept = InflatedEnd() - zr_slPos;
  if (ctKept <= 0) return 0;
  pub = zr_pubWindow + (zr_slPos - zr_slWindowStart);
  return std::min(ctBytes, ctKept);
}

SLONG CZipEntryReader::InflateMore(SLONG ctWanted, const CHAR *strError) {
  ctWanted = std::min(ctWanted, GetSize() - InflatedEnd());
  if (ctWanted <= 0 || zr_bEnded) return 0;
  // Room lacking, the window keeps what matches may reach back to, and from
  // the position on what lies not too far before the end.
  if (ZIP_HISTORY_SIZE - zr_ctWindow < ctWanted) {
    const SLONG slEnd = InflatedEnd();
    SLONG slKeep = slEnd - ZIF_DICTIONARY;
    if (zr_slPos < slKeep && zr_slPos >= slEnd - ZIP_HISTORY_SIZE / 4) slKeep = zr_slPos;
    if (slKeep < zr_slWindowStart) slKeep = zr_slWindowStart;
    memmove(zr_pubWindow, zr_pubWindow + (slKeep - zr_slWindowStart), size_t(slEnd - slKeep));
    zr_slWindowStart = slKeep;
    zr_ctWindow = slEnd - slKeep;
    ctWanted = std::min(ctWanted, ZIP_HISTORY_SIZE - zr_ctWindow);
  }
  if (zr_bInputViewed && zr_pzf->zf_pubIn != zr_pzf->zf_pubInEnd) ViewInputAgain();
  SLONG iOut = zr_ctWindow;
  const INDEX iResult = zr_pzf->Decode(zr_pubWindow, iOut, zr_ctWindow + ctWanted);
  const SLONG ctMade = iOut - zr_ctWindow;
  Checksum(InflatedEnd(), zr_pubWindow + zr_ctWindow, ctMade);
  zr_ctWindow = iOut;
  if (iResult == ZIF_BAD) ThrowDamaged(strError, FALSE);
  // A stream that ends early cannot make progress: the read ends there.
  if (iResult == ZIF_END) zr_bEnded = TRUE;
  return ctMade;
}

void CZipEntryReader::RestartInflate(void) {
  zr_ctRestarts++;
  zr_pzf->Reset();
  zr_pzf->zf_pubIn = zr_pubInput;
  zr_pzf->zf_pubInEnd = zr_pubInput;
  zr_bInputViewed = FALSE;
  zr_slPackedPos = SLONG(zr_ze.ze_ulDataPos);
  zr_slWindowStart = 0;
  zr_ctWindow = 0;
  zr_bEnded = FALSE;
}

BOOL CZipEntryReader::RefillHook(void *pvReader) { return static_cast<CZipEntryReader *>(pvReader)->RefillInput(); }

BOOL CZipEntryReader::RefillInput(void) {
  const SLONG ctConsumed = zr_slPackedPos - SLONG(zr_ze.ze_ulDataPos);
  const SLONG ctRead = SLONG(std::min<ULONG>(zr_ze.ze_ulPackedSize - ULONG(ctConsumed), ZIP_INPUT_BUFFER_SIZE));
  zr_pzf->zf_pubIn = zr_pubInput;
  zr_pzf->zf_pubInEnd = zr_pubInput;
  zr_bInputViewed = FALSE;
  if (ctRead <= 0) return FALSE;
  const CZipArchive &za = *zr_ze.ze_pzaArchive;
  // Inflated where the source holds the bytes, when it does: copying the
  // whole compressed data once more cost a tenth of what inflating it does.
  const UBYTE *pubView = nullptr;
  const SLONG ctViewed = za.za_psrc->ViewAt(za.za_slStart + zr_slPackedPos, ctRead, pubView);
  if (ctViewed > 0) {
    zr_pzf->zf_pubIn = pubView;
    zr_pzf->zf_pubInEnd = pubView + ctViewed;
    zr_slPackedPos += ctViewed;
    zr_bInputViewed = TRUE;
    return TRUE;
  }
  za.za_psrc->ReadAt(za.za_slStart + zr_slPackedPos, zr_pubInput, ctRead);
  zr_slPackedPos += ctRead;
  zr_pzf->zf_pubInEnd = zr_pubInput + ctRead;
  return TRUE;
}

void CZipEntryReader::ViewInputAgain(void) {
  const CZipArchive &za = *zr_ze.ze_pzaArchive;
  const SLONG ctLeft = SLONG(zr_pzf->zf_pubInEnd - zr_pzf->zf_pubIn);
  const SLONG slAt = za.za_slStart + zr_slPackedPos - ctLeft;
  const UBYTE *pubView = nullptr;
  if (za.za_psrc->ViewAt(slAt, ctLeft, pubView) == ctLeft) {
    zr_pzf->zf_pubIn = pubView;
    zr_pzf->zf_pubInEnd = pubView + ctLeft;
    return;
  }
  za.za_psrc->ReadAt(slAt, zr_pubInput, ctLeft);
  zr_pzf->zf_pubIn = zr_pubInput;
  zr_pzf->zf_pubInEnd = zr_pubInput + ctLeft;
  zr_bInputViewed = FALSE;
}

void CZipEntryReader::Checksum(SLONG slAt, const UBYTE *pub, SLONG ct) {
  if (slAt == 0) {
    zr_ulRunningCRC = zipCRC32(0, nullptr, 0);
    zr_slCheckedBytes = 0;
  }
  if (slAt != zr_slCheckedBytes || ct <= 0) return;
  zr_ulRunningCRC = zipCRC32(zr_ulRunningCRC, pub, size_t(ct));
  zr_slCheckedBytes += ct;
  if (zr_slCheckedBytes == GetSize() && zr_ulRunningCRC != zr_ze.ze_ulCRC) {
    ThrowDamaged("Checksum mismatch in zip");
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
