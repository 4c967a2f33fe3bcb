#pragma once
// CZipStream: a read-only stream over one entry of the mounted archives.
// Deflated entries inflate on the fly; every operation that reads the archive
// takes the file-system mutex, since all entries of an archive share its file
// stream.

#include "core/files/stream_imp.h"
#include "core/files/zip_entry_reader.h"

class CZipStream : public CStreamImp {
public:
  CZipEntryReader zs_zr;

  CZipStream(void) = default;
  ~CZipStream(void) override;

  // Opens the entry of the path; throws "File not found: %1" when there is
  // none, and the archive's error when its local header is damaged.
  void Open(const CHAR *strPath);

  SLONG Peek(void *pvBuffer, SLONG ctBytes) override;
  SLONG Read(void *pvBuffer, SLONG ctBytes) override;
  // The step back after a peek is served from the bytes the entry reader
  // kept, so text is read in blocks here too.
  BOOL IsPeekCheap(void) override { return TRUE; }
  SLONG PeekInPlace(const UBYTE *&pub, SLONG ctBytes) override;
  // From the kept bytes without a further call when they hold the line;
  // otherwise as the base does.
  CString ReadPlainLine(SLONG &ctConsumed) override;
  void WriteFromStream(CStream &strmSource) override;
  void Write(const void *pvBuffer, SLONG ctBytes) override;
  // No check here; reads check the position.
  void SetPos(SLONG slPosition) override;
  void SetPosFromEnd(SLONG slOffset) override;
  void MovePos(SLONG slDelta) override;
  void SetSize(SLONG slSize) override;
  void Prefetch(SLONG ctBytes) override;
  SLONG GetSize(void) override;
  SLONG GetPos(void) override;
  BOOL IsAtEOF(void) override;
  CString GetDescription(void) override;
};

// Makes the mounted archives the file system's archive table.
void zipInstallArchiveTable(void);
