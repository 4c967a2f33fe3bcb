#pragma once
// What every stream implementation offers (disk file, archive entry, memory,
// dummy). Positions and counts are bytes from the start, signed 32-bit.
// Implementations live in the engine heap and are deleted through the base.

#include "core/strings/string.h"

#include <cstddef>

class CStream;

class CStreamImp {
public:
  virtual ~CStreamImp(void) {}
  static void *operator new(size_t size);
  static void operator delete(void *pv);

  // Copies the next bytes without moving the position.
  virtual SLONG Peek(void *pvBuffer, SLONG ctBytes) = 0;
  // Copies the next bytes and advances.
  virtual SLONG Read(void *pvBuffer, SLONG ctBytes) = 0;
  // Writes the whole content of another stream at the position.
  virtual void WriteFromStream(CStream &strmSource) = 0;
  virtual void Write(const void *pvBuffer, SLONG ctBytes) = 0;
  virtual void SetPos(SLONG slPosition) = 0;
  // The offset is added to the size (0 is the end, -1 the last byte).
  virtual void SetPosFromEnd(SLONG slOffset) = 0;
  virtual void MovePos(SLONG slDelta) = 0;
  virtual void SetSize(SLONG slSize) = 0;
  // Hint that the next bytes will be read.
  virtual void Prefetch(SLONG ctBytes) = 0;
  virtual SLONG GetSize(void) = 0;
  virtual SLONG GetPos(void) = 0;
  virtual BOOL IsAtEOF(void) = 0;
  // Names the stream in messages.
  virtual CString GetDescription(void) = 0;
  // Ends the stream's use, reporting as an exception whatever could not be
  // written; the implementation is deleted afterwards either way.
  virtual void Close(void) {}
  // Whether Peek costs no more than Read (text is then read in blocks).
  virtual BOOL IsPeekCheap(void) { return FALSE; }
  // Points at the next bytes where the implementation holds them itself, so
  // that they can be looked at without a copy: how many (at most ctBytes,
  // none past the end), or 0 when it holds none at hand. Valid until the next
  // call on the stream; the position does not move.
  virtual SLONG PeekInPlace(const UBYTE *&pub, SLONG ctBytes) {
    (void)pub;
    (void)ctBytes;
    return 0;
  }
  // Reads a line of printable ASCII that lies whole, its end included, in
  // the bytes held at hand (core/files/plain_line.h): returns the line
  // without its end, with the position moved behind the end and the bytes
  // that took in ctConsumed. For anything else ctConsumed is 0 and nothing
  // is done. The base asks PeekInPlace and MovePos; an implementation that
  // holds all its bytes does it without them.
  virtual CString ReadPlainLine(SLONG &ctConsumed);
};

// Stands in when nothing is open: every data operation throws.
class CDummyStreamImp : public CStreamImp {
public:
  CString dsi_strName;

  CDummyStreamImp(void) : dsi_strName("<dummy stream>") {}
  explicit CDummyStreamImp(const CHAR *strName) : dsi_strName(strName) {}

  SLONG Peek(void *pvBuffer, SLONG ctBytes) override;
  SLONG Read(void *pvBuffer, SLONG ctBytes) override;
  void WriteFromStream(CStream &strmSource) override;
  void Write(const void *pvBuffer, SLONG ctBytes) override;
  void SetPos(SLONG slPosition) override;
  void SetPosFromEnd(SLONG slOffset) override;
  void MovePos(SLONG slDelta) override;
  void SetSize(SLONG slSize) override;
  void Prefetch(SLONG) override {}
  SLONG GetSize(void) override { return 0; }
  SLONG GetPos(void) override { return 0; }
  BOOL IsAtEOF(void) override { return TRUE; }
  CString GetDescription(void) override { return dsi_strName; }
};
