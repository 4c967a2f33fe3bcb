#include "core/files/zip_compress.h"

#include <zlib.h>

SLONG zipCompressBound(SLONG slSize) {
  // The product of the size and the single-precision factor, exactly.
  return 32 + SLONG(DOUBLE(slSize) * DOUBLE(1.1f));
}

BOOL zipCompress(const void *pvSource, SLONG slSourceSize, void *pvDestination, SLONG &slDestinationSize) {
  if (slSourceSize < 0 || slDestinationSize < 0) return FALSE;
  uLongf ulDestination = uLongf(slDestinationSize);
  if (compress((Bytef *)pvDestination, &ulDestination, (const Bytef *)pvSource, uLong(slSourceSize)) != Z_OK) {
    return FALSE;
  }
  slDestinationSize = SLONG(ulDestination);
  return TRUE;
}

BOOL zipUncompress(const void *pvSource, SLONG slSourceSize, void *pvDestination, SLONG &slDestinationSize) {
  if (slSourceSize < 0 || slDestinationSize < 0) return FALSE;
  uLongf ulDestination = uLongf(slDestinationSize);
  if (uncompress((Bytef *)pvDestination, &ulDestination, (const Bytef *)pvSource, uLong(slSourceSize)) != Z_OK) {
    return FALSE;
  }
  slDestinationSize = SLONG(ulDestination);
  return TRUE;
}
