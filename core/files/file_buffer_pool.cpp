/*
 * Serves sector reads from one process-wide pool: a request looks for a buffer that already holds
 * the stream's sector, and otherwise recycles the head of the use order and reads into it. A
 * buffer is matched by stream address and sector offset, so a stream must release its buffers
 * before its address can be reused. Both read paths count the bytes before reading, and report a
 * failure through the hook before they throw. Only the release locks the file-system mutex itself;
 * callers of the other operations must already hold it.
 */
#include "core/files/file_buffer_pool.h"

#include "core/errors/code_guard.h"
#include "core/errors/exception.h"
#include "core/files/file_mutex.h"
#include "core/files/file_stream.h"
#include "core/log/console.h"
#include "core/threads/mutex.h"
#include "os/os_file.h"

using QuorvelEngine::CSimpleException;

std::atomic<SLONG> filDiskBytesRead{0};
INDEX fil_ctReadAhead = 1;
void (*filReadErrorHook)(const CHAR *strDescription) = filReportReadError;

void filReportReadError(const CHAR *strDescription) {
  conError("Error reading from file %1.\n", strFmt(strDescription, "q"));
}

namespace {

// Reads are synchronous: a request completes before it returns, so no
// buffer is ever left with a read in flight.
struct FileBufferPool {
  CFileBuffer fbp_afb[FIL_BUFFER_COUNT];
  INDEX fbp_aiOrder[FIL_BUFFER_COUNT];  // least recently used first
  alignas(64) UBYTE fbp_aubData[FIL_BUFFER_COUNT][FIL_SECTOR_SIZE];

  FileBufferPool(void) {
    for (INDEX i = 0; i < FIL_BUFFER_COUNT; i++) {
      fbp_afb[i].fb_pubData = fbp_aubData[i];
      fbp_aiOrder[i] = i;
    }
  }

  // Shifts the later indices one place down and puts this one last. The search has no bound
  // because the order stays a permutation of all buffer indices. Marking 2 in 0 1 2 3 ... 9 gives
  // 0 1 3 ... 9 2.
  void MarkUsed(INDEX iBuffer) {
    INDEX iAt = 0;
    while (fbp_aiOrder[iAt] != iBuffer) iAt++;
    for (; iAt < FIL_BUFFER_COUNT - 1; iAt++) fbp_aiOrder[iAt] = fbp_aiOrder[iAt + 1];
    fbp_aiOrder[FIL_BUFFER_COUNT - 1] = iBuffer;
  }
};

FileBufferPool &Pool(void) {
  static FileBufferPool _fbp;
  return _fbp;
}

// The data pointer stays, as does the buffer's place in the use order.
void FreeBuffer(CFileBuffer &fb) {
  fb.fb_pfsOwner = nullptr;
  fb.fb_slSector = -1;
  fb.fb_ctValid = 0;
}

BOOL Holds(const CFileBuffer &fb, const CFileStreamWin32 &fs, SLONG slOffset) {
  return fb.fb_pfsOwner == &fs && fb.fb_slSector == slOffset;
}

}  // namespace

CFileBuffer &filGetFileBuffer(INDEX iBuffer) { return Pool().fbp_afb[iBuffer]; }

void filFailBufferRead(INDEX iBuffer) {
  if (CODEGUARD_FAILS(iBuffer >= 0 && iBuffer < FIL_BUFFER_COUNT)) return;
  CFileBuffer &fb = Pool().fbp_afb[iBuffer];
  // Taken while the owner is still set; FreeBuffer clears it below.
  const CString strDescription =
      fb.fb_pfsOwner != nullptr ? fb.fb_pfsOwner->GetDescription() : CString("Error reading from file.");
  if (filReadErrorHook != nullptr) filReadErrorHook(strDescription);
  FreeBuffer(fb);
  throw CSimpleException("Error reading from file.");
}

