/*
 * Packs and unpacks whole memory blocks in zlib format, and can test a packed block while
 * discarding its output. The caller passes the destination's capacity in the size argument and
 * reads the length written from it after success.
 */
#include "core/files/zip_compress.h"

#include <zlib.h>

// A size of 100 gives 110 after truncation, so 142.
SLONG zipCompressBound(SLONG slSize) {
  // The product of the size and the single-precision factor, exactly.
  return 32 + SLONG(DOUBLE(slSize) * DOUBLE(1.1f));
}

BOOL zipCompress(const void *pvSource, SLONG slSourceSize, void *pvDestination, SLONG &slDestinationSize) {
  // A negative size would turn into a huge unsigned length in the casts below.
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
  // zlib overwrites this copy, so the caller's size stays unchanged on failure.
  uLongf ulDestination = uLongf(slDestinationSize);
  if (uncompress((Bytef *)pvDestination, &ulDestination, (const Bytef *)pvSource, uLong(slSourceSize)) != Z_OK) {
    return FALSE;
  }
  slDestinationSize = SLONG(ulDestination);
  return TRUE;
}

BOOL zipUncompressesTo(const void *pvSource, SLONG slSourceSize, SLONG slSize) {
  if (slSourceSize < 0 || slSize < 0) return FALSE;
  z_stream zs = {};
  if (inflateInit(&zs) != Z_OK) return FALSE;
  zs.next_in = (Bytef *)pvSource;
  zs.avail_in = uInt(slSourceSize);
  Bytef aubScratch[4096];
  // Wider than slSize, since the sum can pass it by up to one scratch buffer.
  SQUAD sqOut = 0;
  int iResult = Z_OK;
  // More output than the size fails as the buffer's overflow would; input
  // that ends before the stream does leaves inflate without progress.
  while (iResult == Z_OK && sqOut <= slSize) {
    zs.next_out = aubScratch;
    zs.avail_out = uInt(sizeof(aubScratch));
    iResult = inflate(&zs, Z_NO_FLUSH);
    sqOut += SQUAD(sizeof(aubScratch) - zs.avail_out);
  }
  inflateEnd(&zs);
  // A stream that ends early fails too: 4096 + 904 bytes match an slSize of 5000, 4096 + 900 do
  // not.
  return iResult == Z_STREAM_END && sqOut == slSize;
}
