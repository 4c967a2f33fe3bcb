/*
 * Keeps console text as variable-length records in a byte ring, where a new record or longer text
 * pushes out the oldest ones.
 */
#include "core/log/history.h"

void CConsoleHistory::DropOldest(void) {
  const SLONG ctBytes = 3 + TextLength(ch_iOldest);
  ch_iOldest = Wrap(ch_iOldest + ctBytes);
  ch_ctUsed -= ctBytes;
  ch_ctRecords--;
  ch_ctDropped++;
}

void CConsoleHistory::Put(UBYTE ub, SLONG ctKeep) {
  while (ch_ctUsed >= CH_RINGSIZE && ch_ctRecords > ctKeep) DropOldest();
  ch_aubRing[ch_iWrite] = ub;
  ch_iWrite = Wrap(ch_iWrite + 1);
  ch_ctUsed++;
}

void CConsoleHistory::BeginRecord(UBYTE ubType) {
  // The record before this one may go to make room for the header.
  Put(ubType, 0);
  ch_iLengthField = ch_iWrite;
  Put(0, 0);
  Put(0, 0);
  // Counted only once its three header bytes are in, so the drops in Put cannot take a
  // half-written header for a record.
  ch_ctRecords++;
}

void CConsoleHistory::Append(const char *pch, SLONG ct) {
  if (ch_ctRecords == 0) return;
  const SLONG iRecord = Wrap(ch_iLengthField - 1);
  const SLONG slOld = TextLength(iRecord);
  SLONG ctTake = ct;
  // A full record takes 3 + 0x3FFD = 0x4000 bytes, the whole ring; any more would overwrite its
  // own header.
  if (slOld + ctTake > CH_MAXTEXT) ctTake = CH_MAXTEXT - slOld < 0 ? 0 : CH_MAXTEXT - slOld;
  for (SLONG i = 0; i < ctTake; i++) Put(UBYTE(pch[i]), 1);
  const SLONG slNew = slOld + ctTake;
  ch_aubRing[ch_iLengthField] = UBYTE(slNew & 0xFF);
  ch_aubRing[Wrap(ch_iLengthField + 1)] = UBYTE(slNew >> 8);
}

SLONG CConsoleHistory::FindRecord(SLONG iLine) const {
  if (iLine < 0 || iLine >= ch_ctRecords) return -1;
  if (iLine == 0) return Wrap(ch_iLengthField - 1);
  SLONG iRecord = ch_iOldest;
  // With 5 records, iLine 1 takes 3 steps from the oldest.
  for (SLONG i = 0; i < ch_ctRecords - 1 - iLine; i++) iRecord = NextRecord(iRecord);
  return iRecord;
}
