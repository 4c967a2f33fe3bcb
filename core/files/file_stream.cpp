/*
 * Implements reading and writing of disk files at an explicit position, fs_slPos, which each
 * transfer moves on. Writes gather in the cache and reach the disk through Flush and WriteDirect;
 * small reads are served from the window, others from the shared sector buffers under the
 * file-system mutex. Because fs_slPos stays at the first cached byte, an operation that moves or
 * reports the position flushes first. Failed writes are remembered until Close, which reports
 * them, while the destructor only logs what its own flush throws.
 */
#include "core/files/file_stream.h"

#include "core/errors/error_codes.h"
#include "core/errors/exception.h"
#include "core/files/file_buffer_pool.h"
#include "core/files/file_mutex.h"
#include "core/files/file_ops.h"
#include "core/files/file_settings.h"
#include "core/files/stream.h"
#include "core/files/virtual_paths.h"
#include "core/format/translate.h"
#include "core/log/console.h"
#include "core/memory/memory.h"
#include "core/threads/mutex.h"
#include "os/os_file.h"

#include <cerrno>
#include <cstring>

using QuorvelEngine::CException;
using QuorvelEngine::CFileException;
using QuorvelEngine::CSimpleException;

namespace {
// Upper bound of fil_iWriteCacheSize: 64 KB gives a cache of 65536 bytes.
constexpr SLONG FS_MAX_CACHE_KB = 64;
}  // namespace

CFileStreamWin32::~CFileStreamWin32(void) {
  if (fs_hFile >= 0) {
    // An exception must not leave a destructor, so a failed flush ends in the log. A caller that
    // has to know whether its data arrived calls Close first; that sets fs_hFile to -1 and this
    // block is skipped.
    try {
      Flush();
    } catch (CException &ex) {
      conError("%1\n", ex.GetMessage());
    }
    CloseHandle();
  }
  if (fs_pubCache != nullptr) memFreeRaw(fs_pubCache);
  // Sector buffers name their stream in fb_pfsOwner, so the pool is told before the object goes
  // away.
  filReleaseStreamBuffers(this);
}

void CFileStreamWin32::Fail(const CHAR *strMessage) { throw CFileException(strMessage, GetDescription()); }

BOOL CFileStreamWin32::IsWriting(void) const { return fs_strMode.CharAt(0) != 'r'; }

void CFileStreamWin32::Open(const CHAR *strPath, const CHAR *strMode) {
  const CString strNative = filGetDiskPath(strPath);
  INDEX iMode = -1;
  if (strCompareNoCase(strMode, "rb") == 0) iMode = OFM_READ;
  if (strCompareNoCase(strMode, "wb") == 0) iMode = OFM_CREATE;
  if (strCompareNoCase(strMode, "ab") == 0) iMode = OFM_OPENALWAYS;
  if (strCompareNoCase(strMode, "nb") == 0) iMode = OFM_CREATENEW;
  SQUAD slSize = -EINVAL;
  // An unknown mode and a path without a disk name become negative error numbers like those of a
  // failed open, so the checks below handle all three alike.
  const SLONG hFile = iMode < 0 ? -EINVAL : strNative.IsEmpty() ? -ENOENT : osFileOpen(strNative, iMode, &slSize);
  if (hFile < 0 && iMode == OFM_CREATENEW) {
    // Said in words: this open is the one whose failure reaches the user.
    excThrowF("Cannot create the file %1: %2 (error code: %3)", filVirtualToNativePath(strPath),
              errGetSystemErrorText(-hFile), -hFile);
  }
  if (hFile < 0) excThrowF("%1: Cannot open file (error code: %2)", filVirtualToNativePath(strPath), -hFile);
  // Positions and sizes of streams are 32-bit.
  if (slSize < 0 || slSize > 0x7FFFFFFF) {
    // fs_hFile is not set yet, so the destructor would not close this descriptor; it is closed
    // before the throw.
    osFileClose(hFile);
    excThrowF("%1: Cannot get filesize (error code: %2)", strNative, slSize < 0 ? SLONG(-slSize) : SLONG(EOVERFLOW));
  }
  fs_hFile = hFile;
  fs_slFileSize = SLONG(slSize);
  fs_strName = strPath;
  fs_strMode = strToLowerCopy(strMode);
  // Appending starts at the end: a file of 500 bytes gets its first new byte at offset 500. The
  // other modes start at 0.
  fs_slPos = iMode == OFM_OPENALWAYS ? fs_slFileSize : 0;
  fs_bReading = iMode == OFM_READ;
  // Bytes left from an earlier open must not answer reads of this file.
  fs_ctWindow = 0;
  if (iMode != OFM_READ) {
    // The console variable itself is corrected, not just a copy: 100 becomes 64. With 0 there is
    // no cache, and Write hands every block straight to WriteDirect.
    if (fil_iWriteCacheSize < 0) fil_iWriteCacheSize = 0;
    if (fil_iWriteCacheSize > FS_MAX_CACHE_KB) fil_iWriteCacheSize = FS_MAX_CACHE_KB;
    fs_ctCacheSize = fil_iWriteCacheSize * 1024;
    if (fs_ctCacheSize > 0) fs_pubCache = static_cast<UBYTE *>(memAllocateRaw(size_t(fs_ctCacheSize)));
  }
}

