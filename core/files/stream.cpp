/*
 * Swaps the implementation and encoder behind a CStream and builds the chunk, buffer and error
 * helpers on its byte calls. The constructor installs the dummy and an ANSI encoder, OpenMemory
 * replaces the implementation alone, and Close returns to the starting pair. Bytes requested
 * through Read go into a shared counter; peeked bytes do not.
 */
#include "core/files/stream.h"

#include "core/errors/exception.h"
#include "core/files/data_buffer.h"
#include "core/files/memory_stream.h"
#include "core/format/translate.h"

using QuorvelEngine::CFileException;
using QuorvelEngine::CSimpleException;

std::atomic<SLONG> filBytesRead{0};

// An encoder class that gains a field of its own stops the build here.
static_assert(sizeof(CTextEncoderANSI) == sizeof(CTextEncoder) && sizeof(CTextEncoderUTF8) == sizeof(CTextEncoder) &&
              sizeof(CTextEncoderUTF16LE) == sizeof(CTextEncoder) &&
              sizeof(CTextEncoderUTF16BE) == sizeof(CTextEncoder));

CStream::CStream(void) {
  strm_pimp = new CDummyStreamImp();
  strm_pte = filNewTextEncoder(TEN_ANSI, this);
}

CStream::~CStream(void) {
  filFreeTextEncoder(strm_pte);
  delete strm_pimp;
}

void CStream::ResetToDummy(void) {
  filFreeTextEncoder(strm_pte);
  strm_pte = nullptr;
  delete strm_pimp;
  strm_pimp = new CDummyStreamImp();
  strm_pte = filNewTextEncoder(TEN_ANSI, this);
}

void CStream::Close(void) {
  try {
    strm_pimp->Close();
  } catch (...) {
    // The reset runs on the failing path too, so whoever catches the error holds a stream on the
    // dummy, not on the failed implementation.
    ResetToDummy();
    throw;
  }
  ResetToDummy();
}

// Takes ownership of pimp; the previous implementation is deleted without a call to its Close.
void CStream::InstallImp(CStreamImp *pimp) {
  delete strm_pimp;
  strm_pimp = pimp;
}

CMemoryStreamImp *CStream::OpenMemory(void) {
  CMemoryStreamImp *pmsi = new CMemoryStreamImp();
  InstallImp(pmsi);
  return pmsi;
}

void CStream::LoadFileToMemory(const CHAR *strPath) {
  CMemoryStreamImp *pmsi = OpenMemory();
  CStream strmFile;
  strmFile.Open(strPath, "r");
  const SLONG slSize = strmFile.GetSize();
  // Sized first, because the bytes go straight into the buffer, past the implementation's own
  // Write and without moving its position.
  pmsi->SetSize(slSize);
  strmFile.Read(pmsi->msi_pubData, slSize);
}

SLONG CStream::Read(void *pvBuffer, SLONG ctBytes) {
  if (ctBytes == 0) return 0;
  // Counts the bytes asked for before reading, so a short or failing read counts in full.
  filCountBytesRead(ctBytes);
  return strm_pimp->Read(pvBuffer, ctBytes);
}

void CStream::WriteBuffer(const CDataBuffer &db) { Write(db.db_pvData, db.db_slSize); }

void CStream::ReadWholeIntoBuffer(CDataBuffer &db, SLONG ctBytes) {
  db.Free();
  const SLONG slSize = GetSize();
  // With a size of 100, 40 gives 40, while -1 and 200 give 100.
  const SLONG ct = (ctBytes >= 0 && ctBytes < slSize) ? ctBytes : slSize;
  db.Allocate(ct);
  SetPos(0);
  if (ct > 0) Read(db.db_pvData, ct);
}

CChunkID CStream::ReadChunkID(void) {
  CChunkID cid;
  Read(cid.cid_ID, 4);
  return cid;
}

CChunkID CStream::PeekChunkID(void) {
  CChunkID cid;
  strm_pimp->Peek(cid.cid_ID, 4);
  return cid;
}

void CStream::WriteChunkID(const CChunkID &cid) { Write(cid.cid_ID, 4); }

// The four bytes are consumed before the comparison, so after a mismatch the position is behind
// the wrong ID.
void CStream::ExpectChunkID(const CChunkID &cidExpected) {
  const CChunkID cidFound = ReadChunkID();
  if (cidFound == cidExpected) return;
  excThrowF(strTranslate("ZODUStream.ChunckIDFailed=Chunk ID validation failed.\nExpected ID %1 but found %2\n"),
            strFmt(static_cast<const CHAR *>(cidExpected.cid_ID), "q"),
            strFmt(static_cast<const CHAR *>(cidFound.cid_ID), "q"));
}

void CStream::ThrowV(const CHAR *strFormat, const FormatArgList &fal) {
  const CString strMessage = strPrintFV(strFormat, fal);
  throw CFileException(strMessage, GetDescription());
}
