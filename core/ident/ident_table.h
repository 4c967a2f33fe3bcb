#pragma once
// Figures of the identifier table, and how its index hashes and compares
// texts, for diagnostics and tests.

#include <cstddef>

#include "core/types.h"

struct IdentTableStats {
  INDEX its_ctIdents;        // identifiers interned so far
  INDEX its_ctIndexBuckets;  // buckets of the hash index
  INDEX its_ctIndexed;       // entries stored in the hash index
};
IdentTableStats identGetTableStats(void);

// A text with its length, measured once per interning.
struct IdentText {
  const char *it_strText;
  size_t it_ctChars;
};
// The index's hash of a text. Its low byte is the length (255 for any longer
// text), so texts that share a hash have the same length.
ULONG identHashText(const IdentText &text);
// Whether a stored text equals a text that has the same hash.
BOOL identSameText(const char *strStored, const IdentText &text);
// Asks for the part of the index where the text would be found, so that a
// lookup of it soon after finds it in the cache; a hint only.
void identPrefetchText(const char *strText);
