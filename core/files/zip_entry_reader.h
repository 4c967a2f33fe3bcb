#pragma once
// Reads one archive entry at any position: stored data straight from the
// archive, deflated data through a raw inflate state that keeps the last
// bytes it produced, restarts from the entry's start when a read goes back
// further than those, and inflates and discards when it skips forwards. The entry's CRC-32 is checked whenever its
// bytes have been produced in order up to its end. The caller serialises access to the archive's source.

#include "core/files/zip_entry.h"

#include <zlib.h>

// Compressed bytes taken from the archive at a time.
constexpr SLONG ZIP_INPUT_BUFFER_SIZE = 65536;
// Room of the area into which skipped bytes are inflated.
constexpr SLONG ZIP_SKIP_BUFFER_SIZE = 256;
// The last bytes inflated, kept so that a read that steps back a little (the
// look-ahead of text reading peeks after every line) costs no restart.
constexpr SLONG ZIP_HISTORY_SIZE = 32768;
// Reads shorter than this are served from the kept bytes, inflated ahead.
constexpr SLONG ZIP_READ_AHEAD = 1024;
// How far ahead those are inflated at a time, straight into the kept bytes:
// zlib's inflate runs its fast loop only with room for a long match left, so
// small pieces cost it far more per byte.
constexpr SLONG ZIP_INFLATE_AHEAD = 16384;

// What inflating an entry takes: zlib's state (whose window it allocates on
// first use), the compressed input and the kept bytes.
struct ZipInflater {
  z_stream zi_zs;
  UBYTE zi_aubInput[ZIP_INPUT_BUFFER_SIZE];
  UBYTE zi_aubHistory[ZIP_HISTORY_SIZE];
};

class CZipEntryReader {
public:
  BOOL zr_bOpen = FALSE;
  CZipEntry zr_ze;                // a copy; its data position is the data's offset
  ZipInflater *zr_pzi = nullptr;  // deflated entries only
  z_stream *zr_pzs = nullptr;     // its state
  SLONG zr_slPackedPos = 0;       // compressed read position, from the archive start
  SLONG zr_slPos = -1;            // uncompressed position; -1 before the open
  UBYTE *zr_pubInput = nullptr;   // in the inflater
  // The input left to inflate lies in the archive source's own bytes (a
  // view, valid only until the source's next use), not in zr_pubInput.
  BOOL zr_bInputViewed = FALSE;
  UBYTE *zr_pubHistory = nullptr;  // in the inflater: ring of the last ZIP_HISTORY_SIZE bytes inflated
  INDEX zr_ctRestarts = 0;         // inflation restarted from the entry's start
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
  // Points at the kept bytes from the position on, inflating a block ahead
  // when fewer than ctBytes are kept and bInflate allows (which reads the
  // archive): how many lie there in one piece (at most ctBytes), 0 when none
  // do (stored data keeps none). The position does not move.
  SLONG PeekKept(const UBYTE *&pub, SLONG ctBytes, BOOL bInflate);
  // PeekKept without inflating when all ctBytes are kept: what text reading
  // asks for every few characters, in line. 0 when it takes more.
  SLONG PeekAllKept(const UBYTE *&pub, SLONG ctBytes) const {
    if (zr_pzs == nullptr || ctBytes <= 0 || zr_slPos < 0) return 0;
    const uLong ulOut = zr_pzs->total_out;
    const uLong ulPos = uLong(zr_slPos);
    if (ulPos + uLong(ctBytes) > ulOut || ulOut - ulPos > uLong(ZIP_HISTORY_SIZE)) return 0;
    const SLONG iRing = zr_slPos % ZIP_HISTORY_SIZE;
    pub = zr_pubHistory + iRing;
    return ctBytes < ZIP_HISTORY_SIZE - iRing ? ctBytes : ZIP_HISTORY_SIZE - iRing;
  }

  SLONG GetSize(void) const { return SLONG(zr_ze.ze_ulSize); }

private:
  void ReadStored(UBYTE *pubBuffer, SLONG ctBytes);
  void ReadDeflated(UBYTE *pubBuffer, SLONG ctBytes);
  void RestartInflate(void);
  // One inflate call into the area; the zlib result.
  int InflateInto(UBYTE *pubOut, SLONG ctRoom);
  void RefillInput(void);
  // Points the input left to inflate at the source's bytes again, or copies
  // it into the input buffer: other entries may have used the source since.
  void ViewInputAgain(void);
  // Inflates exactly ctBytes into the area; throws for damaged data.
  void InflateExactly(UBYTE *pubBuffer, SLONG ctBytes);
  void KeepHistory(SLONG slAt, const UBYTE *pub, SLONG ct);
  // Inflates up to ctWanted bytes at the inflated end straight into the kept
  // bytes, as many as lie there in one piece without overwriting a kept byte
  // at or after the position (which must not lie past the inflated end);
  // the count inflated, 0 when there is no room or nothing left.
  SLONG InflateAhead(SLONG ctWanted);
  // Serves the start of a read from the bytes kept; the count served.
  SLONG ReadHistory(UBYTE *pubBuffer, SLONG ctBytes);
  // Adds produced bytes to the checksum when they continue it.
  void Checksum(SLONG slAt, const UBYTE *pub, SLONG ct);
  [[noreturn]] void ThrowOutside(const CHAR *strMessage);
};
