#pragma once
// Whole-buffer compression over zlib, for data that is packed as one block.

#include "core/types.h"

// Room that zipCompress may need for a source of that size: 32 + size x 1.1
// (in single precision), truncated.
SLONG zipCompressBound(SLONG slSize);
// TRUE when zlib compressed the source; the destination size is in/out.
BOOL zipCompress(const void *pvSource, SLONG slSourceSize, void *pvDestination, SLONG &slDestinationSize);
// TRUE when zlib uncompressed the source; the destination size is in/out.
BOOL zipUncompress(const void *pvSource, SLONG slSourceSize, void *pvDestination, SLONG &slDestinationSize);
// TRUE when zipUncompress of the source into a buffer of exactly slSize
// bytes would succeed and fill it: the check of packed data that is not
// kept, inflated through a small scratch buffer instead of one of its size.
BOOL zipUncompressesTo(const void *pvSource, SLONG slSourceSize, SLONG slSize);
