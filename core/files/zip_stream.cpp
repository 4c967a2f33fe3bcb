/*
 * Presents one archive entry as a read-only stream and offers the mounted archives to the file
 * system as a table. The reader zs_zr holds the entry and its position, which reads, peeks and
 * seeks share. Calls that may touch the archive take the file mutex, while those that use only
 * kept bytes or the position go without it. OpenEntry in the table creates these streams, and
 * zipInstallArchiveTable registers the table.
 */
#include "core/files/zip_stream.h"

#include "core/files/plain_line.h"

#include "core/errors/exception.h"
#include "core/files/archive_table.h"
#include "core/files/file_mutex.h"
#include "core/files/zip_archives.h"
#include "core/threads/mutex.h"

using QuorvelEngine::CSimpleException;

CZipStream::~CZipStream(void) {
  // Close is called here because members are destroyed after the body, when the mutex has already
  // been released.
  CMutexLocker ml(&filGetMutex(), TRUE);
  zs_zr.Close();
}

void CZipStream::Open(const CHAR *strPath) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  zs_zr.Open(filOpenArchiveEntry(strPath));
}

SLONG CZipStream::Peek(void *pvBuffer, SLONG ctBytes) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  const SLONG ctRead = zs_zr.Read(pvBuffer, ctBytes);
  // Goes back by what was delivered, not by what was asked: with 4 bytes left, a peek of 10 moves
  // back 4.
  zs_zr.zr_slPos -= ctRead;
  return ctRead;
}

SLONG CZipStream::PeekInPlace(const UBYTE *&pub, SLONG ctBytes) {
  // Bytes kept already are this stream's own; only inflating more reads the
  // archive that the entries share.
  const SLONG ctAll = zs_zr.PeekAllKept(pub, ctBytes);
  if (ctAll > 0) return ctAll;
  // FALSE confines this try to bytes already inflated, so it needs no mutex; only the last try,
  // under the mutex, may inflate more.
  const SLONG ct = zs_zr.PeekKept(pub, ctBytes, FALSE);
  if (ct > 0) return ct;
  CMutexLocker ml(&filGetMutex(), TRUE);
  return zs_zr.PeekKept(pub, ctBytes, TRUE);
}

CString CZipStream::ReadPlainLine(SLONG &ctConsumed) {
  const UBYTE *pub = nullptr;
  const SLONG ct = zs_zr.PeekAllKept(pub, FIL_PLAIN_LINE_PIECE);
  SLONG ctLine = 0;
  ctConsumed = 0;
  // The position has not moved yet, so the general line reader starts at the same byte when this
  // shortcut finds no line.
  if (ct <= 0 || !filFindPlainLine(pub, ct, ctLine, ctConsumed)) return CStreamImp::ReadPlainLine(ctConsumed);
  // Advances by the bytes consumed, which are counted apart from the length of the line returned.
  zs_zr.zr_slPos += ctConsumed;
  return CString(reinterpret_cast<const CHAR *>(pub), ctLine);
}

SLONG CZipStream::Read(void *pvBuffer, SLONG ctBytes) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  return zs_zr.Read(pvBuffer, ctBytes);
}

void CZipStream::WriteFromStream(CStream &) { throw CSimpleException("Cannot write to zip stream!"); }

void CZipStream::Write(const void *, SLONG) { throw CSimpleException("Cannot write to zip stream!"); }

void CZipStream::SetPos(SLONG slPosition) { zs_zr.zr_slPos = slPosition; }

void CZipStream::SetPosFromEnd(SLONG slOffset) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  // The offset is added to the size, so stepping back from the end takes a negative one: size 100
  // and -10 give position 90.
  zs_zr.zr_slPos = zs_zr.GetSize() + slOffset;
}

void CZipStream::MovePos(SLONG slDelta) { zs_zr.zr_slPos += slDelta; }

void CZipStream::SetSize(SLONG) { throw CSimpleException("Cannot set size to zip stream!"); }

void CZipStream::Prefetch(SLONG ctBytes) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  zs_zr.Prefetch(ctBytes);
}

// The size and position belong to this stream alone.
SLONG CZipStream::GetSize(void) { return zs_zr.GetSize(); }

SLONG CZipStream::GetPos(void) { return zs_zr.zr_slPos; }

BOOL CZipStream::IsAtEOF(void) { return zs_zr.zr_slPos == zs_zr.GetSize(); }

CString CZipStream::GetDescription(void) {
  CMutexLocker ml(&filGetMutex(), TRUE);
  return zs_zr.zr_ze.ze_strName;
}

namespace {

// What the file system asks of the mounted archives.
class CZipArchiveTable : public CArchiveTable {
public:
  INDEX FindEntry(const CHAR *strPath) override { return filFindArchiveEntry(strPath); }
  INDEX GetEntryCount(void) override { return filGetArchiveEntryCount(); }
  CString GetEntryName(INDEX iEntry) override { return filGetArchiveEntryName(iEntry); }
  SLONG GetEntrySize(INDEX iEntry) override { return filGetArchiveEntrySize(iEntry); }
  ULONG GetEntryTime(INDEX iEntry) override { return filGetArchiveEntryTime(iEntry); }
  ULONG GetEntryUnixMode(INDEX iEntry) override { return filGetArchiveEntryUnixMode(iEntry); }
  void ListFiles(const CHAR *strFolder, const CHAR *strPattern, CStaticStackArray<CString> &astrOut) override {
    Append(filListArchiveFiles(strFolder, strPattern), astrOut);
  }
  void ListFolders(const CHAR *strFolder, const CHAR *strPattern, CStaticStackArray<CString> &astrOut) override {
    Append(filListArchiveFolders(strFolder, strPattern), astrOut);
  }
  CStreamImp *OpenEntry(const CHAR *strPath) override {
    CZipStream *pzs = new CZipStream();
    // Nobody else holds the stream yet, so a failed Open must delete it here before the exception
    // goes on.
    try {
      pzs->Open(strPath);
    } catch (...) {
      delete pzs;
      throw;
    }
    return pzs;
  }

private:
  static void Append(const CStaticStackArray<CString> &astr, CStaticStackArray<CString> &astrOut) {
    // Adds behind whatever the caller's array already holds; it is not cleared first.
    for (INDEX i = 0; i < astr.Count(); i++) astrOut.Push() = astr[i];
  }
};

}  // namespace

void zipInstallArchiveTable(void) {
  // Static because the file system is handed its address, which must stay valid after this
  // function returns.
  static CZipArchiveTable s_zat;
  filSetArchiveTable(&s_zat);
}
