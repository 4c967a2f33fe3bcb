/*
 * Serves zip data from memory, by copy or by pointer, after checking the range, and routes the
 * allocation of sources through the engine's memory functions.
 */
#include "core/files/zip_source.h"

#include "core/errors/exception.h"
#include "core/memory/memory.h"

#include <cstring>

void *CZipSource::operator new(size_t size) { return memAllocate(size, nullptr); }

void CZipSource::operator delete(void *pv) { memFree(pv); }

void CZipMemorySource::ReadAt(SLONG slOffset, void *pvBuffer, SLONG ctBytes) {
  // The sum is widened first, so a large offset cannot wrap round and pass.
  if (slOffset < 0 || ctBytes < 0 || SQUAD(slOffset) + ctBytes > zms_slSize) {
    throw QuorvelEngine::CSimpleException("Reading past the end of the zip data");
  }
  std::memcpy(pvBuffer, zms_pubData + slOffset, size_t(ctBytes));
}

SLONG CZipMemorySource::ViewAt(SLONG slOffset, SLONG ctMax, const UBYTE *&pub) {
  if (ctMax <= 0) return 0;
  // Asking beyond the end throws rather than shortening the view.
  if (slOffset < 0 || SQUAD(slOffset) + ctMax > zms_slSize) {
    throw QuorvelEngine::CSimpleException("Reading past the end of the zip data");
  }
  pub = zms_pubData + slOffset;
  return ctMax;
}
