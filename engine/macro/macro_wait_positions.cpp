/*
 * Maps wait IDs to positions in a growing hash table. Lookup, insertion and removal all go through
 * EntryOf, which probes from an ID's home until it meets the ID or an empty entry. That search
 * ends only because Insert keeps at least half of the entries empty.
 */
#include "engine/macro/macro_wait_positions.h"

namespace {
const size_t _ctFirstEntries = 16;
}  // namespace

size_t CWaitPositions::HomeOf(ULONG ulID) const {
  // IDs are given out in sequence: a multiplicative hash spreads them.
  return size_t(ULONG(ulID * 2654435769u)) & (wp_aeEntries.size() - 1);
}

size_t CWaitPositions::EntryOf(ULONG ulID) const {
  const size_t ctMask = wp_aeEntries.size() - 1;
  size_t i = HomeOf(ulID);
  while (wp_aeEntries[i].e_iPosition != -1 && wp_aeEntries[i].e_ulID != ulID) i = (i + 1) & ctMask;
  return i;
}

INDEX CWaitPositions::Find(ULONG ulID) const {
  if (wp_ctEntries == 0) return -1;
  return wp_aeEntries[EntryOf(ulID)].e_iPosition;
}

void CWaitPositions::Grow(void) {
  std::vector<Entry> aeOld;
  aeOld.swap(wp_aeEntries);
  wp_aeEntries.assign(aeOld.empty() ? _ctFirstEntries : aeOld.size() * 2, Entry{0, -1});
  // Homes depend on the table's size, so each entry is placed anew.
  for (const Entry &e : aeOld) {
    if (e.e_iPosition != -1) wp_aeEntries[EntryOf(e.e_ulID)] = e;
  }
}

BOOL CWaitPositions::Insert(ULONG ulID, INDEX iPosition) {
  // With 16 entries the ninth ID doubles the table, as 18 exceeds 16. The position must not be -1,
  // which would read as empty.
  if (size_t(wp_ctEntries + 1) * 2 > wp_aeEntries.size()) Grow();
  Entry &e = wp_aeEntries[EntryOf(ulID)];
  if (e.e_iPosition != -1) return FALSE;
  e = Entry{ulID, iPosition};
  wp_ctEntries++;
  return TRUE;
}

void CWaitPositions::Set(ULONG ulID, INDEX iPosition) {
  if (!Insert(ulID, iPosition)) wp_aeEntries[EntryOf(ulID)].e_iPosition = iPosition;
}

void CWaitPositions::Erase(ULONG ulID) {
  if (wp_ctEntries == 0) return;
  const size_t ctMask = wp_aeEntries.size() - 1;
  size_t iHole = EntryOf(ulID);
  if (wp_aeEntries[iHole].e_iPosition == -1) return;
  wp_ctEntries--;
  // Each later entry of the run that may not lie past the hole moves into
  // it, so that every lookup still finds its entry before an empty one.
  for (size_t i = (iHole + 1) & ctMask; wp_aeEntries[i].e_iPosition != -1; i = (i + 1) & ctMask) {
    const size_t iHome = HomeOf(wp_aeEntries[i].e_ulID);
    // The second form covers a run that wraps round. With the hole at 14 and an entry at 1, a home
    // of 15 stays and a home of 14 moves.
    const BOOL bHomeBetween = iHole <= i ? (iHole < iHome && iHome <= i) : (iHole < iHome || iHome <= i);
    if (bHomeBetween) continue;
    wp_aeEntries[iHole] = wp_aeEntries[i];
    iHole = i;
  }
  wp_aeEntries[iHole].e_iPosition = -1;
}

void CWaitPositions::Clear(void) {
  if (wp_ctEntries == 0) return;
  for (Entry &e : wp_aeEntries) e.e_iPosition = -1;
  wp_ctEntries = 0;
}
