/*
 * Keeps a raw block's pointer and size in step: Free resets both, so freeing twice does nothing
 * more.
 */
#include "core/files/data_buffer.h"

#include "core/memory/memory.h"

void CDataBuffer::Allocate(SLONG slSize) {
  if (slSize <= 0) return;
  db_pvData = memAllocateRaw(size_t(slSize));
  db_slSize = slSize;
}

void CDataBuffer::Free(void) {
  if (db_pvData != nullptr) memFreeRaw(db_pvData);
  db_pvData = nullptr;
  db_slSize = 0;
}