// Writes at fs_slPos and moves the position only after success. MovePos and SetPosFromEnd do not
// check their result, so a negative position is caught here. The failure flag is set before the
// throw, so Close still reports the loss when a caller has swallowed the exception.
void CFileStreamWin32::WriteDirect(const void *pvBuffer, SLONG ctBytes) {
  if (fs_slPos < 0) {
    fs_bWriteFailed = TRUE;
    Fail("Error while writing to file. Could not offset the file pointer.");
  }
  if (osFileWriteAt(fs_hFile, pvBuffer, size_t(ctBytes), fs_slPos) != 0) {
    fs_bWriteFailed = TRUE;
    Fail("Error while writing to file.");
  }
  fs_slPos += ctBytes;
}

void CFileStreamWin32::Flush(void) {
  if (fs_ctCached <= 0) return;
  // Emptied first: what failed has been reported and is not written twice.
  const SLONG ct = fs_ctCached;
  fs_ctCached = 0;
  WriteDirect(fs_pubCache, ct);
}

void CFileStreamWin32::Write(const void *pvBuffer, SLONG ctBytes) {
  if (ctBytes <= 0) return;
  // Blocks smaller than the cache are gathered. With 32768 bytes of cache and 30000 in use, a
  // block of 3000 would reach 33000, so the 30000 are flushed and the new block starts the cache
  // again.
  if (ctBytes < fs_ctCacheSize) {
    if (fs_ctCached + ctBytes >= fs_ctCacheSize && fs_ctCached > 0) Flush();
    std::memcpy(fs_pubCache + fs_ctCached, pvBuffer, size_t(ctBytes));
    fs_ctCached += ctBytes;
    return;
  }
  // A block as large as the cache or larger bypasses it; the older bytes go out first because they
  // belong in front of it.
  Flush();
  WriteDirect(pvBuffer, ctBytes);
}

void CFileStreamWin32::WriteFromStream(CStream &strmSource) {
  const SLONG slSourcePos = strmSource.GetPos();
  const SLONG slSize = strmSource.GetSize();
  if (slSize <= 0) return;
  UBYTE *pub = static_cast<UBYTE *>(memAllocateRaw(size_t(slSize)));
  if (pub == nullptr) {
    throw CFileException(strTranslate("ZODUFileStreamWin32.NotEnoughMemory=Not enough memory to copy the contents of "
                                      "the input stream."),
                         GetDescription());
  }
  // The source is read whole from its start and its position put back before anything is written.
  // The temporary block is freed on both ways out.
  try {
    strmSource.SetPos(0);
    strmSource.Read(pub, slSize);
    strmSource.SetPos(slSourcePos);
    Flush();
    WriteDirect(pub, slSize);
  } catch (...) {
    memFreeRaw(pub);
    throw;
  }
  memFreeRaw(pub);
}

INDEX CFileStreamWin32::BufferAtPosition(void) {
  // Rounds the position down to the start of its sector, the unit in which the pool hands out
  // buffers.
  const SLONG slSector = fs_slPos - fs_slPos % FIL_SECTOR_SIZE;
  const INDEX iBuffer = filRequestSector(*this, slSector, FALSE);
  if (iBuffer < 0) throw CSimpleException("Internal error reading after the end of file.");
  // The following sectors are requested before waiting for the one needed now. Their results are
  // ignored, since read-ahead may run past the end of the file.
  for (INDEX i = 1; i <= fil_ctReadAhead; i++) {
    filRequestSector(*this, slSector + SLONG(i) * FIL_SECTOR_SIZE, TRUE);
  }
  filWaitForBuffer(iBuffer);
  const CFileBuffer &fb = filGetFileBuffer(iBuffer);
  // Confirms that after the wait the buffer still belongs to this stream and covers the position;
  // callers compute pointers from fb_slSector without checking again.
  if (fb.fb_pfsOwner != this || fs_slPos < fb.fb_slSector || fs_slPos >= fb.fb_slSector + FIL_SECTOR_SIZE) {
    throw CSimpleException("Error while determining sector extents!");
  }
  return iBuffer;
}

