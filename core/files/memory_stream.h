#pragma once
// A stream over a growable byte block in the engine heap.

#include "core/files/stream_imp.h"

class CMemoryStreamImp : public CStreamImp {
public:
  UBYTE *msi_pubData = nullptr;  // null while empty
  SLONG msi_slPos = 0;
  SLONG msi_slCapacity = 0;
  SLONG msi_slSize = 0;

  CMemoryStreamImp(void) = default;
  ~CMemoryStreamImp(void) override;

  // What remains is copied before "EOF reached!" is thrown at the end.
  SLONG Peek(void *pvBuffer, SLONG ctBytes) override;
  SLONG Read(void *pvBuffer, SLONG ctBytes) override;
  void WriteFromStream(CStream &strmSource) override;
  // Grows in steps of 4096 bytes.
  void Write(const void *pvBuffer, SLONG ctBytes) override;
  void SetPos(SLONG slPosition) override;
  void SetPosFromEnd(SLONG slOffset) override;
  void MovePos(SLONG slDelta) override;
  void SetSize(SLONG slSize) override;
  void Prefetch(SLONG) override {}
  SLONG GetSize(void) override { return msi_slSize; }
  SLONG GetPos(void) override { return msi_slPos; }
  BOOL IsAtEOF(void) override { return msi_slPos == msi_slSize; }
  CString GetDescription(void) override { return CString("<memory stream>"); }
  BOOL IsPeekCheap(void) override { return TRUE; }
  SLONG PeekInPlace(const UBYTE *&pub, SLONG ctBytes) override;
  CString ReadPlainLine(SLONG &ctConsumed) override;

private:
  SLONG Copy(void *pvBuffer, SLONG ctBytes, BOOL bAdvance);
  void Reallocate(SQUAD slCapacity);
  [[noreturn]] void Fail(const CHAR *strMessage);
};
