#pragma once
// Figures of the identifier table, for diagnostics and tests.

#include "core/types.h"

struct IdentTableStats {
  INDEX its_ctIdents;        // identifiers interned so far
  INDEX its_ctIndexBuckets;  // buckets of the hash index
  INDEX its_ctIndexed;       // entries stored in the hash index
};
IdentTableStats identGetTableStats(void);
