#pragma once
// Reads one archive entry at any position: stored data straight from the
// archive, deflated data through an inflater that produces into a window of
// the last bytes inflated, restarts from the entry's start when a read goes
// back further than those, and inflates and discards when it skips forwards.
// The entry's CRC-32 is checked whenever its bytes have been produced in
// order up to its end. The caller serialises access to the archive's source.

#include "core/errors/exception.h"
#include "core/files/zip_entry.h"
#include "core/files/zip_inflate.h"

// Compressed bytes taken from the archive at a time.
constexpr SLONG ZIP_INPUT_BUFFER_SIZE = 65536;
// The window: the last bytes inflated, kept so that a read that steps back
// within them (the look-ahead of text reading peeks after every line) costs
// no restart, and scanned in place by text reading. Inflating into it in
// large pieces leaves the inflater's set-up a small share of its work.
constexpr SLONG ZIP_HISTORY_SIZE = 262144;
// Reads shorter than this are served from the window, inflated ahead.
constexpr SLONG ZIP_READ_AHEAD = 1024;
// How far ahead the window is inflated at a time.
constexpr SLONG ZIP_INFLATE_AHEAD = 65536;

// What inflating an entry takes: the inflater (with its code tables), the
// compressed input and the window.
struct ZipInflater {
  CZipInflate zi_zf;
  UBYTE zi_aubInput[ZIP_INPUT_BUFFER_SIZE];
  UBYTE zi_aubWindow[ZIP_HISTORY_SIZE + ZIF_SLACK];
};

// An entry whose bytes do not read back as they were stored: the archive
// itself is damaged, which callers may want to tell apart from other errors.
class CZipDamagedException : public QuorvelEngine::CSimpleException {
public:
  CZipDamagedException(const char *strMessage, const CString &strEntry)
      : CSimpleException(strMessage), zde_strEntry(strEntry) {}
  CString zde_strEntry;  // the entry's name in the archive
};

class CZipEntryReader {
public:
  BOOL zr_bOpen = FALSE;
  CZipEntry zr_ze;                // a copy; its data position is the data's offset
  ZipInflater *zr_pzi = nullptr;  // deflated entries only
  CZipInflate *zr_pzf = nullptr;  // its inflater
  SLONG zr_slPackedPos = 0;       // compressed read position, from the archive start
  SLONG zr_slPos = -1;            // uncompressed position; -1 before the open
  UBYTE *zr_pubInput = nullptr;   // in the inflater
  // The input left to inflate lies in the archive source's own bytes (a
  // view, valid only until the source's next use), not in zr_pubInput.
  BOOL zr_bInputViewed = FALSE;
  UBYTE *zr_pubWindow = nullptr;  // in the inflater
  SLONG zr_slWindowStart = 0;     // the entry offset of the window's first byte
  SLONG zr_ctWindow = 0;          // bytes in the window; it ends where inflation stands
  BOOL zr_bEnded = FALSE;         // the deflated data ended
  INDEX zr_ctRestarts = 0;        // inflation restarted from the entry's start
  // The CRC-32 of the first zr_slCheckedBytes bytes of the entry.
  ULONG zr_ulRunningCRC = 0;
  SLONG zr_slCheckedBytes = 0;

  CZipEntryReader(void) = default;
  ~CZipEntryReader(void);
  CZipEntryReader(const CZipEntryReader &) = delete;
  CZipEntryReader &operator=(const CZipEntryReader &) = delete;

  // The entry's local header must have been read (zipReadLocalHeader).
  void Open(CZipEntry ze);
  void Close(void);
  // Up to ctBytes at the position, advancing it; the count read. Throws a
  // CFileException for positions outside the entry and a CSimpleException
  // for damaged data. Nothing happens while closed.
  SLONG Read(void *pvBuffer, SLONG ctBytes);
  // Read-ahead of the archive's bytes at the position.
  void Prefetch(SLONG ctBytes);
  // Points at the window's bytes from the position on, inflating a piece
  // ahead when fewer than ctBytes are there and bInflate allows (which reads
  // the archive): how many lie there (at most ctBytes), 0 when none do
  // (stored data keeps none). The position does not move.
  SLONG PeekKept(const UBYTE *&pub, SLONG ctBytes, BOOL bInflate);
  // PeekKept without inflating when all ctBytes are there: what text reading
  // asks for every line, in line. 0 when it takes more.
  SLONG PeekAllKept(const UBYTE *&pub, SLONG ctBytes) const {
    if (zr_pzf == nullptr || ctBytes <= 0 || zr_slPos < zr_slWindowStart) return 0;
    if (SQUAD(zr_slPos) + ctBytes > SQUAD(zr_slWindowStart) + zr_ctWindow) return 0;
    pub = zr_pubWindow + (zr_slPos - zr_slWindowStart);
    return ctBytes;
  }

  SLONG GetSize(void) const { return SLONG(zr_ze.ze_ulSize); }

private:
  // The entry offset where inflation stands.
  SLONG InflatedEnd(void) const { return zr_slWindowStart + zr_ctWindow; }
  void ReadStored(UBYTE *pubBuffer, SLONG ctBytes);
  void ReadDeflated(UBYTE *pubBuffer, SLONG ctBytes);
  void RestartInflate(void);
  // Inflates up to ctWanted more bytes (not past the entry's size) into the
  // window, moving its oldest bytes out when room lacks; the count, 0 when
  // nothing is left. Throws strError for damaged data.
  SLONG InflateMore(SLONG ctWanted, const CHAR *strError);
  // Points the inflater's input at the next compressed bytes; false when the
  // entry's compressed data is used up.
  BOOL RefillInput(void);
  static BOOL RefillHook(void *pvReader);
  // Points the input left to inflate at the source's bytes again, or copies
  // it into the input buffer: other entries may have used the source since.
  void ViewInputAgain(void);
  // Adds produced bytes to the checksum when they continue it.
  void Checksum(SLONG slAt, const UBYTE *pub, SLONG ct);
  [[noreturn]] void ThrowOutside(const CHAR *strMessage);
  // Throws a CZipDamagedException; named, the message leads with the
  // archive and the entry.
  [[noreturn]] void ThrowDamaged(const CHAR *strWhat, BOOL bNamed = TRUE);
};
