#pragma once
// A stream over a disk file. Reads go through the shared sector buffers;
// writes are gathered in a cache of fil_iWriteCacheSize KB and written in
// large blocks at the stream's position. The size is the file's size when
// it was opened; writes do not change it.

#include "core/files/stream_imp.h"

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
  // Flushes, makes a written file durable and closes; throws when anything
  // written since the open did not reach the disk.
  void Close(void) override;

  // Writes the cached bytes.
  void Flush(void);

private:
  BOOL IsWriting(void) const;
  void WriteDirect(const void *pvBuffer, SLONG ctBytes);
  void CloseHandle(void);
  [[noreturn]] void Fail(const CHAR *strMessage);
};
