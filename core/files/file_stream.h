#pragma once
// A stream over a disk file. Reads go through the shared sector buffers;
// writes are gathered in a cache of fil_iWriteCacheSize KB and written in
// large blocks at the stream's position. The size is the file's size when
// it was opened; writes do not change it.
//
// A stream opened for reading keeps a copy of the next bytes of the sector
// it read last: the small reads and peeks of text and header parsing are
// served from it without the file-system mutex and the sector lookup.

#include "core/files/stream_imp.h"

// Bytes of the read window; reads longer than half of it go to the sectors.
constexpr SLONG FS_WINDOW_SIZE = 2048;

class CFileStreamWin32 : public CStreamImp {
public:
  CString fs_strName;   // the virtual path it was opened with
  SLONG fs_hFile = -1;  // the system's descriptor; -1 before the open
  SLONG fs_slPos = 0;   // always the position of the first cached byte
  CString fs_strMode;   // "rb", "wb" or "ab"
  UBYTE *fs_pubCache = nullptr;
  SLONG fs_ctCached = 0;
  SLONG fs_ctCacheSize = 0;
  INDEX fs_iLastBuffer = -1;  // the sector buffer used last (a lookup hint)
  SLONG fs_slFileSize = 0;
  BOOL fs_bWriteFailed = FALSE;  // a write failed since the open
  BOOL fs_bReading = FALSE;      // opened with "rb": the read window is used
  SLONG fs_slWindowPos = 0;      // file offset of the window's first byte
  SLONG fs_ctWindow = 0;         // bytes in the window; 0: empty
  UBYTE fs_aubWindow[FS_WINDOW_SIZE];

  CFileStreamWin32(void) = default;
  // Flushes (a failure is only logged), closes and frees the buffers.
  ~CFileStreamWin32(void) override;

  // Opens the virtual path with mode "rb", "wb" (create or truncate) or "ab"
  // (created when missing; writes append). Throws a CSimpleException with
  // the system's error number.
  void Open(const CHAR *strPath, const CHAR *strMode);

  SLONG Peek(void *pvBuffer, SLONG ctBytes) override;
  SLONG Read(void *pvBuffer, SLONG ctBytes) override;
  void WriteFromStream(CStream &strmSource) override;
  void Write(const void *pvBuffer, SLONG ctBytes) override;
  void SetPos(SLONG slPosition) override;
  void SetPosFromEnd(SLONG slOffset) override;
  void MovePos(SLONG slDelta) override;
  // Makes the file at least that long; never shortens it.
  void SetSize(SLONG slSize) override;
  void Prefetch(SLONG ctBytes) override;
  SLONG GetSize(void) override { return fs_slFileSize; }
  SLONG GetPos(void) override;
  BOOL IsAtEOF(void) override;
  CString GetDescription(void) override;
  BOOL IsPeekCheap(void) override { return TRUE; }
  // The read window's bytes at the position.
  SLONG PeekInPlace(const UBYTE *&pub, SLONG ctBytes) override;
  // Reads as Read does up to the end of the sector at the offset (at most
  // ctMax bytes), but hands out the sector buffer instead of a copy: how
  // many bytes lie at pub. The position moves behind them. The buffer stays
  // the stream's only while the caller holds the file-system mutex: the
  // archive readers inflate straight from it.
  SLONG ViewSector(SLONG slOffset, SLONG ctMax, const UBYTE *&pub);
  // Flushes, makes a written file durable and closes; throws when anything
  // written since the open did not reach the disk.
  void Close(void) override;

  // Writes the cached bytes.
  void Flush(void);

private:
  BOOL IsWriting(void) const;
  // The bytes that the read window holds from the position on, after
  // filling it from the sector there when fewer than ctNeeded lie in it; 0
  // leaves a read of ctNeeded bytes to the sector path.
  SLONG WindowAtPosition(SLONG ctNeeded);
  BOOL FillWindow(SLONG ctNeeded);
  // Under the file-system mutex: the sector buffer holding the position,
  // with the sectors after it asked for ahead.
  INDEX BufferAtPosition(void);
  void WriteDirect(const void *pvBuffer, SLONG ctBytes);
  void CloseHandle(void);
  [[noreturn]] void Fail(const CHAR *strMessage);
};
