#pragma once
// CStream: the one object through which the system reads and writes files,
// archive entries and memory. It owns one implementation (never null: a dummy
// stands in when nothing is open) and one text encoder, both in the engine
// heap. Byte operations go to the implementation; character operations pass
// through the encoder that the byte-order mark chose. Failures are
// exceptions (CSimpleException, CFileException).

#include "core/files/chunk_id.h"
#include "core/files/stream_imp.h"
#include "core/files/text_encoder.h"
#include "core/format/format_args.h"

#include <atomic>

class CDataBuffer;
class CMemoryStreamImp;

// Bytes delivered by stream reads, for statistics (wraps around). Updated
// without synchronisation: concurrent readers may lose counts, never data.
extern std::atomic<SLONG> filBytesRead;
inline void filCountBytesRead(SLONG ct) {
  filBytesRead.store(SLONG(ULONG(filBytesRead.load(std::memory_order_relaxed)) + ULONG(ct)), std::memory_order_relaxed);
}

class CStream {
public:
  CStreamImp *strm_pimp;
  CTextEncoder *strm_pte;

  CStream(void);
  ~CStream(void);
  CStream(const CStream &) = delete;
  CStream &operator=(const CStream &) = delete;

  // Opens by virtual path: mode "r" (read), "w" (create or truncate) or "a"
  // (append, created when missing), ASCII case ignored. Tries the disk and
  // the mounted archives, and the current locale's copy first.
  void Open(const CHAR *strPath, const CHAR *strMode = "r");
  // The disk file with the mode and "b"; false when it cannot be opened.
  BOOL OpenOnDisk(const CHAR *strPath, const CHAR *strMode);
  // The archive entry; false when it cannot be opened.
  BOOL OpenFromArchive(const CHAR *strPath);
  // A new empty memory implementation; the encoder stays.
  CMemoryStreamImp *OpenMemory(void);
  // The whole file, read into a memory implementation at position 0.
  void LoadFileToMemory(const CHAR *strPath);
  // Back to the dummy with a new ANSI encoder. Whatever the implementation
  // could not write or make durable is thrown after that.
  void Close(void);

  // Bytes.
  SLONG Read(void *pvBuffer, SLONG ctBytes);
  SLONG Peek(void *pvBuffer, SLONG ctBytes) { return strm_pimp->Peek(pvBuffer, ctBytes); }
  void Write(const void *pvBuffer, SLONG ctBytes) { strm_pimp->Write(pvBuffer, ctBytes); }
  void SetPos(SLONG slPosition) { strm_pimp->SetPos(slPosition); }
  void MovePos(SLONG slDelta) { strm_pimp->MovePos(slDelta); }
  void Prefetch(SLONG ctBytes) { strm_pimp->Prefetch(ctBytes); }
  SLONG GetSize(void) { return strm_pimp->GetSize(); }
  SLONG GetPos(void) { return strm_pimp->GetPos(); }
  BOOL IsAtEOF(void) { return strm_pimp->IsAtEOF(); }
  CString GetDescription(void) { return strm_pimp->GetDescription(); }
  void WriteBuffer(const CDataBuffer &db);
  // Reads from position 0: ctBytes, or the whole size when ctBytes is -1,
  // negative or not below the size.
  void ReadWholeIntoBuffer(CDataBuffer &db, SLONG ctBytes);

  // Chunk identifiers.
  CChunkID ReadChunkID(void);
  CChunkID PeekChunkID(void);
  void WriteChunkID(const CChunkID &cid);
  void ExpectChunkID(const CChunkID &cid);

  // Text.
  void DetectTextEncoding(void);
  void SetEncodingANSI(void);
  void SetEncodingUTF8(void);
  void SetEncodingUTF16LE(void);
  void SetEncodingUTF16BE(void);
  // One character with line ends folded to LF; throws at the end of the
  // stream, 0 when nothing could be read otherwise.
  WCHAR GetChar(void);
  // One line without its line end, as UTF-8; throws at the end. A NUL
  // character ends the text returned; bHeldNul tells that it was there.
  CString ReadLine(void);
  CString ReadLine(BOOL &bHeldNul);
  // The text's bytes and CR LF; each LF of the text is written as CR LF.
  void PutString(const CHAR *strText);
  void PrintFV(const CHAR *strFormat, const FormatArgList &fal);
  template <typename... Args> void PrintF(const CHAR *strFormat, const Args &...args) {
    const auto faa = fmtMakeArgs(args...);
    PrintFV(strFormat, faa.List());
  }
  // Bytes consumed, or -1 when the scan failed.
  SLONG ScanFV(const CHAR *strFormat, const FormatArgList &fal);
  template <typename... Args> SLONG ScanF(const CHAR *strFormat, const Args &...args) {
    const auto faa = fmtMakeOutArgs(args...);
    return ScanFV(strFormat, faa.List());
  }

  // A CFileException with the formatted message and this stream's name.
  [[noreturn]] void ThrowV(const CHAR *strFormat, const FormatArgList &fal);
  template <typename... Args> [[noreturn]] void Throw(const CHAR *strFormat, const Args &...args) {
    const auto faa = fmtMakeArgs(args...);
    ThrowV(strFormat, faa.List());
  }

  // One character through the encoder with line ends folded; false when
  // nothing was read (the character is then 0).
  BOOL ReadFoldedChar(WCHAR &wc);

private:
  INDEX ReadAsciiRun(void *pvLine, BOOL &bAny);
  // ReadLine for what is not a whole plain line at hand: blocks of plain
  // ASCII, then character by character.
  CString ReadLineByParts(BOOL &bHeldNul);
  void SetEncoding(INDEX iEncoding);
  void InstallImp(CStreamImp *pimp);
  void ResetToDummy(void);
};
