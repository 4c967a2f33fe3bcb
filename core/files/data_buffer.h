#pragma once
// A block of raw memory with its size, as the streams read whole files into.

#include "core/types.h"

class CDataBuffer {
public:
  SLONG db_slSize = 0;
  void *db_pvData = nullptr;

  CDataBuffer(void) = default;
  explicit CDataBuffer(SLONG slSize) { Allocate(slSize); }
  ~CDataBuffer(void) { Free(); }
  CDataBuffer(const CDataBuffer &) = delete;
  CDataBuffer &operator=(const CDataBuffer &) = delete;

  // For a size above 0, allocates that many bytes; otherwise changes nothing.
  // An earlier block is not freed.
  void Allocate(SLONG slSize);
  // Frees the block, if any; size and pointer become 0.
  void Free(void);
};