INDEX filRequestSector(CFileStreamWin32 &fs, SLONG slOffset, BOOL bNoWait) {
  (void)bNoWait;  // nothing is ever in flight
  // For a file of 40000 bytes the offsets 0 and 32768 pass, while 65536 gives -1.
  if (slOffset < 0 || slOffset >= fs.fs_slFileSize || slOffset % FIL_SECTOR_SIZE != 0) return -1;
  FileBufferPool &fbp = Pool();

  INDEX iHit = -1;
  // The remembered index is only a hint: another stream may have recycled the buffer since, so
  // Holds checks it again.
  if (fs.fs_iLastBuffer >= 0 && Holds(fbp.fbp_afb[fs.fs_iLastBuffer], fs, slOffset)) {
    iHit = fs.fs_iLastBuffer;
  } else {
    for (INDEX i = 0; i < FIL_BUFFER_COUNT; i++) {
      if (Holds(fbp.fbp_afb[i], fs, slOffset)) {
        iHit = i;
        fs.fs_iLastBuffer = i;
        break;
      }
    }
  }
  if (iHit >= 0) {
    fbp.MarkUsed(iHit);
    return iHit;
  }

  const INDEX iBuffer = fbp.fbp_aiOrder[0];
  CFileBuffer &fb = fbp.fbp_afb[iBuffer];
  // The buffer is claimed before the read, so that a failure can still name the stream;
  // filFailBufferRead then frees it and throws.
  fb.fb_pfsOwner = &fs;
  fb.fb_slSector = slOffset;
  fb.fb_ctValid = 0;
  filDiskBytesRead.fetch_add(FIL_SECTOR_SIZE, std::memory_order_relaxed);
  const SQUAD ctRead = osFileReadAt(fs.fs_hFile, fb.fb_pubData, FIL_SECTOR_SIZE, slOffset);
  if (ctRead < 0) filFailBufferRead(iBuffer);
  // A short count is not an error here: the sector at 32768 of a 40000-byte file delivers 7232
  // bytes.
  fb.fb_ctValid = SLONG(ctRead);
  fbp.MarkUsed(iBuffer);
  return iBuffer;
}

SLONG filReadSectorsDirect(CFileStreamWin32 &fs, SLONG slOffset, SLONG ctMax, UBYTE *pubOut) {
  if (slOffset < 0 || slOffset % FIL_SECTOR_SIZE != 0 || ctMax < FIL_SECTOR_SIZE) return 0;
  const FileBufferPool &fbp = Pool();
  SLONG ct = 0;
  // With ctMax 100000 at most three sectors (98304 bytes) fit; if a buffer holds the second one,
  // ct stops at 32768.
  for (; ct + FIL_SECTOR_SIZE <= ctMax; ct += FIL_SECTOR_SIZE) {
    BOOL bHeld = FALSE;
    for (INDEX i = 0; i < FIL_BUFFER_COUNT && !bHeld; i++) bHeld = Holds(fbp.fbp_afb[i], fs, slOffset + ct);
    if (bHeld) break;
  }
  if (ct == 0) return 0;
  filDiskBytesRead.fetch_add(ct, std::memory_order_relaxed);
  const SQUAD ctRead = osFileReadAt(fs.fs_hFile, pubOut, size_t(ct), slOffset);
  if (ctRead != ct) {
    // The file got shorter since it was opened, or the disk failed.
    if (filReadErrorHook != nullptr) filReadErrorHook(fs.GetDescription());
    throw CSimpleException("Error reading from file.");
  }
  return ct;
}

void filWaitForBuffer(INDEX iBuffer) {
  if (CODEGUARD_FAILS(iBuffer >= 0 && iBuffer < FIL_BUFFER_COUNT)) return;
  Pool().MarkUsed(iBuffer);
}

void filReleaseStreamBuffers(CFileStreamWin32 *pfs) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  FileBufferPool &fbp = Pool();
  for (INDEX i = 0; i < FIL_BUFFER_COUNT; i++) {
    if (fbp.fbp_afb[i].fb_pfsOwner == pfs) FreeBuffer(fbp.fbp_afb[i]);
  }
}
