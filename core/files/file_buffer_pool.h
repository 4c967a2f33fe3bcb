#pragma once
// The sector buffers of file streams: disk reads are whole 32 KB sectors into
// one of 10 buffers shared by every file stream of the process, recycled in
// least-recently-used order, and every read asks for the following sector
// ahead of time. A buffer belongs to one stream while it holds that stream's
// sector. Every operation runs under the file-system mutex.

#include "core/types.h"

#include <atomic>

class CFileStreamWin32;

constexpr SLONG FIL_SECTOR_SIZE = 32768;
constexpr INDEX FIL_BUFFER_COUNT = 10;

// Bytes asked of the disk by sector reads (wraps around).
extern std::atomic<SLONG> filDiskBytesRead;
// Sectors read ahead of each read.
extern INDEX fil_ctReadAhead;

// Called with the description of a stream whose read failed; null calls
// nothing. Starts as filReportReadError.
extern void (*filReadErrorHook)(const CHAR *strDescription);
// Logs "Error reading from file %1." as an error.
void filReportReadError(const CHAR *strDescription);

struct CFileBuffer {
  CFileStreamWin32 *fb_pfsOwner = nullptr;  // null when free
  SLONG fb_slSector = -1;                   // file offset of the sector held; -1: none
  SLONG fb_ctValid = 0;                     // bytes of the sector the disk delivered
  UBYTE *fb_pubData = nullptr;              // FIL_SECTOR_SIZE bytes
};

// The buffer holding the stream's sector at the offset, read when missing:
// its index, or -1 for an offset outside the file or not on a sector
// boundary. Without waiting (read-ahead), a missing sector may give -1.
// A failed disk read reports, frees the buffer and throws.
INDEX filRequestSector(CFileStreamWin32 &fs, SLONG slOffset, BOOL bNoWait);
// Waits until the buffer's read has completed.
void filWaitForBuffer(INDEX iBuffer);
CFileBuffer &filGetFileBuffer(INDEX iBuffer);
// Reports a failed read of the buffer, frees it and throws "Error reading
// from file.". An index outside the pool is only reported.
void filFailBufferRead(INDEX iBuffer);
// Reads whole sectors of the stream from the offset (on a sector boundary)
// straight into the caller's memory, as many as ctMax bytes hold, up to the
// first sector that a buffer of the stream holds (what the stream has shown
// of it stays what it shows): the bytes read, 0 when the first is held or
// ctMax holds no whole sector. A file that ends short of them reports as a
// failed buffer read does and throws "Error reading from file.".
SLONG filReadSectorsDirect(CFileStreamWin32 &fs, SLONG slOffset, SLONG ctMax, UBYTE *pubOut);
// Frees every buffer the stream owns.
void filReleaseStreamBuffers(CFileStreamWin32 *pfs);