// Copies bytes out of the shared buffer while the mutex is held, so that later small reads need
// neither. If the sector has 300 valid bytes left and 400 are needed, it returns FALSE with window
// and position unchanged.
BOOL CFileStreamWin32::FillWindow(SLONG ctNeeded) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  const CFileBuffer &fb = filGetFileBuffer(BufferAtPosition());
  const SLONG slInSector = fs_slPos - fb.fb_slSector;
  // Only what this sector delivered: a read that goes on into the next
  // sector, or past what a shrunk file still holds, takes the sector path,
  // which reports it.
  SLONG ct = fb.fb_ctValid - slInSector;
  if (ct > FS_WINDOW_SIZE) ct = FS_WINDOW_SIZE;
  if (ct > fs_slFileSize - fs_slPos) ct = fs_slFileSize - fs_slPos;
  if (ct < ctNeeded) return FALSE;
  std::memcpy(fs_aubWindow, fb.fb_pubData + slInSector, size_t(ct));
  fs_slWindowPos = fs_slPos;
  fs_ctWindow = ct;
  return TRUE;
}

SLONG CFileStreamWin32::WindowAtPosition(SLONG ctNeeded) {
  // Needs above 1024 bytes, half the window, are left to the sector path, as are streams not
  // opened with "rb".
  if (!fs_bReading || ctNeeded > FS_WINDOW_SIZE / 2 || fs_slPos < 0) return 0;
  // The sums are formed in 64 bits, since a position near 2 GB plus a count would overflow 32.
  if (SQUAD(fs_slPos) + ctNeeded > fs_slFileSize) return 0;
  if (fs_slPos < fs_slWindowPos || SQUAD(fs_slPos) + ctNeeded > SQUAD(fs_slWindowPos) + fs_ctWindow) {
    if (!FillWindow(ctNeeded)) return 0;
  }
  // With a window of 2048 bytes from offset 4000 and the position at 5000, 4000 + 2048 - 5000 =
  // 1048 bytes remain.
  return fs_slWindowPos + fs_ctWindow - fs_slPos;
}

// The pointer leads into fs_aubWindow and holds only until the window is filled again. On 0, pub
// is left unset and the caller has to use Peek or Read.
SLONG CFileStreamWin32::PeekInPlace(const UBYTE *&pub, SLONG ctBytes) {
  if (ctBytes <= 0) return 0;
  const SLONG ctAt = WindowAtPosition(ctBytes);
  if (ctAt == 0) return 0;
  pub = fs_aubWindow + (fs_slPos - fs_slWindowPos);
  return ctAt < ctBytes ? ctAt : ctBytes;
}

SLONG CFileStreamWin32::Read(void *pvBuffer, SLONG ctBytes) {
  // A window hit moves only fs_slPos; the window stays, so the next small read can use it too.
  if (ctBytes > 0 && WindowAtPosition(ctBytes) > 0) {
    std::memcpy(pvBuffer, fs_aubWindow + (fs_slPos - fs_slWindowPos), size_t(ctBytes));
    fs_slPos += ctBytes;
    return ctBytes;
  }
  CMutexLocker ml(&filGetMutex(), TRUE);
  Flush();
  if (ctBytes <= 0) return 0;
  // Checked before any byte is copied: a read reaching past the size at opening fails as a whole.
  if (SQUAD(fs_slPos) + ctBytes > fs_slFileSize) Fail("Reading past the end of file.");
  UBYTE *pubOut = static_cast<UBYTE *>(pvBuffer);
  SLONG ctDone = 0;
  while (ctDone < ctBytes) {
    // Whole sectors of a long read go straight where they belong, rather
    // than through a buffer and a second copy.
    if (fs_slPos % FIL_SECTOR_SIZE == 0 && ctBytes - ctDone >= FIL_SECTOR_SIZE) {
      const SLONG ctDirect = filReadSectorsDirect(*this, fs_slPos, ctBytes - ctDone, pubOut + ctDone);
      fs_slPos += ctDirect;
      ctDone += ctDirect;
      if (ctDone == ctBytes) break;
    }
    const INDEX iBuffer = BufferAtPosition();
    const CFileBuffer &fb = filGetFileBuffer(iBuffer);
    const SLONG slInSector = fs_slPos - fb.fb_slSector;
    // A read starting inside a sector takes that sector's rest here; the next round then starts on
    // a sector boundary and may read directly.
    SLONG ctNow = FIL_SECTOR_SIZE - slInSector;
    if (ctNow > ctBytes - ctDone) ctNow = ctBytes - ctDone;
    // The file got shorter since it was opened.
    if (slInSector + ctNow > fb.fb_ctValid) filFailBufferRead(iBuffer);
    std::memcpy(pubOut + ctDone, fb.fb_pubData + slInSector, size_t(ctNow));
    fs_slPos += ctNow;
    ctDone += ctNow;
  }
  return ctBytes;
}

