#pragma once
// The console's history ring: 16 KB of records {type byte, 16-bit length low
// byte first, text bytes}, oldest records dropped first when it is full. The
// record being written is never dropped.

#include "core/types.h"

class CConsoleHistory {
public:
  static constexpr SLONG CH_RINGSIZE = 0x4000;
  static constexpr SLONG CH_MAXTEXT = 0x3FFD;

  // Starts a record of the type with no text.
  void BeginRecord(UBYTE ubType);
  // Appends to the current record; text beyond CH_MAXTEXT in one record is cut.
  void Append(const char *pch, SLONG ct);

  SLONG RecordCount(void) const { return ch_ctRecords; }
  SLONG DroppedCount(void) const { return ch_ctDropped; }

  // Position of record i counted back from the newest (0 is the current
  // record), or -1 when there is no such record.
  SLONG FindRecord(SLONG iLine) const;
  // Position of the oldest record, and of the record after one.
  SLONG OldestRecord(void) const { return ch_iOldest; }
  SLONG NextRecord(SLONG iRecord) const { return Wrap(iRecord + 3 + TextLength(iRecord)); }
  UBYTE RecordType(SLONG iRecord) const { return ch_aubRing[iRecord]; }
  SLONG TextLength(SLONG iRecord) const {
    return ch_aubRing[Wrap(iRecord + 1)] | (SLONG(ch_aubRing[Wrap(iRecord + 2)]) << 8);
  }
  char TextChar(SLONG iRecord, SLONG iChar) const { return char(ch_aubRing[Wrap(iRecord + 3 + iChar)]); }

private:
  static SLONG Wrap(SLONG i) { return i & (CH_RINGSIZE - 1); }
  void DropOldest(void);
  // Stores one byte, dropping old records while the ring is full and more
  // than the given number of records remain.
  void Put(UBYTE ub, SLONG ctKeep);

  UBYTE ch_aubRing[CH_RINGSIZE] = {};
  SLONG ch_iOldest = 0;       // position of the oldest record
  SLONG ch_iWrite = 0;        // next write position
  SLONG ch_ctUsed = 0;        // bytes in use
  SLONG ch_iLengthField = 0;  // position of the current record's length field
  SLONG ch_ctRecords = 0;     // records held
  SLONG ch_ctDropped = 0;     // records dropped so far
};
