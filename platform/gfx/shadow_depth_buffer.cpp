/*
 * Manages one global block of depth values whose resize fixes the layout that the clear then
 * walks; without a resize first, the clear finds no storage and does nothing.
 */
#include "platform/gfx/shadow_depth_buffer.h"

#include "core/memory/memory.h"

SwrDepthBuffer swr_dbDepthBuffer;

void swrResizeDepthBuffer(PIX pixWidth, PIX pixHeight, INDEX ctLayers) {
  SwrDepthBuffer &db = swr_dbDepthBuffer;
  const INDEX ctValues = pixWidth > 0 && pixHeight > 0 && ctLayers > 0 ? pixWidth * pixHeight * ctLayers : 0;
  if (db.db_pfValues == nullptr || db.db_ctValues < ctValues) {
    memFreeRaw(db.db_pfValues);
    db.db_pfValues = static_cast<FLOAT *>(memAllocateRaw(size_t(ctValues > 0 ? ctValues : 1) * sizeof(FLOAT)));
  }
  db.db_pixWidth = pixWidth;
  db.db_pixHeight = pixHeight;
  db.db_ctLayers = ctLayers;
  db.db_ctValues = ctValues;
}

void swrClearDepthBuffer(void) {
  SwrDepthBuffer &db = swr_dbDepthBuffer;
  if (db.db_pfValues == nullptr) return;
  for (INDEX i = 0; i < db.db_ctValues; i++) db.db_pfValues[i] = 1.0f;
}

void swrFreeDepthBuffer(void) {
  SwrDepthBuffer &db = swr_dbDepthBuffer;
  memFreeRaw(db.db_pfValues);
  // The fresh record nulls the pointer and zeroes the counts, so the next resize allocates again.
  db = SwrDepthBuffer();
}