SLONG CFileStreamWin32::ViewSector(SLONG slOffset, SLONG ctMax, const UBYTE *&pub) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  Flush();
  fs_slPos = slOffset;
  if (ctMax <= 0) return 0;
  if (SQUAD(slOffset) + ctMax > fs_slFileSize) Fail("Reading past the end of file.");
  const INDEX iBuffer = BufferAtPosition();
  const CFileBuffer &fb = filGetFileBuffer(iBuffer);
  const SLONG slInSector = fs_slPos - fb.fb_slSector;
  // A view ends with its sector, so a caller wanting more asks again at the new position.
  SLONG ct = FIL_SECTOR_SIZE - slInSector;
  if (ct > ctMax) ct = ctMax;
  // The file got shorter since it was opened.
  if (slInSector + ct > fb.fb_ctValid) filFailBufferRead(iBuffer);
  pub = fb.fb_pubData + slInSector;
  fs_slPos += ct;
  return ct;
}

SLONG CFileStreamWin32::Peek(void *pvBuffer, SLONG ctBytes) {
  Flush();
  const SLONG ctRead = Read(pvBuffer, ctBytes);
  // Read returns the full count or throws, so taking the count off leads back to where the peek
  // began.
  fs_slPos -= ctRead;
  return ctRead;
}

void CFileStreamWin32::Prefetch(SLONG ctBytes) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  Flush();
  // A count of zero or less still requests the current sector when the position lies inside it; at
  // a sector boundary nothing is requested.
  SQUAD slEnd = SQUAD(fs_slPos) + (ctBytes > 0 ? ctBytes : 0);
  if (slEnd > fs_slFileSize) slEnd = fs_slFileSize;
  for (SQUAD slOffset = fs_slPos - fs_slPos % FIL_SECTOR_SIZE; slOffset < slEnd; slOffset += FIL_SECTOR_SIZE) {
    const INDEX iBuffer = filRequestSector(*this, SLONG(slOffset), TRUE);
    // No buffer was given, so the rest is not asked for. This only requests sectors and never
    // waits for them.
    if (iBuffer < 0) break;
    const CFileBuffer &fb = filGetFileBuffer(iBuffer);
    if (fb.fb_slSector != slOffset) throw CSimpleException("Error while determining sector extents!");
  }
}

void CFileStreamWin32::SetPos(SLONG slPosition) {
  // The cached bytes belong at the old position and must be written before it changes.
  Flush();
  fs_slPos = slPosition;
}

void CFileStreamWin32::SetPosFromEnd(SLONG slOffset) {
  Flush();
  fs_slPos = fs_slFileSize + slOffset;
}

void CFileStreamWin32::MovePos(SLONG slDelta) {
  Flush();
  fs_slPos += slDelta;
}

void CFileStreamWin32::SetSize(SLONG slSize) {
  if (slSize <= 0) {
    conError("Trying to set the file %1 to size: %2.\n", GetDescription(), slSize);
    return;
  }
  Flush();
  const SLONG slPos = fs_slPos;
  const UBYTE ubZero = 0;
  // WriteDirect works at fs_slPos, so the position is moved for one byte and put back on success
  // and failure alike. For a size of 100 the byte goes to offset 99.
  fs_slPos = slSize - 1;
  try {
    WriteDirect(&ubZero, 1);
  } catch (...) {
    fs_slPos = slPos;
    throw;
  }
  fs_slPos = slPos;
}

SLONG CFileStreamWin32::GetPos(void) {
  // With fs_slPos at 100 and 50 bytes cached, the flush moves it to 150, the position the caller
  // expects.
  Flush();
  return fs_slPos;
}

BOOL CFileStreamWin32::IsAtEOF(void) {
  Flush();
  return fs_slPos >= fs_slFileSize;
}

CString CFileStreamWin32::GetDescription(void) {
  return fs_strName.IsEmpty() ? CString("<no file stream>") : fs_strName;
}

void CFileStreamWin32::CloseHandle(void) {
  osFileClose(fs_hFile);
  fs_hFile = -1;
}

void CFileStreamWin32::Close(void) {
  if (fs_hFile < 0) return;
  // Starts from earlier failures, then collects those of flush, sync and close, so that one
  // failing step does not keep the descriptor open.
  BOOL bFailed = fs_bWriteFailed;
  try {
    Flush();
  } catch (CException &) {
    bFailed = TRUE;
  }
  if (IsWriting() && osFileSync(fs_hFile) != 0) bFailed = TRUE;
  const SLONG slCloseError = osFileClose(fs_hFile);
  // Cleared before the throw below, so the destructor does not close the descriptor a second time.
  fs_hFile = -1;
  if (IsWriting() && slCloseError != 0) bFailed = TRUE;
  if (bFailed) Fail("Error while writing to file.");
}
